#pragma once
// The ifAscii form: each byte of a value is one character with that byte's code, lowest byte
// first. Texts here are the device's 8-bit bytes, not UTF-8; the program converts them through
// the 8-bit code page where it shows or reads them. Pure functions: safe from any thread.

#include <cstdint>
#include <string>

// ASize characters, lowest byte of AValue first (zero bytes included).
std::string CharCodesToText(uint64_t AValue, int ASize);
// At most ASize characters; the first is the lowest byte.
uint64_t TextToCharCodes(const std::string& AText, int ASize);
