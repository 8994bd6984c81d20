/*
 * Tests the hand-over of calls from worker threads to the main thread. On the main thread
 * Synchronize runs the call at once. On a worker it wakes the main thread through the hook set by
 * SetWakeMainThread, then blocks until the main thread's CheckSynchronize has run the call.
 * CheckSynchronize reports whether it ran a pending call, and runs nothing on other threads. The
 * fixture counts wake-ups and drains the queue after each test, and Pump keeps the main thread
 * running calls while workers wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Clock.h"
#include "Synchronize.h"

namespace {

// Counts wake-ups and removes the hook afterwards.
class SynchronizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsMainThread());
        // The hook captures this, so TearDown clears it before the fixture and its FWakes counter
        // are destroyed.
        SetWakeMainThread([this] { ++FWakes; });
    }
    void TearDown() override {
        SetWakeMainThread({});
        // Runs any leftover calls until none remain, so no queued call spills into the next test.
        while (CheckSynchronize()) {
        }
    }
    // Runs pending calls until ADone says the workers are through.
    template <class TDone>
    void Pump(TDone ADone) {
        while (!ADone()) {
            CheckSynchronize();
            SleepMs(1);
        }
    }
    std::atomic<int> FWakes{0};
};

TEST_F(SynchronizeTest, CallOnTheMainThreadRunsAtOnce) {
    int runs = 0;
    Synchronize([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // No wake-up: a call made on the main thread never goes through the queue.
    EXPECT_EQ(FWakes, 0);
    EXPECT_FALSE(CheckSynchronize());
}

TEST_F(SynchronizeTest, WorkerBlocksUntilTheMainThreadRunsItsCall) {
    const std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_FALSE(IsMainThread());
        Synchronize([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    // Waiting for the first wake-up means the worker has queued its call and is now blocked in
    // Synchronize.
    while (FWakes == 0)
        SleepMs(1);
    SleepMs(20); // room for a worker that wrongly runs on to show itself
    EXPECT_FALSE(returned);
    // Returns true because it ran the worker's queued call. Only after this can the worker return,
    // so the join must come after it.
    EXPECT_TRUE(CheckSynchronize());
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(ranOn, mainId);
    EXPECT_FALSE(CheckSynchronize());
}

TEST_F(SynchronizeTest, SeveralWorkersAllRunOnTheMainThread) {
    constexpr int Workers = 4;
    constexpr int CallsEach = 25;
    const std::thread::id mainId = std::this_thread::get_id();
    int total = 0; // touched only by synchronised calls, so needs no lock
    bool allOnMain = true;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < CallsEach; ++i)
                Synchronize([&] {
                    ++total;
                    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
                });
            ++finished;
        });
    Pump([&] { return finished == Workers; });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(total, Workers * CallsEach);
    EXPECT_TRUE(allOnMain);
    // Each queued call wakes the main thread once: 4 workers × 25 calls gives 100 wake-ups.
    EXPECT_EQ(FWakes, Workers * CallsEach);
}

TEST_F(SynchronizeTest, ExceptionsStayInsideTheCall) {
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        Synchronize([] { throw std::runtime_error("handler failed"); });
        Synchronize([] { throw 42; });
        workerDone = true;
    });
    // Exceptions thrown inside calls are caught where they run. The worker goes on and sets
    // workerDone, and nothing escapes from Pump.
    EXPECT_NO_THROW(Pump([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_NO_THROW(Synchronize([] { throw std::runtime_error("on main"); }));
}

TEST_F(SynchronizeTest, OnlyTheMainThreadRunsPendingCalls) {
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        Synchronize([] {});
        workerDone = true;
    });
    while (FWakes == 0)
        SleepMs(1);
    bool ranElsewhere = true;
    // A third thread that calls CheckSynchronize runs nothing, so the worker stays blocked until
    // the main thread pumps.
    std::thread([&] { ranElsewhere = CheckSynchronize(); }).join();
    EXPECT_FALSE(ranElsewhere);
    EXPECT_FALSE(workerDone);
    Pump([&] { return workerDone.load(); });
    worker.join();
}

TEST_F(SynchronizeTest, CallMayRunCheckSynchronizeItself) {
    // A handler that waits for another worker (as stopping a thread does) pumps the queue.
    std::atomic<bool> innerQueued{false}, innerDone{false}, outerDone{false};
    std::thread inner;
    std::thread outer([&] {
        Synchronize([&] {
            inner = std::thread([&] {
                innerQueued = true;
                Synchronize([] {});
                innerDone = true;
            });
            // While the outer call runs on the main thread, this nested CheckSynchronize is the
            // only thing that can run the inner worker's call. Without it, the outer call would
            // wait for ever.
            while (!innerDone) {
                CheckSynchronize();
                SleepMs(1);
            }
        });
        outerDone = true;
    });
    Pump([&] { return outerDone.load(); });
    outer.join();
    inner.join();
    EXPECT_TRUE(innerQueued);
}

} // namespace
