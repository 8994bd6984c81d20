// trellion-cli choosing the serial-port driver and its port by name, run as a user runs it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CliOptions.h"
#include "PtyRegulator.h"

namespace {

// Code stays -1 when popen fails or the process does not end by a normal exit.
struct TRun {
    int Code = -1;
    std::string Output; // standard output and standard error together
};

TRun RunCli(const std::string& AArguments) {
    const char* bin = std::getenv("TRELLION_BIN_DIR");
    // The runner is found in TRELLION_BIN_DIR, or in the current directory when that is unset. The
    // 2>&1 redirection lets error messages reach Output too.
    const std::string command = std::string(bin ? bin : ".") + "/trellion-cli " + AArguments + " 2>&1";
    TRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    // The loop reads to end of file in pieces of up to 255 characters, so longer lines are
    // appended in parts and Output stays complete.
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.Output += buffer;
    // pclose waits for the command and returns its wait status. A process ended by a signal leaves
    // Code at -1.
    const int status = ::pclose(pipe);
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SerialCli, DriverByNameAndPortByName) {
    TPtyRegulator regulator("timing=off", false);
    // An empty path means the regulator's runner did not start or printed no terminal.
    ASSERT_FALSE(regulator.Path().empty());
    const TRun info = RunCli("--driver serial --port " + regulator.Path() + " info");
    EXPECT_EQ(info.Code, 0) << info.Output;
    EXPECT_NE(info.Output.find("device: " + regulator.Path()), std::string::npos) << info.Output;

    // For a port that does not exist, the command must exit with code 1 and name the path it could
    // not use.
    const TRun missing = RunCli("--driver serial --port /dev/tty-trellion-missing info");
    EXPECT_EQ(missing.Code, 1) << missing.Output;
    EXPECT_NE(missing.Output.find("/dev/tty-trellion-missing"), std::string::npos) << missing.Output;
}

TEST(SerialCli, DoctorNamesTheSpeedTheRegulatorAnswersAt) {
    // The regulator answers at 115200 Bd while the driver's default settings say 19200 Bd, so the
    // doctor's connect check fails and the run exits with code 1.
    TPtyRegulator regulator("baud=115200", false);
    ASSERT_FALSE(regulator.Path().empty());
    const TRun text = RunCli("--driver serial --port " + regulator.Path() + " doctor");
    EXPECT_EQ(text.Code, 1) << text.Output;
    EXPECT_NE(text.Output.find("6. Connect: failure - answers at 115200 Bd with CRC-16 type 1; your settings say "
                               "19200 Bd with CRC-16 type 1\n   fix: set the speed to 115200 Bd"),
              std::string::npos)
        << text.Output;

    // At the regulator's speed nothing fails, and JSON carries the same findings.
    const std::string settings = "/tmp/trellion-doctor-" + std::to_string(::getpid()) + ".xml";
    // Baud-rate code 10, which the dialog test shows as 115200 Bd, matches the regulator. The
    // process id in the file name keeps concurrent runs apart.
    std::ofstream(settings) << "<serial_port_driver_configuration><baud_rate>10</baud_rate>"
                               "</serial_port_driver_configuration>";
    const TRun json =
        RunCli("--driver serial --port " + regulator.Path() + " --driver-settings " + settings + " --json doctor");
    // The file is removed before the checks, so a failing expectation leaves nothing behind in
    // /tmp.
    std::remove(settings.c_str());
    EXPECT_EQ(json.Code, 0) << json.Output;
    // rfind from position 0 checks that the output starts with the JSON object.
    EXPECT_EQ(json.Output.rfind("{\"result\":", 0), 0u) << json.Output;
    EXPECT_NE(json.Output.find("{\"check\":\"connect\",\"title\":\"Connect\",\"result\":\"ok\","
                               "\"text\":\"answers at 115200 Bd with CRC-16 type 1; firmware type NB, version N 1.6;"),
              std::string::npos)
        << json.Output;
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
    // An empty name and "ferrolink" map to libferrolink.so in the given directory, and "serial" to
    // libserialdrv.so. A path is kept as given, and any other name passes through unchanged.
    for (const TCase& c : cases)
        EXPECT_EQ(DriverLibraryPath(c.Driver, "/opt/t"), c.Expected) << c.Driver;
}

} // namespace
