// trellion-cli: the configuration program's functions without a window, for installers and scripts.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CliCommands.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "CliDoctor.h"
#include "CommandLine.h"
#include "ComThreads.h"
#include "Console.h"
#include "ProgramInfo.h"
#include "Synchronize.h"
#include "Terminal.h"

namespace {

int RunCommand(const TCliOptions& AOptions) {
    // Commands that need no regulator.
    if (AOptions.Command == "defaults" || AOptions.Command == "backups") {
        if (const std::string error = ApplyCliLanguage(AOptions.Language, nullptr); !error.empty()) {
            ReportMessage({AOptions.Quiet, AOptions.Verbose}, lgError, error);
            return ceUsage;
        }
        return AOptions.Command == "defaults" ? RunDefaults(AOptions) : RunBackups(AOptions);
    }
    TCliRunner runner(AOptions);
    int code = ceOk;
    if (AOptions.Command == "doctor")
        return RunDoctorCommand(runner, AOptions);
    if (!runner.Open(code))
        return code;
    // Files are checked with the language in force, before the regulator is touched.
    if (const int fileCode = CheckCommandFiles(AOptions); fileCode != ceOk)
        return fileCode;
    using TCommand = int (*)(TCliRunner&, const TCliOptions&);
    static const std::pair<const char*, TCommand> Commands[] = {
        {"info", RunInfo}, {"watch", RunWatch}, {"read", RunRead},         {"diff", RunDiff},
        {"write", RunWrite}, {"test", RunTest},  {"firmware", RunFirmware}, {"record", RunRecord},
        {"restore", RunRestore},
    };
    for (const auto& [name, run] : Commands)
        if (AOptions.Command == name)
            return run(runner, AOptions);
    return ceUsage;
}

// A script must never take results it did not get (an empty diff) for a success.
int WithStdoutChecked(int ACode) {
    const std::string failure = StdoutFailure();
    if (failure.empty())
        return ACode;
    std::fprintf(stderr, "error: cannot write the results to standard output: %s\n", failure.c_str());
    // Success and differences are results; neither reached the reader.
    return ACode == ceOk || ACode == ceVerify ? ceFile : ACode;
}

} // namespace

int main(int argc, char* argv[]) {
    GuardStandardStreams();
    UseUtf8Console();
    SetMainThread();
    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    TCliOptions options;
    std::string error;
    if (!ParseCliOptions(args, options, error)) {
        std::fprintf(stderr, "trellion-cli: %s (see trellion-cli --help)\n", error.c_str());
        return ceUsage;
    }
    if (options.Help) {
        WriteResult(CliHelpText());
        return WithStdoutChecked(ceOk);
    }
    if (options.Version) {
        std::printf("trellion-cli %s\n", VersionText().c_str());
        return ceOk;
    }
    InstallInterruptHandler();
    const int code = RunCommand(options);
    // The registry unloads the driver libraries last, after every thread has stopped.
    FreeComThreads();
    return WithStdoutChecked(code);
}
