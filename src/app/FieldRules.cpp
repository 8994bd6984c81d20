/*
 * Turns typed field texts into numbers and back without refusing input. Numbers go through
 * ParseLenient, which strips a trailing unit and accepts only a signed whole decimal within 32
 * bits, giving 0 otherwise. FormatClamped then clamps the number into the range and appends the
 * unit. Times of day go through ParseTimeOfDay into minutes after midnight, with the field's
 * default when the text is no time, and FormatHM writes them back.
 */
#include "FieldRules.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole decimal number with optional sign and leading blanks; nothing else may follow.
std::optional<int32_t> ParseWhole(const std::string& AText) {
    size_t i = 0;
    while (i < AText.size() && (AText[i] == ' ' || AText[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < AText.size() && (AText[i] == '+' || AText[i] == '-')) {
        negative = AText[i] == '-';
        ++i;
    }
    if (i >= AText.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < AText.size(); ++i) {
        if (!IsDigit(AText[i]))
            return std::nullopt;
        value = value * 10 + (AText[i] - '0');
        // Stops early on long digit runs; INT32_MAX + 1 is allowed here so that "-2147483648"
        // still fits after negation.
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t ParseLenient(const std::string& AText) {
    std::string s = AText;
    // Only trailing non-digits are cut: "500 W" gives "500", "-" gives "" and then 0, and "12.5"
    // fails at the dot.
    while (!s.empty() && !IsDigit(s.back()))
        s.pop_back();
    return ParseWhole(s).value_or(0);
}

std::string FormatClamped(const std::string& AText, const std::string& AExt, int32_t AMin, int32_t AMax) {
    // Swapping the bounds keeps std::clamp valid when the upper bound comes from another field and
    // is lower.
    const int32_t lo = std::min(AMin, AMax);
    const int32_t hi = std::max(AMin, AMax);
    const int32_t v = std::clamp(ParseLenient(AText), lo, hi);
    return std::to_string(v) + " " + AExt;
}

// One part of a time: 1 or 2 digits.
std::optional<int> ParseTimePart(const std::string& APart) {
    if (APart.empty() || APart.size() > 2)
        return std::nullopt;
    int v = 0;
    for (char c : APart) {
        if (!IsDigit(c))
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<int32_t> ParseTimeOfDay(const std::string& AText, char ASep) {
    size_t b = AText.find_first_not_of(" \t");
    size_t e = AText.find_last_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    const std::string s = AText.substr(b, e - b + 1);
    std::string parts[3];
    int n = 0;
    for (char c : s) {
        // Either separator counts; a third separator fails, so n is at most 2 when indexing parts.
        if (c == ':' || c == ASep) {
            if (++n > 2)
                return std::nullopt;
        } else {
            parts[n] += c;
        }
    }
    // A text without a separator, such as "16", is no time.
    if (n < 1)
        return std::nullopt;
    auto h = ParseTimePart(parts[0]);
    auto m = ParseTimePart(parts[1]);
    // Example: "7:5" gives 7 and 5, 425 minutes; spaces inside a part fail the digit test.
    if (!h || !m || *h > 23 || *m > 59)
        return std::nullopt;
    if (n == 2) {
        // The seconds are checked for range but not added to the result.
        auto sec = ParseTimePart(parts[2]);
        if (!sec || *sec > 59)
            return std::nullopt;
    }
    return *h * 60 + *m;
}

} // namespace

int32_t String2PowerEnergy(const std::string& AText) { return ParseLenient(AText); }

int32_t String2Integer(const std::string& AText) { return ParseLenient(AText); }

std::string FormatPowerEnergyCheck(const std::string& AText, const std::string& AExt, int32_t AMin,
                                   int32_t AMax) {
    return FormatClamped(AText, AExt, AMin, AMax);
}

std::string FormatIntegerCheck(const std::string& AText, const std::string& AExt, int32_t AMin, int32_t AMax) {
    return FormatClamped(AText, AExt, AMin, AMax);
}

int32_t String2HM(const std::string& AText, int32_t ADefaultHM, char ATimeSeparator) {
    return ParseTimeOfDay(AText, ATimeSeparator).value_or(ADefaultHM);
}

std::string FormatHM(int32_t AMinutes, char ATimeSeparator) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d%c%02d", AMinutes / 60, ATimeSeparator, AMinutes % 60);
    return buf;
}

std::string FormatHMCheck(const std::string& AText, int32_t ADefault, char ATimeSeparator) {
    return FormatHM(String2HM(AText, ADefault, ATimeSeparator), ATimeSeparator);
}
