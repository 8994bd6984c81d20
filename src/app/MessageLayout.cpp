/*
 * Splits a text into lines at CR LF, LF or a lone CR. The lines are kept as separate rows only
 * when there are at least two and none has more than MaxKeptLineChars characters. Characters are
 * counted by skipping UTF-8 continuation bytes.
 */
#include "MessageLayout.h"

namespace {

size_t Utf8Chars(const std::string& AText) {
    size_t count = 0;
    for (unsigned char c : AText)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

TMessageLayout MessageLayout(const std::string& AText) {
    TMessageLayout layout;
    std::string line;
    for (size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n')
            ++i;
        layout.Lines.push_back(line);
        line.clear();
    }
    // The text after the last break is always added, so "a\n" gives "a" and "" and therefore two
    // lines.
    layout.Lines.push_back(line);
    layout.KeepLines = layout.Lines.size() > 1;
    for (const std::string& l : layout.Lines)
        if (Utf8Chars(l) > MaxKeptLineChars)
            layout.KeepLines = false;
    return layout;
}
