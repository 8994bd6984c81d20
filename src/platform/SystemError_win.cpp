/*
 * Turns a Windows error code into the system's message as UTF-8, read in UTF-16 into a
 * 512-character buffer.
 */
#include "SystemError_win.h"

#include <windows.h>

#include <iterator>

#include "CodePage.h"

std::string SystemErrorText(unsigned long ACode) {
    wchar_t text[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ACode, 0, text,
                             DWORD(std::size(text)), nullptr);
    // Trailing line breaks, spaces and full stops are trimmed; if nothing is left, the result is
    // "system error <code>".
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.'))
        --n;
    if (n == 0)
        return "system error " + std::to_string(ACode);
    return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), n));
}
