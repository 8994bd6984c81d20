#pragma once
// The link measurements through the real stack: Ferrolink over the D2XX stand-in with the
// simulated regulator and its timed link, the communication thread polling the program's read
// collection, the firmware download, and a per-exchange trace of where the time goes.

#include <cstdint>
#include <vector>

#include "BenchReport.h"

struct TBlockSpec {
    uint32_t Address;
    int32_t Size;
};

// The program's read collection, as its items register it.
std::vector<TBlockSpec> ProgramReadBlocks();

// P1/P2 and the exchange distribution at one baud rate, with the chip's default latency timer
// and with the driver's own setting.
void MeasureRefresh(TBenchReport& AReport, const std::vector<TBlockSpec>& ABlocks, uint32_t ABaud,
                    const char* AId, double ATarget);
// P3: a 64 KiB image at 19200 Bd, only the transfer itself timed.
void MeasureFirmware(TBenchReport& AReport);
// Per-exchange trace: request written, first reply byte seen, reply complete.
void TraceExchanges(TBenchReport& AReport, const std::vector<TBlockSpec>& ABlocks, uint32_t ABaud);
