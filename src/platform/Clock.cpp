/*
 * Provides millisecond counters from the steady clock and local time stamps counted in days.
 * PreciseNow takes the wall clock once at static initialisation and adds steady elapsed time, so
 * its stamps keep their order if the system time is changed. PreciseToUnixMs maps such a stamp
 * back through the same base. SystemNow reads the wall clock on every call.
 */
#include "Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Days between 30 Dec 1899 and 1 Jan 1970.
constexpr double UnixEpochDays = 25569.0;
constexpr double MsPerDay = 86400000.0;

using TSteady = std::chrono::steady_clock;
using TSystem = std::chrono::system_clock;

double ToDays(TSystem::time_point AWhen) {
    const double unixMs = std::chrono::duration<double, std::milli>(AWhen.time_since_epoch()).count();
    // The local offset at that moment, so a positive offset of 3600 seconds adds 1/24 day.
    const long offset = LocalOffsetSeconds(TSystem::to_time_t(AWhen));
    // Example: unixMs 0 with offset 0 gives 25569.0.
    return UnixEpochDays + (unixMs + offset * 1000.0) / MsPerDay;
}

const TSteady::time_point& SteadyStart() {
    static const TSteady::time_point start = TSteady::now();
    return start;
}

// Taken together on first use so that PreciseNow never jumps with later wall-clock changes.
struct TPreciseBase {
    TSteady::time_point Steady = TSteady::now();
    TSystem::time_point System = TSystem::now();
    double Days = ToDays(System);
    // UnixMs comes from the same System value as Days, so a stamp equal to Days maps back to
    // exactly UnixMs.
    double UnixMs = std::chrono::duration<double, std::milli>(System.time_since_epoch()).count();
};

const TPreciseBase& PreciseBase() {
    static const TPreciseBase base;
    return base;
}

// Start the clocks while the program starts rather than at the first time stamp.
[[maybe_unused]] const bool GClocksStarted = (SteadyStart(), PreciseBase(), true);

} // namespace

double MonotonicMs() {
    return std::chrono::duration<double, std::milli>(TSteady::now() - SteadyStart()).count();
}

uint32_t TickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(TSteady::now().time_since_epoch());
    // Measured from the steady clock's own epoch, not SteadyStart, and cut to 32 bits, so it
    // wraps.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

double PreciseNow() {
    const TPreciseBase& base = PreciseBase();
    const double elapsedMs = std::chrono::duration<double, std::milli>(TSteady::now() - base.Steady).count();
    // Example: 43200000 elapsed ms add 0.5 day to the base.
    return base.Days + elapsedMs / MsPerDay;
}

double SystemNow() { return ToDays(TSystem::now()); }

double PreciseToUnixMs(double APreciseDays) {
    const TPreciseBase& base = PreciseBase();
    // Example: a stamp one day past base.Days gives base.UnixMs + 86400000.
    return base.UnixMs + (APreciseDays - base.Days) * MsPerDay;
}

void SleepMs(int AMilliseconds) {
    // Zero or negative only yields the rest of the time slice.
    if (AMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
    else
        std::this_thread::yield();
}
