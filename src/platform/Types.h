#pragma once
// Types shared by every layer, including the driver plug-ins.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using TDynBytes = std::vector<uint8_t>;
using TDynDoubles = std::vector<double>;

// Log severity; the numeric values are stored in logs and compared, keep them.
enum TKLogType : int {
    lgNone = 0,
    lgError = 1,
    lgWarning = 2,
    lgNote = 3,
    lgHint = 4,
    lgInfo = 5,
    lgInputError = 6,
    lgIOError = 7,
    lgAll = 8,
};

// The one error and message event of the protocol, the adapters and the communication thread.
using TLogEvent = std::function<void(TKLogType ACode, const std::string& AErrorText)>;

enum TProgressEventType : int { peStart, peAdvance, peStop };

// peStart: AValue = number of steps, AText = caption; peAdvance: AValue = position (0 = one
// step further); peStop ends the action named by AID.
using TProgressEvent =
    std::function<void(const std::string& AID, TProgressEventType ACode, int AValue, const std::string& AText)>;
