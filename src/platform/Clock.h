#pragma once
// Clocks and sleeping.

#include <cstdint>

// Milliseconds since an arbitrary start, monotonic; wraps after 49.7 days like the system's tick.
uint32_t TickCount();
// Milliseconds since an arbitrary start, monotonic, with sub-millisecond resolution.
double MonotonicMs();
// Wall-clock time at program start plus the monotonic time elapsed since, as days since
// 30 Dec 1899 (the date-time form of time stamps).
double PreciseNow();
// Wall-clock now in the same day-based form (not monotonic).
double SystemNow();
void SleepMs(int AMilliseconds);
