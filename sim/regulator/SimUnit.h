#pragma once
// One simulated regulator on its link: the model, its faults, the protocol server and the
// timed link, built from options. Not thread-safe; the owner serialises calls.

#include <memory>

#include "SimOptions.h"

class TSimUnit {
public:
    // AIndex numbers the devices of one process; it varies the seed so that they differ.
    TSimUnit(const TSimOptions& AOptions, TSimClock& AClock, int AIndex = 0);

    TSimRegulator& Regulator() { return FRegulator; }
    TSimFaults& Faults() { return FFaults; }
    TSimProtocolServer& Server() { return *FServer; }
    TSimLink& Link() { return *FLink; }

private:
    static TSimRegulatorSettings RegulatorSettings(const TSimOptions& AOptions, int AIndex);
    static TSimServerSettings ServerSettings(const TSimOptions& AOptions);

    TSimRegulator FRegulator;
    TSimFaults FFaults;
    std::unique_ptr<TSimProtocolServer> FServer;
    std::unique_ptr<TSimLink> FLink;
};
