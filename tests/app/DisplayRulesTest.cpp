/*
 * Tests for the display and input rules: the texts for energy, clock and durations, colours and
 * combo indices, the error bits and connection indicator, the range each form field is held to
 * when left, and the firmware gate that decides when reading and writing are allowed.
 */
#include <gtest/gtest.h>

#include "AppTexts.h"
#include "DisplayRules.h"
#include "FieldExit.h"
#include "FirmwareGate.h"

TEST(DisplayRules, ValueTexts) {
    // Energy values are divided by 3600 and rounded half to even: 7200 gives 2, and 5400 (1.5) and
    // 9000 (2.5) both give 2.
    EXPECT_EQ(EnergyText(7200), "2 Wh");
    EXPECT_EQ(EnergyText(5400), "2 Wh") << "1.5 rounds to the even 2";
    EXPECT_EQ(EnergyText(9000), "2 Wh") << "2.5 rounds to the even 2";
    EXPECT_EQ(EnergyText(0), "0 Wh");
    // The clock packs hours in the lowest byte, minutes in the next and seconds in the third: 13 +
    // 45*256 + 7*65536 is 13:45:07.
    EXPECT_EQ(DeviceTimeText(13 + 45 * 256 + 7 * 65536), "13:45:07");
    EXPECT_EQ(DeviceTimeText(0xFF000000u + 5), "5:00:00") << "the highest byte is not part of the clock";
    // Minutes of the day print as h:mm with the minutes padded to two digits: 425 is 7:05.
    EXPECT_EQ(MinutesText(960), "16:00");
    EXPECT_EQ(MinutesText(425), "7:05");
    EXPECT_EQ(DurationText(125), "2 h 5 min");
}

TEST(DisplayRules, ColoursIndicesAndForcedHeating) {
    EXPECT_EQ(PhasePowerColour(0), vcBlue);
    EXPECT_EQ(PhasePowerColour(15), vcDarkGreen);
    EXPECT_EQ(PhasePowerColour(-15), vcRed);
    EXPECT_EQ(LoadColour(1), vcRed);
    EXPECT_EQ(LoadColour(0), vcBlue);
    EXPECT_EQ(ColourRGB(vcDarkGreen), 0x008000u);
    // ComboIndex clamps a stored value into 0 to the last index: 7 with last 4 gives 4, and -3
    // gives 0.
    EXPECT_EQ(ComboIndex(7, 4), 4);
    EXPECT_EQ(ComboIndex(9, 2), 2);
    EXPECT_EQ(ComboIndex(1, 1), 1);
    EXPECT_EQ(ComboIndex(-3, 4), 0);
    // Forced heating counts as on from a limit of 500.
    EXPECT_FALSE(TandelOn(499));
    EXPECT_TRUE(TandelOn(500));
    EXPECT_TRUE(TandelOn(60000));
}

TEST(DisplayRules, ErrorBitsAndConnectionIndicator) {
    std::vector<int> bits;
    for (const TErrorBit& b : ErrorBits())
        bits.push_back(b.Bit);
    EXPECT_EQ(bits, (std::vector<int>{0, 1, 2, 3, 4, 8, 9, 10}));
    // The seventh listed bit, bit 9, drives the IMInfTandel indicator.
    EXPECT_STREQ(ErrorBits()[6].Indicator, "IMInfTandel");

    const TConnectionLook connected = ConnectionLook(csConnected);
    EXPECT_EQ(connected.Text, "Připojeno.");
    EXPECT_EQ(connected.RGB, 0x00FF00u);
    EXPECT_TRUE(connected.Spinning);
    const TConnectionLook off = ConnectionLook(csDisconnected);
    EXPECT_EQ(off.Text, "Odpojeno.");
    EXPECT_FALSE(off.Spinning);
    // The connecting text is read from its message when asked for, so a changed message shows;
    // Restore puts the default back for later tests.
    MsgInfConnecting.Set("Connecting...");
    EXPECT_EQ(ConnectionLook(csConnecting).Text, "Connecting...") << "read at the moment it is shown";
    MsgInfConnecting.Restore();
}

TEST(FieldExit, EveryFieldKeepsItsRange) {
    struct Case {
        TFieldKind Kind;
        const char* Text;
        const char* Related;
        const char* Expected;
    } cases[] = {
        {fkPower, "abc", "", "10 W"},           {fkPower, "20000", "", "10000 W"},
        {fkPower, "-5 W", "", "10 W"},          {fkMaxPower, "800 W", "500 W", "500 W"},
        {fkMaxPower, "5", "500 W", "10 W"},     {fkTimeOn, "30000", "", "7200 s"},
        {fkTimeOff, "1", "", "2 s"},            {fkTimeOff, "30000 s", "", "28800 s"},
        {fkEnergyLimit, "300 Wh", "", "0 Wh"},  {fkEnergyLimit, "70000", "", "60000 Wh"},
        {fkEnergyLimit, "500", "", "500 Wh"},   {fkTDTimeOn, "25:00", "", "16:00"},
        {fkTDTimeOn, "7:5", "", "7:05"},        {fkTDTimeOff, "x", "", "22:00"},
        {fkPowerOffset, "-20000", "", "-15000 W"}, {fkPowerOffset, "5000", "", "1000 W"},
        {fkPowerOffset, "-100 W", "", "-100 W"}, {fkTempFan, "45", "", "40 °C"},
        {fkTempMax, "35", "40 °C", "41 °C"},    {fkTempMax, "60", "40 °C", "55 °C"},
        {fkTempMax, "35 °C", "38 °C", "39 °C"}, {fkDelayTimeTD, "30", "", "60 s"},
        {fkDelayTimeTD, "20000", "", "10800 s"}, {fkTDProductionLimit, "2000", "", "1000 W"},
        {fkTDResetTime, "abc", "", "6:00"},
    };
    // Worked ranges: power is held to 10 to 10000 W, and max power to at least 10 W and no more
    // than the related power. An energy limit below 500 Wh becomes 0, and one above 60000 is
    // clamped. The max temperature stays at least 1 °C above the related fan temperature and at
    // most 55 °C. Unreadable times fall back to their defaults.
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeField(c.Kind, c.Text, c.Related), c.Expected) << c.Kind << " " << c.Text;
}

TEST(FirmwareGate, ReadFirstWriteAfterTheTypeIsConfirmed) {
    TFirmwareGate gate;
    // After connecting, reading is allowed, but writing waits until Check confirms the firmware
    // type.
    gate.Connected();
    EXPECT_TRUE(gate.ReadEnabled());
    EXPECT_FALSE(gate.WriteEnabled());
    // Each of these types, with either subtype B or none, counts as compatible.
    for (char type : {'\0', '-', 'N', 'n'}) {
        for (char sub : {'\0', 'B'}) {
            gate.Connected();
            EXPECT_EQ(gate.Check(type, sub), TFirmwareGate::fgCompatible) << int(type) << " " << int(sub);
            EXPECT_TRUE(gate.WriteEnabled());
        }
    }
}

TEST(FirmwareGate, IncompatibleVersionLocksOnceIncompatibleDeviceDisconnects) {
    TFirmwareGate gate;
    gate.Connected();
    // An incompatible version locks both reading and writing; a second Check returns
    // fgStillLocked, so the message is shown only once.
    EXPECT_EQ(gate.Check('N', 'A'), TFirmwareGate::fgIncompatibleVersion);
    EXPECT_FALSE(gate.ReadEnabled());
    EXPECT_FALSE(gate.WriteEnabled());
    EXPECT_EQ(gate.Check('N', 'A'), TFirmwareGate::fgStillLocked) << "the message shows once";
    // Starting a download enables reading again but not writing; a later Check still tells a
    // compatible version apart from a foreign device type.
    gate.DownloadStarted();
    EXPECT_TRUE(gate.ReadEnabled());
    EXPECT_FALSE(gate.WriteEnabled());
    EXPECT_EQ(gate.Check('N', 'B'), TFirmwareGate::fgCompatible);
    EXPECT_EQ(gate.Check('X', '\0'), TFirmwareGate::fgIncompatibleDevice);
}
