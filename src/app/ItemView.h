#pragma once
// What the controls bound to a variable-map item show for its value: the text with its unit and
// colour, the selection index, the on state of a box, button or indicator, and the controls of
// the same output that follow the value (forced heating, the output function, the error bits).
// Every front end shows the same; a widget only paints it. User-interface thread.

#include <cstdint>
#include <string>
#include <vector>

#include "LanguageKeys.h"

class TDataItem;
class TDataItemList;
struct TVariableRecord;

// How a value acts on another control.
enum TDependentEffect : int { deEnabled, deVisible, deChecked, deLed, deText };

struct TDependentState {
    TLangForm Form;
    std::string Control;
    TDependentEffect Effect;
    bool On = false;
    std::string Text; // deText
};

struct TItemView {
    std::string Text;       // the value as text, with its unit
    bool HasColour = false; // the text has its own colour
    uint32_t RGB = 0;
    int Index = 0;          // selections
    bool On = false;        // boxes, buttons and indicators
    std::string Tip;        // an indicator's explanation
    std::vector<TDependentState> Dependents;
};

// The view of the item at AIndex of a list built from the variable map.
TItemView ItemView(const TDataItemList& AList, int AIndex);
// The same for an item alone; the firmware identity, which needs both firmware items, shows its
// own characters here.
TItemView ItemView(const TDataItem& AItem, const TVariableRecord& ARecord);

// The record of the map titled ATitle; nullptr for none.
const TVariableRecord* FindRecord(const std::string& ATitle);
