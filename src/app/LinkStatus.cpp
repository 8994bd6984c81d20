/*
 * Builds the status bar's link line and decides when it must be built again. MakeLinkStatusLine
 * turns one statistics snapshot into texts and a colour. CurrentLinkIdentity asks the thread's
 * driver for its device text and baud rate. TLinkStatusFeed::Update keeps the identity,
 * generation, next due time and last line, and calls the identity and snapshot functions only when
 * the status or driver changed or, at most every IntervalMs, when new statistics or ageing
 * failures may change the figures.
 */
#include "LinkStatus.h"

#include <cstdio>

#include "AppTexts.h"
#include "ComDriver.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "DisplayRules.h"
#include "DoctorLink.h"

namespace {

// A figure with one decimal in the user's separator; a dash before there is one.
std::string Figure(double AValue, bool AKnown, char ADecimalSeparator) {
    if (!AKnown)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", AValue);
    std::string result = text;
    // For example 12.345 prints as "12.3", and a comma separator turns it into "12,3".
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
    // A baud of 0 leaves Speed empty instead of showing "0 Bd".
    if (ABaud)
        line.Speed = std::to_string(ABaud) + " Bd";
    // The median shows a dash until at least one round trip is recorded, and the refresh time
    // shows one while it is 0.
    line.ExchangeTime = FormatMsg(MsgStatusExchange.Get(), Figure(AStatistics.RoundTripMedianMs,
                                                                  AStatistics.RoundTripSamples > 0, ADecimalSeparator));
    line.RefreshTime =
        FormatMsg(MsgStatusRefresh.Get(), Figure(AStatistics.RefreshMs, AStatistics.RefreshMs > 0, ADecimalSeparator));
    line.Failures = FormatMsg(MsgStatusFailures.Get(), std::to_string(AStatistics.FailuresLastMinute));
    line.FailuresAlert = AStatistics.FailuresLastMinute > 0;
    // Red while any failure falls in the last minute, blue otherwise.
    line.FailuresRGB = ColourRGB(line.FailuresAlert ? vcRed : vcBlue);
    return line;
}

TLinkIdentity CurrentLinkIdentity(const TComThread& AThread) {
    TLinkIdentity identity;
    TComDriver* driver = AThread.Driver();
    if (!driver)
        return identity;
    const TComConnectionStatus status = AThread.ConnectionStatus();
    TComProtocol* protocol = AThread.Protocol();
    // The connection text is asked for only while connected or connected without an answer;
    // otherwise, or when it comes back empty, the driver's description is used.
    if (protocol && (status == csConnected || status == csNoResponse))
        identity.Device = protocol->ConnectionID(AThread.ProtocolHandle());
    if (identity.Device.empty())
        identity.Device = driver->Description();
    std::string props;
    // If the driver's settings cannot be saved to text, Baud stays 0 and the speed is left blank.
    if (driver->PropSave(0, props))
        identity.Baud = SettingsBaudRate(props);
    return identity;
}

bool LinkFiguresLive(TComConnectionStatus AStatus) {
    return AStatus == csConnected || AStatus == csNoResponse || AStatus == csConnecting;
}

bool TLinkStatusFeed::Update(TComConnectionStatus AStatus, const void* ADriver, uint64_t AGeneration,
                             const std::function<TLinkIdentity()>& AIdentity,
                             const std::function<TLinkSnapshot()>& ASnapshot, double ANowMs, char ADecimalSeparator) {
    // A change of identity skips the throttle below, so a new connection status shows at once.
    const bool identityChanged = !FValid || AStatus != FStatus || ADriver != FDriver;
    if (!identityChanged &&
        (ANowMs < FNextMs || (AGeneration == FGeneration && !FFailuresAgeing)))
        return false;
    if (identityChanged) {
        FIdentity = AIdentity();
        FStatus = AStatus;
        FDriver = ADriver;
        FValid = true;
    }
    FGeneration = AGeneration;
    // While not live the snapshot is empty, so both times show dashes and failures show 0.
    const TLinkSnapshot figures = LinkFiguresLive(AStatus) ? ASnapshot() : TLinkSnapshot{};
    FFailuresAgeing = figures.FailuresLastMinute > 0;
    // The next due time advances even when the line turns out unchanged.
    FNextMs = ANowMs + IntervalMs;
    const TLinkStatusLine line = MakeLinkStatusLine(FIdentity.Device, FIdentity.Baud, figures, ADecimalSeparator);
    // The cached state is already updated; only an identical line reports no change.
    if (line == FLine)
        return false;
    FLine = line;
    return true;
}

bool TLinkStatusFeed::Update(const TComThread& AThread, double ANowMs, char ADecimalSeparator) {
    return Update(
        AThread.ConnectionStatus(), AThread.Driver(), AThread.LinkGeneration(),
        [&] { return CurrentLinkIdentity(AThread); }, [&] { return AThread.LinkStatistics(); }, ANowMs,
        ADecimalSeparator);
}
