// The configuration write handshake, the clock set, reset after writing and output tests.
#include <gtest/gtest.h>

#include "SimMemoryMap.h"
#include "SimTestUtil.h"

namespace {
using namespace SimAddr;

TEST(SimConfigHandshake, CommittedParametersApplyAndSurviveARestart)
{
    TSimRegulator reg;
    const uint32_t power1 = Output(0, Out::Power);
    ASSERT_EQ(reg.Memory().I16(power1), 2000);

    WriteConfig(reg, {{power1, I16(1234)}, {FANMode, {1}}});
    EXPECT_FALSE(reg.ConfigOpen());
    EXPECT_EQ(reg.Memory().I16(power1), 1234);
    reg.Restart(TSimRestart::Application);
    EXPECT_EQ(reg.Memory().I16(power1), 1234);
    EXPECT_EQ(reg.Memory().Byte(FANMode), 1);
}

TEST(SimConfigHandshake, UncommittedWritesAreNotAppliedNorKept)
{
    TSimRegulator reg(QuietSettings());
    const uint32_t maxPower1 = Output(0, Out::MaxPower);
    // a parameter written without the handshake reads back but does not regulate
    auto low = I16(300);
    reg.Write(maxPower1, low.data(), low.size());
    EXPECT_EQ(reg.Memory().I16(maxPower1), 300);
    reg.Advance(5);
    EXPECT_GT(reg.Memory().I16(Output(0, Out::ActPower)), 300); // still the factory 2000 W limit
    // an open write without the commit changes nothing either
    uint8_t open = 1;
    reg.Write(ConfigOpen, &open, 1);
    EXPECT_TRUE(reg.ConfigOpen());
    reg.Advance(5);
    EXPECT_GT(reg.Memory().I16(Output(0, Out::ActPower)), 300);
    // a commit alone (not opened) is ignored as well; a restart forgets the written value
    reg.Restart(TSimRestart::Application);
    uint8_t commit = 5;
    reg.Write(maxPower1, low.data(), low.size());
    reg.Write(ConfigCommit, &commit, 1);
    reg.Restart(TSimRestart::Application);
    EXPECT_EQ(reg.Memory().I16(maxPower1), 2000);
    // with the handshake it regulates to the new limit
    WriteConfig(reg, {{maxPower1, low}});
    reg.Advance(5);
    EXPECT_EQ(reg.Memory().I16(Output(0, Out::ActPower)), 300);
}

TEST(SimConfigHandshake, ResetAfterTheCommitRequestsARestart)
{
    TSimRegulator reg;
    WriteConfig(reg, {{Reset, {0}}});
    EXPECT_EQ(reg.TakeRestartRequest(), TSimRestart::None);
    WriteConfig(reg, {{Reset, {1}}});
    EXPECT_EQ(reg.TakeRestartRequest(), TSimRestart::Application);
    EXPECT_EQ(reg.Memory().Byte(Reset), 0);
}

TEST(SimConfigHandshake, TimeSyncFromThePcSetsTheClock)
{
    TSimRegulator reg;
    EXPECT_EQ(reg.Memory().Byte(TimeSync), 0);
    // 13:45:30 packed from the lowest byte up
    WriteConfig(reg, {{TimeSet, {13, 45, 30, 0}}, {TimeSyncPC, {1}}, {TimeSync, {1}}});
    EXPECT_EQ(reg.Memory().U32(Time), 13u | 45u << 8 | 30u << 16);
    EXPECT_NE(reg.Memory().Byte(TimeSync), 0);
    EXPECT_EQ(reg.Memory().Byte(TimeSyncPC), 0);
    reg.Advance(31);
    EXPECT_EQ(reg.Memory().U32(Time), 13u | 46u << 8 | 1u << 16);
    // not a time of day: refused, clock untouched
    WriteConfig(reg, {{TimeSet, {25, 0, 0, 0}}, {TimeSyncPC, {1}}});
    EXPECT_EQ(reg.Memory().Byte(Time), 13);
}

TEST(SimConfigHandshake, OutputTestForcesTheOutputAtAnyTime)
{
    TSimRegulatorSettings s;
    s.StartTimeOfDayS = 0; // night: nothing to divert
    TSimRegulator reg(s);
    reg.Advance(2);
    EXPECT_EQ(reg.Memory().I16(Output(2, Out::ActPower)), 0);
    uint8_t on = 1, off = 0;
    reg.Write(Output(2, Out::Test), &on, 1); // single write, no handshake
    reg.Advance(2);
    EXPECT_EQ(reg.Memory().I16(Output(2, Out::ActPower)), 1000);
    EXPECT_TRUE(reg.Memory().U16(Errors) & InfTestOutputs);
    reg.Write(Output(2, Out::Test), &off, 1);
    reg.Advance(2);
    EXPECT_EQ(reg.Memory().I16(Output(2, Out::ActPower)), 0);
    EXPECT_FALSE(reg.Memory().U16(Errors) & InfTestOutputs);
}

} // namespace
