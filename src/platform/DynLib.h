#pragma once
// Loading shared libraries by path or bare name.

#include <string>

using TLibHandle = void*;

// Loads a library; a bare name is looked for in the program's plug-in folder (ProgramFiles.h),
// then by the system's search order. nullptr on failure.
TLibHandle LoadLib(const std::string& APath);
// Loads a library so that its symbols satisfy later loads by name (used to put the D2XX
// stand-in in front of the vendor library). nullptr on failure.
TLibHandle LoadLibGlobal(const std::string& APath);
void* LibSymbol(TLibHandle ALib, const char* AName);
void FreeLib(TLibHandle ALib);
// Text of the last loading failure, for diagnostics.
std::string LibError();
// Platform file name of a library: "name.dll" on Windows, "libname.so" elsewhere.
std::string LibFileName(const std::string& ABaseName);
