#pragma once
// Clocks and sleeping.

#include <cstdint>
#include <ctime>

// Milliseconds since an arbitrary start, monotonic; wraps after 49.7 days like the system's tick.
uint32_t TickCount();
// Milliseconds since an arbitrary start, monotonic, with sub-millisecond resolution.
double MonotonicMs();
// Wall-clock time at program start plus the monotonic time elapsed since, as days since
// 30 Dec 1899 (the date-time form of time stamps).
double PreciseNow();
// Wall-clock now in the same day-based form (not monotonic).
double SystemNow();
// A PreciseNow stamp as milliseconds since 1 Jan 1970 UTC (the stamps carry the local offset in
// force when the clocks started; this takes it off again).
double PreciseToUnixMs(double APreciseDays);
void SleepMs(int AMilliseconds);

// The broken-down local time of a moment (the system's time zone), and the offset of local time
// from UTC at that moment in seconds. Time stamps are local time, the form users read them in.
std::tm LocalTime(std::time_t AWhen);
long LocalOffsetSeconds(std::time_t AWhen);
