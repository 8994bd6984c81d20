#include "LocalTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// The broken-down local time of a whole second and the zone's offset from UTC in seconds.
std::tm LocalTm(std::time_t ASeconds, long& AOffset) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &ASeconds);
    std::tm utc{};
    gmtime_s(&utc, &ASeconds);
    std::tm localCopy = local;
    localCopy.tm_isdst = 0;
    utc.tm_isdst = 0;
    AOffset = static_cast<long>(std::difftime(std::mktime(&localCopy), std::mktime(&utc)));
#else
    localtime_r(&ASeconds, &local);
    AOffset = local.tm_gmtoff;
#endif
    return local;
}

} // namespace

std::string IsoLocalTime(double AUnixMs) {
    // Whole milliseconds, split so that times before 1970 keep a positive millisecond part.
    const auto ms = static_cast<long long>(std::llround(AUnixMs));
    long long seconds = ms / 1000;
    long long milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --seconds;
    }
    long offset = 0;
    const std::tm t = LocalTm(static_cast<std::time_t>(seconds), offset);
    const char sign = offset < 0 ? '-' : '+';
    const long absOffset = offset < 0 ? -offset : offset;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(milli), sign,
                  absOffset / 3600, absOffset / 60 % 60);
    return text;
}

double LocalMidnightMs(double AUnixMs) {
    const auto seconds = static_cast<std::time_t>(std::floor(AUnixMs / 1000.0));
    long offset = 0;
    std::tm t = LocalTm(seconds, offset);
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 0;
    t.tm_isdst = -1; // the zone decides (a day may begin in summer time and end in winter time)
    return static_cast<double>(std::mktime(&t)) * 1000.0;
}
