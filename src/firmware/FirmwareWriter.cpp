/*
 * Builds Intel HEX and S-record texts from transfer blocks and packs such a text into a firmware
 * container, the inverse of the decoders in FirmwareRecords.cpp. Each record is assembled as bytes
 * (count, address, data), closed with the checksum that the decoders test, and written as
 * upper-case digits with a CR LF break. MakeFirmwareContainerFile puts a header line before the
 * image text, packs the result as one 7z entry and hands it with the header to
 * BuildFirmwareContainer.
 */
#include "FirmwareWriter.h"

#include <algorithm>
#include <stdexcept>

#include "FirmwareContainer.h"
#include "FirmwareRecords.h"

namespace {

void AppendHexRecord(std::string& AOut, uint8_t AType, uint16_t AAddress, const uint8_t* AData, size_t ACount) {
    // ACount becomes the one-byte count, so callers keep it at 255 or below; the address is
    // written high byte first.
    TDynBytes rec{static_cast<uint8_t>(ACount), static_cast<uint8_t>(AAddress >> 8), static_cast<uint8_t>(AAddress),
                  AType};
    rec.insert(rec.end(), AData, AData + ACount);
    // The checksum is the two's complement of the byte sum, so the whole record sums to 0 as
    // DecodeHexRecords requires.
    rec.push_back(static_cast<uint8_t>(-RecordByteSum(rec)));
    AOut.push_back(':');
    AppendHexDigits(AOut, rec.data(), rec.size());
    AOut += "\r\n";
}

void AppendSRecord(std::string& AOut, int AType, uint32_t AAddress, size_t AAddressSize, const uint8_t* AData,
                   size_t ACount) {
    // The count byte covers address, data and checksum, as ParseSRecord checks.
    TDynBytes rec{static_cast<uint8_t>(AAddressSize + ACount + 1)};
    for (size_t k = AAddressSize; k > 0; --k)
        rec.push_back(static_cast<uint8_t>(AAddress >> (8 * (k - 1))));
    rec.insert(rec.end(), AData, AData + ACount);
    // Ones' complement of the sum, so the record with its checksum sums to 0xFF.
    rec.push_back(static_cast<uint8_t>(~RecordByteSum(rec)));
    AOut.push_back('S');
    AOut.push_back(static_cast<char>('0' + AType));
    AppendHexDigits(AOut, rec.data(), rec.size());
    AOut += "\r\n";
}

} // namespace

std::string FormatIntelHex(const TSegments& ASegments, size_t ARecordSize) {
    std::string text;
    // Starts at 0, so no 04 record is written while all addresses stay below 0x10000.
    uint32_t upper = 0;
    // Clamped to 1-255 because the count is a single byte; a size of 0 would never advance pos.
    ARecordSize = std::clamp<size_t>(ARecordSize, 1, 255);
    for (const TSegment& segment : ASegments) {
        size_t pos = 0;
        while (pos < segment.Data.size()) {
            uint32_t address = segment.Address + static_cast<uint32_t>(pos);
            if (address >> 16 != upper) {
                upper = address >> 16;
                uint8_t base[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
                AppendHexRecord(text, 0x04, 0, base, 2);
            }
            // Records stop at the 64 KiB boundary so their 16-bit offset never wraps: at 0x1FFF8
            // with ARecordSize 16, 8 bytes go at 0xFFF8, then an 04 record with 0x0002, then the
            // rest at 0x0000.
            size_t toBoundary = 0x10000 - (address & 0xFFFF);
            size_t n = std::min({ARecordSize, segment.Data.size() - pos, toBoundary});
            AppendHexRecord(text, 0x00, static_cast<uint16_t>(address), segment.Data.data() + pos, n);
            pos += n;
        }
    }
    // The 01 end-of-file record, with no data.
    AppendHexRecord(text, 0x01, 0, nullptr, 0);
    return text;
}

std::string FormatSRecords(const TSegments& ASegments, size_t AAddressSize, size_t ARecordSize) {
    if (AAddressSize < 2 || AAddressSize > 4)
        throw std::invalid_argument("S-record address size must be 2, 3 or 4");
    std::string text;
    static const uint8_t header[] = {'H', 'D', 'R'};
    AppendSRecord(text, 0, 0, 2, header, sizeof(header));
    // Data type from address size: 2 gives S1, 3 gives S2, 4 gives S3.
    int dataType = static_cast<int>(AAddressSize) - 1;
    // A limit of 250 keeps the count byte (address, data and checksum) within 255 even for a
    // 4-byte address.
    ARecordSize = std::clamp<size_t>(ARecordSize, 1, 250);
    size_t count = 0;
    for (const TSegment& segment : ASegments) {
        for (size_t pos = 0; pos < segment.Data.size(); pos += ARecordSize) {
            size_t n = std::min(ARecordSize, segment.Data.size() - pos);
            AppendSRecord(text, dataType, segment.Address + static_cast<uint32_t>(pos), AAddressSize,
                          segment.Data.data() + pos, n);
            ++count;
        }
    }
    // S5 carries the data record count in a 2-byte address field, so it is left out when the count
    // exceeds 0xFFFF.
    if (count <= 0xFFFF)
        AppendSRecord(text, 5, static_cast<uint32_t>(count), 2, nullptr, 0);
    // End type 10 - dataType pairs S1 with S9, S2 with S8 and S3 with S7.
    AppendSRecord(text, 10 - dataType, 0, AAddressSize, nullptr, 0);
    return text;
}

TDynBytes MakeFirmwareContainerFile(const std::string& ATypeCode, TFirmwareImageKind APackedKind,
                                    const std::string& AImageText, TSevenZipMethod AMethod) {
    std::string header = MakeFirmwareHeader(ATypeCode, APackedKind == fkSRecord ? ".S19" : ".HEX");
    // The reader checks the first line of the unpacked text as the header and decodes from the
    // next line, so the header line comes first and ends with CR LF.
    std::string text = FirmwareHeaderLine(header, APackedKind) + "\r\n" + AImageText;
    TDynBytes payload = PackSevenZip({{"firmware" + std::string(APackedKind == fkSRecord ? ".s19" : ".hex"),
                                       TDynBytes(text.begin(), text.end())}},
                                     AMethod);
    return BuildFirmwareContainer(header, payload);
}
