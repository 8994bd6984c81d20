#include "FirmwareTimeLimit.h"

#include <algorithm>

#include "DisplayRules.h"

namespace {

// The longest character a line setting gives: start, 8 data, parity and 2 stop bits.
constexpr uint64_t BitsPerCharacter = 12;
constexpr uint32_t SlowestBaud = 300;
// Check bytes of the request (the widest check) and the reply code with its check.
constexpr uint64_t RequestFixedBytes = 1 + 2 + 2;
constexpr uint64_t ReplyBytes = 3;
// Per exchange besides the wire: the converter's latency timer (16 ms unless lowered), the
// device's turnaround and the host's scheduling.
constexpr int64_t ExchangeAllowanceMs = 50;
// Every block may be sent three times before the download gives up.
constexpr int64_t Factor = 3;
// Boot mode and reset with the device's restarts, the ready reads, a reconnect.
constexpr int64_t FixedMarginMs = 2 * 60 * 1000;

} // namespace

TFirmwareTransfer FirmwareTransfer(const TSegments& ASegments, int32_t AMaxMsgSize, int32_t AAddressBytes) {
    const uint64_t perMessage = static_cast<uint64_t>(std::max(AMaxMsgSize, 1));
    const uint64_t overhead = RequestFixedBytes + static_cast<uint64_t>(std::max(AAddressBytes, 0)) + ReplyBytes;
    TFirmwareTransfer transfer;
    for (const TSegment& segment : ASegments) {
        const uint64_t size = segment.Data.size();
        const uint64_t messages = (size + perMessage - 1) / perMessage;
        transfer.Exchanges += messages;
        transfer.Bytes += size + messages * overhead;
    }
    return transfer;
}

int64_t FirmwareTimeLimitMs(const TFirmwareTransfer& ATransfer, uint32_t ABaud) {
    const uint64_t baud = ABaud ? ABaud : SlowestBaud;
    const auto wireMs = static_cast<int64_t>((ATransfer.Bytes * BitsPerCharacter * 1000 + baud - 1) / baud);
    const auto exchangesMs = static_cast<int64_t>(ATransfer.Exchanges) * ExchangeAllowanceMs;
    return FixedMarginMs + Factor * (wireMs + exchangesMs);
}

std::string TimeLimitText(int64_t AMs) { return DurationText(static_cast<double>((std::max<int64_t>(AMs, 0) + 59999) / 60000)); }
