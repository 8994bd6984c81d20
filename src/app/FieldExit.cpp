/*
 * Maps each free-text field kind to its parse-and-clamp rule in FieldRules, with the range and
 * unit for that field. Two kinds take their range from another field's text in ARelated. Unknown
 * kinds pass the text through unchanged.
 */
#include "FieldExit.h"

#include "ConfigDefaults.h"
#include "DisplayRules.h"
#include "FieldRules.h"

using namespace ConfigLimits;

std::string NormalizeField(TFieldKind AKind, const std::string& AText, const std::string& ARelated,
                           char ATimeSeparator) {
    switch (AKind) {
    case fkPower:
        return FormatPowerEnergyCheck(AText, Units::Power, DefMinPower, DefMaxPower);
    case fkMaxPower:
        // The upper bound is the connected power's text; when it parses below the lower bound,
        // FormatClamped swaps the two.
        return FormatPowerEnergyCheck(AText, Units::Power, DefMinMaximalPower, String2PowerEnergy(ARelated));
    case fkTimeOn:
        return FormatIntegerCheck(AText, Units::Seconds, TimeOnMin, TimeOnMax);
    case fkTimeOff:
        return FormatIntegerCheck(AText, Units::Seconds, TimeOffMin, TimeOffMax);
    case fkEnergyLimit: {
        const std::string text = FormatPowerEnergyCheck(AText, Units::Energy, 0, DefMaxEnergy);
        // The limit is clamped first, then TandelOn decides; a limit it rejects is written as "0
        // Wh", and SwitchesTandelOff reports the same case.
        return TandelOn(String2PowerEnergy(text)) ? text : std::string("0 ") + Units::Energy;
    }
    case fkTDTimeOn:
        return FormatHMCheck(AText, DefTDTimeOn, ATimeSeparator);
    case fkTDTimeOff:
        return FormatHMCheck(AText, DefTDTimeOff, ATimeSeparator);
    case fkPowerOffset:
        return FormatPowerEnergyCheck(AText, Units::Power, DefPowerOffsetMin, DefPowerOffsetMax);
    case fkTempFan:
        return FormatIntegerCheck(AText, Units::Temperature, TempFanMin, TempFanMax);
    case fkTempMax:
    {
        const int32_t fan = String2Integer(ARelated);
        // The lower bound is one above the fan temperature, unless that would overflow at
        // INT32_MAX; an unreadable fan text parses as 0, giving a lower bound of 1.
        return FormatIntegerCheck(AText, Units::Temperature, fan < INT32_MAX ? fan + 1 : fan, TempMaxMax);
    }
    case fkDelayTimeTD:
        return FormatIntegerCheck(AText, Units::Seconds, DelayTimeTDMin, DelayTimeTDMax);
    case fkTDProductionLimit:
        return FormatPowerEnergyCheck(AText, Units::Power, DefTDProductionLimitMin, DefTDProductionLimitMax);
    case fkTDResetTime:
        return FormatHMCheck(AText, DefTDResetTime, ATimeSeparator);
    case fkNone:
        break;
    }
    return AText;
}

bool SwitchesTandelOff(TFieldKind AKind, const std::string& ANewText) {
    return AKind == fkEnergyLimit && !TandelOn(String2PowerEnergy(ANewText));
}
