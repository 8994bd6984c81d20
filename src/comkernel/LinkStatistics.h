#pragma once
// TLinkStatistics: how well one connection talks. The communication thread records every
// exchange, retry, reconnection and full pass over its read collections; the user-interface
// thread takes snapshots.
//
// Threads: the recording calls run on the communication thread, Snapshot and Restart on any
// thread. One lock guards the figures; a snapshot holds it only while it copies them, and the
// percentiles are computed afterwards, outside the lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "ProtoLumen.h"

struct TLinkSnapshot {
    uint64_t Exchanges = 0;
    uint64_t BytesSent = 0;
    uint64_t BytesReceived = 0;
    // Round-trip times of the last exchanges (at most TLinkStatistics::RoundTripWindow).
    int RoundTripSamples = 0;
    double RoundTripMedianMs = 0;
    double RoundTripP95Ms = 0;
    // The last complete pass over every block of the read collections; 0 before the first.
    double RefreshMs = 0;
    // Failed exchanges by TLumenFailure (index lfNone stays 0).
    std::array<uint64_t, LumenFailureKinds> Failures{};
    uint64_t FailuresTotal = 0;
    int FailuresLastMinute = 0;
    uint64_t Retries = 0;
    uint64_t Reconnects = 0;
};

// The AFraction quantile (0..1, nearest rank) of ASamples; 0 for none. Reorders ASamples.
double Quantile(std::vector<double>& ASamples, double AFraction);

class TLinkStatistics {
public:
    // Exchanges whose round-trip times the median and 95th percentile cover.
    static constexpr size_t RoundTripWindow = 300;
    static constexpr double FailureWindowMs = 60000;

    // Starts from nothing (a new connection).
    void Restart();
    // ANowMs on the MonotonicMs scale.
    void AddExchange(const TLumenExchange& AExchange, double ANowMs);
    void AddRetry();
    void AddReconnect();
    void AddRefreshPass(double AMs);
    TLinkSnapshot Snapshot(double ANowMs) const;
    // Grows with every change of the figures (lock-free), so a reader can skip a snapshot when
    // nothing was recorded since its last one.
    uint64_t Generation() const { return FGeneration.load(std::memory_order_acquire); }

private:
    mutable std::mutex FLock; // guards everything below
    TLinkSnapshot FTotals;    // the counters; the time figures are filled in by Snapshot
    std::vector<double> FRoundTrips; // ring of the last RoundTripWindow times
    size_t FNextRoundTrip = 0;
    std::deque<double> FFailureTimes; // failures of the last FailureWindowMs
    std::atomic<uint64_t> FGeneration{0};
};
