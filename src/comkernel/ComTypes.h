#pragma once
// Enumerations and records of the communication kernel: commands, connection states,
// collection modes and blocks, and the process-wide defaults new threads start from.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

#include "Types.h"

class TComThread;
class TPlugin;

enum TComCommandCode : uint8_t {
    ccNone = 0,
    ccBootMode = 1,
    ccConnect = 2,
    ccDownload = 3,
    ccDisconnect = 4,
    ccReopen = 5,
    ccReset = 6,
    ccSetDriver = 7,
    ccSetProtocol = 8,
    ccWrite = 9,
    ccWriteWithoutReply = 10,
    ccWriteAndDelay = 11,
    ccWriteCollection = 12,
};

enum TComConnectionStatus : uint8_t {
    csConnecting = 0,
    csConnected = 1,
    csDisconnecting = 2,
    csDisconnected = 3,
    csNoResponse = 4,
};

enum TComCollectionMode : uint8_t {
    cmRead = 0,         // newest reading only
    cmBufferedRead = 1, // every reading with its time stamp until collected
    cmWrite = 2,
};

enum TComOption : uint8_t { coAutoReconnect = 0 };

// A set of TComOption, one bit per option.
class TComOptions {
public:
    constexpr TComOptions() = default;
    constexpr TComOptions(std::initializer_list<TComOption> AOptions) {
        for (TComOption o : AOptions)
            FBits |= Bit(o);
    }
    constexpr bool Has(TComOption AOption) const { return (FBits & Bit(AOption)) != 0; }
    constexpr void Include(TComOption AOption) { FBits |= Bit(AOption); }
    constexpr void Exclude(TComOption AOption) { FBits &= static_cast<uint8_t>(~Bit(AOption)); }
    constexpr uint8_t Bits() const { return FBits; }
    constexpr bool operator==(const TComOptions&) const = default;

private:
    static constexpr uint8_t Bit(TComOption AOption) { return static_cast<uint8_t>(1u << AOption); }
    uint8_t FBits = 0;
};

// Argument of a command that is either a number (a pause in milliseconds) or a text (a file name).
using TComVarData = std::variant<int, std::string>;

// Integer form of a TComVarData: a number as is, a text parsed as a whole number, else 0.
int VarDataToInt(const TComVarData& AVarData);
// Text form of a TComVarData: a text as is, a number in decimal.
std::string VarDataToText(const TComVarData& AVarData);

// One queued command. Instance is not owned: the driver (ccSetDriver) or protocol (ccSetProtocol).
struct TComCommand {
    TComCommandCode Command = ccNone;
    uint32_t Address = 0;
    TDynBytes Data;
    TPlugin* Instance = nullptr;
    TComVarData VarData = 0;
};

// One address block of a collection. Data holds DataCount readings of DataSize bytes, one
// time stamp (days since 30 Dec 1899) per reading.
struct TComCollectionItem {
    uint32_t Address = 0;
    int32_t DataSize = 0;
    int32_t DataCount = 0;
    TDynBytes Data;
    TDynDoubles TimeStamps;
};

// Defaults every new thread takes.
struct TCommunicationOptions {
    int32_t DataFillIn = 3;
    int32_t MaxCollectionSize = 512;
    int32_t ThreadSlowDown = 1;
};

// The process-wide defaults; set before threads are created (user-interface thread).
TCommunicationOptions& CommunicationOptions();

// Raised after every executed command; RetCode 0 = success.
using TComCommandEvent = std::function<void(TComThread* ASender, TComCommandCode ACommand, int32_t ARetCode)>;
