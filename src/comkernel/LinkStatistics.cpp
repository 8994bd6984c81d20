/*
 * Gathers link counters under one mutex. Each Add method advances a generation counter and updates
 * the totals, a ring of recent round-trip times and a queue of failure times. Snapshot copies
 * these under the lock, then computes the median, 95th percentile and recent failure count outside
 * it.
 */
#include "LinkStatistics.h"

#include <algorithm>
#include <cmath>

double Quantile(std::vector<double>& ASamples, double AFraction) {
    if (ASamples.empty())
        return 0;
    const double rank = std::ceil(std::clamp(AFraction, 0.0, 1.0) * double(ASamples.size()));
    const size_t index = size_t(std::max(rank, 1.0)) - 1;
    std::nth_element(ASamples.begin(), ASamples.begin() + std::ptrdiff_t(index), ASamples.end());
    return ASamples[index];
}

void TLinkStatistics::Restart() {
    std::lock_guard<std::mutex> lock(FLock);
    FGeneration.fetch_add(1, std::memory_order_release);
    FTotals = TLinkSnapshot{};
    FRoundTrips.clear();
    FNextRoundTrip = 0;
    FFailureTimes.clear();
}

void TLinkStatistics::AddExchange(const TLumenExchange& AExchange, double ANowMs) {
    std::lock_guard<std::mutex> lock(FLock);
    FGeneration.fetch_add(1, std::memory_order_release);
    ++FTotals.Exchanges;
    FTotals.BytesSent += uint64_t(std::max(AExchange.BytesSent, 0));
    FTotals.BytesReceived += uint64_t(std::max(AExchange.BytesReceived, 0));
    // The first RoundTripWindow samples are appended. After that, FNextRoundTrip points at the
    // oldest sample, which is overwritten.
    if (FRoundTrips.size() < RoundTripWindow)
        FRoundTrips.push_back(AExchange.RoundTripMs);
    else
        FRoundTrips[FNextRoundTrip] = AExchange.RoundTripMs;
    FNextRoundTrip = (FNextRoundTrip + 1) % RoundTripWindow;
    if (AExchange.Failure == lfNone)
        return;
    // The modulo keeps any failure code within the array.
    ++FTotals.Failures[size_t(AExchange.Failure) % FTotals.Failures.size()];
    ++FTotals.FailuresTotal;
    FFailureTimes.push_back(ANowMs);
    // Old failure times are trimmed only when a new failure arrives.
    while (!FFailureTimes.empty() && FFailureTimes.front() < ANowMs - FailureWindowMs)
        FFailureTimes.pop_front();
}

void TLinkStatistics::AddRetry() {
    std::lock_guard<std::mutex> lock(FLock);
    FGeneration.fetch_add(1, std::memory_order_release);
    ++FTotals.Retries;
}

void TLinkStatistics::AddReconnect() {
    std::lock_guard<std::mutex> lock(FLock);
    FGeneration.fetch_add(1, std::memory_order_release);
    ++FTotals.Reconnects;
}

void TLinkStatistics::AddRefreshPass(double AMs) {
    std::lock_guard<std::mutex> lock(FLock);
    FGeneration.fetch_add(1, std::memory_order_release);
    FTotals.RefreshMs = AMs;
}

TLinkSnapshot TLinkStatistics::Snapshot(double ANowMs) const {
    TLinkSnapshot result;
    std::vector<double> roundTrips;
    std::vector<double> failureTimes;
    {
        std::lock_guard<std::mutex> lock(FLock);
        result = FTotals;
        roundTrips = FRoundTrips;
        failureTimes.assign(FFailureTimes.begin(), FFailureTimes.end());
    }
    result.RoundTripSamples = int(roundTrips.size());
    result.RoundTripMedianMs = Quantile(roundTrips, 0.5);
    result.RoundTripP95Ms = Quantile(roundTrips, 0.95);
    // Failures are counted again against ANowMs because the queue can hold entries older than the
    // window.
    result.FailuresLastMinute =
        int(std::count_if(failureTimes.begin(), failureTimes.end(),
                          [&](double AAt) { return AAt >= ANowMs - FailureWindowMs; }));
    return result;
}
