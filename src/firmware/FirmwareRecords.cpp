/*
 * Parses Intel HEX and S-record lines into byte records and joins their data into address-ordered
 * transfer blocks. SplitImageLines cuts a text into lines, and HexLineToBytes or ParseSRecord
 * turns each line into bytes with the count first and the checksum last. DecodeHexRecords and
 * DecodeSRecordLines test each record's length and checksum, then feed its data to a
 * TSegmentBuilder. The builder keeps one contiguous pending run and emits it as blocks of at most
 * MaxSegmentSize bytes, so FlushAll must follow the last Add or the tail of the run is lost. The
 * decoders append to ASegments as they go, so an error return can leave blocks already in it.
 */
#include "FirmwareRecords.h"

#include <algorithm>

namespace {

// Exclusive end of the 32-bit address space. Add accepts data ending exactly here, e.g. 16 bytes
// at 0xFFFFFFF0, but not 17.
constexpr uint64_t AddressSpaceEnd = uint64_t(1) << 32;

// Gives the value 0-15 of one hexadecimal digit in either case, or -1 for any other character,
// which callers treat as a malformed line.
int HexDigitValue(char AChar) {
    if (AChar >= '0' && AChar <= '9')
        return AChar - '0';
    if (AChar >= 'A' && AChar <= 'F')
        return AChar - 'A' + 10;
    if (AChar >= 'a' && AChar <= 'f')
        return AChar - 'a' + 10;
    return -1;
}

// Digits of ADigits (spaces and tabs skipped) into AValues; false on any other character.
bool CollectDigits(std::string_view ADigits, std::vector<uint8_t>& AValues) {
    // Cleared first because each caller reuses one thread_local vector across lines.
    AValues.clear();
    for (char c : ADigits) {
        if (c == ' ' || c == '\t')
            continue;
        int v = HexDigitValue(c);
        if (v < 0)
            return false;
        AValues.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

// Address field width in bytes of each S-record type; 0 marks a type that does not exist.
constexpr size_t SRecordAddressSize[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

// One S-record line as bytes, with its type digit kept apart because the digit is not among the
// checksummed bytes.
struct TSRecord {
    int Type = 0;
    TDynBytes Bytes; // count, address, data, checksum
};

bool ParseSRecord(std::string_view ALine, TSRecord& ARecord) {
    if (ALine.size() < 2 || (ALine[0] != 'S' && ALine[0] != 's') || ALine[1] < '0' || ALine[1] > '9')
        return false;
    ARecord.Type = ALine[1] - '0';
    // After the check above the type is 0 to 9, so the index stays in range; type 4 maps to 0 and
    // is rejected.
    size_t addressSize = SRecordAddressSize[ARecord.Type];
    if (addressSize == 0)
        return false;
    thread_local std::vector<uint8_t> digits; // kept between lines, as for HEX lines
    // An odd digit count cannot form whole bytes, so the line is malformed; HEX lines are padded
    // instead.
    if (!CollectDigits(ALine.substr(2), digits) || digits.size() % 2 != 0)
        return false;
    ARecord.Bytes.clear();
    ARecord.Bytes.reserve(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); i += 2)
        ARecord.Bytes.push_back(static_cast<uint8_t>(digits[i] << 4 | digits[i + 1]));
    // The count covers address, data and checksum, and must match the line exactly.
    return !ARecord.Bytes.empty() && ARecord.Bytes[0] == ARecord.Bytes.size() - 1 &&
           ARecord.Bytes[0] >= addressSize + 1;
}

} // namespace

// Adds in unsigned and truncates, which equals the sum modulo 256; an empty record sums to 0.
uint8_t RecordByteSum(const TDynBytes& ABytes) {
    unsigned sum = 0;
    for (uint8_t b : ABytes)
        sum += b;
    return static_cast<uint8_t>(sum);
}

void AppendHexDigits(std::string& AText, const uint8_t* ABytes, size_t ACount) {
    // Upper-case digits, with the high half of each byte first.
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < ACount; ++i) {
        AText.push_back(digits[ABytes[i] >> 4]);
        AText.push_back(digits[ABytes[i] & 0x0F]);
    }
}

// Scans for CR or LF, takes the text before it as a line and skips CR LF as one break, so
// "A\r\n\r\nB" gives "A", "" and "B"; an empty text gives no lines.
std::vector<std::string_view> SplitImageLines(std::string_view AText) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < AText.size()) {
        char c = AText[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(AText.substr(start, i - start));
        i += (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // The last line is added only when no break ends it, so a trailing break adds no empty line.
    if (start < AText.size())
        lines.push_back(AText.substr(start));
    return lines;
}

bool HexLineToBytes(std::string_view ALine, TDynBytes& ABytes) {
    if (ALine.empty() || ALine[0] != ':')
        return false;
    // Kept between lines: an image has tens of thousands of them.
    thread_local std::vector<uint8_t> digits;
    if (!CollectDigits(ALine.substr(1), digits))
        return false;
    ABytes.clear();
    ABytes.reserve(digits.size() / 2 + 1);
    // A line of one digit, e.g. ":7", becomes the single byte 0x07 rather than 0x70.
    if (digits.size() == 1) {
        ABytes.push_back(digits[0]);
        return true;
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
        // An odd count pads the last digit with a zero low half: ":ABC" gives 0xAB, 0xC0.
        uint8_t low = i + 1 < digits.size() ? digits[i + 1] : 0;
        ABytes.push_back(static_cast<uint8_t>(digits[i] << 4 | low));
    }
    return true;
}

TFirmwareReadResult DecodeHexRecords(const std::vector<TDynBytes>& ARecords, size_t AFirst,
                                     TSegments& ASegments) {
    TSegmentBuilder builder(ASegments);
    uint64_t base = 0;
    // Base and multiplier start at 0, so data before any 02 or 04 record lies at its 16-bit
    // address alone.
    uint64_t multiplier = 0;
    for (size_t r = AFirst; r < ARecords.size(); ++r) {
        const TDynBytes& rec = ARecords[r];
        // A count that promises more (or less) than the line holds is a damaged line, not a
        // checksum matter.
        if (rec.size() < 5 || rec.size() != size_t(rec[0]) + 5)
            return frIntegrity;
        // A sound record sums to 0 with its checksum. This test comes after the length test, so a
        // damaged line reports frIntegrity rather than frChecksum.
        if (RecordByteSum(rec) != 0)
            return frChecksum;
        size_t count = rec[0];
        uint64_t address = uint64_t(rec[1]) << 8 | rec[2];
        const uint8_t* data = rec.data() + 4;
        switch (rec[3]) {
        case 0x00:
            // Extended address: after an 04 record with 0x0800, offset 0x1234 maps to 0x0800 *
            // 65536 + 0x1234 = 0x08001234; after an 02 record with 0x1000 it maps to 0x10000 +
            // 0x1234.
            if (!builder.Add(base * multiplier + address, data, count))
                return frIntegrity;
            break;
        case 0x02:
        case 0x04:
            // The base is read from two data bytes, so a shorter record is rejected before they
            // are read.
            if (count < 2)
                return frIntegrity;
            // The pending run is emitted before the base changes, so data after an address-base
            // record always starts a new block, even when it continues the previous address.
            builder.FlushAll();
            base = uint64_t(data[0]) << 8 | data[1];
            multiplier = rec[3] == 0x02 ? 16 : 65536;
            break;
        // Other types, 01 among them, are only checksum-tested, and decoding goes on after them to
        // the last record.
        default:
            break;
        }
    }
    builder.FlushAll();
    return frOk;
}

TFirmwareReadResult DecodeSRecordLines(const std::vector<std::string_view>& ALines, size_t AFirst,
                                       TSegments& ASegments) {
    std::vector<TSRecord> records;
    records.reserve(ALines.size());
    // Every line is checked for its form before any checksum, as HEX lines are.
    for (size_t i = AFirst; i < ALines.size(); ++i) {
        TSRecord rec;
        if (!ParseSRecord(ALines[i], rec))
            return frIntegrity;
        records.push_back(std::move(rec));
    }
    TSegmentBuilder builder(ASegments);
    for (const TSRecord& rec : records) {
        // A sound S-record sums to 0xFF, its checksum being the ones' complement of the other
        // bytes.
        if (RecordByteSum(rec.Bytes) != 0xFF)
            return frChecksum;
        // Only S1, S2 and S3 carry data; the other types were already form-checked and are skipped
        // after their checksum.
        if (rec.Type < 1 || rec.Type > 3)
            continue;
        size_t addressSize = SRecordAddressSize[rec.Type];
        uint64_t address = 0;
        // The address is big-endian over 2, 3 or 4 bytes.
        for (size_t k = 0; k < addressSize; ++k)
            address = address << 8 | rec.Bytes[1 + k];
        // Data length is the byte count minus the count byte, the address and the checksum: an S1
        // line with 4 data bytes has 8 bytes, so 8 - 2 - 2 = 4.
        size_t count = rec.Bytes.size() - 2 - addressSize;
        if (!builder.Add(address, rec.Bytes.data() + 1 + addressSize, count))
            return frIntegrity;
    }
    builder.FlushAll();
    return frOk;
}

bool TSegmentBuilder::Add(uint64_t AAddress, const uint8_t* AData, size_t ACount) {
    // Summed in 64 bits, so the end cannot wrap around.
    if (AAddress + ACount > AddressSpaceEnd)
        return false;
    if (!FBuffer.empty()) {
        // A gap ends the pending run completely, so that the buffer always holds one contiguous
        // run; a full buffer gives one block and keeps joining.
        if (AAddress != FNext)
            FlushAll();
        else if (FBuffer.size() >= MaxSegmentSize)
            FlushOnce();
    }
    // One call can grow the buffer past MaxSegmentSize, e.g. 500 pending plus 255 gives 755; the
    // next contiguous Add or FlushAll then cuts it at 512.
    FBuffer.insert(FBuffer.end(), AData, AData + ACount);
    FNext = AAddress + ACount;
    return true;
}

// Emits the pending run as full blocks and a shorter last one: 1200 bytes give 512, 512 and 176.
void TSegmentBuilder::FlushAll() {
    while (!FBuffer.empty())
        FlushOnce();
}

void TSegmentBuilder::FlushOnce() {
    size_t n = std::min(FBuffer.size(), MaxSegmentSize);
    TSegment segment;
    // The buffer ends just below FNext, so its start is FNext minus its size, and each emitted
    // block moves that start up by n. The start fits 32 bits because Add never lets FNext exceed
    // 2^32 and the buffer is not empty here.
    segment.Address = static_cast<uint32_t>(FNext - FBuffer.size());
    segment.Data.assign(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(n));
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(n));
    FOut.push_back(std::move(segment));
}
