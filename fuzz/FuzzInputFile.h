#pragma once
// The loaders of the program take file names; the fuzz input goes to one scratch file per
// process, rewritten for every input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline const std::string& WriteFuzzInputFile(const uint8_t* AData, size_t ASize, const char* AExtension) {
    static const std::string name = "/tmp/trellion_fuzz_" + std::to_string(::getpid()) + AExtension;
    // Registered after the name exists, so it runs before the name is destroyed.
    static const bool removeAtExit = std::atexit([] { std::remove(name.c_str()); }) == 0;
    (void)removeAtExit;
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        __builtin_trap();
    if (ASize && std::fwrite(AData, 1, ASize, f) != ASize)
        __builtin_trap();
    std::fclose(f);
    return name;
}
