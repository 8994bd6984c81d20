/*
 * Converts between text and numbers with the decimal separator chosen by the caller. The Try
 * readers reject anything that is not fully numeric but saturate on overflow. The loose readers
 * ReadHexDigits, ReadBinDigits and ReadOctDigits stop at the first foreign character instead of
 * failing. Fixed and general formatting both start from DecimalDigits, which takes rounded
 * significant digits from printf's %Le and then places the separator by hand. FromTwosComplement
 * and RoundHalfEven turn raw words and scaled values into integers.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// Returns -1 for any non-hex character. ReadUnsigned also rejects digits at or above ABase, so 'a'
// fails in base 10.
int HexDigitValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// Accumulates digits of ABase from APos on; false when there is no digit or a character
// other than a digit follows. Saturates at UINT64_MAX.
bool ReadUnsigned(const std::string& AText, size_t APos, int ABase, uint64_t& AValue) {
    uint64_t v = 0;
    bool any = false;
    for (; APos < AText.size(); ++APos) {
        const int d = HexDigitValue(AText[APos]);
        if (d < 0 || d >= ABase)
            return false;
        any = true;
        // The check runs before multiplying. Once v*ABase+d would pass UINT64_MAX, v stays at
        // UINT64_MAX for the remaining digits, which are still validated.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(ABase))
            v = UINT64_MAX;
        else
            v = v * static_cast<uint64_t>(ABase) + static_cast<uint64_t>(d);
    }
    AValue = v;
    return any;
}

// Negative magnitudes of 2^63 or more give INT64_MIN, so "-9223372036854775808" comes out exact.
// Positive magnitudes above INT64_MAX give INT64_MAX.
int64_t ApplySign(uint64_t AMagnitude, bool ANegative) {
    if (ANegative)
        return AMagnitude >= (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(AMagnitude);
    return AMagnitude > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(AMagnitude);
}

// Significant decimal digits of a finite non-zero value: AValue = 0.d1d2d3... x 10^(AExp + 1),
// i.e. the first digit stands at 10^AExp.
void DecimalDigits(long double AValue, int ACount, std::string& ADigits, int& AExp) {
    char buf[64];
    // Printing with ACount-1 decimals gives ACount significant digits, already rounded. For
    // example, 1234.5 with ACount 3 prints "1.23e+03", giving digits "123" and AExp 3.
    std::snprintf(buf, sizeof buf, "%.*Le", ACount - 1, std::fabs(AValue));
    ADigits.clear();
    const char* p = buf;
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            ADigits += *p;
    AExp = (*p == 'e') ? std::atoi(p + 1) : 0;
}

std::string NonFiniteText(long double AValue) {
    if (std::isnan(AValue))
        return "NAN";
    return AValue < 0 ? "-INF" : "INF";
}

} // namespace

// Only space, tab, CR and LF count as blanks; any other whitespace stays in the text.
std::string TrimBlanks(const std::string& AText) {
    size_t b = 0;
    size_t e = AText.size();
    while (b < e && IsBlank(AText[b]))
        ++b;
    while (e > b && IsBlank(AText[e - 1]))
        --e;
    return AText.substr(b, e - b);
}

// Decimal only, with one optional sign and no blanks inside. "" and "-" fail, and a value too
// large saturates instead of failing.
bool TryTextToInt64(const std::string& AText, int64_t& AValue) {
    const std::string t = TrimBlanks(AText);
    size_t pos = 0;
    bool negative = false;
    if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) {
        negative = t[pos] == '-';
        ++pos;
    }
    uint64_t magnitude = 0;
    if (!ReadUnsigned(t, pos, 10, magnitude))
        return false;
    AValue = ApplySign(magnitude, negative);
    return true;
}

// A prefix counts only when something follows it, so "$" or "0x" alone go to the decimal reader
// and fail. The hex branch takes no sign, so "-0x10" fails, and "$" followed by sixteen F digits
// saturates to INT64_MAX.
bool TryTextToInt64Auto(const std::string& AText, int64_t& AValue) {
    const std::string t = TrimBlanks(AText);
    size_t start = std::string::npos;
    if (t.size() > 1 && t[0] == '$')
        start = 1;
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        start = 2;
    if (start == std::string::npos)
        return TryTextToInt64(t, AValue);
    uint64_t v = 0;
    if (!ReadUnsigned(t, start, 16, v))
        return false;
    AValue = ApplySign(v, false);
    return true;
}

bool TryTextToFloat(const std::string& AText, char ADecimalSeparator, double& AValue) {
    std::string t = TrimBlanks(AText);
    bool digit = false;
    // The caller's separator is mapped to '.' for from_chars, so with ',' the text "1,5" reads as
    // 1.5. A '.' is also accepted as it stands.
    for (char& c : t) {
        if (c == ADecimalSeparator)
            c = '.';
        else if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '+' && c != '-' && c != 'e' && c != 'E' && c != '.')
            return false; // also rules out "inf", "nan" and hexadecimal floats
    }
    if (!digit)
        return false;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    const bool negative = *first == '-';
    // from_chars takes no leading '+', so it is skipped here. "+-1" is rejected so that a second
    // sign cannot follow.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-')
            return false;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    // A double that overflows or underflows is retried as long double. If that reads, a magnitude
    // above the double maximum becomes ±DBL_MAX; anything else is converted to double.
    if (ec == std::errc::result_out_of_range) {
        long double lv = 0;
        auto [lend, lec] = std::from_chars(first, last, lv);
        if (lend != last)
            return false;
        if (lec == std::errc()) {
            v = std::fabs(lv) > std::numeric_limits<double>::max()
                    ? (negative ? -1 : 1) * std::numeric_limits<double>::max()
                    : static_cast<double>(lv);
        } else {
            // Beyond even the extended range: an exponent sign decides overflow or underflow.
            const size_t epos = t.find_first_of("eE");
            // Only the sign right after the 'e' counts: "1e-5000" gives 0, and "1e5000" gives
            // DBL_MAX with the mantissa's sign.
            const bool tiny = epos != std::string::npos && epos + 1 < t.size() && t[epos + 1] == '-';
            v = tiny ? 0.0 : (negative ? -1 : 1) * std::numeric_limits<double>::max();
        }
        AValue = v;
        return true;
    }
    // Rejects text that only starts as a number, such as "1e" or "1-2", where from_chars stops
    // before the end.
    if (ec != std::errc() || end != last || !std::isfinite(v))
        return false;
    AValue = v;
    return true;
}

// Builds the value times 10^decimals as one decimal digit string, then splits it at the separator.
// Rounding is half-up on the 18 significant decimal digits, not on the binary value.
std::string FormatFloatFixed(long double AValue, int ADigits, char ADecimalSeparator) {
    if (!std::isfinite(AValue))
        return NonFiniteText(AValue);
    const int decimals = std::clamp(ADigits, 0, 18);
    // kept holds the value times 10^decimals as a decimal integer.
    std::string kept;
    if (AValue != 0) {
        std::string digits;
        int exp = 0;
        DecimalDigits(AValue, 18, digits, exp);
        // For example, 0.125 with 2 decimals has digits "125000...", exp -1 and count 2, so kept
        // is "12". The next digit is '5', which rounds kept to "13" and gives "0.13".
        const int count = exp + 1 + decimals; // digits at or above 10^-decimals
        if (count >= 0) {
            kept =
                digits.substr(0, static_cast<size_t>(std::min<int>(count, static_cast<int>(digits.size()))));
            if (count > static_cast<int>(digits.size()))
                kept.append(static_cast<size_t>(count) - digits.size(), '0');
            if (count < static_cast<int>(digits.size()) && digits[static_cast<size_t>(count)] >= '5') {
                // The carry ripples through 9s and can add a digit: 99.5 with 0 decimals keeps
                // "99", becomes "00", and then "100".
                int i = static_cast<int>(kept.size()) - 1;
                for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i)
                    kept[static_cast<size_t>(i)] = '0';
                if (i < 0)
                    kept.insert(kept.begin(), '1');
                else
                    ++kept[static_cast<size_t>(i)];
            }
        }
    }
    // kept is empty when count < 0 and may be shorter than decimals+1. Zeros are put in front so
    // at least one integer digit remains; 0.0004 with 2 decimals gives "000", printed as "0.00".
    if (kept.size() < static_cast<size_t>(decimals) + 1)
        kept.insert(0, static_cast<size_t>(decimals) + 1 - kept.size(), '0');
    // A result that rounded to all zeros loses its minus, so -0.0004 prints as "0.00".
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    std::string text = (AValue < 0 && !zero) ? "-" : "";
    text += kept.substr(0, kept.size() - static_cast<size_t>(decimals));
    if (decimals > 0) {
        text += ADecimalSeparator;
        text += kept.substr(kept.size() - static_cast<size_t>(decimals));
    }
    return text;
}

// Trailing zeros of the rounded digits are dropped, and the E form has no '+' and no leading
// zeros. 1234.5 gives "1.23E3" at precision 3 and "1234.5" at precision 6.
std::string FormatFloatGeneral(long double AValue, int APrecision, char ADecimalSeparator) {
    if (!std::isfinite(AValue))
        return NonFiniteText(AValue);
    if (AValue == 0)
        return "0";
    const int precision = std::clamp(APrecision, 1, 18);
    std::string digits;
    int exp = 0;
    DecimalDigits(AValue, precision, digits, exp);
    const size_t last = digits.find_last_not_of('0');
    digits.erase(last == std::string::npos ? 1 : last + 1);
    std::string text = AValue < 0 ? "-" : "";
    // Uses the E form when the first digit stands below 10^-5, or at or above 10^precision. So
    // 0.00012 (exp -4) prints "0.00012", while 0.0000012 (exp -6) prints "1.2E-6".
    if (exp < -5 || exp >= precision) {
        text += digits[0];
        if (digits.size() > 1) {
            text += ADecimalSeparator;
            text += digits.substr(1);
        }
        text += 'E';
        text += std::to_string(exp);
    } else if (exp >= 0) {
        const auto intDigits = static_cast<size_t>(exp) + 1;
        // 1200 at precision 4 is trimmed to digits "12", and two zeros are appended to fill the
        // four integer places.
        if (digits.size() <= intDigits) {
            text += digits;
            text.append(intDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, intDigits);
            text += ADecimalSeparator;
            text += digits.substr(intDigits);
        }
    } else {
        text += '0';
        text += ADecimalSeparator;
        text.append(static_cast<size_t>(-exp - 1), '0');
        text += digits;
    }
    return text;
}

// Accepts "0x", "x" or "$" in front, skips leading zeros, and stops at the first non-hex
// character, such as an "h" suffix. It keeps at most AMaxDigits significant digits and ignores any
// after them. "0x00FFh" gives 255, "12345" with 4 digits gives 0x1234, and digitless text gives 0.
uint64_t ReadHexDigits(const std::string& AText, int AMaxDigits) {
    const std::string t = TrimBlanks(AText);
    size_t pos = 0;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        pos = 2;
    else if (!t.empty() && (t[0] == 'x' || t[0] == 'X' || t[0] == '$'))
        pos = 1;
    uint64_t v = 0;
    int taken = 0;
    for (; pos < t.size(); ++pos) {
        const int d = HexDigitValue(t[pos]);
        if (d < 0)
            break; // also a final "h" suffix
        if (taken == 0 && d == 0)
            continue;
        if (taken < AMaxDigits) {
            v = (v << 4) | static_cast<uint64_t>(d);
            ++taken;
        }
    }
    return v;
}

// Follows the same rules in base 2, with an optional trailing 'b' and no prefix: "0101b" gives 5.
uint64_t ReadBinDigits(const std::string& AText, int AMaxDigits) {
    std::string t = TrimBlanks(AText);
    if (!t.empty() && (t.back() == 'b' || t.back() == 'B'))
        t.pop_back();
    uint64_t v = 0;
    int taken = 0;
    for (char c : t) {
        if (c != '0' && c != '1')
            break;
        if (taken == 0 && c == '0')
            continue;
        if (taken < AMaxDigits) {
            v = (v << 1) | static_cast<uint64_t>(c - '0');
            ++taken;
        }
    }
    return v;
}

// Stops at the first non-octal character without an error, so "-17" gives -15 and "98" gives 0.
// The magnitude saturates before the sign is applied.
int64_t ReadOctDigits(const std::string& AText) {
    const std::string t = TrimBlanks(AText);
    size_t pos = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative)
        pos = 1;
    uint64_t v = 0;
    for (; pos < t.size() && t[pos] >= '0' && t[pos] <= '7'; ++pos)
        v = v > (UINT64_MAX >> 3) ? UINT64_MAX : (v << 3) | static_cast<uint64_t>(t[pos] - '0');
    return ApplySign(v, negative);
}

// Keeps the low ABits bits and, when ASigned and the top one is set, subtracts 2^ABits. 0xFF with
// 8 bits gives -1 signed and 255 unsigned; 0x1FF is first cut to 0xFF.
int64_t FromTwosComplement(uint64_t AValue, int ABits, bool ASigned) {
    if (ABits <= 0)
        return 0;
    if (ABits >= 64)
        return static_cast<int64_t>(AValue);
    const uint64_t mask = (uint64_t{1} << ABits) - 1;
    const uint64_t v = AValue & mask;
    if (ASigned && (v >> (ABits - 1)) != 0)
        return static_cast<int64_t>(v) - static_cast<int64_t>(uint64_t{1} << ABits);
    return static_cast<int64_t>(v);
}

// Ties round to even by halving: 2.5 gives 2*round(1.25) = 2, 3.5 gives 2*round(1.75) = 4, and
// -2.5 gives -2. NaN gives 0, and values at or beyond the int64 limits saturate.
int64_t RoundHalfEven(double AValue) {
    if (std::isnan(AValue))
        return 0;
    if (AValue >= 9223372036854775807.0)
        return INT64_MAX;
    if (AValue <= -9223372036854775808.0)
        return INT64_MIN;
    const bool tie = std::fabs(AValue - std::trunc(AValue)) == 0.5;
    const double r = tie ? 2.0 * std::round(AValue / 2.0) : std::round(AValue);
    return static_cast<int64_t>(r);
}
