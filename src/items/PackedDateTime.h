#pragma once
// The regulator's 32-bit packed date and time (bits 31..26 year - 2000, 25..22 month - 1,
// 21..17 day - 1, 16..12 hour, 11..6 minute, 5..0 second) and packed duration (bits 27..12
// hours, 11..6 minutes, 5..0 seconds), with their texts in the regional formats.
// Pure functions: safe from any thread.

#include <cstdint>
#include <string>

#include "FormatSettings.h"

struct TDateTimeFields {
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

int DaysInMonth(int AYear, int AMonth);

// Fields brought into range: month and day wrap within the year and month, hour modulo 24,
// minute and second modulo 60.
TDateTimeFields UnpackDateTime(uint32_t APacked);
// The year is limited to 2000..2063 (and the day to that month); other fields to their range.
uint32_t PackDateTime(const TDateTimeFields& AFields);

// Date in the regional order with the date separator, "hh:nn:ss" with the time separator.
std::string DateText(const TDateTimeFields& AFields, const TFormatSettings& ASettings);
std::string TimeText(const TDateTimeFields& AFields, const TFormatSettings& ASettings);

// Dates need three numeric parts in the regional order (a two-digit year means 20yy), times
// two or three ("h:n" or "h:n:s"); a date and time are separated by blanks. False when the
// text is not a valid date or time; the fields of the other kind are left as they were.
bool TryTextToDate(const std::string& AText, const TFormatSettings& ASettings, TDateTimeFields& AFields);
bool TryTextToTime(const std::string& AText, const TFormatSettings& ASettings, TDateTimeFields& AFields);
bool TryTextToDateTime(const std::string& AText, const TFormatSettings& ASettings, TDateTimeFields& AFields);

// Duration: the hour count, then ":nn:ss" with the time separator.
std::string HoursText(uint32_t APacked, const TFormatSettings& ASettings);
// The text before the first time separator is the hour count, the two characters after it the
// minutes and the two after the next separator position the seconds; each part that does not
// read counts as 0, minutes and seconds are limited to 0..59, the hours kept to 16 bits. Text
// without a time separator gives 0.
uint32_t TextToHours(const std::string& AText, const TFormatSettings& ASettings);
