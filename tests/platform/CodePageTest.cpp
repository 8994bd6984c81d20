/*
 * Tests conversions between UTF-8, the one-byte code page and UTF-16, and single-placeholder
 * message formatting. Czech text must map to one byte per letter and back. Unmappable or malformed
 * input must turn into question marks, and every byte from 1 to 255 must survive AnsiToUtf8
 * followed by Utf8ToAnsi.
 */
#include <gtest/gtest.h>

#include "CodePage.h"
#include "MessageText.h"

namespace {

const std::string Czech = "Příliš žluťoučký kůň úpěl ďábelské ódy";
const std::string CzechUpper = "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY";

TEST(CodePage, CzechLettersRoundTripOneBytePerLetter) {
    for (const std::string& text : {Czech, CzechUpper}) {
        const std::string ansi = Utf8ToAnsi(text);
        // All these letters are in the basic plane, so the UTF-16 length counts them; equal sizes
        // mean one byte per letter.
        EXPECT_EQ(ansi.size(), Utf8ToUtf16(text).size()) << text;
        // The samples hold no '?', so any '?' here would be a letter that fell back to the
        // replacement.
        EXPECT_EQ(ansi.find('?'), std::string::npos) << text;
        EXPECT_EQ(AnsiToUtf8(ansi), text);
    }
}

TEST(CodePage, KnownBytesAndReplacement) {
    struct {
        std::string Utf8;
        std::string Ansi;
    } cases[] = {
        {"ř", "\xF8"},
        {"š", "\x9A"},
        {"Ž", "\x8E"},
        {"€", "\x80"},
        {"漢", "?"},
        {"a漢b€c", "a?b\x80" "c"},
        {"😀x", "?x"},
        // broken UTF-8: each bad byte becomes one "?", the rest survives
        {"a\xC3", "a?"},
        {"\xFFř\xE2\x82", "?\xF8??"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToAnsi(c.Utf8), c.Ansi) << c.Utf8;
}

TEST(CodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(CodePage, Utf16Conversions) {
    const std::string mixed = "Žluť 😀 €";
    EXPECT_EQ(Utf8ToUtf16(mixed), u"Žluť 😀 €");
    EXPECT_EQ(Utf16ToUtf8(u"Žluť 😀 €"), mixed);
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(Utf16ToUtf8(u"ďábel"), "ďábel");
    // An unpaired surrogate must not swallow its neighbour.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The lone surrogate yields one replacement sequence, and 'b' still follows it.
    EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b");
}

TEST(MessageText, FormatMsgReplacesOnlyTheFirstPlaceholder) {
    struct {
        const char* Format;
        const char* Arg;
        const char* Expected;
    } cases[] = {
        {"Soubor %s nelze otevřít.", "a.gvz", "Soubor a.gvz nelze otevřít."},
        {"%s a %s", "x", "x a %s"},
        {"bez parametru 100%", "x", "bez parametru 100%"},
        {"%s", "%s%s", "%s%s"},
    };
    // Only the first %s is replaced, and the inserted argument is not scanned again, so an
    // argument of %s%s comes out as written; a % without s stays as it is.
    for (const auto& c : cases)
        EXPECT_EQ(FormatMsg(c.Format, c.Arg), c.Expected) << c.Format;
}

} // namespace
