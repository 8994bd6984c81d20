/*
 * Tests for comparing two configuration maps by the text each item shows, not by raw value.
 * CompareShown takes the regulator's list and another list. An optional presence vector from
 * LoadConfiguration limits it to the items a file held. CompareWritten checks a read-back against
 * the bytes that WrittenItems captured before a write. Command items such as Reset and TimeSyncPC
 * never count as differences.
 */
#include "AppTestSupport.h"
#include "ConfigComparison.h"
#include "ConfigDefaults.h"
#include "ConfigFile.h"
#include "ShownText.h"

namespace {

// Two maps of the same defaults: the regulator's (FList) and another (FOther).
class ConfigComparison : public TMapFixture {
protected:
    void SetUp() override {
        TMapFixture::SetUp();
        // FOther gets its own map built, so both lists hold the same items before the defaults are
        // set.
        BuildVariableMap(FOther);
        SetDefaults(FList);
        SetDefaults(FOther);
    }
    TDataItem& Other(const std::string& ATitle) { return *FindItem(FOther, ATitle); }

    TDataItemList FOther;
};

} // namespace

TEST_F(ConfigComparison, ShownTextsDecideAndCommandsAreNotConfiguration) {
    struct Case {
        const char* Title;
        double Left;
        double Right;
        bool Differs;
    } cases[] = {
        {"Power1", 2000, 1500, true},
        {"TempMax", 236, 244, false}, // 23.6 and 24.4 both show as 24 °C
        {"TempMax", 236, 254, true},
        {"Reset", 0, 1, false},       // a command, not configuration
        {"TimeSyncPC", 0, 1, false},
    };
    for (const Case& c : cases) {
        // Both maps go back to defaults each round, so a value set by an earlier case cannot show
        // up as a difference.
        SetDefaults(FList);
        SetDefaults(FOther);
        Item(c.Title).SetValue(0, c.Left);
        Other(c.Title).SetValue(0, c.Right);
        const auto diffs = CompareShown(FList, FOther);
        if (!c.Differs) {
            EXPECT_TRUE(diffs.empty()) << c.Title << " " << c.Right;
            continue;
        }
        ASSERT_EQ(diffs.size(), 1u) << c.Title;
        EXPECT_EQ(diffs[0].Title, c.Title);
        // A difference carries each side's shown text: left from FList, right from FOther.
        EXPECT_EQ(diffs[0].Left, ShownText(Item(c.Title)));
        EXPECT_EQ(diffs[0].Right, ShownText(Other(c.Title)));
        EXPECT_NE(diffs[0].Left, diffs[0].Right);
    }
}

TEST_F(ConfigComparison, OnlyTheItemsAFileHeldAreCompared) {
    Write(Path("part.gvz"), "<gravon_settings>\r\n  <Power2>1234</Power2>\r\n</gravon_settings>\r\n");
    Other("Power1").SetValue(0, 999); // differs, but the file says nothing about it
    const TConfigLoad load = LoadConfiguration(FOther, Path("part.gvz"));
    ASSERT_EQ(load.Result, clLoaded);
    // Power1 differs too, but only Power2 is marked present by the load, so only Power2 is
    // reported.
    const auto diffs = CompareShown(FList, FOther, &load.Present);
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_EQ(diffs[0].Title, "Power2");
    EXPECT_EQ(diffs[0].Right, "1234 W");
}

TEST_F(ConfigComparison, ReadBackNamesTheItemsWhoseBytesChanged) {
    Item("Power3").SetValue(0, 1000);
    // WrittenItems records the items and their bytes at write time; Left is that recorded value
    // and Right the current one.
    const std::vector<TWrittenItem> written = WrittenItems(FList);
    EXPECT_TRUE(CompareWritten(written, FList).empty());
    Item("Power3").SetValue(0, 999);
    Item("Reset").SetValue(0, 1); // commands are not part of what was written
    const auto diffs = CompareWritten(written, FList);
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_EQ(diffs[0].Title, "Power3");
    EXPECT_EQ(diffs[0].Left, "1000 W");
    EXPECT_EQ(diffs[0].Right, "999 W");
}
