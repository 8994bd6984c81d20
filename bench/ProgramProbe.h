#pragma once
// Figures taken on whole processes: the tick cost from the micro benchmarks, the program's CPU
// share while polling, its start-up time and peak memory, and image decoding against a
// converter run as a separate process. CPU figures come from each process's own CPU times, so
// that other load on the machine changes them little.

#include <string>
#include <sys/types.h>

#include "BenchReport.h"

// AFolder: where the benchmark executables are.
void MeasureTick(TBenchReport& AReport, const std::string& AFolder);
void MeasureProgram(TBenchReport& AReport, int ACpuSeconds);
void MeasureHexDecoding(TBenchReport& AReport);

// P13: a connected trellion --simulate left running while the other figures are taken; its
// resident memory 30 s after the start and AMinutes later.
class TMemoryWatch {
public:
    void Start();
    // Notes the first reading once it is due; call now and then.
    void Sample();
    // Waits for the end of the span when needed, adds the row and stops the program.
    void Finish(TBenchReport& AReport, double AMinutes);

private:
    std::string FHome;
    int FPid = 0;
    double FStartMs = 0;
    long FFirstKb = -1;
};
