#pragma once
// Lenient parsing and normalising of the configuration fields: what a user types is never
// refused; unreadable numbers become 0, unreadable times the field's default, and every value
// is clamped into the field's range and rewritten with its unit. Shared by the window, the
// command-line front end and the configuration files. Pure functions, any thread.

#include <cstdint>
#include <string>

// Trailing unit and blanks are cut ("500 W", "1500Wh"), the rest must be a whole decimal number
// with an optional sign; anything else (empty, "12.5", "1 500", out of 32-bit range) gives 0.
int32_t String2PowerEnergy(const std::string& AText);
int32_t String2Integer(const std::string& AText);

// Parse, clamp into [min(AMin,AMax), max(AMin,AMax)] and format as "%d %s".
std::string FormatPowerEnergyCheck(const std::string& AText, const std::string& AExt, int32_t AMin,
                                   int32_t AMax);
std::string FormatIntegerCheck(const std::string& AText, const std::string& AExt, int32_t AMin, int32_t AMax);

// A time of day "h:mm" or "h:mm:ss" (0:00 to 23:59:59), with ":" or ATimeSeparator between the
// parts; seconds are dropped. Returns minutes after midnight, or ADefaultHM when it is no time.
int32_t String2HM(const std::string& AText, int32_t ADefaultHM, char ATimeSeparator = ':');
// The parsed time, or ADefault minutes when the text is no time, as "h:nn".
std::string FormatHMCheck(const std::string& AText, int32_t ADefault, char ATimeSeparator = ':');
// Minutes after midnight as "h:nn" (960 gives "16:00").
std::string FormatHM(int32_t AMinutes, char ATimeSeparator = ':');
