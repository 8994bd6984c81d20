#pragma once
// Options of a simulated regulator and its link, read from a text such as the environment
// variable TRELLION_SIM: "key=value" pairs separated by commas or blanks (keys in README.md).

#include <string>

#include "SimFaults.h"
#include "SimLink.h"
#include "SimProtocolServer.h"
#include "SimRegulator.h"

struct TSimOptions {
    TSimRegulatorSettings Regulator;
    TSimServerSettings Server;
    TSimFaultSettings Faults;
    TSimLinkSettings Link;
    uint8_t VoltageMissing = 0; // phase mask, bit 0 = L1
    bool SensorFailed = false;
    int Devices = 1;
};

// Fills AOptions from AText; the defaults stay for keys not given. Unknown keys and values that
// do not parse are skipped and named in AError; the result is false when there were any.
bool SimParseOptions(const std::string& AText, TSimOptions& AOptions, std::string& AError);

// Options from the environment variable TRELLION_SIM (defaults when unset); problems are
// written to stderr, since the stand-in has no other channel.
TSimOptions SimOptionsFromEnvironment();
