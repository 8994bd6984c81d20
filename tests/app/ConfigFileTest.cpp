/*
 * Tests for saving the configuration map to a .gvz XML file and loading it back. SaveConfiguration
 * writes UTF-8 with a byte order mark, CRLF line ends and one element per item in map order.
 * LoadConfiguration matches element names regardless of case, reads either decimal separator,
 * marks the items the file held in Present, and changes nothing when it refuses a file. Energy
 * limits are written unsigned, read in signed or unsigned form and clamped to their range.
 */
#include <algorithm>

#include "AppTestSupport.h"
#include "AppTexts.h"
#include "ConfigDefaults.h"
#include "ConfigFile.h"
#include "FormatSettings.h"
#include "ItemView.h"
#include "ShownText.h"

namespace {

class ConfigFile : public TMapFixture {};

} // namespace

TEST_F(ConfigFile, SavedFileHasOneLinePerItemInMapOrder) {
    SetDefaults(FList);
    const std::string file = Path("a.gvz");
    ASSERT_TRUE(SaveConfiguration(FList, file).Saved);
    const std::string text = Read(file);
    // The file must begin with the UTF-8 byte order mark.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gravon_settings>\r\n  <FWType>"),
              std::string::npos);
    EXPECT_NE(text.find("  <Power1>500</Power1>\r\n"), std::string::npos);
    EXPECT_NE(text.find("  <TempFan>36</TempFan>\r\n"), std::string::npos);
    EXPECT_NE(text.find("  <Name1></Name1>\r\n"), std::string::npos) << "eight blanks save as an empty name";
    // The count of line ends fixes the number of lines, so an item added to or dropped from the
    // file shows up here.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 103);
}

TEST_F(ConfigFile, RoundTripRestoresEveryItem) {
    SetDefaults(FList);
    struct Value {
        const char* Title;
        double Raw;
    } values[] = {{"Power2", 2300}, {"Prio3", 2}, {"Phase4", 1}, {"TempMax", 450}, {"CalOfs1", -250},
                  {"TDTimeOn2", 1380}, {"Triac1Limit", 60000}, {"Relais2Energy", 123456}, {"IDir2", 1}};
    // Each value differs from its default and covers another kind of item: a signed offset, a time
    // in minutes, an energy limit past the signed two-byte range and a large energy count.
    for (const Value& v : values)
        Item(v.Title).SetValue(0, v.Raw);
    NameToItem(Item("Name1"), "Bojler");
    // This name holds every character that XML must escape.
    NameToItem(Item("Name2"), "A&B'<>\"");
    NameToItem(Item("Name3"), "Žluťák");
    const std::vector<TDynBytes> saved = Snapshot();
    const std::string file = Path("round.gvz");
    ASSERT_TRUE(SaveConfiguration(FList, file).Saved);

    // Defaults plus the value 7 overwrite everything the file holds, so the later snapshot can
    // match only if the load restores all of it.
    SetDefaults(FList);
    for (const Value& v : values)
        Item(v.Title).SetValue(0, 7);
    const TConfigLoad load = LoadConfiguration(FList, file);
    EXPECT_EQ(load.Result, clLoaded);
    EXPECT_EQ(load.Message, MsgInfLoadData.Get());
    // The snapshot compares every item's bytes, names included.
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(NameFromItem(Item("Name2")), "A&B'<>\"");
    EXPECT_EQ(NameFromItem(Item("Name3")), "Žluťák");
    EXPECT_EQ(EnergyLimitValue(Item("Triac1Limit")), 60000);
    // Special characters are stored escaped; the apostrophe in the file's own form.
    EXPECT_NE(Read(file).find("<Name2>A&amp;B&pos;&lt;&gt;&quot;</Name2>"), std::string::npos);
}

TEST_F(ConfigFile, ZeroBytesOfAUnitInItsBootLoaderSaveAsEmptyTexts) {
    // The boot loader reads every variable as zero.
    for (int i = 0; i < FList.Count(); ++i)
        for (int e = 0; e < FList.Items(i)->Count(); ++e)
            FList.Items(i)->SetValue(e, 0);
    // Name2 gets a byte after a zero, which must show neither in the name nor in the saved file.
    NameToItem(Item("Name2"), "AB");
    Item("Name2").SetValue(2, 0);
    Item("Name2").SetValue(3, 'C');
    EXPECT_EQ(NameFromItem(Item("Name2")), "AB") << "a zero byte ends the name";
    const std::string file = Path("boot.gvz");
    ASSERT_TRUE(SaveConfiguration(FList, file).Saved);
    const std::string text = Read(file);
    // No zero byte may reach the file; every all-zero text item, such as FWType, is saved as an
    // empty element.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_NE(text.find("<Name1></Name1>"), std::string::npos);
    EXPECT_NE(text.find("<FWType></FWType>"), std::string::npos);
    // The file of empty texts still loads, and Name2 reads back as AB.
    EXPECT_EQ(LoadConfiguration(FList, file).Result, clLoaded);
    EXPECT_EQ(NameFromItem(Item("Name2")), "AB");
}

TEST_F(ConfigFile, DecimalSeparatorOfTheSavingLocaleReadsEverywhere) {
    const TFormatSettings saved = DefaultFormatSettings();
    // Each round saves with one separator and loads with the other, so the value must read under
    // either setting.
    for (char writeSep : {',', '.'}) {
        // A one-decimal temperature item shows the separator.
        Item("TempFan").SetDigits(1);
        // With one digit, the raw 365 shows as 36, the separator, then 5.
        Item("TempFan").SetValue(0, 365);
        TFormatSettings fs = saved;
        fs.DecimalSeparator = writeSep;
        SetDefaultFormatSettings(fs);
        const std::string file = Path("sep.gvz");
        ASSERT_TRUE(SaveConfiguration(FList, file).Saved);
        EXPECT_NE(Read(file).find(std::string("<TempFan>36") + writeSep + "5<"), std::string::npos);
        fs.DecimalSeparator = writeSep == ',' ? '.' : ',';
        SetDefaultFormatSettings(fs);
        // Clearing the item first shows that the 365 comes from the file.
        Item("TempFan").SetValue(0, 0);
        EXPECT_EQ(LoadConfiguration(FList, file).Result, clLoaded);
        EXPECT_EQ(Raw("TempFan"), 365) << "written with '" << writeSep << "'";
    }
    // The format settings are global, so they are put back for the tests that follow.
    SetDefaultFormatSettings(saved);
}

TEST_F(ConfigFile, NamesMatchWithoutCaseAndMissingOrUnknownElementsAreHarmless) {
    // Upper-case names, an unknown element and an unreadable Prio2 value; Power2 is left out.
    Write(Path("caps.gvz"), "<GRAVON_SETTINGS>\r\n  <POWER1>1234</POWER1>\r\n  <NAME4>Pec</NAME4>\r\n"
                            "  <Unknown>5</Unknown>\r\n  <PRIO2>x</PRIO2>\r\n</GRAVON_SETTINGS>\r\n");
    Item("Power2").SetValue(0, 777);
    Item("Prio2").SetValue(0, 3);
    const TConfigLoad load = LoadConfiguration(FList, Path("caps.gvz"));
    EXPECT_EQ(load.Result, clLoaded);
    // Present has one flag per map item in map order, true only for the items whose elements the
    // file held, readable or not.
    ASSERT_EQ(load.Present.size(), static_cast<size_t>(FList.Count()));
    for (int i = 0; i < FList.Count(); ++i) {
        const std::string& title = FList.Items(i)->Title();
        EXPECT_EQ(load.Present[static_cast<size_t>(i)], title == "Power1" || title == "Name4" || title == "Prio2")
            << title;
    }
    EXPECT_EQ(Raw("Power1"), 1234);
    EXPECT_EQ(NameFromItem(Item("Name4")), "Pec");
    EXPECT_EQ(Raw("Name4", 3), 32) << "padded with blanks";
    EXPECT_EQ(Raw("Power2"), 777) << "a missing element leaves its item";
    EXPECT_EQ(Raw("Prio2"), 0) << "an unreadable value stores the item's fallback";
}

TEST_F(ConfigFile, RefusedFilesChangeNothing) {
    SetDefaults(FList);
    Item("Power1").SetValue(0, 999);
    const std::vector<TDynBytes> before = Snapshot();
    // Every case must leave the snapshot taken above, because a refused file changes no item.
    struct Case {
        const char* Name;
        const char* Content; // nullptr: no file at all
        TConfigLoadResult Result;
        std::string Message;
    } cases[] = {
        {"missing file", nullptr, clNoConfiguration, MsgErrDataInvalid.Get()},
        {"empty file", "", clNoConfiguration, MsgErrDataInvalid.Get()},
        {"foreign root", "<trellion_settings><power1>5</power1></trellion_settings>", clNoConfiguration,
         MsgErrDataInvalid.Get()},
        {"closing tag first", "</gravon_settings><power1>5</power1>", clUnreadable,
         "XML parsing error: Open tag not found."},
        {"text after the root", "<gravon_settings><power1>5</power1></gravon_settings>junk\r\n", clUnreadable,
         "XML parsing error: Value outside tag."},
    };
    for (const Case& c : cases) {
        const std::string file = Path("refused.gvz");
        // The file is removed first, so the missing-file case has no file and no earlier case's
        // content is left over.
        std::filesystem::remove(file);
        if (c.Content)
            Write(file, c.Content);
        const TConfigLoad load = LoadConfiguration(FList, file);
        EXPECT_EQ(load.Result, c.Result) << c.Name;
        // Files that are not a configuration give the invalid-data message; malformed XML passes
        // on the parser's own text.
        EXPECT_EQ(load.Message, c.Message) << c.Name;
        EXPECT_EQ(Snapshot(), before) << c.Name;
    }
}

TEST_F(ConfigFile, FirmwareTypeLoadsOnlyItsFirstCharacter) {
    Item("FWType").SetValue(0, 'X');
    Item("FWType").SetValue(1, 'Y');
    // Lower-case element names load as well.
    Write(Path("fw.gvz"), "<gravon_settings><fwtype>NB</fwtype><fwversion>15</fwversion></gravon_settings>\r\n");
    EXPECT_EQ(LoadConfiguration(FList, Path("fw.gvz")).Result, clLoaded);
    // Only FWType's first element is taken from NB, so its second keeps Y, while both FWVersion
    // elements are replaced.
    EXPECT_EQ(Raw("FWType", 0), 'N');
    EXPECT_EQ(Raw("FWType", 1), 'Y');
    EXPECT_EQ(Raw("FWVersion", 0), '1');
    EXPECT_EQ(Raw("FWVersion", 1), '5');
}

TEST_F(ConfigFile, UnwritableFileIsReported) {
    // The folder does not exist, so the save fails and reports a message other than the success
    // text.
    const TConfigSave save = SaveConfiguration(FList, Path("no/such/folder/x.gvz"));
    EXPECT_FALSE(save.Saved);
    EXPECT_FALSE(save.Message.empty());
    EXPECT_NE(save.Message, MsgInfSaveData.Get());
}

TEST_F(ConfigFile, EnergyLimitsSaveUnsignedAndReadEitherFormWithinTheirRange) {
    SetEnergyLimit(Item("Triac1Limit"), 60000);
    const std::string file = Path("limits.gvz");
    ASSERT_TRUE(SaveConfiguration(FList, file).Saved);
    // 60000 is written as it is, not as the signed -5536.
    EXPECT_NE(Read(file).find("<Triac1Limit>60000</Triac1Limit>"), std::string::npos);

    struct TCase {
        const char* Text;
        int32_t Limit;
        bool Tandel;
    };
    // Worked: -5536 is 65536 - 5536 = 60000; -300 is 65236, above 60000 and so clamped; 70000 is
    // clamped to 60000; 300 stays 300 but is below 500, so forced heating shows off.
    const TCase cases[] = {
        {"60000", 60000, true}, {"-5536", 60000, true}, // the two's-complement form of older files
        {"-300", 60000, true},                          // 65236, above the range
        {"40000", 40000, true}, {"70000", 60000, true}, {"300", 300, false}, {"500", 500, true},
    };
    for (const TCase& c : cases) {
        Write(file, std::string("<?xml version=\"1.0\"?><gravon_settings><Triac2Limit>") + c.Text +
                        "</Triac2Limit></gravon_settings>");
        ASSERT_EQ(LoadConfiguration(FList, file).Result, clLoaded);
        EXPECT_EQ(EnergyLimitValue(Item("Triac2Limit")), c.Limit) << c.Text;
        // ItemView on the second energy limit reports whether forced heating is on for that limit.
        EXPECT_EQ(ItemView(FList, FIndEnergyLimit2).On, c.Tandel) << c.Text;
        EXPECT_EQ(ShownText(Item("Triac2Limit")), std::to_string(c.Limit) + " Wh") << c.Text;
    }
}
