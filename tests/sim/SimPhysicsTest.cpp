// Invariants of the physical model: energy, diversion within the surplus, relay delays,
// priorities, temperature and fan, error bits and forced heating.
#include <gtest/gtest.h>

#include "SimMemoryMap.h"
#include "SimTestUtil.h"

namespace {
using namespace SimAddr;

int ActPower(const TSimRegulator& R, int AOut)
{
    return R.Memory().I16(Output(AOut, Out::ActPower));
}

// Only the outputs named get a priority; the others are unused.
void UseOutputs(TSimRegulator& R, std::vector<std::pair<uint32_t, TBytes>> AMore,
                std::initializer_list<std::array<int, 3>> AOutPrioPhase)
{
    for (int n = 0; n < OutputCount; ++n)
        AMore.push_back({Output(n, Out::Prio), {0}});
    for (const auto& o : AOutPrioPhase) {
        AMore.push_back({Output(o[0], Out::Prio), {uint8_t(o[1])}});
        AMore.push_back({Output(o[0], Out::Phase), {uint8_t(o[2])}});
    }
    WriteConfig(R, AMore);
}

// A whole day with clouds and appliances: the energy counters are the sum of the powers shown
// each second, and regulated outputs never take more than the surplus.
TEST(SimPhysics, EnergyIsTheIntegralOfPowerAndDiversionStaysWithinTheSurplus)
{
    for (bool sum : {false, true}) {
        SCOPED_TRACE(sum);
        TSimRegulatorSettings s;
        s.StartTimeOfDayS = 5 * 3600;
        s.Seed = 7;
        TSimRegulator reg(s);
        // relays out of the way so that only regulated triacs share each group
        WriteConfig(reg, {{SumAllPhases, {uint8_t(sum)}}, {Output(2, Out::Prio), {0}}, {Output(3, Out::Prio), {0}}});
        std::array<double, 4> integral{};
        std::array<int32_t, 4> start{};
        for (int n = 0; n < 4; ++n)
            start[n] = reg.Memory().I32(Output(n, Out::Energy));
        int diverted = 0;
        for (int t = 0; t < 15 * 3600; ++t) {
            reg.Advance(1);
            for (int n = 0; n < 4; ++n)
                integral[n] += ActPower(reg, n);
            int groupPower = 0;
            for (int g = 0; g < (sum ? 1 : 3); ++g) {
                groupPower = 0;
                for (int n = 0; n < 2; ++n)
                    if (sum || reg.Memory().Byte(Output(n, Out::Phase)) == g)
                        groupPower += ActPower(reg, n);
                ASSERT_LE(groupPower, std::max(0.0, reg.LastSurplus(g)) + 1e-9) << "at second " << t;
            }
            diverted += ActPower(reg, 0);
        }
        EXPECT_GT(diverted, 0); // the day did divert something
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(reg.Memory().I32(Output(n, Out::Energy)) - start[n], int32_t(integral[n])) << n;
    }
}

TEST(SimPhysics, RelayWaitsItsSwitchOnAndOffDelays)
{
    TSimRegulator reg(QuietSettings());
    // relay 1 (1000 W) alone on L1 with 20 s on and 7 s off delays
    UseOutputs(reg, {{Output(2, Out::TimeOn), I16(20)}, {Output(2, Out::TimeOff), I16(7)}}, {{2, 1, 0}});
    int onAt = -1;
    for (int t = 1; t <= 30 && onAt < 0; ++t) {
        reg.Advance(1);
        if (ActPower(reg, 2) > 0)
            onAt = t;
    }
    EXPECT_EQ(onAt, 20);
    EXPECT_EQ(ActPower(reg, 2), 1000);
    // a load larger than the surplus: the relay must go, but only after its off delay
    WriteConfig(reg, {{Output(2, Out::Power), I16(5000)}});
    int offAt = -1;
    for (int t = 1; t <= 30 && offAt < 0; ++t) {
        reg.Advance(1);
        if (ActPower(reg, 2) == 0)
            offAt = t;
    }
    EXPECT_EQ(offAt, 7);
    // immediate switching ignores the delays
    WriteConfig(reg, {{Output(2, Out::Power), I16(1000)}, {RelaisSwitchover, {1}}});
    reg.Advance(1);
    EXPECT_EQ(ActPower(reg, 2), 1000);
}

TEST(SimPhysics, PrioritiesAreServedInOrder)
{
    // about 1765 W surplus per phase at noon; two regulated triacs of 1000 W on L1
    struct TCase {
        int Prio0, Prio1;
    } cases[] = {{1, 2}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Prio0);
        TSimRegulator reg(QuietSettings());
        UseOutputs(reg, {{Output(0, Out::Power), I16(1000)}, {Output(1, Out::Power), I16(1000)},
                         {Output(0, Out::MaxPower), I16(1000)}, {Output(1, Out::MaxPower), I16(1000)}},
                   {{0, c.Prio0, 0}, {1, c.Prio1, 0}});
        reg.Advance(3);
        int first = c.Prio0 == 1 ? 0 : 1, second = 1 - first;
        EXPECT_EQ(ActPower(reg, first), 1000);
        EXPECT_GT(ActPower(reg, second), 500);
        EXPECT_LT(ActPower(reg, second), 1000);
        // export left is the calibration offset's 100 W
        EXPECT_NEAR(reg.Memory().I16(PowerL1), 100, 2);
    }
}

TEST(SimPhysics, PhaseModeAndSumModeGroupTheOutputsDifferently)
{
    // triac 1 on L1 with an 8 kW load: alone on its phase it gets that phase's surplus; in sum
    // mode it gets all three phases' surplus
    for (bool sum : {false, true}) {
        TSimRegulator reg(QuietSettings());
        UseOutputs(reg, {{Output(0, Out::Power), I16(8000)}, {Output(0, Out::MaxPower), I16(8000)},
                         {SumAllPhases, {uint8_t(sum)}}},
                   {{0, 1, 0}});
        reg.Advance(3);
        if (sum) {
            EXPECT_GT(ActPower(reg, 0), 5000);
            EXPECT_NEAR(reg.Memory().I16(PowerSum), 100, 3);
        } else {
            EXPECT_LT(ActPower(reg, 0), 2000);
            EXPECT_NEAR(reg.Memory().I16(PowerL1), 100, 2);
            EXPECT_GT(reg.Memory().I16(PowerL2), 1500); // untouched phases keep exporting
        }
    }
}

TEST(SimPhysics, CurrentDirectionTurnsTheMeasuredSign)
{
    TSimRegulator reg(QuietSettings());
    UseOutputs(reg, {}, {});
    reg.Advance(2);
    int normal = reg.Memory().I16(PowerL2);
    WriteConfig(reg, {{IDir1 + 1, {1}}});
    reg.Advance(1);
    EXPECT_GT(normal, 1500);
    EXPECT_NEAR(reg.Memory().I16(PowerL2), -normal, 25);
}

TEST(SimPhysics, TemperatureRisesWithTriacLoadAndTheFanLimitsIt)
{
    auto run = [](int AFanMode, int ATempFan) {
        TSimRegulator reg(QuietSettings());
        UseOutputs(reg, {{Output(0, Out::Power), I16(1700)}, {Output(1, Out::Power), I16(1700)},
                         {Output(0, Out::MaxPower), I16(1700)}, {Output(1, Out::MaxPower), I16(1700)},
                         {FANMode, {uint8_t(AFanMode)}}, {TempFan, I16(ATempFan)}, {TempMax, I16(900)}},
                   {{0, 1, 0}, {1, 1, 1}});
        reg.Advance(1800);
        return reg;
    };
    TSimRegulator noFan = run(1, 800);     // threshold never reached
    TSimRegulator alwaysFan = run(0, 800); // continuous
    TSimRegulator byTemp = run(1, 300);    // on from 30 degC
    EXPECT_FALSE(noFan.FanOn());
    EXPECT_TRUE(alwaysFan.FanOn());
    EXPECT_TRUE(byTemp.FanOn());
    EXPECT_GT(noFan.Temperature(), 50);
    EXPECT_LT(alwaysFan.Temperature(), 40);
    EXPECT_GT(noFan.Memory().I16(Temp), alwaysFan.Memory().I16(Temp));
    EXPECT_NEAR(byTemp.Temperature(), alwaysFan.Temperature(), 1);
}

TEST(SimPhysics, OverheatingSetsTheErrorBitAndStopsTheTriacs)
{
    TSimRegulator reg(QuietSettings());
    UseOutputs(reg, {{FANMode, {1}}, {TempFan, I16(900)}, {TempMax, I16(400)}}, {{0, 1, 0}, {1, 1, 1}});
    bool seen = false;
    for (int t = 0; t < 3600 && !seen; ++t) {
        reg.Advance(1);
        seen = reg.Memory().U16(Errors) & ErrTempMax;
    }
    ASSERT_TRUE(seen);
    reg.Advance(1);
    EXPECT_EQ(ActPower(reg, 0), 0);
    EXPECT_EQ(ActPower(reg, 1), 0);
    EXPECT_GE(reg.Memory().I16(Temp), 350);
}

TEST(SimPhysics, MissingVoltageAndFailedSensorShowInTheErrorBits)
{
    TSimRegulator reg(QuietSettings());
    reg.SetVoltageMissing(0b101);
    reg.SetSensorFailed(true);
    reg.Advance(3);
    uint16_t e = reg.Memory().U16(Errors);
    EXPECT_EQ(e & 0x1F, 0b101 | ErrSensor);
    EXPECT_EQ(reg.Memory().I16(PowerL1), 0);
    EXPECT_EQ(reg.Memory().I16(PowerL3), 0);
    EXPECT_NE(reg.Memory().I16(PowerL2), 0);
    EXPECT_EQ(ActPower(reg, 0), 0); // triacs stop without a temperature
    reg.SetVoltageMissing(0);
    reg.SetSensorFailed(false);
    reg.Advance(1);
    EXPECT_EQ(reg.Memory().U16(Errors) & 0x1F, 0);
}

TEST(SimPhysics, ForcedHeatingTopsUpToTheLimitAfterTheDelay)
{
    // evening without production; triac 2 must get 1 kWh, inside its window only
    TSimRegulator reg(QuietSettings(21 * 3600.0 + 30 * 60));
    UseOutputs(reg,
               {{DelayTimeTD, I16(600)},
                {Output(1, Out::Limit), I16(1000)},
                {Output(1, Out::Power), I16(2000)},
                {Output(1, Out::MaxPower), I16(1500)},
                {Output(1, Out::TDTime), {1}},
                {Output(1, Out::TDTimeOn), I16(22 * 60)},
                {Output(1, Out::TDTimeOff), I16(6 * 60)}},
               {{1, 1, 1}});
    reg.Advance(60);
    EXPECT_NEAR(reg.Memory().I16(TimeTD), 540, 1);
    reg.Advance(600);
    // the delay is over but the low-tariff window has not started yet
    EXPECT_EQ(reg.Memory().Byte(Output(1, Out::TD)), 0);
    reg.Advance(22 * 3600.0 - reg.TimeOfDay() + 5);
    EXPECT_TRUE(reg.Memory().U16(Errors) & InfLowTariff);
    EXPECT_TRUE(reg.Memory().U16(Errors) & InfTandel);
    EXPECT_EQ(reg.Memory().Byte(Output(1, Out::TD)), 1);
    EXPECT_EQ(ActPower(reg, 1), 1500); // not at full power: the maximum applies
    reg.Advance(3 * 3600);
    EXPECT_EQ(reg.Memory().I32(Output(1, Out::Energy)), 1000 * 3600);
    EXPECT_EQ(ActPower(reg, 1), 0);
    EXPECT_FALSE(reg.Memory().U16(Errors) & InfTandel);
}

TEST(SimPhysics, SameSeedSameDay)
{
    TSimRegulatorSettings s;
    s.Seed = 42;
    TSimRegulator a(s), b(s);
    s.Seed = 43;
    TSimRegulator c(s);
    bool differs = false;
    for (int i = 0; i < 600; ++i) {
        a.Advance(1);
        b.Advance(0.25);
        b.Advance(0.75); // the step pattern does not matter
        c.Advance(1);
        ASSERT_EQ(a.Memory().I16(PowerSum), b.Memory().I16(PowerSum));
        differs = differs || a.Memory().I16(PowerSum) != c.Memory().I16(PowerSum);
    }
    EXPECT_TRUE(differs);
}

} // namespace
