#pragma once
// A simulated regulator on a pseudo-terminal: runs trellion-sim-pty as its own process, as a user
// would, and knows the terminal it printed.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class TPtyRegulator {
public:
    // AOptions as for --options; AEcho makes the line return every byte it is sent.
    TPtyRegulator(const std::string& AOptions, bool AEcho) {
        const char* bin = std::getenv("TRELLION_BIN_DIR");
        const std::string exe = std::string(bin ? bin : ".") + "/trellion-sim-pty";
        std::vector<std::string> args{exe, "--options", AOptions};
        if (AEcho)
            args.push_back("--echo");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&FPid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The first line is the terminal; a runner that fails to start closes the pipe at once.
        if (FILE* output = ::fdopen(out[0], "r")) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, output)) {
                FPath = line;
                while (!FPath.empty() && (FPath.back() == '\n' || FPath.back() == '\r'))
                    FPath.pop_back();
            }
            std::fclose(output);
        } else {
            ::close(out[0]);
        }
    }
    ~TPtyRegulator() { Stop(); }
    TPtyRegulator(const TPtyRegulator&) = delete;
    TPtyRegulator& operator=(const TPtyRegulator&) = delete;

    // Ends the runner and waits for it: the terminal is gone afterwards.
    void Stop() {
        if (FPid <= 0)
            return;
        ::kill(FPid, SIGTERM);
        int status = 0;
        ::waitpid(FPid, &status, 0);
        FPid = -1;
    }

    const std::string& Path() const { return FPath; }

private:
    pid_t FPid = -1;
    std::string FPath;
};
