/*
 * Turns one variable-map item into a TItemView according to the record's display kind. The view
 * can hold formatted text with a unit, a colour from the power or load level, a combo index, an
 * indicator tip, and the dependent controls named by prefix plus output number. The list form
 * checks the index against the map and builds the firmware items itself, because they need both
 * items; every other kind goes through the single-item form. FindRecord maps titles to records
 * through a table built on first use.
 */
#include "ItemView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "AppTexts.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "DisplayRules.h"
#include "FirmwareIdentity.h"
#include "ItemAccess.h"
#include "VariableMap.h"

namespace {

std::string WithUnit(const TDataItem& AItem, const std::string& AUnit) { return AItem.GetValueAsText(0) + " " + AUnit; }

void SetColour(TItemView& AView, TValueColour AColour) {
    AView.HasColour = true;
    AView.RGB = ColourRGB(AColour);
}

// Dependent controls are named by a prefix and the output number: "EDEnergyLimit" for output 2
// gives "EDEnergyLimit2".
std::string Numbered(const char* APrefix, int AOutput) { return APrefix + std::to_string(AOutput); }

void Depend(TItemView& AView, const std::string& AControl, TDependentEffect AEffect, bool AOn,
            TLangForm AForm = lfMain) {
    AView.Dependents.push_back({AForm, AControl, AEffect, AOn, {}});
}

// Forced heating is on while the limit is 500 Wh or more; its box, the limit field, full power and
// the off-peak window follow.
void EnergyLimitView(TItemView& AView, int32_t ALimit, int AOutput) {
    AView.Text = std::to_string(ALimit) + " " + Units::Energy;
    // The on state comes from TandelOn of the clamped limit. The five controls are enabled, and
    // the CBTD box checked, together with it.
    AView.On = TandelOn(ALimit);
    for (const char* control : {"EDEnergyLimit", "CBFullPower", "CBTDTime", "EDTDTimeOn", "EDTDTimeOff"})
        Depend(AView, Numbered(control, AOutput), deEnabled, AView.On);
    Depend(AView, Numbered("CBTD", AOutput), deChecked, AView.On);
}

// A triac switches by delays as a relay or regulates up to its maximum power; relays always switch.
void FunctionView(TItemView& AView, double ARaw, int AOutput) {
    // Only triac outputs have a function to follow; for a higher output number the view keeps
    // Index 0 and gets no dependents.
    if (AOutput > MapTriacCount)
        return;
    const bool regulated = ARaw != 0;
    // Index 1 selects regulation, which hides the delay fields and shows the power fields; 0 does
    // the reverse.
    AView.Index = regulated ? 1 : 0;
    for (const char* control : {"EDTimeOn", "LBTimeOn", "EDTimeOff", "LBTimeOff"})
        Depend(AView, Numbered(control, AOutput), deVisible, !regulated);
    for (const char* control : {"EDMaxPower", "LBMaxPower", "CBFullPower"})
        Depend(AView, Numbered(control, AOutput), deVisible, regulated);
}

} // namespace

TItemView ItemView(const TDataItem& AItem, const TVariableRecord& ARecord) {
    TItemView v;
    const double raw = AItem.GetValue(0);
    v.Text = AItem.GetValueAsText(0);
    // The value is rounded, so 0.4 counts as off and 0.6 as on. The kinds below may replace the
    // text.
    v.On = std::nearbyint(raw) != 0;
    switch (ARecord.Display) {
    case dkPhasePower:
        v.Text = WithUnit(AItem, ARecord.Units);
        SetColour(v, PhasePowerColour(raw));
        break;
    case dkLoadPower:
        v.Text = WithUnit(AItem, ARecord.Units);
        SetColour(v, LoadColour(raw));
        break;
    case dkLoadEnergy:
        v.Text = EnergyText(raw);
        SetColour(v, LoadColour(raw));
        break;
    case dkPower:
        v.Text = WithUnit(AItem, ARecord.Units);
        break;
    case dkTemperature:
        v.Text = WithUnit(AItem, ARecord.Units);
        break;
    case dkSeconds:
        v.Text = WithUnit(AItem, ARecord.Units);
        break;
    case dkEnergyLimit:
        EnergyLimitView(v, EnergyLimitValue(AItem), ARecord.Output);
        break;
    case dkClock:
        v.Text = DeviceTimeText(raw);
        break;
    case dkMinutes:
        v.Text = MinutesText(raw);
        break;
    case dkDuration:
        v.Text = DurationText(raw);
        break;
    case dkName:
    case dkFirmware:
        v.Text = NameFromItem(AItem);
        break;
    case dkCombo:
        v.Index = ComboIndex(raw, ARecord.ComboLast);
        break;
    case dkErrorBits: {
        // A negative value counts as no bits. Each indicator lights from its own bit: a value of 5
        // lights the indicators of bits 0 and 2.
        const auto bits = static_cast<uint32_t>(std::max(0.0, std::nearbyint(raw)));
        for (const TErrorBit& b : ErrorBits())
            Depend(v, b.Indicator, deLed, (bits >> b.Bit) & 1u);
        break;
    }
    case dkTimeSync:
        v.Dependents.push_back(
            {lfMain, "LBTimeSync", deText, v.On, v.On ? MsgInfTimeSyncYes.Get() : MsgInfTimeSyncNo.Get()});
        break;
    case dkTandelState:
        v.Tip = v.On ? MsgInfTDActive.Get() : MsgInfTDInactive.Get();
        break;
    case dkFunction:
        // The raw value is rounded before the test for zero, so 0.3 reads as relay mode.
        FunctionView(v, std::nearbyint(raw), ARecord.Output);
        break;
    case dkCheck:
    case dkNone:
        break;
    }
    return v;
}

TItemView ItemView(const TDataItemList& AList, int AIndex) {
    const TDataItem* item = AList.Items(AIndex);
    // A null item or an index past the map's records gives an empty view rather than reading
    // outside the record table.
    if (!item || AIndex >= MapItemCount)
        return {};
    const TVariableRecord& record = VariableMapRecords()[static_cast<size_t>(AIndex)];
    if (record.Display != dkFirmware)
        return ItemView(*item, record);
    // The main window shows the whole identity, the expert dialog its type and version apart.
    const TFirmwareIdentity id = FirmwareIdentity(AList);
    TItemView v;
    // For the type item, the main window's field gets the whole identity. For the version item,
    // the expert dialog's field of the same name gets the version alone.
    const bool type = AIndex == FIndFWType;
    v.Text = type ? id.TypeText() : id.Text();
    v.Dependents.push_back(type ? TDependentState{lfMain, "EDFWVersion", deText, false, id.Text()}
                                : TDependentState{lfExpert, "EDFWVersion", deText, false, id.VersionText()});
    return v;
}

const TVariableRecord* FindRecord(const std::string& ATitle) {
    // Built once on the first call; emplace keeps the first record when two records share a title.
    static const std::unordered_map<std::string, size_t> byTitle = [] {
        std::unordered_map<std::string, size_t> m;
        for (size_t i = 0; i < VariableMapRecords().size(); ++i)
            m.emplace(VariableMapRecords()[i].Title, i);
        return m;
    }();
    const auto it = byTitle.find(ATitle);
    return it == byTitle.end() ? nullptr : &VariableMapRecords()[it->second];
}
