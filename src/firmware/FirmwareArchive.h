#pragma once
// The 7z payload of firmware containers, read from memory. Any thread.

#include <cstddef>
#include <cstdint>

#include "Types.h"

// Unpacks the only entry of the 7z archive in AData into AEntry. False when the data is not a
// 7z archive, holds other than exactly one entry, fails to unpack, or the entry declares or
// inflates to more than AMaxSize bytes.
bool UnpackSingleEntry(const uint8_t* AData, size_t ASize, size_t AMaxSize, TDynBytes& AEntry);
