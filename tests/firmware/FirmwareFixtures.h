#pragma once
// Small firmware fixtures written independently of the writer under test: single HEX and
// S-record lines with their checksums, byte patterns and a reader call over text.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "FirmwareImage.h"

// Readable failure output: address and length, and the first bytes.
inline void PrintTo(const TSegment& ASegment, std::ostream* AOut) {
    *AOut << "{0x" << std::hex << ASegment.Address << std::dec << ", " << ASegment.Data.size() << " bytes:";
    for (size_t i = 0; i < ASegment.Data.size() && i < 4; ++i)
        *AOut << " " << int(ASegment.Data[i]);
    *AOut << (ASegment.Data.size() > 4 ? " ...}" : "}");
}

namespace fixtures {

inline std::string HexBytes(const TDynBytes& ABytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : ABytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

// One Intel HEX line (without line break); ADelta is added to the correct checksum.
inline std::string HexRec(uint8_t AType, uint16_t AAddress, const TDynBytes& AData, int ADelta = 0) {
    TDynBytes rec{static_cast<uint8_t>(AData.size()), static_cast<uint8_t>(AAddress >> 8),
                  static_cast<uint8_t>(AAddress & 0xFF), AType};
    rec.insert(rec.end(), AData.begin(), AData.end());
    unsigned sum = 0;
    for (uint8_t b : rec)
        sum += b;
    rec.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF) + ADelta));
    return ":" + HexBytes(rec);
}

// One S-record line; AAddressSize bytes of address, ones' complement checksum plus ADelta.
inline std::string SRec(int AType, uint32_t AAddress, int AAddressSize, const TDynBytes& AData, int ADelta = 0) {
    TDynBytes rec{static_cast<uint8_t>(AAddressSize + AData.size() + 1)};
    for (int k = AAddressSize - 1; k >= 0; --k)
        rec.push_back(static_cast<uint8_t>(AAddress >> (8 * k)));
    rec.insert(rec.end(), AData.begin(), AData.end());
    unsigned sum = 0;
    for (uint8_t b : rec)
        sum += b;
    rec.push_back(static_cast<uint8_t>(~sum + ADelta));
    return "S" + std::to_string(AType) + HexBytes(rec);
}

// ACount bytes counting up from AStart.
inline TDynBytes Ramp(size_t ACount, uint8_t AStart = 0) {
    TDynBytes d(ACount);
    for (size_t i = 0; i < ACount; ++i)
        d[i] = static_cast<uint8_t>(AStart + i);
    return d;
}

inline TFirmwareReadResult ReadText(TFirmwareImageKind AKind, std::string_view AText, TSegments& ASegments,
                                    const std::string& ACode = "GVNORM") {
    return ReadFirmwareImage(AKind, reinterpret_cast<const uint8_t*>(AText.data()), AText.size(), ACode,
                             ASegments);
}

inline TFirmwareReadResult ReadBytes(TFirmwareImageKind AKind, const TDynBytes& AData, TSegments& ASegments,
                                     const std::string& ACode = "GVNORM") {
    return ReadFirmwareImage(AKind, AData.data(), AData.size(), ACode, ASegments);
}

} // namespace fixtures
