#pragma once
// Byte addresses of the regulator's variables. Multi-byte values are little-endian.

#include <cstdint>

namespace SimAddr {
constexpr uint32_t PowerL1 = 0;       // i16 W, positive = export
constexpr uint32_t PowerL2 = 2;
constexpr uint32_t PowerL3 = 4;
constexpr uint32_t Temp = 6;          // i16, 0.1 degC
constexpr uint32_t Errors = 10;       // u16 error and status bits
constexpr uint32_t PowerSum = 22;     // i16 W
constexpr uint32_t Time = 26;         // u32: hours, minutes, seconds, 0 from the lowest byte up
constexpr uint32_t Reset = 36;        // u8 restart after the commit
constexpr uint32_t RelaisSwitchover = 51;
constexpr uint32_t InvertedOutput = 53;
constexpr uint32_t ConfigCommit = 54; // byte 5 stores and applies the configuration
constexpr uint32_t ConfigOpen = 55;   // byte 1 opens a configuration write
constexpr uint32_t TempMax = 68;      // i16, 0.1 degC
constexpr uint32_t TempFan = 70;      // i16, 0.1 degC
constexpr uint32_t DelayTimeTD = 72;  // i16 s
constexpr uint32_t TDProductionLimit = 74; // i16 W
constexpr uint32_t TDTimer = 76;      // u16 minutes until the forced-heating counters reset
constexpr uint32_t CalOfs1 = 78;      // i16 W
constexpr uint32_t IDir1 = 112;       // u8 x3
constexpr uint32_t FANMode = 123;
constexpr uint32_t IRSPrioCount = 125;
constexpr uint32_t SumAllPhases = 126;
constexpr uint32_t StandbyCooling = 127;
constexpr uint32_t FWType = 153;      // 2 characters
constexpr uint32_t FWVersion = 158;   // 2 characters
constexpr uint32_t TDResetType = 171;
constexpr uint32_t TimeSync = 175;
constexpr uint32_t TimeSyncPC = 183;
constexpr uint32_t TDResetTime = 188; // u16 minutes after midnight
constexpr uint32_t TimeTD = 214;      // i16 s until forced heating starts
constexpr uint32_t TimeSet = 216;     // u32 packed like Time
constexpr uint32_t OutputBase = 224;
constexpr uint32_t OutputStride = 80;
constexpr int OutputCount = 4;        // triac 1, triac 2, relay 1, relay 2

// Offsets inside an output's block.
namespace Out {
constexpr uint32_t Func = 0;
constexpr uint32_t Prio = 1;
constexpr uint32_t Phase = 2;
constexpr uint32_t Test = 3;
constexpr uint32_t TD = 4;
constexpr uint32_t FullPower = 6;
constexpr uint32_t Power = 8;         // i16 connected load W
constexpr uint32_t ActPower = 10;     // i16 present load W
constexpr uint32_t Limit = 12;        // i16 forced-heating energy limit, Wh
constexpr uint32_t MaxPower = 14;     // i16 W
constexpr uint32_t Energy = 16;       // i32 delivered energy, Ws
constexpr uint32_t TimeOn = 48;       // i16 s
constexpr uint32_t TimeOff = 50;      // i16 s
constexpr uint32_t Name = 64;         // 8 characters
constexpr uint32_t TDTimeOn = 72;     // u16 minutes after midnight
constexpr uint32_t TDTimeOff = 74;    // u16
constexpr uint32_t TDTime = 76;       // u8
} // namespace Out

constexpr uint32_t Output(int AIndex, uint32_t AOffset) { return OutputBase + OutputStride * uint32_t(AIndex) + AOffset; }

constexpr uint32_t MemorySize = 1024; // everything at or above reads 0

// Error and status bits.
constexpr uint16_t ErrVoltageL1 = 1u << 0; // L2, L3 follow
constexpr uint16_t ErrSensor = 1u << 3;
constexpr uint16_t ErrTempMax = 1u << 4;
constexpr uint16_t InfLowTariff = 1u << 8;
constexpr uint16_t InfTandel = 1u << 9;
constexpr uint16_t InfTestOutputs = 1u << 10;
} // namespace SimAddr
