/*
 * Converts between a 64-bit value and its bytes as characters, lowest byte first, with sizes
 * clamped to 0..8.
 */
#include "CharCodes.h"

#include <algorithm>

std::string CharCodesToText(uint64_t AValue, int ASize) {
    std::string text;
    for (int i = 0; i < std::clamp(ASize, 0, 8); ++i, AValue >>= 8)
        text += static_cast<char>(AValue & 0xFF);
    return text;
}

uint64_t TextToCharCodes(const std::string& AText, int ASize) {
    const size_t n = std::min(AText.size(), static_cast<size_t>(std::clamp(ASize, 0, 8)));
    uint64_t v = 0;
    // Walks the characters backwards so the first one ends up as the lowest byte.
    for (size_t k = n; k-- > 0;)
        v = (v << 8) | static_cast<uint8_t>(AText[k]);
    return v;
}
