#include "FirmwareArchive.h"

#include <stdexcept>

// A build without libarchive: containers cannot be opened, and saying so is the only answer.

bool SevenZipBuiltIn() { return false; }

bool UnpackSingleEntry(const uint8_t*, size_t, size_t, TDynBytes& AEntry) {
    AEntry.clear();
    return false;
}

TDynBytes PackSevenZip(const std::vector<TArchiveEntry>&, TSevenZipMethod) {
    throw std::runtime_error("7z support is not built in");
}
