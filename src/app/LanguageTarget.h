#pragma once
// Where the language loader puts captions and combo entries. The window implements it over its
// widgets (control names are objectName); the command-line front end and the tests use
// TMemoryLanguageTarget. Called on the thread that runs the loader (the user-interface thread).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LanguageKeys.h"

class ILanguageTarget {
public:
    virtual ~ILanguageTarget() = default;
    // AControl empty: the caption of the window AForm itself. Actions are named like controls.
    virtual void SetCaption(TLangForm AForm, const std::string& AControl, const std::string& AText) = 0;
    virtual std::vector<std::string> ComboItems(TLangForm AForm, const std::string& ACombo) = 0;
    virtual void SetComboItems(TLangForm AForm, const std::string& ACombo, const std::vector<std::string>& AItems) = 0;
    virtual void SelectComboItem(TLangForm AForm, const std::string& ACombo, int AIndex) = 0;
    // The expert dialog's language selection, set from the language key after a load.
    virtual void SelectLanguage(const std::string& ALanguage) = 0;
};

// The language combo's entries and their keys: "czech", "english", "german", "custom".
// The index a key selects (the empty key selects "czech"); -1 for any other key, which leaves the
// selection as it was. Keys are compared exactly.
int LanguageIndex(const std::string& ALanguage);
// The key of an entry; "czech" for an index outside the list (nothing selected).
std::string LanguageKeyOf(int AIndex);
// The locale name ("cs", "en", "de") whose translations the toolkit's own dialogs and buttons use
// for a language key; empty for a custom language file, which leaves the toolkit's own texts.
std::string LanguageLocaleName(const std::string& ALanguage);

// Captions, combos and the language selection kept in memory, combos starting from their
// built-in entries.
class TMemoryLanguageTarget : public ILanguageTarget {
public:
    TMemoryLanguageTarget();

    void SetCaption(TLangForm AForm, const std::string& AControl, const std::string& AText) override;
    std::vector<std::string> ComboItems(TLangForm AForm, const std::string& ACombo) override;
    void SetComboItems(TLangForm AForm, const std::string& ACombo, const std::vector<std::string>& AItems) override;
    void SelectComboItem(TLangForm AForm, const std::string& ACombo, int AIndex) override;
    void SelectLanguage(const std::string& ALanguage) override;

    // Empty when never set.
    std::string Caption(TLangForm AForm, const std::string& AControl) const;
    // -1 when never selected.
    int Selected(TLangForm AForm, const std::string& ACombo) const;
    std::string Language() const { return LanguageKeyOf(FLanguageIndex); }

private:
    using TKey = std::pair<int, std::string>;
    std::map<TKey, std::string> FCaptions;
    std::map<TKey, std::vector<std::string>> FCombos;
    std::map<TKey, int> FSelected;
    int FLanguageIndex = 0;
};
