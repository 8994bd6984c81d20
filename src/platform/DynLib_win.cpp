#include "DynLib.h"

#include <windows.h>

#include "CodePage.h"

namespace {
// The loader's error text is per thread, as the system keeps it.
thread_local std::string GLastError;

// Windows shares loaded modules by name anyway, so a global load is an ordinary one.
TLibHandle Load(const std::string& APath) {
    // An empty path would hand back the running program itself.
    if (APath.empty()) {
        GLastError = "empty library path";
        return nullptr;
    }
    const std::u16string wide = Utf8ToUtf16(APath);
    const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
    // A bare name is looked up in the program's folder first, then the system's folders; never
    // in the current folder or along PATH, where anyone could have put a library of that name.
    // A library already loaded under that name (the D2XX stand-in) is shared as always.
    const bool bare = APath.find_first_of("\\/:") == std::string::npos;
    HMODULE lib = bare ? LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) : LoadLibraryW(name);
    if (!lib)
        GLastError = "cannot load " + APath + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<TLibHandle>(lib);
}
} // namespace

TLibHandle LoadLib(const std::string& APath) { return Load(APath); }

TLibHandle LoadLibGlobal(const std::string& APath) { return Load(APath); }

void* LibSymbol(TLibHandle ALib, const char* AName) {
    if (!ALib || !AName)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(ALib), AName));
}

void FreeLib(TLibHandle ALib) {
    if (ALib)
        FreeLibrary(reinterpret_cast<HMODULE>(ALib));
}

std::string LibError() { return GLastError; }

std::string LibFileName(const std::string& ABaseName) { return ABaseName + ".dll"; }
