// trellion-soak: the program's communication stack against simulated regulators whose replies
// are corrupted, dropped, cut short, answered with wrong codes or late, and which disappear now
// and then, for as long as asked. Two parts run at once, each on its own regulator: the protocol
// part calls the protocol, plug-in and stand-in directly (ProtocolSoak.h); the program part
// drives the program's own session through its communication thread (SessionSoak.h).
// Exit code 0 when every check held, 1 on a violation, 2 when a call hung (watchdog).
//
//   trellion-soak [--seconds N] [--folder DIR] [--seed N] [--part both|protocol|program] [--verbose]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "ProtocolSoak.h"
#include "SessionSoak.h"
#include "SimFtdiControl.h"
#include "SoakDevice.h"
#include "Synchronize.h"

namespace {

struct TSoakOptions {
    int Seconds = 600;
    unsigned Seed = 1;
    std::string Folder = std::filesystem::temp_directory_path().string() + "/trellion-soak";
    bool Protocol = true;
    bool Program = true;
    bool Verbose = false;
};

bool ParseOptions(int argc, char** argv, TSoakOptions& AOptions) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--verbose")
            AOptions.Verbose = true;
        else if (option == "--seconds" && value)
            AOptions.Seconds = std::atoi(argv[++i]);
        else if (option == "--folder" && value)
            AOptions.Folder = argv[++i];
        else if (option == "--seed" && value)
            AOptions.Seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (option == "--part" && value) {
            const std::string part = argv[++i];
            if (part != "both" && part != "protocol" && part != "program")
                return false;
            AOptions.Protocol = part != "program";
            AOptions.Program = part != "protocol";
        } else
            return false;
    }
    return AOptions.Seconds > 0;
}

} // namespace

int main(int argc, char** argv) {
    TSoakOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: trellion-soak [--seconds N] [--folder DIR] [--seed N] "
                             "[--part both|protocol|program] [--verbose]\n");
        return 3;
    }
    std::printf("soak: %d s, seed %u\nsoak: protocol faults %s\nsoak: program faults %s\n", options.Seconds,
                options.Seed, SoakFaultOptions, SoakProgramFaultOptions);
    std::fflush(stdout);
    SetMainThread();
    // Device 0 for the protocol part, device 1 for the program part.
    SimFtdi_Reset();
    auto protocolDevice = MakeSoakDevice(SoakFaultOptions, options.Seed, 0);
    auto programDevice = MakeSoakDevice(SoakProgramFaultOptions, options.Seed + 1, 1);
    SimFtdi_AddDevice(protocolDevice);
    SimFtdi_AddDevice(programDevice);

    long checks = 0, violations = 0;
    std::unique_ptr<TProtocolSoak> protocol;
    std::atomic<bool> protocolDone{!options.Protocol};
    std::thread protocolThread;
    if (options.Protocol) {
        protocol = std::make_unique<TProtocolSoak>(options.Seed, protocolDevice, 0, options.Folder, options.Verbose);
        protocolThread = std::thread([&] {
            protocol->Run(options.Seconds);
            protocolDone = true;
        });
    }
    if (options.Program) {
        TSessionSoak program(options.Seed, programDevice, 1, options.Folder, options.Verbose);
        program.Run(options.Seconds);
        program.Report("result");
        checks += program.Tally().Checks();
        violations += program.Tally().Violations();
    }
    if (protocol) {
        // Keep serving the main thread's queue while the other part finishes its round.
        while (!protocolDone.load()) {
            CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        protocolThread.join();
        protocol->Report("result");
        checks += protocol->Tally().Checks();
        violations += protocol->Tally().Violations();
    }
    std::printf("soak: %ld checks, %ld passed, %ld failed\n", checks, checks - violations, violations);
    return violations == 0 ? 0 : 1;
}
