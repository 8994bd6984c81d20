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
