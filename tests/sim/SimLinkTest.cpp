// The link's timing on a manual clock: wire time per character, the device's processing time,
// USB packets of 62 bytes and the latency timer; instant mode, echo, purge and vanishing.
#include <cmath>

#include <gtest/gtest.h>

#include "SimLink.h"
#include "SimTestUtil.h"

namespace {

struct TLinkFixture {
    explicit TLinkFixture(TSimLinkSettings ALink = {}, TSimServerSettings AServer = {})
        : Server(Regulator, AServer), Link(Server, Clock, ALink)
    {
        Link.SetBaudRate(19200);
        Link.SetDataCharacteristics(8, 0, 0);
    }

    // Advances the clock in 0.1 ms steps until ACount bytes were read; returns when that was.
    double ReadAll(size_t ACount, TBytes& AOut, double ALimitMs = 2000)
    {
        double start = Clock.NowMs();
        while (AOut.size() < ACount && Clock.NowMs() - start < ALimitMs) {
            uint8_t buf[256];
            size_t n = Link.Read(buf, sizeof buf);
            AOut.insert(AOut.end(), buf, buf + n);
            if (AOut.size() < ACount)
                Clock.Advance(0.1);
        }
        return Clock.NowMs();
    }

    TSimManualClock Clock;
    TSimRegulator Regulator{QuietSettings()};
    TSimProtocolServer Server;
    TSimLink Link;
};

const auto Crc = TSimCheckType::Crc16Type1;

// Reads until ACount bytes came, noting the time and size of each delivery.
std::vector<std::pair<double, size_t>> Deliveries(TLinkFixture& F, size_t ACount, TBytes& AGot)
{
    std::vector<std::pair<double, size_t>> steps;
    while (AGot.size() < ACount && F.Clock.NowMs() < 1000) {
        uint8_t buf[512];
        size_t n = F.Link.Read(buf, sizeof buf);
        if (n) {
            AGot.insert(AGot.end(), buf, buf + n);
            steps.push_back({F.Clock.NowMs(), n});
        }
        F.Clock.Advance(0.1);
    }
    return steps;
}

TEST(SimLink, ReadOf64BytesTakesAtLeastItsWireTime)
{
    TLinkFixture f;
    TBytes req = Request(0xF1, 64, 0, 3, Crc);
    ASSERT_TRUE(f.Link.Write(req.data(), req.size()));
    TBytes got;
    auto steps = Deliveries(f, 67, got);
    ASSERT_EQ(got.size(), 67u); // code, 64 data bytes, check
    EXPECT_EQ(got[0], 0xB1);
    double wire = (8 + 67) * 10 * 1000.0 / 19200; // request and reply on the wire
    EXPECT_GE(steps.back().first, wire);
    // at 19200 Bd the latency timer, not a full packet, ends each delivery
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i].first - steps[i - 1].first, 16 - 0.2);
}

TEST(SimLink, FullPacketsGoAtOnceAndTheRestAfterTheLatencyTimer)
{
    TLinkFixture f;
    f.Link.SetBaudRate(115200);
    TBytes req = Request(0xF1, 200, 0, 3, Crc);
    f.Link.Write(req.data(), req.size());
    TBytes got;
    auto steps = Deliveries(f, 203, got);
    ASSERT_EQ(got.size(), 203u);
    ASSERT_EQ(steps.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(steps[i].second, size_t(TSimLink::PacketData));
    EXPECT_EQ(steps[3].second, 203u - 3 * TSimLink::PacketData);
    EXPECT_LT(steps[2].first - steps[0].first, 16);
    EXPECT_GE(steps[3].first - steps[2].first, 16 - 0.2);
}

TEST(SimLink, LongWriteReturnsWhenTheRestFitsTheConverterBuffer)
{
    TLinkFixture f;
    TBytes small = Request(0xF2, 8, 300, 3, Crc, TBytes(8, 0x20));
    f.Link.Write(small.data(), small.size());
    EXPECT_EQ(f.Link.WriteDoneMs(), f.Clock.NowMs());
    f.Clock.Advance(100);
    TBytes big = Request(0xF2, 1000, 300, 3, Crc, TBytes(1000, 0x20));
    f.Link.Write(big.data(), big.size());
    double ct = 10 * 1000.0 / 19200;
    // the bytes start in the next USB frame, 1 ms on
    EXPECT_NEAR(f.Link.WriteDoneMs() - f.Clock.NowMs(), 1 + (big.size() - TSimLink::TxBuffer) * ct, 1e-6);
}

TEST(SimLink, ShortRepliesLeaveWhenTheLatencyTimerCountedFromTheLastPacketRunsOut)
{
    // The timer restarts with every packet (status packets while idle included), so its expiries
    // fall every latency period from the last packet, here from time 0.
    struct TCase {
        int Latency; // 0 = converter default
        double WriteAt;
        double Expected;
    } cases[] = {{0, 0, 16}, {0, 10, 32}, {16, 3, 16}, {2, 0, 8}, {40, 0, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Latency << " ms, written at " << c.WriteAt);
        TLinkFixture f;
        if (c.Latency)
            f.Link.SetLatencyTimer(uint8_t(c.Latency));
        f.Clock.Set(c.WriteAt);
        TBytes req = Request(0xF2, 1, 300, 3, Crc, {0x20});
        f.Link.Write(req.data(), req.size());
        TBytes got;
        double at = f.ReadAll(1, got);
        ASSERT_EQ(got, TBytes{0xB2});
        // the next USB frame, the request on the wire, 1 ms processing, one reply character
        double arrived = c.WriteAt + 1 + (req.size() + 1) * 10 * 1000.0 / 19200 + 1;
        ASSERT_LT(arrived, c.Expected);
        EXPECT_GE(at, c.Expected - 1e-6);
        EXPECT_LE(at, c.Expected + 0.15);
    }
}

TEST(SimLink, WritesStartOnTheNextUsbFrame)
{
    TLinkFixture f;
    f.Link.SetLatencyTimer(1);
    f.Clock.Set(5.3);
    TBytes req = Request(0xF2, 1, 300, 3, Crc, {0x20});
    f.Link.Write(req.data(), req.size());
    TBytes got;
    double at = f.ReadAll(1, got);
    // frame at 6, then request, processing and reply as above, then the next frame boundary
    double arrived = 6 + (req.size() + 1) * 10 * 1000.0 / 19200 + 1;
    EXPECT_GE(at, arrived);
    EXPECT_LE(at, std::ceil(arrived) + 0.15);
}

TEST(SimLink, BaudRateAndFramingSetTheCharacterTime)
{
    TLinkFixture f;
    EXPECT_NEAR(f.Link.CharTimeMs(), 10 * 1000.0 / 19200, 1e-9);
    f.Link.SetBaudRate(9600);
    f.Link.SetDataCharacteristics(7, 2, 2); // 1 start, 7 data, parity, 2 stop
    EXPECT_NEAR(f.Link.CharTimeMs(), 11 * 1000.0 / 9600, 1e-9);
}

TEST(SimLink, ADeviceAtAnotherRateNeverAnswersCleanly)
{
    TSimLinkSettings s;
    s.DeviceBaud = 115200;
    TLinkFixture f(s); // the host at 19200
    const TBytes req = Request(0xF1, 2, 153, 3, Crc);
    TBytes reply{0xB1, 'N', 'B'};
    const uint16_t c = SimCheck(Crc, reply.data(), reply.size());
    reply.push_back(uint8_t(c));
    reply.push_back(uint8_t(c >> 8));

    // The device takes the request for noise and stays silent.
    f.Link.Write(req.data(), req.size());
    TBytes got;
    f.ReadAll(1, got, 300);
    EXPECT_TRUE(got.empty());

    // At its rate it answers.
    f.Link.SetBaudRate(115200);
    got.clear();
    f.Link.Write(req.data(), req.size());
    f.ReadAll(reply.size(), got);
    EXPECT_EQ(got, reply);

    // Its reply, read at another rate, comes as other bytes.
    got.clear();
    f.Link.Write(req.data(), req.size());
    f.Link.SetBaudRate(19200);
    f.ReadAll(reply.size(), got, 300);
    EXPECT_FALSE(got.empty());
    EXPECT_NE(got, reply);
    EXPECT_NE(got[0], 0xB1);
}

TEST(SimLink, InstantModeAnswersAtOnce)
{
    TSimLinkSettings s;
    s.Timing = false;
    TLinkFixture f(s);
    TBytes req = Request(0xF1, 64, 0, 3, Crc);
    f.Link.Write(req.data(), req.size());
    EXPECT_EQ(f.Link.Available(), 67u);
    EXPECT_FALSE(f.Link.NextEventMs().has_value());
}

TEST(SimLink, EchoReturnsTheRequestBeforeTheReply)
{
    TSimLinkSettings s;
    s.Echo = true;
    TLinkFixture f(s);
    TBytes req = Request(0xF2, 1, 300, 3, Crc, {0x41});
    f.Link.Write(req.data(), req.size());
    TBytes got;
    f.ReadAll(req.size() + 1, got);
    TBytes expected = req;
    expected.push_back(0xB2);
    EXPECT_EQ(got, expected);
}

TEST(SimLink, PurgeDropsWhatTheConverterHolds)
{
    TLinkFixture f;
    TBytes req = Request(0xF1, 4, 0, 3, Crc);
    f.Link.Write(req.data(), req.size());
    f.Clock.Advance(100);
    EXPECT_EQ(f.Link.Available(), 7u);
    f.Link.Purge(true, true);
    EXPECT_EQ(f.Link.Available(), 0u);
    EXPECT_FALSE(f.Link.NextEventMs().has_value());
}

TEST(SimLink, NextEventTellsWhenToLookAgain)
{
    TLinkFixture f;
    TBytes req = Request(0xF2, 1, 300, 3, Crc, {0x20});
    f.Link.Write(req.data(), req.size());
    auto next = f.Link.NextEventMs();
    ASSERT_TRUE(next.has_value());
    // follow the announced times: the reply appears exactly when the last one says
    while (f.Link.Available() == 0) {
        next = f.Link.NextEventMs();
        ASSERT_TRUE(next.has_value());
        ASSERT_GT(*next, f.Clock.NowMs());
        f.Clock.Set(*next);
    }
    EXPECT_EQ(f.Link.Available(), 1u);
}

TEST(SimLink, VanishedDeviceRefusesWritesAndComesBack)
{
    TLinkFixture f;
    f.Link.Vanish(1000);
    TBytes req = Request(0xF1, 2, 153, 3, Crc);
    EXPECT_FALSE(f.Link.Present());
    EXPECT_FALSE(f.Link.Write(req.data(), req.size()));
    f.Clock.Advance(1000);
    EXPECT_TRUE(f.Link.Present());
    ASSERT_TRUE(f.Link.Write(req.data(), req.size()));
    TBytes got;
    f.ReadAll(5, got);
    EXPECT_EQ(got.size(), 5u);
}

TEST(SimLink, AccelerationRunsTheModelFasterThanTheLink)
{
    TSimServerSettings s;
    s.Acceleration = 600; // ten minutes per second
    TLinkFixture f({}, s);
    double before = f.Regulator.TimeOfDay();
    f.Clock.Advance(1000);
    f.Link.Pump();
    EXPECT_NEAR(f.Regulator.TimeOfDay() - before, 600, 1);
    // the wire is not accelerated
    EXPECT_NEAR(f.Link.CharTimeMs(), 10 * 1000.0 / 19200, 1e-9);
}

} // namespace
