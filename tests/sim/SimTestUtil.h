#pragma once
// Frames and helpers for the simulator tests.

#include <cstdint>
#include <vector>

#include "SimChecks.h"
#include "SimRegulator.h"

using TBytes = std::vector<uint8_t>;

// A request in the host's layout: code, length, address bytes, data, check.
inline TBytes Request(uint8_t ACode, uint16_t ALength, uint32_t AAddress, int AWidth, TSimCheckType ACheck,
                      const TBytes& AData = {})
{
    TBytes f{ACode, uint8_t(ALength), uint8_t(ALength >> 8)};
    for (int i = 0; i < AWidth; ++i)
        f.push_back(uint8_t(AAddress >> (8 * i)));
    f.insert(f.end(), AData.begin(), AData.end());
    if (ACheck != TSimCheckType::None) {
        uint16_t c = SimCheck(ACheck, f.data(), f.size());
        f.push_back(uint8_t(c));
        f.push_back(uint8_t(c >> 8));
    }
    return f;
}

inline TBytes Control(uint8_t ACode, TSimCheckType ACheck)
{
    TBytes f{0xF7, ACode, 0};
    if (ACheck != TSimCheckType::None) {
        uint16_t c = SimCheck(ACheck, f.data(), f.size());
        f.push_back(uint8_t(c));
        f.push_back(uint8_t(c >> 8));
    }
    return f;
}

// A configuration write as the program does it: open, parameters, commit.
inline void WriteConfig(TSimRegulator& AReg, const std::vector<std::pair<uint32_t, TBytes>>& AParams)
{
    uint8_t open = 1, commit = 5;
    AReg.Write(55, &open, 1);
    for (const auto& [address, bytes] : AParams)
        AReg.Write(address, bytes.data(), bytes.size());
    AReg.Write(54, &commit, 1);
}

// Clear sky and only the base loads, so that tests know the surplus.
inline TSimRegulatorSettings QuietSettings(double AStartS = 12 * 3600.0)
{
    TSimRegulatorSettings s;
    s.StartTimeOfDayS = AStartS;
    s.Environment.Clouds = false;
    s.Environment.Appliances = false;
    return s;
}

inline TBytes I16(int AValue)
{
    return {uint8_t(AValue), uint8_t(AValue >> 8)};
}
