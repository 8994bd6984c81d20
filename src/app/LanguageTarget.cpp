/*
 * Maps language keys to their place in the language combo and to the toolkit's locale names, and
 * keeps an in-memory language target. The memory target fills every combo from the built-in Czech
 * entries when it is constructed, so ComboItems has entries before any language file replaces
 * them. Captions, combo entries and selections live in maps keyed by window and control name,
 * beside one language index.
 */
#include "LanguageTarget.h"

namespace {
const char* const LanguageKeysByIndex[] = {"czech", "english", "german", "custom"};
}

int LanguageIndex(const std::string& ALanguage) {
    if (ALanguage.empty())
        return 0;
    // The bound 4 is the length of LanguageKeysByIndex; the Names table in LanguageLocaleName
    // follows the same order.
    for (int i = 0; i < 4; ++i)
        if (ALanguage == LanguageKeysByIndex[i])
            return i;
    return -1;
}

std::string LanguageKeyOf(int AIndex) {
    // An index outside the list, such as -1 when nothing is selected, falls back to "czech".
    if (AIndex < 0 || AIndex >= 4)
        return LanguageKeysByIndex[0];
    return LanguageKeysByIndex[AIndex];
}

std::string LanguageLocaleName(const std::string& ALanguage) {
    static const char* const Names[] = {"cs", "en", "de", ""};
    const int index = LanguageIndex(ALanguage);
    // "custom" has index 3, whose name is empty, so both a custom file and an unknown key give an
    // empty locale.
    return index < 0 ? std::string() : Names[index];
}

TMemoryLanguageTarget::TMemoryLanguageTarget() {
    for (const TComboDefault& c : ComboDefaults())
        FCombos[{c.Form, c.Name}] = std::vector<std::string>(c.Items.begin(), c.Items.end());
}

void TMemoryLanguageTarget::SetCaption(TLangForm AForm, const std::string& AControl, const std::string& AText) {
    FCaptions[{AForm, AControl}] = AText;
}

std::vector<std::string> TMemoryLanguageTarget::ComboItems(TLangForm AForm, const std::string& ACombo) {
    auto it = FCombos.find({AForm, ACombo});
    // Returns a copy; a combo the target has never seen gives an empty list.
    return it == FCombos.end() ? std::vector<std::string>{} : it->second;
}

void TMemoryLanguageTarget::SetComboItems(TLangForm AForm, const std::string& ACombo,
                                          const std::vector<std::string>& AItems) {
    FCombos[{AForm, ACombo}] = AItems;
}

void TMemoryLanguageTarget::SelectComboItem(TLangForm AForm, const std::string& ACombo, int AIndex) {
    FSelected[{AForm, ACombo}] = AIndex;
}

void TMemoryLanguageTarget::SelectLanguage(const std::string& ALanguage) {
    const int index = LanguageIndex(ALanguage);
    // An unknown key keeps the previous index, so Language() still reports the last valid key.
    if (index >= 0)
        FLanguageIndex = index;
}

std::string TMemoryLanguageTarget::Caption(TLangForm AForm, const std::string& AControl) const {
    auto it = FCaptions.find({AForm, AControl});
    return it == FCaptions.end() ? std::string() : it->second;
}

int TMemoryLanguageTarget::Selected(TLangForm AForm, const std::string& ACombo) const {
    auto it = FSelected.find({AForm, ACombo});
    return it == FSelected.end() ? -1 : it->second;
}
