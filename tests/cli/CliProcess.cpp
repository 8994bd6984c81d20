/*
 * Test helpers that run trellion-cli as a child process. RunCli builds a shell command for
 * std::system, with a 300-second kill limit, its own environment and standard output and error
 * sent to files in a fresh folder, then reads those files back. TCliProcess starts the program in
 * the background with posix_spawn, so a test can watch its standard error, signal it and wait for
 * it. Both use DefaultEnvironment, and folders are named by the test process's id, so separate
 * test processes never share them.
 */
#include "CliProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Wraps the text in single quotes; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's turns into 'it'\''s'.
std::string Quote(const std::string& AText) {
    std::string out = "'";
    for (char c : AText)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace

// AHome must end with '/'. The user-dirs file points the documents folder into this home, where
// the CLI puts its backups.
std::vector<std::string> HomeEnvironment(const std::string& AHome) {
    std::filesystem::create_directories(AHome + "Documents");
    std::filesystem::create_directories(AHome + ".config");
    WriteText(AHome + ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    return {"HOME=" + AHome, "XDG_CONFIG_HOME=" + AHome + ".config", "XDG_DOCUMENTS_DIR=" + AHome + "Documents"};
}

std::string BackupFolderIn(const std::string& AHome) { return AHome + "Documents/Kestrova/Trellion M/backups/"; }

namespace {
// Every run gets the built-in texts and a home of the test's own, so that no backup lands in
// the user's folders; a test's own environment comes later and wins.
std::vector<std::string> DefaultEnvironment() {
    // Built once per test process: calling FreshFolder("home") again would wipe the home and its
    // backups between runs.
    static const std::vector<std::string> env = [] {
        std::vector<std::string> e{"LC_ALL=cs_CZ.UTF-8"};
        const std::vector<std::string> home = HomeEnvironment(FreshFolder("home"));
        e.insert(e.end(), home.begin(), home.end());
        return e;
    }();
    return env;
}
} // namespace

std::string CliPath() {
    const char* dir = std::getenv("TRELLION_BIN_DIR");
    // A non-empty TRELLION_BIN_DIR overrides the built-in folder.
    return std::string(dir && *dir ? dir : CLI_TEST_BIN_DIR) + "/trellion-cli";
}

std::string FreshFolder(const std::string& AName) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("trellion-cli-test-" + std::to_string(getpid())) / AName;
    // Whatever an earlier call left under this name is removed, so the folder always starts empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

std::string ReadText(const std::string& AFileName) {
    std::ifstream in(AFileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& AFileName, const std::string& AText) {
    std::ofstream(AFileName, std::ios::binary) << AText;
}

std::vector<std::string> Lines(const std::string& AText) {
    std::vector<std::string> lines;
    std::istringstream in(AText);
    for (std::string line; std::getline(in, line);) {
        // Drops the carriage return of CRLF lines; a last line without a newline is still kept,
        // and empty text gives no lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TCliRun RunCli(const std::vector<std::string>& AArgs, const std::string& ASimOptions,
               const std::vector<std::string>& AExtraEnv, const std::string& AStdout) {
    // Every call empties the same "run" folder, so a run's files hold only that run's output.
    const std::string folder = FreshFolder("run");
    // env applies its assignments in order, so AExtraEnv, added after the defaults, wins over
    // them.
    std::string command = "timeout -s KILL 300 env TRELLION_SIM=" + Quote(ASimOptions);
    for (const std::string& e : DefaultEnvironment())
        command += " " + Quote(e);
    for (const std::string& e : AExtraEnv)
        command += " " + Quote(e);
    command += " " + Quote(CliPath());
    for (const std::string& a : AArgs)
        command += " " + Quote(a);
    // AStdout is a raw shell redirection such as ">&-" and is not quoted; standard input is
    // /dev/null, so no prompt can wait for input.
    command += " " + (AStdout.empty() ? ">" + Quote(folder + "out") : AStdout) + " 2>" + Quote(folder + "err") +
               " </dev/null";
    const int status = std::system(command.c_str());
    TCliRun run;
    // timeout exits with 137 after killing the CLI; that, and any end other than a normal exit,
    // gives Code -1.
    run.Code = WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
    run.Out = ReadText(folder + "out");
    run.Err = ReadText(folder + "err");
    return run;
}

TCliProcess::TCliProcess(const std::vector<std::string>& AArgs, const std::string& ASimOptions)
    : FFolder(FreshFolder("background")) {
    std::vector<std::string> args{CliPath()};
    args.insert(args.end(), AArgs.begin(), AArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Set in this process's own environment and passed on through environ; the default variables
    // stay set here afterwards.
    setenv("TRELLION_SIM", ASimOptions.c_str(), 1);
    for (const std::string& e : DefaultEnvironment()) {
        const size_t eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (FFolder + "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (FFolder + "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // FPid is only set when the spawn succeeds.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        FPid = pid;
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("TRELLION_SIM");
}

TCliProcess::~TCliProcess() {
    // A test that stops before Wait still leaves no running child behind.
    if (FPid > 0) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
}

// Read while the program may still run, so it holds only what was written so far.
std::string TCliProcess::Err() const { return ReadText(FFolder + "err"); }

void TCliProcess::Signal(int ASignal) {
    if (FPid > 0)
        ::kill(FPid, ASignal);
}

TCliRun TCliProcess::Wait() {
    TCliRun run;
    int status = 0;
    if (FPid > 0 && ::waitpid(FPid, &status, 0) == FPid)
        run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Cleared so that the destructor does not kill or reap it again.
    FPid = -1;
    run.Out = ReadText(FFolder + "out");
    run.Err = ReadText(FFolder + "err");
    return run;
}
