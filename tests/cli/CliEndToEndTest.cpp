// trellion-cli run as a process against the simulated regulator (instant link timing): what a
// script sees on standard output, standard error and in the exit code.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AppTexts.h"
#include "CliProcess.h"
#include "ConfigComparison.h"
#include "ConfigDefaults.h"
#include "ConfigFields.h"
#include "ConfigFile.h"
#include "DataItem.h"
#include "ItemAccess.h"
#include "VariableMap.h"

namespace {

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

std::string Replace(std::string AText, const std::string& AFrom, const std::string& ATo) {
    const size_t at = AText.find(AFrom);
    if (at != std::string::npos)
        AText.replace(at, AFrom.size(), ATo);
    return AText;
}

// AText without the line holding the element ATitle.
std::string WithoutElement(std::string AText, const std::string& ATitle) {
    const size_t start = AText.find("<" + ATitle + ">");
    if (start == std::string::npos)
        return AText;
    const size_t lineStart = AText.rfind('\n', start) + 1;
    const size_t lineEnd = AText.find('\n', start);
    AText.erase(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - lineStart);
    return AText;
}

// The address of a map item's byte, for the simulator's fault options.
uint32_t ItemAddress(const std::string& ATitle, int AByte = 0) {
    TDataItemList list;
    BuildVariableMap(list);
    return FindItem(list, ATitle)->EffectiveAddress() + static_cast<uint32_t>(AByte);
}

// How many parameters a write puts into the regulator and verifies.
std::string ConfigurationCount() {
    TDataItemList list;
    BuildVariableMap(list);
    return std::to_string(WrittenItems(list).size());
}

// The simulated regulator's configuration, read once by the CLI.
class CliConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FRead = FFolder + "read.gvz";
        const TCliRun read = RunCli({"--simulate", "read", "-o", FRead});
        ASSERT_EQ(read.Code, 0) << read.Err;
        ASSERT_TRUE(Contains(ReadText(FRead), "<Power1>2000</Power1>")) << ReadText(FRead);
    }
    // The read file with Power1 and Name2 changed.
    std::string ChangedFile() {
        const std::string file = FFolder + "changed.gvz";
        WriteText(file, Replace(Replace(ReadText(FRead), "<Power1>2000<", "<Power1>1234<"), "<Name2>TOPENI<",
                                "<Name2>KOTEL<"));
        return file;
    }

    std::string FFolder;
    std::string FRead;
};

TEST_F(CliConfigTest, ReadWriteToSecondRegulatorAndDiff) {
    const std::string changed = ChangedFile();
    // The second simulated regulator, chosen through the driver's settings document.
    const std::string settings = FFolder + "port2.xml";
    WriteText(settings, "<?xml version=\"1.0\"?>\n<usb_ftdi_driver_configuration><port>1</port>"
                        "</usb_ftdi_driver_configuration>\n");
    const TCliRun info = RunCli({"--simulate", "--driver-settings", settings, "info"}, "timing=off,devices=2");
    EXPECT_TRUE(Contains(info.Out, "SN:SIMREG2")) << info.Out << info.Err;
    const TCliRun write =
        RunCli({"--simulate", "--driver-settings", settings, "write", changed, "--yes"}, "timing=off,devices=2");
    EXPECT_EQ(write.Code, 0) << write.Err;
    // The changes are listed before writing; the read-back found nothing else.
    EXPECT_EQ(Lines(write.Out), (std::vector<std::string>{"Power1: 2000 W -> 1234 W", "Name2: TOPENI -> KOTEL"}));
    EXPECT_TRUE(Contains(write.Err, MsgInfConfigWrite.Get())) << write.Err;
    EXPECT_TRUE(Contains(write.Err, FormatMsg(MsgInfWriteVerified.Get(), ConfigurationCount()))) << write.Err;

    // A file read from a regulator shows no difference against the same configuration ...
    const TCliRun same = RunCli({"--simulate", "diff", FRead});
    EXPECT_EQ(same.Code, 0) << same.Err;
    EXPECT_EQ(same.Out, "");
    // ... and exactly the changed items against one that differs, regulator first.
    const TCliRun differs = RunCli({"--simulate", "--json", "diff", changed});
    EXPECT_EQ(differs.Code, 3) << differs.Err;
    EXPECT_EQ(differs.Out, "{\"Power1\":{\"regulator\":\"2000 W\",\"file\":\"1234 W\"},"
                           "\"Name2\":{\"regulator\":\"TOPENI\",\"file\":\"KOTEL\"}}\n");
}

TEST_F(CliConfigTest, DiffComparesShownTextsAndSkipsMissingElements) {
    // 36.2 °C is shown as 36 °C, like the regulator's 36.0; Power2 is not in the file at all.
    const std::string file = FFolder + "partial.gvz";
    std::string text = Replace(ReadText(FRead), "<TempFan>36</TempFan>", "<TEMPFAN>36,2</TEMPFAN>");
    text = WithoutElement(text, "Power2");
    text = Replace(text, "<Power3>1000<", "<Power3>999<");
    WriteText(file, text);
    const TCliRun diff = RunCli({"--simulate", "diff", file});
    EXPECT_EQ(diff.Code, 3) << diff.Err;
    EXPECT_EQ(diff.Out, "Power3: 1000 W -> 999 W\n");
}

TEST_F(CliConfigTest, UnconfirmedWriteTellsWhatTheRegulatorHolds) {
    struct Case {
        std::string Faults;
        const TMessageText& State;
    } cases[] = {
        // The opening byte at 55 gets no answer: no parameter is sent.
        {"drop=1,faultwrite=55", MsgWriteStateUnchanged},
        // Every reply to a write covering the first output block is garbled: that part of the
        // collection fails before Power1 and Name2 were sent.
        {"corrupt=1,faultwrite=224", MsgWriteStateUnchanged},
        // The collection fails at its last parameter: Power1 and Name2 went into working memory,
        // and the commit is never sent.
        {"corrupt=1,faultwrite=" + std::to_string(ItemAddress("TDTimeOff4")), MsgWriteStateWorking},
        // The commit's reply is lost although the device committed.
        {"drop=1,faultwrite=54", MsgWriteStateUnconfirmed},
    };
    for (const Case& c : cases) {
        const TCliRun write = RunCli({"--simulate", "write", ChangedFile(), "--yes"}, "timing=off," + c.Faults);
        EXPECT_EQ(write.Code, 1) << c.Faults;
        EXPECT_TRUE(Contains(write.Err, MsgErrConfigWrite.Get())) << write.Err;
        EXPECT_TRUE(Contains(write.Err, c.State.Get())) << c.Faults << ": " << write.Err;
        EXPECT_FALSE(Contains(write.Err, MsgInfConfigWrite.Get()));
    }
}

TEST_F(CliConfigTest, ExitCodesAndRefusals) {
    // A home whose backups folder is a file: the backup cannot be saved.
    const std::string blocked = FFolder + "blocked/";
    std::vector<std::string> blockedHome = HomeEnvironment(blocked);
    const std::string backups = BackupFolderIn(blocked);
    std::filesystem::create_directories(std::filesystem::path(backups).parent_path().parent_path());
    WriteText(backups.substr(0, backups.size() - 1), "in the way");
    const std::string changed = ChangedFile();
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Env;
        int Code;
        std::string Err; // part of standard error
    } cases[] = {
        {{"diff", FRead}, {}, 0, ""},
        {{"diff", changed}, {}, 3, ""},
        // A script that forgot --yes reconfigures nothing.
        {{"write", changed}, {}, 2, "--yes"},
        {{"restore", "20260101-000000_NB-1.6_SIMREG1.gvz"}, {}, 2, "20260101-000000_NB-1.6_SIMREG1.gvz"},
        {{"write", changed, "--yes"}, blockedHome, 4, "backups"},
        {{"write", FRead, "--yes"}, blockedHome, 0, "nothing to change"},
        {{"write", changed, "--yes", "--no-backup"}, blockedHome, 0, ""},
        {{"write", changed, "--yes", "--verify-stored"}, {}, 0, FormatMsg(MsgInfWriteStored.Get(), ConfigurationCount())},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--simulate"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliRun run = RunCli(args, "timing=off", c.Env);
        EXPECT_EQ(run.Code, c.Code) << c.Args[0] << " " << c.Args[1] << ": " << run.Err;
        EXPECT_TRUE(Contains(run.Err, c.Err)) << c.Args[0] << ": " << run.Err;
    }
}

TEST_F(CliConfigTest, ReadBackDifferenceExitsThreeAndNamesTheItem) {
    // The regulator drops writes to the high byte of Power1: 1234 (0x04D2) reads back as 0x07D2.
    const std::string faults = "timing=off,ignore=" + std::to_string(ItemAddress("Power1", 1));
    const TCliRun write = RunCli({"--simulate", "-q", "write", ChangedFile(), "--yes"}, faults);
    EXPECT_EQ(write.Code, 3) << write.Err;
    EXPECT_EQ(write.Out, "Power1: 1234 W -> 2002 W\n");
}

TEST_F(CliConfigTest, WrongPrioritiesAreRefusedBeforeWriting) {
    // Outputs 1 and 2 both first on L1.
    const std::string file = FFolder + "prio.gvz";
    WriteText(file, Replace(ReadText(FRead), "<Phase2>1<", "<Phase2>0<"));
    const TCliRun write = RunCli({"--simulate", "write", file, "--yes"});
    EXPECT_EQ(write.Code, 2);
    EXPECT_TRUE(Contains(write.Err, MsgErrPriorities.Get())) << write.Err;
    EXPECT_FALSE(Contains(write.Err, MsgWriting.Get()));
}

TEST(CliFiles, BadConfigurationFilesExitTwo) {
    const std::string folder = FreshFolder("bad");
    struct TCase {
        const char* Name;
        const char* Text; // nullptr: no file
        std::string Message;
    } cases[] = {
        {"other-root.gvz", "<?xml version=\"1.0\"?>\n<trellion_settings/>\n", MsgErrDataInvalid.Get()},
        {"empty.gvz", "", MsgErrDataInvalid.Get()},
        {"missing.gvz", nullptr, MsgErrDataInvalid.Get()},
        {"broken.gvz", "<gravon_settings><Power1>5</Power1></gravon_settings>junk<", "XML"},
    };
    for (const TCase& c : cases) {
        const std::string file = folder + c.Name;
        if (c.Text)
            WriteText(file, c.Text);
        for (const char* command : {"diff", "write"}) {
            std::vector<std::string> args{"--simulate", command, file};
            if (std::string(command) == "write")
                args.push_back("--yes");
            const TCliRun run = RunCli(args);
            EXPECT_EQ(run.Code, 2) << c.Name << " " << command;
            EXPECT_TRUE(Contains(run.Err, c.Message)) << c.Name << " " << command << ": " << run.Err;
            EXPECT_EQ(run.Out, "") << c.Name;
        }
    }
}

TEST(CliFiles, DefaultsEqualWhatTheWindowSaves) {
    const std::string folder = FreshFolder("defaults");
    const TCliRun run = RunCli({"defaults", "-o", folder + "cli.gvz"}, "devices=0");
    ASSERT_EQ(run.Code, 0) << run.Err;
    // The window: defaults restored, the fields show them, saving copies the fields back.
    TDataItemList list;
    BuildVariableMap(list);
    SetDefaults(list);
    FormToItems(ItemsToFields(list), list, LocalTimeOfDay());
    ASSERT_TRUE(SaveConfiguration(list, folder + "app.gvz").Saved);
    // The clock item holds the moment of saving.
    const std::string cli = WithoutElement(ReadText(folder + "cli.gvz"), "TimeSet");
    const std::string app = WithoutElement(ReadText(folder + "app.gvz"), "TimeSet");
    EXPECT_NE(cli.size(), ReadText(folder + "cli.gvz").size());
    EXPECT_EQ(cli, app);
    EXPECT_TRUE(Contains(cli, "<CalOfs1>-100</CalOfs1>"));
}

TEST(CliFirmware, UpdateWithSampleContainers) {
    const std::string dir = CLI_TEST_FIRMWARE_DIR;
    const TCliRun ok = RunCli({"--simulate", "firmware", dir + "/firmware_nb17.kvz"});
    EXPECT_EQ(ok.Code, 0) << ok.Err;
    EXPECT_EQ(ok.Out, "firmware version: N 1.7\n");
    EXPECT_TRUE(Contains(ok.Err, "Nahrávám aplikaci...")) << ok.Err;

    // Refused before the regulator is touched: no boot mode, no transfer.
    const TCliRun wrong = RunCli({"--simulate", "firmware", dir + "/firmware_wrong_code.kvz"});
    EXPECT_EQ(wrong.Code, 2);
    EXPECT_TRUE(Contains(wrong.Err, "firmware_wrong_code.kvz")) << wrong.Err;
    EXPECT_FALSE(Contains(wrong.Err, "Nahrávám aplikaci..."));

    // Another device type: downloaded, then the gate disconnects it.
    const TCliRun other = RunCli({"--simulate", "firmware", dir + "/firmware_xb17.kvz"});
    EXPECT_EQ(other.Code, 1);
    EXPECT_TRUE(Contains(other.Err, MsgErrIncompatibleDevice.Get())) << other.Err;
}

TEST(CliDevice, IncompatibleFirmwareVersionRefusesReadingAndTests) {
    const std::string folder = FreshFolder("gate");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "-o", folder + "x.gvz"}, std::vector<std::string>{"test", "1", "on"}}) {
        std::vector<std::string> all{"--simulate"};
        all.insert(all.end(), args.begin(), args.end());
        const TCliRun run = RunCli(all, "timing=off,fw=NA16");
        EXPECT_EQ(run.Code, 1) << args[0];
        EXPECT_TRUE(Contains(run.Err, Lines(MsgErrIncompatibleFirmware.Get())[0])) << run.Err;
    }
}

TEST(CliDevice, InfoAndOutputTest) {
    const TCliRun info = RunCli({"--simulate", "--json", "info"});
    EXPECT_EQ(info.Code, 0) << info.Err;
    EXPECT_TRUE(Contains(info.Out, "{\"firmware_type\":\"NB\",\"firmware_version\":\"N 1.6\",\"connection\":\""))
        << info.Out;
    EXPECT_TRUE(Contains(info.Out, "\"device\":\"FTDI USB1 (Gravon regulator (simulated), SN:SIMREG1)\",\"time\":\"11:00:0"))
        << info.Out;

    const TCliRun test = RunCli({"--simulate", "test", "3", "on"});
    EXPECT_EQ(test.Code, 0) << test.Err;
    EXPECT_EQ(test.Out, "TEST 3: on\n");
}

TEST(CliDevice, WatchPrintsCountedJsonLines) {
    const TCliRun watch = RunCli({"--simulate", "--json", "watch", "--count", "3"});
    EXPECT_EQ(watch.Code, 0) << watch.Err;
    const auto lines = Lines(watch.Out);
    ASSERT_EQ(lines.size(), 3u) << watch.Out;
    for (const std::string& line : lines) {
        // Numbers in their units, not texts; the regulator's values (Temp 25 °C) from the first line.
        EXPECT_EQ(line.rfind("{\"time\":\"", 0), 0u) << line;
        EXPECT_TRUE(Contains(line, ",\"PowerL1\":")) << line;
        EXPECT_TRUE(Contains(line, ",\"Temp\":25,")) << line;
        EXPECT_FALSE(Contains(line, " W\"")) << line;
        EXPECT_EQ(line.back(), '}');
    }
}

TEST(CliDevice, NoRegulatorEndsWithExitOne) {
    // No device at all, and a device that never answers (bounded by the timeout).
    const TCliRun none = RunCli({"--simulate", "info"}, "timing=off,devices=0");
    EXPECT_EQ(none.Code, 1);
    EXPECT_TRUE(Contains(none.Err, "no connection")) << none.Err;
    const TCliRun silent = RunCli({"--simulate", "-q", "read", "-o", FreshFolder("silent") + "x.gvz"},
                                  "timing=off,drop=1", {"TRELLION_CLI_TIMEOUT=1"});
    EXPECT_EQ(silent.Code, 1);
    EXPECT_TRUE(Contains(silent.Err, "does not answer")) << silent.Err;
}

TEST(CliDevice, LanguageFollowsTheUserOrTheOption) {
    struct Case {
        std::vector<std::string> Args;
        const char* Locale;
        std::string Connection;
    } cases[] = {
        {{"info"}, "LC_ALL=cs_CZ.UTF-8", MsgInfConnected.Get()},
        {{"info"}, "LC_ALL=en_GB.UTF-8", "Connected."},
        {{"info"}, "LC_ALL=C", "Connected."},
        {{"info"}, "LC_ALL=de_DE.UTF-8", "Verbunden."},
        {{"--lang", "english", "info"}, "LC_ALL=cs_CZ.UTF-8", "Connected."},
        {{"--lang", "czech", "info"}, "LC_ALL=en_GB.UTF-8", MsgInfConnected.Get()},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--simulate"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliRun run = RunCli(args, "timing=off", {c.Locale});
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_TRUE(Contains(run.Out, "connection: " + c.Connection + "\n")) << c.Locale << ": " << run.Out;
    }
    EXPECT_EQ(RunCli({"--simulate", "--lang", "nosuchlanguage", "info"}).Code, 2);
}

TEST(CliDevice, ProtocolSettingsReachARegulatorSetToAnotherCheck) {
    const std::string folder = FreshFolder("protocol");
    WriteText(folder + "sum.xml", "<?xml version=\"1.0\"?>\n<lumen_protocol_settings><crc_type>3</crc_type>"
                                  "</lumen_protocol_settings>\n");
    WriteText(folder + "bad.xml", "<other/>");
    // Only the run that must fail gets the short time limit: the run that must succeed keeps the
    // default one, so a starved machine cannot turn its slow answer into a failure.
    const std::vector<std::string> quick{"TRELLION_CLI_TIMEOUT=2"};
    EXPECT_EQ(RunCli({"--simulate", "info"}, "timing=off,check=sum", quick).Code, 1);
    const TCliRun sum = RunCli({"--simulate", "--protocol-settings", folder + "sum.xml", "info"}, "timing=off,check=sum");
    EXPECT_EQ(sum.Code, 0) << sum.Err;
    EXPECT_TRUE(Contains(sum.Out, "firmware version: N 1.6")) << sum.Out;
    EXPECT_EQ(RunCli({"--simulate", "--protocol-settings", folder + "bad.xml", "info"}).Code, 2);
    EXPECT_EQ(RunCli({"--simulate", "--protocol-settings", folder + "missing.xml", "info"}).Code, 2);
}

} // namespace

namespace {

TEST(CliDevice, CtrlCStopsAFirmwareDownloadBetweenBlocks) {
    // With the real link timing the transfer takes seconds, so there is time to interrupt it.
    TCliProcess run({"--simulate", "firmware", std::string(CLI_TEST_FIRMWARE_DIR) + "/firmware_nb17.kvz"}, "");
    for (int i = 0; i < 1500 && !Contains(run.Err(), "Nahrávám aplikaci..."); ++i)
        usleep(10000);
    ASSERT_TRUE(Contains(run.Err(), "Nahrávám aplikaci...")) << run.Err();
    run.Signal(SIGINT);
    const TCliRun end = run.Wait();
    EXPECT_EQ(end.Code, 1) << end.Err;
    EXPECT_TRUE(Contains(end.Err, "interrupted")) << end.Err;
    // The transfer bar stopped short of its last block, and no new firmware was reported.
    EXPECT_FALSE(Contains(end.Err, "Nahrávám aplikaci... 32/32")) << end.Err;
    EXPECT_EQ(end.Out, "");
}

} // namespace
