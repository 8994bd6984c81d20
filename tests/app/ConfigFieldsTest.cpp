/*
 * Tests for moving the configuration between the form's fields and the regulator's items.
 * FormToItems parses field texts into raw item values, and ItemsToFields formats items back into
 * text. A round trip through both must leave the item bytes unchanged. Defaults, the immediate
 * output controls, the priority check and the shown text of each kind of item are checked on the
 * same fixture map.
 */
#include "AppTestSupport.h"
#include "ConfigDefaults.h"
#include "ConfigFields.h"
#include "OutputActions.h"
#include "ShownText.h"

namespace {

class ConfigFields : public TMapFixture {};

// Every output gets different values, so a mix-up between outputs shows. Output 1's 60000 Wh does
// not fit a signed two-byte value. The names of outputs 2 and 4 run past eight bytes, and output
// 4's low-tariff off time cannot be parsed.
TConfigFields SampleFields() {
    TConfigFields f;
    const char* names[4] = {"Bojler", "Akumulačka", "Čerpadlo", "A much too long name"};
    for (int n = 0; n < 4; ++n) {
        TOutputFields& o = f.Outputs[n];
        o.Name = names[n];
        o.Prio = n + 1;
        o.Phase = n % 3;
        o.Power = std::to_string(1000 + n) + " W";
        o.MaxPower = std::to_string(800 + n) + " W";
        o.TimeOn = std::to_string(20 + n) + " s";
        o.TimeOff = std::to_string(30 + n) + " s";
        o.EnergyLimit = n == 0 ? "60000 Wh" : "1500 Wh";
        o.FullPower = n == 1;
        o.TDTime = n >= 2;
        o.TDTimeOn = "7:05";
        o.TDTimeOff = n == 3 ? "nonsense" : "21:30";
    }
    f.IDir = {1, 0, 1};
    f.RegSetup = 1;
    f.TempFan = "38 °C";
    f.TempMax = "52 °C";
    f.RelaySwitchover = true;
    f.IRSPrioCount = 3;
    f.PowerOffset = "-250 W";
    f.StandbyCooling = false;
    f.FANMode = 1;
    f.InvertedOutput = 2;
    f.DelayTimeTD = "600 s";
    f.TDProductionLimit = "40 W";
    f.TDResetType = 1;
    f.TDResetTime = "5:45";
    f.TimeSync = true;
    f.Reset = true;
    return f;
}

} // namespace

TEST_F(ConfigFields, FormToItemsStoresEveryField) {
    SetDefaults(FList);
    // These three are set first to see what the copy overwrites: the unreadable time and
    // MaxPower3, which has no field, keep their values, while Test2 is cleared.
    Item("TDTimeOff4").SetValue(0, 1111);
    Item("Test2").SetValue(0, 1);
    Item("MaxPower3").SetValue(0, 4321);
    // The time of day is written only when TimeSync is set; 13:45:30 goes into TimeSet as the
    // bytes 13, 45, 30, 0, so its raw value is 13 + 45*256 + 30*65536.
    FormToItems(SampleFields(), FList, TTimeOfDay{13, 45, 30});

    struct Expect {
        const char* Title;
        double Raw;
    } expected[] = {
        {"Prio1", 1}, {"Prio4", 4}, {"Phase2", 1}, {"Phase4", 0}, {"Power3", 1002}, {"MaxPower2", 801},
        {"MaxPower3", 4321}, // no field: kept
        {"Time1On", 20}, {"Time4", 33}, {"Triac1Limit", -5536} /* 60000 in two bytes */, {"Relais1Limit", 1500},
        {"Triac1FullPower", 0}, {"Triac2FullPower", 1}, {"Test2", 0}, {"TDTime1", 0}, {"TDTime3", 1},
        {"TDTimeOn1", 425}, {"TDTimeOff1", 1290}, {"TDTimeOff4", 1111} /* unreadable time keeps the item */,
        {"IDir1", 1}, {"IDir2", 0}, {"SumAllPhases", 1}, {"TempFan", 380}, {"TempMax", 520},
        {"RelaisSwitchover", 1}, {"IRSPrioCount", 3}, {"CalOfs1", -250}, {"StandbyCooling", 0}, {"FANMode", 1},
        {"InvertedOutput", 2}, {"DelayTimeTD", 600}, {"TDProductionLimit", 40}, {"TDResetType", 1},
        {"TDResetTime", 345}, {"TimeSet", 13 + 45 * 256 + 30 * 65536}, {"TimeSyncPC", 1}, {"TimeSyncSet", 1},
        {"Reset", 1},
    };
    // Times of day are stored in minutes: 7:05 is 425, 21:30 is 1290 and 5:45 is 345. Temperatures
    // are stored in tenths, so 38 °C is 380, and 60000 Wh reads as -5536, which is 60000 - 65536.
    for (const Expect& e : expected)
        EXPECT_EQ(Raw(e.Title), e.Raw) << e.Title;
    EXPECT_EQ(EnergyLimitValue(Item("Triac1Limit")), 60000);
    EXPECT_EQ(Item("TimeSet").GetValueData(0), (TDynBytes{13, 45, 30, 0}));
    // Names pass through the code page, where each of these letters takes one byte, so Akumulačka
    // is cut to its first eight characters; shorter names are padded with blanks, as byte 7 of
    // Name1 shows.
    EXPECT_EQ(NameFromItem(Item("Name2")), "Akumulač") << "cut to eight bytes of the code page";
    EXPECT_EQ(NameFromItem(Item("Name4")), "A much t");
    EXPECT_EQ(NameFromItem(Item("Name1")), "Bojler");
    EXPECT_EQ(Raw("Name1", 7), 32);
}

TEST_F(ConfigFields, UnticketOptionsLeaveClockAndResetAlone) {
    TConfigFields f = SampleFields();
    f.TimeSync = false;
    f.Reset = false;
    // With both options off, the clock items and Reset stay at 0, even though a time of day is
    // passed.
    FormToItems(f, FList, TTimeOfDay{1, 2, 3});
    EXPECT_EQ(Raw("TimeSet"), 0);
    EXPECT_EQ(Raw("TimeSyncPC"), 0);
    EXPECT_EQ(Raw("Reset"), 0);
}

TEST_F(ConfigFields, CopyDoesNotEchoIntoTheWindow) {
    int updates = 0;
    // Counts every update the list reports; the copy must fire none.
    FList.OnItemUpdate = [&](TDataItemList*, int, bool, bool, bool) { ++updates; };
    FormToItems(SampleFields(), FList, TTimeOfDay{});
    EXPECT_EQ(updates, 0);
    // The handler is taken off for the copy and must be put back, so a later SetValue reaches it
    // again.
    ASSERT_TRUE(FList.OnItemUpdate) << "the handler is attached again";
    Item("Power1").SetValue(0, 4242);
    EXPECT_GT(updates, 0);
}

TEST_F(ConfigFields, DefaultsAndTheFieldsTheyShow) {
    // These three are set away from their defaults first, to show which items SetDefaults resets
    // and which it leaves.
    Item("TDTime2").SetValue(0, 1);
    Item("Test1").SetValue(0, 1);
    Item("Func1").SetValue(0, 0);
    SetDefaults(FList);
    EXPECT_EQ(Raw("Func1"), 1);
    EXPECT_EQ(Raw("Func2"), 1);
    EXPECT_EQ(Raw("Func3"), 0);
    EXPECT_EQ(Raw("TDTime2"), 1) << "the low-tariff boxes keep their state";
    EXPECT_EQ(Raw("Test1"), 1);
    // FWVersion's first two elements hold characters, here '1' and '0'.
    EXPECT_EQ(Raw("FWVersion", 0), '1');
    EXPECT_EQ(Raw("FWVersion", 1), '0');

    // ItemsToFields formats the defaults into the texts the form shows, with units and times of
    // day as h:mm.
    const TConfigFields f = ItemsToFields(FList);
    const TOutputFields& o = f.Outputs[0];
    EXPECT_EQ(o.Name, "");
    EXPECT_EQ(o.Prio, 0);
    EXPECT_EQ(o.Power, "500 W");
    EXPECT_EQ(o.MaxPower, "500 W");
    EXPECT_EQ(o.TimeOn, "15 s");
    EXPECT_EQ(o.TimeOff, "15 s");
    EXPECT_EQ(o.EnergyLimit, "0 Wh");
    EXPECT_EQ(o.TDTimeOn, "16:00");
    EXPECT_EQ(o.TDTimeOff, "22:00");
    EXPECT_EQ(f.TempFan, "36 °C");
    EXPECT_EQ(f.TempMax, "50 °C");
    EXPECT_EQ(f.PowerOffset, "-100 W");
    EXPECT_TRUE(f.StandbyCooling);
    EXPECT_EQ(f.DelayTimeTD, "7200 s");
    EXPECT_EQ(f.TDProductionLimit, "20 W");
    EXPECT_EQ(f.TDResetTime, "6:00");
}

TEST_F(ConfigFields, ItemsToFieldsAndBackKeepsTheConfiguration) {
    FormToItems(SampleFields(), FList, TTimeOfDay{});
    // Prio1 at 7 is past the four combo entries, so the field shows 4 and writing it back stores
    // 4; Prio1 is set to 7 again before the snapshots are compared.
    Item("Prio1").SetValue(0, 7); // beyond the combo: shown, and written back, as the last entry
    const std::vector<TDynBytes> before = Snapshot();
    const TConfigFields shown = ItemsToFields(FList);
    EXPECT_EQ(shown.Outputs[0].Prio, 4);
    EXPECT_EQ(shown.Outputs[0].EnergyLimit, "60000 Wh");
    EXPECT_EQ(shown.Outputs[1].Name, "Akumulač");
    // Apart from Prio1, formatting and parsing again must give the same bytes, including the
    // wrapped energy limit and the shortened name.
    FormToItems(shown, FList, TTimeOfDay{});
    Item("Prio1").SetValue(0, 7);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ConfigFields, ImmediateOutputControls) {
    SetDefaults(FList);
    Item("Triac2FullPower").SetValue(0, 1);
    // Forcing heating on sets the output's energy limit to 500, the lowest limit that TandelOn
    // counts as on; turning it off sets 0 and also clears full power.
    SetTandel(FList, 2, true);
    EXPECT_EQ(Raw("Triac2Limit"), 500);
    SetTandel(FList, 2, false);
    EXPECT_EQ(Raw("Triac2Limit"), 0);
    EXPECT_EQ(Raw("Triac2FullPower"), 0) << "forced heating off also ends full power";
    SetFullPower(FList, 1, true);
    EXPECT_EQ(Raw("Triac1FullPower"), 1);
    SetFunction(FList, 1, 0);
    EXPECT_EQ(Raw("Func1"), 0);
    SetTandel(FList, 5, true); // no such output: nothing happens
    // ToggleOutputTest returns the new test state: 1 when it was off, 0 when it was on, and -1 for
    // output 0, since outputs count from 1.
    EXPECT_EQ(ToggleOutputTest(FList, 3, false), 1);
    EXPECT_TRUE(Item("Test3").ForceUpdate());
    EXPECT_EQ(ToggleOutputTest(FList, 3, true), 0);
    EXPECT_EQ(ToggleOutputTest(FList, 0, true), -1);
}

TEST_F(ConfigFields, PrioritiesFromTheFields) {
    TConfigFields f;
    f.Outputs[0].Prio = 1;
    f.Outputs[1].Prio = 1;
    f.Outputs[1].Phase = 1;
    // Two outputs on priority 1 pass while each phase is regulated on its own, because they are on
    // different phases; with RegSetup 1, which sets SumAllPhases, the shared priority is refused.
    EXPECT_TRUE(CheckPriorities(f));
    f.RegSetup = 1;
    EXPECT_FALSE(CheckPriorities(f));
}

TEST_F(ConfigFields, ShownTextOfEveryKindOfItem) {
    struct Case {
        const char* Title;
        double Raw;
        const char* Shown;
    } cases[] = {
        {"PowerL2", -15, "-15 W"},       {"Temp", 236, "24 °C"},        {"Temp", 234, "23 °C"},
        {"Time3On", 20, "20 s"},         {"Triac2Energy", 5400, "2 Wh"}, {"Relais1Limit", -5536, "60000 Wh"},
        {"Time", 13 + 45 * 256 + 7 * 65536, "13:45:07"},                {"TDTimeOff2", 1320, "22:00"},
        {"TDTimer", 125, "2 h 5 min"},  {"Prio2", 3, "3"},               {"PowerRelais2", 250, "250 W"},
        {"Errors", 512, "512"},
    };
    for (const Case& c : cases) {
        // Worked examples: 236 tenths rounds to 24 °C and 234 to 23 °C; 5400 divided by 3600 is
        // 1.5, shown as 2 Wh; 1320 minutes is 22:00; 125 minutes is 2 h 5 min; -5536 reads as the
        // unsigned 60000 Wh.
        Item(c.Title).SetValue(0, c.Raw);
        EXPECT_EQ(ShownText(Item(c.Title)), c.Shown) << c.Title;
    }
    // A name written with NameToItem shows as the same UTF-8 text.
    NameToItem(Item("Name3"), "Čerpadlo");
    EXPECT_EQ(ShownText(Item("Name3")), "Čerpadlo");
}
