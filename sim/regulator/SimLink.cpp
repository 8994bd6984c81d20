#include "SimLink.h"

#include <algorithm>
#include <cmath>

#include "SimUart.h"

namespace {
// USB full-speed frames start every millisecond; a packet leaves on the next frame start.
double FrameBoundary(double AMs)
{
    return std::ceil(AMs - 1e-9);
}
} // namespace

TSimLink::TSimLink(TSimProtocolServer& AServer, TSimClock& AClock, const TSimLinkSettings& ASettings)
    : FServer(AServer), FClock(AClock), FSettings(ASettings)
{
    FServer.AdvanceTo(FClock.NowMs());
}

void TSimLink::SetBaudRate(uint32_t ABaud)
{
    Pump();
    FBaud = ABaud ? ABaud : 9600;
    ReceiveRestAtNewRate();
}

void TSimLink::ReceiveRestAtNewRate()
{
    if (!FSettings.Timing || FSettings.DeviceBaud == 0 || FSending.empty())
        return;
    const double now = FClock.NowMs();
    const double deviceCharMs = FBitsPerChar * 1000.0 / FSettings.DeviceBaud;
    const auto first = size_t(std::max(0.0, std::ceil((now - FSendingStartMs) / deviceCharMs - 1e-9)));
    if (first >= FSending.size())
        return;
    // Only the reply's characters are still on the wire: the earlier ones were received.
    while (!FRx.empty() && FRx.back().AtMs > now)
        FRx.pop_back();
    const std::vector<uint8_t> rest(FSending.begin() + std::ptrdiff_t(first), FSending.end());
    FRxBusyUntilMs = DeviceSends(rest, FSendingStartMs + double(first) * deviceCharMs);
}

void TSimLink::SetDataCharacteristics(uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity)
{
    Pump();
    FBitsPerChar = 1 + (AWordLength == 7 ? 7 : 8) + (AParity ? 1 : 0) + (AStopBits == 2 ? 2 : 1);
}

void TSimLink::SetLatencyTimer(uint8_t AMs)
{
    Pump();
    FLatencyMs = std::max<uint8_t>(AMs, 1);
}

double TSimLink::CharTimeMs() const
{
    return FSettings.Timing ? FBitsPerChar * 1000.0 / FBaud : 0;
}

bool TSimLink::Present()
{
    Pump();
    return FClock.NowMs() >= FGoneUntilMs;
}

void TSimLink::Vanish(double AMs)
{
    FGoneUntilMs = FClock.NowMs() + AMs;
    FTx.clear();
    FRx.clear();
    FHost.clear();
}

bool TSimLink::Write(const uint8_t* AData, size_t ACount)
{
    if (!Present())
        return false;
    double now = FClock.NowMs();
    // the bytes travel to the converter in the next USB frame at the earliest
    double t = FSettings.Timing ? std::max(std::floor(now) + 1, FTxBusyUntilMs) : now;
    double ct = CharTimeMs();
    if (RatesDiffer()) {
        // The device's UART makes what it can of the host's characters, each when it has it.
        const double start = t;
        for (const TSimUartChar& c : SimUartReceive(AData, ACount, FBaud, FSettings.DeviceBaud, FBitsPerChar))
            FTx.push_back({c.Byte, start + (FSettings.Timing ? c.DoneMs : 0)});
        t = start + ACount * ct;
    } else {
        for (size_t i = 0; i < ACount; ++i) {
            t += ct;
            FTx.push_back({AData[i], t});
        }
    }
    FTxBusyUntilMs = t;
    ++FWire.Writes;
    FWire.HostBytes += ACount;
    // The device takes the request as written: its reply is timed by the bytes' arrival, and
    // nobody needs to wake for each of them.
    ServeWritten();
    Pump();
    return true;
}

void TSimLink::ServeWritten()
{
    double now = FClock.NowMs();
    bool instant = !FSettings.Timing;
    while (!FTx.empty() && now >= FGoneUntilMs) {
        TTimedByte b = FTx.front();
        FTx.pop_front();
        double at = instant ? now : b.AtMs;
        if (FSettings.Echo) {
            ToRxWire(b.Byte, at);
            ++FWire.DeviceBytes;
        }
        auto reply = FServer.Receive(b.Byte, at);
        if (!reply)
            continue;
        if (reply->Vanish) {
            Vanish(FSettings.VanishMs);
            FGoneUntilMs = at + FSettings.VanishMs;
            break;
        }
        FRxBusyUntilMs = DeviceSends(reply->Bytes, instant ? now : std::max(reply->AtMs, FRxBusyUntilMs));
        FWire.DeviceBytes += reply->Bytes.size();
    }
}

double TSimLink::WriteDoneMs() const
{
    return std::max(FClock.NowMs(), FTxBusyUntilMs - TxBuffer * CharTimeMs());
}

void TSimLink::ToRxWire(uint8_t AByte, double AAtMs)
{
    auto it = std::upper_bound(FRx.begin(), FRx.end(), AAtMs,
                               [](double t, const TTimedByte& b) { return t < b.AtMs; });
    FRx.insert(it, {AByte, AAtMs});
}

double TSimLink::DeviceSends(const std::vector<uint8_t>& ABytes, double AStartMs)
{
    FSending = ABytes;
    FSendingStartMs = AStartMs;
    if (!RatesDiffer()) {
        double t = AStartMs;
        for (uint8_t r : ABytes) {
            t += CharTimeMs();
            ToRxWire(r, t);
        }
        return t;
    }
    // The converter's UART, at the host's rate, makes what it can of the device's characters.
    for (const TSimUartChar& c : SimUartReceive(ABytes.data(), ABytes.size(), FSettings.DeviceBaud, FBaud))
        ToRxWire(c.Byte, AStartMs + (FSettings.Timing ? c.DoneMs : 0));
    return AStartMs + (FSettings.Timing ? ABytes.size() * 10 * 1000.0 / FSettings.DeviceBaud : 0);
}

void TSimLink::Pump()
{
    double now = FClock.NowMs();
    bool instant = !FSettings.Timing;
    ServeWritten();
    FServer.AdvanceTo(now);

    if (instant) {
        for (const auto& b : FRx)
            FHost.push_back(b.Byte);
        FRx.clear();
        return;
    }
    for (auto at = NextPacketMs(); at && *at <= now; at = NextPacketMs()) {
        int n = 0;
        while (!FRx.empty() && n < PacketData && FRx.front().AtMs <= *at) {
            FHost.push_back(FRx.front().Byte);
            FRx.pop_front();
            ++n;
        }
        FLastPacketMs = *at;
    }
}

std::optional<double> TSimLink::NextPacketMs() const
{
    if (FRx.empty())
        return std::nullopt;
    // The latency timer restarts with every packet sent; while idle the chip sends a status
    // packet each time it runs out, so waiting bytes leave at the next expiry counted from the
    // last packet: between 0 and one latency period after they arrived.
    double periods = std::max(1.0, std::ceil((FRx.front().AtMs - FLastPacketMs) / FLatencyMs - 1e-9));
    double timer = FrameBoundary(FLastPacketMs + periods * FLatencyMs);
    if (FRx.size() >= size_t(PacketData))
        timer = std::min(timer, FrameBoundary(std::max(FRx[PacketData - 1].AtMs, FLastPacketMs)));
    return timer;
}

size_t TSimLink::Available()
{
    Pump();
    return FClock.NowMs() >= FGoneUntilMs ? FHost.size() : 0;
}

size_t TSimLink::Read(uint8_t* AData, size_t AMax)
{
    size_t n = std::min(Available(), AMax);
    std::copy(FHost.begin(), FHost.begin() + std::ptrdiff_t(n), AData);
    FHost.erase(FHost.begin(), FHost.begin() + std::ptrdiff_t(n));
    return n;
}

void TSimLink::Purge(bool ARx, bool ATx)
{
    Pump();
    double now = FClock.NowMs();
    if (ARx) {
        // what the converter already holds is gone; bytes still on the wire arrive later
        FHost.clear();
        while (!FRx.empty() && FRx.front().AtMs <= now)
            FRx.pop_front();
    }
    if (ATx) {
        double ct = CharTimeMs();
        while (!FTx.empty() && FTx.back().AtMs - ct > now)
            FTx.pop_back();
        FTxBusyUntilMs = FTx.empty() ? now : FTx.back().AtMs;
    }
}

std::optional<double> TSimLink::NextEventMs()
{
    Pump();
    std::optional<double> next = NextPacketMs();
    if (!FTx.empty() && (!next || FTx.front().AtMs < *next))
        next = FTx.front().AtMs;
    return next;
}
