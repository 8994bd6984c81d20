/*
 * Tests saving and loading the program's settings: SaveSettings writes folders, language, trend
 * panel and the driver list into an XML file, and LoadSettings reads them back into
 * TProgramSettings and loads the listed drivers into a TPluginList. Each test works in a fresh
 * scratch folder that TearDown removes. An empty string from either call means success. The tests
 * cover round trips, the start values or data folder used when elements are missing or invalid, a
 * parse error for broken XML, and an error for a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Folders.h"
#include "Plugin.h"
#include "ProgramSettings.h"
#include "ScriptedDriver.h"
#include "TestEnv.h"

namespace {

class ProgramSettings : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = ScratchFolder("trellion_settings");
        std::filesystem::create_directories(FDir);
        FFile = (FDir / "trellion.xml").string();
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    // Reads in binary mode so the CRLF line ends stay in place for exact matching.
    std::string ReadFile() const {
        std::ifstream in(FFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path FDir;
    std::string FFile;
    // The data folder handed to both calls; LoadSettings uses it when a folder element is missing,
    // and SaveSettings writes it as the save folder when none is given.
    const std::string FData = "/home/u/Documents/Kestrova/";
};

} // namespace

TEST(SettingsPaths, BuiltUnderTheDocumentsFolder) {
    const TSettingsPaths p = MakeSettingsPaths("/home/u/Documents");
    const std::string documents = "/home/u/Documents" + std::string(1, PathDelim()); // "\\" on Windows
    EXPECT_EQ(p.DataFolder, documents + "Kestrova/");
    EXPECT_EQ(p.SettingsFolder, documents + "Kestrova/Trellion M/");
    EXPECT_EQ(p.SettingsFile, documents + "Kestrova/Trellion M/trellion.xml");
    // A documents folder that already ends in a backslash gets no second delimiter, and the parts
    // added after it use '/'.
    EXPECT_EQ(MakeSettingsPaths("C:\\Docs\\").SettingsFile, "C:\\Docs\\Kestrova/Trellion M/trellion.xml");
    EXPECT_EQ(FolderOf("/a/b c/x.gvz"), "/a/b c/");
    // A bare file name has an empty folder.
    EXPECT_EQ(FolderOf("x.gvz"), "");
}

TEST_F(ProgramSettings, FoldersAndLanguageSurviveSaveAndLoad) {
    TPluginList drivers;
    const std::string open = "/tmp/Tom's & Jerry's <configs>/";
    // Arguments after the data folder: the open folder, an empty save folder, the language, the
    // driver list and default trend settings.
    ASSERT_EQ(SaveSettings(FFile, FData, open, "", "german", drivers, {}), "");
    const std::string text = ReadFile();
    // The apostrophes, ampersand and angle brackets in the folder are written as entities, and
    // LoadSettings turns them back into the original text.
    EXPECT_NE(text.find("<open_folder>/tmp/Tom&pos;s &amp; Jerry&pos;s &lt;configs&gt;/</open_folder>"),
              std::string::npos);
    EXPECT_NE(text.find("<save_folder>" + FData + "</save_folder>"), std::string::npos)
        << "no file chosen: the data folder";
    // With no recent projects the element is still written, empty.
    EXPECT_NE(text.find("<recent_projects></recent_projects>"), std::string::npos);

    TProgramSettings s;
    EXPECT_EQ(LoadSettings(FFile, FData, s, drivers), "");
    EXPECT_EQ(s.OpenFolder, open);
    EXPECT_EQ(s.SaveFolder, FData);
    EXPECT_EQ(s.Language, "german");
    // No driver is listed, so there is no driver path.
    EXPECT_EQ(s.DriverPath, "");
}

TEST_F(ProgramSettings, TheTrendPanelRoundTripsAndBadValuesKeepTheStartValues) {
    TPluginList drivers;
    TTrendSettings trend;
    trend.Shown = true;
    trend.Height = 312;
    trend.SpanSeconds = 3600;
    trend.HiddenSeries = {"PowerL2", "Temp"};
    ASSERT_EQ(SaveSettings(FFile, FData, "", "", "", drivers, trend), "");
    TProgramSettings s;
    EXPECT_EQ(LoadSettings(FFile, FData, s, drivers), "");
    EXPECT_TRUE(s.Trend.Shown);
    EXPECT_EQ(s.Trend.Height, 312);
    EXPECT_EQ(s.Trend.SpanSeconds, 3600);
    EXPECT_EQ(s.Trend.HiddenSeries, (std::vector<std::string>{"PowerL2", "Temp"}));

    // Nothing hidden, and values a hand could have broken.
    std::ofstream(FFile) << "<trellion_settings><trend_panel><shown>yes</shown><height>-5</height>"
                            "<span>0</span><hidden_series></hidden_series></trend_panel></trellion_settings>\r\n";
    TProgramSettings edited;
    // A non-empty start value proves that the empty element clears the list rather than leaving it
    // untouched.
    edited.Trend.HiddenSeries = {"PowerL1"};
    EXPECT_EQ(LoadSettings(FFile, FData, edited, drivers), "");
    EXPECT_FALSE(edited.Trend.Shown);
    EXPECT_EQ(edited.Trend.Height, 0);
    EXPECT_EQ(edited.Trend.SpanSeconds, TTrendSettings::DefaultSpanSeconds);
    EXPECT_TRUE(edited.Trend.HiddenSeries.empty());
}

TEST_F(ProgramSettings, MissingOrBrokenFilesKeepTheStartValues) {
    TPluginList drivers;
    TProgramSettings s;
    s.Language = "start";
    // A missing file is not an error and leaves the start values as they were.
    EXPECT_EQ(LoadSettings(FFile, FData, s, drivers), "") << "no file";
    EXPECT_EQ(s.OpenFolder, "");
    std::ofstream(FFile) << "<gravon_settings><language>english</language></gravon_settings>\r\n";
    // A different root element is ignored without error, so the language stays "start".
    EXPECT_EQ(LoadSettings(FFile, FData, s, drivers), "") << "foreign root";
    EXPECT_EQ(s.Language, "start");
    std::ofstream(FFile) << "<trellion_settings><language>english</language></trellion_settings>\r\n";
    EXPECT_EQ(LoadSettings(FFile, FData, s, drivers), "");
    EXPECT_EQ(s.OpenFolder, FData) << "a missing folder element gives the data folder";
    EXPECT_EQ(s.Language, "english");
    // The closing tag comes before any opening one, so parsing fails with an error message and the
    // settings stay at their defaults.
    std::ofstream(FFile) << "</trellion_settings><language>x</language>\r\n";
    TProgramSettings broken;
    const std::string error = LoadSettings(FFile, FData, broken, drivers);
    EXPECT_NE(error.find("XML parsing error: Open tag not found."), std::string::npos) << error;
    EXPECT_EQ(broken.Language, "");
}

TEST_F(ProgramSettings, DriversAndTheirDefaultSettingsRoundTrip) {
    TScriptedDriver driver;
    ASSERT_TRUE(driver.Loaded());
    const std::string props = "<scripted_driver_configuration>\r\n  <port>3</port>\r\n"
                              "</scripted_driver_configuration>\r\n";
    {
        TPluginList drivers;
        ASSERT_EQ(drivers.AddByPath(TScriptedDriver::Path()), 0);
        // Hands the driver the configuration for index 0, which SaveSettings writes inside its
        // entry. The list is destroyed at the end of the block, before the file is checked.
        ASSERT_TRUE(drivers.Item(0)->PropLoad(0, props));
        ASSERT_EQ(SaveSettings(FFile, FData, "", "", "", drivers, {}), "");
    }
    const std::string text = ReadFile();
    // Entries are indented by two spaces per level with CRLF line ends, and the driver's
    // configuration follows its path inside the entry.
    EXPECT_NE(text.find("    <device_driver>\r\n      <path>" + TScriptedDriver::Path() +
                        "</path>\r\n      <scripted_driver_configuration>\r\n        <port>3</port>"),
              std::string::npos)
        << text;

    // Clears what the driver recorded, so the configuration checked below can only have come from
    // LoadSettings.
    driver.Reset();
    // A listed library that does not load is skipped, but still named as the last path.
    std::string withMissing = text;
    const std::string end = "</device_drivers>";
    // Adds a missing library, an unrelated element and an empty driver entry before the closing
    // tag; only the first of these sets the last path.
    withMissing.replace(withMissing.find(end), end.size(),
                        "<device_driver><path>/no/such/libdriver.so</path></device_driver>"
                        "<other>1</other><device_driver></device_driver>" + end);
    std::ofstream(FFile, std::ios::binary) << withMissing;

    TPluginList drivers;
    TProgramSettings s;
    EXPECT_EQ(LoadSettings(FFile, FData, s, drivers), "");
    // Only the library that loads ends up in the list.
    ASSERT_EQ(drivers.Count(), 1);
    EXPECT_EQ(drivers.Item(0)->Path(), TScriptedDriver::Path());
    EXPECT_EQ(s.DriverPath, "/no/such/libdriver.so");
    const std::string loaded = driver.Props(0);
    EXPECT_NE(loaded.find("<scripted_driver_configuration>"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("<port>3</port>"), std::string::npos) << loaded;
    // The driver receives the whole entry including its path, so it has to find its own root
    // element.
    EXPECT_NE(loaded.find("<path>"), std::string::npos) << "the driver gets the whole entry and picks its root";
}

TEST_F(ProgramSettings, UnwritableFileIsReported) {
    TPluginList drivers;
    // The "missing" folder is never created, so writing fails and a non-empty error is returned.
    EXPECT_NE(SaveSettings((FDir / "missing" / "trellion.xml").string(), FData, "", "", "", drivers, {}), "");
}
