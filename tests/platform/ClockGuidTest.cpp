#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>

#include "Clock.h"
#include "Guid.h"

namespace {

TEST(Guid, NewIDForm) {
    const std::regex form("_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = NewID();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
    const std::string guid = NewGuidText();
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << guid;
}

// Local time as days since 30 Dec 1899, computed independently of the code under test.
double LocalDaysNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return 25569.0 + static_cast<double>(now + local.tm_gmtoff) / 86400.0;
}

TEST(Clock, PreciseNowFollowsTheSystemClock) {
    const double oneSecond = 1.0 / 86400.0;
    const double expected = LocalDaysNow();
    EXPECT_NEAR(SystemNow(), expected, 2 * oneSecond);
    EXPECT_NEAR(PreciseNow(), expected, 2 * oneSecond);
}

TEST(Clock, MonotonicCountersAdvance) {
    const double preciseBefore = PreciseNow();
    const double msBefore = MonotonicMs();
    const uint32_t tickBefore = TickCount();
    SleepMs(20);
    EXPECT_GE(MonotonicMs() - msBefore, 20.0);
    EXPECT_GE(static_cast<uint32_t>(TickCount() - tickBefore), 19u);
    EXPECT_GT(PreciseNow(), preciseBefore);
}

} // namespace
