/*
 * Builds the variable map from two constant tables: regulator-wide rows, each giving one item, and
 * per-output kinds, each expanded into one item per output. MakeRecords lists the wide rows first
 * in table order, then goes kind by kind with outputs 1..MapOutputCount inside each kind, so the
 * order of the tables fixes every item's map position. VariableMapRecords keeps that list for the
 * run, and BuildVariableMap appends one configured data item per record to a TDataItemList.
 */
#include "VariableMap.h"

#include <array>
#include <memory>
#include <string>

namespace {

// Regulator-wide items, in map order.
struct TWideRow {
    const char* Title;
    // Passed to MakeAddress with 0. Two rows may share an address, as TimeSync and TimeSyncSet
    // share 175.
    uint32_t Address;
    TItemDataType DataType;
    // Elements of DataType per item: 2 bytes for the firmware texts, 1 for every other row.
    int Count;
    TItemFormat Format;
    TItemUsage Usage;
    // Passed to SetMulDiv; 0.1 for the temperature rows and 1 for all others.
    double MulDiv;
    int Digits;
    const char* Units;
    TDisplayKind Display;
    // Every member from here on has a default, so a row may leave out trailing ones. A row ending
    // at Display gets no field, no control name, the main form, ComboLast 0 and no related item.
    TFieldKind Field = fkNone;
    // Empty for rows that name no control, such as Errors and TimeSet.
    const char* Control = "";
    TLangForm Form = lfMain;
    int ComboLast = 0;
    // Map index of a related item, -1 for none; only TempMax sets one, FIndTempFAN.
    int Related = -1;
};

// The array is sized FIndFunc1, so the first per-output record lands at that index. One row too
// many does not compile; one row too few leaves a default row with a null title.
const std::array<TWideRow, FIndFunc1> WideRows{{
    {"FWType", 153, idtU8, 2, ifAscii, iuValue, 1, 1, "", dkFirmware, fkNone, "EDFWType", lfExpert},
    {"FWVersion", 158, idtU8, 2, ifAscii, iuValue, 1, 1, "", dkFirmware, fkNone, "EDFWVersion"},
    {"PowerL1", 0, idtI16, 1, ifDec, iuValue, 1, 1, Units::Power, dkPhasePower, fkNone, "EDPowerL1"},
    {"PowerL2", 2, idtI16, 1, ifDec, iuValue, 1, 1, Units::Power, dkPhasePower, fkNone, "EDPowerL2"},
    {"PowerL3", 4, idtI16, 1, ifDec, iuValue, 1, 1, Units::Power, dkPhasePower, fkNone, "EDPowerL3"},
    {"Temp", 6, idtI16, 1, ifDec, iuValue, 0.1, 0, Units::Temperature, dkTemperature, fkNone, "EDTemp"},
    {"Errors", 10, idtU16, 1, ifDec, iuValue, 1, 1, "", dkErrorBits},
    {"PowerSum", 22, idtI16, 1, ifDec, iuValue, 1, 1, Units::Power, dkPhasePower, fkNone, "EDPowerSum"},
    {"IDir1", 112, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBIDir1", lfMain, 1},
    {"IDir2", 113, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBIDir2", lfMain, 1},
    {"IDir3", 114, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBIDir3", lfMain, 1},
    {"TempMax", 68, idtI16, 1, ifDec, iuParam, 0.1, 0, Units::Temperature, dkTemperature, fkTempMax, "EDTempMax", lfExpert, 0,
     FIndTempFAN},
    {"TempFan", 70, idtI16, 1, ifDec, iuParam, 0.1, 0, Units::Temperature, dkTemperature, fkTempFan, "EDTempFan", lfExpert},
    {"RelaisSwitchover", 51, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCheck, fkNone, "CBRelaySwitchover", lfExpert},
    {"CalOfs1", 78, idtI16, 1, ifDec, iuParam, 1, 1, Units::Power, dkPower, fkPowerOffset, "EDPowerOffset", lfExpert},
    {"DelayTimeTD", 72, idtI16, 1, ifDec, iuParam, 1, 1, Units::Seconds, dkSeconds, fkDelayTimeTD, "EDDelayTimeTD", lfExpert},
    {"TimeTD", 214, idtI16, 1, ifDec, iuValue, 1, 1, Units::Seconds, dkSeconds, fkNone, "EDTimeTD", lfExpert},
    {"TDProductionLimit", 74, idtI16, 1, ifDec, iuParam, 1, 1, Units::Power, dkPower, fkTDProductionLimit,
     "EDTDProductionLimit", lfExpert},
    {"TDTimer", 76, idtU16, 1, ifDec, iuValue, 1, 1, Units::Minutes, dkDuration, fkNone, "EDTDTimer", lfExpert},
    {"InvertedOutput", 53, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBInvertedOutput", lfExpert, 4},
    {"FANMode", 123, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBFANMode", lfExpert, 1},
    {"IRSPrioCount", 125, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBIRSPrioCount", lfExpert, 4},
    {"SumAllPhases", 126, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBRegSetup", lfMain, 1},
    {"StandbyCooling", 127, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCheck, fkNone, "CBStandbyCooling", lfExpert},
    {"Time", 26, idtU32, 1, ifDec, iuValue, 1, 1, "", dkClock, fkNone, "EDTime"},
    {"TimeSet", 216, idtU32, 1, ifDec, iuParam, 1, 1, "", dkNone},
    {"TimeSync", 175, idtU8, 1, ifDec, iuValue, 1, 1, "", dkTimeSync, fkNone, "IMTimeSync"},
    // The same byte as TimeSync: read as a value, written as a parameter. Its box asks for the
    // write; what the regulator reports shows through TimeSync.
    {"TimeSyncSet", 175, idtU8, 1, ifDec, iuParam, 1, 1, "", dkNone, fkNone, "CBTimeSync", lfExpert},
    {"TimeSyncPC", 183, idtU8, 1, ifDec, iuParam, 1, 1, "", dkNone},
    {"TDResetType", 171, idtU8, 1, ifDec, iuParam, 1, 1, "", dkCombo, fkNone, "CoBTDResetType", lfExpert, 1},
    {"TDResetTime", 188, idtU16, 1, ifDec, iuParam, 1, 1, Units::Minutes, dkMinutes, fkTDResetTime, "EDTDResetTime", lfExpert},
    // Its box asks for a reset after the next write; the regulator's byte is never shown.
    {"Reset", 36, idtU8, 1, ifDec, iuParam, 1, 1, "", dkNone, fkNone, "CBReset", lfExpert},
}};

// One kind of per-output item: its titles for outputs 1..4 and its offset in the output's
// parameter block. All have MulDiv 1 and Digits 1. Controls are named by prefix and output.
struct TOutputRow {
    std::array<const char*, MapOutputCount> Titles;
    // Added to the output's block start, so a kind sits at the same offset in every output's
    // block.
    uint32_t BlockOffset;
    TItemDataType DataType;
    TItemUsage Usage;
    const char* Units;
    TDisplayKind Display;
    const char* ControlPrefix;
    TFieldKind Field = fkNone;
    int ComboLast = 0;
    // Elements per item; only the name row differs, with 8 ASCII bytes.
    int Count = 1;
    TItemFormat Format = ifDec;
    // Only MaxPower sets it, to okPower, so each MaxPowerN record refers to PowerN of the same
    // output.
    int RelatedKind = -1; // the kind of the same output whose field bounds this one's
    // Passed to SetScale; only the energy counters differ, at 1/3600.
    double Scale = 1.0;   // shown value -> Units
};

// Indexed by TOutputItemKind.
const std::array<TOutputRow, OutputItemKindCount> OutputRows{{
    {{"Func1", "Func2", "Func3", "Func4"}, 0, idtU8, iuParam, "", dkFunction, "CoBFunc"},
    {{"Prio1", "Prio2", "Prio3", "Prio4"}, 1, idtU8, iuParam, "", dkCombo, "CoBPrio", fkNone, 4},
    {{"Phase1", "Phase2", "Phase3", "Phase4"}, 2, idtU8, iuParam, "", dkCombo, "CoBPhase", fkNone, 2},
    {{"Test1", "Test2", "Test3", "Test4"}, 3, idtU8, iuValue, "", dkCheck, "BUTest"},
    {{"Triac1FullPower", "Triac2FullPower", "Relais1FullPower", "Relais2FullPower"}, 6, idtU8, iuParam, "", dkCheck,
     "CBFullPower"},
    {{"Power1", "Power2", "Power3", "Power4"}, 8, idtI16, iuParam, Units::Power, dkPower, "EDPower", fkPower},
    {{"PowerTriac1", "PowerTriac2", "PowerRelais1", "PowerRelais2"}, 10, idtI16, iuValue, Units::Power, dkLoadPower,
     "EDActPower"},
    {{"Triac1Limit", "Triac2Limit", "Relais1Limit", "Relais2Limit"}, 12, idtI16, iuParam, Units::Energy, dkEnergyLimit,
     "EDEnergyLimit", fkEnergyLimit},
    {{"MaxPower1", "MaxPower2", "MaxPower3", "MaxPower4"}, 14, idtI16, iuParam, Units::Power, dkPower, "EDMaxPower", fkMaxPower,
     0, 1, ifDec, okPower},
    {{"Triac1Energy", "Triac2Energy", "Relais1Energy", "Relais2Energy"}, 16, idtI32, iuValue, Units::Energy,
     dkLoadEnergy, "EDActEnergy", fkNone, 0, 1, ifDec, -1, 1.0 / 3600},
    {{"Time1On", "Time2On", "Time3On", "Time4On"}, 48, idtI16, iuParam, Units::Seconds, dkSeconds, "EDTimeOn", fkTimeOn},
    {{"Time1", "Time2", "Time3", "Time4"}, 50, idtI16, iuParam, Units::Seconds, dkSeconds, "EDTimeOff", fkTimeOff},
    {{"Name1", "Name2", "Name3", "Name4"}, 64, idtU8, iuParam, "", dkName, "EDName", fkNone, 0, 8, ifAscii},
    {{"TDTime1", "TDTime2", "TDTime3", "TDTime4"}, 76, idtU8, iuParam, "", dkCheck, "CBTDTime"},
    {{"TDTimeOn1", "TDTimeOn2", "TDTimeOn3", "TDTimeOn4"}, 72, idtU16, iuParam, Units::Minutes, dkMinutes, "EDTDTimeOn",
     fkTDTimeOn},
    {{"TDTimeOff1", "TDTimeOff2", "TDTimeOff3", "TDTimeOff4"}, 74, idtU16, iuParam, Units::Minutes, dkMinutes, "EDTDTimeOff",
     fkTDTimeOff},
    {{"TD1", "TD2", "TD3", "TD4"}, 4, idtU8, iuValue, "", dkTandelState, "IMTD"},
}};

// Wide records get output number 0 and scale 1. Output records take the main form and their own
// output number.
std::vector<TVariableRecord> MakeRecords() {
    std::vector<TVariableRecord> records;
    // Only a capacity hint: a count above or below MapItemCount still yields every row.
    records.reserve(MapItemCount);
    for (const TWideRow& r : WideRows)
        records.push_back({r.Title, MakeAddress(r.Address, 0), r.DataType, r.Count, r.Format, r.Usage, r.MulDiv,
                           r.Digits, r.Units, 1.0, r.Display, r.Field, r.ComboLast, 0, r.Related, r.Form, r.Control});
    for (int kind = 0; kind < OutputItemKindCount; ++kind) {
        const TOutputRow& r = OutputRows[static_cast<size_t>(kind)];
        for (int output = 1; output <= MapOutputCount; ++output) {
            // For example, output 3's Name lies at OutputBlockStart + 2 × OutputBlockSize + 64.
            const uint32_t block = OutputBlockStart + OutputBlockSize * static_cast<uint32_t>(output - 1);
            // The related kind becomes the map index of that kind for the same output.
            const int related =
                r.RelatedKind < 0 ? -1 : OutputItemIndex(static_cast<TOutputItemKind>(r.RelatedKind), output);
            // For example, the prefix "CoBPrio" and output 2 give the control name "CoBPrio2".
            records.push_back({r.Titles[static_cast<size_t>(output - 1)], MakeAddress(block + r.BlockOffset, 0),
                               r.DataType, r.Count, r.Format, r.Usage, 1.0, 1, r.Units, r.Scale, r.Display, r.Field,
                               r.ComboLast, output, related, lfMain, r.ControlPrefix + std::to_string(output)});
        }
    }
    return records;
}

} // namespace

// Built on the first call, using the thread-safe initialisation of function-local statics; every
// later call returns that same vector.
const std::vector<TVariableRecord>& VariableMapRecords() {
    static const std::vector<TVariableRecord> Records = MakeRecords();
    return Records;
}

// The new item passes to AList through the unique_ptr, and every item is added with
// SetMinMaxCheck(false). Add's return value is what callers use as the item's index.
int AddItem(TDataItemList& AList, const std::string& ATitle, const TAddress& AAddress,
            TItemDataType ADataType, TItemUsage AUsage, double AMulDiv, int32_t ADigits, TItemFormat AFormat,
            int32_t ACount) {
    auto item = std::make_unique<TDataItem>(&AList);
    item->SetTitle(ATitle);
    item->SetAddress(AAddress);
    item->SetDataType(ADataType);
    item->SetFormat(AFormat);
    item->SetMulDiv(AMulDiv);
    item->SetDigits(ADigits);
    item->SetUsage(AUsage);
    item->SetCount(ACount);
    item->SetMinMaxCheck(false);
    // BuildVariableMap uses this index to fetch the item back and set its units and scale.
    return AList.Add(std::move(item));
}

// Returns AList's count from before the additions. Units and scale are set after AddItem because
// AddItem does not take them.
int BuildVariableMap(TDataItemList& AList) {
    const int first = AList.Count();
    for (const TVariableRecord& r : VariableMapRecords()) {
        const int index =
            AddItem(AList, r.Title, r.Address, r.DataType, r.Usage, r.MulDiv, r.Digits, r.Format, r.Count);
        TDataItem* item = AList.Items(index);
        item->SetUnits(r.Units);
        item->SetScale(r.Scale);
    }
    return first;
}
