#include "Clock.h"

// POSIX local time through reentrant localtime_r; the offset comes from tm_gmtoff.
std::tm LocalTime(std::time_t AWhen) {
    std::tm local{};
    localtime_r(&AWhen, &local);
    return local;
}

long LocalOffsetSeconds(std::time_t AWhen) { return LocalTime(AWhen).tm_gmtoff; }
