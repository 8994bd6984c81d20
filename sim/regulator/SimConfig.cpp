/*
 * Keeps the regulator's settings in its byte memory. SimFactoryConfig writes the default values,
 * and SimCopyPersistent copies only the listed global and per-output parameter ranges from one
 * memory to another. TSimConfig::Decode reads the memory back into a typed struct, clamping or
 * wrapping the values it does not take as stored.
 */
#include "SimConfig.h"

#include <algorithm>
#include <cstring>

using namespace SimAddr;

namespace {
// Start address and byte length of one stored parameter.
struct TRange {
    uint32_t Address, Size;
};

// IDir1 spans three bytes, one per phase, which Decode reads as IDir1 + 0..2.
constexpr TRange GlobalParams[] = {
    {RelaisSwitchover, 1}, {InvertedOutput, 1}, {TempMax, 2},      {TempFan, 2},
    {DelayTimeTD, 2},      {TDProductionLimit, 2}, {CalOfs1, 2},   {IDir1, 3},
    {FANMode, 1},          {IRSPrioCount, 1},   {SumAllPhases, 1}, {StandbyCooling, 1},
    {TDResetType, 1},      {TDResetTime, 2},
};
// These are offsets within an output; each one is resolved with Output(n, offset) for every
// output.
constexpr TRange OutputParams[] = {
    {Out::Func, 1},   {Out::Prio, 1},    {Out::Phase, 1},   {Out::FullPower, 1},
    {Out::Power, 2},  {Out::Limit, 2},   {Out::MaxPower, 2}, {Out::TimeOn, 2},
    {Out::TimeOff, 2}, {Out::Name, 8},   {Out::TDTimeOn, 2}, {Out::TDTimeOff, 2},
    {Out::TDTime, 1},
};

// Copies byte by byte, so a multi-byte field such as the 8-byte Name moves whole.
void CopyRange(const TSimMemory& AFrom, TSimMemory& ATo, uint32_t AAddress, uint32_t ASize)
{
    for (uint32_t i = 0; i < ASize; ++i)
        ATo.SetByte(AAddress + i, AFrom.Byte(AAddress + i));
}
} // namespace

// Only the listed ranges are copied, and all other bytes of ATo keep their values.
void SimCopyPersistent(const TSimMemory& AFrom, TSimMemory& ATo)
{
    for (const auto& r : GlobalParams)
        CopyRange(AFrom, ATo, r.Address, r.Size);
    for (int n = 0; n < OutputCount; ++n)
        for (const auto& r : OutputParams)
            CopyRange(AFrom, ATo, Output(n, r.Address), r.Size);
}

// Writes only the fields below and leaves the rest of M untouched. The four-entry tables are
// indexed by output, so this relies on OutputCount being at most four.
void SimFactoryConfig(TSimMemory& M)
{
    static const char* const Names[] = {"BOJLER  ", "TOPENI  ", "CERPADLO", "SAUNA   "};
    static const int Prio[] = {1, 1, 1, 2};
    static const int Phase[] = {0, 1, 2, 0};
    static const int Power[] = {2000, 2000, 1000, 1500};
    for (int n = 0; n < OutputCount; ++n) {
        // Only outputs 0 and 1 get Func 1, matching Decode, which lets only those two run
        // continuously.
        M.SetByte(Output(n, Out::Func), n < 2 ? 1 : 0);
        M.SetByte(Output(n, Out::Prio), uint8_t(Prio[n]));
        M.SetByte(Output(n, Out::Phase), uint8_t(Phase[n]));
        M.SetI16(Output(n, Out::Power), int16_t(Power[n]));
        M.SetI16(Output(n, Out::MaxPower), int16_t(Power[n]));
        M.SetI16(Output(n, Out::TimeOn), 15);
        M.SetI16(Output(n, Out::TimeOff), 15);
        // Both values are below 1440, so Decode's modulo passes them unchanged.
        M.SetU16(Output(n, Out::TDTimeOn), 960);
        M.SetU16(Output(n, Out::TDTimeOff), 1320);
        // Exactly 8 bytes are copied, with space padding and no terminator.
        for (int i = 0; i < 8; ++i)
            M.SetByte(Output(n, Out::Name) + i, uint8_t(Names[n][i]));
    }
    M.SetI16(TempFan, 360);
    M.SetI16(TempMax, 500);
    M.SetI16(CalOfs1, -100);
    M.SetByte(StandbyCooling, 1);
    M.SetI16(DelayTimeTD, 7200);
    M.SetI16(TDProductionLimit, 20);
    M.SetU16(TDResetTime, 360);
}

TSimConfig TSimConfig::Decode(const TSimMemory& M)
{
    TSimConfig c;
    for (int n = 0; n < OutputCount; ++n) {
        auto& o = c.Out[n];
        // relays can only switch
        o.Continuous = n < 2 && M.Byte(Output(n, Out::Func)) != 0;
        // The stored bytes are unsigned, so only an upper cap is needed: Prio goes to at most 4
        // and Phase to at most 2.
        o.Prio = std::min<int>(M.Byte(Output(n, Out::Prio)), 4);
        o.Phase = std::min<int>(M.Byte(Output(n, Out::Phase)), 2);
        o.FullPower = M.Byte(Output(n, Out::FullPower)) != 0;
        // Negative stored values clamp to 0, so a stored -5 W decodes as 0.
        o.PowerW = std::max<int>(M.I16(Output(n, Out::Power)), 0);
        // limits are entered up to 60000 Wh, more than the signed field holds
        o.LimitWh = M.U16(Output(n, Out::Limit));
        o.MaxPowerW = std::max<int>(M.I16(Output(n, Out::MaxPower)), 0);
        o.TimeOnS = std::max<int>(M.I16(Output(n, Out::TimeOn)), 0);
        o.TimeOffS = std::max<int>(M.I16(Output(n, Out::TimeOff)), 0);
        o.TDTime = M.Byte(Output(n, Out::TDTime)) != 0;
        // Values wrap modulo 1440, so a stored 1500 decodes as 60.
        o.TDTimeOn = M.U16(Output(n, Out::TDTimeOn)) % 1440;
        o.TDTimeOff = M.U16(Output(n, Out::TDTimeOff)) % 1440;
    }
    for (int p = 0; p < 3; ++p)
        c.IDirReversed[p] = M.Byte(SimAddr::IDir1 + p) != 0;
    // These temperatures, CalOfs1 and TDProductionLimit are taken as stored, negatives included.
    c.TempMax = M.I16(SimAddr::TempMax);
    c.TempFan = M.I16(SimAddr::TempFan);
    c.RelaisSwitchover = M.Byte(SimAddr::RelaisSwitchover) != 0;
    c.CalOfs1 = M.I16(SimAddr::CalOfs1);
    c.DelayTimeTD = std::max<int>(M.I16(SimAddr::DelayTimeTD), 0);
    c.TDProductionLimit = M.I16(SimAddr::TDProductionLimit);
    c.FANMode = M.Byte(SimAddr::FANMode);
    c.SumAllPhases = M.Byte(SimAddr::SumAllPhases) != 0;
    c.StandbyCooling = M.Byte(SimAddr::StandbyCooling) != 0;
    c.TDResetType = M.Byte(SimAddr::TDResetType);
    c.TDResetTime = M.U16(SimAddr::TDResetTime) % 1440;
    return c;
}
