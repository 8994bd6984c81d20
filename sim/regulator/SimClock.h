#pragma once
// Time sources of the link model: the real monotonic clock for the runners, a manual clock for
// tests that check timing on simulated time.

#include <chrono>

class TSimClock {
public:
    virtual ~TSimClock() = default;
    virtual double NowMs() const = 0;
};

class TSimRealClock : public TSimClock {
public:
    double NowMs() const override
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart).count();
    }

private:
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

// Moves only when told; single-threaded use.
class TSimManualClock : public TSimClock {
public:
    double NowMs() const override { return FNow; }
    void Set(double AMs) { FNow = AMs; }
    void Advance(double AMs) { FNow += AMs; }

private:
    double FNow = 0;
};
