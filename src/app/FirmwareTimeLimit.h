#pragma once
// How long a firmware update may take before the command line gives up on it: the time the image
// needs on the line at the link's speed, with room for retries and slow turnarounds, plus the
// boot loader's restarts. A large image on a slow link needs hours; a stalled link is caught
// earlier by the lack of progress, not by this bound.

#include <cstdint>
#include <string>

#include "FirmwareImage.h"

// What a download puts on the line for one image.
struct TFirmwareTransfer {
    uint64_t Bytes = 0;     // requests and replies, every byte of them
    uint64_t Exchanges = 0; // request and reply pairs
};

// The image's blocks split into requests of at most AMaxMsgSize data bytes, as the protocol sends
// them, each with its header (code, length, AAddressBytes of address), check and reply.
TFirmwareTransfer FirmwareTransfer(const TSegments& ASegments, int32_t AMaxMsgSize, int32_t AAddressBytes);

// The limit for ATransfer at ABaud (0: the speed is not known, the slowest a driver offers is
// assumed, so an unknown link is never cut short).
int64_t FirmwareTimeLimitMs(const TFirmwareTransfer& ATransfer, uint32_t ABaud);
// The limit as the user reads it: whole minutes, rounded up ("2 h 5 min").
std::string TimeLimitText(int64_t AMs);
