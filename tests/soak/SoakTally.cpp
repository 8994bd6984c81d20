#include "SoakTally.h"

#include <cstdarg>
#include <cstdio>

void TSoakTally::Check(bool AHolds, const char* AWhat) {
    ++FChecks;
    if (!AHolds)
        Violation("%s", AWhat);
}

void TSoakTally::Violation(const char* AFormat, ...) {
    ++FViolations;
    char text[512];
    va_list args;
    va_start(args, AFormat);
    std::vsnprintf(text, sizeof text, AFormat, args);
    va_end(args);
    // One call per line, so that the two parts' lines do not interleave.
    std::fprintf(stderr, "soak: %s: VIOLATION: %s\n", FPart.c_str(), text);
}
