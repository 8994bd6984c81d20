#pragma once
// The regulator variable map: the one place that knows the regulator's memory layout. The 100
// items are data (VariableMapRecords) added to an item list in table order by one loop; the
// named indices below are their positions when the map is built into an empty list.
// Used on the user-interface thread (the program) or the CLI's thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Base.h"
#include "DataItemList.h"
#include "FieldExit.h"
#include "LanguageKeys.h"

// Positions of the items in the list, in table order.
enum TMapIndex : int {
    // regulator-wide
    FIndFWType,
    FIndFWVersion,
    FIndPowerL1,
    FIndPowerL2,
    FIndPowerL3,
    FIndTemp,
    FIndErrors,
    FIndPowerSum,
    FIndIDir1,
    FIndIDir2,
    FIndIDir3,
    FIndTempMax,
    FIndTempFAN,
    FIndRelaisSwitchover,
    FIndPowerOffset,
    FIndDelayTimeTD,
    FIndTimeTD,
    FIndTDProductionLimit,
    FIndTDTimer,
    FIndInvertedOutput,
    FIndFANMode,
    FIndIRSPrioCount,
    FIndRegSetup,
    FIndStandbyCooling,
    FIndTime,
    FIndTimeSet,
    FIndTimeSync,
    FIndTimeSyncSet,
    FIndTimeSyncPC,
    FIndTDResetType,
    FIndTDResetTime,
    FIndReset,
    // per output, kind by kind, outputs 1 to 4
    FIndFunc1,
    FIndFunc2,
    FIndFunc3,
    FIndFunc4,
    FIndPrio1,
    FIndPrio2,
    FIndPrio3,
    FIndPrio4,
    FIndPhase1,
    FIndPhase2,
    FIndPhase3,
    FIndPhase4,
    FIndTest1,
    FIndTest2,
    FIndTest3,
    FIndTest4,
    FIndFullPower1,
    FIndFullPower2,
    FIndFullPower3,
    FIndFullPower4,
    FIndPower1,
    FIndPower2,
    FIndPower3,
    FIndPower4,
    FIndActPower1,
    FIndActPower2,
    FIndActPower3,
    FIndActPower4,
    FIndEnergyLimit1,
    FIndEnergyLimit2,
    FIndEnergyLimit3,
    FIndEnergyLimit4,
    FIndMaxPower1,
    FIndMaxPower2,
    FIndMaxPower3,
    FIndMaxPower4,
    FIndActEnergy1,
    FIndActEnergy2,
    FIndActEnergy3,
    FIndActEnergy4,
    FIndTimeOn1,
    FIndTimeOn2,
    FIndTimeOn3,
    FIndTimeOn4,
    FIndTimeOff1,
    FIndTimeOff2,
    FIndTimeOff3,
    FIndTimeOff4,
    FIndName1,
    FIndName2,
    FIndName3,
    FIndName4,
    FIndTDTime1,
    FIndTDTime2,
    FIndTDTime3,
    FIndTDTime4,
    FIndTDTimeOn1,
    FIndTDTimeOn2,
    FIndTDTimeOn3,
    FIndTDTimeOn4,
    FIndTDTimeOff1,
    FIndTDTimeOff2,
    FIndTDTimeOff3,
    FIndTDTimeOff4,
    FIndTD1,
    FIndTD2,
    FIndTD3,
    FIndTD4,
    MapItemCount
};

// The per-output kinds in the order their items are created.
enum TOutputItemKind : int {
    okFunc,
    okPrio,
    okPhase,
    okTest,
    okFullPower,
    okPower,
    okActPower,
    okEnergyLimit,
    okMaxPower,
    okActEnergy,
    okTimeOn,
    okTimeOff,
    okName,
    okTDTime,
    okTDTimeOn,
    okTDTimeOff,
    okTD,
    OutputItemKindCount
};

// Outputs 1 to 4 (triac 1, triac 2, relay 1, relay 2) have items; the window's further outputs
// have none.
constexpr int MapOutputCount = 4;
// Outputs 1 and 2 are triacs (they may regulate continuously); 3 and 4 are relays.
constexpr int MapTriacCount = 2;
constexpr uint32_t OutputBlockStart = 224;
constexpr uint32_t OutputBlockSize = 80;

// Index of the item of AKind for output AOutput (1-based); -1 for an output without items.
constexpr int OutputItemIndex(TOutputItemKind AKind, int AOutput) {
    if (AOutput < 1 || AOutput > MapOutputCount || AKind < 0 || AKind >= OutputItemKindCount)
        return -1;
    return FIndFunc1 + AKind * MapOutputCount + (AOutput - 1);
}

static_assert(MapItemCount == 100);
static_assert(OutputItemIndex(okTD, 4) == FIndTD4);
static_assert(OutputItemIndex(okName, 1) == FIndName1);

// How a front end shows an item (the rules are ItemView's).
enum TDisplayKind : int {
    dkNone,        // not shown
    dkPhasePower,  // W, coloured by sign
    dkLoadPower,   // W, red while the load draws
    dkLoadEnergy,  // watt-seconds as Wh, red while > 0
    dkPower,       // W
    dkTemperature, // whole °C
    dkSeconds,     // s
    dkEnergyLimit, // Wh (unsigned, clamped), drives the output's forced-heating controls
    dkClock,       // the regulator clock h:mm:ss
    dkMinutes,     // a time of day h:mm
    dkDuration,    // "h h m min"
    dkName,        // text through the code page
    dkCombo,       // a selection index, limited to ComboLast
    dkCheck,       // on while not 0
    dkErrorBits,   // one indicator per error or status bit
    dkTimeSync,    // indicator and its text
    dkTandelState, // indicator with a tooltip
    dkFunction,    // the output function; shows the fields that function uses
    dkFirmware,    // the firmware identity (both firmware items together)
};

// One item of the map: what AddItem needs, and how a front end binds it.
struct TVariableRecord {
    std::string Title;
    TAddress Address;
    TItemDataType DataType = idtU8;
    int Count = 1;
    TItemFormat Format = ifDec;
    TItemUsage Usage = iuValue;
    double MulDiv = 1.0;
    int Digits = 1;
    // The unit of the shown value ("W", "°C"; empty for flags, selections and texts) and the
    // factor from the shown value (raw x MulDiv) to that unit: the regulator counts energy in
    // watt-seconds, shown in Wh.
    std::string Units;
    double Scale = 1.0;
    TDisplayKind Display = dkNone;
    TFieldKind Field = fkNone; // the free-text rule applied when its field is left
    int ComboLast = 0;         // dkCombo: the last entry
    int Output = 0;            // 1..4 for the per-output items, else 0
    int Related = -1;          // the item whose field bounds this one's (fkMaxPower, fkTempMax)
    TLangForm Form = lfMain;   // the window holding its control
    std::string Control;       // the control's name; empty: none
};

// The MapItemCount records in table order (built once).
const std::vector<TVariableRecord>& VariableMapRecords();

// Creates an item, sets Title, Address, DataType, Format, MulDiv, Digits, Usage and Count in
// this order, turns MinMaxCheck off and appends it to AList; returns its position.
int AddItem(TDataItemList& AList, const std::string& ATitle, const TAddress& AAddress,
            TItemDataType ADataType, TItemUsage AUsage, double AMulDiv, int32_t ADigits, TItemFormat AFormat,
            int32_t ACount);

// Appends the whole map to AList and returns the position of its first item (the named
// indices hold when AList was empty).
int BuildVariableMap(TDataItemList& AList);
