/*
 * Reads and writes the 7z payload of firmware containers through libarchive, all in memory.
 * PackSevenZip streams into a byte vector through the AppendOutput callback, and Check turns every
 * failing libarchive status into an exception. UnpackSingleEntry reads only the first entry,
 * bounded by ReadEntryData, and requires the archive to end after it. SevenZipBuiltIn answers true
 * in this build.
 */
#include "FirmwareArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct TArchiveReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using TArchiveReader = std::unique_ptr<archive, TArchiveReadFree>;

// Reads in 64 KiB chunks until the library reports the end of the entry. Since AEntry never grows
// past AMaxSize, the subtraction does not wrap: with a bound of 100 and 90 bytes held, a chunk of
// 20 is refused.
bool ReadEntryData(archive* AArchive, size_t AMaxSize, TDynBytes& AEntry) {
    AEntry.clear();
    uint8_t chunk[64 * 1024];
    for (;;) {
        la_ssize_t n = archive_read_data(AArchive, chunk, sizeof(chunk));
        if (n == 0)
            return true;
        if (n < 0)
            return false;
        // Checked before growing, so an archive that inflates beyond its bound never gets the memory.
        if (static_cast<size_t>(n) > AMaxSize - AEntry.size())
            return false;
        AEntry.insert(AEntry.end(), chunk, chunk + n);
    }
}

// The returned strings are the values libarchive's 7zip writer takes for its compression option; a
// value outside the enumeration falls back to lzma2.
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

// The writer's output callback: AClient is the vector handed to archive_write_open, and returning
// the whole length tells the library that every byte was taken.
la_ssize_t AppendOutput(archive*, void* AClient, const void* ABuffer, size_t ALength) {
    auto* out = static_cast<TDynBytes*>(AClient);
    const auto* bytes = static_cast<const uint8_t*>(ABuffer);
    out->insert(out->end(), bytes, bytes + ALength);
    return static_cast<la_ssize_t>(ALength);
}

// Statuses below ARCHIVE_WARN, which are the failed and fatal ones, throw with the library's
// message; warnings pass.
void Check(archive* AArchive, int AStatus) {
    if (AStatus < ARCHIVE_WARN) {
        const char* text = archive_error_string(AArchive);
        throw std::runtime_error(std::string("7z writing failed: ") + (text ? text : "unknown error"));
    }
}

} // namespace

bool SevenZipBuiltIn() { return true; }

TDynBytes PackSevenZip(const std::vector<TArchiveEntry>& AEntries, TSevenZipMethod AMethod) {
    TDynBytes out;
    // The deleter frees the writer even when Check throws part way through.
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
        // A short write is turned into a fatal status so that Check throws with the library's
        // message; empty entries write no data at all.
        if (!item.Data.empty() &&
            archive_write_data(a, item.Data.data(), item.Data.size()) != static_cast<la_ssize_t>(item.Data.size()))
            Check(a, ARCHIVE_FATAL);
    }
    // Closing flushes the last of the archive through AppendOutput, so out is complete only after
    // this call.
    Check(a, archive_write_close(a));
    return out;
}


bool UnpackSingleEntry(const uint8_t* AData, size_t ASize, size_t AMaxSize, TDynBytes& AEntry) {
    TArchiveReader reader(archive_read_new());
    if (!reader)
        return false;
    archive* a = reader.get();
    if (archive_read_support_format_7zip(a) != ARCHIVE_OK)
        return false;
    if (archive_read_open_memory(a, AData, ASize) != ARCHIVE_OK)
        return false;

    archive_entry* entry = nullptr;
    if (archive_read_next_header(a, &entry) != ARCHIVE_OK)
        return false;
    // A declared size over the bound is refused before any data is read; entries with no declared
    // size are bounded by ReadEntryData alone.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > static_cast<la_int64_t>(AMaxSize))
        return false;
    if (!ReadEntryData(a, AMaxSize, AEntry))
        return false;
    // Exactly one entry: the next header must be the end of the archive.
    return archive_read_next_header(a, &entry) == ARCHIVE_EOF;
}
