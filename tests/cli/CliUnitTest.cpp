// The command line and the JSON texts of trellion-cli.
#include <gtest/gtest.h>

#include "CliOptions.h"
#include "Console.h"

namespace {

// Each case is a whole argument list without the program name, and whether ParseCliOptions should
// accept it. The refusals cover a missing command or file, a value the command cannot use (test 5,
// maybe, count 0, duration 0 or x), an option left without its value, another command's options, a
// value given twice, --quiet with --verbose, and --simulate with any driver but ferrolink.
TEST(CliOptions, CommandLines) {
    struct TCase {
        std::vector<std::string> Args;
        bool Valid;
    } cases[] = {
        {{"info"}, true},
        {{"--simulate", "--json", "watch", "--count", "5"}, true},
        {{"read", "-o", "a.gvz"}, true},
        {{"write", "a.gvz", "--yes", "--driver", "x.so", "--driver-settings", "s.xml", "--lang", "english"}, true},
        {{"test", "4", "off"}, true},
        {{"--driver", "serial", "--port", "/dev/ttyUSB0", "info"}, true},
        {{"--version"}, true},                   // no command needed
        {{}, false},
        {{"frobnicate"}, false},
        {{"read"}, false},                       // no -o
        {{"defaults", "x.gvz"}, false},          // the file goes with -o
        {{"diff"}, false},
        {{"test", "5", "on"}, false},
        {{"test", "1", "maybe"}, false},
        {{"watch", "--count", "0"}, false},
        {{"watch", "--count", "x"}, false},
        {{"info", "--driver"}, false},           // option without its value
        {{"info", "--port"}, false},
        {{"info", "--bogus"}, false},
        {{"--quiet", "--verbose", "info"}, false},
        {{"watch", "--csv", "--count", "2"}, true},
        {{"record", "a.csv"}, true},
        {{"record", "a.csv", "--duration", "2.5"}, true},
        {{"record"}, false},                     // no file
        {{"record", "a.csv", "--duration", "0"}, false},
        {{"record", "a.csv", "--duration", "x"}, false},
        {{"watch", "--duration", "3"}, false},   // an option of record
        {{"info", "--csv"}, false},              // an option of watch
        {{"watch", "--csv", "--json"}, false},
        // An option the command would not use, or a value given twice, is refused.
        {{"info", "--count", "3"}, false},
        {{"read", "-o", "a.gvz", "-o", "b.gvz"}, false},
        {{"--port", "0", "--port", "1", "info"}, false},
        {{"diff", "a.gvz", "--yes"}, false},
        {{"test", "1", "on", "--json"}, false},
        {{"--simulate", "defaults", "-o", "a.gvz"}, false},
        {{"--port", "0", "defaults", "-o", "a.gvz"}, false},
        {{"--lang", "english", "-q", "defaults", "-o", "a.gvz"}, true},
        // The simulated regulator sits behind the FTDI driver only.
        {{"--simulate", "--driver", "serial", "info"}, false},
        {{"--simulate", "--driver", "x.so", "info"}, false},
        {{"--simulate", "--driver", "ferrolink", "info"}, true},
        {{"record", "a.csv", "--count", "3"}, false},
    };
    for (const TCase& c : cases) {
        // A fresh options object and error text for each case, so nothing from an earlier parse
        // carries over into this one.
        TCliOptions options;
        std::string error;
        const bool valid = ParseCliOptions(c.Args, options, error);
        std::string line;
        for (const auto& a : c.Args)
            line += a + " ";
        // Together with the next check, this demands that every refusal leaves a message in error
        // and every acceptance leaves it empty; the joined line names the failing case.
        EXPECT_EQ(valid, c.Valid) << line << error;
        EXPECT_EQ(error.empty(), c.Valid) << line;
    }
    TCliOptions options;
    std::string error;
    // Options are accepted on either side of the command: --simulate after watch's own --count 7
    // still sets Simulate, and ferrolink lands in DriverPath as given.
    ASSERT_TRUE(ParseCliOptions({"--driver", "ferrolink", "watch", "--count", "7", "--simulate"}, options, error));
    EXPECT_EQ(options.DriverPath, "ferrolink");
    EXPECT_EQ(options.Command, "watch");
    EXPECT_EQ(options.Count, 7);
    EXPECT_TRUE(options.Simulate);
    // The same options object is reused: --help parses without a command and leaves Version false,
    // then --version sets it.
    EXPECT_TRUE(ParseCliOptions({"--help"}, options, error));
    EXPECT_FALSE(options.Version);
    EXPECT_TRUE(ParseCliOptions({"--version"}, options, error));
    EXPECT_TRUE(options.Version);
}

TEST(CliJson, StringsAreEscaped) {
    EXPECT_EQ(JsonString("Připojeno."), "\"Připojeno.\"");
    EXPECT_EQ(JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(JsonString(std::string("\0x", 2)), "\"\\u0000x\"");
}

} // namespace
