#pragma once
// The check field of device frames, computed on the device side. Kept separate from the program's
// protocol code on purpose: the two implementations check each other.

#include <cstddef>
#include <cstdint>

enum class TSimCheckType : uint8_t { None = 0, Crc16Type1 = 1, Crc16Type2 = 2, SumModFF = 3 };

// Accumulator value before the first byte of a frame.
uint16_t SimCheckInit(TSimCheckType AType);
// Runs the accumulator over ACount bytes.
uint16_t SimCheckUpdate(TSimCheckType AType, uint16_t AAcc, const uint8_t* AData, size_t ACount);
// Check of a whole frame from the initial value.
uint16_t SimCheck(TSimCheckType AType, const uint8_t* AData, size_t ACount);
// Number of check bytes a frame of this variant carries (0 or 2).
inline size_t SimCheckSize(TSimCheckType AType) { return AType == TSimCheckType::None ? 0 : 2; }
