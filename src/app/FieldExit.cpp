#include "FieldExit.h"

#include "ConfigDefaults.h"
#include "DisplayRules.h"
#include "FieldRules.h"

using namespace ConfigLimits;

std::string NormalizeField(TFieldKind AKind, const std::string& AText, const std::string& ARelated,
                           char ATimeSeparator) {
    switch (AKind) {
    case fkPower:
        return FormatPowerEnergyCheck(AText, "W", DefMinPower, DefMaxPower);
    case fkMaxPower:
        return FormatPowerEnergyCheck(AText, "W", DefMinMaximalPower, String2PowerEnergy(ARelated));
    case fkTimeOn:
        return FormatIntegerCheck(AText, "s", TimeOnMin, TimeOnMax);
    case fkTimeOff:
        return FormatIntegerCheck(AText, "s", TimeOffMin, TimeOffMax);
    case fkEnergyLimit: {
        const std::string text = FormatPowerEnergyCheck(AText, "Wh", 0, DefMaxEnergy);
        return TandelOn(String2PowerEnergy(text)) ? text : "0 Wh";
    }
    case fkTDTimeOn:
        return FormatHMCheck(AText, DefTDTimeOn, ATimeSeparator);
    case fkTDTimeOff:
        return FormatHMCheck(AText, DefTDTimeOff, ATimeSeparator);
    case fkPowerOffset:
        return FormatPowerEnergyCheck(AText, "W", DefPowerOffsetMin, DefPowerOffsetMax);
    case fkTempFan:
        return FormatIntegerCheck(AText, "°C", TempFanMin, TempFanMax);
    case fkTempMax:
        return FormatIntegerCheck(AText, "°C", String2Integer(ARelated) + 1, TempMaxMax);
    case fkDelayTimeTD:
        return FormatIntegerCheck(AText, "s", DelayTimeTDMin, DelayTimeTDMax);
    case fkTDProductionLimit:
        return FormatPowerEnergyCheck(AText, "W", DefTDProductionLimitMin, DefTDProductionLimitMax);
    case fkTDResetTime:
        return FormatHMCheck(AText, DefTDResetTime, ATimeSeparator);
    }
    return AText;
}
