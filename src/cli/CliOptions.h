#pragma once
// The command line of trellion-cli: global options, one command and its arguments.

#include <string>
#include <vector>

// Exit codes a script can rely on; CliExitCodes describes each for --help (and the README).
enum TCliExit : int {
    ceOk = 0,
    ceDevice = 1, // communication or device failure (also an interrupted run)
    ceUsage = 2,  // usage error or an invalid file
    ceVerify = 3, // differences: diff found some, or the read-back after a write differs
    ceFile = 4,   // a file (a backup, a saved file) or standard output cannot be written, not for its content
};

struct TCliExitText {
    TCliExit Code;
    const char* Text; // lines of at most 80 columns after the code, joined by "\n"
};
extern const TCliExitText CliExitCodes[5];

struct TCliOptions {
    bool Simulate = false;
    std::string DriverPath;     // "ferrolink", "serial" or a plug-in path; empty: "ferrolink"
    std::string Port;           // the driver's port: a port name, or Ferrolink's device index
    std::string DriverSettings; // a driver settings document to use as the driver's defaults
    std::string ProtocolSettings; // a protocol settings document (check, address width, sizes)
    std::string Language;       // language key; empty keeps the built-in texts
    bool Json = false;
    bool Csv = false;           // watch --csv
    bool Quiet = false;
    bool Verbose = false;
    bool Help = false;
    bool Version = false;

    std::string Command;
    std::vector<std::string> Args; // positional arguments of the command
    std::string Output;            // -o
    int Count = -1;                // watch --count; -1 runs until interrupted
    double Duration = -1;          // record --duration in seconds; -1 runs until interrupted
    bool Yes = false;              // write/restore --yes
    bool NoBackup = false;         // write/restore/firmware without the automatic backup
    bool VerifyStored = false;     // write/restore: restart the regulator and read back again
};

// Fills AOptions; false with AError naming the problem for a command line that cannot run.
bool ParseCliOptions(const std::vector<std::string>& AArgs, TCliOptions& AOptions, std::string& AError);

// The plug-in file --driver names: the bundled FTDI ("ferrolink", also for an empty text) or
// serial-port ("serial") driver in APluginFolder, otherwise ADriver itself as a path.
std::string DriverLibraryPath(const std::string& ADriver, const std::string& APluginFolder);

// The text of --help.
const char* CliHelpText();
