#include "CodePage.h"

#include <windows.h>

// The ANSI code page of the running system.
char32_t HighByteToUnicode(unsigned char AByte) {
    wchar_t wide = 0;
    const char in = static_cast<char>(AByte);
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &in, 1, &wide, 1) == 1)
        return static_cast<char32_t>(wide);
    return AByte;
}
