#pragma once
// The link's figures as the window's status bar shows them: the device, the line speed, the
// median exchange time, the refresh time of the whole map and the failures of the last minute
// (in the alert colour while there are any). Pure rules; any thread.

#include <cstdint>
#include <string>

#include "LinkStatistics.h"

struct TLinkStatusLine {
    std::string Device;       // the driver's connection text
    std::string Speed;        // "19200 Bd"; empty when the settings do not say
    std::string ExchangeTime; // the median of the last exchanges
    std::string RefreshTime;  // one pass over the whole map
    std::string Failures;
    bool FailuresAlert = false;
    uint32_t FailuresRGB = 0; // the failures' colour
};

// ABaud 0: unknown. ADecimalSeparator: the user's.
TLinkStatusLine MakeLinkStatusLine(const std::string& ADevice, uint32_t ABaud, const TLinkSnapshot& AStatistics,
                                   char ADecimalSeparator);
