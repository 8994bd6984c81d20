#pragma once
// The link measurements through the real stack: the program's session (its thread, its read
// collection as it builds it, its write sequence) with Ferrolink over the D2XX stand-in and the
// simulated regulator with its timed link; the firmware download; a per-exchange trace. Every
// wire bound is the bytes the simulated line actually carried in the measured time (requests,
// replies), at the line's character time.

#include <cstdint>
#include <vector>

#include "BenchReport.h"

struct TBlockSpec {
    uint32_t Address;
    int32_t Size;
};

// The program's read collection, as its session builds it.
std::vector<TBlockSpec> ProgramReadBlocks();

// P1/P2: full refreshes of the program's collection at one baud rate, with the chip's default
// latency timer and with the driver's own setting. Returns the wire time of one full pass with
// the driver's setting (0 when it failed).
double MeasureRefresh(TBenchReport& AReport, uint32_t ABaud, const char* AId, double ATarget);
// P10: from the connect command to every measured value shown (19200 Bd), against APassWireMs.
void MeasureConnect(TBenchReport& AReport, double APassWireMs);
// P11: a configuration write with its read-back (19200 Bd), against its wire time plus the
// prescribed pauses.
void MeasureConfigWrite(TBenchReport& AReport);
// P3/P12: a 64 KiB image, only the transfer itself timed.
void MeasureFirmware(TBenchReport& AReport, uint32_t ABaud, const char* AId, double ATarget);
// Per-exchange trace: request written, first reply byte seen, reply complete.
void TraceExchanges(TBenchReport& AReport, const std::vector<TBlockSpec>& ABlocks, uint32_t ABaud);
