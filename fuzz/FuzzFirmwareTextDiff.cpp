// Differential: the one-pass image text decoder against the line-by-line decoder it replaced.
// The first byte picks HEX or S-records (bit 0) and whether the text is the image of a
// container with its header line (bit 1); the rest is the text. Any difference in the result
// or in the blocks is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FirmwareText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    if (ASize < 1)
        return 0;
    const TFirmwareImageKind kind = AData[0] & 1 ? fkSRecord : fkHex;
    const bool inContainer = AData[0] & 2;
    const std::string_view text(reinterpret_cast<const char*>(AData + 1), ASize - 1);
    TSegments fast, reference;
    if (DecodeImageText(kind, text, inContainer, "", fast) !=
        DecodeImageTextByLines(kind, text, inContainer, "", reference))
        __builtin_trap();
    if (fast.size() != reference.size())
        __builtin_trap();
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i].Address != reference[i].Address || fast[i].Data != reference[i].Data)
            __builtin_trap();
    return 0;
}
