#pragma once
// Writing firmware images: HEX and S-record texts from blocks, complete containers (7z
// payloads through FirmwareArchive.h). The inverse of the reader, used to make sample firmware for the
// simulator and fixtures for tests. Any thread; failures throw std::runtime_error.

#include <cstddef>
#include <string>
#include <vector>

#include "FirmwareArchive.h"
#include "FirmwareImage.h"

// Records of at most ARecordSize data bytes that never cross a 64 KiB boundary, an 04 record
// wherever the upper address half changes, and the end-of-file record; CR LF line breaks.
std::string FormatIntelHex(const TSegments& ASegments, size_t ARecordSize = 16);
// An S0 header, S1, S2 or S3 data records for AAddressSize 2, 3 or 4, an S5 count when it
// fits, and the matching S9, S8 or S7 end record; CR LF line breaks.
std::string FormatSRecords(const TSegments& ASegments, size_t AAddressSize, size_t ARecordSize = 16);

// A whole ".kvz" file: header "FWKV:<ATypeCode>:<.HEX|.S19>", and the image text behind its
// header line packed as the one entry of a 7z archive.
TDynBytes MakeFirmwareContainerFile(const std::string& ATypeCode, TFirmwareImageKind APackedKind,
                                    const std::string& AImageText, TSevenZipMethod AMethod);
