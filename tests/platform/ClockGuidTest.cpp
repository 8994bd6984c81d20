/*
 * Checks the GUID text generators against a character template and the clocks against the system's
 * own time. NewID and NewGuidText must give version-4 forms of the stated case, and SystemNow and
 * PreciseNow must agree with a local day count computed apart from them. The millisecond, tick and
 * precise counters must move forward across a sleep.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "Clock.h"
#include "Guid.h"

namespace {

// AText against a template: 'x' any hex digit of the given case, 'v' the variant digit
// (8, 9, a or b), anything else literally.
bool MatchesGuidForm(const std::string& AText, const std::string& AForm, bool AUpper) {
    const std::string hex = AUpper ? "0123456789ABCDEF" : "0123456789abcdef";
    const std::string variant = AUpper ? "89AB" : "89ab";
    // A length mismatch is rejected first, so the loop can index AText at every template position.
    if (AText.size() != AForm.size())
        return false;
    for (std::size_t i = 0; i < AForm.size(); ++i) {
        // A literal template character such as '4' or '-' becomes a one-character set, so the find
        // below is then an equality test.
        const std::string& allowed = AForm[i] == 'x' ? hex : AForm[i] == 'v' ? variant : std::string(1, AForm[i]);
        if (allowed.find(AText[i]) == std::string::npos)
            return false;
    }
    return true;
}

TEST(Guid, NewIDForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = NewID();
        EXPECT_TRUE(MatchesGuidForm(id, "_xxxxxxxx-xxxx-4xxx-vxxx-xxxxxxxxxxxx_", false)) << id;
        seen.insert(id);
    }
    // A set of 100 entries means no duplicate came out in the run.
    EXPECT_EQ(seen.size(), 100u);
    const std::string guid = NewGuidText();
    EXPECT_TRUE(MatchesGuidForm(guid, "xxxxxxxx-xxxx-4xxx-vxxx-xxxxxxxxxxxx", true)) << guid;
    // This fails as soon as the lower-case ID holds any hex letter a to f.
    EXPECT_FALSE(MatchesGuidForm(NewID(), "_xxxxxxxx-xxxx-4xxx-vxxx-xxxxxxxxxxxx_", true)); // not upper case
}

// Local time as days since 30 Dec 1899, computed independently of the code under test.
double LocalDaysNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // 25569 is the day count of 1 Jan 1970, where time_t starts; tm_gmtoff moves UTC seconds to
    // local ones. For example, now 86400 and gmtoff 3600 give 25569 + 90000/86400 ≈ 25570.0417.
    return 25569.0 + static_cast<double>(now + local.tm_gmtoff) / 86400.0;
}

TEST(Clock, PreciseNowFollowsTheSystemClock) {
    const double oneSecond = 1.0 / 86400.0;
    const double expected = LocalDaysNow();
    // The tolerance is two seconds expressed in days.
    EXPECT_NEAR(SystemNow(), expected, 2 * oneSecond);
    EXPECT_NEAR(PreciseNow(), expected, 2 * oneSecond);
}

TEST(Clock, MonotonicCountersAdvance) {
    const double preciseBefore = PreciseNow();
    const double msBefore = MonotonicMs();
    const uint32_t tickBefore = TickCount();
    SleepMs(20);
    EXPECT_GE(MonotonicMs() - msBefore, 20.0);
    // The unsigned subtraction stays right across a wrap of the 32-bit tick counter; 19 leaves one
    // millisecond of slack against the 20 slept.
    EXPECT_GE(static_cast<uint32_t>(TickCount() - tickBefore), 19u);
    EXPECT_GT(PreciseNow(), preciseBefore);
}

} // namespace
