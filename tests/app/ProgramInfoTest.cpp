#include <gtest/gtest.h>

#include <regex>

#include "AppTexts.h"
#include "ProgramInfo.h"

TEST(ProgramInfo, TitleAndCaption) {
    EXPECT_EQ(MakeVersionText("1.0.0"), "1.0.0.0");
    EXPECT_EQ(MakeVersionText("2.3.4.5"), "2.3.4.5");
    EXPECT_EQ(MakeVersionText(""), "(neznámá verze)");
    // The build's version in four parts.
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << VersionText();
    EXPECT_EQ(ProgramTitle(), "Trellion Multilingual " + VersionText());
    EXPECT_EQ(MessageCaption(), "Trellion Multilingual");
    // Computed once: a language loaded later does not change it.
    MsgAppVersionUnknown.Set("(unknown version)");
    EXPECT_EQ(MakeVersionText(""), "(neznámá verze)");
    MsgAppVersionUnknown.Restore();
}
