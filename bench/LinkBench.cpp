// trellion_link_bench [--json FILE] [--cpu-seconds N] [--memory-minutes N] [--only link|program]:
// the performance table. Link figures run the real stack against the simulated regulator in this process; the
// program figures start the trellion executable.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "BenchReport.h"
#include "LinkTrace.h"
#include "ProgramProbe.h"
#include "Synchronize.h"

// Parses the options and gathers the link figures, the program figures or both into one report,
// then prints it and optionally writes it as JSON. Exit codes: 0 when every target is met, 3 when
// one is missed, 2 on a usage error and 1 on a setup or write failure.
int main(int argc, char** argv) {
    std::string json, only;
    int cpuSeconds = 30;
    double memoryMinutes = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json" && i + 1 < argc)
            json = argv[++i];
        else if (arg == "--cpu-seconds" && i + 1 < argc)
            cpuSeconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--memory-minutes" && i + 1 < argc)
            memoryMinutes = std::max(0.1, std::atof(argv[++i]));
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else {
            // Any unknown option, or a known option without its value, ends the run with the usage
            // text before anything is measured.
            std::fprintf(stderr,
                         "usage: %s [--json FILE] [--cpu-seconds N] [--memory-minutes N] [--only link|program]\n",
                         argv[0]);
            return 2;
        }
    }
    // Called first, because the measurements below pump CheckSynchronize on this same thread.
    SetMainThread();
    TBenchReport report;
    // The long memory run goes on beside the other figures.
    TMemoryWatch memory;
    // The memory watch is started only when program figures are taken; with --only link it is
    // never started.
    if (only.empty() || only == "program")
        memory.Start();
    if (only.empty() || only == "link") {
        const std::vector<TBlockSpec> blocks = ProgramReadBlocks();
        // Without read blocks the exchange traces would have nothing to read, so the link run
        // stops here with exit code 1.
        if (blocks.empty()) {
            std::fprintf(stderr, "trellion_link_bench: the program registers no read blocks\n");
            return 1;
        }
        // The 19200 Bd pass wire time from P1 is kept because P10 is judged against it; a failed
        // refresh returns 0, which makes P10 fail.
        const double passWire19200 = MeasureRefresh(report, 19200, "P1", 1.4);
        MeasureRefresh(report, 115200, "P2", 2.5);
        TraceExchanges(report, blocks, 19200);
        TraceExchanges(report, blocks, 115200);
        MeasureFirmware(report, 19200, "P3", 1.15);
        MeasureConnect(report, passWire19200);
        MeasureConfigWrite(report);
        MeasureFirmware(report, 115200, "P12", 1.15);
        memory.Sample();
    }
    if (only.empty() || only == "program") {
        // The folder of this executable, resolved through /proc/self/exe, is handed to
        // MeasureTick.
        const std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
        MeasureTick(report, folder);
        memory.Sample();
        MeasureProgram(report, cpuSeconds);
        memory.Sample();
        MeasureHexDecoding(report);
        memory.Finish(report, memoryMinutes);
    }
    report.Print();
    if (!json.empty() && !report.WriteJson(json)) {
        std::fprintf(stderr, "trellion_link_bench: cannot write %s\n", json.c_str());
        return 1;
    }
    // Exit code 3 for a missed target is kept distinct from usage (2) and setup or write failures
    // (1).
    return report.AllMet() ? 0 : 3;
}
