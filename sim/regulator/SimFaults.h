#pragma once
// Faults the device side injects into its replies on request. Rates are probabilities per reply
// (per byte for corruption); 0 turns a fault off. Deterministic for a given seed.

#include <cstdint>
#include <vector>

#include "SimRandom.h"

struct TSimFaultSettings {
    double CorruptRate = 0;   // per reply byte: one bit pattern flipped
    double DropRate = 0;      // whole reply missing
    double TruncateRate = 0;  // reply cut short
    double WrongCodeRate = 0; // reply code replaced by another reply code
    double SlowRate = 0;      // reply delayed by SlowMs
    double SlowMs = 800;
    double VanishRate = 0;    // per request: the device disappears for VanishMs
    double VanishMs = 3000;
    // When set (>= 0), the reply faults above hit only replies to writes that cover this
    // address, so one kind of transfer can be made to fail while polling still works.
    int64_t WriteAddress = -1;
};

class TSimFaults {
public:
    explicit TSimFaults(const TSimFaultSettings& ASettings = {}, uint64_t ASeed = 1)
        : FSettings(ASettings), FRandom(ASeed ^ 0xFA017ull) {}

    const TSimFaultSettings& Settings() const { return FSettings; }
    void SetSettings(const TSimFaultSettings& ASettings) { FSettings = ASettings; }

    // Applies the reply faults; the reply may come out empty (no answer). Adds any extra delay.
    void ApplyToReply(std::vector<uint8_t>& AReply, double& ADelayMs);
    // Whether the device disappears after this request.
    bool Vanish() { return FRandom.Chance(FSettings.VanishRate); }

private:
    TSimFaultSettings FSettings;
    TSimRandom FRandom;
};
