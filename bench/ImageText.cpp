/*
 * Builds deterministic firmware image texts from one pseudo-random byte sequence, in Intel HEX and
 * in Motorola S3 form. Both generators walk the image in 32-byte steps. For each record they hand
 * the header bytes, the data range and a checksum lambda to AppendRecord. AppendRecord writes the
 * hex digits and sums the bytes, and the lambda turns that sum into the format's checksum.
 * ImageByte depends only on the index, so the same size yields the same text every run.
 */
#include "ImageText.h"

#include <cstdint>
#include <cstdio>

namespace {
constexpr size_t RecordBytes = 32;

// Stateless hash of the index, so any byte can be recomputed from its position alone; both formats
// therefore carry identical data.
uint8_t ImageByte(size_t AIndex) { return uint8_t((AIndex * 2654435761u) >> 13); }

void AppendHex(std::string& AText, uint8_t AByte) {
    static const char Digits[] = "0123456789ABCDEF";
    AText += Digits[AByte >> 4];
    AText += Digits[AByte & 15];
}

// One record: the bytes in AHead, then the data, then the checksum computed by AChecksum.
template <typename TChecksum>
void AppendRecord(std::string& AText, const char* APrefix, const uint8_t* AHead, size_t AHeadCount,
                  size_t AFirst, size_t ACount, TChecksum AChecksum) {
    AText += APrefix;
    // The sum runs over header and data bytes alike; both checksum lambdas truncate to uint8_t, so
    // only its low byte matters.
    unsigned sum = 0;
    for (size_t i = 0; i < AHeadCount; ++i) {
        AppendHex(AText, AHead[i]);
        sum += AHead[i];
    }
    for (size_t i = 0; i < ACount; ++i) {
        AppendHex(AText, ImageByte(AFirst + i));
        sum += ImageByte(AFirst + i);
    }
    AppendHex(AText, AChecksum(sum));
    AText += "\r\n";
}
} // namespace

std::string MakeHexImage(size_t ABytes) {
    std::string text;
    // Two hex digits per byte plus an allowance per record and some slack; this is only a capacity
    // hint.
    text.reserve(ABytes * 2 + ABytes / RecordBytes * 16 + 64);
    // Intel HEX checksum: the two's complement of the sum's low byte, so all record bytes plus the
    // checksum add to zero modulo 256.
    const auto hexSum = [](unsigned ASum) { return uint8_t(-ASum); };
    for (size_t at = 0; at < ABytes; at += RecordBytes) {
        // At address 0 and at every 64 KiB boundary after it, a type-4 record with the upper 16
        // address bits comes first, because data records carry only the lower 16 bits.
        if (at % 0x10000 == 0) {
            const uint8_t ext[] = {2, 0, 0, 4, uint8_t(at >> 24), uint8_t(at >> 16)};
            AppendRecord(text, ":", ext, sizeof ext, 0, 0, hexSum);
        }
        // The last record may be short: for 100 bytes the steps are 0, 32, 64 and 96, and the last
        // one carries 4 bytes.
        const size_t count = ABytes - at < RecordBytes ? ABytes - at : RecordBytes;
        const uint8_t head[] = {uint8_t(count), uint8_t(at >> 8), uint8_t(at), 0};
        AppendRecord(text, ":", head, sizeof head, at, count, hexSum);
    }
    // End-of-file record closing the Intel HEX text.
    text += ":00000001FF\r\n";
    return text;
}

std::string MakeSRecordImage(size_t ABytes) {
    // Fixed S0 header record opening the S-record text.
    std::string text = "S0030000FC\r\n";
    text.reserve(ABytes * 2 + ABytes / RecordBytes * 20 + 64);
    // S-record checksum: the ones' complement of the sum's low byte.
    const auto sSum = [](unsigned ASum) { return uint8_t(~ASum); };
    for (size_t at = 0; at < ABytes; at += RecordBytes) {
        const size_t count = ABytes - at < RecordBytes ? ABytes - at : RecordBytes;
        // The S3 count byte covers the four address bytes and the checksum as well as the data,
        // hence count + 5.
        const uint8_t head[] = {uint8_t(count + 5), uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8),
                                uint8_t(at)};
        AppendRecord(text, "S3", head, sizeof head, at, count, sSum);
    }
    // S7 termination record with start address 0.
    text += "S70500000000FA\r\n";
    return text;
}
