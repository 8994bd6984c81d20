#pragma once
// Decoding an image text (Intel HEX or S-records) into transfer blocks. Any thread.

#include <string>
#include <string_view>

#include "FirmwareImage.h"

// Decodes AText of kind fkHex or fkSRecord. In a container (AInContainer) the first line is the
// header, checked against AExpectedCode. Every line is checked for its form before any
// checksum; a malformed line is frIntegrity, a bad checksum frChecksum.
//
// One pass over the text: lines are split while their digits are decoded through a table, and
// all records go into one flat buffer.
TFirmwareReadResult DecodeImageText(TFirmwareImageKind AKind, std::string_view AText, bool AInContainer,
                                    const std::string& AExpectedCode, TSegments& ASegments);

// The line-by-line decoder the one above replaced (a vector per line, the lines split first).
// Kept as the reference that the differential fuzz target and test compare it with; both must
// give the same result and the same blocks for every input.
TFirmwareReadResult DecodeImageTextByLines(TFirmwareImageKind AKind, std::string_view AText, bool AInContainer,
                                           const std::string& AExpectedCode, TSegments& ASegments);
