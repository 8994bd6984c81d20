#pragma once
// Text encodings. Inside the program every string is UTF-8; the 8-bit code page is the ANSI
// code page on Windows and Windows-1250 elsewhere.

#include <string>

// UTF-8 to the 8-bit code page; characters the code page lacks become '?'.
std::string Utf8ToAnsi(const std::string& AText);
// 8-bit code page to UTF-8 (every byte maps to some character).
std::string AnsiToUtf8(const std::string& AText);
std::u16string Utf8ToUtf16(const std::string& AText);
std::string Utf16ToUtf8(const std::u16string& AText);
// A zero-terminated UTF-16 text from a plug-in; nullptr gives an empty string.
std::string Utf16ToUtf8(const char16_t* AText);
// The character of a byte of the code page's upper half (0x80-0xFF), from the system's converter;
// a byte the code page leaves undefined gives the code point of the same number.
char32_t HighByteToUnicode(unsigned char AByte);
