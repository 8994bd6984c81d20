#pragma once
// Firmware image files: the ".kvz" container (a +0x80 encoded header and a 7z payload holding
// one image text), Intel HEX and Motorola S-record texts, turned into address-ordered transfer
// blocks. Pure functions of their input, callable from any thread; kept apart from the
// communication thread so that they can be tested and fuzzed on their own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MessageText.h"
#include "Types.h"

// One transfer block: 1 to MaxSegmentSize bytes at a device address.
struct TSegment {
    uint32_t Address = 0;
    TDynBytes Data;
    bool operator==(const TSegment&) const = default;
};
using TSegments = std::vector<TSegment>;

constexpr size_t MaxSegmentSize = 512;
// Bound on the unpacked image of a container: far above any regulator flash, low enough that a
// hostile archive cannot exhaust memory.
constexpr size_t MaxFirmwareImageSize = 16u * 1024u * 1024u;

enum TFirmwareImageKind { fkUnknown, fkContainer, fkHex, fkSRecord };

enum TFirmwareReadResult {
    frOk,
    frInvalidFormat, // unknown extension, also of the image packed in a container
    frNotFound,
    frIntegrity,     // bad container header or first line, malformed line or record, no data
    frOpening,       // payload is not a 7z archive with exactly one entry, or unpacking failed
    frChecksum,
    frReadFailed,    // the file exists but cannot be read
};

// The message format (with "%s" for the file name) that reports AResult; frOk has none.
const TMessageText* FirmwareReadResultText(TFirmwareReadResult AResult);
// That text for AFileName, with a note when a container could not be opened because this build
// has no 7z support; empty for frOk.
std::string FirmwareReadMessage(TFirmwareReadResult AResult, const std::string& AFileName);

// Kind by extension, compared case-insensitively.
TFirmwareImageKind FirmwareImageKind(const std::string& AFileName);

// Reads, unpacks, checks and decodes the file. AExpectedCode is the firmware type code a
// container header must carry; empty accepts any. ASegments is filled only on frOk.
TFirmwareReadResult ReadFirmwareFile(const std::string& AFileName, const std::string& AExpectedCode,
                                     TSegments& ASegments);

// frIntegrity when a byte of ASegments lies at an address that AAddressBytes address bytes on
// the wire cannot carry (the device would store it at the address cut to those bytes).
TFirmwareReadResult CheckFirmwareAddresses(const TSegments& ASegments, int AAddressBytes);

// The same for file contents already in memory, of the given kind.
TFirmwareReadResult ReadFirmwareImage(TFirmwareImageKind AKind, const uint8_t* AData, size_t ASize,
                                      const std::string& AExpectedCode, TSegments& ASegments);
