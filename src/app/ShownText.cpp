#include "ShownText.h"

#include <map>

#include "DataItem.h"
#include "DisplayRules.h"
#include "ItemAccess.h"

namespace {

enum TShowKind { skPlain, skPower, skTemperature, skSeconds, skEnergy, skEnergyLimit, skClock, skMinutes,
                 skDuration, skName };

const std::map<std::string, TShowKind>& Kinds() {
    static const std::map<std::string, TShowKind> kinds = [] {
        std::map<std::string, TShowKind> k;
        for (const char* t : {"PowerL1", "PowerL2", "PowerL3", "PowerSum", "CalOfs1", "TDProductionLimit"})
            k[t] = skPower;
        for (const char* t : {"Temp", "TempFan", "TempMax"})
            k[t] = skTemperature;
        for (const char* t : {"DelayTimeTD", "TimeTD"})
            k[t] = skSeconds;
        for (const char* t : {"Time", "TimeSet"})
            k[t] = skClock;
        for (const char* t : {"FWType", "FWVersion"})
            k[t] = skName;
        k["TDResetTime"] = skMinutes;
        k["TDTimer"] = skDuration;
        const char* loads[4] = {"Triac1", "Triac2", "Relais1", "Relais2"};
        for (int n = 1; n <= 4; ++n) {
            const std::string o = std::to_string(n);
            const std::string load = loads[n - 1];
            for (const std::string& t : {"Power" + o, "MaxPower" + o, "Power" + load})
                k[t] = skPower;
            k["Time" + o + "On"] = skSeconds;
            k["Time" + o] = skSeconds;
            k[load + "Energy"] = skEnergy;
            k[load + "Limit"] = skEnergyLimit;
            k["TDTimeOn" + o] = skMinutes;
            k["TDTimeOff" + o] = skMinutes;
            k["Name" + o] = skName;
        }
        return k;
    }();
    return kinds;
}

} // namespace

std::string ShownText(const TDataItem& AItem) {
    const auto it = Kinds().find(AItem.Title());
    const TShowKind kind = it == Kinds().end() ? skPlain : it->second;
    const double raw = AItem.GetValue(0);
    switch (kind) {
    case skPower:
        return AItem.GetValueAsText(0) + " W";
    case skTemperature:
        return AItem.GetValueAsText(0) + " °C";
    case skSeconds:
        return AItem.GetValueAsText(0) + " s";
    case skEnergy:
        return EnergyText(raw);
    case skEnergyLimit:
        return std::to_string(EnergyLimitValue(AItem)) + " Wh";
    case skClock:
        return DeviceTimeText(raw);
    case skMinutes:
        return MinutesText(raw);
    case skDuration:
        return DurationText(raw);
    case skName:
        return NameFromItem(AItem);
    case skPlain:
        break;
    }
    return AItem.GetValueAsText(0);
}
