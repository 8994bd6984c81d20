// The regulator's physical model, stepped once per simulated second.
#include "SimRegulator.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace SimAddr;

namespace {
// A gap longer than this moves the clock ahead by the excess and steps only the last two days: a
// three-day gap adds one day to the clock and runs 172800 steps.
constexpr double MaxCatchUpS = 2 * 86400.0; // longer gaps skip ahead instead of stepping
constexpr double ThermalTauS = 120;
constexpr double RisePerW = 0.01;           // degC per W of triac load, fan off
constexpr double RisePerWFan = 0.004;
constexpr int FanHysteresis = 20;           // 0.1 degC
constexpr int OverheatHysteresis = 50;

int16_t ClampI16(double AValue)
{
    return int16_t(std::clamp(std::lround(AValue), -32768L, 32767L));
}
} // namespace

void TSimRegulator::Advance(double ASeconds)
{
    // Zero, negative and NaN advances do nothing.
    if (!(ASeconds > 0))
        return;
    FPending += ASeconds;
    if (FPending > MaxCatchUpS) {
        SetClock(FTimeOfDayS + (FPending - MaxCatchUpS));
        FPending = MaxCatchUpS;
    }
    // The fraction below one second stays in FPending and adds to the next call.
    while (FPending >= 1) {
        FPending -= 1;
        Step();
    }
}

bool TSimRegulator::InTDWindow(int AOutput) const
{
    const auto& o = FConfig.Out[AOutput];
    // Minutes since midnight compared with the half-open window [TDTimeOn, TDTimeOff); equal
    // bounds give an empty window.
    int m = int(FTimeOfDayS / 60);
    if (o.TDTimeOn <= o.TDTimeOff)
        return m >= o.TDTimeOn && m < o.TDTimeOff;
    // Across midnight, e.g. on 1320 and off 360, minute 30 and minute 1400 are both inside.
    return m >= o.TDTimeOn || m < o.TDTimeOff; // window across midnight
}

void TSimRegulator::Step()
{
    double before = FTimeOfDayS;
    FTimeOfDayS = std::fmod(FTimeOfDayS + 1, 86400.0);
    FEnvironment.Step(FTimeOfDayS, 1);

    if (FConfig.TDResetType == 1) {
        double r = FConfig.TDResetTime * 60.0;
        // When the clock wrapped this second (before greater than now), the reset time was crossed
        // if it lies after before or at or below now; with r 0, going from 86399 to 0 resets.
        bool crossed = before < FTimeOfDayS ? (before < r && FTimeOfDayS >= r) : (before < r || FTimeOfDayS >= r);
        if (crossed)
            ResetEnergies();
    }

    // What would flow to the grid without the outputs (positive = export), and what the
    // regulator believes it to be: it only sees its current inputs, turned by IDir, plus its
    // own loads.
    std::array<double, 3> base{}, estimate{}, own{};
    for (int n = 0; n < OutputCount; ++n)
        own[FConfig.Out[n].Phase] += FOut[n].PowerW;
    double production = 0;
    for (int p = 0; p < 3; ++p) {
        bool dead = FVoltageMissing & (1 << p);
        base[p] = dead ? 0 : FEnvironment.Production(p) - FEnvironment.Consumption(p);
        double sign = FConfig.IDirReversed[p] ? -1 : 1;
        // The regulator's own loads are added back after turning: base 1000 W, own 300 W, reversed
        // input gives -(1000-300)+300 = -400 W.
        estimate[p] = dead ? 0 : sign * (base[p] - own[p]) + own[p];
        production += estimate[p];
    }

    if (FBootLoader) {
        for (auto& o : FOut)
            o = TOutputState{false, 0, 0, 0, o.EnergyWs, false};
    } else {
        StepForcedHeating(production);
        StepOutputs(estimate);
    }
    for (auto& o : FOut)
        o.EnergyWs = std::min(o.EnergyWs + o.PowerW, double(INT32_MAX));
    StepThermal();
    WriteMeasurements(base);
    WriteClock();
}

void TSimRegulator::StepForcedHeating(double AProduction)
{
    // Production at or above the limit restarts the delay; below it the delay counts down one
    // second per step and night begins at zero.
    if (AProduction >= FConfig.TDProductionLimit) {
        // Reset type 0 clears energies at the first production after a night; type 1 clears at a
        // fixed time in Step.
        if (FNight && FConfig.TDResetType == 0)
            ResetEnergies(); // production starts a new day
        FNight = false;
        FTimeTD = FConfig.DelayTimeTD;
    } else {
        FTimeTD = std::max(0.0, FTimeTD - 1);
        if (FTimeTD <= 0)
            FNight = true;
    }
    for (int n = 0; n < OutputCount; ++n) {
        const auto& c = FConfig.Out[n];
        FOut[n].TD = FNight && c.LimitWh >= SimMinForcedEnergyWh && c.PowerW > 0 &&
                     FOut[n].EnergyWs < c.LimitWh * 3600.0 && (!c.TDTime || InTDWindow(n));
    }
}

void TSimRegulator::StepOutputs(const std::array<double, 3>& AEstimate)
{
    std::array<double, 4> surplus{};
    // With SumAllPhases every phase feeds group 0 and the calibration offset is added once.
    for (int p = 0; p < 3; ++p)
        surplus[FConfig.SumAllPhases ? 0 : p] += AEstimate[p];
    for (int g = 0; g < (FConfig.SumAllPhases ? 1 : 3); ++g)
        surplus[g] += FConfig.CalOfs1;
    auto group = [&](int n) { return FConfig.SumAllPhases ? 0 : FConfig.Out[n].Phase; };
    auto blocked = [&](int n) {
        // Any output on a phase without voltage is blocked; the first two also on overheating or a
        // failed sensor.
        return (FVoltageMissing & (1 << FConfig.Out[n].Phase)) || (n < 2 && (FOverheated || FSensorFailed));
    };

    // Tests and forced heating draw their power whatever the surplus; regulation shares the rest.
    std::array<bool, 4> forced{};
    for (int n = 0; n < OutputCount; ++n) {
        const auto& c = FConfig.Out[n];
        auto& o = FOut[n];
        int p = -1;
        if (FRam.Byte(Output(n, Out::Test)) != 0)
            p = c.PowerW;
        else if (o.TD)
            p = (c.Continuous && !c.FullPower) ? std::min(c.PowerW, c.MaxPowerW) : c.PowerW;
        if (p < 0)
            continue;
        forced[n] = true;
        o.PowerW = blocked(n) ? 0 : p;
        // regulation starts afresh when the test or forced heating ends
        o.RelayOn = false;
        o.OnHeld = o.OffHeld = 0;
        // Forced power comes off the group surplus before regulated outputs share what remains.
        surplus[group(n)] -= o.PowerW;
    }
    FLastSurplus = surplus;

    std::array<int, 4> order{0, 1, 2, 3};
    // Lower Prio values are served first; the stable sort keeps index order among equals, and Prio
    // 0 turns an output off.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return FConfig.Out[a].Prio < FConfig.Out[b].Prio; });
    for (int n : order) {
        const auto& c = FConfig.Out[n];
        auto& o = FOut[n];
        if (forced[n])
            continue;
        if (c.Prio == 0) {
            o = TOutputState{false, 0, 0, 0, o.EnergyWs, false};
            continue;
        }
        double& s = surplus[group(n)];
        if (c.Continuous) {
            double cap = blocked(n) ? 0 : std::min(c.PowerW, c.MaxPowerW);
            // Takes the surplus rounded down and clamped to the cap: 734.6 W with a 2000 W cap
            // gives 734 W.
            o.PowerW = int(std::floor(std::clamp(s, 0.0, cap)));
        } else {
            // A relay only wants on when its whole power fits the surplus.
            bool want = !blocked(n) && c.PowerW > 0 && s >= c.PowerW;
            if (o.RelayOn) {
                o.OffHeld = want ? 0 : o.OffHeld + 1;
                // Off after TimeOffS consecutive seconds without want, at once with
                // RelaisSwitchover or when blocked.
                if (!want && (o.OffHeld >= c.TimeOffS || FConfig.RelaisSwitchover || blocked(n))) {
                    o.RelayOn = false;
                    o.OffHeld = 0;
                }
            } else {
                o.OnHeld = want ? o.OnHeld + 1 : 0;
                if (want && (o.OnHeld >= c.TimeOnS || FConfig.RelaisSwitchover)) {
                    o.RelayOn = true;
                    o.OnHeld = 0;
                }
            }
            o.PowerW = o.RelayOn ? c.PowerW : 0;
        }
        // A relay still held on can drive the surplus negative; later continuous outputs then
        // clamp to 0.
        s -= o.PowerW;
    }
}

void TSimRegulator::StepThermal()
{
    double triacW = FOut[0].PowerW + FOut[1].PowerW;
    bool active = false;
    for (const auto& o : FOut)
        active = active || o.PowerW > 0;
    int t = int(std::lround(FTempC * 10));
    // With FANMode 0 the fan is always wanted; otherwise it starts at TempFan and stays on until
    // below TempFan minus 2 degC.
    bool wanted = FConfig.FANMode == 0 ? true
                  : FFanOn             ? t >= FConfig.TempFan - FanHysteresis
                                       : t >= FConfig.TempFan;
    // a failed sensor leaves the fan running: the temperature is unknown
    FFanOn = FSensorFailed || (wanted && (active || FConfig.StandbyCooling));
    double eq = FSettings.AmbientC + triacW * (FFanOn ? RisePerWFan : RisePerW);
    // First-order approach to the equilibrium: each second closes about 0.8 % of the gap, so 1000
    // W on the triacs with the fan off settles toward ambient plus 10 degC.
    FTempC += (eq - FTempC) * (1 - std::exp(-1.0 / ThermalTauS));
    t = int(std::lround(FTempC * 10));
    // The overheat latch holds until 5 degC below TempMax.
    if (t >= FConfig.TempMax)
        FOverheated = true;
    else if (t < FConfig.TempMax - OverheatHysteresis)
        FOverheated = false;
}

void TSimRegulator::WriteMeasurements(const std::array<double, 3>& ABase)
{
    std::array<double, 3> own{};
    for (int n = 0; n < OutputCount; ++n)
        own[FConfig.Out[n].Phase] += FOut[n].PowerW;
    int sum = 0;
    for (int p = 0; p < 3; ++p) {
        bool dead = FVoltageMissing & (1 << p);
        double flow = dead ? 0 : ABase[p] - own[p];
        // The shown flow is turned by IDir, as the reversed input reads it.
        int16_t shown = ClampI16(FConfig.IDirReversed[p] ? -flow : flow);
        FRam.SetI16(PowerL1 + 2 * p, shown);
        sum += shown;
    }
    FRam.SetI16(PowerSum, ClampI16(sum));
    FRam.SetI16(Temp, FSensorFailed ? 0 : ClampI16(FTempC * 10));

    // The low bits of the error word carry the missing-phase mask.
    uint16_t err = FVoltageMissing;
    if (FSensorFailed)
        err |= ErrSensor;
    if (FOverheated && !FSensorFailed)
        err |= ErrTempMax;
    for (int n = 0; n < OutputCount; ++n) {
        const auto& c = FConfig.Out[n];
        const auto& o = FOut[n];
        if (c.TDTime && InTDWindow(n))
            err |= InfLowTariff;
        if (o.TD)
            err |= InfTandel;
        if (FRam.Byte(Output(n, Out::Test)) != 0)
            err |= InfTestOutputs;
        FRam.SetI16(Output(n, Out::ActPower), ClampI16(o.PowerW));
        FRam.SetI32(Output(n, Out::Energy), int32_t(o.EnergyWs));
        FRam.SetByte(Output(n, Out::TD), o.TD ? 1 : 0);
    }
    FRam.SetU16(Errors, err);
    FRam.SetI16(TimeTD, ClampI16(FTimeTD));
    uint16_t timer = 0;
    if (FConfig.TDResetType == 1) {
        // Minutes left to the reset time, rounded up: reset at 360 min, clock 05:00:30 leaves 3570
        // s, shown as 60.
        double left = std::fmod(FConfig.TDResetTime * 60.0 - FTimeOfDayS + 86400.0, 86400.0);
        timer = uint16_t(std::ceil(left / 60.0));
    }
    FRam.SetU16(TDTimer, timer);
}
