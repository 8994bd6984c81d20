/*
 * Maps output numbers 1..4 to item titles through the two tables and "Func"/"Test" plus the
 * number, then sets those items' values. A title that names no item changes nothing.
 * ToggleOutputTest is the only one that writes to the regulator at once and forces the next update
 * to be shown.
 */
#include "OutputActions.h"

#include <string>

#include "ConfigDefaults.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "ItemAccess.h"

namespace {

const char* const LimitTitles[4] = {"Triac1Limit", "Triac2Limit", "Relais1Limit", "Relais2Limit"};
const char* const FullPowerTitles[4] = {"Triac1FullPower", "Triac2FullPower", "Relais1FullPower",
                                        "Relais2FullPower"};

bool Valid(int AOutput) { return AOutput >= 1 && AOutput <= 4; }

void Store(TDataItemList& AList, const std::string& ATitle, double AValue) {
    if (TDataItem* item = FindItem(AList, ATitle))
        item->SetValue(0, AValue);
}

} // namespace

void SetTandel(TDataItemList& AList, int AOutput, bool AOn) {
    if (!Valid(AOutput))
        return;
    if (AOn) {
        // Switching on sets only the limit; the full-power item keeps its value.
        Store(AList, LimitTitles[AOutput - 1], ConfigLimits::DefMinEnergy);
        return;
    }
    Store(AList, LimitTitles[AOutput - 1], 0);
    Store(AList, FullPowerTitles[AOutput - 1], 0);
}

void SetFunction(TDataItemList& AList, int AOutput, int AFunction) {
    if (Valid(AOutput))
        Store(AList, "Func" + std::to_string(AOutput), AFunction);
}

void SetFullPower(TDataItemList& AList, int AOutput, bool AOn) {
    if (Valid(AOutput))
        Store(AList, FullPowerTitles[AOutput - 1], AOn ? 1 : 0);
}

int ToggleOutputTest(TDataItemList& AList, int AOutput, bool AButtonDown) {
    TDataItem* item = Valid(AOutput) ? FindItem(AList, "Test" + std::to_string(AOutput)) : nullptr;
    if (!item)
        return -1;
    // A pressed button sends 0 and a released one sends 1. The caller gets back the value sent.
    const int value = AButtonDown ? 0 : 1;
    item->WriteValue(0, value);
    item->SetForceUpdate(true);
    return value;
}
