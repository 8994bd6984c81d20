#include "SerialCom.h"

#include <algorithm>

#include "Clock.h"
#include "CodePage.h"
#include "IntfDrv.h"
#include "LowLatency.h"
#include "ReceiveBuffer.h"

namespace {
// Time one byte costs on the line at ABaudRate, generously counted (start, 8 data, parity, 2 stop).
int64_t WireTimeMs(size_t ACount, uint32_t ABaudRate) {
    return static_cast<int64_t>(ACount) * 12 * 1000 / std::max<uint32_t>(ABaudRate, 1) + 1;
}

// A write that has not left within its wire time and this much more has failed.
constexpr int WriteSlackMs = 1000;

// The latency timer the driver asks USB converters for; ports without one deliver sooner, and a
// refused request only means the reply's last read waits a little longer.
constexpr int ConverterLatencyMs = 1;
} // namespace

TSerialSettings DefaultSerialSettings() { return TSerialSettings{DefaultLineSettings(), std::string()}; }

TSerialCom::TSerialCom(const TSerialCom* ADefaultInstance)
    : FReadBuffer(DRV_MAX_RECEIVE),
      FSettings(ADefaultInstance ? ADefaultInstance->FSettings : DefaultSerialSettings()) {
    UpdateConnectionID();
}

std::string TSerialCom::PortToOpen() const {
    return FSettings.Port.empty() ? FirstSerialPort(ListSerialPorts()) : FSettings.Port;
}

void TSerialCom::UpdateConnectionID() {
    // Without a chosen port, the one the last attempt found names the device best.
    const std::string port = ConnectionStatus() || FSettings.Port.empty() ? FCurrPort : FSettings.Port;
    const char* none = FSearched ? "no USB-serial port found" : "serial port (first found)";
    FID.Set(Utf8ToUtf16(port.empty() ? std::string(none) : port));
}

bool TSerialCom::Connect() {
    if (ConnectionStatus())
        return false;
    FCurrPort = PortToOpen();
    FSearched = FSettings.Port.empty();
    std::unique_ptr<TSerialLine> line = FCurrPort.empty() ? nullptr : OpenSerialLine(FCurrPort);
    if (line && line->Configure(FSettings)) {
        RequestLowLatency(line->FileDescriptor(), FCurrPort);
        FLine = std::move(line);
        FCurrCheckEcho = FSettings.CheckEcho;
        FCurrReadTimeout = FSettings.ReadTimeout;
        FCurrInterbyteTimeout = FSettings.InterbyteTimeout;
        FCurrBaudRate = IndexToBaudRate(FSettings.DeviceSpeed);
        FCurrLine = FSettings;
        FRecvBuf.clear();
    }
    UpdateConnectionID();
    return ConnectionStatus();
}

bool TSerialCom::Disconnect() {
    if (!ConnectionStatus())
        return false;
    FLine.reset();
    UpdateConnectionID();
    return true;
}

bool TSerialCom::DataSend(const uint8_t* AData, int32_t ACount) {
    if (!ConnectionStatus() || ACount < 0 || (ACount > 0 && !AData))
        return false;
    FLine->Purge();
    FRecvBuf.clear();
    if (FCurrCheckEcho) {
        for (int32_t i = 0; i < ACount; ++i) {
            const uint8_t* echo = nullptr;
            if (!FLine->Write(AData + i, 1, static_cast<int>(WireTimeMs(1, FCurrBaudRate)) + WriteSlackMs) ||
                !DataReceive(echo, 1) || echo[0] != AData[i])
                return false;
        }
        return true;
    }
    const size_t count = static_cast<size_t>(ACount);
    const bool sent = FLine->Write(
        AData, count, static_cast<int>(std::min<int64_t>(WireTimeMs(count, FCurrBaudRate), INT32_MAX / 2)) + WriteSlackMs);
    // The write returns once the bytes are with the operating system; they still take their wire time.
    FSendDoneMs = MonotonicMs() + double(count) * CharTimeMs(FCurrLine);
    FReplyBytes = 0;
    return sent;
}

bool TSerialCom::DataReceive(const uint8_t*& AData, int32_t ACount) {
    AData = nullptr;
    if (!ConnectionStatus() || ACount < 0 || ACount > DRV_MAX_RECEIVE)
        return false;
    const size_t count = static_cast<size_t>(ACount);
    // Timeouts are not range-checked; a negative budget would otherwise wrap to weeks.
    const int64_t wanted = static_cast<int64_t>(ACount) * FCurrInterbyteTimeout + FCurrReadTimeout;
    const uint32_t budget = static_cast<uint32_t>(std::clamp<int64_t>(wanted, 0, INT32_MAX));
    const uint32_t start = TickCount();
    // Sleep through the reply's wire time once, so that the reads below find most of it at once
    // instead of waking for every few bytes that arrive.
    if (FRecvBuf.size() < count) {
        const int wait = ReplyWaitMs(FReplyBytes + count, FSendDoneMs - MonotonicMs(), FCurrLine, ConverterLatencyMs);
        if (wait > 0)
            SleepMs(static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(wait), budget)));
    }
    // Only the missing bytes are read: anything beyond them stays in the port for the next
    // receive, and the next send purges it there.
    while (FRecvBuf.size() < count) {
        const uint32_t elapsed = TickCount() - start;
        const int wait = elapsed >= budget ? 0 : static_cast<int>(budget - elapsed);
        const int read = FLine->Read(FReadBuffer.data(), count - FRecvBuf.size(), wait);
        if (read < 0)
            break;
        FRecvBuf.insert(FRecvBuf.end(), FReadBuffer.begin(), FReadBuffer.begin() + read);
        if (read == 0 && wait == 0)
            break;
    }
    if (!DeliverReceived(FRecvBuf, FRecvData, count, AData))
        return false;
    FReplyBytes += count;
    return true;
}
