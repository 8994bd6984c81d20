#pragma once
// What happens around the regulator: photovoltaic production over the day with passing clouds
// and household consumption per phase with appliances switching on and off. Stepped in
// simulated seconds; deterministic for a given seed and step sequence.

#include <array>
#include <cstdint>
#include <vector>

#include "SimRandom.h"

struct TSimEnvironmentSettings {
    double PvPeakW = 6000;            // three-phase inverter, shared equally by the phases
    double SunriseS = 6 * 3600.0;
    double SunsetS = 20 * 3600.0;
    double CloudEveryS = 900;         // mean clear time between clouds
    bool Clouds = true;
    bool Appliances = true;
    std::array<double, 3> BaseLoadW{60, 80, 50};
};

class TSimEnvironment {
public:
    explicit TSimEnvironment(uint64_t ASeed = 1, const TSimEnvironmentSettings& ASettings = {});

    // Advances by ADt seconds ending at ATimeOfDayS (seconds after midnight).
    void Step(double ATimeOfDayS, double ADt);

    double Production(int APhase) const { return FProductionW / 3.0 * (APhase >= 0 && APhase < 3); }
    double ProductionTotal() const { return FProductionW; }
    double Consumption(int APhase) const { return FConsumptionW[APhase]; }
    // Clear-sky production at a time of day, without clouds.
    double ClearSky(double ATimeOfDayS) const;
    double CloudFactor() const { return FCloudFactor; }

private:
    struct TAppliance {
        int Phase;
        double PowerW;
        double MeanOnS, MeanOffS;
        double FromH, ToH; // hours in which it may be switched on
        bool On = false;
        double Left = 0;   // seconds until the next switch
    };

    double Exp(double AMean);

    TSimEnvironmentSettings FSettings;
    TSimRandom FRandom;
    std::vector<TAppliance> FAppliances;
    double FCloudFactor = 1;     // 1 = clear sky
    double FCloudTarget = 1;
    double FCloudLeft = 0;       // seconds until the cloud state changes
    double FProductionW = 0;
    std::array<double, 3> FConsumptionW{};
};
