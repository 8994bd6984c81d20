#pragma once
// What test fixtures need from the system, the same on every platform: the process id (scratch
// folders that parallel test processes do not share), the environment, file names as UTF-8, and
// whether a library is loaded.

#include <filesystem>
#include <string>

int TestProcessId();
// <temporary folder>/<APrefix>_<process id>; not created.
std::filesystem::path ScratchFolder(const std::string& APrefix);

void SetEnv(const std::string& AName, const std::string& AValue);
void UnsetEnv(const std::string& AName);

// The program's names are UTF-8; std::filesystem reads narrow strings in Windows' ANSI code page.
std::filesystem::path U8Path(const std::string& AUtf8);
std::string Utf8Name(const std::filesystem::path& APath);

// Whether the library at APath is in this process, without loading it; a function of it, or
// nullptr when it is not loaded.
bool LibraryLoaded(const std::string& APath);
void* LoadedLibrarySymbol(const std::string& APath, const char* AName);
