/*
 * Loads language files from a per-process temporary directory and checks that their texts reach
 * global messages, per-form captions, combo entries and driver plugins, and that broken, misplaced
 * or missing files leave the built-in texts in place. LoadLanguage takes the language name by
 * reference, may fill it from the system language code, and returns an error text that is empty on
 * success. Loaded messages are process-wide, so the fixture restores every one after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "AppTexts.h"
#include "ComKernelTexts.h"
#include "Language.h"
#include "MessageLayout.h"
#include "Plugin.h"
#include "ProtoLumenTexts.h"
#include "ScriptedDriver.h"
#include "Xml.h"

namespace {

class LanguageFiles : public ::testing::Test {
protected:
    // The process id keeps test processes that run at once from sharing a directory.
    void SetUp() override {
        FDir = std::filesystem::temp_directory_path() / ("trellion_lang_" + std::to_string(::getpid()));
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override {
        std::filesystem::remove_all(FDir);
        // Messages are global, so without this restore a loaded language would leak into later
        // tests.
        for (const TLanguageKey& k : LanguageKeys())
            if (k.Text)
                k.Text->Restore();
    }
    // Bodies are wrapped in the declaration and the trellion_language_set root with CRLF line
    // ends, so a test writes only its keys.
    void WriteLanguage(const std::string& AName, const std::string& ABody) {
        std::ofstream(FDir / (AName + ".xml"), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<trellion_language_set>\r\n" << ABody
            << "</trellion_language_set>\r\n";
    }
    std::string Load(std::string ALanguage) {
        // System code 5 maps to no language, so an empty name stays empty and the built-in texts
        // remain.
        return LoadLanguage(ALanguage, FDir.string(), 5, FTarget, nullptr);
    }
    static std::string BinFile(const std::string& AName) {
        return std::string(APP_TEST_BIN_DIR) + "/" + AName;
    }

    std::filesystem::path FDir;
    TMemoryLanguageTarget FTarget;
};

} // namespace

TEST_F(LanguageFiles, ShippedFilesCarryEveryKey) {
    for (const char* lang : {"english", "german"}) {
        TXml doc;
        doc.LoadFromFile(BinFile(std::string(lang) + ".xml"));
        const TXmlNode* root = doc.Nodes().FindNode("trellion_language_set");
        ASSERT_NE(root, nullptr) << lang;
        for (const TLanguageKey& k : LanguageKeys()) {
            // Selection and copy keys and the optional fifth and sixth priority entries need no
            // element; every other key must be present and non-empty.
            if (k.Kind == lkSelectFirst || k.Kind == lkCopyEntries || std::string(k.Key) == "prio_5" ||
                std::string(k.Key) == "prio_6")
                continue;
            const TXmlNode* node = root->Children().FindNode(k.Key);
            ASSERT_NE(node, nullptr) << lang << " lacks " << k.Key;
            EXPECT_FALSE(node->AsDisplayString().empty()) << lang << " " << k.Key;
        }
        const TXmlNode* loc = root->Children().FindNode("driver_localization");
        ASSERT_NE(loc, nullptr) << lang;
        // Both files must carry a section for each of the two shipped drivers.
        for (const char* driver : {"usb_ftdi_driver_localization", "serial_port_driver_localization"})
            EXPECT_NE(loc->Children().FindNode(driver), nullptr) << lang << " " << driver;
    }
}

TEST_F(LanguageFiles, EnglishFileReachesTextsCaptionsAndCombos) {
    std::filesystem::copy_file(BinFile("english.xml"), FDir / "english.xml");
    // An empty result means success; messages from the application, the communication kernel and
    // the protocol change alike.
    EXPECT_EQ(Load("english"), "");
    EXPECT_EQ(MsgBtnYes.Get(), "&Yes");
    EXPECT_EQ(MsgErrDataInvalid.Get(), "The file does not contain a valid configuration.");
    EXPECT_EQ(MsgKernelQueueFull.Get(), "Communication kernel error: the command queue is full!");
    EXPECT_EQ(MsgProtoNoDriver.Get(), "No device driver is assigned to the communication thread!");
    EXPECT_EQ(MsgErrIncompatibleFirmware.Get(),
              "Incompatible firmware version - reading and writing will not be available!\r\n"
              "Please update the firmware or use a compatible version of Trellion!");
    EXPECT_EQ(FTarget.Caption(lfMain, "ACConnect"), "&Connect");
    EXPECT_EQ(FTarget.Caption(lfMain, "LBFunc6"), "Function:");
    EXPECT_EQ(FTarget.Caption(lfMain, "LBFWVersion"), "Firmware version:");
    EXPECT_EQ(FTarget.Caption(lfExpert, "LBFWVersion"), "Firmware version:");
    // An empty control name reaches the form's own caption.
    EXPECT_EQ(FTarget.Caption(lfExpert, ""), "Expert settings");
    EXPECT_EQ(FTarget.Caption(lfLog, "BUClear"), "Clear");
    EXPECT_EQ(FTarget.ComboItems(lfMain, "CoBPrio4"),
              (std::vector<std::string>{"not used", "first", "second", "third", "fourth"}));
    EXPECT_EQ(FTarget.ComboItems(lfMain, "CoBFunc2"), (std::vector<std::string>{"relay", "continuous"}));
    EXPECT_EQ(FTarget.ComboItems(lfMain, "CoBIDir3"), (std::vector<std::string>{"normal", "reversed"}));
    EXPECT_EQ(FTarget.ComboItems(lfExpert, "CoBInvertedOutput"),
              (std::vector<std::string>{"not used", "Triac 1", "Triac 2", "Relay 1", "Relay 2"}));
    // Selections stay at the first entry after loading.
    EXPECT_EQ(FTarget.Selected(lfMain, "CoBPrio6"), 0);
    EXPECT_EQ(FTarget.Selected(lfExpert, "CoBTDResetType"), 0);
    EXPECT_EQ(FTarget.Language(), "english");
}

// Priority combos start with five entries; prio_5 adds a sixth, and prio_6 a seventh only after a
// sixth, so a lone prio_6 is dropped. Each case uses a fresh target so entries do not carry over.
TEST_F(LanguageFiles, ComboEntriesGrowOnlyWithoutGaps) {
    struct Case {
        const char* Body;
        size_t Entries;
    } cases[] = {
        {"<prio_5>fifth</prio_5><prio_6>sixth</prio_6>", 7},
        {"<prio_5>fifth</prio_5>", 6},
        {"<prio_6>sixth</prio_6>", 5}, // no fifth entry to follow: the key is skipped
        {"", 5},
    };
    for (const Case& c : cases) {
        TMemoryLanguageTarget target;
        WriteLanguage("custom", c.Body);
        std::string lang = "custom";
        EXPECT_EQ(LoadLanguage(lang, FDir.string(), 5, target, nullptr), "") << c.Body;
        for (const char* combo : {"CoBPrio1", "CoBPrio6"})
            EXPECT_EQ(target.ComboItems(lfMain, combo).size(), c.Entries) << c.Body << " " << combo;
        EXPECT_EQ(target.Language(), "custom");
    }
}

// Every part but the last ends with CRLF, so a lone first part keeps its CRLF and the missing
// parts 3-5 leave no empty lines; the second load replaces the first text entirely.
TEST_F(LanguageFiles, CompositeMessagesBuildLineByLine) {
    WriteLanguage("custom", "<err_priorities1>One</err_priorities1>");
    Load("custom");
    EXPECT_EQ(MsgErrPriorities.Get(), "One\r\n");
    WriteLanguage("custom", "<err_priorities1>A</err_priorities1><err_priorities2>B</err_priorities2>"
                            "<err_priorities6>F</err_priorities6>");
    Load("custom");
    EXPECT_EQ(MsgErrPriorities.Get(), "A\r\nB\r\nF");
}

TEST_F(LanguageFiles, ShippedMessagesWithLinesKeepThemInAWindow) {
    for (const char* lang : {"english", "german"}) {
        std::filesystem::copy_file(BinFile(std::string(lang) + ".xml"), FDir / (std::string(lang) + ".xml"),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(Load(lang), "") << lang;
        // MessageLayout must see six lines, each short enough to be kept as written rather than
        // rewrapped.
        const TMessageLayout layout = MessageLayout(MsgErrPriorities.Get());
        EXPECT_TRUE(layout.KeepLines) << lang << ": a line longer than " << MaxKeptLineChars << " characters";
        EXPECT_EQ(layout.Lines.size(), 6u) << lang;
    }
}

TEST_F(LanguageFiles, KeysAreCaseSensitiveAndEscapesDecoded) {
    // Tags are lower-cased by the reader, so an upper-case key still matches; values keep case.
    WriteLanguage("custom", "<QUERY_EXIT>Quit &amp; go?</QUERY_EXIT><inf_savedata>Saved &pos;ok&pos;</inf_savedata>");
    Load("custom");
    // Besides &amp;, the reader decodes &pos; to an apostrophe.
    EXPECT_EQ(MsgQueryExit.Get(), "Quit & go?");
    EXPECT_EQ(MsgInfSaveData.Get(), "Saved 'ok'");
}

TEST_F(LanguageFiles, BrokenOrMissingFilesDoNotStopStartUp) {
    std::ofstream(FDir / "custom.xml", std::ios::binary)
        << "<trellion_language_set><query_exit>Quit?</query_exit></trellion_language_set>junk\r\n";
    // Text after the root element is a parse error; it is returned, and nothing of the file is
    // applied.
    const std::string error = Load("custom");
    EXPECT_NE(error.find("XML parsing error: Value outside tag."), std::string::npos) << error;
    EXPECT_EQ(MsgQueryExit.Get(), MsgQueryExit.Default()) << "nothing of a broken file is applied";
    EXPECT_EQ(FTarget.Language(), "custom") << "the selection still follows the setting";

    TMemoryLanguageTarget target;
    std::string lang = "german";
    // A missing file is no error: captions stay empty and the target keeps its czech selection.
    EXPECT_EQ(LoadLanguage(lang, FDir.string(), 5, target, nullptr), "");
    EXPECT_EQ(target.Caption(lfMain, "ACConnect"), "");
    EXPECT_EQ(target.Language(), "czech") << "no file: the combo is not touched";

    std::filesystem::create_directories(FDir / "sub");
    WriteLanguage("sub/custom", "<query_exit>Elsewhere?</query_exit>");
    lang = "sub/custom";
    // A name with a path in it is not loaded even though the file exists.
    EXPECT_EQ(LoadLanguage(lang, FDir.string(), 5, target, nullptr), "");
    EXPECT_EQ(MsgQueryExit.Get(), MsgQueryExit.Default()) << "a key is a name, not a path";

    std::ofstream(FDir / "english.xml") << "<other_root><query_exit>Quit?</query_exit></other_root>\r\n";
    lang = "english";
    // A file with another root applies no texts yet still selects its language.
    EXPECT_EQ(LoadLanguage(lang, FDir.string(), 5, target, nullptr), "");
    EXPECT_EQ(MsgQueryExit.Get(), MsgQueryExit.Default());
    EXPECT_EQ(target.Language(), "english") << "a file without the root still sets the combo";
}

TEST_F(LanguageFiles, LanguageFollowsTheSystemWhenNoneIsSet) {
    // Code 5 gives an empty name, the built-in texts; 7 gives german, 9 and 12 english.
    EXPECT_EQ(LanguageForSystem(5), "");
    EXPECT_EQ(LanguageForSystem(7), "german");
    EXPECT_EQ(LanguageForSystem(9), "english");
    EXPECT_EQ(LanguageForSystem(12), "english");
    WriteLanguage("german", "<query_exit>Trellion beenden?</query_exit>");
    std::string lang;
    // With an empty name and code 7 the name is filled in before the file is read.
    LoadLanguage(lang, FDir.string(), 7, FTarget, nullptr);
    EXPECT_EQ(lang, "german");
    EXPECT_EQ(MsgQueryExit.Get(), "Trellion beenden?");
    std::string czech;
    EXPECT_EQ(LoadLanguage(czech, FDir.string(), 5, FTarget, nullptr), "");
    EXPECT_EQ(czech, "");
}

TEST_F(LanguageFiles, DriverLocalizationGoesToEveryDriver) {
    TScriptedDriver driver;
    // The scripted driver must load so its calls can be counted once it is added to the plugin
    // list by path.
    ASSERT_TRUE(driver.Loaded());
    TPluginList drivers;
    ASSERT_EQ(drivers.AddByPath(TScriptedDriver::Path()), 0);
    WriteLanguage("custom", "<driver_localization><usb_ftdi_driver_localization><ok>Fine</ok>"
                            "</usb_ftdi_driver_localization></driver_localization>");
    std::string lang = "custom";
    LoadLanguage(lang, FDir.string(), 5, FTarget, &drivers);
    EXPECT_EQ(driver.CallCount(scLocalizationLoad), 1);

    WriteLanguage("custom", "<query_exit>x</query_exit>");
    // A file without driver_localization makes no call, so the count stays at 1.
    LoadLanguage(lang, FDir.string(), 5, FTarget, &drivers);
    EXPECT_EQ(driver.CallCount(scLocalizationLoad), 1) << "no element, no call";
}

TEST(LanguageKeysTable, EveryMessageKeyHasItsCzechText) {
    std::set<std::string> keys;
    // Exactly the message and composite kinds carry a Text pointer, and every caption key has a
    // default.
    for (const TLanguageKey& k : LanguageKeys()) {
        keys.insert(k.Key);
        const bool message = k.Kind == lkMessage || k.Kind == lkCompositeFirst || k.Kind == lkCompositeNext ||
                             k.Kind == lkCompositeLast;
        EXPECT_EQ(message, k.Text != nullptr) << k.Key;
        if (k.Kind == lkCaption) {
            EXPECT_NE(k.Default, nullptr) << k.Key;
        }
    }
    EXPECT_STREQ(DefaultCaption(lfMain, "LBPrio5"), "Priorita:");
    EXPECT_EQ(DefaultCaption(lfMain, "NoSuchControl"), nullptr);
    for (const char* key : {"btn_yes", "comerr_download_checksum", "cominf_reset", "exp_langcustom", "log_clear",
                            "td_time", "err_incompatiblefirmware2", "prio_6"})
        EXPECT_TRUE(keys.count(key)) << key;
}

TEST(LanguageLocale, EachShippedLanguageNamesTheToolkitsTranslation) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "cs"}, {"czech", "cs"}, {"english", "en"}, {"german", "de"}, {"custom", ""}, {"English", ""}, {"../x", ""},
    };
    // Only exact shipped names map to a toolkit locale, an empty name to the built-in cs; other
    // case, unknown names or a path give an empty locale.
    for (const auto& [key, locale] : cases)
        EXPECT_EQ(LanguageLocaleName(key), locale) << "key \"" << key << "\"";
}
