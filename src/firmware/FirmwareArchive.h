#pragma once
// The 7z payload of firmware containers, in memory. Any thread. One implementation per build:
// over libarchive, or, where the build has no libarchive, one that refuses every archive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Types.h"

// False in a build without 7z support: unpacking then always fails and packing throws.
bool SevenZipBuiltIn();

// Unpacks the only entry of the 7z archive in AData into AEntry. False when the data is not a
// 7z archive, holds other than exactly one entry, fails to unpack, or the entry declares or
// inflates to more than AMaxSize bytes.
bool UnpackSingleEntry(const uint8_t* AData, size_t ASize, size_t AMaxSize, TDynBytes& AEntry);

enum TSevenZipMethod { zmStore, zmLzma, zmLzma2, zmPpmd, zmBzip2, zmDeflate };

struct TArchiveEntry {
    std::string Name;
    TDynBytes Data;
};

// A 7z archive of AEntries; throws std::runtime_error when writing fails.
TDynBytes PackSevenZip(const std::vector<TArchiveEntry>& AEntries, TSevenZipMethod AMethod);
