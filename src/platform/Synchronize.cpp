#include "Synchronize.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// One queued call; it lives on the waiting worker's stack until Done.
struct TSyncCall {
    const std::function<void()>* Proc;
    bool Done = false;
};

struct TSyncState {
    std::mutex Lock; // guards MainThread, Queue and every queued call's Done
    std::condition_variable Finished;
    std::thread::id MainThread = std::this_thread::get_id();
    std::deque<TSyncCall*> Queue;
    std::mutex WakeLock; // guards Wake
    std::function<void()> Wake;
};

TSyncState& State() {
    static TSyncState state;
    return state;
}

// Created while the program (or the library holding this code) is being loaded, so that the
// loading thread becomes the main thread.
[[maybe_unused]] TSyncState& GStateAtLoad = State();

// A failing call must neither unwind into the worker that asked for it nor stop the main
// thread's loop; there is nobody to report it to, so it is dropped.
void RunGuarded(const std::function<void()>& AProc) {
    try {
        if (AProc)
            AProc();
    } catch (...) {
    }
}

void WakeMainThread() {
    TSyncState& s = State();
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(s.WakeLock);
        wake = s.Wake;
    }
    RunGuarded(wake);
}

} // namespace

void SetMainThread() {
    TSyncState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.MainThread = std::this_thread::get_id();
}

bool IsMainThread() {
    TSyncState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.MainThread == std::this_thread::get_id();
}

void SetWakeMainThread(std::function<void()> AWake) {
    TSyncState& s = State();
    std::lock_guard<std::mutex> lock(s.WakeLock);
    s.Wake = std::move(AWake);
}

void Synchronize(const std::function<void()>& AProc) {
    if (IsMainThread()) {
        RunGuarded(AProc);
        return;
    }
    TSyncState& s = State();
    TSyncCall call{&AProc};
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        s.Queue.push_back(&call);
    }
    WakeMainThread();
    std::unique_lock<std::mutex> lock(s.Lock);
    s.Finished.wait(lock, [&] { return call.Done; });
}

bool CheckSynchronize() {
    TSyncState& s = State();
    std::unique_lock<std::mutex> lock(s.Lock);
    if (s.MainThread != std::this_thread::get_id())
        return false;
    // Only the calls pending now: a worker that queues again at once must not keep the main
    // thread here forever. Calls are taken one by one so that a call may itself run
    // CheckSynchronize (a handler waiting for a thread to end).
    std::size_t pending = s.Queue.size();
    bool ran = false;
    while (pending-- > 0 && !s.Queue.empty()) {
        TSyncCall* call = s.Queue.front();
        s.Queue.pop_front();
        lock.unlock();
        RunGuarded(*call->Proc);
        lock.lock();
        call->Done = true;
        ran = true;
        s.Finished.notify_all();
    }
    return ran;
}
