#pragma once
// The USB-serial link between the host and the simulated device, timed like the real one:
// a write reaches the converter in the next 1 ms USB frame, every character costs its bit times
// at the configured rate in each direction, the device answers after its processing time, and
// the converter hands received bytes to the host in USB packets of at most 62 data bytes, sent
// on 1 ms frame boundaries when a packet is full or when the latency timer (restarted by every
// packet, status packets included) runs out. In instant mode bytes pass without any delay.
// sim/README.md gives the sources of these assumptions.
//
// Not thread-safe: the owner (one device of the D2XX stand-in, or a runner) serialises calls.
// Every call first brings the link up to the clock's present time.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "SimClock.h"
#include "SimProtocolServer.h"

// What went over the wire so far, for figures that divide by the work actually done.
struct TSimWireCount {
    uint64_t Writes = 0;      // host writes (one per request without echo checking)
    uint64_t HostBytes = 0;   // host to device
    uint64_t DeviceBytes = 0; // device to host: replies and echoes
};

struct TSimLinkSettings {
    bool Timing = true;        // false: instant mode
    bool Echo = false;         // a half-duplex line returns every byte the host sends
    double VanishMs = 3000;    // how long a vanished device stays away
    // The device's own line rate; 0 = it follows whatever rate the host sets. At any other rate
    // than the host's, each side's UART garbles what the other sends.
    uint32_t DeviceBaud = 0;
};

class TSimLink {
public:
    static constexpr int PacketData = 62;
    static constexpr int DefaultLatencyMs = 16;
    // The converter's transmit buffer: a write returns once the rest fits into it.
    static constexpr int TxBuffer = 256;

    TSimLink(TSimProtocolServer& AServer, TSimClock& AClock, const TSimLinkSettings& ASettings = {});

    // Serial settings chosen by the host (vendor codes: word length 7/8, stop bits 0 = one,
    // 2 = two, parity 0 = none).
    void SetBaudRate(uint32_t ABaud);
    void SetDataCharacteristics(uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity);
    void SetLatencyTimer(uint8_t AMs);
    uint8_t LatencyTimer() const { return FLatencyMs; }
    double CharTimeMs() const;
    bool Timed() const { return FSettings.Timing; }
    const TSimWireCount& WireCount() const { return FWire; }
    // The device's rate differs from the host's.
    bool RatesDiffer() const { return FSettings.DeviceBaud != 0 && FSettings.DeviceBaud != FBaud; }

    // False while the device has disappeared.
    bool Present();
    // Takes the whole block onto the wire; false (nothing sent) while the device is away.
    bool Write(const uint8_t* AData, size_t ACount);
    // When a write made now may return: all but the transmit buffer's worth of bytes have left.
    double WriteDoneMs() const;
    // Bytes the host can read now.
    size_t Available();
    // Takes up to AMax readable bytes, without waiting.
    size_t Read(uint8_t* AData, size_t AMax);
    void Purge(bool ARx, bool ATx);
    // When something may next become readable (nothing in flight: empty). In instant mode
    // everything is readable at once, so this is empty too.
    std::optional<double> NextEventMs();
    // Lets the device disappear now for AMs (a test or the vanish fault).
    void Vanish(double AMs);
    // Brings the link and the device to the clock's time.
    void Pump();

private:
    struct TTimedByte {
        uint8_t Byte;
        double AtMs;
    };
    void ToRxWire(uint8_t AByte, double AAtMs);
    // Hands every written byte to the device at its arrival time.
    void ServeWritten();
    // The device sends ABytes from AStartMs at its own rate; returns when the last has left.
    double DeviceSends(const std::vector<uint8_t>& ABytes, double AStartMs);
    // The host changed its rate while the device's reply is on the wire: the characters not yet
    // received are taken at the new rate.
    void ReceiveRestAtNewRate();
    // Time of the next USB packet for the bytes on the receive side, if any.
    std::optional<double> NextPacketMs() const;

    TSimProtocolServer& FServer;
    TSimClock& FClock;
    TSimLinkSettings FSettings;
    uint32_t FBaud = 9600;
    int FBitsPerChar = 10;
    uint8_t FLatencyMs = DefaultLatencyMs;
    std::deque<TTimedByte> FTx;     // host to device, with arrival at the device
    std::deque<TTimedByte> FRx;     // device to the converter, with arrival at the converter
    std::vector<uint8_t> FHost;     // delivered to the host, not yet read
    double FTxBusyUntilMs = 0;
    double FRxBusyUntilMs = 0;
    double FLastPacketMs = 0;  // the latency timer's last restart
    double FGoneUntilMs = -1;
    TSimWireCount FWire;
    std::vector<uint8_t> FSending; // the device's latest reply, as it sent it
    double FSendingStartMs = 0;
};
