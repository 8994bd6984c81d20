#pragma once
// The device end of the serial line: collects request bytes, frames and checks them, lets the
// regulator answer, and passes time to the regulator (scaled by the acceleration). Malformed
// requests, requests with a wrong check and requests the device cannot serve get no reply, as
// a real device stays silent.
//
// Not thread-safe: its link serialises all calls. Times are link milliseconds (real time in
// the runners, a manual clock in tests).

#include <cstdint>
#include <optional>
#include <vector>

#include "SimChecks.h"
#include "SimFaults.h"
#include "SimRegulator.h"

struct TSimServerSettings {
    std::optional<TSimCheckType> Check; // empty: detected from the requests (checked variants)
    int AddressWidth = 0;               // 1..4; 0: detected together with the check
    int MaxPayload = 2048;              // longer requests are refused (no reply)
    double ProcessingMs = 1;            // from the last request byte to the first reply byte
    double RestartMs = 300;             // silent time after a reset or boot-mode request
    double GapMs = 50;                  // silence after which a partial request is discarded
    double Acceleration = 1;            // simulated seconds per real second
};

struct TSimServerReply {
    std::vector<uint8_t> Bytes;
    double AtMs = 0; // when the first byte goes on the wire
    bool Vanish = false; // the device disappears after this reply
};

class TSimProtocolServer {
public:
    TSimProtocolServer(TSimRegulator& ARegulator, const TSimServerSettings& ASettings, TSimFaults* AFaults = nullptr);

    const TSimServerSettings& Settings() const { return FSettings; }
    // Lets time pass on the device up to AMs.
    void AdvanceTo(double AMs);
    // One byte arrives at AMs. Returns the reply when it completed a request that is answered.
    std::optional<TSimServerReply> Receive(uint8_t AByte, double AMs);
    // Check variant and address width in use (the detected ones in detecting mode, once known).
    TSimCheckType CheckInUse() const { return FCheck; }
    int AddressWidthInUse() const { return FWidth; }

private:
    enum class TParse { Incomplete, Invalid, Frame };
    TParse Parse(TSimCheckType ACheck, int AWidth, size_t& ALength) const;
    // Tries every allowed check and width on the pending bytes and switches to the first that
    // frames them (AWhole: only a frame of all of them); Incomplete when one still waits.
    TParse Detect(bool AWhole, size_t& ALength);
    std::optional<TSimServerReply> Serve(const std::vector<uint8_t>& AFrame, double AMs);
    void Silence(double AUntilMs, TSimRestart AKind);

    TSimRegulator& FRegulator;
    TSimServerSettings FSettings;
    TSimFaults* FFaults;
    std::vector<uint8_t> FPending;
    double FLastByteMs = 0;
    double FNowMs = 0;
    bool FStarted = false;
    double FSilentUntilMs = -1;
    TSimCheckType FCheck;
    int FWidth;
    bool FDetected = false; // a request was framed with FCheck and FWidth
};
