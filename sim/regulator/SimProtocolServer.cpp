#include "SimProtocolServer.h"

#include <algorithm>

namespace {
constexpr uint8_t ReqRead = 0xF1, ReqWrite = 0xF2, ReqDownload = 0xFE, ReqControl = 0xF7;
constexpr uint8_t ReplyOffset = 0x40;

struct TCandidate {
    TSimCheckType Check;
    int Width;
};
// Detection order: the usual settings first.
const TCandidate Candidates[] = {
    {TSimCheckType::Crc16Type1, 3}, {TSimCheckType::Crc16Type1, 4}, {TSimCheckType::Crc16Type1, 2},
    {TSimCheckType::Crc16Type1, 1}, {TSimCheckType::Crc16Type2, 3}, {TSimCheckType::Crc16Type2, 4},
    {TSimCheckType::Crc16Type2, 2}, {TSimCheckType::Crc16Type2, 1}, {TSimCheckType::SumModFF, 3},
    {TSimCheckType::SumModFF, 4},   {TSimCheckType::SumModFF, 2},   {TSimCheckType::SumModFF, 1},
};
} // namespace

TSimProtocolServer::TSimProtocolServer(TSimRegulator& ARegulator, const TSimServerSettings& ASettings,
                                       TSimFaults* AFaults)
    : FRegulator(ARegulator), FSettings(ASettings), FFaults(AFaults),
      FCheck(ASettings.Check.value_or(TSimCheckType::Crc16Type1)),
      FWidth(std::clamp(ASettings.AddressWidth, 0, 4) ? std::clamp(ASettings.AddressWidth, 1, 4) : 3)
{
}

void TSimProtocolServer::AdvanceTo(double AMs)
{
    if (!FStarted) {
        FStarted = true;
        FNowMs = AMs;
        return;
    }
    if (AMs > FNowMs) {
        FRegulator.Advance((AMs - FNowMs) / 1000.0 * FSettings.Acceleration);
        FNowMs = AMs;
    }
}

TSimProtocolServer::TParse TSimProtocolServer::Parse(TSimCheckType ACheck, int AWidth, size_t& ALength) const
{
    const auto& b = FPending;
    size_t cs = SimCheckSize(ACheck);
    size_t need;
    switch (b[0]) {
    case ReqControl:
        need = 3 + cs;
        if (b.size() >= 3 && b[2] != 0)
            return TParse::Invalid;
        break;
    case ReqRead:
    case ReqWrite:
    case ReqDownload: {
        if (b.size() < 3)
            return TParse::Incomplete;
        size_t len = b[1] | (b[2] << 8);
        if (len == 0 || len > size_t(FSettings.MaxPayload))
            return TParse::Invalid;
        need = 3 + size_t(AWidth) + (b[0] == ReqRead ? 0 : len) + cs;
        break;
    }
    default:
        return TParse::Invalid;
    }
    if (b.size() < need)
        return TParse::Incomplete;
    if (cs) {
        uint16_t c = SimCheck(ACheck, b.data(), need - cs);
        if (b[need - 2] != uint8_t(c) || b[need - 1] != uint8_t(c >> 8))
            return TParse::Invalid;
    }
    ALength = need;
    return TParse::Frame;
}

TSimProtocolServer::TParse TSimProtocolServer::Detect(bool AWhole, size_t& ALength)
{
    bool incomplete = false;
    for (const auto& c : Candidates) {
        if (FSettings.Check && c.Check != *FSettings.Check)
            continue;
        if (FSettings.AddressWidth && c.Width != FSettings.AddressWidth)
            continue;
        TParse r = Parse(c.Check, c.Width, ALength);
        if (r == TParse::Frame && (!AWhole || ALength == FPending.size())) {
            FCheck = c.Check;
            FWidth = c.Width;
            return r;
        }
        incomplete = incomplete || r == TParse::Incomplete;
    }
    return incomplete ? TParse::Incomplete : TParse::Invalid;
}

std::optional<TSimServerReply> TSimProtocolServer::Receive(uint8_t AByte, double AMs)
{
    AdvanceTo(AMs);
    if (AMs < FSilentUntilMs)
        return std::nullopt; // restarting: the line is not listened to
    const bool detect = (!FSettings.Check.has_value() || FSettings.AddressWidth == 0) && FCheck != TSimCheckType::None;
    if (!FPending.empty() && AMs - FLastByteMs > FSettings.GapMs) {
        // The rest of that request never came. When detecting, a whole request in other settings
        // that the ones in use took for the start of a longer one switches to them: it goes
        // unanswered, and the host's retry is served.
        size_t length = 0;
        if (detect)
            Detect(true, length);
        FPending.clear();
    }
    FLastByteMs = AMs;
    FPending.push_back(AByte);

    while (!FPending.empty()) {
        size_t length = 0;
        TParse result = Parse(FCheck, FWidth, length);
        // Other settings only once the ones in use cannot explain the bytes. While those still
        // wait for more, a shorter frame in other settings is a coincidence inside a request (a
        // weak check matches about one in a few hundred) and serving it would act on garbage.
        // Until a first request was framed, no settings are in use yet.
        if (detect && (result == TParse::Invalid || (result == TParse::Incomplete && !FDetected))) {
            const TParse current = result;
            result = Detect(false, length);
            if (result == TParse::Invalid && current == TParse::Incomplete)
                result = TParse::Incomplete;
        }
        if (result == TParse::Frame)
            FDetected = true;
        if (result == TParse::Incomplete)
            return std::nullopt;
        if (result == TParse::Invalid) {
            // resynchronise: the next request may start at any later byte
            FPending.erase(FPending.begin());
            continue;
        }
        std::vector<uint8_t> frame(FPending.begin(), FPending.begin() + std::ptrdiff_t(length));
        FPending.erase(FPending.begin(), FPending.begin() + std::ptrdiff_t(length));
        auto reply = Serve(frame, AMs);
        if (reply)
            return reply;
    }
    return std::nullopt;
}

std::optional<TSimServerReply> TSimProtocolServer::Serve(const std::vector<uint8_t>& b, double AMs)
{
    uint8_t code = b[0];
    TSimServerReply reply;
    reply.Bytes.push_back(uint8_t(code - ReplyOffset));
    bool faultable = !FFaults || FFaults->Settings().WriteAddress < 0;
    if (code == ReqControl) {
        if (!FRegulator.Control(b[1]))
            return std::nullopt;
    } else {
        size_t len = b[1] | (b[2] << 8);
        uint32_t address = 0;
        for (int i = 0; i < FWidth; ++i)
            address |= uint32_t(b[3 + i]) << (8 * i);
        const uint8_t* data = b.data() + 3 + FWidth;
        bool ok = true;
        if (code == ReqRead) {
            reply.Bytes.resize(1 + len);
            FRegulator.Read(address, reply.Bytes.data() + 1, len);
            // the host always reads two check bytes after the data, also without a check
            uint16_t c = SimCheck(FCheck, reply.Bytes.data(), reply.Bytes.size());
            reply.Bytes.push_back(uint8_t(c));
            reply.Bytes.push_back(uint8_t(c >> 8));
        } else if (code == ReqWrite) {
            const int64_t at = FFaults ? FFaults->Settings().WriteAddress : -1;
            faultable = faultable || (at >= int64_t(address) && at < int64_t(address) + int64_t(len));
            ok = FRegulator.Write(address, data, len);
        } else {
            ok = FRegulator.Download(address, data, len);
        }
        if (!ok)
            return std::nullopt;
    }
    double delay = FSettings.ProcessingMs;
    if (FFaults && faultable) {
        FFaults->ApplyToReply(reply.Bytes, delay);
        reply.Vanish = FFaults->Vanish();
    }
    reply.AtMs = AMs + delay;
    TSimRestart restart = FRegulator.TakeRestartRequest();
    if (restart != TSimRestart::None)
        Silence(reply.AtMs + FSettings.RestartMs, restart);
    if (reply.Bytes.empty() && !reply.Vanish)
        return std::nullopt;
    return reply;
}

void TSimProtocolServer::Silence(double AUntilMs, TSimRestart AKind)
{
    FSilentUntilMs = AUntilMs;
    FPending.clear();
    FRegulator.Restart(AKind);
}
