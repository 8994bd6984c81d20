/*
 * A static table of title and value rows drives SetDefaults, which finds each title in the list
 * and stores its value. Two negative sentinel values send name items and the firmware version to
 * their own setters. HasDefault searches the same table by exact title.
 */
#include "ConfigDefaults.h"

#include <algorithm>
#include <vector>

#include "DataItem.h"
#include "DataItemList.h"
#include "ItemAccess.h"

namespace {

using namespace ConfigLimits;

// Marks a name row: the empty name goes in through NameToItem.
constexpr double EmptyName = -1;
// Marks the firmware version row: "1" and "0" as the two element texts.
constexpr double VersionText = -2;

// Built once on first use. No row can use -1 or -2 as a real default, since SetDefaults reads
// those as the sentinels; the -100 for CalOfs1 stays a plain value. TempFan and TempMax are stored
// times ten, as FormToItems writes them: 360 is what a field of 36 gives.
const std::vector<TConfigDefault>& Defaults() {
    static const std::vector<TConfigDefault> rows{
        {"PowerL1", 0}, {"PowerL2", 0}, {"PowerL3", 0}, {"PowerSum", 0}, {"Temp", 0}, {"Errors", 0},
        {"Name1", EmptyName}, {"Name2", EmptyName}, {"Name3", EmptyName}, {"Name4", EmptyName},
        {"PowerTriac1", 0}, {"PowerTriac2", 0}, {"PowerRelais1", 0}, {"PowerRelais2", 0},
        {"Triac1Energy", 0}, {"Triac2Energy", 0}, {"Relais1Energy", 0}, {"Relais2Energy", 0},
        {"TimeTD", 0}, {"TDTimer", 0},
        {"Func1", 1}, {"Func2", 1}, {"Func3", 0}, {"Func4", 0},
        {"Prio1", 0}, {"Prio2", 0}, {"Prio3", 0}, {"Prio4", 0},
        {"Phase1", 0}, {"Phase2", 0}, {"Phase3", 0}, {"Phase4", 0},
        {"Power1", DefPower}, {"Power2", DefPower}, {"Power3", DefPower}, {"Power4", DefPower},
        {"MaxPower1", DefPower}, {"MaxPower2", DefPower}, {"MaxPower3", DefPower}, {"MaxPower4", DefPower},
        {"Time1On", DefRelayTimeOn}, {"Time2On", DefRelayTimeOn}, {"Time3On", DefRelayTimeOn},
        {"Time4On", DefRelayTimeOn},
        {"Time1", DefRelayTimeOff}, {"Time2", DefRelayTimeOff}, {"Time3", DefRelayTimeOff},
        {"Time4", DefRelayTimeOff},
        {"Triac1Limit", 0}, {"Triac2Limit", 0}, {"Relais1Limit", 0}, {"Relais2Limit", 0},
        {"Triac1FullPower", 0}, {"Triac2FullPower", 0}, {"Relais1FullPower", 0}, {"Relais2FullPower", 0},
        {"TDTimeOn1", DefTDTimeOn}, {"TDTimeOn2", DefTDTimeOn}, {"TDTimeOn3", DefTDTimeOn},
        {"TDTimeOn4", DefTDTimeOn},
        {"TDTimeOff1", DefTDTimeOff}, {"TDTimeOff2", DefTDTimeOff}, {"TDTimeOff3", DefTDTimeOff},
        {"TDTimeOff4", DefTDTimeOff},
        {"TD1", 0}, {"TD2", 0}, {"TD3", 0}, {"TD4", 0},
        {"IDir1", 0}, {"IDir2", 0}, {"IDir3", 0},
        {"TempFan", 360}, {"TempMax", 500},
        {"RelaisSwitchover", 0}, {"IRSPrioCount", 0},
        {"CalOfs1", DefPowerOffset},
        {"StandbyCooling", 1}, {"FANMode", 0}, {"InvertedOutput", 0},
        {"DelayTimeTD", 7200},
        {"FWVersion", VersionText},
        {"TDProductionLimit", DefTDProductionLimit},
        {"SumAllPhases", 0}, {"TDResetType", 0},
        {"TDResetTime", DefTDResetTime},
        {"Time", 0},
    };
    return rows;
}

} // namespace

void SetDefaults(TDataItemList& AList) {
    for (const TConfigDefault& row : Defaults()) {
        // Titles the list lacks are skipped, so a map without an item leaves nothing to set.
        TDataItem* item = FindItem(AList, row.Title);
        if (!item)
            continue;
        // Exact comparison holds because the sentinels are stored from the same constants.
        if (row.Value == EmptyName) {
            NameToItem(*item, "");
        } else if (row.Value == VersionText) {
            item->SetValueAsText(0, "1");
            item->SetValueAsText(1, "0");
        } else {
            // Plain rows set only element 0.
            item->SetValue(0, row.Value);
        }
    }
}

bool HasDefault(const std::string& ATitle) {
    const std::vector<TConfigDefault>& rows = Defaults();
    // A linear scan with a case-sensitive comparison.
    return std::any_of(rows.begin(), rows.end(), [&ATitle](const TConfigDefault& ARow) { return ATitle == ARow.Title; });
}
