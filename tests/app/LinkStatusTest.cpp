// The status bar's link figures: texts, the user's decimal separator, the failure colour.
#include <gtest/gtest.h>

#include "AppTexts.h"
#include "DisplayRules.h"
#include "LinkStatus.h"

TEST(LinkStatus, FiguresAsTheStatusBarShowsThem) {
    TLinkSnapshot none;
    TLinkSnapshot busy;
    busy.RoundTripSamples = 300;
    busy.RoundTripMedianMs = 12.34;
    busy.RefreshMs = 298.6;
    TLinkSnapshot failing = busy;
    failing.FailuresLastMinute = 3;
    const struct {
        const char* Name;
        TLinkSnapshot Statistics;
        uint32_t Baud;
        char Separator;
        std::string Speed, Exchange, Refresh, Failures;
        bool Alert;
    } cases[] = {
        {"nothing measured yet", none, 0, ',', "", "Odezva: - ms", "Obnovení mapy: - ms", "Chyby za minutu: 0", false},
        {"polling", busy, 19200, ',', "19200 Bd", "Odezva: 12,3 ms", "Obnovení mapy: 298,6 ms", "Chyby za minutu: 0",
         false},
        {"failing, point separator", failing, 115200, '.', "115200 Bd", "Odezva: 12.3 ms", "Obnovení mapy: 298.6 ms",
         "Chyby za minutu: 3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLinkStatusLine line = MakeLinkStatusLine("FTDI USB device 1", c.Baud, c.Statistics, c.Separator);
        EXPECT_EQ(line.Device, "FTDI USB device 1");
        EXPECT_EQ(line.Speed, c.Speed);
        EXPECT_EQ(line.ExchangeTime, c.Exchange);
        EXPECT_EQ(line.RefreshTime, c.Refresh);
        EXPECT_EQ(line.Failures, c.Failures);
        EXPECT_EQ(line.FailuresAlert, c.Alert);
        EXPECT_EQ(line.FailuresRGB, ColourRGB(c.Alert ? vcRed : vcBlue));
    }
    // A language file's texts apply at once.
    MsgStatusFailures.Set("Failures in the last minute: %s");
    EXPECT_EQ(MakeLinkStatusLine("", 0, failing, '.').Failures, "Failures in the last minute: 3");
    MsgStatusFailures.Restore();
}

// The feed reads the driver and takes snapshots only when the line may have changed.
TEST(LinkStatus, FeedRemakesTheLineOnlyWhenItMayHaveChanged) {
    TLinkStatusFeed feed;
    int identities = 0;
    int snapshots = 0;
    TLinkSnapshot figures;
    figures.RoundTripSamples = 10;
    figures.RoundTripMedianMs = 42.5;
    TLinkIdentity identity{"FTDI USB device 1", 19200};
    const int driver = 0;
    const int otherDriver = 0;
    const void* current = &driver;
    auto update = [&](TComConnectionStatus AStatus, uint64_t AGeneration, double ANowMs) {
        return feed.Update(
            AStatus, current, AGeneration, [&] { return ++identities, identity; },
            [&] { return ++snapshots, figures; }, ANowMs, ',');
    };

    // Disconnected: the device and speed, no figures.
    EXPECT_TRUE(update(csDisconnected, 0, 0));
    EXPECT_EQ(feed.Line().Device, "FTDI USB device 1");
    EXPECT_EQ(feed.Line().Speed, "19200 Bd");
    EXPECT_EQ(feed.Line().ExchangeTime, "Odezva: - ms");
    EXPECT_EQ(snapshots, 0);
    EXPECT_FALSE(update(csDisconnected, 0, 5000));

    // Connecting shows the figures at once, then no more often than the interval.
    EXPECT_TRUE(update(csConnected, 1, 5010));
    EXPECT_EQ(identities, 2);
    EXPECT_EQ(feed.Line().ExchangeTime, "Odezva: 42,5 ms");
    figures.RoundTripMedianMs = 40;
    EXPECT_FALSE(update(csConnected, 2, 5010 + TLinkStatusFeed::IntervalMs / 2));
    EXPECT_EQ(snapshots, 1);
    EXPECT_TRUE(update(csConnected, 3, 5010 + TLinkStatusFeed::IntervalMs));
    EXPECT_EQ(feed.Line().ExchangeTime, "Odezva: 40,0 ms");
    // Nothing recorded since: no snapshot, however long it is.
    EXPECT_FALSE(update(csConnected, 3, 60000));
    EXPECT_EQ(snapshots, 2);

    // Failures age out of the last minute without anything being recorded: the feed keeps looking.
    figures.FailuresLastMinute = 2;
    EXPECT_TRUE(update(csConnected, 4, 61000));
    EXPECT_TRUE(feed.Line().FailuresAlert);
    figures.FailuresLastMinute = 0;
    EXPECT_TRUE(update(csConnected, 4, 122000));
    EXPECT_FALSE(feed.Line().FailuresAlert);
    const int looked = snapshots;
    EXPECT_FALSE(update(csConnected, 4, 200000));
    EXPECT_EQ(snapshots, looked);

    // Another driver or new settings: read again at once, within the interval.
    identity = {"/dev/ttyUSB0", 115200};
    current = &otherDriver;
    EXPECT_TRUE(update(csConnected, 4, 200001));
    EXPECT_EQ(feed.Line().Speed, "115200 Bd");
    identity.Baud = 19200;
    feed.Invalidate();
    EXPECT_TRUE(update(csConnected, 4, 200002));
    EXPECT_EQ(feed.Line().Speed, "19200 Bd");

    // After a disconnect the last connection's figures go.
    EXPECT_TRUE(update(csDisconnected, 4, 200003));
    EXPECT_EQ(feed.Line().ExchangeTime, "Odezva: - ms");
}
