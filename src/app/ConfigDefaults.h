#pragma once
// The defaults and limits of the configuration fields, and restoring the default configuration
// into the items. User-interface thread.

#include <cstdint>
#include <string>

class TDataItemList;

namespace ConfigLimits {
inline constexpr int32_t DefPower = 500;            // W, connected and maximum power
inline constexpr int32_t DefMinPower = 10;          // W
inline constexpr int32_t DefMaxPower = 10000;       // W
inline constexpr int32_t DefMinMaximalPower = 10;   // W
inline constexpr int32_t DefMinEnergy = 500;        // Wh; a lower limit switches forced heating off
inline constexpr int32_t DefMaxEnergy = 60000;      // Wh
inline constexpr int32_t DefTDProductionLimit = 20; // W
inline constexpr int32_t DefTDProductionLimitMin = 0;
inline constexpr int32_t DefTDProductionLimitMax = 1000;
inline constexpr int32_t DefPowerOffset = -100; // W
inline constexpr int32_t DefPowerOffsetMin = -15000;
inline constexpr int32_t DefPowerOffsetMax = 1000;
inline constexpr int32_t DefRelayTimeOn = 15;   // s
inline constexpr int32_t DefRelayTimeOff = 15;  // s
inline constexpr int32_t DefTDTimeOn = 960;     // minutes after midnight (16:00)
inline constexpr int32_t DefTDTimeOff = 1320;   // 22:00
inline constexpr int32_t DefTDResetTime = 360;  // 6:00
inline constexpr int32_t TimeOnMin = 2, TimeOnMax = 7200;     // s
inline constexpr int32_t TimeOffMin = 2, TimeOffMax = 28800;  // s
inline constexpr int32_t TempFanMin = 30, TempFanMax = 40;    // °C
inline constexpr int32_t TempMaxMax = 55;                     // °C; its minimum is the fan temperature + 1
inline constexpr int32_t DelayTimeTDMin = 60, DelayTimeTDMax = 10800; // s
inline constexpr int32_t EnergyMultiplier = 3600; // the regulator counts watt-seconds
} // namespace ConfigLimits

// One row of the default configuration: an item title and its value. Name items take the
// empty name; FWVersion takes its two elements from texts.
struct TConfigDefault {
    const char* Title;
    double Value;
};

// Stores the default of every row in table order (the list's update handler stays attached, so
// a window follows at once). Items the table does not name keep their values.
void SetDefaults(TDataItemList& AList);
// Whether the default configuration sets the item titled ATitle (the off-peak boxes and the
// output tests, for example, keep their state).
bool HasDefault(const std::string& ATitle);
