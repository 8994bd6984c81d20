/*
 * Simulates a D2XX device whose traffic a test scripts, with no timing: every queued byte can be
 * read at once. Tests feed it through PushReadable, QueueReply and SetEcho, and the host drives it
 * through the TSimDevice overrides. Write logs bytes into FWritten, echoes them into FReadable
 * when asked, and moves one queued reply into FReadable per call. Read, Available and Purge then
 * work on FReadable alone. The scripting and observation methods take Lock() themselves.
 */
#include "SimFtdiControl.h"

TSimScriptedDevice::TSimScriptedDevice(std::string ADescription, std::string ASerialNumber)
    : FDescription(std::move(ADescription)), FSerialNumber(std::move(ASerialNumber)) {}

void TSimScriptedDevice::PushReadable(const std::vector<uint8_t>& ABytes) {
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        FReadable.insert(FReadable.end(), ABytes.begin(), ABytes.end());
    }
    // The bytes are already queued, and the lock released, by the time the host is notified.
    NotifyHost();
}

void TSimScriptedDevice::QueueReply(const std::vector<uint8_t>& ABytes) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    FReplies.push_back(ABytes);
}

void TSimScriptedDevice::SetEcho(bool AOn, int ACorruptAt) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    FEcho = AOn;
    FCorruptAt = ACorruptAt;
}

void TSimScriptedDevice::SetOpenStatus(TSimFtStatus AStatus) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    FOpenStatus = AStatus;
}

template <class T>
T TSimScriptedDevice::Locked(const T& AField) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return AField;
}

bool TSimScriptedDevice::IsOpen() { return Locked(FOpen); }
uint32_t TSimScriptedDevice::BaudRate() { return Locked(FBaudRate); }
uint8_t TSimScriptedDevice::WordLength() { return Locked(FWordLength); }
uint8_t TSimScriptedDevice::StopBits() { return Locked(FStopBits); }
uint8_t TSimScriptedDevice::Parity() { return Locked(FParity); }
uint8_t TSimScriptedDevice::LatencyTimer() { return Locked(FLatencyTimer); }
std::vector<uint8_t> TSimScriptedDevice::Written() { return Locked(FWritten); }
// The whole queue is copied under the lock and the size is taken from the copy.
size_t TSimScriptedDevice::Pending() { return Locked(FReadable).size(); }

TSimFtStatus TSimScriptedDevice::Open() {
    // The scripted refusal is checked first, so it also wins over an open device.
    if (FOpenStatus != ftOK)
        return FOpenStatus;
    if (FOpen)
        return ftDeviceNotOpened; // one host at a time, as the real chip
    FOpen = true;
    // Each successful open restarts the session, so Written() and SetEcho's 1-based corrupt
    // position count from this session's first byte.
    FWritten.clear();
    return ftOK;
}

void TSimScriptedDevice::Close() { FOpen = false; }

TSimFtStatus TSimScriptedDevice::SetBaudRate(uint32_t ABaudRate) {
    if (ABaudRate == 0)
        return ftInvalidBaudRate;
    FBaudRate = ABaudRate;
    return ftOK;
}

TSimFtStatus TSimScriptedDevice::SetDataCharacteristics(uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity) {
    // Only word length 7 or 8, stop bits 0 or 2 and parity 0 to 4 are accepted; a rejected call
    // leaves all three settings unchanged.
    if ((AWordLength != 7 && AWordLength != 8) || (AStopBits != 0 && AStopBits != 2) || AParity > 4)
        return ftInvalidParameter;
    FWordLength = AWordLength;
    FStopBits = AStopBits;
    FParity = AParity;
    return ftOK;
}

// Flow control and timeouts are accepted and have no effect on this device.
TSimFtStatus TSimScriptedDevice::SetFlowControl(uint16_t, uint8_t, uint8_t) { return ftOK; }

TSimFtStatus TSimScriptedDevice::SetTimeouts(uint32_t, uint32_t) { return ftOK; }

TSimFtStatus TSimScriptedDevice::SetLatencyTimer(uint8_t AMilliseconds) {
    FLatencyTimer = AMilliseconds;
    return ftOK;
}

TSimFtStatus TSimScriptedDevice::Write(const uint8_t* AData, uint32_t ACount, uint32_t& AWritten, double) {
    for (uint32_t i = 0; i < ACount; ++i) {
        FWritten.push_back(AData[i]);
        if (FEcho) {
            // With SetEcho(true, 3), writing "AB" and then "CD" makes FWritten reach size 3 at
            // 'C', so 0x43 comes back as 0xBC.
            const bool corrupt = FCorruptAt > 0 && FWritten.size() == static_cast<size_t>(FCorruptAt);
            FReadable.push_back(corrupt ? static_cast<uint8_t>(~AData[i]) : AData[i]);
        }
    }
    // At most one reply is released per Write, placed after the echo, and a zero-byte write still
    // consumes one.
    if (!FReplies.empty()) {
        FReadable.insert(FReadable.end(), FReplies.front().begin(), FReplies.front().end());
        FReplies.pop_front();
    }
    AWritten = ACount;
    return ftOK;
}

uint32_t TSimScriptedDevice::Available(double) { return static_cast<uint32_t>(FReadable.size()); }

// Returns fewer than ACount when the queue runs short, and 0 when it is empty.
uint32_t TSimScriptedDevice::Read(uint8_t* ABuffer, uint32_t ACount, double) {
    uint32_t n = 0;
    while (n < ACount && !FReadable.empty()) {
        ABuffer[n++] = FReadable.front();
        FReadable.pop_front();
    }
    return n;
}

TSimFtStatus TSimScriptedDevice::Purge(uint32_t AMask) {
    // Only the receive queue is cleared; queued replies and FWritten stay, and other mask bits do
    // nothing.
    if (AMask & ftPurgeRx)
        FReadable.clear();
    return ftOK;
}
