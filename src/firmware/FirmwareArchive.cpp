/*
 * Unpacks the single entry of an in-memory 7z archive through libarchive, within a size bound.
 * UnpackSingleEntry checks the first header's declared size and streams the data through
 * ReadEntryData. It then requires the archive to end after that entry.
 */
#include "FirmwareArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

struct TArchiveReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using TArchiveReader = std::unique_ptr<archive, TArchiveReadFree>;

// Reads in 64 KiB chunks until the library reports the entry's end. AEntry never exceeds AMaxSize,
// so the subtraction cannot wrap: with a bound of 100 and 90 bytes held, a chunk of 20 is refused
// because 20 > 10.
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

} // namespace

bool UnpackSingleEntry(const uint8_t* AData, size_t ASize, size_t AMaxSize, TDynBytes& AEntry) {
    // The deleter frees the reader on every return below.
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
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > static_cast<la_int64_t>(AMaxSize))
        return false;
    if (!ReadEntryData(a, AMaxSize, AEntry))
        return false;
    // Exactly one entry: the next header must be the end of the archive.
    return archive_read_next_header(a, &entry) == ARCHIVE_EOF;
}
