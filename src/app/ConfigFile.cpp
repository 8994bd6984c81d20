/*
 * Writes every item of the list, configuration or not, as a child element named by its title under
 * one root of a UTF-8 XML file. Loading reads the file back by looking up each item's lower-cased
 * title. Energy limits, items of two or more elements and single values take separate paths in
 * both directions, and loading marks in Present which items the file held.
 */
#include "ConfigFile.h"

#include <cctype>
#include <exception>

#include "AppTexts.h"
#include "CodePage.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "ItemAccess.h"
#include "ItemView.h"
#include "VariableMap.h"
#include "Xml.h"

namespace {

const char* const ConfigRoot = "gravon_settings";

// Lower-cases byte by byte; the unsigned char cast keeps bytes above 127 valid for tolower.
std::string Lower(std::string AText) {
    for (char& c : AText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return AText;
}

} // namespace

namespace {
bool IsEnergyLimit(const TDataItem& AItem) {
    const TVariableRecord* record = FindRecord(AItem.Title());
    return record && record->Display == dkEnergyLimit;
}
} // namespace

std::string ConfigValueText(const TDataItem& AItem) {
    if (IsEnergyLimit(AItem))
        return std::to_string(EnergyLimitValue(AItem));
    // Energy limits are tested first, so a limit is saved as its number whatever its element
    // count.
    return AItem.Count() >= 2 ? NameFromItem(AItem) : AItem.GetValueAsText(0);
}

TConfigSave SaveConfiguration(const TDataItemList& AList, const std::string& AFileName) {
    TXml doc;
    doc.SetEncoding("UTF-8");
    TXmlNode* root = doc.Nodes().Add(ConfigRoot);
    for (int i = 0; i < AList.Count(); ++i) {
        const TDataItem& item = *AList.Items(i);
        // Saving uses the title as it stands, while loading searches for it lower-cased.
        root->Children().Add(item.Title())->SetAsString(ConfigValueText(item));
    }
    try {
        doc.SaveToFile(AFileName);
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
    return {true, MsgInfSaveData.Get()};
}

TConfigLoad LoadConfiguration(TDataItemList& AList, const std::string& AFileName) {
    TXml doc;
    try {
        doc.LoadFromFile(AFileName);
    } catch (const std::exception& e) {
        return {clUnreadable, e.what(), {}};
    }
    const TXmlNode* root = doc.Nodes().FindNode(ConfigRoot);
    if (!root)
        return {clNoConfiguration, MsgErrDataInvalid.Get(), {}};
    // Present starts all false with one slot per item, so CompareShown can skip what the file left
    // out.
    TConfigLoad load{clLoaded, MsgInfLoadData.Get(), std::vector<bool>(static_cast<size_t>(AList.Count()), false)};
    for (int i = 0; i < AList.Count(); ++i) {
        TDataItem& item = *AList.Items(i);
        const TXmlNode* node = root->Children().FindNode(Lower(item.Title()));
        if (!node)
            continue;
        load.Present[static_cast<size_t>(i)] = true;
        const std::string text = node->AsDisplayString();
        if (IsEnergyLimit(item))
            SetEnergyLimit(item, EnergyLimitFromText(text));
        else if (item.Count() >= 2 && item.Title() != "FWType")
            NameToItem(item, text);
        else
            // Single values are plain numbers; the firmware type takes the character's byte.
            item.SetValueAsText(0, Utf8ToAnsi(text));
    }
    return load;
}
