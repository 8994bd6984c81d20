#pragma once
// Figures taken on whole processes: the tick cost from the micro benchmarks, the program's CPU
// share while polling, its start-up time and peak memory, and image decoding against a
// converter run as a separate process. CPU figures come from each process's own CPU times, so
// that other load on the machine changes them little.

#include <string>

#include "BenchReport.h"

// AFolder: where the benchmark executables are.
void MeasureTick(TBenchReport& AReport, const std::string& AFolder);
void MeasureProgram(TBenchReport& AReport, int ACpuSeconds);
void MeasureHexDecoding(TBenchReport& AReport);
