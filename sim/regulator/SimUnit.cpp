/*
 * Builds one simulated device from the options. The regulator and the faults get seeds shifted by
 * AIndex. The server is then created with the regulator and a pointer to the faults, and the link
 * is created over the server, in that order.
 */
#include "SimUnit.h"

TSimRegulatorSettings TSimUnit::RegulatorSettings(const TSimOptions& AOptions, int AIndex)
{
    TSimRegulatorSettings s = AOptions.Regulator;
    // Regulator seeds step by 7919 per device and fault seeds by 1, so device 2 gets Seed + 15838
    // and Seed + 2.
    s.Seed += uint64_t(AIndex) * 7919;
    return s;
}

TSimServerSettings TSimUnit::ServerSettings(const TSimOptions& AOptions)
{
    TSimServerSettings s = AOptions.Server;
    if (!AOptions.Link.Timing) {
        // instant mode: no processing time and no silent restart either
        s.ProcessingMs = 0;
        s.RestartMs = 0;
    }
    return s;
}

TSimUnit::TSimUnit(const TSimOptions& AOptions, TSimClock& AClock, int AIndex)
    : FRegulator(RegulatorSettings(AOptions, AIndex)),
      FFaults(AOptions.Faults, AOptions.Regulator.Seed + uint64_t(AIndex))
{
    FRegulator.SetVoltageMissing(AOptions.VoltageMissing);
    FRegulator.SetSensorFailed(AOptions.SensorFailed);
    FServer = std::make_unique<TSimProtocolServer>(FRegulator, ServerSettings(AOptions), &FFaults);
    FLink = std::make_unique<TSimLink>(*FServer, AClock, AOptions.Link);
}
