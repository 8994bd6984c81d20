#include "TimeText.h"

#include <cmath>
#include <cstdio>

#include "Clock.h"

std::string IsoLocalTime(double AUnixMs) {
    // Whole milliseconds, split so that times before 1970 keep a positive millisecond part.
    const auto ms = static_cast<long long>(std::llround(AUnixMs));
    long long seconds = ms / 1000;
    long long milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --seconds;
    }
    const auto when = static_cast<std::time_t>(seconds);
    const std::tm t = LocalTime(when);
    const long offset = LocalOffsetSeconds(when);
    const char sign = offset < 0 ? '-' : '+';
    const long absOffset = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(milli), sign,
                  absOffset / 3600, absOffset / 60 % 60);
    return text;
}

double LocalMidnightMs(double AUnixMs) {
    std::tm t = LocalTime(static_cast<std::time_t>(std::floor(AUnixMs / 1000.0)));
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 0;
    t.tm_isdst = -1; // the zone decides (a day may begin in summer time and end in winter time)
    return static_cast<double>(std::mktime(&t)) * 1000.0;
}
