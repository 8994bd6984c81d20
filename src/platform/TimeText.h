#pragma once
// Calendar forms of an instant (milliseconds since 1 Jan 1970 UTC) in the user's time zone, on
// the local-time functions of Clock.h. Any thread.

#include <string>

// ISO 8601 local time with milliseconds and the zone's offset from UTC at that instant:
// "2026-12-13T09:41:07.123+01:00".
std::string IsoLocalTime(double AUnixMs);
// The instant at which the local day holding AUnixMs began.
double LocalMidnightMs(double AUnixMs);
