// The program's logic with both driver plug-ins loaded (Ferrolink first, as at start-up): choosing
// the serial-port driver, connecting through it to a simulated regulator on a pseudo-terminal,
// and finding the choice again after a restart through the settings file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Clock.h"
#include "ComDriver.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "LanguageTarget.h"
#include "Plugin.h"
#include "ProgramSession.h"
#include "PtyRegulator.h"
#include "Synchronize.h"
#include "Threads.h"

namespace {

// The identifier the serial-port plug-in reports through ID(). The first test looks for it inside
// the saved current_driver element and expects the restored current driver to carry it.
const char SerialDriverID[] = "9A6F0A05-5612-4A4E-9D2D-908F56B39579";

// Keeps only the texts given to ShowMessage, so a failed connection can print the first one.
// Logging, progress and Pause do nothing here, so the session never waits on this view.
class TQuietView : public ISessionView {
public:
    void ShowMessage(TMessageKind, const std::string& AText) override { Messages.push_back(AText); }
    void LogMessage(TKLogType, const std::string&) override {}
    void ProgressStart(const std::string&, int, const std::string&) override {}
    void ProgressAdvance(const std::string&, int) override {}
    void ProgressStop(const std::string&) override {}
    void Pause(int) override {}

    std::vector<std::string> Messages;
};

class SerialProgram : public ::testing::Test {
protected:
    void SetUp() override {
        SetMainThread();
        // The process ID keeps folder names apart between test processes. The program subfolder is
        // what StartUp later receives, and the settings folder must exist before SaveSettings
        // writes into it.
        FDir = std::filesystem::temp_directory_path() / ("trellion_serial_" + std::to_string(::getpid()));
        std::filesystem::create_directories(FDir / "program");
        FPaths = MakeSettingsPaths(FDir.string());
        std::filesystem::create_directories(FPaths.SettingsFolder);
    }
    void TearDown() override {
        // The session is released before the driver registry is freed, the same order StartProgram
        // uses before it builds a new run.
        FSession.reset();
        FreeComThreads();
        std::filesystem::remove_all(FDir);
    }

    // A fresh program run: the session with Ferrolink, then the serial-port driver.
    void StartProgram() {
        FSession.reset();
        FreeComThreads();
        // The session is built with FERROLINK_PATH, so AddByPath returning 1 puts the serial
        // driver at index 1. An ASSERT here only leaves StartProgram, not the calling test.
        FSession = std::make_unique<TProgramSession>(FView, FERROLINK_PATH);
        ASSERT_EQ(ComThreads().Drivers().AddByPath(SERIALDRV_PATH), 1);
    }

    bool ConnectAndConfirm() {
        if (!FSession->Connect())
            return false;
        // The firmware type read after connecting enables writing: the regulator answered.
        const double start = MonotonicMs();
        // Each round runs queued main-thread work, lets the session poll, then checks CanWrite. It
        // sleeps 2 ms between rounds and gives up after 20 s.
        while (MonotonicMs() - start < 20000) { // a safety net, not a timing requirement
            CheckSynchronize();
            FSession->Poll();
            if (FSession->CanWrite())
                return true;
            SleepMs(2);
        }
        return false;
    }

    TComDriver* ThreadDriver() const { return FSession->Thread().Driver(); }

    TQuietView FView;
    std::unique_ptr<TProgramSession> FSession;
    std::filesystem::path FDir;
    TSettingsPaths FPaths;
};

TEST_F(SerialProgram, ChosenSerialDriverConnectsAndIsChosenAgainAfterARestart) {
    TPtyRegulator regulator("fw=NB16,timing=off", false);
    ASSERT_FALSE(regulator.Path().empty());

    StartProgram();
    TPluginList& drivers = ComThreads().Drivers();
    EXPECT_EQ(drivers.ItemIndex(), 0) << "Ferrolink comes first";
    // With two drivers loaded, index 2 is out of range and must be refused, while index 1 is the
    // serial driver.
    EXPECT_FALSE(SelectDriver(drivers, 2, FSession->Thread()));
    ASSERT_TRUE(SelectDriver(drivers, 1, FSession->Thread()));
    EXPECT_EQ(ThreadDriver(), drivers.Item(1));
    ASSERT_TRUE(SetDriverPort(*drivers.Item(1), regulator.Path()));
    ASSERT_TRUE(ConnectAndConfirm()) << (FView.Messages.empty() ? "" : FView.Messages.front());
    ASSERT_TRUE(FSession->Disconnect());
    // An empty string back means the save reported no error.
    ASSERT_EQ(FSession->SaveSettings("", "", "", FPaths), "");

    std::ifstream file(FPaths.SettingsFile);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find(std::string("<current_driver>") + SerialDriverID + "</current_driver>"),
              std::string::npos)
        << text.str();

    // The next run starts with Ferrolink current again, until the settings are read.
    StartProgram();
    EXPECT_EQ(ComThreads().Drivers().ItemIndex(), 0);
    TMemoryLanguageTarget target;
    // Only StartUp reads the settings file, and it should make the serial driver current and hand
    // it to the session's thread.
    const TStartUpState state = FSession->StartUp(target, (FDir / "program").string(), 5, FPaths);
    EXPECT_TRUE(state.Errors.empty());
    TPluginList& again = ComThreads().Drivers();
    ASSERT_GE(again.ItemIndex(), 0);
    EXPECT_EQ(again.Item(again.ItemIndex())->ID(), SerialDriverID);
    EXPECT_EQ(ThreadDriver(), again.Item(again.ItemIndex()));
    // SetDriverPort is not called this time, so the port must come back from the saved driver
    // settings.
    ASSERT_TRUE(ConnectAndConfirm()) << "the port came back with the driver's settings";
}

TEST_F(SerialProgram, SettingsWithoutAChosenDriverKeepTheFirst) {
    // The macro joins the adjacent string literals into one document. It lists the serial driver's
    // path but has no current_driver element.
    std::ofstream(FPaths.SettingsFile) << "<trellion_settings><device_drivers><device_driver><path>" SERIALDRV_PATH
                                          "</path></device_driver></device_drivers></trellion_settings>\r\n";
    // StartProgram is not called here, so the registry holds Ferrolink plus whatever StartUp loads
    // from the file; a count of 2 shows that the listed path was loaded.
    FSession = std::make_unique<TProgramSession>(FView, FERROLINK_PATH);
    TMemoryLanguageTarget target;
    const TStartUpState state = FSession->StartUp(target, (FDir / "program").string(), 5, FPaths);
    EXPECT_TRUE(state.Errors.empty());
    EXPECT_EQ(ComThreads().Drivers().Count(), 2);
    EXPECT_EQ(ComThreads().Drivers().ItemIndex(), 0);
    EXPECT_EQ(ThreadDriver(), ComThreads().Drivers().Item(0));
}

} // namespace
