#pragma once
// The language keys: one table naming, for every key a language file may carry, what it
// replaces — a message text, the caption of a control, an entry of a combo box, or a line of a
// composite message — with the built-in Czech text. Rows are processed in table order; a key
// may have several rows (one per target). Rows of kind lkSelectFirst / lkCopyEntries are fixed
// follow-up steps that run whether or not the key before them was present. The tables are built
// once and only read afterwards (any thread).

#include <string>
#include <vector>

#include "MessageText.h"

// The window a control name belongs to.
enum TLangForm : int { lfMain, lfExpert, lfLog };

enum TLangKind : int {
    lkMessage,        // Text := the key's text
    lkCaption,        // caption of each control in Controls (empty name: the window's own caption)
    lkComboEntry,     // entry Entry of the combo Controls (replaced, or appended when it is next)
    lkCompositeFirst, // Text := the key's text + CR LF
    lkCompositeNext,  // Text += the key's text + CR LF
    lkCompositeLast,  // Text += the key's text
    lkSelectFirst,    // (follow-up) the combo Controls selects entry 0
    lkCopyEntries,    // (follow-up) first combo of Controls selects entry 0; the others get
                      // copies of its entries and select entry 0
};

struct TLanguageKey {
    const char* Key;
    TLangKind Kind;
    TLangForm Form;
    const char* Controls;  // blank-separated control names
    int Entry;             // combo entry of lkComboEntry
    TMessageText* Text;    // message kinds; nullptr otherwise
    const char* Default;   // built-in Czech text of captions and combo entries; nullptr for none
};

// Every key in processing order ("driver_localization", handled by the loader, is not a row).
const std::vector<TLanguageKey>& LanguageKeys();

// Splits a Controls text into its names.
std::vector<std::string> SplitControls(const char* AControls);

// The built-in entries of the combos the language keys touch (Czech).
struct TComboDefault {
    TLangForm Form;
    const char* Name;
    std::vector<const char*> Items;
};
const std::vector<TComboDefault>& ComboDefaults();

// The built-in caption of a control as the key table gives it; nullptr when the table has none.
const char* DefaultCaption(TLangForm AForm, const std::string& AControl);
