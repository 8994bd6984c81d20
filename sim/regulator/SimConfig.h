#pragma once
// The regulator's configuration: which memory bytes are parameters, which of them are kept as
// the persistent configuration, the factory values, and the decoded form the physics uses.

#include <array>
#include <cstdint>

#include "SimMemory.h"

struct TSimOutputConfig {
    bool Continuous = false; // regulated triac; relays and triacs set to on/off switch
    int Prio = 0;            // 0 unused, 1 first .. 4
    int Phase = 0;           // 0..2
    bool FullPower = false;
    int PowerW = 0;          // connected load
    int LimitWh = 0;         // forced-heating energy per day; below 500 forced heating is off
    int MaxPowerW = 0;
    int TimeOnS = 0, TimeOffS = 0;
    bool TDTime = false;     // forced heating only inside the low-tariff window
    int TDTimeOn = 0, TDTimeOff = 0; // minutes after midnight
};

struct TSimConfig {
    std::array<TSimOutputConfig, 4> Out;
    std::array<bool, 3> IDirReversed{};
    int TempMax = 500, TempFan = 360; // 0.1 degC
    bool RelaisSwitchover = false;
    int CalOfs1 = 0;
    int DelayTimeTD = 0;
    int TDProductionLimit = 0;
    int FANMode = 0;
    bool SumAllPhases = false;
    bool StandbyCooling = false;
    int TDResetType = 0;
    int TDResetTime = 0;

    static TSimConfig Decode(const TSimMemory& AMemory);
};

constexpr int SimMinForcedEnergyWh = 500;

// Copies the persistent parameter bytes (everything written by a configuration write except the
// one-shot requests: clock set, synchronisation flags and reset).
void SimCopyPersistent(const TSimMemory& AFrom, TSimMemory& ATo);
// Puts the factory configuration into a memory.
void SimFactoryConfig(TSimMemory& AMemory);
