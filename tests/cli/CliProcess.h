#pragma once
// Runs the built trellion-cli as a separate process, as a script would, and captures what it
// prints and its exit code. Each test gets a folder of its own for files.

#include <string>
#include <vector>

struct TCliRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

// The executable in TRELLION_BIN_DIR (set by the test environment) or CLI_TEST_BIN_DIR.
std::string CliPath();

// Runs the CLI with AArgs; ASimOptions becomes TRELLION_SIM, AExtraEnv is "NAME=value" pairs.
// Standard input is empty (not a terminal). Unless AExtraEnv says otherwise the run has the
// built-in (Czech) texts and a home folder shared by the test program's runs. AStdout, when
// given, is the shell's redirection of standard output instead of capturing it (">/dev/full",
// ">&-"). A run that hangs is killed after five minutes (exit code -1).
TCliRun RunCli(const std::vector<std::string>& AArgs, const std::string& ASimOptions = "timing=off",
               const std::vector<std::string>& AExtraEnv = {}, const std::string& AStdout = {});

// A run in the background, for stopping it with a signal on the way.
class TCliProcess {
public:
    TCliProcess(const std::vector<std::string>& AArgs, const std::string& ASimOptions);
    // Sends SIGKILL to a process still running, so a failing test leaves nothing behind.
    ~TCliProcess();
    TCliProcess(const TCliProcess&) = delete;
    TCliProcess& operator=(const TCliProcess&) = delete;

    // What it has written to standard error so far.
    std::string Err() const;
    void Signal(int ASignal);
    // Waits for the end and collects the run.
    TCliRun Wait();

private:
    std::string FFolder;
    int FPid = -1;
};

// "HOME=...", "XDG_CONFIG_HOME=..." and "XDG_DOCUMENTS_DIR=..." for a home folder AHome (ending with "/") whose documents
// folder is AHome/Documents, created with it.
std::vector<std::string> HomeEnvironment(const std::string& AHome);
// Where the program keeps its backups under such a home.
std::string BackupFolderIn(const std::string& AHome);

// A fresh empty folder for one test, ending with "/".
std::string FreshFolder(const std::string& AName);

std::string ReadText(const std::string& AFileName);
void WriteText(const std::string& AFileName, const std::string& AText);
// ALines split at line feeds, carriage returns removed.
std::vector<std::string> Lines(const std::string& AText);
