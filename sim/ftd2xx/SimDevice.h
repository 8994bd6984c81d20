#pragma once
// A device behind the D2XX stand-in (libftd2xx.so): the USB-serial converter together with
// whatever is attached to it. The stand-in implements the D2XX entry points on top of this
// interface; tests install scripted devices, the regulator simulator installs its model.
//
// Time model: all times are milliseconds on SimNowMs(), a monotonic clock shared by the stand-in
// and every device. A device decides when the bytes it answers with become readable (bit times,
// answer delay, latency timer ...). FT_Read asks Available(now) / Read(now) and, while it still
// misses bytes, waits until the earlier of NextAvailableAt(now) and its read deadline, or until
// the device calls NotifyHost() (for devices that produce bytes on a thread of their own).
// A device that answers instantly simply makes its bytes available at once.
//
// Threads: the stand-in calls every virtual operation of one device under that device's lock
// (see Lock()), from whichever host thread is in the D2XX call, so the operations never run
// concurrently with each other. A device that changes its state on a thread of its own takes
// Lock() around that change and calls NotifyHost() afterwards. Open/Close bracket a session;
// everything else is called only while the device is open.

#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "SimFtStatus.h"

// Milliseconds on the stand-in's monotonic clock.
SIMFTDI_API double SimNowMs();

class SIMFTDI_API TSimDevice {
public:
    virtual ~TSimDevice() = default;

    virtual std::string Description() const = 0;
    virtual std::string SerialNumber() const = 0;

    // A device may refuse (for example because it has disappeared): ftDeviceNotOpened or other.
    virtual TSimFtStatus Open() = 0;
    virtual void Close() = 0;

    virtual TSimFtStatus SetBaudRate(uint32_t ABaudRate) = 0;
    // Vendor codes: word length 7 or 8; stop bits 0 = one, 2 = two; parity 0 none, 1 odd,
    // 2 even, 3 mark, 4 space.
    virtual TSimFtStatus SetDataCharacteristics(uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity) = 0;
    virtual TSimFtStatus SetFlowControl(uint16_t AFlowControl, uint8_t AXon, uint8_t AXoff) = 0;
    // The stand-in applies the read timeout to FT_Read itself; a device only records it.
    virtual TSimFtStatus SetTimeouts(uint32_t AReadTimeout, uint32_t AWriteTimeout) = 0;
    virtual TSimFtStatus SetLatencyTimer(uint8_t AMilliseconds) = 0;

    // Bytes the host sends at ANowMs. AWritten = number of bytes taken.
    virtual TSimFtStatus Write(const uint8_t* AData, uint32_t ACount, uint32_t& AWritten, double ANowMs) = 0;
    // Number of bytes the host can read at ANowMs.
    virtual uint32_t Available(double ANowMs) = 0;
    // Hands out up to ACount of the bytes readable at ANowMs; returns how many.
    virtual uint32_t Read(uint8_t* ABuffer, uint32_t ACount, double ANowMs) = 0;
    // When the next not-yet-readable bytes become readable; NoneScheduled when nothing is pending.
    virtual double NextAvailableAt(double ANowMs) { return NoneScheduled; }
    // Vendor masks: ftPurgeRx 1 drops bytes not yet read by the host, ftPurgeTx 2 drops bytes
    // not yet sent to the device.
    virtual TSimFtStatus Purge(uint32_t AMask) = 0;

    static constexpr double NoneScheduled = std::numeric_limits<double>::infinity();

    // Serialises all access to the device's state (see the header comment).
    std::recursive_mutex& Lock() { return FLock; }
    // Wakes a host blocked in FT_Read on this device. Call without holding Lock().
    void NotifyHost();

private:
    std::recursive_mutex FLock; // guards the device's state against the stand-in's calls
};
