// trellion_link_bench [--json FILE] [--cpu-seconds N] [--only link|program]: the performance
// table. Link figures run the real stack against the simulated regulator in this process; the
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

int main(int argc, char** argv) {
    std::string json, only;
    int cpuSeconds = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json" && i + 1 < argc)
            json = argv[++i];
        else if (arg == "--cpu-seconds" && i + 1 < argc)
            cpuSeconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--json FILE] [--cpu-seconds N] [--only link|program]\n", argv[0]);
            return 2;
        }
    }
    SetMainThread();
    TBenchReport report;
    if (only.empty() || only == "link") {
        const std::vector<TBlockSpec> blocks = ProgramReadBlocks();
        if (blocks.empty()) {
            std::fprintf(stderr, "trellion_link_bench: the program registers no read blocks\n");
            return 1;
        }
        MeasureRefresh(report, blocks, 19200, "P1", 1.4);
        MeasureRefresh(report, blocks, 115200, "P2", 2.5);
        TraceExchanges(report, blocks, 19200);
        TraceExchanges(report, blocks, 115200);
        MeasureFirmware(report);
    }
    if (only.empty() || only == "program") {
        const std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
        MeasureTick(report, folder);
        MeasureProgram(report, cpuSeconds);
        MeasureHexDecoding(report);
    }
    report.Print();
    if (!json.empty() && !report.WriteJson(json)) {
        std::fprintf(stderr, "trellion_link_bench: cannot write %s\n", json.c_str());
        return 1;
    }
    return report.AllMet() ? 0 : 3;
}
