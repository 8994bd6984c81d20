#pragma once
// The doctor's talk with the regulator: connect at the configured line speed and check, and when
// nothing answers try the regulator's other speed and every check kind, so that a regulator set
// differently is found; then its firmware, a run of exchanges and its clock. Only reads: the
// regulator's memory and settings stay as they are.
//
// Threads: runs on the calling thread with its own driver instance; the driver's default
// settings are only read.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LinkStatistics.h"
#include "ProtoLumenCheck.h"

class TComDriver;

// The speeds a regulator runs at, besides whatever the settings name.
constexpr uint32_t RegulatorBaudRates[] = {19200, 115200};

struct TLinkSetting {
    uint32_t Baud = 0; // 0: the driver's settings do not say
    TComProtoLumenCRCType Check = crc16Type1;
    bool operator==(const TLinkSetting&) const = default;
};

struct TLinkProbeResult {
    TLinkSetting Configured;
    bool Opened = false;           // the driver opened the port or device
    std::string OpenError;         // what the driver said when it did not
    bool Answered = false;
    TLinkSetting Found;            // where it answered
    std::vector<TLinkSetting> Tried;
    std::string FirmwareType;      // two characters
    std::string FirmwareVersion;   // as the window shows it
    int Measured = 0;              // exchanges of the measurement run
    TLinkSnapshot Exchanges;       // their figures
    int WireMsPerExchange = 0;     // the line time one of them needs at the speed found
    bool ClockRead = false;
    std::string RegulatorTime;     // time of day, "h:nn:ss"
    std::string ComputerTime;
    double ClockOffsetS = 0;       // regulator minus computer, the nearer way round midnight
};

// Line speed of a driver settings document (its "baud_rate" index); 0 when it has none.
uint32_t SettingsBaudRate(const std::string& ADriverProps);
// The document with its speed set to ABaud.
std::string WithBaudRate(const std::string& ADriverProps, uint32_t ABaud);
// "CRC-16 type 1", "byte sum", ...
std::string CheckName(TComProtoLumenCRCType ACheck);

using TDoctorStep = std::function<void(const std::string& AText)>;

// AProtocolProps: the protocol's settings document (empty: the program's defaults). AStopped
// true: the caller gave up; the probe ends before its next setting or exchange, unfinished.
TLinkProbeResult ProbeLink(TComDriver& ADriver, const std::string& ADriverProps, const std::string& AProtocolProps,
                           int AExchanges, const TDoctorStep& AStep, const std::function<bool()>& AStopped = {});
