/*
 * Converts between the packed date-time word, its fields and regional texts, and reads and writes
 * packed durations. Packing clamps each field into its bit range and unpacking wraps each field
 * into its calendar range, so every word decodes to a valid date and time. Text parsing goes
 * through SplitNumbers, which accepts only unsigned numbers up to 9999 between separators.
 */
#include "PackedDateTime.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "NumberText.h"

namespace {

bool IsLeapYear(int AYear) {
    // Gregorian rule: 2000 is a leap year, 2100 is not.
    return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
}

std::string TwoDigits(int AValue) {
    char buf[16];
    // At least two digits: 7 gives "07", while larger numbers keep all their digits.
    std::snprintf(buf, sizeof buf, "%02d", AValue);
    return buf;
}

// The parts of AText between ASeparator characters, each read as a plain number.
bool SplitNumbers(const std::string& AText, char ASeparator, std::vector<int>& AParts) {
    AParts.clear();
    size_t start = 0;
    while (true) {
        const size_t sep = AText.find(ASeparator, start);
        // With no separator left, npos as length takes the rest of the text.
        const std::string part =
            TrimBlanks(AText.substr(start, sep == std::string::npos ? sep : sep - start));
        int64_t v = 0;
        // An empty part, a sign or a value over 9999 fails the whole text, e.g. "1..2" with '.' or
        // "-1:00" with ':'.
        if (part.empty() || part[0] == '-' || part[0] == '+' || !TryTextToInt64(part, v) || v > 9999)
            return false;
        AParts.push_back(static_cast<int>(v));
        if (sep == std::string::npos)
            return true;
        start = sep + 1;
    }
}

// Reads up to ALength characters at APos; a position past the end or unreadable text gives 0,
// other values are limited to 0..59.
int ReadPartOrZero(const std::string& AText, size_t APos, size_t ALength) {
    if (APos >= AText.size())
        return 0;
    int64_t v = 0;
    return TryTextToInt64(AText.substr(APos, ALength), v) ? static_cast<int>(std::clamp<int64_t>(v, 0, 59))
                                                          : 0;
}

} // namespace

int DaysInMonth(int AYear, int AMonth) {
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month counts as 31 days, so day checks never index outside the table.
    if (AMonth < 1 || AMonth > 12)
        return 31;
    return (AMonth == 2 && IsLeapYear(AYear)) ? 29 : Days[AMonth - 1];
}

TDateTimeFields UnpackDateTime(uint32_t APacked) {
    TDateTimeFields f;
    f.Year = 2000 + static_cast<int>(APacked >> 26);
    // The 4-bit field holds 0..15; 12..15 wrap, so field 13 gives February.
    f.Month = static_cast<int>((APacked >> 22) & 0xF) % 12 + 1;
    // Day field 30 in February of a common year gives 30 % 28 + 1 = 3.
    f.Day = static_cast<int>((APacked >> 17) & 0x1F) % DaysInMonth(f.Year, f.Month) + 1;
    f.Hour = static_cast<int>((APacked >> 12) & 0x1F) % 24;
    f.Minute = static_cast<int>((APacked >> 6) & 0x3F) % 60;
    f.Second = static_cast<int>(APacked & 0x3F) % 60;
    return f;
}

uint32_t PackDateTime(const TDateTimeFields& AFields) {
    // The day is limited after year and month: day 31 in April packs as 30, and a year past 2063
    // packs as 2063.
    const int year = std::clamp(AFields.Year, 2000, 2063);
    const int month = std::clamp(AFields.Month, 1, 12);
    const int day = std::clamp(AFields.Day, 1, DaysInMonth(year, month));
    return static_cast<uint32_t>(year - 2000) << 26 | static_cast<uint32_t>(month - 1) << 22 |
           static_cast<uint32_t>(day - 1) << 17 |
           static_cast<uint32_t>(std::clamp(AFields.Hour, 0, 23)) << 12 |
           static_cast<uint32_t>(std::clamp(AFields.Minute, 0, 59)) << 6 |
           static_cast<uint32_t>(std::clamp(AFields.Second, 0, 59));
}

std::string DateText(const TDateTimeFields& AFields, const TFormatSettings& ASettings) {
    const std::string d = TwoDigits(AFields.Day);
    const std::string m = TwoDigits(AFields.Month);
    const std::string y = std::to_string(AFields.Year);
    const char s = ASettings.DateSeparator;
    switch (ASettings.DateOrder) {
    case doMDY:
        return m + s + d + s + y;
    case doYMD:
        return y + s + m + s + d;
    default:
        return d + s + m + s + y;
    }
}

std::string TimeText(const TDateTimeFields& AFields, const TFormatSettings& ASettings) {
    const char s = ASettings.TimeSeparator;
    return TwoDigits(AFields.Hour) + s + TwoDigits(AFields.Minute) + s + TwoDigits(AFields.Second);
}

bool TryTextToDate(const std::string& AText, const TFormatSettings& ASettings, TDateTimeFields& AFields) {
    std::vector<int> parts;
    if (!SplitNumbers(AText, ASettings.DateSeparator, parts) || parts.size() != 3)
        return false;
    // Parts default to day, month, year and are reordered for the other two orders.
    int day = parts[0], month = parts[1], year = parts[2];
    if (ASettings.DateOrder == doMDY) {
        month = parts[0];
        day = parts[1];
    } else if (ASettings.DateOrder == doYMD) {
        year = parts[0];
        month = parts[1];
        day = parts[2];
    }
    // A year of 100 or more is kept as typed and limited only when packed.
    if (year < 100)
        year += 2000;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    AFields.Year = year;
    AFields.Month = month;
    AFields.Day = day;
    return true;
}

bool TryTextToTime(const std::string& AText, const TFormatSettings& ASettings, TDateTimeFields& AFields) {
    std::vector<int> parts;
    if (!SplitNumbers(AText, ASettings.TimeSeparator, parts) || parts.size() < 2 || parts.size() > 3)
        return false;
    // "h:n" leaves the seconds at 0.
    const int second = parts.size() == 3 ? parts[2] : 0;
    // No lower bounds are needed, since SplitNumbers rejects signs.
    if (parts[0] > 23 || parts[1] > 59 || second > 59)
        return false;
    AFields.Hour = parts[0];
    AFields.Minute = parts[1];
    AFields.Second = second;
    return true;
}

bool TryTextToDateTime(const std::string& AText, const TFormatSettings& ASettings, TDateTimeFields& AFields) {
    const std::string t = TrimBlanks(AText);
    // The date is the text before the first blank or tab; without one only a date is read.
    const size_t blank = t.find_first_of(" \t");
    TDateTimeFields f;
    if (!TryTextToDate(t.substr(0, blank), ASettings, f))
        return false;
    if (blank != std::string::npos && !TryTextToTime(t.substr(blank + 1), ASettings, f))
        return false;
    // AFields is replaced whole, time included, and only when both parts read; a date alone gives
    // the time fields of a fresh TDateTimeFields, 00:00:00.
    AFields = f;
    return true;
}

std::string HoursText(uint32_t APacked, const TFormatSettings& ASettings) {
    const char s = ASettings.TimeSeparator;
    // Hours take 16 bits from bit 12; minutes and seconds are shown without the modulo
    // UnpackDateTime applies, so a field of 61 shows as "61".
    const auto hours = (APacked >> 12) & 0xFFFFu;
    return std::to_string(hours) + s + TwoDigits(static_cast<int>((APacked >> 6) & 0x3F)) + s +
           TwoDigits(static_cast<int>(APacked & 0x3F));
}

uint32_t TextToHours(const std::string& AText, const TFormatSettings& ASettings) {
    const size_t p = AText.find(ASettings.TimeSeparator);
    if (p == std::string::npos)
        return 0;
    int64_t hours = 0;
    if (!TryTextToInt64(AText.substr(0, p), hours))
        hours = 0;
    // Minutes are the two characters right after the separator and seconds the two after the next
    // separator position, so "5:07:30" gives 5 hours, 7 minutes, 30 seconds.
    const int minutes = ReadPartOrZero(AText, p + 1, 2);
    const int seconds = ReadPartOrZero(AText, p + 4, 2);
    // Negative hours are masked as two's complement: -1 becomes 65535.
    return (static_cast<uint32_t>(static_cast<uint64_t>(hours) & 0xFFFFu) << 12) |
           static_cast<uint32_t>(minutes) << 6 | static_cast<uint32_t>(seconds);
}
