#pragma once
// Control of the D2XX stand-in from the same process: which devices exist, scripted behaviour,
// injected failures and the record of every D2XX call. A test links the stand-in library (which
// also makes it the one a later load of "libftd2xx.so" by name finds); the program's --simulate
// loads it globally and installs the simulator's device through SimFtdi_SetDefaultFactory.
//
// Threads: every function may be called from any thread; the registry has its own lock.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimDevice.h"

// One D2XX call as the host made it. Args are the numeric arguments in order (an FT_HANDLE is
// recorded as the device's position in the list, -1 when not a live handle); Data holds the bytes
// of an FT_Write.
struct TSimCall {
    std::string Name;
    std::vector<int64_t> Args;
    std::vector<uint8_t> Data;
};

// A device whose answers a test scripts. Instant: queued bytes are readable at once.
class SIMFTDI_API TSimScriptedDevice : public TSimDevice {
public:
    enum TEchoMode { emOff, emOn };

    TSimScriptedDevice(std::string ADescription, std::string ASerialNumber);

    // Script; safe to call while a host uses the device.
    // Bytes readable from now on (as if they had just arrived).
    void PushReadable(const std::vector<uint8_t>& ABytes);
    // A reply made readable after the next host write (one reply per FT_Write call).
    void QueueReply(const std::vector<uint8_t>& ABytes);
    // Echo every written byte back; with ACorruptAt > 0 the byte at that 1-based position
    // (counted over the whole session) comes back inverted.
    void SetEcho(bool AOn, int ACorruptAt = 0);
    // Refuse Open with this status (ftOK accepts again).
    void SetOpenStatus(TSimFtStatus AStatus);

    // Observations.
    bool IsOpen();
    uint32_t BaudRate();
    uint8_t WordLength();
    uint8_t StopBits();
    uint8_t Parity();
    uint8_t LatencyTimer();
    std::vector<uint8_t> Written(); // every byte the host wrote in this session
    size_t Pending();               // bytes readable and not read

    std::string Description() const override { return FDescription; }
    std::string SerialNumber() const override { return FSerialNumber; }
    TSimFtStatus Open() override;
    void Close() override;
    TSimFtStatus SetBaudRate(uint32_t ABaudRate) override;
    TSimFtStatus SetDataCharacteristics(uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity) override;
    TSimFtStatus SetFlowControl(uint16_t AFlowControl, uint8_t AXon, uint8_t AXoff) override;
    TSimFtStatus SetTimeouts(uint32_t AReadTimeout, uint32_t AWriteTimeout) override;
    TSimFtStatus SetLatencyTimer(uint8_t AMilliseconds) override;
    TSimFtStatus Write(const uint8_t* AData, uint32_t ACount, uint32_t& AWritten, double ANowMs) override;
    uint32_t Available(double ANowMs) override;
    uint32_t Read(uint8_t* ABuffer, uint32_t ACount, double ANowMs) override;
    TSimFtStatus Purge(uint32_t AMask) override;

private:
    // A copy of AField taken under the device lock.
    template <class T>
    T Locked(const T& AField);

    const std::string FDescription;
    const std::string FSerialNumber;
    // All below guarded by Lock().
    bool FOpen = false;
    TSimFtStatus FOpenStatus = ftOK;
    uint32_t FBaudRate = 9600;
    uint8_t FWordLength = 8, FStopBits = 0, FParity = 0;
    uint8_t FLatencyTimer = 16;
    bool FEcho = false;
    int FCorruptAt = 0;
    std::vector<uint8_t> FWritten;
    std::deque<uint8_t> FReadable;
    std::deque<std::vector<uint8_t>> FReplies;
};

using TSimDeviceFactory = std::function<std::vector<std::shared_ptr<TSimDevice>>()>;

// Forgets every device, failure, call record and handle (open handles become invalid); the
// default devices are not supplied again unless a factory is set afterwards. A reset starts the
// call record: a test that resets the stand-in sees the calls made after it.
SIMFTDI_API void SimFtdi_Reset();
// Switches the call record on or off (off also forgets it). It is off in a process that never
// resets the stand-in (the program's --simulate), and keeps the latest calls only.
SIMFTDI_API void SimFtdi_RecordCalls(bool AOn);
constexpr size_t SimFtdiCallRecordLimit = 20000;
// Appends a device to the list the host enumerates.
SIMFTDI_API void SimFtdi_AddDevice(std::shared_ptr<TSimDevice> ADevice);
SIMFTDI_API std::shared_ptr<TSimScriptedDevice> SimFtdi_AddScripted(const std::string& ADescription,
                                                                   const std::string& ASerialNumber);
// Removes the device at AIndex from the list (unplugged); open handles to it fail with ftIOError.
SIMFTDI_API void SimFtdi_RemoveDevice(int AIndex);
// Called once, at the first enumeration or open, when no device was added: supplies the default
// devices. Preset to the simulated regulator (options from TRELLION_SIM, see sim/README.md).
SIMFTDI_API void SimFtdi_SetDefaultFactory(TSimDeviceFactory AFactory);
// The next ATimes calls (-1 = all) of the entry point AName return AStatus without effect.
SIMFTDI_API void SimFtdi_FailCall(const std::string& AName, TSimFtStatus AStatus, int ATimes = -1);
// The recorded calls, oldest first (at most SimFtdiCallRecordLimit).
SIMFTDI_API std::vector<TSimCall> SimFtdi_Calls();
SIMFTDI_API void SimFtdi_ClearCalls();
