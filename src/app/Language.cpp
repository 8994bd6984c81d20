/*
 * Loads a language file and pushes its texts into the message objects, form captions and combo
 * lists through ILanguageTarget. It walks the key table in order, so composite messages build up
 * part by part, and selection and copy keys act after the entries they follow. The file's
 * driver_localization subtree is written out again in the 8-bit code page for the driver plug-ins.
 * LoadLanguage picks the language, refuses path-like names, catches file errors and finally tells
 * the target which language is selected.
 */
#include "Language.h"

#include <cstdlib>
#include <exception>
#include <filesystem>

#include "CodePage.h"
#include "Folders.h"
#include "Plugin.h"
#include "Xml.h"

namespace {

const char* const LanguageRoot = "trellion_language_set";
const char* const DriverLocalization = "driver_localization";
const char* const LineBreak = "\r\n";

// For each named combo, the current items are read, entry AKey.Entry is replaced or appended by
// SetComboEntry, and the list is written back.
void ApplyCombo(const TLanguageKey& AKey, const std::string& AText, ILanguageTarget& ATarget) {
    for (const std::string& combo : SplitControls(AKey.Controls)) {
        std::vector<std::string> items = ATarget.ComboItems(AKey.Form, combo);
        SetComboEntry(items, AKey.Entry, AText);
        ATarget.SetComboItems(AKey.Form, combo, items);
    }
}

// The first combo named is the source: it is set to its first entry, and its items are copied to
// every other combo named, which is then also set to entry 0. With "CoBFunc1 CoBFunc2", CoBFunc2
// ends up with CoBFunc1's entries.
void CopyEntries(const TLanguageKey& AKey, ILanguageTarget& ATarget) {
    const std::vector<std::string> combos = SplitControls(AKey.Controls);
    if (combos.empty())
        return;
    ATarget.SelectComboItem(AKey.Form, combos[0], 0);
    const std::vector<std::string> items = ATarget.ComboItems(AKey.Form, combos[0]);
    for (size_t i = 1; i < combos.size(); ++i) {
        ATarget.SetComboItems(AKey.Form, combos[i], items);
        ATarget.SelectComboItem(AKey.Form, combos[i], 0);
    }
}

void ApplyKey(const TLanguageKey& AKey, const TXmlNode* ANode, ILanguageTarget& ATarget) {
    // Selection and copy keys carry the name of the key they follow and act whether or not the
    // file holds that key; any other key missing from the file keeps its current text.
    if (AKey.Kind == lkSelectFirst) {
        for (const std::string& combo : SplitControls(AKey.Controls))
            ATarget.SelectComboItem(AKey.Form, combo, 0);
        return;
    }
    if (AKey.Kind == lkCopyEntries) {
        CopyEntries(AKey, ATarget);
        return;
    }
    if (!ANode)
        return;
    const std::string text = ANode->AsDisplayString();
    switch (AKey.Kind) {
    case lkMessage:
        AKey.Text->Set(text);
        break;
    case lkCompositeFirst:
        // Composite parts rely on table order: the first part resets the text, later parts append,
        // and every part but the last ends with a line break. Parts "A" then "B" give "A\r\nB".
        AKey.Text->Set(text + LineBreak);
        break;
    case lkCompositeNext:
        AKey.Text->Set(AKey.Text->Get() + text + LineBreak);
        break;
    case lkCompositeLast:
        AKey.Text->Set(AKey.Text->Get() + text);
        break;
    case lkCaption: {
        const std::vector<std::string> controls = SplitControls(AKey.Controls);
        // A caption key with no controls sets the form's own caption, passed as an empty control
        // name.
        if (controls.empty())
            ATarget.SetCaption(AKey.Form, "", text);
        for (const std::string& control : controls)
            ATarget.SetCaption(AKey.Form, control, text);
        break;
    }
    case lkComboEntry:
        ApplyCombo(AKey, text, ATarget);
        break;
    default:
        break;
    }
}

// Nothing is passed when the file lacks the element or there are no drivers; otherwise every
// driver in the list receives the same text.
void PassDriverLocalization(const TXmlNode& ARoot, TPluginList* ADrivers) {
    const TXmlNode* loc = ARoot.Children().FindNode(DriverLocalization);
    if (!loc || !ADrivers || ADrivers->Count() == 0)
        return;
    TXml doc;
    doc.Nodes().Assign(loc->Children());
    // Each driver takes the element under its own root and ignores the others' texts.
    const std::string text = Utf8ToAnsi(doc.Text());
    for (int i = 0; i < ADrivers->Count(); ++i)
        ADrivers->Item(i)->LocalizationLoad(0, text);
}

} // namespace

void SetComboEntry(std::vector<std::string>& AItems, int AIndex, const std::string& AText) {
    // A negative index is ignored. With two items, index 2 appends and index 3 changes nothing.
    if (AIndex < 0)
        return;
    const size_t index = static_cast<size_t>(AIndex);
    if (index < AItems.size())
        AItems[index] = AText;
    else if (index == AItems.size())
        AItems.push_back(AText);
}

int SystemPrimaryLanguage() {
    // The first of the POSIX locale variables that is set names the user's language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string locale(value);
        // Only the prefix is tested: "cs_CZ.UTF-8" gives 5 and "de_AT" gives 7. The first variable
        // that is set with any other value gives 9 without looking further.
        if (locale.rfind("cs", 0) == 0)
            return 5;
        if (locale.rfind("de", 0) == 0)
            return 7;
        return 9;
    }
    return 9;
}

std::string LanguageForSystem(int APrimaryLanguage) {
    if (APrimaryLanguage == 5)
        return "";
    if (APrimaryLanguage == 7)
        return "german";
    return "english";
}

void ApplyLanguage(const TXmlNode& ARoot, ILanguageTarget& ATarget, TPluginList* ADrivers) {
    for (const TLanguageKey& key : LanguageKeys())
        ApplyKey(key, ARoot.Children().FindNode(key.Key), ATarget);
    PassDriverLocalization(ARoot, ADrivers);
}

std::string LoadLanguage(std::string& ALanguage, const std::string& AProgramFolder, int APrimaryLanguage,
                         ILanguageTarget& ATarget, TPluginList* ADrivers) {
    if (ALanguage.empty())
        ALanguage = LanguageForSystem(APrimaryLanguage);
    if (ALanguage.empty())
        return {};
    // The key names a file beside the program; one that leads elsewhere names no language file.
    if (ALanguage.find_first_of("/\\:") != std::string::npos || ALanguage.find("..") != std::string::npos)
        return {};
    const std::string fileName = JoinPath(AProgramFolder, ALanguage + ".xml");
    std::error_code ec;
    // A missing file, or a check that fails, is not an error: the result stays empty and no
    // language is selected.
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(fileName), ec))
        return {};
    std::string error;
    try {
        TXml doc;
        doc.LoadFromFile(fileName);
        if (const TXmlNode* root = doc.Nodes().FindNode(LanguageRoot))
            ApplyLanguage(*root, ATarget, ADrivers);
    } catch (const std::exception& e) {
        // A broken file must not stop start-up: the texts applied so far stay.
        error = fileName + ": " + e.what();
    }
    // Reached after a load error too, so the selection follows the file that was found even when
    // its texts were applied only in part.
    ATarget.SelectLanguage(ALanguage);
    return error;
}
