/*
 * Parses trellion-cli's arguments into TCliOptions and builds its help text. ParseCliOptions first
 * walks every argument, setting flags, taking values and noting which table options appeared. Only
 * after that does it look up the command's shape. It then refuses a wrong argument count, bad test
 * arguments, conflicting flags and any option the command's bits do not list. DriverLibraryPath
 * turns a --driver value into a library path, and the help is assembled once from fixed text, the
 * exit-code table and the measured-value columns.
 */
#include "CliOptions.h"

#include <cstdlib>
#include <set>

#include "DataItemList.h"
#include "DynLib.h"
#include "Folders.h"
#include "MeasurementColumns.h"
#include "VariableMap.h"

namespace {

// Accepts only plain decimal digits, with no sign or spaces, and at most nine of them, so the
// largest, 999999999, still fits an int for atoi. Leading zeros pass ("007" gives 7), and "0" is
// refused by the final test.
bool ParseCount(const std::string& AText, int& ACount) {
    if (AText.empty() || AText.size() > 9)
        return false;
    for (char c : AText)
        if (c < '0' || c > '9')
            return false;
    ACount = std::atoi(AText.c_str());
    return ACount > 0;
}

// strtod must consume the whole text, so "10s" is refused while "2.5" or "1e3" pass. The upper
// bound is 366 days, 31,622,400 seconds, which also turns away "inf"; "nan" fails the comparisons.
bool ParseSeconds(const std::string& AText, double& ASeconds) {
    char* end = nullptr;
    ASeconds = std::strtod(AText.c_str(), &end);
    // At most a year: a number a clock can count down.
    return !AText.empty() && end && *end == '\0' && ASeconds > 0 && ASeconds <= 366.0 * 24 * 3600;
}

// Options that only some commands use; an option a command would ignore is refused, so that a
// script never believes it asked for something that did not happen.
enum TOptionUse : unsigned {
    // A command's Uses and an option's Use are tested with &, so each value is a distinct power of
    // two.
    ouCount = 1,     // --count
    ouOutput = 2,    // -o
    ouYes = 4,       // --yes
    ouJson = 8,      // --json
    // One bit stands for all five device options, so a command accepts either all of them or none.
    ouDevice = 16,   // --simulate, --driver, --port, --driver-settings, --protocol-settings
    ouCsv = 32,      // --csv
    ouDuration = 64, // --duration
    ouNoBackup = 128,     // --no-backup
    ouVerifyStored = 256, // --verify-stored
};

// One row per command: the exact number of positional arguments it must receive and the option
// bits it accepts.
struct TCommandShape {
    const char* Name;
    int Positional; // arguments besides the options
    unsigned Uses;  // TOptionUse
};

// Looked up by name after parsing; a name absent here is refused as an unknown command before
// anything runs.
constexpr TCommandShape Commands[] = {
    {"info", 0, ouJson | ouDevice},
    {"watch", 0, ouCount | ouJson | ouCsv | ouDevice},
    {"read", 0, ouOutput | ouDevice},
    {"diff", 1, ouJson | ouDevice},
    {"write", 1, ouYes | ouJson | ouNoBackup | ouVerifyStored | ouDevice},
    {"test", 2, ouDevice},
    {"firmware", 1, ouNoBackup | ouDevice},
    {"defaults", 0, ouOutput},
    {"record", 1, ouDuration | ouDevice},
    {"backups", 0, ouJson},
    {"restore", 1, ouYes | ouJson | ouNoBackup | ouVerifyStored | ouDevice},
    {"doctor", 0, ouJson | ouDevice},
};

// One row per recognised option, used both to catch a repeated value option and to refuse an
// option the chosen command does not use.
struct TOptionName {
    const char* Long;
    const char* Short; // nullptr: none
    // 0 exempts the option from the command check, so --help, --quiet, --verbose and --lang go
    // with any command.
    unsigned Use;      // 0: every command uses it
    bool Value;        // takes the next argument
};

// --version has no row here, so it is checked neither for repeats nor against the command; the
// parse loop still handles it.
constexpr TOptionName Options[] = {
    {"--help", "-h", 0, false},
    {"--simulate", nullptr, ouDevice, false},
    {"--json", nullptr, ouJson, false},
    {"--csv", nullptr, ouCsv, false},
    {"--duration", nullptr, ouDuration, true},
    {"--quiet", "-q", 0, false},
    {"--verbose", "-v", 0, false},
    {"--yes", "-y", ouYes, false},
    {"--driver", nullptr, ouDevice, true},
    {"--port", nullptr, ouDevice, true},
    {"--driver-settings", nullptr, ouDevice, true},
    {"--protocol-settings", nullptr, ouDevice, true},
    {"--no-backup", nullptr, ouNoBackup, false},
    {"--verify-stored", nullptr, ouVerifyStored, false},
    {"--lang", nullptr, 0, true},
    {"--output", "-o", ouOutput, true},
    {"--count", nullptr, ouCount, true},
};

// Matches either spelling, so "-o" and "--output" return the same row and count as one option when
// repeated.
const TOptionName* FindOption(const std::string& AText) {
    for (const TOptionName& o : Options)
        if (AText == o.Long || (o.Short && AText == o.Short))
            return &o;
    return nullptr;
}

} // namespace

// Returns false with one message in AError at the first problem, leaving AOptions possibly part
// filled. Options and positional words may be mixed in any order.
bool ParseCliOptions(const std::vector<std::string>& AArgs, TCliOptions& AOptions, std::string& AError) {
    // Global options may stand anywhere; each takes its value from the next argument.
    auto value = [&](size_t& i, std::string& ATarget) {
        // A value option given as the last argument has nothing to take; for example "read -o"
        // ends here with "option -o needs a value".
        if (i + 1 >= AArgs.size()) {
            AError = "option " + AArgs[i] + " needs a value";
            return false;
        }
        // The next argument becomes the value whatever it looks like, so "-o --json" sets Output
        // to "--json" and the loop steps past it.
        ATarget = AArgs[++i];
        return true;
    };
    // Holds pointers into Options, so both spellings land on one entry; kept past the loop to
    // check each given option against the command's bits.
    std::set<const TOptionName*> given;
    for (size_t i = 0; i < AArgs.size(); ++i) {
        const std::string& a = AArgs[i];
        // Only options that take a value are refused when repeated; a second --json or -q simply
        // sets the flag again.
        if (const TOptionName* option = FindOption(a); option && option->Value && !given.insert(option).second) {
            AError = std::string(option->Long) + " given twice";
            return false;
        } else if (option) {
            given.insert(option);
        }
        if (a == "--help" || a == "-h") {
            AOptions.Help = true;
        } else if (a == "--version") {
            AOptions.Version = true;
        } else if (a == "--simulate") {
            AOptions.Simulate = true;
        } else if (a == "--json") {
            AOptions.Json = true;
        } else if (a == "--csv") {
            AOptions.Csv = true;
        } else if (a == "--duration") {
            std::string text;
            if (!value(i, text))
                return false;
            if (!ParseSeconds(text, AOptions.Duration)) {
                AError = "--duration needs a number of seconds above 0, not \"" + text + "\"";
                return false;
            }
        } else if (a == "--quiet" || a == "-q") {
            AOptions.Quiet = true;
        } else if (a == "--verbose" || a == "-v") {
            AOptions.Verbose = true;
        } else if (a == "--yes" || a == "-y") {
            AOptions.Yes = true;
        } else if (a == "--no-backup") {
            AOptions.NoBackup = true;
        } else if (a == "--verify-stored") {
            AOptions.VerifyStored = true;
        } else if (a == "--driver") {
            if (!value(i, AOptions.DriverPath))
                return false;
        } else if (a == "--port") {
            if (!value(i, AOptions.Port))
                return false;
        } else if (a == "--driver-settings") {
            if (!value(i, AOptions.DriverSettings))
                return false;
        } else if (a == "--protocol-settings") {
            if (!value(i, AOptions.ProtocolSettings))
                return false;
        } else if (a == "--lang") {
            if (!value(i, AOptions.Language))
                return false;
        } else if (a == "-o" || a == "--output") {
            if (!value(i, AOptions.Output))
                return false;
        } else if (a == "--count") {
            std::string text;
            if (!value(i, text))
                return false;
            if (!ParseCount(text, AOptions.Count)) {
                AError = "--count needs a whole number above 0, not \"" + text + "\"";
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // Any other word starting with "-" is refused; a lone "-" has size 1 and falls through
            // as a command or positional argument.
            AError = "unknown option " + a;
            return false;
        } else if (AOptions.Command.empty()) {
            // The first word that is not an option names the command, and every later one is a
            // positional argument, wherever it stands.
            AOptions.Command = a;
        } else {
            AOptions.Args.push_back(a);
        }
    }
    // Help and version skip every check below, so --help needs no command; errors found in the
    // loop, such as an unknown option, have already failed.
    if (AOptions.Help || AOptions.Version)
        return true;
    if (AOptions.Command.empty()) {
        AError = "no command given";
        return false;
    }
    const TCommandShape* shape = nullptr;
    for (const TCommandShape& c : Commands)
        if (AOptions.Command == c.Name)
            shape = &c;
    if (!shape) {
        AError = "unknown command " + AOptions.Command;
        return false;
    }
    // The count must match exactly: "diff" without a file and "info extra" both fail here, naming
    // the expected number.
    if (static_cast<int>(AOptions.Args.size()) != shape->Positional) {
        AError = AOptions.Command + " takes " + std::to_string(shape->Positional) + " argument(s)";
        return false;
    }
    if ((AOptions.Command == "read" || AOptions.Command == "defaults") && AOptions.Output.empty()) {
        AError = AOptions.Command + " needs -o FILE.gvz";
        return false;
    }
    // Indexing two arguments is in range because the count check above requires exactly two for
    // test. "test 5 on", "test 01 on" and "test 1 yes" all fail.
    if (AOptions.Command == "test") {
        const std::string& output = AOptions.Args[0];
        const std::string& state = AOptions.Args[1];
        if (output.size() != 1 || output[0] < '1' || output[0] > '4') {
            AError = "test: OUTPUT is 1, 2, 3 or 4";
            return false;
        }
        if (state != "on" && state != "off") {
            AError = "test: the state is on or off";
            return false;
        }
    }
    if (AOptions.Csv && AOptions.Json) {
        AError = "--csv and --json exclude each other";
        return false;
    }
    // These run before the generic option check, so --csv or --duration on the wrong command get a
    // message naming the command they belong to.
    if (AOptions.Csv && AOptions.Command != "watch") {
        AError = "--csv is an option of watch";
        return false;
    }
    if (AOptions.Duration > 0 && AOptions.Command != "record") {
        AError = "--duration is an option of record";
        return false;
    }
    if (AOptions.Quiet && AOptions.Verbose) {
        AError = "--quiet and --verbose exclude each other";
        return false;
    }
    // Every option seen, flag or value, is checked. For example "backups --simulate" fails with
    // "backups does not use --simulate", since backups has only the JSON bit.
    for (const TOptionName* option : given)
        if (option->Use && !(shape->Uses & option->Use)) {
            AError = AOptions.Command + " does not use " + option->Long;
            return false;
        }
    // An empty --driver and "ferrolink" both select the FTDI plug-in, as in DriverLibraryPath, so
    // only those go with --simulate.
    if (AOptions.Simulate && !AOptions.DriverPath.empty() && AOptions.DriverPath != "ferrolink") {
        // The simulated regulator sits behind the FTDI driver's converter library only.
        AError = "--simulate works with the FTDI driver only, not with --driver " + AOptions.DriverPath +
                 " (trellion-sim-pty serves the simulated regulator to the serial-port driver)";
        return false;
    }
    return true;
}

// "ferrolink" and "serial" name the bundled plug-ins and resolve to the platform's library file
// name in APluginFolder; an empty name also gives ferrolink.
std::string DriverLibraryPath(const std::string& ADriver, const std::string& APluginFolder) {
    if (ADriver.empty() || ADriver == "ferrolink")
        return JoinPath(APluginFolder, LibFileName("ferrolink"));
    if (ADriver == "serial")
        return JoinPath(APluginFolder, LibFileName("serialdrv"));
    // Any other value is returned unchanged and used as a path, relative or absolute, without
    // being joined to the plug-in folder.
    return ADriver;
}

namespace {

// The measured values with their units, as JSON keys and CSV columns.
std::string MeasuredValuesHelp() {
    // The list is built from a fresh variable map through MeasurementColumns, so it follows
    // whatever columns that yields rather than a fixed text.
    TDataItemList items;
    BuildVariableMap(items);
    std::string text;
    std::string line = " ";
    const std::vector<TMeasurementColumn> columns = MeasurementColumns(items);
    for (const TMeasurementColumn& c : columns) {
        // Every entry but the last ends in a comma; the last is recognised by comparing the
        // address of c with the vector's final element.
        const std::string entry = " " + ColumnHeading(c) + (&c == &columns.back() ? "" : ",");
        // Wraps before a line would pass 94 characters. A line of 80 plus a 15-character entry
        // would reach 95, so the 80 are written and the entry starts a new line. Each line thus
        // begins with two spaces: the line's own and the entry's.
        if (line.size() + entry.size() > 94) {
            text += line + "\n";
            line = " ";
        }
        line += entry;
    }
    return text + line + "\n";
}

// Declared ahead because CliHelpText uses them before their definitions further down.
const char* HelpBody();
const char* HelpEnd();

// The exit code table, its lines indented under the text.
std::string ExitCodesHelp() {
    std::string help;
    for (const TCliExitText& e : CliExitCodes) {
        std::string text = e.Text;
        // Each newline becomes a newline and five spaces, lining continuation text up under the
        // text after "  N  ". The search resumes 6 characters on, past what was inserted, so the
        // inserted spaces are never matched again.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 6))
            text.replace(at, 1, "\n     ");
        help += "  " + std::to_string(e.Code) + "  " + text + "\n";
    }
    return help;
}

} // namespace

// The order here is the order of the help's exit-code table; newlines in a Text are indented by
// ExitCodesHelp.
const TCliExitText CliExitCodes[5] = {
    {ceOk, "success"},
    {ceDevice, "communication or device failure (no answer, failed or unconfirmed write or download,\n"
               "incompatible device or firmware, a regulator in its boot loader, interrupted by\n"
               "Ctrl+C except in watch and record)"},
    {ceUsage, "usage error or an invalid file; write or restore without --yes and without a terminal"},
    {ceVerify, "differences: diff found some, or the read-back after a write differs from what was\n"
               "written (every differing item listed)"},
    {ceFile, "a file cannot be written for a reason other than its content (the backup before a\n"
             "write, a saved configuration or record: a full disk, no permission, a missing folder,\n"
             "a FIFO, device or folder under the name), or standard output cannot be written\n"
             "(closed, full, its reader gone)"},
};

const char* CliHelpText() {
    // Built on the first call and kept in a static, so the returned pointer stays valid for the
    // rest of the program and the variable map is built only once.
    static const std::string text = std::string(HelpBody()) + ExitCodesHelp() + HelpEnd() + R"(
Measured values (watch --json keys and --csv/record columns; [unit] after the name, energy
in Wh from the regulator's watt-second counters; flags 0 or 1, Errors the bit set):
)" + MeasuredValuesHelp();
    return text.c_str();
}

namespace {

// Ends with the "Exit codes:" heading, which the table from ExitCodesHelp follows directly.
const char* HelpBody() {
    return R"(Usage: trellion-cli [OPTIONS] COMMAND [ARGUMENTS]

Configures and monitors a Gravon regulator without a window, by the same rules as the
Trellion program (same texts, firmware gate, write sequence and configuration files).

Options:
  --simulate               use the built-in simulated regulator (loads the simulated USB
                           converter installed with the program, or from TRELLION_SIM_DIR)
  --driver ferrolink|serial|PATH
                           driver plug-in to use: the bundled FTDI USB driver (default), the
                           bundled serial-port driver (/dev/ttyUSB0, COM3, a pseudo-terminal),
                           or a plug-in library by path
  --port NAME              the port: a port name for the serial-port driver ("/dev/ttyUSB0";
                           without it the first USB-serial port), the number from 0 of an
                           attached device for the FTDI driver; applied after --driver-settings
  --driver-settings FILE.xml
                           driver settings document used as the driver's defaults (device,
                           baud rate, timeouts), as the driver's settings dialog saves them
  --protocol-settings FILE.xml
                           protocol settings document (check kind, address width, message
                           size, delays), as the program's protocol dialog keeps them, for a
                           regulator set to another check
  --lang KEY               language of the messages: the language file KEY.xml installed with
                           the program ("english", "german", ...; "czech" for the built-in
                           texts); without it the user's language decides, as in the program
                           (LC_ALL, LC_MESSAGES, LANG: Czech keeps the built-in texts)
  --json                   machine-readable output (info, watch, diff, write, doctor)
  --csv                    watch: the measured values as CSV (the format of record)
  --quiet, -q              print results only (errors still go to standard error)
  --verbose, -v            also print the communication thread's information messages
  --help, -h               this text
  --version                the program's version

Commands:
  info                     connect, print firmware type and version, the connection state,
                           the driver's connection text (the device) and the regulator's time
  watch [--count N] [--csv]
                           print the live measurements: a refreshing table on a terminal, one
                           line each time they change otherwise; N updates (lines), then exit;
                           without --count until Ctrl+C (exit code 0). With --json or --csv one
                           line per complete pass over the measured values, the first only once
                           every value has been read: --json one JSON object per line, "time"
                           and each value below as a number in its unit; --csv the format of
                           record (a header line, then rows)
  record FILE.csv [--duration SECONDS]
                           record the measured values into FILE.csv until SECONDS have passed
                           or until Ctrl+C (exit code 0): a header row "time,PowerL1 [W],...",
                           then one row per complete pass, every column filled; no rows while
                           the connection is lost. Each row is written whole as it comes, so
                           even a killed recording keeps every row but the one being read
  read -o FILE.gvz         read the whole configuration and save it as a configuration file
  diff FILE.gvz            read the regulator's configuration and list every parameter whose
                           shown value differs from the file, one per line as
                           "TITLE: REGULATOR-VALUE -> FILE-VALUE" (compared as the texts the
                           program shows; nothing printed when equal; with --json one object
                           {"TITLE":{"regulator":..,"file":..}, ...}); exit code 3 when there
                           are differences, 0 when there are none
  write FILE.gvz [--yes] [--no-backup] [--verify-stored]
                           load the file, check the output priorities, list the differences,
                           ask on a terminal (without a terminal --yes is required), save the
                           regulator's configuration as a backup, run the write sequence, read
                           the configuration back and verify every parameter written; with
                           --verify-stored restart the regulator and verify once more
  backups                  list the automatic backups, newest first: time, firmware, device, file
  restore BACKUP [--yes]   write a backup back (a file name from "backups" or a path), as write
  test OUTPUT on|off       switch the output test of output 1..4 on or off
  firmware FILE [--no-backup]
                           firmware update from a .kvz container, Intel HEX .hex or S-record
                           .s19 file, with a progress bar; the configuration is read and saved
                           as a backup first when the firmware lets it be read
  defaults -o FILE.gvz     save the default configuration (no regulator needed)
  doctor                   why it does not connect, and how well it talks: driver plug-ins,
                           devices, permission, conflicts, latency, connecting (finding a
                           regulator set to another speed or check), clock; each ok, warning or
                           failure with its fix (exit code 1 when any check failed). It only
                           reads from the regulator

Before every write, restore and firmware update the regulator's configuration is saved in
the "backups" folder of the program's settings folder as YYYYMMDD-HHMMSS_FIRMWARE_DEVICE.gvz
(the newest 200 are kept); a backup that cannot be saved stops the command (exit code 4).
When a write does not end with a confirmed commit, the configuration is read back and the
regulator's state is told: unchanged; new values in working memory only (lost at its next
restart); or matching the new configuration with the commit unconfirmed (exit code 1).

Messages of the communication thread go to standard error with their severity. The clock
command items (TimeSet, TimeSyncSet, TimeSyncPC, Reset) are one-shot commands to the regulator;
diff and the read-back after a write leave them out.

Times in --json and CSV are ISO 8601 local times with milliseconds and the UTC offset
("2026-12-13T09:41:07.123+01:00"), the time of the pass's last reading; numbers use "."
as decimal separator.

Exit codes:
)";
}

// Starts with a blank line that separates it from the exit-code table above it.
const char* HelpEnd() {
    return R"(
Environment:
  TRELLION_SIM          options of the simulated regulator (see the simulator's README)
  TRELLION_SIM_DIR      folder of the simulated USB converter library
  TRELLION_CLI_TIMEOUT  seconds to wait for the regulator to connect and answer (default 15)

Examples:
  trellion-cli --simulate info                     the simulated regulator's firmware and clock
  trellion-cli --simulate read -o backup.gvz       save its configuration
  trellion-cli --simulate write backup.gvz --yes   write it back and verify it
  trellion-cli backups                             the automatic backups, newest first
  trellion-cli --simulate restore 20261213-091005_NB16_SIMREG1.gvz --yes  write one back
  trellion-cli --simulate --json watch --count 5   five updates of the live values as JSON
  trellion-cli --simulate record morning.csv --duration 3600  an hour of values as CSV
  trellion-cli --driver serial --port /dev/ttyUSB0 doctor  why a regulator does not answer
)";
}

} // namespace
