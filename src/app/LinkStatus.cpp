#include "LinkStatus.h"

#include <cstdio>

#include "AppTexts.h"
#include "DisplayRules.h"

namespace {

// A figure with one decimal in the user's separator; a dash before there is one.
std::string Figure(double AValue, bool AKnown, char ADecimalSeparator) {
    if (!AKnown)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", AValue);
    std::string result = text;
    for (char& c : result)
        if (c == '.')
            c = ADecimalSeparator;
    return result;
}

} // namespace

TLinkStatusLine MakeLinkStatusLine(const std::string& ADevice, uint32_t ABaud, const TLinkSnapshot& AStatistics,
                                   char ADecimalSeparator) {
    TLinkStatusLine line;
    line.Device = ADevice;
    if (ABaud)
        line.Speed = std::to_string(ABaud) + " Bd";
    line.ExchangeTime = FormatMsg(MsgStatusExchange.Get(), Figure(AStatistics.RoundTripMedianMs,
                                                                  AStatistics.RoundTripSamples > 0, ADecimalSeparator));
    line.RefreshTime =
        FormatMsg(MsgStatusRefresh.Get(), Figure(AStatistics.RefreshMs, AStatistics.RefreshMs > 0, ADecimalSeparator));
    line.Failures = FormatMsg(MsgStatusFailures.Get(), std::to_string(AStatistics.FailuresLastMinute));
    line.FailuresAlert = AStatistics.FailuresLastMinute > 0;
    line.FailuresRGB = ColourRGB(line.FailuresAlert ? vcRed : vcBlue);
    return line;
}
