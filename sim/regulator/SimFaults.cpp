/*
 * Applies reply faults in a fixed order: drop, wrong reply code, truncation, per-byte corruption,
 * then extra delay. A dropped reply skips the later faults.
 */
#include "SimFaults.h"

namespace {
const uint8_t ReplyCodes[] = {0xB1, 0xB2, 0xB7, 0xBE};
}

void TSimFaults::ApplyToReply(std::vector<uint8_t>& AReply, double& ADelayMs)
{
    if (AReply.empty())
        return;
    if (FRandom.Chance(FSettings.DropRate)) {
        AReply.clear();
        return;
    }
    if (FRandom.Chance(FSettings.WrongCodeRate)) {
        uint8_t code = AReply[0];
        do
            AReply[0] = ReplyCodes[FRandom.Below(4)];
        while (AReply[0] == code);
    }
    if (FRandom.Chance(FSettings.TruncateRate))
        AReply.resize(FRandom.Below(uint32_t(AReply.size())));
    for (auto& b : AReply)
        if (FRandom.Chance(FSettings.CorruptRate))
            b ^= uint8_t(1 + FRandom.Below(255));
    if (FRandom.Chance(FSettings.SlowRate))
        ADelayMs += FSettings.SlowMs;
}
