#include <gtest/gtest.h>

#include <algorithm>

#include "AppTexts.h"
#include "ProgramInfo.h"

TEST(ProgramInfo, TitleAndCaption) {
    EXPECT_EQ(MakeVersionText("1.0.0"), "1.0.0.0");
    EXPECT_EQ(MakeVersionText("2.3.4.5"), "2.3.4.5");
    EXPECT_EQ(MakeVersionText(""), "(neznámá verze)");
    // The build's version in four parts.
    const std::string v = VersionText();
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 3) << v;
    EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
    EXPECT_EQ(MakeVersionText(v), v);
    EXPECT_EQ(ProgramTitle(), "Trellion Multilingual " + VersionText());
    EXPECT_EQ(MessageCaption(), "Trellion Multilingual");
    // Computed once: a language loaded later does not change it.
    MsgAppVersionUnknown.Set("(unknown version)");
    EXPECT_EQ(MakeVersionText(""), "(neznámá verze)");
    MsgAppVersionUnknown.Restore();
}
