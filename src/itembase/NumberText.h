#pragma once
// Locale-independent number readers and writers behind the item text forms and the address
// text. Pure functions: safe from any thread. None of them throws on any input.

#include <cstdint>
#include <string>

// Text without leading and trailing blanks (spaces, tabs, line breaks).
std::string TrimBlanks(const std::string& AText);

// A decimal integer with optional sign and surrounding blanks. Digits beyond the 64-bit range
// saturate rather than fail, so an over-long number still reads as "very large".
bool TryTextToInt64(const std::string& AText, int64_t& AValue);
// Decimal, or hexadecimal after "0x"/"0X"/"$" (addresses).
bool TryTextToInt64Auto(const std::string& AText, int64_t& AValue);

// A decimal number written with ADecimalSeparator (optional sign, fraction, exponent "e"/"E",
// surrounding blanks). Infinite and NaN spellings do not read; magnitudes beyond the double
// range saturate to the largest double, those below it give 0.
bool TryTextToFloat(const std::string& AText, char ADecimalSeparator, double& AValue);

// Fixed-point with ADigits decimals (limited to 0..18). The value is first taken to 18
// significant digits, then rounded half away from zero, so 2.5 shows as 3 and a product such
// as 235 * 0.1 shows as 23.5 rather than exposing its binary tail.
std::string FormatFloatFixed(long double AValue, int ADigits, char ADecimalSeparator);
// General format: rounded to at most APrecision significant digits (limited to 1..18),
// trailing zeros dropped, so the text is the shortest that reads back to the same rounded
// value. Scientific notation is used when the decimal exponent is below -5 or not below
// APrecision, written as mantissa, "E", "-" for a negative exponent and its digits without
// padding: 1.5E-6, 1E20.
std::string FormatFloatGeneral(long double AValue, int APrecision, char ADecimalSeparator);

// Digit readers of the hexadecimal, binary and octal item formats. They read up to the first
// character they do not accept and return what they read (0 for nothing).
// Hexadecimal: optional "0x"/"0X" or a single "x"/"X"/"$"; leading zeros do not count; at
// most AMaxDigits significant digits are taken, further digits are ignored.
uint64_t ReadHexDigits(const std::string& AText, int AMaxDigits);
// Binary: a final "b"/"B" is dropped; leading zeros do not count; at most AMaxDigits
// significant digits.
uint64_t ReadBinDigits(const std::string& AText, int AMaxDigits);
// Octal: optional leading "-"; the magnitude saturates at the 64-bit range.
int64_t ReadOctDigits(const std::string& AText);

// The low ABits bits of AValue as a two's-complement number when ASigned, else unsigned.
int64_t FromTwosComplement(uint64_t AValue, int ABits, bool ASigned);

// A double rounded to the nearest integer, halves to even; NaN gives 0 and values beyond the
// 64-bit range saturate, so the conversion is always defined.
int64_t RoundHalfEven(double AValue);
