// Command lines trellion-cli cannot mean are refused with a message saying what there is, before
// any regulator is talked to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliProcess.h"

namespace {

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

TEST(CliRefusals, WhatCannotBeMeantIsRefused) {
    const std::string folder = FreshFolder("refusals");
    const std::string bin = CLI_TEST_BIN_DIR;
    const struct {
        std::vector<std::string> Args;
        const char* Sim;
        int Code;
        std::string Says; // on standard error, or standard output for a success
    } cases[] = {
        // The FTDI driver's port is the number of a device that is there.
        {{"--simulate", "--port", "5", "info"}, "timing=off,devices=2", 2, "--port 0 to --port 1"},
        {{"--simulate", "--port", "abc", "info"}, "timing=off,devices=2", 2, "is a device number"},
        {{"--simulate", "--port", "0", "info"}, "timing=off,devices=0", 2, "no FTDI device is attached"},
        {{"--simulate", "--port", "1", "info"}, "timing=off,devices=2", 0, "SN:SIMREG2"},
        // Without a port the serial driver looks for a USB-serial converter only.
        {{"--driver", "serial", "info"}, "", 1, "no USB-serial port found"},
        {{"--simulate", "--driver", "serial", "info"}, "timing=off", 2, "FTDI driver only"},
        {{"--simulate", "info", "--count", "3"}, "timing=off", 2, "info does not use --count"},
        {{"--simulate", "read", "-o", folder + "a.gvz", "-o", folder + "b.gvz"}, "timing=off", 2, "given twice"},
        // A language is a file of the program folder, named by its key.
        {{"--simulate", "--lang", "nosuch", "info"}, "timing=off", 2, "looked for " + bin + "/nosuch.xml"},
        {{"--simulate", "--lang", "../bin/english", "info"}, "timing=off", 2, "not \"../bin/english\""},
        {{"--lang", "/tmp/english", "defaults", "-o", folder + "c.gvz"}, "", 2, "not \"/tmp/english\""},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCli(c.Args, c.Sim);
        std::string line;
        for (const std::string& a : c.Args)
            line += a + " ";
        EXPECT_EQ(run.Code, c.Code) << line << "\n" << run.Err;
        EXPECT_TRUE(Contains(c.Code == 0 ? run.Out : run.Err, c.Says)) << line << "\n" << run.Out << run.Err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
