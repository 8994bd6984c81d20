#include "ConfigFields.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Clock.h"
#include "ConfigDefaults.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "FieldRules.h"
#include "ItemAccess.h"
#include "Priorities.h"

namespace {

const char* const Limits[4] = {"Triac1Limit", "Triac2Limit", "Relais1Limit", "Relais2Limit"};
const char* const FullPowers[2] = {"Triac1FullPower", "Triac2FullPower"};

std::string Numbered(const char* APrefix, int AOutput, const char* ASuffix = "") {
    return APrefix + std::to_string(AOutput + 1) + ASuffix;
}

// Keeps the list's update handler detached for the lifetime of the guard.
class TUpdateDetach {
public:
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
    void Set(const std::string& ATitle, double AValue) {
        if (TDataItem* item = FindItem(FList, ATitle))
            item->SetValue(0, AValue);
    }
    // An unreadable time keeps the item's current value.
    void SetTime(const std::string& ATitle, const std::string& AText, char ASep) {
        if (TDataItem* item = FindItem(FList, ATitle))
            item->SetValue(0, String2HM(AText, static_cast<int32_t>(std::lround(item->GetValue(0))), ASep));
    }
    void SetName(const std::string& ATitle, const std::string& AText) {
        if (TDataItem* item = FindItem(FList, ATitle))
            NameToItem(*item, AText);
    }

private:
    TDataItemList& FList;
};

// The whole number a control shows for an item (halves to even).
int Raw(const TDataItemList& AList, const std::string& ATitle) {
    const TDataItem* item = FindItem(AList, ATitle);
    return item ? static_cast<int>(std::nearbyint(item->GetValue(0))) : 0;
}
std::string Text(const TDataItemList& AList, const std::string& ATitle, const std::string& AUnit) {
    const TDataItem* item = FindItem(AList, ATitle);
    return (item ? item->GetValueAsText(0) : std::string("0")) + " " + AUnit;
}
int Index(const TDataItemList& AList, const std::string& ATitle, int AMax) {
    return std::clamp(Raw(AList, ATitle), 0, AMax);
}
std::string Minutes(const TDataItemList& AList, const std::string& ATitle) {
    const TDataItem* item = FindItem(AList, ATitle);
    const double raw = item ? std::nearbyint(item->GetValue(0)) : 0;
    return FormatHM(static_cast<int32_t>(std::max(0.0, raw)), ':');
}

} // namespace

TTimeOfDay LocalTimeOfDay() {
    const std::tm local = LocalTime(std::time(nullptr));
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

bool CheckPriorities(const TConfigFields& AFields) {
    std::array<TOutputPriority, OutputCount> outputs;
    for (int n = 0; n < OutputCount; ++n)
        outputs[n] = {AFields.Outputs[n].Prio, AFields.Outputs[n].Phase};
    return CheckPriorities(outputs, AFields.RegSetup == 1);
}

void FormToItems(const TConfigFields& AFields, TDataItemList& AList, const TTimeOfDay& ANow, char ATimeSeparator) {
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
    for (int n = 0; n < 4; ++n)
        c.Set(Numbered("Time", n), String2Integer(o[n].TimeOff));
    for (int n = 0; n < 4; ++n)
        c.Set(Limits[n], String2PowerEnergy(o[n].EnergyLimit));
    for (int n = 0; n < 2; ++n)
        c.Set(FullPowers[n], o[n].FullPower ? 1 : 0);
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
    c.Set("SumAllPhases", AFields.RegSetup);
    c.Set("TDResetType", AFields.TDResetType);
    c.SetTime("TDResetTime", AFields.TDResetTime, ATimeSeparator);
    if (AFields.TimeSync) {
        // Packed like the regulator's clock: hours in the lowest byte, then minutes, then seconds.
        c.Set("TimeSet", ANow.Hour + ANow.Minute * 256.0 + ANow.Second * 65536.0);
        c.Set("TimeSyncPC", 1);
        c.Set("TimeSyncSet", 1);
    }
    if (AFields.Reset)
        c.Set("Reset", 1);
}

TConfigFields ItemsToFields(const TDataItemList& AList) {
    TConfigFields f;
    for (int n = 0; n < 4; ++n) {
        TOutputFields& o = f.Outputs[n];
        if (const TDataItem* name = FindItem(AList, Numbered("Name", n)))
            o.Name = NameFromItem(*name);
        o.Prio = Index(AList, Numbered("Prio", n), 4);
        o.Phase = Index(AList, Numbered("Phase", n), 2);
        o.Power = Text(AList, Numbered("Power", n), "W");
        if (n < 2) {
            o.MaxPower = Text(AList, Numbered("MaxPower", n), "W");
            o.FullPower = Raw(AList, FullPowers[n]) != 0;
        }
        o.TimeOn = Text(AList, Numbered("Time", n, "On"), "s");
        o.TimeOff = Text(AList, Numbered("Time", n), "s");
        const TDataItem* limit = FindItem(AList, Limits[n]);
        o.EnergyLimit = std::to_string(limit ? EnergyLimitValue(*limit) : 0) + " Wh";
        o.TDTime = Raw(AList, Numbered("TDTime", n)) != 0;
        o.TDTimeOn = Minutes(AList, Numbered("TDTimeOn", n));
        o.TDTimeOff = Minutes(AList, Numbered("TDTimeOff", n));
    }
    for (int n = 0; n < 3; ++n)
        f.IDir[n] = Index(AList, Numbered("IDir", n), 1);
    f.RegSetup = Index(AList, "SumAllPhases", 1);
    f.TempFan = Text(AList, "TempFan", "°C");
    f.TempMax = Text(AList, "TempMax", "°C");
    f.RelaySwitchover = Raw(AList, "RelaisSwitchover") != 0;
    f.IRSPrioCount = Index(AList, "IRSPrioCount", 4);
    f.PowerOffset = Text(AList, "CalOfs1", "W");
    f.StandbyCooling = Raw(AList, "StandbyCooling") != 0;
    f.FANMode = Index(AList, "FANMode", 1);
    f.InvertedOutput = Index(AList, "InvertedOutput", 4);
    f.DelayTimeTD = Text(AList, "DelayTimeTD", "s");
    f.TDProductionLimit = Text(AList, "TDProductionLimit", "W");
    f.TDResetType = Index(AList, "TDResetType", 1);
    f.TDResetTime = Minutes(AList, "TDResetTime");
    return f;
}
