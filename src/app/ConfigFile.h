#pragma once
// Configuration files (".gvz"): every item of the variable map as one element named by its title
// under the root "gravon_settings". Loading changes only the items; nothing reaches the regulator
// until the next write. User-interface thread.

#include <string>
#include <vector>

class TDataItemList;

enum TConfigLoadResult {
    clLoaded,          // every element found was stored
    clNoConfiguration, // no "gravon_settings" root (also an empty or missing file); nothing changed
    clUnreadable,      // the file breaks the XML rules or cannot be read; nothing changed
};

struct TConfigLoad {
    TConfigLoadResult Result = clNoConfiguration;
    // What to show: the loaded message, the invalid-data message, or the reader's error text.
    std::string Message;
    // Loaded: which items the file held, by position in the list (a file may leave items out,
    // and those keep their values). Empty otherwise.
    std::vector<bool> Present;
};

// Writes the items' current values (the caller copies the fields in first, FormToItems).
// Returns the saved message, or the error text when the file cannot be written (Saved false).
struct TConfigSave {
    bool Saved = false;
    std::string Message;
};
TConfigSave SaveConfiguration(const TDataItemList& AList, const std::string& AFileName);

// Element names are matched without regard to case; missing elements leave their items alone,
// unknown elements are ignored, unreadable values store the items' own fallback.
TConfigLoad LoadConfiguration(TDataItemList& AList, const std::string& AFileName);

// The value text of an item in a file: the name text for items of several elements, else the
// item's own text of element 0.
class TDataItem;
std::string ConfigValueText(const TDataItem& AItem);
