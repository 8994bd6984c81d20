#pragma once
// A main loop for front ends without a toolkit loop (the command line, the soak): runs the
// communication thread's synchronised events as they arrive and the session's 50 ms polling step
// until a condition holds. While it lives, the thread wakes it through SetWakeMainThread.
//
// Threads: create, run and free it on the main thread. Free it only after the communication
// thread has ended: until then the thread may be calling its wake hook.

#include <condition_variable>
#include <functional>
#include <mutex>

class TProgramSession;

class TSessionPump {
public:
    enum TResult { prDone, prStopped, prTimedOut };

    explicit TSessionPump(TProgramSession& ASession);
    ~TSessionPump();
    TSessionPump(const TSessionPump&) = delete;
    TSessionPump& operator=(const TSessionPump&) = delete;

    // Until ADone holds (prDone), AStop holds (prStopped; may be empty) or ATimeoutMs passed.
    TResult Run(const std::function<bool()>& ADone, const std::function<bool()>& AStop, double ATimeoutMs);

private:
    void Wake();

    TProgramSession& FSession;
    double FNextTick;
    // Guards FWoken: set by the communication thread's wake hook, taken by Run.
    std::mutex FWakeLock;
    std::condition_variable FWakeSignal;
    bool FWoken = false;
};
