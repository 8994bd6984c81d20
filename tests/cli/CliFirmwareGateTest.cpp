// The firmware gate as trellion-cli applies it to every command, and firmware images the device
// could not address: refused before the regulator is put into its boot loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTexts.h"
#include "CliProcess.h"
#include "ComKernelTexts.h"
#include "FirmwareTexts.h"
#include "FirmwareWriter.h"

namespace {

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

TEST(CliFirmwareGate, EveryCommandFollowsTheGate) {
    const std::string folder = FreshFolder("gate-table");
    const std::string fw = CLI_TEST_FIRMWARE_DIR;
    // A configuration file to compare and write, read from a compatible regulator.
    const std::string config = folder + "config.gvz";
    ASSERT_EQ(RunCli({"--simulate", "read", "-o", config}).Code, 0);
    const std::string device = MsgErrIncompatibleDevice.Get();
    const std::string version = MsgErrIncompatibleFirmware.Get().substr(0, 20);
    const std::string bootMode = MsgKernelBootModeStart.Get();
    const struct {
        const char* Firmware; // the regulator's type and version
        std::vector<std::string> Args;
        int Code;
        std::string Says;
    } cases[] = {
        // Another device type: only info runs, and it fails.
        {"XB16", {"info"}, 1, device},
        {"XB16", {"read", "-o", folder + "xb.gvz"}, 1, device},
        {"XB16", {"diff", config}, 1, device},
        {"XB16", {"write", config, "--yes"}, 1, device},
        {"XB16", {"test", "1", "on"}, 1, device},
        {"XB16", {"firmware", fw + "/firmware_nb17.kvz"}, 1, device},
        // An incompatible version: info reports it; reading, writing and tests are refused.
        {"NA16", {"info"}, 1, version},
        {"NA16", {"diff", config}, 1, version},
        {"NA16", {"write", config, "--yes"}, 1, version},
        // An update is how it is mended; an update to an incompatible version is not a success.
        {"NA16", {"firmware", fw + "/firmware_nb17.kvz"}, 0, "N 1.7"},
        {"NB16", {"firmware", fw + "/firmware_nc17.kvz"}, 1, version},
        {"NC17", {"info"}, 1, version},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--simulate", "-v"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliRun run = RunCli(args, std::string("timing=off,fw=") + c.Firmware);
        const std::string name = std::string(c.Firmware) + " " + c.Args[0];
        EXPECT_EQ(run.Code, c.Code) << name << "\n" << run.Err;
        EXPECT_TRUE(Contains(run.Out + run.Err, c.Says)) << name << "\n" << run.Out << run.Err;
        // Nothing of another device, and no configuration of a locked one, is shown.
        if (c.Code != 0 && c.Args[0] != "info" && c.Args[0] != "firmware")
            EXPECT_EQ(run.Out, "") << name;
        // Another device is never put into its boot loader.
        if (std::string(c.Firmware) == "XB16")
            EXPECT_FALSE(Contains(run.Err, bootMode)) << name << "\n" << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "xb.gvz"));
}

TEST(CliFirmwareGate, ImagesBeyondTheAddressWidthAreRefusedBeforeBootMode) {
    const std::string folder = FreshFolder("gate-address");
    for (const uint32_t address : {0x01000100u, 0xFF000100u}) {
        const std::string file = folder + "far.hex";
        WriteText(file, FormatIntelHex({{address, TDynBytes(64, 0x5A)}}));
        const TCliRun run = RunCli({"--simulate", "-v", "firmware", file});
        EXPECT_EQ(run.Code, 2) << std::hex << address << "\n" << run.Err;
        EXPECT_TRUE(Contains(run.Err, FormatMsg(MsgFirmwareIntegrity.Get(), file))) << run.Err;
        EXPECT_FALSE(Contains(run.Err, MsgKernelBootModeStart.Get())) << run.Err;
    }
}

} // namespace
