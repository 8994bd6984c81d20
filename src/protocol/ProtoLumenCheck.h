#pragma once
// The check field of Lumen frames: one running 16-bit accumulator per variant, sent and
// compared as its low byte followed by its high byte.

#include <cstddef>
#include <cstdint>

enum TComProtoLumenCRCType : uint8_t {
    crcNone = 0,
    crc16Type1 = 1,  // polynomial 0x1021, initial 0, not reflected (the XMODEM variant)
    crc16Type2 = 2,  // reflected polynomial 0xA001, initial 0xFFFF (the MODBUS variant)
    crcSumModFF = 3, // byte sum modulo 256 in the low byte, high byte 0
};

class TProtoLumenCheck {
public:
    // Sets the initial value of AType. An unknown type keeps that value (0) whatever is added.
    void Start(TComProtoLumenCRCType AType);
    void Add(uint8_t AByte);
    void Add(const uint8_t* AData, size_t ACount);

    uint16_t W() const { return FW; }
    uint8_t B0() const { return uint8_t(FW & 0xFF); }
    uint8_t B1() const { return uint8_t(FW >> 8); }

private:
    TComProtoLumenCRCType FType = crcNone;
    uint16_t FW = 0;
};

// The check word of a whole block, from the initial value of AType.
uint16_t ProtoLumenCheckOf(TComProtoLumenCRCType AType, const uint8_t* AData, size_t ACount);
