/*
 * Moves configuration values between form fields and the variable map in both directions.
 * FormToItems writes a TConfigFields into items found by title through TCopier, while
 * TUpdateDetach keeps the list's update handler off for the whole call. CollectFields walks a
 * table, built once, of map index, output number and setter; it asks a source callback for each
 * index and lets the setter store the value, and ItemsToFields supplies that callback from
 * ItemView. CheckPriorities hands the fields' priority and phase pairs to the shared rule.
 */
#include "ConfigFields.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "Clock.h"
#include "ConfigDefaults.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "FieldRules.h"
#include "ItemAccess.h"
#include "ItemView.h"
#include "Priorities.h"
#include "VariableMap.h"

namespace {

// Indexed by zero-based output; only outputs 1 and 2 have a full-power title here.
const char* const Limits[4] = {"Triac1Limit", "Triac2Limit", "Relais1Limit", "Relais2Limit"};
const char* const FullPowers[2] = {"Triac1FullPower", "Triac2FullPower"};

// AOutput is zero-based: Numbered("Time", 0, "On") gives "Time1On".
std::string Numbered(const char* APrefix, int AOutput, const char* ASuffix = "") {
    return APrefix + std::to_string(AOutput + 1) + ASuffix;
}

// Keeps the list's update handler detached for the lifetime of the guard.
class TUpdateDetach {
public:
    // The handler is moved out and the list's slot cleared; the destructor moves it back, also
    // when the scope is left by an exception.
    explicit TUpdateDetach(TDataItemList& AList) : FList(AList), FSaved(std::move(AList.OnItemUpdate)) {
        AList.OnItemUpdate = nullptr;
    }
    ~TUpdateDetach() { FList.OnItemUpdate = std::move(FSaved); }

private:
    TDataItemList& FList;
    TDataItemListUpdateEvent FSaved;
};

class TCopier {
public:
    explicit TCopier(TDataItemList& AList) : FList(AList) {}
    // A title the list lacks is ignored, as in every setter here.
    void Set(const std::string& ATitle, double AValue) {
        if (TDataItem* item = FindItem(FList, ATitle))
            item->SetValue(0, AValue);
    }
    // An unreadable time keeps the item's current value.
    void SetTime(const std::string& ATitle, const std::string& AText, char ASep) {
        // The current value is rounded to an integer before it serves as String2HM's fallback.
        if (TDataItem* item = FindItem(FList, ATitle))
            item->SetValue(0, String2HM(AText, static_cast<int32_t>(std::lround(item->GetValue(0))), ASep));
    }
    void SetLimit(const std::string& ATitle, const std::string& AText) {
        if (TDataItem* item = FindItem(FList, ATitle))
            SetEnergyLimit(*item, String2PowerEnergy(AText));
    }
    void SetName(const std::string& ATitle, const std::string& AText) {
        if (TDataItem* item = FindItem(FList, ATitle))
            NameToItem(*item, AText);
    }

private:
    TDataItemList& FList;
};

// Where each field of the configuration goes: one row per map item that has a field.
using TSetter = void (*)(TConfigFields&, TOutputFields&, const TFieldValue&);
struct TFieldSlot {
    int Index;
    int Output; // 1..4, or 0 for the regulator-wide fields
    TSetter Set;
};

const std::vector<TFieldSlot>& FieldSlots() {
    // Built once on first call; the row order is the order in which CollectFields asks the source.
    static const std::vector<TFieldSlot> slots = [] {
        std::vector<TFieldSlot> s;
        // Adds rows for outputs 1 to AOutputs, each at the index OutputItemIndex gives for the
        // kind and output.
        const auto perOutput = [&s](TOutputItemKind AKind, int AOutputs, TSetter ASet) {
            for (int n = 1; n <= AOutputs; ++n)
                s.push_back({OutputItemIndex(AKind, n), n, ASet});
        };
        const auto wide = [&s](int AIndex, TSetter ASet) { s.push_back({AIndex, 0, ASet}); };
        using F = TConfigFields;
        using O = TOutputFields;
        using V = TFieldValue;
        perOutput(okName, 4, [](F&, O& o, const V& v) { o.Name = v.Text; });
        perOutput(okPrio, 4, [](F&, O& o, const V& v) { o.Prio = v.Index; });
        perOutput(okPhase, 4, [](F&, O& o, const V& v) { o.Phase = v.Index; });
        perOutput(okPower, 4, [](F&, O& o, const V& v) { o.Power = v.Text; });
        // MaxPower and FullPower get rows only for MapTriacCount outputs; the other outputs keep
        // the TOutputFields defaults.
        perOutput(okMaxPower, MapTriacCount, [](F&, O& o, const V& v) { o.MaxPower = v.Text; });
        perOutput(okTimeOn, 4, [](F&, O& o, const V& v) { o.TimeOn = v.Text; });
        perOutput(okTimeOff, 4, [](F&, O& o, const V& v) { o.TimeOff = v.Text; });
        perOutput(okEnergyLimit, 4, [](F&, O& o, const V& v) { o.EnergyLimit = v.Text; });
        perOutput(okFullPower, MapTriacCount, [](F&, O& o, const V& v) { o.FullPower = v.On; });
        perOutput(okTDTime, 4, [](F&, O& o, const V& v) { o.TDTime = v.On; });
        perOutput(okTDTimeOn, 4, [](F&, O& o, const V& v) { o.TDTimeOn = v.Text; });
        perOutput(okTDTimeOff, 4, [](F&, O& o, const V& v) { o.TDTimeOff = v.Text; });
        wide(FIndIDir1, [](F& f, O&, const V& v) { f.IDir[0] = v.Index; });
        wide(FIndIDir2, [](F& f, O&, const V& v) { f.IDir[1] = v.Index; });
        wide(FIndIDir3, [](F& f, O&, const V& v) { f.IDir[2] = v.Index; });
        wide(FIndRegSetup, [](F& f, O&, const V& v) { f.RegSetup = v.Index; });
        wide(FIndTempFAN, [](F& f, O&, const V& v) { f.TempFan = v.Text; });
        wide(FIndTempMax, [](F& f, O&, const V& v) { f.TempMax = v.Text; });
        wide(FIndRelaisSwitchover, [](F& f, O&, const V& v) { f.RelaySwitchover = v.On; });
        wide(FIndIRSPrioCount, [](F& f, O&, const V& v) { f.IRSPrioCount = v.Index; });
        wide(FIndPowerOffset, [](F& f, O&, const V& v) { f.PowerOffset = v.Text; });
        wide(FIndStandbyCooling, [](F& f, O&, const V& v) { f.StandbyCooling = v.On; });
        wide(FIndFANMode, [](F& f, O&, const V& v) { f.FANMode = v.Index; });
        wide(FIndInvertedOutput, [](F& f, O&, const V& v) { f.InvertedOutput = v.Index; });
        wide(FIndDelayTimeTD, [](F& f, O&, const V& v) { f.DelayTimeTD = v.Text; });
        wide(FIndTDProductionLimit, [](F& f, O&, const V& v) { f.TDProductionLimit = v.Text; });
        wide(FIndTDResetType, [](F& f, O&, const V& v) { f.TDResetType = v.Index; });
        wide(FIndTDResetTime, [](F& f, O&, const V& v) { f.TDResetTime = v.Text; });
        wide(FIndTimeSyncSet, [](F& f, O&, const V& v) { f.TimeSync = v.On; });
        wide(FIndReset, [](F& f, O&, const V& v) { f.Reset = v.On; });
        return s;
    }();
    return slots;
}

} // namespace

TTimeOfDay LocalTimeOfDay() {
    const std::tm local = LocalTime(std::time(nullptr));
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

// Only the priority and phase of each output go to the rule; RegSetup 1 selects the
// sum-of-all-phases mode.
bool CheckPriorities(const TConfigFields& AFields) {
    std::array<TOutputPriority, OutputCount> outputs;
    for (int n = 0; n < OutputCount; ++n)
        outputs[n] = {AFields.Outputs[n].Prio, AFields.Outputs[n].Phase};
    return CheckPriorities(outputs, AFields.RegSetup == 1);
}

void FormToItems(const TConfigFields& AFields, TDataItemList& AList, const TTimeOfDay& ANow, char ATimeSeparator) {
    // Constructed first, so no handler runs for any of the writes below; it reattaches when the
    // function returns.
    TUpdateDetach detach(AList);
    TCopier c(AList);
    const auto& o = AFields.Outputs;
    for (int n = 0; n < 4; ++n)
        c.SetName(Numbered("Name", n), o[n].Name);
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("Prio", n), o[n].Prio);
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("Phase", n), o[n].Phase);
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("Power", n), String2PowerEnergy(o[n].Power));
    for (int n = 0; n < 2; ++n)
        c.Set(Numbered("MaxPower", n), String2PowerEnergy(o[n].MaxPower));
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("Time", n, "On"), String2Integer(o[n].TimeOn));
    // The same base is used with and without the suffix: output 1's on time goes to Time1On, its
    // off time to Time1.
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("Time", n), String2Integer(o[n].TimeOff));
    for (int n = 0; n < 4; ++n)
        c.SetLimit(Limits[n], o[n].EnergyLimit);
    for (int n = 0; n < 2; ++n)
        c.Set(FullPowers[n], o[n].FullPower ? 1 : 0);
    // Every write clears the four Test items.
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("Test", n), 0);
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("TDTime", n), o[n].TDTime ? 1 : 0);
    for (int n = 0; n < 4; ++n)
        c.SetTime(Numbered("TDTimeOn", n), o[n].TDTimeOn, ATimeSeparator);
    for (int n = 0; n < 4; ++n)
        c.SetTime(Numbered("TDTimeOff", n), o[n].TDTimeOff, ATimeSeparator);
    for (int n = 0; n < 3; ++n)
        c.Set(Numbered("IDir", n), AFields.IDir[n]);
    // Stored times ten: a field of "36" becomes 360.
    c.Set("TempFan", String2Integer(AFields.TempFan) * 10.0);
    c.Set("TempMax", String2Integer(AFields.TempMax) * 10.0);
    c.Set("RelaisSwitchover", AFields.RelaySwitchover ? 1 : 0);
    c.Set("IRSPrioCount", AFields.IRSPrioCount);
    c.Set("CalOfs1", String2PowerEnergy(AFields.PowerOffset));
    c.Set("StandbyCooling", AFields.StandbyCooling ? 1 : 0);
    c.Set("FANMode", AFields.FANMode);
    c.Set("InvertedOutput", AFields.InvertedOutput);
    c.Set("DelayTimeTD", String2Integer(AFields.DelayTimeTD));
    c.Set("TDProductionLimit", String2PowerEnergy(AFields.TDProductionLimit));
    // The regulation-mode selection is written to SumAllPhases.
    c.Set("SumAllPhases", AFields.RegSetup);
    c.Set("TDResetType", AFields.TDResetType);
    c.SetTime("TDResetTime", AFields.TDResetTime, ATimeSeparator);
    // Without TimeSync the clock items are left untouched; with it, 14:05:30 packs to 14 + 5 × 256
    // + 30 × 65536 = 1967374.
    if (AFields.TimeSync) {
        // Packed like the regulator's clock: hours in the lowest byte, then minutes, then seconds.
        c.Set("TimeSet", ANow.Hour + ANow.Minute * 256.0 + ANow.Second * 65536.0);
        c.Set("TimeSyncPC", 1);
        c.Set("TimeSyncSet", 1);
    }
    // Reset is only ever set to 1 here, never cleared.
    if (AFields.Reset)
        c.Set("Reset", 1);
}

// Fields whose source returns false keep their defaults, so TimeSync stays true unless a source
// supplies it. The local none absorbs the calls from regulator-wide rows, whose setters ignore the
// output argument.
TConfigFields CollectFields(const TFieldSource& ASource) {
    TConfigFields f;
    TOutputFields none;
    for (const TFieldSlot& slot : FieldSlots()) {
        TFieldValue value;
        if (ASource(slot.Index, value))
            slot.Set(f, slot.Output > 0 ? f.Outputs[static_cast<size_t>(slot.Output - 1)] : none, value);
    }
    return f;
}

TConfigFields ItemsToFields(const TDataItemList& AList) {
    // A missing item or a dkNone display means there is no field at this index.
    return CollectFields([&AList](int AIndex, TFieldValue& AValue) {
        // The write options are requests of this run, not values the regulator reports.
        if (!AList.Items(AIndex) || VariableMapRecords()[static_cast<size_t>(AIndex)].Display == dkNone)
            return false;
        const TItemView view = ItemView(AList, AIndex);
        // All three parts of the view are copied; each setter reads only the part its field uses.
        AValue = {view.Text, view.Index, view.On};
        return true;
    });
}
