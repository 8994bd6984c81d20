// A configuration carried from one regulator to another by separate trellion-cli runs: two
// simulated regulators on pseudo-terminals keep their memory between the runs, reached through
// the serial-port driver plug-in.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CliProcess.h"
#include "ComKernelTexts.h"
#include "FirmwareTexts.h"
#include "drivers/serial/PtyRegulator.h"

namespace {

std::string PortSettings(const std::string& AFolder, const std::string& AName, const std::string& APort) {
    const std::string file = AFolder + AName;
    WriteText(file, "<serial_port_driver_configuration><port>" + APort + "</port></serial_port_driver_configuration>");
    return file;
}

TEST(CliSerial, ReadFileWriteToSecondRegulatorThenDiffShowsNothing) {
    TPtyRegulator first("timing=off,seed=1", false);
    TPtyRegulator second("timing=off,seed=2", false);
    ASSERT_FALSE(first.Path().empty());
    ASSERT_FALSE(second.Path().empty());
    const std::string folder = FreshFolder("serial");
    // The first regulator by the bundled driver's name and a port, the second by the plug-in's
    // path and a settings document.
    const std::vector<std::string> portA{"--driver", "serial", "--port", first.Path()};
    const std::vector<std::string> portB{"--driver", std::string(CLI_TEST_BIN_DIR) + "/libserialdrv.so",
                                         "--driver-settings", PortSettings(folder, "b.xml", second.Path())};
    const std::string home = folder + "home/";
    const std::vector<std::string> homeEnv = HomeEnvironment(home);
    auto cli = [&](const std::vector<std::string>& APort, std::vector<std::string> AArgs) {
        AArgs.insert(AArgs.begin(), APort.begin(), APort.end());
        return RunCli(AArgs, "", homeEnv);
    };

    const TCliRun read = cli(portA, {"read", "-o", folder + "a.gvz"});
    ASSERT_EQ(read.Code, 0) << read.Err;
    std::string text = ReadText(folder + "a.gvz");
    const size_t at = text.find("<Power1>2000<");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 13, "<Power1>1500<");
    WriteText(folder + "b.gvz", text);

    const TCliRun write = cli(portB, {"write", folder + "b.gvz", "--yes"});
    EXPECT_EQ(write.Code, 0) << write.Err;
    EXPECT_EQ(write.Out, "Power1: 2000 W -> 1500 W\n");

    // The second regulator now holds the file; the first one still differs in that one item.
    const TCliRun same = cli(portB, {"diff", folder + "b.gvz"});
    EXPECT_EQ(same.Code, 0) << same.Err;
    EXPECT_EQ(same.Out, "");
    const TCliRun other = cli(portA, {"diff", folder + "b.gvz"});
    EXPECT_EQ(other.Code, 3) << other.Err;
    EXPECT_EQ(other.Out, "Power1: 2000 W -> 1500 W\n");

    // The write kept what the second regulator held before; restoring it brings it back.
    const TCliRun backups = cli({}, {"--json", "backups"});
    ASSERT_EQ(backups.Code, 0) << backups.Err;
    const std::vector<std::string> names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(BackupFolderIn(home)))
            found.push_back(entry.path().filename().string());
        return found;
    }();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].find("_NB-1.6_"), std::string::npos) << names[0];
    EXPECT_NE(backups.Out.find("\"firmware\":\"NB-1.6\""), std::string::npos) << backups.Out;
    EXPECT_NE(backups.Out.find(names[0]), std::string::npos) << backups.Out;
    const std::string saved = ReadText(BackupFolderIn(home) + names[0]);
    EXPECT_NE(saved.find("<Power1>2000</Power1>"), std::string::npos);

    const TCliRun restore = cli(portB, {"restore", names[0], "--yes", "--no-backup"});
    EXPECT_EQ(restore.Code, 0) << restore.Err;
    EXPECT_EQ(restore.Out, "Power1: 1500 W -> 2000 W\n");
    const TCliRun back = cli(portB, {"diff", folder + "a.gvz"});
    EXPECT_EQ(back.Code, 0) << back.Out << back.Err;
}

TEST(CliSerial, CtrlCDuringAnUpdateLeavesTheRegulatorAsTheMessageSays) {
    const std::string folder = FreshFolder("interrupt");
    const std::string image = std::string(CLI_TEST_FIRMWARE_DIR) + "/firmware_nb17.kvz";
    const std::string bootModeStart = MsgKernelBootModeStart.Get();
    const std::string inBootLoader = MsgFirmwareInBootLoader.Get();
    const struct {
        const char* Name;
        // The regulator's options: a slow turnaround keeps the backup read going while the
        // signal arrives; the boot mode request waits out the device's restart anyway.
        const char* Options;
        // The stage the run has reached when it is interrupted.
        std::string Stage;
        bool BootLoader;
    } cases[] = {
        {"before boot mode", "procms=300", "reading the configuration for a backup", false},
        {"boot mode requested", "", bootModeStart, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Real link timing; the regulator keeps its state between the runs.
        TPtyRegulator regulator(c.Options, false);
        ASSERT_FALSE(regulator.Path().empty());
        auto cli = [&](std::vector<std::string> AArgs) {
            AArgs.insert(AArgs.begin(), {"--driver", "serial", "--port", regulator.Path()});
            return RunCli(AArgs, "");
        };

        TCliProcess update({"-v", "--driver", "serial", "--port", regulator.Path(), "firmware", image}, "");
        for (int i = 0; i < 5000 && update.Err().find(c.Stage) == std::string::npos; ++i)
            usleep(2000);
        ASSERT_NE(update.Err().find(c.Stage), std::string::npos) << update.Err();
        update.Signal(SIGINT);
        const TCliRun stopped = update.Wait();
        EXPECT_EQ(stopped.Code, 1) << stopped.Err;
        EXPECT_NE(stopped.Err.find("interrupted"), std::string::npos) << stopped.Err;
        EXPECT_EQ(stopped.Err.find(bootModeStart) != std::string::npos, c.BootLoader) << stopped.Err;
        EXPECT_EQ(stopped.Err.find(inBootLoader) != std::string::npos, c.BootLoader) << stopped.Err;

        const TCliRun info = cli({"info"});
        EXPECT_EQ(info.Err.find(inBootLoader) != std::string::npos, c.BootLoader) << info.Err;
        if (!c.BootLoader) {
            // Nothing reached the regulator: it still runs its firmware.
            EXPECT_EQ(info.Code, 0) << info.Err;
            EXPECT_NE(info.Out.find("firmware version: N 1.6"), std::string::npos) << info.Out;
            continue;
        }
        EXPECT_EQ(info.Code, 1) << info.Out << info.Err;
        const TCliRun read = cli({"read", "-o", folder + "zeros.gvz"});
        EXPECT_EQ(read.Code, 1) << read.Err;
        EXPECT_FALSE(std::filesystem::exists(folder + "zeros.gvz"));
        // Running the update again recovers it.
        const TCliRun again = cli({"firmware", image});
        EXPECT_EQ(again.Code, 0) << again.Err;
        EXPECT_EQ(again.Out, "firmware version: N 1.7\n");
        EXPECT_EQ(cli({"info"}).Code, 0);
    }
}

} // namespace
