#include "DynLib.h"

#ifdef _WIN32
#include <windows.h>
#include "CodePage.h"
#else
#include <dlfcn.h>
#include <unistd.h>
#include "Folders.h"
#endif

namespace {
// The loader's error text is per thread, as the system keeps it.
thread_local std::string GLastError;

TLibHandle Load(const std::string& APath, bool AGlobal) {
    // An empty path would hand back the running program itself.
    if (APath.empty()) {
        GLastError = "empty library path";
        return nullptr;
    }
#ifdef _WIN32
    (void)AGlobal; // Windows shares loaded modules by name anyway
    const std::u16string wide = Utf8ToUtf16(APath);
    HMODULE lib = LoadLibraryW(reinterpret_cast<const wchar_t*>(wide.c_str()));
    if (!lib)
        GLastError = "cannot load " + APath + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<TLibHandle>(lib);
#else
    // A bare name is looked for beside the program first, as Windows does. The system's own
    // search would use the run path of whoever called dlopen, and under the address sanitizer
    // that is its interceptor, not the program.
    std::string path = APath;
    if (APath.find('/') == std::string::npos) {
        const std::string beside = JoinPath(ProgramFolder(), APath);
        if (access(beside.c_str(), F_OK) == 0)
            path = beside;
    }
    void* lib = dlopen(path.c_str(), RTLD_NOW | (AGlobal ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!lib) {
        const char* error = dlerror();
        GLastError = error ? error : "cannot load " + APath;
    }
    return lib;
#endif
}
} // namespace

TLibHandle LoadLib(const std::string& APath) { return Load(APath, false); }

TLibHandle LoadLibGlobal(const std::string& APath) { return Load(APath, true); }

void* LibSymbol(TLibHandle ALib, const char* AName) {
    if (!ALib || !AName)
        return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(ALib), AName));
#else
    return dlsym(ALib, AName);
#endif
}

void FreeLib(TLibHandle ALib) {
    if (!ALib)
        return;
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(ALib));
#else
    dlclose(ALib);
#endif
}

std::string LibError() { return GLastError; }

std::string LibFileName(const std::string& ABaseName) {
#ifdef _WIN32
    return ABaseName + ".dll";
#else
    return "lib" + ABaseName + ".so";
#endif
}
