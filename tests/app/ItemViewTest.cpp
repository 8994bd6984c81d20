/*
 * Checks what ItemView derives from one item of the map list: display text, optional colour,
 * selected index, on state, tips and dependent controls on the main and expert forms. The fixture
 * writes a raw value into the item and then builds the view from the whole list, so each case
 * changes one item only.
 */
#include <algorithm>
#include <optional>

#include "AppTestSupport.h"
#include "AppTexts.h"
#include "FirmwareIdentity.h"
#include "ItemView.h"

namespace {

class ItemView : public TMapFixture {
protected:
    // The value must be written before ItemView runs, as the view reads the list at that moment.
    TItemView View(int AIndex, double ARaw) {
        FList.Items(AIndex)->SetValue(0, ARaw);
        return ::ItemView(FList, AIndex);
    }
    // The state a view gives control AControl; none when it does not touch it.
    static std::optional<TDependentState> Dependent(const TItemView& AView, const std::string& AControl,
                                                    TLangForm AForm = lfMain) {
        // Both control and form must match; EDFWVersion appears on both forms with different text.
        for (const TDependentState& d : AView.Dependents)
            if (d.Control == AControl && d.Form == AForm)
                return d;
        return std::nullopt;
    }
};

// Stands for a view with HasColour false; every real colour in the table is non-negative.
constexpr int64_t NoColour = -1;

} // namespace

TEST_F(ItemView, ColoursSelectionsAndStates) {
    struct TCase {
        int Index;
        double Raw;
        const char* Text;
        int64_t RGB;
        int Selected;
        bool On;
    };
    // Raw values are converted for display, e.g. 5400 on an energy item shows as 2 Wh and 360 on
    // the reset time as 6:00. Energy limits read two bytes unsigned, so -300 becomes 65236 and is
    // clamped to 60000; forced heating counts as on from 500 Wh.
    const TCase cases[] = {
        {FIndPowerL1, 0, "0 W", 0x0000FF, 0, false},      {FIndPowerL2, 15, "15 W", 0x008000, 0, true},
        {FIndPowerSum, -15, "-15 W", 0xFF0000, 0, true},  {FIndActPower2, 250, "250 W", 0xFF0000, 0, true},
        {FIndActPower2, 0, "0 W", 0x0000FF, 0, false},    {FIndActEnergy1, 5400, "2 Wh", 0xFF0000, 0, true},
        {FIndActEnergy1, 0, "0 Wh", 0x0000FF, 0, false},  {FIndPower1, 500, "500 W", NoColour, 0, true},
        {FIndTempFAN, 360, "36 °C", NoColour, 0, true},   {FIndDelayTimeTD, 60, "60 s", NoColour, 0, true},
        {FIndTDResetTime, 360, "6:00", NoColour, 0, true},
        {FIndPrio3, 7, "7", NoColour, 4, true},           {FIndPhase1, 9, "9", NoColour, 2, true},
        {FIndIDir2, 1, "1", NoColour, 1, true},           {FIndInvertedOutput, 3, "3", NoColour, 3, true},
        {FIndRegSetup, 5, "5", NoColour, 1, true},        {FIndTDTime2, 1, "1", NoColour, 0, true},
        {FIndFullPower1, 0, "0", NoColour, 0, false},     {FIndEnergyLimit1, 499, "499 Wh", NoColour, 0, false},
        {FIndEnergyLimit1, 500, "500 Wh", NoColour, 0, true},
        {FIndEnergyLimit2, -5536, "60000 Wh", NoColour, 0, true}, // two bytes read unsigned
        {FIndEnergyLimit3, -300, "60000 Wh", NoColour, 0, true},  // 65236, limited to the range
        {FIndFunc2, 1, "1", NoColour, 1, true},           {FIndFunc4, 1, "1", NoColour, 0, true}, // relays switch
    };
    for (const TCase& c : cases) {
        const TItemView v = View(c.Index, c.Raw);
        SCOPED_TRACE(FList.Items(c.Index)->Title() + " " + std::to_string(c.Raw));
        EXPECT_EQ(v.Text, c.Text);
        // Mapping a colourless view to NoColour makes a stray colour fail the rows that expect
        // none.
        EXPECT_EQ(v.HasColour ? int64_t(v.RGB) : NoColour, c.RGB);
        EXPECT_EQ(v.Index, c.Selected);
        EXPECT_EQ(v.On, c.On);
    }
}

TEST_F(ItemView, ControlsThatFollowAValue) {
    // Forced heating on or off: the limit field, its box, full power and the off-peak window.
    for (double raw : {499.0, 500.0}) {
        const TItemView v = View(FIndEnergyLimit1, raw);
        const bool on = raw >= 500;
        // All five fields follow whether the limit reaches 500, while CBTD1 is checked rather than
        // enabled.
        for (const char* control : {"EDEnergyLimit1", "CBFullPower1", "CBTDTime1", "EDTDTimeOn1", "EDTDTimeOff1"}) {
            ASSERT_TRUE(Dependent(v, control)) << control;
            EXPECT_EQ(Dependent(v, control)->Effect, deEnabled);
            EXPECT_EQ(Dependent(v, control)->On, on) << control;
        }
        EXPECT_EQ(Dependent(v, "CBTD1")->Effect, deChecked);
        EXPECT_EQ(Dependent(v, "CBTD1")->On, on);
    }
    // A regulating triac shows its maximum power and full power, a switching one its delays.
    for (double raw : {0.0, 1.0}) {
        const TItemView v = View(FIndFunc1, raw);
        for (const char* control : {"EDTimeOn1", "LBTimeOff1"})
            EXPECT_EQ(Dependent(v, control)->On, raw == 0) << control;
        for (const char* control : {"EDMaxPower1", "CBFullPower1"})
            EXPECT_EQ(Dependent(v, control)->On, raw != 0) << control;
    }
    EXPECT_TRUE(View(FIndFunc3, 1).Dependents.empty()) << "a relay's fields never change";

    // Error bits 0-4 and 8-10 light their indicators; bit 5 has none.
    const TItemView errors = View(FIndErrors, (1 << 9) | (1 << 5) | 1);
    EXPECT_TRUE(Dependent(errors, "IMInfTandel")->On);
    EXPECT_TRUE(Dependent(errors, "IMErrL1")->On);
    EXPECT_FALSE(Dependent(errors, "IMErrL2")->On);
    // Bits 0, 5 and 9 are set, yet all eight indicators are listed, so the clear bits switch
    // theirs off too.
    EXPECT_EQ(errors.Dependents.size(), 8u);

    EXPECT_EQ(Dependent(View(FIndTimeSync, 0), "LBTimeSync")->Text, "Čas nebyl synchronizován");
    // The on text comes from the current translation, so the comparison holds whatever language is
    // loaded.
    EXPECT_EQ(Dependent(View(FIndTimeSync, 1), "LBTimeSync")->Text, MsgInfTimeSyncYes.Get());
    EXPECT_EQ(View(FIndTD2, 1).Tip, MsgInfTDActive.Get());
    EXPECT_EQ(View(FIndTD2, 0).Tip, MsgInfTDInactive.Get());
}

TEST_F(ItemView, FirmwareIdentityIsDecodedOnce) {
    FList.Items(FIndFWType)->SetValue(0, 'N');
    FList.Items(FIndFWType)->SetValue(1, 'B');
    FList.Items(FIndFWVersion)->SetValue(0, '1');
    FList.Items(FIndFWVersion)->SetValue(1, '6');
    // The identity is "N 1.6" from the first type byte and both version bytes, and "NB" as type
    // code; the main form's EDFWVersion gets the whole identity, the expert form's only the
    // version.
    const TFirmwareIdentity id = FirmwareIdentity(FList);
    EXPECT_EQ(id.Text(), "N 1.6");
    EXPECT_EQ(id.TypeCode(), "NB");
    const TItemView type = ::ItemView(FList, FIndFWType);
    EXPECT_EQ(type.Text, "N");
    EXPECT_EQ(Dependent(type, "EDFWVersion")->Text, "N 1.6");
    const TItemView version = ::ItemView(FList, FIndFWVersion);
    EXPECT_EQ(version.Text, "N 1.6");
    EXPECT_EQ(Dependent(version, "EDFWVersion", lfExpert)->Text, "1.6");

    // A regulator that has not answered yet reads zeros: nothing shows, no zero byte in a text.
    FList.Items(FIndFWType)->SetValue(0, 0);
    FList.Items(FIndFWVersion)->SetValue(1, 0);
    // A zero type byte reads as a space and a zero version byte is dropped, giving " 1." and " B".
    EXPECT_EQ(FirmwareIdentity(FList).Text(), " 1.");
    EXPECT_EQ(FirmwareIdentity(FList).TypeCode(), " B");
}
