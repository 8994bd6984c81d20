/*
 * Runs a thread that wakes at least once a second. When a Begin has passed its deadline without
 * End, it prints the name and bound and ends the process with code 2. Begin and End only set the
 * shared fields under the mutex.
 */
#include "SoakWatchdog.h"

#include <cstdio>
#include <cstdlib>

TSoakWatchdog::TSoakWatchdog(std::string APart) : FPart(std::move(APart)), FThread([this] { Watch(); }) {}

TSoakWatchdog::~TSoakWatchdog() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TSoakWatchdog::Begin(const char* AName, std::chrono::seconds ABound) {
    std::lock_guard<std::mutex> lock(FMutex);
    FName = AName;
    FBound = ABound;
    FDeadline = TClock::now() + ABound;
    FBusy = true;
}

void TSoakWatchdog::End() {
    std::lock_guard<std::mutex> lock(FMutex);
    FBusy = false;
}

void TSoakWatchdog::Watch() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FStop) {
        FWake.wait_for(lock, std::chrono::seconds(1));
        if (FBusy && TClock::now() > FDeadline) {
            std::fprintf(stderr, "soak: %s: FAILED: \"%s\" unfinished after %lld s\n", FPart.c_str(), FName,
                         static_cast<long long>(FBound.count()));
            std::fflush(stderr);
            // _Exit skips destructors, so the thread stuck in the hung call is never joined.
            std::_Exit(2);
        }
    }
}
