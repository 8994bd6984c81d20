#include "FirmwareText.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "FirmwareContainer.h"
#include "FirmwareRecords.h"

namespace {

// Digit table: values 0-15 for hexadecimal digits of either case, and three markers.
constexpr uint8_t Skip = 0x10; // space or tab, ignored inside a line
constexpr uint8_t End = 0x20;  // CR or LF, ends a line
constexpr uint8_t Bad = 0xFF;

constexpr std::array<uint8_t, 256> MakeDigitTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table)
        v = Bad;
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = uint8_t(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        table[size_t(c)] = uint8_t(c - 'A' + 10);
        table[size_t(c - 'A' + 'a')] = uint8_t(c - 'A' + 10);
    }
    table[' '] = Skip;
    table['\t'] = Skip;
    table['\r'] = End;
    table['\n'] = End;
    return table;
}
constexpr std::array<uint8_t, 256> Digit = MakeDigitTable();

// Address field width in bytes of each S-record type; 0 marks a type that does not exist.
constexpr size_t SRecordAddressSize[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

struct TRecord {
    uint32_t Offset; // into the flat buffer
    uint32_t Size;
    int Type;        // S-record type; unused for HEX
};

// The records of one text, their bytes one after another.
struct TFlatRecords {
    // Sized for the text: a line of n characters gives at most n / 2 bytes. Not zeroed, as
    // every byte used is written first.
    explicit TFlatRecords(size_t ATextSize)
        : Bytes(std::make_unique_for_overwrite<uint8_t[]>(ATextSize / 2 + 1)) {
        Records.reserve(ATextSize / 32 + 1);
    }
    std::unique_ptr<uint8_t[]> Bytes;
    std::vector<TRecord> Records;

    const uint8_t* Data(const TRecord& ARecord) const { return Bytes.get() + ARecord.Offset; }
};

// Decodes the digits from AAt up to the end of the line into AOut (bytes from pairs, a lone
// last digit as a high half, a line of one digit as that value). On return AAt is at the line's
// break or the text's end; ADigits counts the digits. False on any other character.
bool DecodeDigits(const uint8_t*& AAt, const uint8_t* AEnd, uint8_t*& AOut, size_t& ADigits) {
    const uint8_t* p = AAt;
    uint8_t* out = AOut;
    // The usual line: digit pairs and nothing else.
    while (p + 1 < AEnd) {
        const uint8_t high = Digit[p[0]], low = Digit[p[1]];
        if ((high | low) >= 16)
            break;
        *out++ = uint8_t(high << 4 | low);
        p += 2;
    }
    size_t digits = size_t(out - AOut) * 2;
    int pending = -1;
    for (; p < AEnd; ++p) {
        const uint8_t v = Digit[*p];
        if (v < 16) {
            ++digits;
            if (pending < 0) {
                pending = v;
            } else {
                *out++ = uint8_t(pending << 4 | v);
                pending = -1;
            }
        } else if (v == End) {
            break;
        } else if (v != Skip) {
            return false;
        }
    }
    if (pending >= 0)
        *out++ = uint8_t(digits == 1 ? pending : pending << 4);
    AAt = p;
    AOut = out;
    ADigits = digits;
    return true;
}

// Past a line break: CR LF, CR or LF.
void SkipBreak(const uint8_t*& AAt, const uint8_t* AEnd) {
    if (AAt < AEnd && *AAt == '\r' && AAt + 1 < AEnd && AAt[1] == '\n')
        AAt += 2;
    else if (AAt < AEnd)
        ++AAt;
}

// Every line of a HEX text into records; false on a malformed line.
bool ScanHex(std::string_view AText, TFlatRecords& AFlat) {
    const auto* p = reinterpret_cast<const uint8_t*>(AText.data());
    const uint8_t* end = p + AText.size();
    uint8_t* out = AFlat.Bytes.get();
    while (p < end) {
        if (*p != ':')
            return false; // an empty line too
        ++p;
        uint8_t* start = out;
        size_t digits = 0;
        if (!DecodeDigits(p, end, out, digits))
            return false;
        AFlat.Records.push_back({uint32_t(start - AFlat.Bytes.get()), uint32_t(out - start), 0});
        SkipBreak(p, end);
    }
    return true;
}

// S-record lines from line AFirst on into records (the lines before are only skipped); false
// on a malformed line.
bool ScanSRecords(std::string_view AText, size_t AFirst, TFlatRecords& AFlat) {
    const auto* p = reinterpret_cast<const uint8_t*>(AText.data());
    const uint8_t* end = p + AText.size();
    uint8_t* out = AFlat.Bytes.get();
    for (size_t line = 0; p < end; ++line) {
        if (line < AFirst) {
            while (p < end && *p != '\r' && *p != '\n')
                ++p;
            SkipBreak(p, end);
            continue;
        }
        if (end - p < 2 || (p[0] != 'S' && p[0] != 's') || p[1] < '0' || p[1] > '9' || Digit[p[1]] >= 16)
            return false;
        const int type = p[1] - '0';
        const size_t addressSize = SRecordAddressSize[type];
        if (addressSize == 0)
            return false;
        p += 2;
        uint8_t* start = out;
        size_t digits = 0;
        if (!DecodeDigits(p, end, out, digits) || digits % 2 != 0)
            return false;
        const size_t size = size_t(out - start);
        // The count covers address, data and checksum, and must match the line exactly.
        if (size == 0 || start[0] != size - 1 || start[0] < addressSize + 1)
            return false;
        AFlat.Records.push_back({uint32_t(start - AFlat.Bytes.get()), uint32_t(size), type});
        SkipBreak(p, end);
    }
    return true;
}

uint8_t ByteSum(const uint8_t* AData, size_t ACount) {
    unsigned sum = 0;
    for (size_t i = 0; i < ACount; ++i)
        sum += AData[i];
    return uint8_t(sum);
}

TFirmwareReadResult DecodeHex(const TFlatRecords& AFlat, size_t AFirst, TSegments& ASegments) {
    TSegmentBuilder builder(ASegments);
    uint64_t base = 0;
    uint64_t multiplier = 0;
    for (size_t r = AFirst; r < AFlat.Records.size(); ++r) {
        const uint8_t* rec = AFlat.Data(AFlat.Records[r]);
        const size_t size = AFlat.Records[r].Size;
        // A count that promises more (or less) than the line holds is a damaged line, not a
        // checksum matter.
        if (size < 5 || size != size_t(rec[0]) + 5)
            return frIntegrity;
        if (ByteSum(rec, size) != 0)
            return frChecksum;
        const size_t count = rec[0];
        const uint64_t address = uint64_t(rec[1]) << 8 | rec[2];
        const uint8_t* data = rec + 4;
        switch (rec[3]) {
        case 0x00:
            if (!builder.Add(base * multiplier + address, data, count))
                return frIntegrity;
            break;
        case 0x02:
        case 0x04:
            if (count < 2)
                return frIntegrity;
            builder.FlushAll();
            base = uint64_t(data[0]) << 8 | data[1];
            multiplier = rec[3] == 0x02 ? 16 : 65536;
            break;
        default:
            break;
        }
    }
    builder.FlushAll();
    return frOk;
}

TFirmwareReadResult DecodeSRecords(const TFlatRecords& AFlat, TSegments& ASegments) {
    TSegmentBuilder builder(ASegments);
    for (const TRecord& record : AFlat.Records) {
        const uint8_t* rec = AFlat.Data(record);
        if (ByteSum(rec, record.Size) != 0xFF)
            return frChecksum;
        if (record.Type < 1 || record.Type > 3)
            continue;
        const size_t addressSize = SRecordAddressSize[record.Type];
        uint64_t address = 0;
        for (size_t k = 0; k < addressSize; ++k)
            address = address << 8 | rec[1 + k];
        if (!builder.Add(address, rec + 1 + addressSize, record.Size - 2 - addressSize))
            return frIntegrity;
    }
    builder.FlushAll();
    return frOk;
}

// The raw text of the first line.
std::string_view FirstLine(std::string_view AText) {
    const size_t end = AText.find_first_of("\r\n");
    return end == std::string_view::npos ? AText : AText.substr(0, end);
}

} // namespace

TFirmwareReadResult DecodeImageText(TFirmwareImageKind AKind, std::string_view AText, bool AInContainer,
                                    const std::string& AExpectedCode, TSegments& ASegments) {
    const size_t first = AInContainer ? 1 : 0;
    TFlatRecords flat(AText.size());
    if (AKind == fkHex) {
        if (!ScanHex(AText, flat))
            return frIntegrity;
        if (AInContainer) {
            if (flat.Records.empty())
                return frIntegrity;
            const TRecord& header = flat.Records[0];
            const TDynBytes headerBytes(flat.Data(header), flat.Data(header) + header.Size);
            if (!CheckFirmwareHeader(DecodeHeaderBytes(headerBytes), AExpectedCode))
                return frIntegrity;
        }
        return DecodeHex(flat, first, ASegments);
    }
    if (AInContainer) {
        if (AText.empty())
            return frIntegrity;
        const std::string_view line = FirstLine(AText);
        if (!CheckFirmwareHeader(DecodeHeaderBytes(TDynBytes(line.begin(), line.end())), AExpectedCode))
            return frIntegrity;
    }
    if (!ScanSRecords(AText, first, flat))
        return frIntegrity;
    return DecodeSRecords(flat, ASegments);
}

TFirmwareReadResult DecodeImageTextByLines(TFirmwareImageKind AKind, std::string_view AText, bool AInContainer,
                                           const std::string& AExpectedCode, TSegments& ASegments) {
    std::vector<std::string_view> lines = SplitImageLines(AText);
    size_t first = AInContainer ? 1 : 0;
    if (AKind == fkHex) {
        std::vector<TDynBytes> records(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            if (!HexLineToBytes(lines[i], records[i]))
                return frIntegrity;
        if (AInContainer && (records.empty() || !CheckFirmwareHeader(DecodeHeaderBytes(records[0]), AExpectedCode)))
            return frIntegrity;
        return DecodeHexRecords(records, first, ASegments);
    }
    if (AInContainer) {
        if (lines.empty())
            return frIntegrity;
        TDynBytes headerLine(lines[0].begin(), lines[0].end());
        if (!CheckFirmwareHeader(DecodeHeaderBytes(headerLine), AExpectedCode))
            return frIntegrity;
    }
    return DecodeSRecordLines(lines, first, ASegments);
}

