#include "CodePage.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one UTF-8 sequence at APos and advances past it. Malformed input (bad lead or
// continuation bytes, overlong forms, surrogates, values above U+10FFFF, truncation) gives
// U+FFFD for its first byte only, so the rest of the text survives.
char32_t DecodeUtf8(const std::string& AText, std::size_t& APos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(AText[i]); };
    const unsigned char lead = byte(APos);
    if (lead < 0x80) {
        ++APos;
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++APos;
        return Replacement;
    }
    if (AText.size() - APos <= static_cast<std::size_t>(extra)) {
        ++APos;
        return Replacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = byte(APos + i);
        if ((c & 0xC0) != 0x80) {
            ++APos;
            return Replacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++APos;
        return Replacement;
    }
    APos += extra + 1;
    return cp;
}

void EncodeUtf8(char32_t ACp, std::string& AOut) {
    if (ACp < 0x80) {
        AOut += static_cast<char>(ACp);
    } else if (ACp < 0x800) {
        AOut += static_cast<char>(0xC0 | (ACp >> 6));
        AOut += static_cast<char>(0x80 | (ACp & 0x3F));
    } else if (ACp < 0x10000) {
        AOut += static_cast<char>(0xE0 | (ACp >> 12));
        AOut += static_cast<char>(0x80 | ((ACp >> 6) & 0x3F));
        AOut += static_cast<char>(0x80 | (ACp & 0x3F));
    } else {
        AOut += static_cast<char>(0xF0 | (ACp >> 18));
        AOut += static_cast<char>(0x80 | ((ACp >> 12) & 0x3F));
        AOut += static_cast<char>(0x80 | ((ACp >> 6) & 0x3F));
        AOut += static_cast<char>(0x80 | (ACp & 0x3F));
    }
}

// The upper half of the 8-bit code page as Unicode, and the way back. Built once from the
// system's converter; bytes the code page leaves undefined map to the code point of the same
// number (as the system's own conversion does on Windows), so every byte survives a round trip.
struct TCodePageTable {
    std::array<char32_t, 128> ToUnicode{};
    std::unordered_map<char32_t, unsigned char> FromUnicode;
};

const TCodePageTable& CodePage() {
    static const TCodePageTable table = [] {
        TCodePageTable t;
        for (int i = 0; i < 128; ++i) {
            const auto b = static_cast<unsigned char>(0x80 + i);
            t.ToUnicode[i] = HighByteToUnicode(b);
            t.FromUnicode.emplace(t.ToUnicode[i], b);
        }
        return t;
    }();
    return table;
}

} // namespace

std::string Utf8ToAnsi(const std::string& AText) {
    const TCodePageTable& cp = CodePage();
    std::string out;
    out.reserve(AText.size());
    std::size_t pos = 0;
    while (pos < AText.size()) {
        const char32_t c = DecodeUtf8(AText, pos);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const auto it = cp.FromUnicode.find(c);
        out += it != cp.FromUnicode.end() ? static_cast<char>(it->second) : '?';
    }
    return out;
}

std::string AnsiToUtf8(const std::string& AText) {
    const TCodePageTable& cp = CodePage();
    std::string out;
    out.reserve(AText.size() * 2);
    for (const char ch : AText) {
        const auto b = static_cast<unsigned char>(ch);
        EncodeUtf8(b < 0x80 ? b : cp.ToUnicode[b - 0x80], out);
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& AText) {
    std::u16string out;
    out.reserve(AText.size());
    std::size_t pos = 0;
    while (pos < AText.size()) {
        const char32_t c = DecodeUtf8(AText, pos);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            const char32_t v = c - 0x10000;
            out += static_cast<char16_t>(0xD800 | (v >> 10));
            out += static_cast<char16_t>(0xDC00 | (v & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& AText) {
    std::string out;
    out.reserve(AText.size() * 2);
    for (std::size_t i = 0; i < AText.size(); ++i) {
        char32_t c = AText[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
            AText[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = Replacement; // unpaired surrogate
        }
        EncodeUtf8(c, out);
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* AText) {
    if (!AText)
        return {};
    return Utf16ToUtf8(std::u16string(AText));
}
