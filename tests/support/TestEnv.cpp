/*
 * Provides the helpers declared in TestEnv.h, using Win32 calls on Windows and POSIX calls
 * elsewhere. The library checks only look at modules already in the process and never load one.
 */
#include "TestEnv.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

int TestProcessId() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(::getpid());
#endif
}

std::filesystem::path ScratchFolder(const std::string& APrefix) {
    // Example: prefix xml in process 4321 gives xml_4321 under the temporary folder; U8Path keeps
    // non-ASCII prefixes intact on Windows.
    return std::filesystem::temp_directory_path() / U8Path(APrefix + "_" + std::to_string(TestProcessId()));
}

// The C runtime's environment, which getenv reads in every library of the process.
void SetEnv(const std::string& AName, const std::string& AValue) {
#ifdef _WIN32
    _putenv_s(AName.c_str(), AValue.c_str());
#else
    ::setenv(AName.c_str(), AValue.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& AName) {
#ifdef _WIN32
    _putenv_s(AName.c_str(), ""); // an empty value removes it
#else
    ::unsetenv(AName.c_str());
#endif
}

std::filesystem::path U8Path(const std::string& AUtf8) {
    // Each byte becomes one UTF-8 code unit, with no validation.
    return std::filesystem::path(std::u8string(AUtf8.begin(), AUtf8.end()));
}

std::string Utf8Name(const std::filesystem::path& APath) {
    const std::u8string text = APath.u8string();
    return std::string(text.begin(), text.end());
}

bool LibraryLoaded(const std::string& APath) {
#ifdef _WIN32
    return GetModuleHandleW(U8Path(APath).c_str()) != nullptr;
#else
    // With RTLD_NOLOAD, dlopen returns a handle only for a library that is already loaded. The
    // extra reference it takes is released at once.
    void* lib = ::dlopen(APath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (lib)
        ::dlclose(lib);
    return lib != nullptr;
#endif
}

void* LoadedLibrarySymbol(const std::string& APath, const char* AName) {
#ifdef _WIN32
    HMODULE lib = GetModuleHandleW(U8Path(APath).c_str());
    // GetModuleHandleW takes no reference, so there is nothing to release.
    return lib ? reinterpret_cast<void*>(GetProcAddress(lib, AName)) : nullptr;
#else
    void* lib = ::dlopen(APath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return nullptr;
    void* symbol = ::dlsym(lib, AName);
    ::dlclose(lib); // still loaded by whoever loaded it first
    return symbol;
#endif
}
