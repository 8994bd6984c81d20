// Which messages keep their own lines in a window.

#include <gtest/gtest.h>

#include "AppTexts.h"
#include "MessageLayout.h"

namespace {

// Lines are split on CRLF, CR or LF in every case, but KeepLines holds only for more than one line
// with none longer than MaxKeptLineChars characters; a single line or one over-wide line gives
// false.
TEST(MessageLayout, TextsWithTheirOwnShortLinesKeepThem) {
    const std::string wide(MaxKeptLineChars + 1, 'x');
    // Two-byte characters: the bound counts characters, not bytes.
    std::string czech;
    // MaxKeptLineChars of these characters take twice as many bytes, yet the text is still kept.
    for (size_t i = 0; i < MaxKeptLineChars; ++i)
        czech += "č";
    const struct {
        std::string Text;
        bool Keep;
        std::vector<std::string> Lines;
    } cases[] = {
        {"a\r\nb", true, {"a", "b"}},
        {"a\n\nb", true, {"a", "", "b"}},
        {"a\rb\r\n", true, {"a", "b", ""}},
        {"one line only", false, {"one line only"}},
        {"", false, {""}},
        {wide + "\r\nb", false, {wide, "b"}},
        {czech + "\r\nb", true, {czech, "b"}},
    };
    for (const auto& c : cases) {
        const TMessageLayout layout = MessageLayout(c.Text);
        EXPECT_EQ(layout.KeepLines, c.Keep) << c.Text;
        EXPECT_EQ(layout.Lines, c.Lines) << c.Text;
    }
}

TEST(MessageLayout, ThePriorityMessageIsItsSixLinesAsWritten) {
    const TMessageLayout layout = MessageLayout(MsgErrPriorities.Get());
    EXPECT_TRUE(layout.KeepLines);
    ASSERT_EQ(layout.Lines.size(), 6u);
    EXPECT_EQ(layout.Lines[0], "Priority výstupů nejsou nastaveny správně. Zkontrolujte nastavení.");
    EXPECT_EQ(layout.Lines[5], "nastavení priorit žádnou roli.");
    std::string joined;
    // Rejoining with CRLF gives back the message exactly, so splitting loses and trims nothing.
    for (const std::string& line : layout.Lines)
        joined += (joined.empty() ? "" : "\r\n") + line;
    EXPECT_EQ(joined, MsgErrPriorities.Get());
}

} // namespace
