/*
 * Checks the item table that BuildVariableMap puts into a TDataItemList: how many items there are,
 * titles at given indices, and the address, data type, count, format and usage of selected items.
 * Further tests check that items do not share bytes, that per-output items sit at the same place
 * in each output's block, and how a few values turn into and from text. The fixture builds a fresh
 * list for each test and requires BuildVariableMap to return 0.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FormatSettings.h"
#include "VariableMap.h"

namespace {

class VariableMap : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BuildVariableMap(FList), 0); }
    TDataItem& Item(int AIndex) { return *FList.Items(AIndex); }
    TDataItemList FList;
};

} // namespace

TEST_F(VariableMap, HundredItemsInTableOrder) {
    ASSERT_EQ(FList.Count(), MapItemCount);
    struct TCase {
        int Index;
        const char* Title;
    };
    const TCase cases[] = {
        {FIndFWType, "FWType"},
        {FIndPowerL1, "PowerL1"},
        {FIndTempFAN, "TempFan"},
        {FIndPowerOffset, "CalOfs1"},
        {FIndRegSetup, "SumAllPhases"},
        {FIndTimeSync, "TimeSync"},
        {FIndTimeSyncSet, "TimeSyncSet"},
        {FIndReset, "Reset"},
        {FIndFunc1, "Func1"},
        {FIndFunc4, "Func4"},
        {FIndFullPower3, "Relais1FullPower"},
        {FIndActPower2, "PowerTriac2"},
        {FIndEnergyLimit4, "Relais2Limit"},
        {FIndActEnergy1, "Triac1Energy"},
        {FIndTimeOn2, "Time2On"},
        {FIndTimeOff3, "Time3"},
        {FIndName4, "Name4"},
        {FIndTDTimeOn1, "TDTimeOn1"},
        {FIndTD4, "TD4"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Item(c.Index).Title(), c.Title) << c.Index;

    std::set<std::string> titles;
    for (int i = 0; i < FList.Count(); ++i) {
        // insert returns false in second when the title is already in the set, so each duplicate
        // title fails with its name.
        EXPECT_TRUE(titles.insert(Item(i).Title()).second) << Item(i).Title();
        // No item in the table has the min/max check switched on.
        EXPECT_FALSE(Item(i).MinMaxCheck()) << Item(i).Title();
        // Every item starts on a whole byte.
        EXPECT_EQ(Item(i).Address().Offset, AddressWholeBytes) << Item(i).Title();
    }
}

TEST_F(VariableMap, AddressesTypesAndUsage) {
    struct TCase {
        int Index;
        uint32_t Address;
        TItemDataType Type;
        int Count;
        TItemFormat Format;
        TItemUsage Usage;
    };
    const TCase cases[] = {
        {FIndFWType, 153, idtU8, 2, ifAscii, iuValue},    {FIndFWVersion, 158, idtU8, 2, ifAscii, iuValue},
        {FIndPowerSum, 22, idtI16, 1, ifDec, iuValue},    {FIndTime, 26, idtU32, 1, ifDec, iuValue},
        {FIndTimeSet, 216, idtU32, 1, ifDec, iuParam},    {FIndTimeSync, 175, idtU8, 1, ifDec, iuValue},
        {FIndTimeSyncSet, 175, idtU8, 1, ifDec, iuParam}, {FIndTDResetTime, 188, idtU16, 1, ifDec, iuParam},
        {FIndFunc1, 224, idtU8, 1, ifDec, iuParam},       {FIndTest2, 307, idtU8, 1, ifDec, iuValue},
        {FIndPower4, 472, idtI16, 1, ifDec, iuParam},     {FIndActEnergy3, 400, idtI32, 1, ifDec, iuValue},
        {FIndName4, 528, idtU8, 8, ifAscii, iuParam},     {FIndTDTimeOn2, 376, idtU16, 1, ifDec, iuParam},
        {FIndTDTime4, 540, idtU8, 1, ifDec, iuParam},     {FIndTD4, 468, idtU8, 1, ifDec, iuValue},
    };
    for (const TCase& c : cases) {
        const TDataItem& item = Item(c.Index);
        SCOPED_TRACE(item.Title());
        EXPECT_EQ(item.Address().Value, c.Address);
        EXPECT_EQ(item.DataType(), c.Type);
        EXPECT_EQ(item.Count(), c.Count);
        EXPECT_EQ(item.Format(), c.Format);
        EXPECT_EQ(item.Usage(), c.Usage);
    }
    EXPECT_EQ(Item(FIndName4).ValueSize(), 8); // 528..535
}

// Only TimeSync and TimeSyncSet may share bytes; any other overlap is a typo in the table.
TEST_F(VariableMap, OnlyTheClockSyncItemsShareBytes) {
    for (int a = 0; a < FList.Count(); ++a) {
        for (int b = a + 1; b < FList.Count(); ++b) {
            // Each item covers the half-open range [start, start + size). Two ranges overlap when
            // each starts before the other ends, so TimeSync and TimeSyncSet, both at 175 with
            // size 1, give 175 < 176 on both sides.
            const uint32_t a0 = Item(a).EffectiveAddress(),
                           a1 = a0 + static_cast<uint32_t>(Item(a).ValueSize());
            const uint32_t b0 = Item(b).EffectiveAddress(),
                           b1 = b0 + static_cast<uint32_t>(Item(b).ValueSize());
            const bool overlap = a0 < b1 && b0 < a1;
            // The pair is allowed only in this order, so TimeSync must have the lower index.
            EXPECT_EQ(overlap, a == FIndTimeSync && b == FIndTimeSyncSet)
                << Item(a).Title() << " " << Item(b).Title();
        }
    }
}

TEST_F(VariableMap, PerOutputIndicesAndScaling) {
    for (int kind = 0; kind < OutputItemKindCount; ++kind) {
        const auto k = static_cast<TOutputItemKind>(kind);
        // The kind's offset inside output 1's block. Output n must hold the same kind at
        // OutputBlockStart + OutputBlockSize * (n - 1) + that offset.
        const uint32_t offset = Item(OutputItemIndex(k, 1)).Address().Value - OutputBlockStart;
        for (int output = 1; output <= MapOutputCount; ++output)
            EXPECT_EQ(Item(OutputItemIndex(k, output)).Address().Value,
                      OutputBlockStart + OutputBlockSize * static_cast<uint32_t>(output - 1) + offset);
        // Outputs outside 1..MapOutputCount give -1; 0, 5 and 6 are checked.
        EXPECT_EQ(OutputItemIndex(k, 0), -1);
        EXPECT_EQ(OutputItemIndex(k, 5), -1);
        EXPECT_EQ(OutputItemIndex(k, 6), -1);
    }

    TFormatSettings settings;
    settings.DecimalSeparator = ',';
    // The global format settings are saved and restored, so the comma separator does not reach
    // other tests.
    const TFormatSettings saved = DefaultFormatSettings();
    SetDefaultFormatSettings(settings);
    Item(FIndTemp).SetValue(0, 235);
    // Raw 235 is 23.5 degrees and is shown with no decimals as 24.
    EXPECT_EQ(Item(FIndTemp).GetValueAsText(0), "24"); // 0.1 degC raw, no decimals shown
    Item(FIndPowerL1).SetValue(0, -1234);
    EXPECT_EQ(Item(FIndPowerL1).GetValueAsText(0), "-1234");
    // Sets character 3 of the name, which lands in byte 3 of the value data.
    Item(FIndName1).SetValueAsText(3, "K");
    EXPECT_EQ(Item(FIndName1).GetValueData(0)[3], 'K');
    SetDefaultFormatSettings(saved);
}
