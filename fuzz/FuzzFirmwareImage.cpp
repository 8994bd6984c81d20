// The firmware image reader: the first byte picks the kind (container, Intel HEX, S-record) as
// the file extension would, the rest is the file content.

#include <cstddef>
#include <cstdint>

#include "FirmwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    if (ASize < 1)
        return 0;
    static const TFirmwareImageKind kinds[] = {fkContainer, fkHex, fkSRecord};
    const TFirmwareImageKind kind = kinds[AData[0] % 3];
    TSegments segments;
    if (ReadFirmwareImage(kind, AData + 1, ASize - 1, "", segments) != frOk)
        return 0;
    // What the reader hands to the download must respect its own limits.
    for (const TSegment& segment : segments)
        if (segment.Data.empty() || segment.Data.size() > MaxSegmentSize)
            __builtin_trap();
    // The address check before a download: an image it lets through fits the address bytes.
    for (int bytes = 1; bytes <= 4; ++bytes)
        if (CheckFirmwareAddresses(segments, bytes) == frOk && bytes < 4)
            for (const TSegment& segment : segments)
                if (uint64_t(segment.Address) + segment.Data.size() > (uint64_t(1) << (8 * bytes)))
                    __builtin_trap();
    return 0;
}
