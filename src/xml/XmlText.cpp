/*
 * Trimming, escaping and decoding for stored values. One entity table serves both directions,
 * checked in the same order.
 */
#include "XmlText.h"

#include <cstring>

namespace {

struct TEntity {
    char Char;
    const char* Stored;
};

// "&pos;" (not "&apos;") is the form the files of this system carry for the apostrophe.
constexpr TEntity Entities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&pos;"}, {'"', "&quot;"},
};

// Any byte up to 0x20 counts as blank (tab, CR, LF, NUL). Bytes of 0x80 and above, such as UTF-8,
// do not.
bool IsBlank(char AChar) { return static_cast<unsigned char>(AChar) <= ' '; }

} // namespace

// A text made only of blanks trims to empty.
std::string XmlTrim(const std::string& AText) {
    std::string::size_type first = 0;
    std::string::size_type last = AText.size();
    while (first < last && IsBlank(AText[first]))
        ++first;
    while (last > first && IsBlank(AText[last - 1]))
        --last;
    return AText.substr(first, last - first);
}

// "&" is escaped as well, so escaping twice nests: "&lt;" becomes "&amp;lt;".
std::string XmlEscape(const std::string& AText) {
    std::string out;
    out.reserve(AText.size());
    for (const char c : AText) {
        const char* stored = nullptr;
        for (const TEntity& e : Entities)
            if (e.Char == c)
                stored = e.Stored;
        if (stored)
            out += stored;
        else
            out += c;
    }
    return out;
}

std::string XmlDecode(const std::string& AText) {
    std::string out;
    out.reserve(AText.size());
    std::string::size_type i = 0;
    while (i < AText.size()) {
        // Trace: "&amp;lt;" gives "&", then copies "lt;" as is, giving "&lt;" rather than "<". An
        // "&" that starts no known entity is copied unchanged.
        if (AText[i] == '&') {
            bool matched = false;
            for (const TEntity& e : Entities) {
                const std::size_t len = std::strlen(e.Stored);
                if (AText.compare(i, len, e.Stored) == 0) {
                    out += e.Char;
                    i += len;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out += AText[i++];
    }
    return out;
}
