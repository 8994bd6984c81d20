#include "CodePage.h"

#include <iconv.h>

#include <cstdint>

// Windows-1250: the code page of the installations whose files and regulators the program
// interoperates with.
char32_t HighByteToUnicode(unsigned char AByte) {
    // One converter per lookup: the table is built once, and iconv handles are not shareable.
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return AByte;
    char in = static_cast<char>(AByte);
    unsigned char out[4] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || outLeft != 0)
        return AByte;
    return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24));
}
