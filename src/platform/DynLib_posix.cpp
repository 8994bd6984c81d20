#include "DynLib.h"

#include <dlfcn.h>
#include <unistd.h>

#include "Folders.h"
#include "ProgramFiles.h"

namespace {
// The loader's error text is per thread, as the system keeps it.
thread_local std::string GLastError;

TLibHandle Load(const std::string& APath, bool AGlobal) {
    // An empty path would hand back the running program itself.
    if (APath.empty()) {
        GLastError = "empty library path";
        return nullptr;
    }
    // A bare name is looked for in the program's plug-in folder first (beside the program, as
    // Windows does, in the build tree). The system's own search would use the run path of
    // whoever called dlopen, and under the address sanitizer that is its interceptor, not the
    // program.
    std::string path = APath;
    if (APath.find('/') == std::string::npos) {
        const std::string beside = JoinPath(PluginFolder(), APath);
        if (access(beside.c_str(), F_OK) == 0)
            path = beside;
    }
    void* lib = dlopen(path.c_str(), RTLD_NOW | (AGlobal ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!lib) {
        const char* error = dlerror();
        GLastError = error ? error : "cannot load " + APath;
    }
    return lib;
}
} // namespace

TLibHandle LoadLib(const std::string& APath) { return Load(APath, false); }

TLibHandle LoadLibGlobal(const std::string& APath) { return Load(APath, true); }

void* LibSymbol(TLibHandle ALib, const char* AName) {
    if (!ALib || !AName)
        return nullptr;
    return dlsym(ALib, AName);
}

void FreeLib(TLibHandle ALib) {
    if (ALib)
        dlclose(ALib);
}

std::string LibError() { return GLastError; }

std::string LibFileName(const std::string& ABaseName) { return "lib" + ABaseName + ".so"; }
