// The program's logic driven like the window drives it, against a simulated regulator through
// Ferrolink and the D2XX stand-in (instant link timing).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "AppTexts.h"
#include "Clock.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "DataItem.h"
#include "ItemAccess.h"
#include "ProgramSession.h"
#include "ProtoLumen.h"
#include "SimFtdiControl.h"
#include "SimOptions.h"
#include "SimRegulatorDevice.h"
#include "Synchronize.h"
#include "TestEnv.h"
#include "Threads.h"
#include "VariableMap.h"

namespace {

// Turns every call the session makes on its view into a line of text, so a test can compare the
// whole sequence afterwards.
class TRecordingView : public ISessionView {
public:
    void ShowMessage(TMessageKind AKind, const std::string& AText) override {
        // The prefix tells errors from information, so tests compare against "error: " or "info: "
        // followed by the expected text.
        Messages.push_back((AKind == mkError ? "error: " : "info: ") + AText);
    }
    void LogMessage(TKLogType, const std::string& AText) override { Log.push_back(AText); }
    // The step count is part of the line, so a three-step write is recorded as "start write 3".
    void ProgressStart(const std::string& AID, int ASteps, const std::string&) override {
        Progress.push_back("start " + AID + " " + std::to_string(ASteps));
    }
    void ProgressAdvance(const std::string& AID, int) override { Progress.push_back("advance " + AID); }
    void ProgressStop(const std::string& AID) override { Progress.push_back("stop " + AID); }
    // Counts updates per item index; reading an index that was never updated through operator[]
    // inserts a zero, so checks like Updates[i] > 0 can run before any update arrives.
    void ItemUpdated(int AIndex) override { ++Updates[AIndex]; }
    // Does nothing, so the session never blocks the test while it runs.
    void Pause(int) override {}

    std::vector<std::string> Messages;
    std::vector<std::string> Log;
    std::vector<std::string> Progress;
    std::map<int, int> Updates;
};

class ProgramSession : public ::testing::Test {
protected:
    // Each test calls this before using the session. The protocol's error delay is saved before it
    // is lowered to 10 so TearDown can put it back, and the simulated device is registered before
    // the session is built. "timing=off" comes first in the options so the simulated link answers
    // at once. If the options do not parse, the test stops with the parser's message.
    void Start(const std::string& AOptions) {
        SetMainThread();
        FSavedErrorDelay = DefaultProtoLumen().ErrorDelay();
        DefaultProtoLumen().SetErrorDelay(10);
        TSimOptions options;
        std::string error;
        ASSERT_TRUE(SimParseOptions("timing=off," + AOptions, options, error)) << error;
        // Clears devices registered by an earlier test before this test's device is added.
        SimFtdi_Reset();
        FDevice = std::make_shared<TSimRegulatorDevice>(options, 0);
        SimFtdi_AddDevice(FDevice);
        FSession = std::make_unique<TProgramSession>(FView, FERROLINK_PATH);
    }
    // The session is destroyed before the driver threads are freed and before the error delay is
    // restored.
    void TearDown() override {
        FSession.reset();
        // Each test starts with an empty driver list.
        FreeComThreads();
        DefaultProtoLumen().SetErrorDelay(FSavedErrorDelay);
        // FDir stays empty unless SessionFolder was called, so only tests that made a folder
        // remove one.
        if (!FDir.empty())
            std::filesystem::remove_all(FDir);
    }
    // Makes a scratch folder with a "program" subfolder and remembers it in FDir, so TearDown
    // deletes it.
    std::filesystem::path SessionFolder() {
        FDir = ScratchFolder("trellion_session");
        std::filesystem::create_directories(FDir / "program");
        return FDir;
    }
    // Runs the window's loop (synchronised calls and the polling step) until ADone holds.
    bool PumpUntil(const std::function<bool()>& ADone) {
        // Gives up after 20000 ms and returns false, so a condition that never holds fails the
        // assertion instead of hanging the test.
        const double start = MonotonicMs();
        while (MonotonicMs() - start < 20000) { // a safety net, not a timing requirement
            // Calls that other threads handed to the main thread (marked by SetMainThread) run
            // first, then the session's polling step, and only then is the condition checked.
            CheckSynchronize();
            FSession->Poll();
            if (ADone())
                return true;
            SleepMs(2);
        }
        return false;
    }
    // Reads one byte of the simulated regulator's memory under the device's lock. It returns 0 if
    // Read leaves the byte untouched.
    uint8_t DeviceByte(uint32_t AAddress) {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        uint8_t b = 0;
        FDevice->Unit().Regulator().Read(AAddress, &b, 1);
        return b;
    }
    // Expects the title to exist among the session's items, because the result of FindItem is
    // dereferenced directly.
    TDataItem& Item(const std::string& ATitle) { return *FindItem(FSession->Items(), ATitle); }

    TRecordingView FView;
    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TProgramSession> FSession;
    // Holds the protocol's error delay from before Start; it is 0 when Start was not called.
    int FSavedErrorDelay = 0;
    std::filesystem::path FDir;
};

} // namespace

TEST_F(ProgramSession, ConnectReadAndWriteTheConfiguration) {
    Start("fw=NB16");
    EXPECT_TRUE(FSession->CanConnect());
    // Before connecting, reading is not offered even though connecting is.
    EXPECT_FALSE(FSession->CanRead());
    ASSERT_TRUE(FSession->Connect());
    ASSERT_TRUE(PumpUntil([&] { return FSession->CanWrite(); })) << "the firmware type confirms writing";
    EXPECT_TRUE(FView.Messages.empty());
    // The whole configuration, not only its first block: a block read after the fields went into
    // the items would put the regulator's old value back before it is written.
    ASSERT_TRUE(PumpUntil([&] { return FView.Updates[FIndPowerL1] > 0 && FSession->RegulatorConfig(); }))
        << "live values and the configuration read after connecting arrive";

    // Starts from the values the items hold now, so only the fields changed below differ from the
    // regulator.
    TConfigFields fields = ItemsToFields(FSession->Items());
    fields.Outputs[0].Power = "1234 W";
    fields.Outputs[0].Name = "Bojler";
    // Only output 2 gets priority 1 and the others 0, a set that passes the priority check (unlike
    // a 2 without a 1).
    for (int n = 0; n < 4; ++n)
        fields.Outputs[n].Prio = n == 1 ? 1 : 0;
    fields.TimeSync = false;
    // If Write refuses, the first recorded message says why.
    ASSERT_TRUE(FSession->Write(fields)) << (FView.Messages.empty() ? "" : FView.Messages[0]);
    // While the sequence runs, a second write is not offered.
    EXPECT_FALSE(FSession->CanWrite()) << "one write at a time";
    ASSERT_TRUE(PumpUntil([&] { return !FView.Messages.empty(); }));
    EXPECT_EQ(FView.Messages, (std::vector<std::string>{"info: " + MsgInfConfigWrite.Get()}));
    // Three steps are announced, each completed step advances once, and stop follows the last one.
    EXPECT_EQ(FView.Progress,
              (std::vector<std::string>{"start write 3", "advance write", "advance write", "advance write",
                                        "stop write"}));
    // Two bytes, low byte first: 1234 = 210 + 4 * 256, so the byte at 232 must be 210 and the byte
    // at 233 must be 4.
    EXPECT_EQ(DeviceByte(224 + 8) + 256 * DeviceByte(224 + 9), 1234);
    EXPECT_EQ(DeviceByte(224 + 64), 'B');
    // These bytes at 225 and 305 must match the priorities set above, 0 for output 1 and 1 for
    // output 2.
    EXPECT_EQ(DeviceByte(224 + 1), 0);
    EXPECT_EQ(DeviceByte(304 + 1), 1);
    // The read-back after the write brings the same values into the items.
    FSession->Items().Items(FIndPower1)->SetValue(0, 1);
    FSession->Read();
    // Power1 and Name1 lie in different blocks: each arrives with its own next reading.
    ASSERT_TRUE(PumpUntil(
        [&] { return Item("Power1").GetValue(0) == 1234 && NameFromItem(Item("Name1")) == "Bojler"; }))
        << NameFromItem(Item("Name1"));
}

TEST_F(ProgramSession, FailingCollectionWriteEndsTheSequence) {
    // The simulated device fails the write at 224, so the first step succeeds and the collection
    // step fails.
    Start("corrupt=1,faultwrite=224");
    ASSERT_TRUE(FSession->Connect());
    ASSERT_TRUE(PumpUntil([&] { return FSession->CanWrite(); }));
    TConfigFields fields = ItemsToFields(FSession->Items());
    // All priorities 0 passes the priority check, so Write queues the sequence.
    for (TOutputFields& o : fields.Outputs)
        o.Prio = 0;
    ASSERT_TRUE(FSession->Write(fields));
    ASSERT_TRUE(PumpUntil([&] { return !FView.Messages.empty(); }));
    EXPECT_EQ(FView.Messages, (std::vector<std::string>{"error: " + MsgErrConfigWrite.Get()}));
    // A single advance: the first step completed and the collection step failed.
    EXPECT_EQ(FView.Progress, (std::vector<std::string>{"start write 3", "advance write", "stop write"}))
        << "the commit step is never queued";
    EXPECT_FALSE(FSession->Writing());
    EXPECT_TRUE(PumpUntil([&] { return FSession->CanWrite(); })) << "writing can be tried again";
}

TEST_F(ProgramSession, WrongPrioritiesWriteNothing) {
    Start("");
    ASSERT_TRUE(FSession->Connect());
    ASSERT_TRUE(PumpUntil([&] { return FSession->CanWrite(); }));
    TConfigFields fields = ItemsToFields(FSession->Items());
    fields.Outputs[0].Prio = 2; // a second priority without a first
    // The priority check fails before anything is queued, so there is one error message and no
    // progress at all.
    EXPECT_FALSE(FSession->Write(fields));
    EXPECT_EQ(FView.Messages, (std::vector<std::string>{"error: " + MsgErrPriorities.Get()}));
    EXPECT_FALSE(FSession->Writing());
    EXPECT_TRUE(FView.Progress.empty());
}

TEST_F(ProgramSession, IncompatibleFirmwareVersionLocksReadingOnce) {
    Start("fw=NA16,accel=600");
    ASSERT_TRUE(FSession->Connect());
    ASSERT_TRUE(PumpUntil([&] { return !FView.Messages.empty(); }));
    EXPECT_EQ(FView.Messages, (std::vector<std::string>{"error: " + MsgErrIncompatibleFirmware.Get()}));
    EXPECT_FALSE(FSession->CanRead());
    EXPECT_FALSE(FSession->CanWrite());
    // Taking the count before waiting for three more updates shows that polling continues after
    // the error.
    const int before = FView.Updates[FIndPowerL1];
    ASSERT_TRUE(PumpUntil([&] { return FView.Updates[FIndPowerL1] > before + 2; })) << "live values go on";
    FSession->Read(); // the type reports again: no second message
    // FWType's second update is the one from this Read; one message in total shows the error is
    // reported once.
    ASSERT_TRUE(PumpUntil([&] { return FView.Updates[FIndFWType] >= 2; }));
    EXPECT_EQ(FView.Messages.size(), 1u);
    // An incompatible firmware version keeps the connection, unlike an incompatible device.
    EXPECT_EQ(FSession->ConnectionStatus(), csConnected);
}

TEST_F(ProgramSession, IncompatibleDeviceIsDisconnected) {
    Start("fw=XB16");
    ASSERT_TRUE(FSession->Connect());
    ASSERT_TRUE(PumpUntil([&] { return !FView.Messages.empty(); }));
    EXPECT_EQ(FView.Messages, (std::vector<std::string>{"error: " + MsgErrIncompatibleDevice.Get()}));
    // The disconnect happens later than the message, so the test waits for it.
    ASSERT_TRUE(PumpUntil([&] { return FSession->ConnectionStatus() == csDisconnected; }));
}

TEST_F(ProgramSession, RecordingAndHistoryLeaveAGapWhileTheConnectionIsLost) {
    Start("fw=NB16,accel=600,start=10:00");
    const std::string file = (SessionFolder() / "record.csv").string();
    // An empty string means the recorder started.
    ASSERT_EQ(FSession->Recorder().Start(file), "");
    ASSERT_TRUE(FSession->Connect());
    // At least three rows are recorded before the link is made to vanish.
    ASSERT_TRUE(PumpUntil([&] { return FSession->Recorder().Rows() >= 3; }));
    {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        // Runs under the device's lock so the simulated link changes state between the device
        // thread's steps.
        FDevice->Unit().Link().Vanish(1500);
    }
    ASSERT_TRUE(PumpUntil([&] { return FSession->ConnectionStatus() != csConnected; }));
    // Rows counted when the loss is seen, so three more rows can only come after the reconnection.
    const long long before = FSession->Recorder().Rows();
    ASSERT_TRUE(PumpUntil([&] {
        return FSession->ConnectionStatus() == csConnected && FSession->Recorder().Rows() >= before + 3;
    })) << "the thread reconnects by itself and the recording goes on";
    FSession->Recorder().Stop();

    // Whole rows only, every column filled; a second or more between the rows around the gap.
    std::ifstream in(file, std::ios::binary);
    std::string header, row;
    ASSERT_TRUE(std::getline(in, header));
    // The header's comma count sets the column count that every data row must match.
    const auto fields = std::count(header.begin(), header.end(), ',');
    std::vector<std::string> times;
    while (std::getline(in, row)) {
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), fields) << row;
        // ",," would mean an empty column.
        EXPECT_EQ(row.find(",,"), std::string::npos) << row;
        // getline strips only '\n', so a trailing '\r' shows every row ends in CRLF.
        EXPECT_EQ(row.back(), '\r') << row;
        times.push_back(row.substr(0, row.find(',')));
    }
    // Every line after the header is a row the recorder counted, so no partial row was written.
    ASSERT_EQ(static_cast<long long>(times.size()), FSession->Recorder().Rows());

    // The history: one line broken once, where the connection was lost.
    const TMeasurementHistory& history = FSession->History();
    std::vector<TMeasurementHistory::TColumn> columns;
    // Splits the whole recorded time span into 200 columns of series 0.
    history.Columns(0, history.FirstTime(), history.LastTime() + 1, 200, columns);
    int starts = 0;
    for (const auto& c : columns)
        starts += c.Valid && !c.Joined;
    EXPECT_EQ(starts, 2) << "the first line, and the one after the reconnection";
}

TEST_F(ProgramSession, StartUpReadsSettingsAndLanguageExitSavesThem) {
    const std::filesystem::path dir = SessionFolder();
    const TSettingsPaths paths = MakeSettingsPaths(dir.string());
    std::filesystem::create_directories(paths.SettingsFolder);
    // The settings name a driver with a read timeout of 77 and choose english, whose language set
    // defines one text.
    std::ofstream(paths.SettingsFile)
        << "<trellion_settings><open_folder>/configs/</open_folder><language>english</language>"
           "<device_drivers><device_driver><path>" FERROLINK_PATH "</path><usb_ftdi_driver_configuration>"
           "<read_timeout>77</read_timeout></usb_ftdi_driver_configuration></device_driver></device_drivers>"
           "</trellion_settings>\r\n";
    std::ofstream(dir / "program" / "english.xml")
        << "<trellion_language_set><query_exit>Quit?</query_exit></trellion_language_set>\r\n";
    Start("");
    // Power1 is set to 1 so the 500 seen after StartUp shows the defaults were applied.
    FSession->Items().Items(FIndPower1)->SetValue(0, 1);
    TMemoryLanguageTarget target;
    const TStartUpState state = FSession->StartUp(target, (dir / "program").string(), 5, paths);
    EXPECT_TRUE(state.Errors.empty());
    EXPECT_FALSE(state.DriverMissing);
    EXPECT_EQ(state.Language, "english");
    EXPECT_EQ(state.Settings.OpenFolder, "/configs/");
    // The file has no save folder, so the data folder is used.
    EXPECT_EQ(state.Settings.SaveFolder, paths.DataFolder);
    EXPECT_EQ(state.Settings.DriverPath, FERROLINK_PATH);
    EXPECT_EQ(MsgQueryExit.Get(), "Quit?");
    EXPECT_EQ(target.Language(), "english");
    EXPECT_EQ(FSession->Items().Items(FIndPower1)->GetValue(0), 500) << "the defaults follow";
    // Restores the original text so later tests are not affected by the loaded language.
    MsgQueryExit.Restore();

    ASSERT_EQ(FSession->SaveSettings("", "/saved/", "german", paths), "");
    std::ifstream in(paths.SettingsFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The saved file carries the new save folder and language and keeps the driver entry read at
    // start-up.
    EXPECT_NE(text.str().find("<save_folder>/saved/</save_folder>"), std::string::npos);
    EXPECT_NE(text.str().find("<language>german</language>"), std::string::npos);
    EXPECT_NE(text.str().find("<path>" FERROLINK_PATH "</path>"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<read_timeout>77</read_timeout>"), std::string::npos)
        << "the driver's default settings were handed over and come back";
}

TEST_F(ProgramSession, StartUpWithoutAnyDriver) {
    const std::filesystem::path dir = SessionFolder();
    SetMainThread();
    // The session is pointed at a driver library that does not exist; Start is not used, so the
    // main thread is set here.
    FSession = std::make_unique<TProgramSession>(FView, (dir / "libmissing.so").string());
    TMemoryLanguageTarget target;
    const TStartUpState state = FSession->StartUp(target, (dir / "program").string(), 5, MakeSettingsPaths(dir.string()));
    EXPECT_TRUE(state.DriverMissing);
    EXPECT_EQ(state.DriverMessage, "Nelze najít ovladač zařízení FTDI ().");
}
