// The device's protocol server against hand-built frames: byte-exact replies for every check
// variant and address width, silence for anything malformed.
#include <gtest/gtest.h>

#include "SimProtocolServer.h"
#include "SimTestUtil.h"

namespace {

struct TServerFixture {
    explicit TServerFixture(TSimServerSettings ASettings = {}) : Server(Regulator, ASettings) {}

    // Feeds the bytes at time AMs; returns every reply.
    std::vector<TBytes> Feed(const TBytes& ABytes, double AMs = 0)
    {
        std::vector<TBytes> replies;
        for (uint8_t b : ABytes)
            if (auto r = Server.Receive(b, AMs))
                replies.push_back(r->Bytes);
        return replies;
    }

    TSimRegulator Regulator{TSimRegulatorSettings{}};
    TSimProtocolServer Server;
};

TSimServerSettings Fixed(TSimCheckType ACheck, int AWidth)
{
    TSimServerSettings s;
    s.Check = ACheck;
    s.AddressWidth = AWidth;
    return s;
}

TEST(SimChecks, PublishedCheckValues)
{
    const TBytes digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const TBytes abc{'a', 'b', 'c'};
    EXPECT_EQ(SimCheck(TSimCheckType::Crc16Type1, digits.data(), digits.size()), 0x31C3);
    EXPECT_EQ(SimCheck(TSimCheckType::Crc16Type2, digits.data(), digits.size()), 0x4B37);
    EXPECT_EQ(SimCheck(TSimCheckType::Crc16Type1, abc.data(), abc.size()), 0x9DD6);
    EXPECT_EQ(SimCheck(TSimCheckType::Crc16Type2, abc.data(), abc.size()), 0x5749);
    EXPECT_EQ(SimCheck(TSimCheckType::SumModFF, abc.data(), abc.size()), 0x26);
}

// The host's worked example, read 16 bytes at 0x1234, is recognised in each variant, and the
// reply carries the data with the variant's check over reply code and data.
TEST(SimProtocolServer, ReadRepliesByteExactForEveryCheck)
{
    struct TCase {
        TSimCheckType Check;
        TBytes Request;
    } cases[] = {
        {TSimCheckType::Crc16Type1, {0xF1, 0x10, 0x00, 0x34, 0x12, 0x00, 0x32, 0xAC}},
        {TSimCheckType::Crc16Type2, {0xF1, 0x10, 0x00, 0x34, 0x12, 0x00, 0x99, 0x97}},
        {TSimCheckType::SumModFF, {0xF1, 0x10, 0x00, 0x34, 0x12, 0x00, 0x47, 0x00}},
        {TSimCheckType::None, {0xF1, 0x10, 0x00, 0x34, 0x12, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Check));
        TServerFixture f(Fixed(c.Check, 3));
        auto replies = f.Feed(c.Request);
        ASSERT_EQ(replies.size(), 1u);
        // 0x1234 lies beyond the memory: 16 zero bytes
        TBytes expected{0xB1};
        expected.resize(17, 0);
        uint16_t check = SimCheck(c.Check, expected.data(), expected.size());
        expected.push_back(uint8_t(check));
        expected.push_back(uint8_t(check >> 8));
        EXPECT_EQ(replies[0], expected);
    }
    // without a check the two trailing bytes the host reads anyway are zero
    TServerFixture f(Fixed(TSimCheckType::None, 3));
    auto r = f.Feed({0xF1, 0x02, 0x00, 153, 0, 0});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (TBytes{0xB1, 'N', 'B', 0, 0}));
}

TEST(SimProtocolServer, EveryAddressWidthReachesTheSameBytes)
{
    for (auto check : {TSimCheckType::Crc16Type1, TSimCheckType::Crc16Type2, TSimCheckType::SumModFF,
                       TSimCheckType::None})
        for (int width = 1; width <= 4; ++width) {
            SCOPED_TRACE(testing::Message() << int(check) << "/" << width);
            TServerFixture f(Fixed(check, width));
            // write a name into output 1, then read the firmware type and the name back
            auto w = f.Feed(Request(0xF2, 3, 288, width, check, {'A', 'B', 'C'}));
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0], TBytes{0xB2});
            auto r = f.Feed(Request(0xF1, 3, 288, width, check));
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(TBytes(r[0].begin(), r[0].begin() + 4), (TBytes{0xB1, 'A', 'B', 'C'}));
            r = f.Feed(Request(0xF1, 2, 153, width, check));
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(TBytes(r[0].begin(), r[0].begin() + 3), (TBytes{0xB1, 'N', 'B'}));
        }
    // only the low address bytes are sent: with width 1, 0x1299 reaches address 0x99 (153)
    TServerFixture f(Fixed(TSimCheckType::Crc16Type1, 1));
    auto r = f.Feed(Request(0xF1, 2, 0x1299, 1, TSimCheckType::Crc16Type1));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][1], 'N');
}

TEST(SimProtocolServer, LongMessagesWithinTheLimitAreServed)
{
    TServerFixture f(Fixed(TSimCheckType::Crc16Type1, 3));
    auto r = f.Feed(Request(0xF1, 2048, 0, 3, TSimCheckType::Crc16Type1));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].size(), 2048u + 3);
    TBytes data(600, 0x20);
    EXPECT_EQ(f.Feed(Request(0xF2, 600, 0, 3, TSimCheckType::Crc16Type1, data)).size(), 1u);
    // beyond the device's buffer: silence
    EXPECT_TRUE(f.Feed(Request(0xF1, 2049, 0, 3, TSimCheckType::Crc16Type1)).empty());
}

TEST(SimProtocolServer, MalformedOrBadCheckRequestsGetNoReplyAndTheNextOneIsServed)
{
    const auto check = TSimCheckType::Crc16Type1;
    TBytes good = Request(0xF1, 2, 153, 3, check);
    TBytes badCheck = good;
    badCheck.back() ^= 0x01;
    TBytes badControl = Control(0x37, check);
    badControl[2] = 0x01;
    const TBytes cases[] = {
        badCheck,
        {0x00, 0x13, 0x55},                                   // no request code
        badControl,                                           // control without its zero byte
        Request(0xF1, 0, 0, 3, check),                        // zero length
        Request(0xF3, 2, 0, 3, check),                        // unknown request
        Control(0x99, check),                                 // unknown control code
        Request(0xF1, 2, 153, 3, TSimCheckType::Crc16Type2),  // other check variant
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(testing::PrintToString(bad));
        TServerFixture f(Fixed(check, 3));
        EXPECT_TRUE(f.Feed(bad).empty());
        // resynchronised: a good request right behind it is answered
        auto r = f.Feed(good);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][1], 'N');
    }
}

TEST(SimProtocolServer, PartialRequestIsDiscardedAfterAGap)
{
    TServerFixture f(Fixed(TSimCheckType::Crc16Type1, 3));
    TBytes good = Request(0xF1, 2, 153, 3, TSimCheckType::Crc16Type1);
    EXPECT_TRUE(f.Feed(TBytes(good.begin(), good.begin() + 5), 0).empty());
    auto r = f.Feed(good, 200);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][1], 'N');
}

TEST(SimProtocolServer, LineNoiseIsSurvivedAndForgottenAfterAPause)
{
    TSimServerSettings detecting;
    for (const auto& settings : {Fixed(TSimCheckType::Crc16Type1, 3), detecting}) {
        TServerFixture f(settings);
        TSimRandom noise(11);
        double t = 0;
        for (int burst = 0; burst < 50; ++burst) {
            TBytes junk(noise.Below(300));
            for (auto& b : junk)
                b = uint8_t(noise.Next());
            f.Feed(junk, t);
            t += 100;
            TBytes good = Request(0xF1, 2, 153, 3, TSimCheckType::Crc16Type1);
            auto r = f.Feed(good, t);
            ASSERT_FALSE(r.empty()) << burst;
            EXPECT_EQ(TBytes(r.back().begin(), r.back().begin() + 3), (TBytes{0xB1, 'N', 'B'}));
            t += 100;
        }
    }
}

TEST(SimProtocolServer, DetectsCheckAndAddressWidthFromTheRequests)
{
    TServerFixture f; // detection is the default
    double t = 0;
    for (auto check : {TSimCheckType::Crc16Type2, TSimCheckType::SumModFF, TSimCheckType::Crc16Type1})
        for (int width = 1; width <= 4; ++width) {
            SCOPED_TRACE(testing::Message() << int(check) << "/" << width);
            const TBytes request = Request(0xF1, 2, 158, width, check);
            auto r = f.Feed(request, t += 100);
            // A request shorter than the settings in use expect is taken for one only at the
            // pause after it: that one goes unanswered, the retry is served.
            if (r.empty())
                r = f.Feed(request, t += 100);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(f.Server.CheckInUse(), check);
            EXPECT_EQ(f.Server.AddressWidthInUse(), width);
            TBytes body{0xB1, '1', '6'};
            uint16_t c = SimCheck(check, body.data(), body.size());
            body.push_back(uint8_t(c));
            body.push_back(uint8_t(c >> 8));
            EXPECT_EQ(r[0], body);
        }
}

TEST(SimProtocolServer, AShorterFrameInsideARequestIsNotTakenForOne)
{
    // A write of {0x15, 0x00} to 288 with a CRC and 3 address bytes starts with eight bytes that
    // also form a whole write of {0x01, 0x00} to 32 with the byte-sum check and 1 address byte.
    TServerFixture f; // detecting
    ASSERT_EQ(f.Feed(Request(0xF1, 2, 153, 3, TSimCheckType::Crc16Type1)).size(), 1u);
    const TBytes write = Request(0xF2, 2, 288, 3, TSimCheckType::Crc16Type1, {0x15, 0x00});
    const TBytes prefix(write.begin(), write.begin() + 8);
    ASSERT_EQ(prefix, Request(0xF2, 2, 0x20, 1, TSimCheckType::SumModFF, {0x01, 0x00}));
    const uint8_t before = f.Regulator.Memory().Byte(32);

    auto r = f.Feed(write, 10);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], 0xB2);
    EXPECT_EQ(f.Regulator.Memory().Byte(288), 0x15);
    EXPECT_EQ(f.Regulator.Memory().Byte(32), before);
    EXPECT_EQ(f.Server.CheckInUse(), TSimCheckType::Crc16Type1);
    EXPECT_EQ(f.Server.AddressWidthInUse(), 3);
}

TEST(SimProtocolServer, ControlRequestsAndDownloads)
{
    const auto check = TSimCheckType::Crc16Type1;
    TServerFixture f(Fixed(check, 3));
    // the application does not take downloads
    EXPECT_TRUE(f.Feed(Request(0xFE, 4, 0x100, 3, check, {'G', 'R', 'F', 'W'})).empty());
    auto r = f.Feed(Control(0x37, check));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], TBytes{0xB7});
    EXPECT_TRUE(f.Regulator.InBootLoader());
    // silent while restarting
    EXPECT_TRUE(f.Feed(Request(0xF1, 1, 0, 3, check), 100).empty());
    r = f.Feed(Request(0xF1, 1, 0, 3, check), 1000);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], 0xB1);
    r = f.Feed(Request(0xFE, 4, 0x100, 3, check, {'G', 'R', 'F', 'W'}), 1000);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], TBytes{0xBE});
    // the boot loader takes no memory writes
    EXPECT_TRUE(f.Feed(Request(0xF2, 1, 36, 3, check, {1}), 1000).empty());
}

} // namespace
