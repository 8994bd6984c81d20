// The link statistics: the figures themselves, and what the communication thread records in them.

#include "KernelFixture.h"
#include "LinkStatistics.h"

TEST(LinkStatisticsTest, QuantilesAreNearestRank) {
    const struct {
        std::vector<double> Samples;
        double Fraction;
        double Expected;
    } cases[] = {
        {{}, 0.5, 0},
        {{7}, 0.5, 7},
        {{7}, 0.95, 7},
        {{4, 1, 3, 2}, 0.5, 2},
        {{4, 1, 3, 2}, 0.95, 4},
        {{5, 1, 4, 2, 3}, 0.5, 3},
        {{5, 1, 4, 2, 3}, 0.0, 1},
        {{5, 1, 4, 2, 3}, 1.0, 5},
    };
    for (const auto& c : cases) {
        std::vector<double> samples = c.Samples;
        EXPECT_EQ(Quantile(samples, c.Fraction), c.Expected) << c.Samples.size() << " at " << c.Fraction;
    }
}

TEST(LinkStatisticsTest, RoundTripsCoverTheLastWindowAndFailuresTheLastMinute) {
    TLinkStatistics statistics;
    // 400 exchanges of 1..400 ms: only the last 300 (101..400) count for the percentiles.
    for (int i = 1; i <= 400; ++i)
        statistics.AddExchange({8, 7, double(i), lfNone}, 0);
    statistics.AddExchange({8, 0, 0, lfNoReply}, 1000);
    statistics.AddExchange({8, 1, 0, lfWrongReplyCode}, 30000);
    statistics.AddExchange({8, 7, 0, lfWrongCheck}, 70000);
    statistics.AddRetry();
    statistics.AddReconnect();
    statistics.AddRefreshPass(250);

    const TLinkSnapshot s = statistics.Snapshot(80000);
    EXPECT_EQ(s.Exchanges, 403u);
    EXPECT_EQ(s.BytesSent, 403u * 8);
    EXPECT_EQ(s.BytesReceived, 400u * 7 + 1 + 7);
    EXPECT_EQ(s.RoundTripSamples, 300);
    // The failures (0 ms each) took the places of 101..103: the window holds 0, 0, 0, 104..400.
    EXPECT_EQ(s.RoundTripMedianMs, 250);
    EXPECT_EQ(s.RoundTripP95Ms, 385);
    EXPECT_EQ(s.FailuresTotal, 3u);
    EXPECT_EQ(s.Failures[lfNoReply], 1u);
    EXPECT_EQ(s.Failures[lfWrongReplyCode], 1u);
    EXPECT_EQ(s.Failures[lfWrongCheck], 1u);
    EXPECT_EQ(s.Failures[lfShortReply], 0u);
    EXPECT_EQ(s.Failures[lfNone], 0u);
    EXPECT_EQ(s.FailuresLastMinute, 2); // the one at 1 s is older than a minute at 80 s
    EXPECT_EQ(s.Retries, 1u);
    EXPECT_EQ(s.Reconnects, 1u);
    EXPECT_EQ(s.RefreshMs, 250);

    statistics.Restart();
    const TLinkSnapshot fresh = statistics.Snapshot(80000);
    EXPECT_EQ(fresh.Exchanges, 0u);
    EXPECT_EQ(fresh.RoundTripSamples, 0);
    EXPECT_EQ(fresh.FailuresLastMinute, 0);
    EXPECT_EQ(fresh.RefreshMs, 0);
}

namespace {
uint64_t FrameBytes(const std::vector<TDynBytes>& AFrames) {
    uint64_t bytes = 0;
    for (const TDynBytes& frame : AFrames)
        bytes += frame.size();
    return bytes;
}
} // namespace

TEST_F(TKernelTest, ThreadCountsItsExchangesBytesAndFullPasses) {
    TComThread& thread = MakeThread();
    const int c = thread.ReadCollectionAdd(cmRead);
    // Two blocks far apart stay two reads: a pass is two exchanges.
    thread.ReadCollectionDataAdd(c, MakeAddress(0x20, AddressWholeBytes), 4, TDynBytes());
    thread.ReadCollectionDataAdd(c, MakeAddress(0x300, AddressWholeBytes), 2, TDynBytes());
    ASSERT_EQ(thread.ReadCollectionItemCount(c), 2);

    RunCommand(ccConnect);
    ASSERT_TRUE(PumpUntil([&] { return thread.LinkStatistics().RefreshMs > 0; }));
    RunCommand(ccDisconnect);

    const TLinkSnapshot s = thread.LinkStatistics();
    const std::vector<TDynBytes> reads = FramesWithCode(0xF1);
    ASSERT_GE(reads.size(), 4u); // the first pass began mid-way, so at least one more
    EXPECT_EQ(s.Exchanges, reads.size());
    EXPECT_EQ(s.BytesSent, FrameBytes(reads));
    uint64_t replies = 0;
    for (const TDynBytes& frame : reads)
        replies += 1 + frame[1] + 2;
    EXPECT_EQ(s.BytesReceived, replies);
    EXPECT_EQ(s.RoundTripSamples, int(reads.size()));
    EXPECT_LE(s.RoundTripMedianMs, s.RoundTripP95Ms);
    EXPECT_EQ(s.FailuresTotal, 0u);
    EXPECT_EQ(s.Retries, 0u);

    // A new connection starts new figures.
    RunCommand(ccConnect);
    RunCommand(ccDisconnect);
    EXPECT_LT(thread.LinkStatistics().Exchanges, s.Exchanges);
}

TEST_F(TKernelTest, ThreadCountsFailuresRetriesAndReconnects) {
    TComThread& thread = MakeThread();
    thread.SetOptions(TComOptions{coAutoReconnect});
    const int c = thread.ReadCollectionAdd(cmRead);
    thread.ReadCollectionDataAdd(c, MakeAddress(0x20, AddressWholeBytes), 4, TDynBytes());
    RunCommand(ccConnect);

    // A silent device: every read fails without a reply and is tried again, until the error
    // budget drops the connection; once the device answers the thread reconnects.
    FDevice.SetSilent(true);
    ASSERT_TRUE(PumpUntil([&] { return thread.Reconnecting(); }));
    FDevice.SetSilent(false);
    ASSERT_TRUE(PumpUntil([&] { return thread.Connected() && !thread.Reconnecting(); }));
    ASSERT_TRUE(PumpUntil([&] { return thread.LinkStatistics().Reconnects == 1; }));

    // A write the device never confirms: three attempts, two of them retries.
    const int w = thread.WriteCollectionAdd(cmWrite);
    FDevice.FailWritesAt(0x50);
    thread.WriteCollectionDataAdd(w, MakeAddress(0x50, AddressWholeBytes), 1, {0x55});
    EXPECT_EQ(RunCommand(ccWriteCollection, 1, uint32_t(w)).RetCode, 1);
    RunCommand(ccDisconnect);

    const TLinkSnapshot s = thread.LinkStatistics();
    EXPECT_EQ(s.Failures[lfNoReply], s.FailuresTotal);
    EXPECT_GE(s.FailuresTotal, 16u + 3u);
    EXPECT_EQ(s.FailuresLastMinute, int(s.FailuresTotal));
    // Every failed read but the last one before the drop was followed by a retry of its block.
    EXPECT_GE(s.Retries, 15u + 2u);
    EXPECT_EQ(s.Reconnects, 1u);
    EXPECT_EQ(s.Exchanges, FramesWithCode(0xF1).size() + FramesWithCode(0xF2).size());
}
