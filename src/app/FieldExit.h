#pragma once
// What a free-text field holds after the user leaves it: parsed leniently, clamped into its range
// and rewritten with its unit. The items are not touched; FormToItems takes the texts later.
// Pure functions, any thread.

#include <string>

enum TFieldKind : int {
    fkNone,              // not a free-text field
    fkPower,             // connected power, 10..10000 W
    fkMaxPower,          // maximum power, 10 W .. the connected power (ARelated: its field)
    fkTimeOn,            // switch-on delay, 2..7200 s
    fkTimeOff,           // switch-off delay, 2..28800 s
    fkEnergyLimit,       // 0..60000 Wh; below 500 Wh it becomes "0 Wh" (forced heating off)
    fkTDTimeOn,          // low-tariff start, unreadable: 16:00
    fkTDTimeOff,         // low-tariff end, unreadable: 22:00
    fkPowerOffset,       // -15000..1000 W
    fkTempFan,           // 30..40 °C
    fkTempMax,           // fan temperature + 1 .. 55 °C (ARelated: the fan temperature field)
    fkDelayTimeTD,       // 60..10800 s
    fkTDProductionLimit, // 0..1000 W
    fkTDResetTime,       // unreadable: 6:00
};

// The field's new text. Leaving a connected-power field re-runs the maximum-power rule of the same
// output, and leaving the fan temperature re-runs the maximum-temperature rule; the caller does
// that with the new texts.
std::string NormalizeField(TFieldKind AKind, const std::string& AText, const std::string& ARelated = "",
                           char ATimeSeparator = ':');

// Leaving an energy-limit field with less than 500 Wh switches the output's forced heating off,
// as unticking its box does.
bool SwitchesTandelOff(TFieldKind AKind, const std::string& ANewText);

// The units of the shown and edited values.
namespace Units {
inline constexpr const char* Power = "W";
inline constexpr const char* Energy = "Wh";
inline constexpr const char* Seconds = "s";
inline constexpr const char* Temperature = "°C";
inline constexpr const char* Minutes = "min";
} // namespace Units
