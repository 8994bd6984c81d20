#include "Com.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Clock.h"
#include "CodePage.h"
#include "ReceiveBuffer.h"

namespace {
// Text of a fixed-size, possibly unterminated field of a device node.
std::string NodeText(const char* AField, size_t ASize) {
    size_t length = 0;
    while (length < ASize && AField[length])
        ++length;
    return AnsiToUtf8(std::string(AField, length));
}

std::string Format(const char* AFormat, int AValue) {
    char text[64];
    std::snprintf(text, sizeof text, AFormat, AValue);
    return text;
}
} // namespace

TCom::TCom(const TCom* ADefaultInstance) : FDefault(ADefaultInstance == nullptr), FDefaultInstance(ADefaultInstance) {
    if (FApi.Load())
        FReadBuffer.resize(MaxReceive);
    SetDefaults();
    UpdateConnectionID();
}

TCom::~TCom() {
    if (FHandle && FApi.Close)
        FApi.Close(FHandle);
    FApi.Unload();
}

void TCom::SetDefaults() {
    FSettings = FDefaultInstance ? FDefaultInstance->FSettings : DefaultSettings();
    RefreshDevices();
}

void TCom::RefreshDevices() {
    FDevices.clear();
    uint32_t count = 0;
    if (FApi.CreateDeviceInfoList && FApi.GetDeviceInfoList && FApi.CreateDeviceInfoList(&count) == FT_OK &&
        count > 0) {
        std::vector<TFtdiDeviceNode> nodes(count);
        if (FApi.GetDeviceInfoList(nodes.data(), &count) == FT_OK) {
            // The library may report fewer devices the second time, never more than we sized for.
            if (count > nodes.size())
                count = static_cast<uint32_t>(nodes.size());
            for (uint32_t i = 0; i < count; ++i) {
                const TFtdiDeviceNode& node = nodes[i];
                FDevices.push_back(Format("FTDI USB%d (", static_cast<int>(i + 1)) +
                                   NodeText(node.Description, sizeof node.Description) + ", SN:" +
                                   NodeText(node.SerialNumber, sizeof node.SerialNumber) + ")");
            }
        }
    }
    const int32_t last = static_cast<int32_t>(FDevices.size()) - 1;
    if (last >= 0)
        FSettings.DeviceIndex = FSettings.DeviceIndex < 0 ? 0 : FSettings.DeviceIndex > last ? last : FSettings.DeviceIndex;
    else
        FSettings.DeviceIndex = -1;
}

void TCom::UpdateConnectionID() {
    if (ConnectionStatus() && FCurrDeviceIndex >= 0 && FCurrDeviceIndex < static_cast<int32_t>(FDevices.size()))
        FID.Set(Utf8ToUtf16(FDevices[static_cast<size_t>(FCurrDeviceIndex)]));
    else
        FID.Set(Utf8ToUtf16("FTDI USB device " + std::to_string(int64_t(FSettings.DeviceIndex) + 1)));
}

bool TCom::Connect() {
    if (ConnectionStatus() || !FApi.Open)
        return false;
    RefreshDevices();
    bool result = false;
    FT_HANDLE handle = nullptr;
    if (FApi.Open(FSettings.DeviceIndex, &handle) == FT_OK && handle) {
        FHandle = handle;
        result = FApi.SetBaudRate && FApi.SetBaudRate(FHandle, IndexToBaudRate(FSettings.DeviceSpeed)) == FT_OK;
        result = result && FApi.SetDataCharacteristics &&
                 FApi.SetDataCharacteristics(FHandle, IndexToDataBits(FSettings.DeviceDataBits),
                                             IndexToStopBits(FSettings.DeviceStopBits),
                                             IndexToParity(FSettings.DeviceParity)) == FT_OK;
        result = result && FApi.SetFlowControl && FApi.SetFlowControl(FHandle, 0, 0, 0) == FT_OK;
        result = result && FApi.SetTimeouts && FApi.SetTimeouts(FHandle, 1, 0) == FT_OK;
        if (result) {
            FReadTimeoutSet = 1;
            FExchangeClean = false;
            // The chip's default 16 ms latency timer would delay every reply; 1 ms, or 2 ms on
            // chips that refuse 1. Not essential.
            FCurrLatencyMs = 1;
            if (FApi.SetLatencyTimer && FApi.SetLatencyTimer(FHandle, 1) != FT_OK)
                FCurrLatencyMs = FApi.SetLatencyTimer(FHandle, 2) == FT_OK ? 2 : 16;
            FCurrLine = FSettings;
            FCurrCheckEcho = FSettings.CheckEcho;
            FCurrReadTimeout = FSettings.ReadTimeout;
            FCurrInterbyteTimeout = FSettings.InterbyteTimeout;
            FCurrDeviceIndex = FSettings.DeviceIndex;
        } else {
            Disconnect();
        }
    }
    UpdateConnectionID();
    return result;
}

bool TCom::Disconnect() {
    if (!ConnectionStatus() || !FApi.Close)
        return false;
    const bool result = FApi.Close(FHandle) == FT_OK;
    if (result)
        FHandle = nullptr;
    UpdateConnectionID();
    return result;
}

bool TCom::DataSend(const uint8_t* AData, int32_t ACount) {
    if (!ConnectionStatus() || !FApi.Write || ACount < 0 || (ACount > 0 && !AData))
        return false;
    // A purge costs a USB control transfer for each buffer. After an exchange that took its
    // whole reply, with nothing come since, there is nothing to drop. (After a failed exchange
    // the protocol pauses before the next request, so late bytes are in by then and purged.)
    if (FApi.Purge && !NothingLeftOver())
        FApi.Purge(FHandle, FT_PURGE_RX | FT_PURGE_TX);
    FExchangeClean = false;
    FReplyBytes = 0;
    FRecvBuf.clear();
    if (FCurrCheckEcho) {
        for (int32_t i = 0; i < ACount; ++i) {
            uint32_t written = 0;
            if (FApi.Write(FHandle, AData + i, 1, &written) != FT_OK || written != 1)
                return false;
            const uint8_t* echo = nullptr;
            if (!DataReceive(echo, 1) || echo[0] != AData[i])
                return false;
        }
        return true;
    }
    uint32_t written = 0;
    const bool sent = FApi.Write(FHandle, AData, static_cast<uint32_t>(ACount), &written) == FT_OK &&
                      written == static_cast<uint32_t>(ACount);
    // The write returns once the bytes are in the converter; they still take their wire time.
    FSendDoneMs = MonotonicMs() + ACount * CharTimeMs(FCurrLine);
    return sent;
}

bool TCom::NothingLeftOver() {
    uint32_t waiting = 0;
    return FExchangeClean && FRecvBuf.empty() && FApi.GetQueueStatus &&
           FApi.GetQueueStatus(FHandle, &waiting) == FT_OK && waiting == 0;
}

bool TCom::DataReceive(const uint8_t*& AData, int32_t ACount) {
    AData = nullptr;
    if (!ConnectionStatus() || !FApi.Read || ACount < 0 || ACount > MaxReceive || FReadBuffer.empty())
        return false;
    const size_t count = static_cast<size_t>(ACount);
    if (FRecvBuf.size() >= count)
        return Delivered(count, AData);
    const uint32_t start = TickCount();
    // Timeouts are not range-checked; a negative budget would otherwise wrap to weeks.
    const int64_t wanted = static_cast<int64_t>(ACount) * FCurrInterbyteTimeout + FCurrReadTimeout;
    const uint32_t budget = static_cast<uint32_t>(std::clamp<int64_t>(wanted, 0, INT32_MAX));
    // Sleep through the reply's wire time once, then block in one read for the rest: the thread
    // wakes a few times per reply instead of every millisecond. The reply, counted from its
    // first byte, cannot be complete before the request has left and it has followed.
    const int wait = ReplyWaitMs(FReplyBytes + count, FSendDoneMs - MonotonicMs(), FCurrLine, FCurrLatencyMs);
    if (wait > 0)
        SleepMs(static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(wait), budget)));
    // A read that starts after the budget ran out still happens once, as the pass after the
    // last tick did before.
    for (bool last = false; FRecvBuf.size() < count && !last;) {
        const uint32_t elapsed = TickCount() - start;
        last = elapsed >= budget;
        // Never 0: to the vendor library that means waiting without limit.
        const uint32_t timeout = last ? 1 : budget - elapsed;
        if (FApi.SetTimeouts && timeout != FReadTimeoutSet && FApi.SetTimeouts(FHandle, timeout, 0) == FT_OK)
            FReadTimeoutSet = timeout;
        const size_t missing = count - FRecvBuf.size();
        uint32_t read = 0;
        const bool ok = FApi.Read(FHandle, FReadBuffer.data(), static_cast<uint32_t>(missing), &read) == FT_OK;
        if (ok && read > 0)
            FRecvBuf.insert(FRecvBuf.end(), FReadBuffer.begin(), FReadBuffer.begin() + std::min<size_t>(read, missing));
        else if (!last && TickCount() - start < budget)
            SleepMs(1); // a read that failed at once must not spin
    }
    if (!Delivered(count, AData)) {
        FExchangeClean = false;
        return false;
    }
    return true;
}

bool TCom::Delivered(size_t ACount, const uint8_t*& AData) {
    if (!DeliverReceived(FRecvBuf, FRecvData, ACount, AData))
        return false;
    FReplyBytes += ACount;
    FExchangeClean = FRecvBuf.empty();
    return true;
}
