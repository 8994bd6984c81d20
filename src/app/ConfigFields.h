#pragma once
// Every configuration field of the main window and the expert dialog as plain values: the window
// fills it from its widgets, the command-line front end from the items (ItemsToFields). FormToItems
// copies it into the regulator variable map. User-interface thread.

#include <array>
#include <functional>
#include <string>

class TDataItemList;

struct TOutputFields {
    std::string Name;        // at most 8 characters reach the regulator
    int Prio = 0;            // 0 not used, 1..4
    int Phase = 0;           // 0 L1, 1 L2, 2 L3
    std::string Power;       // texts as the fields hold them ("500 W")
    std::string MaxPower;    // outputs 1 and 2 only
    std::string TimeOn;
    std::string TimeOff;
    std::string EnergyLimit;
    bool FullPower = false;  // outputs 1 and 2 only
    bool TDTime = false;
    std::string TDTimeOn;    // "h:nn"
    std::string TDTimeOff;
};

struct TConfigFields {
    std::array<TOutputFields, 4> Outputs;
    std::array<int, 3> IDir{};
    int RegSetup = 0; // 0 each phase separately, 1 sum of all phases
    // Expert dialog.
    std::string TempFan;
    std::string TempMax;
    bool RelaySwitchover = false;
    int IRSPrioCount = 0;
    std::string PowerOffset;
    bool StandbyCooling = false;
    int FANMode = 0;
    int InvertedOutput = 0;
    std::string DelayTimeTD;
    std::string TDProductionLimit;
    int TDResetType = 0;
    std::string TDResetTime;
    bool TimeSync = true; // set the regulator's clock from this computer with the next write
    bool Reset = false;   // reset the regulator after the next write
};

struct TTimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};
// This computer's local time of day.
TTimeOfDay LocalTimeOfDay();

// The priority rule on the fields' priority, phase and regulation-mode selections.
bool CheckPriorities(const TConfigFields& AFields);

// Copies every field into its items in the fixed order of the write (functions, MaxPower3/4,
// the relays' full-power items and the SSR outputs are not copied). The list's OnItemUpdate is
// detached meanwhile and restored afterwards, so no window control is refreshed by the copy.
// ANow is the clock value stored when TimeSync is set; ATimeSeparator the locale's.
void FormToItems(const TConfigFields& AFields, TDataItemList& AList, const TTimeOfDay& ANow,
                 char ATimeSeparator = ':');

// One configuration field as its control holds it: a text, a selection or a box.
struct TFieldValue {
    std::string Text;
    int Index = 0;
    bool On = false;
};
// The value of the field bound to the map item AIndex; false when there is no such field (the
// configuration keeps its start value there).
using TFieldSource = std::function<bool(int AIndex, TFieldValue& AValue)>;

// Every field from its source, through one table from map item to field.
TConfigFields CollectFields(const TFieldSource& ASource);

// The fields as the window shows the items (ItemView's texts, indices and boxes); TimeSync and
// Reset keep their start values. Lets a front end without widgets save and write what the window
// would.
TConfigFields ItemsToFields(const TDataItemList& AList);
