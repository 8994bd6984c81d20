#pragma once
// Image texts: splitting into lines, Intel HEX and Motorola S-record lines, and the joining of
// their data records into transfer blocks. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FirmwareImage.h"

// Lines split at CR, LF or CR LF; a break at the very end does not start another line.
std::vector<std::string_view> SplitImageLines(std::string_view AText);

// Bytes of an Intel HEX line: ":" then hexadecimal digits in either case, spaces and tabs
// ignored; an odd digit count leaves the last low half 0 (a single digit is one byte of its
// value). False for an empty line, a missing ":" or any other character.
bool HexLineToBytes(std::string_view ALine, TDynBytes& ABytes);

// Sum of the bytes modulo 256: 0 for a sound HEX record, 0xFF for a sound S-record.
uint8_t RecordByteSum(const TDynBytes& ABytes);
// Appends two upper-case hexadecimal digits per byte.
void AppendHexDigits(std::string& AText, const uint8_t* ABytes, size_t ACount);

// Decodes converted HEX records (count, address, type, data, checksum) from AFirst on into
// blocks: types 00, 02 and 04 are used, other types only checksum-tested.
TFirmwareReadResult DecodeHexRecords(const std::vector<TDynBytes>& ARecords, size_t AFirst,
                                     TSegments& ASegments);

// Decodes S-record lines from AFirst on: S1/S2/S3 data into blocks, S0, S5, S6, S7, S8 and S9
// checked and ignored. A malformed line is frIntegrity, a bad checksum frChecksum.
TFirmwareReadResult DecodeSRecordLines(const std::vector<std::string_view>& ALines, size_t AFirst,
                                       TSegments& ASegments);

// Joins contiguous data into blocks of at most MaxSegmentSize bytes, in the order given.
class TSegmentBuilder {
public:
    explicit TSegmentBuilder(TSegments& AOut) : FOut(AOut) {}
    // False (nothing added) when the data would run past the 32-bit address space.
    bool Add(uint64_t AAddress, const uint8_t* AData, size_t ACount);
    void FlushAll();

private:
    void FlushOnce();
    TSegments& FOut;
    TDynBytes FBuffer;  // contiguous bytes ending just below FNext
    uint64_t FNext = 0;
};
