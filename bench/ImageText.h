#pragma once
// Firmware image texts made up for the decoding benchmarks: the same pseudo-random bytes as
// Intel HEX (32 data bytes a record, extended linear address records every 64 KiB) and as
// S3 records. Deterministic, so that runs compare.

#include <cstddef>
#include <string>

std::string MakeHexImage(size_t ABytes);
std::string MakeSRecordImage(size_t ABytes);
