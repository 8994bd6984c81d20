/*
 * Runs a polling loop on the calling thread: each pass runs queued synchronised calls, polls the
 * session when its tick is due and tests the caller's conditions. It then sleeps until the next
 * tick or the deadline, unless the communication thread's hook sets FWoken first.
 */
#include "SessionPump.h"

#include <algorithm>
#include <chrono>

#include "Clock.h"
#include "ProgramSession.h"
#include "Synchronize.h"

TSessionPump::TSessionPump(TProgramSession& ASession) : FSession(ASession), FNextTick(MonotonicMs()) {
    SetWakeMainThread([this] { Wake(); });
}

// Unhooks Wake so that no wake reaches a freed pump.
TSessionPump::~TSessionPump() { SetWakeMainThread({}); }

void TSessionPump::Wake() {
    {
        std::lock_guard<std::mutex> lock(FWakeLock);
        FWoken = true;
    }
    FWakeSignal.notify_one();
}

TSessionPump::TResult TSessionPump::Run(const std::function<bool()>& ADone, const std::function<bool()>& AStop,
                                        double ATimeoutMs) {
    const double deadline = MonotonicMs() + ATimeoutMs;
    for (;;) {
        CheckSynchronize();
        double now = MonotonicMs();
        if (now >= FNextTick) {
            FSession.Poll();
            FNextTick = now + TProgramSession::PollIntervalMs;
        }
        if (ADone())
            return prDone;
        if (AStop && AStop())
            return prStopped;
        now = MonotonicMs();
        if (now >= deadline)
            return prTimedOut;
        const double until = std::min(FNextTick, deadline);
        std::unique_lock<std::mutex> lock(FWakeLock);
        // The +1 µs keeps a wait of under a microsecond, such as 0.4 µs, from truncating to zero.
        // FWoken is cleared after each wait, so one wake ends only one sleep.
        FWakeSignal.wait_for(lock, std::chrono::microseconds(static_cast<int64_t>((until - now) * 1000) + 1),
                             [this] { return FWoken; });
        FWoken = false;
    }
}
