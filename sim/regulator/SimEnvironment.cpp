/*
 * Computes the regulator's surroundings one step at a time. Production is a clear-sky curve scaled
 * by a cloud factor that eases toward a changing target. Consumption per phase is rebuilt each
 * step from base load, ±10 W noise and appliances that switch with exponentially drawn durations.
 * The constructor draws the first timers, and every later draw comes from the same seeded
 * generator in a fixed order.
 */
#include "SimEnvironment.h"

#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979323846;
}

TSimEnvironment::TSimEnvironment(uint64_t ASeed, const TSimEnvironmentSettings& ASettings)
    : FSettings(ASettings), FRandom(ASeed ^ 0x5EED0F0E17ull)
{
    if (FSettings.Appliances) {
        // phase, W, mean on, mean off, hours allowed
        FAppliances = {
            {0, 120, 600, 1200, 0, 24},     // fridge
            {1, 2000, 180, 5400, 6, 22},    // kettle
            {2, 2100, 1800, 14400, 8, 20},  // washing machine
            {0, 2500, 1200, 20000, 11, 19}, // oven
            {1, 150, 3600, 7200, 17, 23},   // television
            {2, 200, 7200, 3600, 17, 23},   // lights
        };
        // The first wait uses a quarter of the mean off time, so the kettle (mean 5400 s) first
        // tries after about 1350 s on average.
        for (auto& a : FAppliances)
            a.Left = Exp(a.MeanOffS / 4);
    }
    FCloudLeft = Exp(FSettings.CloudEveryS);
}

double TSimEnvironment::Exp(double AMean)
{
    // Exponential draw by inversion: for a mean of 900 s and a uniform value of 0.5 it gives
    // 900·ln 2 ≈ 624 s.
    return -AMean * std::log(1.0 - FRandom.Uniform());
}

double TSimEnvironment::ClearSky(double ATimeOfDayS) const
{
    double day = FSettings.SunsetS - FSettings.SunriseS;
    double x = (ATimeOfDayS - FSettings.SunriseS) / day;
    if (day <= 0 || x <= 0 || x >= 1)
        return 0;
    // With the default settings at noon, x = 6/14 ≈ 0.429, and sin(π·x)^1.5 ≈ 0.963 gives about
    // 5776 W.
    return FSettings.PvPeakW * std::pow(std::sin(Pi * x), 1.5);
}

void TSimEnvironment::Step(double ATimeOfDayS, double ADt)
{
    if (FSettings.Clouds) {
        FCloudLeft -= ADt;
        if (FCloudLeft <= 0) {
            // A target below 1 means a cloud is overhead. When its time runs out, the sky clears
            // for an exponential time; otherwise a cloud passing 20–70 % of the light lasts 60–480
            // s.
            if (FCloudTarget < 1) { // cloud passes
                FCloudTarget = 1;
                FCloudLeft = Exp(FSettings.CloudEveryS);
            } else {
                FCloudTarget = FRandom.Uniform(0.2, 0.7);
                FCloudLeft = FRandom.Uniform(60, 480);
            }
        }
        // clouds drift in and out over tens of seconds, not in a step
        double k = 1 - std::exp(-ADt / 20.0);
        // First-order lag with a 20 s time constant: at ADt = 1 s, k ≈ 0.049, so each second
        // closes about 4.9 % of the gap.
        FCloudFactor += (FCloudTarget - FCloudFactor) * k;
    }
    // With clouds off, the factor stays at its initial 1.
    FProductionW = ClearSky(ATimeOfDayS) * FCloudFactor;

    double hour = ATimeOfDayS / 3600.0;
    for (int p = 0; p < 3; ++p)
        FConsumptionW[p] = FSettings.BaseLoadW[p] + FRandom.Uniform(-10, 10);
    for (auto& a : FAppliances) {
        a.Left -= ADt;
        if (a.Left <= 0) {
            if (a.On) {
                a.On = false;
                a.Left = Exp(a.MeanOffS);
            } else if (hour >= a.FromH && hour < a.ToH) {
                a.On = true;
                a.Left = Exp(a.MeanOnS);
            } else {
                a.Left = Exp(a.MeanOffS);
            }
        }
        if (a.On)
            FConsumptionW[a.Phase] += a.PowerW;
    }
}
