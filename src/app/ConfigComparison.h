#pragma once
// Comparing configurations as a user sees them: the parameter items of two variable maps, by the
// text the program shows for each ("24 °C" equals a raw 236 at 0.1 rounded the same way). The
// clock and reset items are one-shot commands, not configuration, and are left out.
// User-interface thread (items).

#include <string>
#include <vector>

#include "Types.h"

class TDataItem;
class TDataItemList;

struct TItemDifference {
    std::string Title;
    std::string Left;  // the regulator's text (diff) / what was written (read-back)
    std::string Right; // the file's text (diff) / what was read back (read-back)
};

// TimeSet, TimeSyncSet, TimeSyncPC and Reset.
bool IsCommandItem(const TDataItem& AItem);
// Parameter items that are configuration (not command items).
bool IsConfigurationItem(const TDataItem& AItem);

// Every configuration item whose shown text differs between the two lists (both built from the
// variable map). APresent, when given, limits the comparison to the items it marks by position
// (a file may leave items out: TConfigLoad::Present).
std::vector<TItemDifference> CompareShown(const TDataItemList& ALeft, const TDataItemList& ARight,
                                          const std::vector<bool>* APresent = nullptr);

// What a write put into the configuration items, to compare with what comes back.
struct TWrittenItem {
    int Index;
    TDynBytes Bytes;
    std::string Shown;
};
std::vector<TWrittenItem> WrittenItems(const TDataItemList& AList);
// Items whose bytes read back differ from what was written, with both shown texts.
std::vector<TItemDifference> CompareWritten(const std::vector<TWrittenItem>& AWritten, const TDataItemList& AList);
