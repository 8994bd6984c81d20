#pragma once
// The checks one part of the soak made and the violations among them, printed as they happen.
// Each part has its own; the counters may be read from another thread.

#include <atomic>
#include <string>

// How often one kind of call was made and how often it got through.
struct TSoakCounts {
    long Calls = 0, Succeeded = 0, Failed = 0;
};

class TSoakTally {
public:
    explicit TSoakTally(std::string APart) : FPart(std::move(APart)) {}

    // One check: a violation when it does not hold.
    void Check(bool AHolds, const char* AWhat);
    // A check that failed, worded printf-style.
    void Violation(const char* AFormat, ...) __attribute__((format(printf, 2, 3)));
    // A check counted without a verdict of its own (the caller reports a violation if needed).
    void Count() { ++FChecks; }

    const std::string& Part() const { return FPart; }
    long Checks() const { return FChecks.load(); }
    long Violations() const { return FViolations.load(); }

private:
    const std::string FPart;
    std::atomic<long> FChecks{0};
    std::atomic<long> FViolations{0};
};
