// Each injected fault as the host sees it on the wire, and the option text that turns them on.
#include <gtest/gtest.h>

#include "SimLink.h"
#include "SimOptions.h"
#include "SimTestUtil.h"

namespace {

const auto Crc = TSimCheckType::Crc16Type1;

// Members are constructed in declaration order. Server takes the address of Faults, and Link takes
// Server and Clock, so moving any of these fields above the ones it uses would hand over
// unconstructed objects.
struct TFaultFixture {
    explicit TFaultFixture(const TSimFaultSettings& AFaults)
        : Faults(AFaults, 3), Server(Regulator, Settings(), &Faults), Link(Server, Clock, LinkSettings())
    {
    }
    static TSimServerSettings Settings()
    {
        TSimServerSettings s;
        s.Check = Crc;
        s.AddressWidth = 3;
        return s;
    }
    static TSimLinkSettings LinkSettings()
    {
        TSimLinkSettings s;
        // VanishedDeviceComesBack advances the clock by exactly these 500 ms before it expects the
        // device to be present again.
        s.VanishMs = 500;
        return s;
    }
    // Sends a read of the firmware identification and collects what arrives within AWaitMs.
    TBytes Exchange(double AWaitMs = 100)
    {
        // Every exchange sends the same four-byte read, so each undisturbed reply equals Good byte
        // for byte.
        TBytes req = Request(0xF1, 4, 153, 3, Crc);
        TBytes got;
        if (!Link.Write(req.data(), req.size()))
            return got;
        // Polls every 0.5 ms until AWaitMs has passed (200 reads at the default 100 ms), keeping
        // whatever arrived. It returns empty if nothing came or the link refused the write.
        for (double t = 0; t < AWaitMs; t += 0.5) {
            uint8_t buf[64];
            size_t n = Link.Read(buf, sizeof buf);
            got.insert(got.end(), buf, buf + n);
            Clock.Advance(0.5);
        }
        return got;
    }

    TSimManualClock Clock;
    TSimRegulator Regulator;
    TSimFaults Faults;
    TSimProtocolServer Server;
    TSimLink Link;
};

// The reply code 0xB1, four data bytes matching the read length of four, then the 16-bit check
// with its low byte first.
const TBytes Good = [] {
    TBytes b{0xB1, 'N', 'B', 0, 0};
    uint16_t c = SimCheck(Crc, b.data(), b.size());
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
    return b;
}();

// Recomputes the check over all but the last two bytes. Anything shorter than three bytes cannot
// hold a code plus a check and counts as a mismatch.
bool CheckMatches(const TBytes& AReply)
{
    if (AReply.size() < 3)
        return false;
    uint16_t c = SimCheck(Crc, AReply.data(), AReply.size() - 2);
    return AReply[AReply.size() - 2] == uint8_t(c) && AReply.back() == uint8_t(c >> 8);
}

TEST(SimFaults, NoFaultsGiveTheGoodReply)
{
    TFaultFixture f({});
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(f.Exchange(), Good);
}

TEST(SimFaults, EachReplyFaultShowsOnTheWire)
{
    TSimFaultSettings drop, truncate, wrong, corrupt;
    drop.DropRate = 1;
    truncate.TruncateRate = 1;
    wrong.WrongCodeRate = 1;
    corrupt.CorruptRate = 0.5;
    {
        TFaultFixture f(drop);
        EXPECT_TRUE(f.Exchange().empty());
    }
    {
        TFaultFixture f(truncate);
        for (int i = 0; i < 10; ++i) {
            TBytes r = f.Exchange();
            // A truncated reply must be a strict prefix of Good: shorter, and equal to Good up to
            // its length.
            EXPECT_LT(r.size(), Good.size());
            EXPECT_EQ(r, TBytes(Good.begin(), Good.begin() + std::ptrdiff_t(r.size())));
        }
    }
    {
        TFaultFixture f(wrong);
        for (int i = 0; i < 10; ++i) {
            TBytes r = f.Exchange();
            ASSERT_EQ(r.size(), Good.size());
            EXPECT_NE(r[0], 0xB1);
            // A wrong-code fault keeps the length but replaces 0xB1 with one of the other reply
            // codes.
            EXPECT_TRUE(r[0] == 0xB2 || r[0] == 0xB7 || r[0] == 0xBE);
        }
    }
    {
        TFaultFixture f(corrupt);
        int bad = 0;
        for (int i = 0; i < 10; ++i) {
            TBytes r = f.Exchange();
            ASSERT_EQ(r.size(), Good.size());
            bad += !CheckMatches(r);
        }
        EXPECT_GE(bad, 8);
    }
}

TEST(SimFaults, PartialRatesHitSomeRepliesOnly)
{
    TSimFaultSettings s;
    s.DropRate = 0.3;
    TFaultFixture f(s);
    int dropped = 0;
    // At a rate of 0.3, the 60 exchanges should drop about 18, and the bounds leave wide room on
    // both sides.
    for (int i = 0; i < 60; ++i)
        dropped += f.Exchange().empty();
    EXPECT_GT(dropped, 5);
    EXPECT_LT(dropped, 40);
}

TEST(SimFaults, SlowAnswerArrivesLate)
{
    TSimFaultSettings s;
    s.SlowRate = 1;
    s.SlowMs = 300;
    TFaultFixture f(s);
    // Waiting 250 ms is less than SlowMs, so nothing has come yet. The following 200 reads add 100
    // ms, bringing the total to 350 ms, past 300, so the whole reply arrives.
    EXPECT_TRUE(f.Exchange(250).empty());
    TBytes rest;
    for (int i = 0; i < 200; ++i) {
        uint8_t buf[64];
        size_t n = f.Link.Read(buf, sizeof buf);
        rest.insert(rest.end(), buf, buf + n);
        f.Clock.Advance(0.5);
    }
    EXPECT_EQ(rest, Good);
}

TEST(SimFaults, VanishedDeviceComesBack)
{
    TSimFaultSettings s;
    s.VanishRate = 1;
    TFaultFixture f(s);
    // The exchange triggers the vanish. The faults are then cleared so it cannot recur, and
    // VanishMs of 500 later the device is back.
    EXPECT_TRUE(f.Exchange(50).empty());
    EXPECT_FALSE(f.Link.Present());
    f.Faults.SetSettings({});
    f.Clock.Advance(500);
    EXPECT_TRUE(f.Link.Present());
    EXPECT_EQ(f.Exchange(), Good);
}

TEST(SimOptions, ParsesTheDocumentedKeys)
{
    TSimOptions o;
    std::string error;
    // Items may be separated by commas or spaces, and keys without a value act as flags. For
    // example, start=6:30 becomes 6*3600 + 30*60 = 23400 s.
    ASSERT_TRUE(SimParseOptions("timing=off, accel=720 start=6:30 devices=2 seed=9 check=sum addr=2 "
                                "maxmsg=128 corrupt=0.01 drop=0.02 truncate=0.03 wrongcode=0.04 slow=0.05 "
                                "slowms=900 vanish=0.5 vanishms=1500 novolt=5 sensorfail echo fw=NB17",
                                o, error))
        << error;
    EXPECT_FALSE(o.Link.Timing);
    EXPECT_TRUE(o.Link.Echo);
    EXPECT_EQ(o.Server.Acceleration, 720);
    EXPECT_EQ(o.Regulator.StartTimeOfDayS, 6 * 3600 + 30 * 60);
    EXPECT_EQ(o.Devices, 2);
    EXPECT_EQ(o.Regulator.Seed, 9u);
    EXPECT_EQ(o.Server.Check, TSimCheckType::SumModFF);
    EXPECT_EQ(o.Server.AddressWidth, 2);
    EXPECT_EQ(o.Server.MaxPayload, 128);
    EXPECT_EQ(o.Faults.CorruptRate, 0.01);
    EXPECT_EQ(o.Faults.DropRate, 0.02);
    EXPECT_EQ(o.Faults.TruncateRate, 0.03);
    EXPECT_EQ(o.Faults.WrongCodeRate, 0.04);
    EXPECT_EQ(o.Faults.SlowRate, 0.05);
    EXPECT_EQ(o.Faults.SlowMs, 900);
    EXPECT_EQ(o.Faults.VanishRate, 0.5);
    EXPECT_EQ(o.Link.VanishMs, 1500);
    EXPECT_EQ(o.VoltageMissing, 5);
    EXPECT_TRUE(o.SensorFailed);
    EXPECT_EQ(std::string(o.Regulator.FWVersion, 2), "17");
}

TEST(SimOptions, BadItemsAreNamedAndSkipped)
{
    TSimOptions o;
    std::string error;
    // Each bad item is named in input order, joined by ", ", and leaves its default untouched. The
    // good seed=3 after them is still applied.
    EXPECT_FALSE(SimParseOptions("drop=2,start=25:00,bogus=1,addr=5,accel=-4,seed=3", o, error));
    EXPECT_EQ(error, "drop=2, start=25:00, bogus=1, addr=5, accel=-4");
    EXPECT_EQ(o.Server.Acceleration, 1);
    EXPECT_EQ(o.Faults.DropRate, 0);
    EXPECT_EQ(o.Server.AddressWidth, 0);
    EXPECT_EQ(o.Regulator.Seed, 3u);
}

} // namespace
