/*
 * Computes the device-side frame check with an accumulator. SimCheckInit gives the starting value
 * and SimCheckUpdate folds bytes into it, so a frame can be checked in pieces; SimCheck does both
 * over one buffer.
 */
#include "SimChecks.h"

uint16_t SimCheckInit(TSimCheckType AType)
{
    // Crc16Type2 starts from 0xFFFF and all other types start from 0.
    return AType == TSimCheckType::Crc16Type2 ? 0xFFFF : 0;
}

uint16_t SimCheckUpdate(TSimCheckType AType, uint16_t AAcc, const uint8_t* AData, size_t ACount)
{
    for (size_t i = 0; i < ACount; ++i) {
        uint8_t b = AData[i];
        switch (AType) {
        case TSimCheckType::Crc16Type1: // CCITT polynomial, MSB first, no reflection
            AAcc ^= uint16_t(b << 8);
            for (int k = 0; k < 8; ++k)
                AAcc = (AAcc & 0x8000) ? uint16_t((AAcc << 1) ^ 0x1021) : uint16_t(AAcc << 1);
            break;
        case TSimCheckType::Crc16Type2: // reflected 0x8005, bit by bit rather than by table
            AAcc ^= b;
            for (int k = 0; k < 8; ++k)
                AAcc = (AAcc & 1) ? uint16_t((AAcc >> 1) ^ 0xA001) : uint16_t(AAcc >> 1);
            break;
        case TSimCheckType::SumModFF:
            // Only the low byte of the sum is kept: 0xF0 plus 0x20 gives 0x110, which becomes
            // 0x10.
            AAcc = uint16_t((AAcc + b) & 0xFF);
            break;
        // The accumulator stays unchanged, so SimCheck returns 0 for this type.
        case TSimCheckType::None:
            break;
        }
    }
    return AAcc;
}

uint16_t SimCheck(TSimCheckType AType, const uint8_t* AData, size_t ACount)
{
    return SimCheckUpdate(AType, SimCheckInit(AType), AData, ACount);
}
