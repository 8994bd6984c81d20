#pragma once
// Ends the process when the call being watched stays unfinished beyond its bound: a hang is
// the one failure a soak cannot otherwise report. One watchdog per thread of calls.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class TSoakWatchdog {
public:
    using TClock = std::chrono::steady_clock;

    explicit TSoakWatchdog(std::string APart);
    ~TSoakWatchdog();
    TSoakWatchdog(const TSoakWatchdog&) = delete;
    TSoakWatchdog& operator=(const TSoakWatchdog&) = delete;

    // AName must outlive the call (a literal).
    void Begin(const char* AName, std::chrono::seconds ABound);
    void End();

private:
    void Watch();

    const std::string FPart;
    std::mutex FMutex; // guards the fields below
    std::condition_variable FWake;
    const char* FName = "";
    TClock::time_point FDeadline;
    std::chrono::seconds FBound{0};
    bool FBusy = false;
    bool FStop = false;
    std::thread FThread;
};

// Begin on construction, End on destruction.
class TSoakWatched {
public:
    TSoakWatched(TSoakWatchdog& AWatchdog, const char* AName, std::chrono::seconds ABound) : FWatchdog(AWatchdog) {
        FWatchdog.Begin(AName, ABound);
    }
    ~TSoakWatched() { FWatchdog.End(); }
    TSoakWatched(const TSoakWatched&) = delete;
    TSoakWatched& operator=(const TSoakWatched&) = delete;

private:
    TSoakWatchdog& FWatchdog;
};
