#include "FirmwareWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "FirmwareContainer.h"
#include "FirmwareRecords.h"

namespace {

const char* MethodName(TSevenZipMethod AMethod) {
    switch (AMethod) {
    case zmStore:
        return "store";
    case zmLzma:
        return "lzma1";
    case zmLzma2:
        return "lzma2";
    case zmPpmd:
        return "ppmd";
    case zmBzip2:
        return "bzip2";
    case zmDeflate:
        return "deflate";
    }
    return "lzma2";
}

struct TArchiveWriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct TEntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

la_ssize_t AppendOutput(archive*, void* AClient, const void* ABuffer, size_t ALength) {
    auto* out = static_cast<TDynBytes*>(AClient);
    const auto* bytes = static_cast<const uint8_t*>(ABuffer);
    out->insert(out->end(), bytes, bytes + ALength);
    return static_cast<la_ssize_t>(ALength);
}

void Check(archive* AArchive, int AStatus) {
    if (AStatus < ARCHIVE_WARN) {
        const char* text = archive_error_string(AArchive);
        throw std::runtime_error(std::string("7z writing failed: ") + (text ? text : "unknown error"));
    }
}

void AppendHexRecord(std::string& AOut, uint8_t AType, uint16_t AAddress, const uint8_t* AData, size_t ACount) {
    TDynBytes rec{static_cast<uint8_t>(ACount), static_cast<uint8_t>(AAddress >> 8), static_cast<uint8_t>(AAddress),
                  AType};
    rec.insert(rec.end(), AData, AData + ACount);
    rec.push_back(static_cast<uint8_t>(-RecordByteSum(rec)));
    AOut.push_back(':');
    AppendHexDigits(AOut, rec.data(), rec.size());
    AOut += "\r\n";
}

void AppendSRecord(std::string& AOut, int AType, uint32_t AAddress, size_t AAddressSize, const uint8_t* AData,
                   size_t ACount) {
    TDynBytes rec{static_cast<uint8_t>(AAddressSize + ACount + 1)};
    for (size_t k = AAddressSize; k > 0; --k)
        rec.push_back(static_cast<uint8_t>(AAddress >> (8 * (k - 1))));
    rec.insert(rec.end(), AData, AData + ACount);
    rec.push_back(static_cast<uint8_t>(~RecordByteSum(rec)));
    AOut.push_back('S');
    AOut.push_back(static_cast<char>('0' + AType));
    AppendHexDigits(AOut, rec.data(), rec.size());
    AOut += "\r\n";
}

} // namespace

TDynBytes PackSevenZip(const std::vector<TArchiveEntry>& AEntries, TSevenZipMethod AMethod) {
    TDynBytes out;
    std::unique_ptr<archive, TArchiveWriteFree> writer(archive_write_new());
    archive* a = writer.get();
    Check(a, archive_write_set_format_7zip(a));
    Check(a, archive_write_set_format_option(a, "7zip", "compression", MethodName(AMethod)));
    // No padding after the archive: the container's payload is the archive exactly.
    Check(a, archive_write_set_bytes_in_last_block(a, 1));
    Check(a, archive_write_open(a, &out, nullptr, AppendOutput, nullptr));
    for (const TArchiveEntry& item : AEntries) {
        std::unique_ptr<archive_entry, TEntryFree> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), item.Name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.Data.size()));
        // A fixed time keeps generated files identical from build to build.
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        Check(a, archive_write_header(a, entry.get()));
        if (!item.Data.empty() &&
            archive_write_data(a, item.Data.data(), item.Data.size()) != static_cast<la_ssize_t>(item.Data.size()))
            Check(a, ARCHIVE_FATAL);
    }
    Check(a, archive_write_close(a));
    return out;
}

std::string FormatIntelHex(const TSegments& ASegments, size_t ARecordSize) {
    std::string text;
    uint32_t upper = 0;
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
            size_t toBoundary = 0x10000 - (address & 0xFFFF);
            size_t n = std::min({ARecordSize, segment.Data.size() - pos, toBoundary});
            AppendHexRecord(text, 0x00, static_cast<uint16_t>(address), segment.Data.data() + pos, n);
            pos += n;
        }
    }
    AppendHexRecord(text, 0x01, 0, nullptr, 0);
    return text;
}

std::string FormatSRecords(const TSegments& ASegments, size_t AAddressSize, size_t ARecordSize) {
    if (AAddressSize < 2 || AAddressSize > 4)
        throw std::invalid_argument("S-record address size must be 2, 3 or 4");
    std::string text;
    static const uint8_t header[] = {'H', 'D', 'R'};
    AppendSRecord(text, 0, 0, 2, header, sizeof(header));
    int dataType = static_cast<int>(AAddressSize) - 1;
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
    if (count <= 0xFFFF)
        AppendSRecord(text, 5, static_cast<uint32_t>(count), 2, nullptr, 0);
    AppendSRecord(text, 10 - dataType, 0, AAddressSize, nullptr, 0);
    return text;
}

TDynBytes MakeFirmwareContainerFile(const std::string& ATypeCode, TFirmwareImageKind APackedKind,
                                    const std::string& AImageText, TSevenZipMethod AMethod) {
    std::string header = MakeFirmwareHeader(ATypeCode, APackedKind == fkSRecord ? ".S19" : ".HEX");
    std::string text = FirmwareHeaderLine(header, APackedKind) + "\r\n" + AImageText;
    TDynBytes payload = PackSevenZip({{"firmware" + std::string(APackedKind == fkSRecord ? ".s19" : ".hex"),
                                       TDynBytes(text.begin(), text.end())}},
                                     AMethod);
    return BuildFirmwareContainer(header, payload);
}
