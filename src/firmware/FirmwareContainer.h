#pragma once
// The ".kvz" firmware container: one byte header length, the header text and the payload, every
// byte stored as its value + 0x80 (mod 256). The header "FWKV:<type code>:<extension>" names the
// firmware type and the kind of the packed image. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FirmwareImage.h"

struct TContainerParts {
    std::string Header; // decoded
    TDynBytes Payload;  // decoded: the 7z archive
};

// False when the file is empty or its header runs past the end of it.
bool SplitFirmwareContainer(const uint8_t* AData, size_t ASize, TContainerParts& AParts);
// The inverse; the header must be at most 255 bytes (std::length_error otherwise).
TDynBytes BuildFirmwareContainer(const std::string& AHeader, const TDynBytes& APayload);

// Bytes less 0x80 as text: the header in a container, or in the first line of its image.
std::string DecodeHeaderBytes(const TDynBytes& ABytes);

// Magic "FWKV", and the type code equal to AExpectedCode unless that is empty.
bool CheckFirmwareHeader(const std::string& AHeader, const std::string& AExpectedCode);
// The packed image's kind from the header's extension field: ".HEX" (or none) or ".S19" exactly.
TFirmwareImageKind PackedImageKind(const std::string& AHeader);

std::string MakeFirmwareHeader(const std::string& ATypeCode, const std::string& AExtension);
// The first line an image packed in a container starts with (without its line break): for HEX
// ":" and two hex digits per header byte + 0x80, otherwise the header bytes + 0x80 themselves.
std::string FirmwareHeaderLine(const std::string& AHeader, TFirmwareImageKind APackedKind);
