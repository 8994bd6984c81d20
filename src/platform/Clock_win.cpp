#include "Clock.h"

// Windows local time; the offset is the difference between the mktime values of the local and UTC
// breakdowns.
std::tm LocalTime(std::time_t AWhen) {
    std::tm local{};
    localtime_s(&local, &AWhen);
    return local;
}

long LocalOffsetSeconds(std::time_t AWhen) {
    std::tm local = LocalTime(AWhen);
    std::tm utc{};
    gmtime_s(&utc, &AWhen);
    // Both flags are cleared so mktime reads the two breakdowns alike.
    local.tm_isdst = 0;
    utc.tm_isdst = 0;
    return static_cast<long>(std::difftime(std::mktime(&local), std::mktime(&utc)));
}
