// trellion-cli choosing the serial-port driver and its port by name, run as a user runs it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CliOptions.h"
#include "PtyRegulator.h"

namespace {

struct TRun {
    int Code = -1;
    std::string Output; // standard output and standard error together
};

TRun RunCli(const std::string& AArguments) {
    const char* bin = std::getenv("TRELLION_BIN_DIR");
    const std::string command = std::string(bin ? bin : ".") + "/trellion-cli " + AArguments + " 2>&1";
    TRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.Output += buffer;
    const int status = ::pclose(pipe);
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SerialCli, DriverByNameAndPortByName) {
    TPtyRegulator regulator("timing=off", false);
    ASSERT_FALSE(regulator.Path().empty());
    const TRun info = RunCli("--driver serial --port " + regulator.Path() + " info");
    EXPECT_EQ(info.Code, 0) << info.Output;
    EXPECT_NE(info.Output.find("device: " + regulator.Path()), std::string::npos) << info.Output;

    const TRun missing = RunCli("--driver serial --port /dev/tty-trellion-missing info");
    EXPECT_EQ(missing.Code, 1) << missing.Output;
    EXPECT_NE(missing.Output.find("/dev/tty-trellion-missing"), std::string::npos) << missing.Output;
}

TEST(SerialCli, DriverNamesMapToTheBundledLibraries) {
    struct TCase {
        const char* Driver;
        const char* Expected;
    } cases[] = {
        {"", "/opt/t/libferrolink.so"},
        {"ferrolink", "/opt/t/libferrolink.so"},
        {"serial", "/opt/t/libserialdrv.so"},
        {"/usr/lib/own.so", "/usr/lib/own.so"},
        {"serialdrv", "serialdrv"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DriverLibraryPath(c.Driver, "/opt/t"), c.Expected) << c.Driver;
}

} // namespace
