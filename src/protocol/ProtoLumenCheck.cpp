/*
 * Computes the Lumen check word byte by byte: Start chooses the variant and its initial word, Add
 * folds bytes in, and W, B0 and B1 read the result. The reflected variant uses a lookup table
 * built at compile time, while the other CRC shifts bit by bit.
 */
#include "ProtoLumenCheck.h"

#include <array>

namespace {

// Each entry holds one byte value after eight reflected shift steps, so Add handles a byte with a
// single lookup.
constexpr std::array<uint16_t, 256> MakeReflectedTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t w = uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            w = (w & 1) ? uint16_t((w >> 1) ^ 0xA001) : uint16_t(w >> 1);
        table[i] = w;
    }
    return table;
}

constexpr std::array<uint16_t, 256> ReflectedTable = MakeReflectedTable();

} // namespace

void TProtoLumenCheck::Start(TComProtoLumenCRCType AType) {
    FType = AType;
    FW = AType == crc16Type2 ? 0xFFFF : 0;
}

void TProtoLumenCheck::Add(uint8_t AByte) {
    switch (FType) {
    case crc16Type1:
        // The byte enters the high half, then eight shifts apply the polynomial whenever the top
        // bit is set.
        FW ^= uint16_t(AByte << 8);
        for (int bit = 0; bit < 8; ++bit)
            FW = (FW & 0x8000) ? uint16_t((FW << 1) ^ 0x1021) : uint16_t(FW << 1);
        break;
    case crc16Type2:
        FW = ReflectedTable[(FW ^ AByte) & 0xFF] ^ (FW >> 8);
        break;
    case crcSumModFF:
        // Only the low byte is kept, e.g. 0xFF + 0x02 gives 0x01.
        FW = uint8_t(FW + AByte);
        break;
    // crcNone and unknown types leave the word unchanged.
    default:
        break;
    }
}

void TProtoLumenCheck::Add(const uint8_t* AData, size_t ACount) {
    for (size_t i = 0; i < ACount; ++i)
        Add(AData[i]);
}

uint16_t ProtoLumenCheckOf(TComProtoLumenCRCType AType, const uint8_t* AData, size_t ACount) {
    TProtoLumenCheck check;
    check.Start(AType);
    check.Add(AData, ACount);
    return check.W();
}
