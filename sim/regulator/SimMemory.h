/*
 * Holds a fixed byte array. Every multi-byte accessor is built on Byte and SetByte, so a field
 * straddling MemorySize reads its missing bytes as 0 and writes only the part that fits.
 */
#pragma once
// The regulator's byte memory: fixed size, little-endian fields, anything outside reads 0 and
// ignores writes. Not thread-safe; the owner serialises access.

#include <array>
#include <cstdint>

#include "SimMemoryMap.h"

class TSimMemory {
public:
    TSimMemory() { Clear(); }

    void Clear() { FBytes.fill(0); }
    uint8_t Byte(uint32_t AAddress) const { return AAddress < SimAddr::MemorySize ? FBytes[AAddress] : 0; }
    void SetByte(uint32_t AAddress, uint8_t AValue)
    {
        if (AAddress < SimAddr::MemorySize)
            FBytes[AAddress] = AValue;
    }

    // Low byte first: 0x34 at A and 0x12 at A+1 give 0x1234.
    uint16_t U16(uint32_t A) const { return uint16_t(Byte(A) | (Byte(A + 1) << 8)); }
    int16_t I16(uint32_t A) const { return int16_t(U16(A)); }
    // At address 1022, the top half comes from addresses 1024 and 1025, which read 0.
    uint32_t U32(uint32_t A) const { return uint32_t(U16(A)) | (uint32_t(U16(A + 2)) << 16); }
    int32_t I32(uint32_t A) const { return int32_t(U32(A)); }

    void SetU16(uint32_t A, uint16_t V)
    {
        SetByte(A, uint8_t(V));
        SetByte(A + 1, uint8_t(V >> 8));
    }
    void SetI16(uint32_t A, int16_t V) { SetU16(A, uint16_t(V)); }
    void SetU32(uint32_t A, uint32_t V)
    {
        SetU16(A, uint16_t(V));
        SetU16(A + 2, uint16_t(V >> 16));
    }
    void SetI32(uint32_t A, int32_t V) { SetU32(A, uint32_t(V)); }

private:
    std::array<uint8_t, SimAddr::MemorySize> FBytes;
};
