#include "VariableMap.h"

#include <array>
#include <memory>

namespace {

// Regulator-wide items, in map order.
struct TWideRow {
    const char* Title;
    uint32_t Address;
    TItemDataType DataType;
    int Count;
    TItemFormat Format;
    TItemUsage Usage;
    double MulDiv;
    int Digits;
    const char* Units = "";
};

constexpr std::array<TWideRow, FIndFunc1> WideRows{{
    {"FWType", 153, idtU8, 2, ifAscii, iuValue, 1, 1},
    {"FWVersion", 158, idtU8, 2, ifAscii, iuValue, 1, 1},
    {"PowerL1", 0, idtI16, 1, ifDec, iuValue, 1, 1, "W"},
    {"PowerL2", 2, idtI16, 1, ifDec, iuValue, 1, 1, "W"},
    {"PowerL3", 4, idtI16, 1, ifDec, iuValue, 1, 1, "W"},
    {"Temp", 6, idtI16, 1, ifDec, iuValue, 0.1, 0, "°C"},
    {"Errors", 10, idtU16, 1, ifDec, iuValue, 1, 1},
    {"PowerSum", 22, idtI16, 1, ifDec, iuValue, 1, 1, "W"},
    {"IDir1", 112, idtU8, 1, ifDec, iuParam, 1, 1},
    {"IDir2", 113, idtU8, 1, ifDec, iuParam, 1, 1},
    {"IDir3", 114, idtU8, 1, ifDec, iuParam, 1, 1},
    {"TempMax", 68, idtI16, 1, ifDec, iuParam, 0.1, 0, "°C"},
    {"TempFan", 70, idtI16, 1, ifDec, iuParam, 0.1, 0, "°C"},
    {"RelaisSwitchover", 51, idtU8, 1, ifDec, iuParam, 1, 1},
    {"CalOfs1", 78, idtI16, 1, ifDec, iuParam, 1, 1, "W"},
    {"DelayTimeTD", 72, idtI16, 1, ifDec, iuParam, 1, 1, "s"},
    {"TimeTD", 214, idtI16, 1, ifDec, iuValue, 1, 1, "s"},
    {"TDProductionLimit", 74, idtI16, 1, ifDec, iuParam, 1, 1, "W"},
    {"TDTimer", 76, idtU16, 1, ifDec, iuValue, 1, 1, "min"},
    {"InvertedOutput", 53, idtU8, 1, ifDec, iuParam, 1, 1},
    {"FANMode", 123, idtU8, 1, ifDec, iuParam, 1, 1},
    {"IRSPrioCount", 125, idtU8, 1, ifDec, iuParam, 1, 1},
    {"SumAllPhases", 126, idtU8, 1, ifDec, iuParam, 1, 1},
    {"StandbyCooling", 127, idtU8, 1, ifDec, iuParam, 1, 1},
    {"Time", 26, idtU32, 1, ifDec, iuValue, 1, 1},
    {"TimeSet", 216, idtU32, 1, ifDec, iuParam, 1, 1},
    {"TimeSync", 175, idtU8, 1, ifDec, iuValue, 1, 1},
    // The same byte as TimeSync: read as a value, written as a parameter.
    {"TimeSyncSet", 175, idtU8, 1, ifDec, iuParam, 1, 1},
    {"TimeSyncPC", 183, idtU8, 1, ifDec, iuParam, 1, 1},
    {"TDResetType", 171, idtU8, 1, ifDec, iuParam, 1, 1},
    {"TDResetTime", 188, idtU16, 1, ifDec, iuParam, 1, 1, "min"},
    {"Reset", 36, idtU8, 1, ifDec, iuParam, 1, 1},
}};

// One kind of per-output item: its titles for outputs 1..4 and its offset in the output's
// parameter block. All have MulDiv 1 and Digits 1.
struct TOutputRow {
    std::array<const char*, MapOutputCount> Titles;
    uint32_t BlockOffset;
    TItemDataType DataType;
    TItemUsage Usage;
    const char* Units = "";
    double Scale = 1.0; // shown value -> Units
    int Count = 1;
    TItemFormat Format = ifDec;
};

// Indexed by TOutputItemKind.
const std::array<TOutputRow, OutputItemKindCount> OutputRows{{
    {{"Func1", "Func2", "Func3", "Func4"}, 0, idtU8, iuParam},
    {{"Prio1", "Prio2", "Prio3", "Prio4"}, 1, idtU8, iuParam},
    {{"Phase1", "Phase2", "Phase3", "Phase4"}, 2, idtU8, iuParam},
    {{"Test1", "Test2", "Test3", "Test4"}, 3, idtU8, iuValue},
    {{"Triac1FullPower", "Triac2FullPower", "Relais1FullPower", "Relais2FullPower"}, 6, idtU8, iuParam},
    {{"Power1", "Power2", "Power3", "Power4"}, 8, idtI16, iuParam, "W"},
    {{"PowerTriac1", "PowerTriac2", "PowerRelais1", "PowerRelais2"}, 10, idtI16, iuValue, "W"},
    {{"Triac1Limit", "Triac2Limit", "Relais1Limit", "Relais2Limit"}, 12, idtI16, iuParam, "Wh"},
    {{"MaxPower1", "MaxPower2", "MaxPower3", "MaxPower4"}, 14, idtI16, iuParam, "W"},
    {{"Triac1Energy", "Triac2Energy", "Relais1Energy", "Relais2Energy"}, 16, idtI32, iuValue, "Wh", 1.0 / 3600},
    {{"Time1On", "Time2On", "Time3On", "Time4On"}, 48, idtI16, iuParam, "s"},
    {{"Time1", "Time2", "Time3", "Time4"}, 50, idtI16, iuParam, "s"},
    {{"Name1", "Name2", "Name3", "Name4"}, 64, idtU8, iuParam, "", 1.0, 8, ifAscii},
    {{"TDTime1", "TDTime2", "TDTime3", "TDTime4"}, 76, idtU8, iuParam},
    {{"TDTimeOn1", "TDTimeOn2", "TDTimeOn3", "TDTimeOn4"}, 72, idtU16, iuParam, "min"},
    {{"TDTimeOff1", "TDTimeOff2", "TDTimeOff3", "TDTimeOff4"}, 74, idtU16, iuParam, "min"},
    {{"TD1", "TD2", "TD3", "TD4"}, 4, idtU8, iuValue},
}};

std::vector<TVariableRecord> MakeRecords() {
    std::vector<TVariableRecord> records;
    records.reserve(MapItemCount);
    for (const TWideRow& r : WideRows)
        records.push_back(
            {r.Title, MakeAddress(r.Address, 0), r.DataType, r.Count, r.Format, r.Usage, r.MulDiv, r.Digits, r.Units});
    for (const TOutputRow& r : OutputRows)
        for (int output = 1; output <= MapOutputCount; ++output)
            records.push_back(
                {r.Titles[static_cast<size_t>(output - 1)],
                 MakeAddress(OutputBlockStart + OutputBlockSize * static_cast<uint32_t>(output - 1) +
                                 r.BlockOffset,
                             0),
                 r.DataType, r.Count, r.Format, r.Usage, 1.0, 1, r.Units, r.Scale});
    return records;
}

} // namespace

const std::vector<TVariableRecord>& VariableMapRecords() {
    static const std::vector<TVariableRecord> Records = MakeRecords();
    return Records;
}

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
    return AList.Add(std::move(item));
}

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
