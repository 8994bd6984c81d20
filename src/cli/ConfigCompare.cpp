/*
 * Compares configuration items between item lists and between a write and its read-back. A
 * configuration item is a parameter item whose title is not one of the four command titles.
 * CompareShown matches two lists index by index on their shown texts, optionally limited to the
 * items a settings file holds, which ItemsInFile works out. WrittenItems records the index, first
 * value bytes and shown text of each configuration item before a write; CompareWritten then
 * compares those bytes with the list as read back.
 */
#include "ConfigCompare.h"

#include <cctype>
#include <exception>

#include "DataItem.h"
#include "DataItemList.h"
#include "ShownText.h"
#include "Xml.h"

namespace {
// Each byte goes through unsigned char, because passing a negative char to tolower is undefined.
std::string Lower(std::string AText) {
    for (char& c : AText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return AText;
}
} // namespace

bool IsCommandItem(const TDataItem& AItem) {
    // Matched case-sensitively against the exact title, so only these four parameter titles are
    // left out of comparisons and snapshots.
    static const char* const Commands[] = {"TimeSet", "TimeSyncSet", "TimeSyncPC", "Reset"};
    for (const char* title : Commands)
        if (AItem.Title() == title)
            return true;
    return false;
}

bool IsConfigurationItem(const TDataItem& AItem) { return AItem.Usage() == iuParam && !IsCommandItem(AItem); }

std::vector<TItemDifference> CompareShown(const TDataItemList& ALeft, const TDataItemList& ARight,
                                          const std::vector<bool>* APresent) {
    std::vector<TItemDifference> result;
    // Only indices that both lists have are compared; extra items in the longer list are ignored.
    for (int i = 0; i < ALeft.Count() && i < ARight.Count(); ++i) {
        const TDataItem& left = *ALeft.Items(i);
        if (!IsConfigurationItem(left))
            continue;
        // With a presence vector, an index past its end counts as absent, so a shorter vector
        // skips the rest of the list.
        if (APresent && (static_cast<size_t>(i) >= APresent->size() || !(*APresent)[static_cast<size_t>(i)]))
            continue;
        std::string a = ShownText(left);
        std::string b = ShownText(*ARight.Items(i));
        if (a != b)
            result.push_back({left.Title(), std::move(a), std::move(b)});
    }
    return result;
}

std::vector<bool> ItemsInFile(const TDataItemList& AList, const std::string& AFileName) {
    TXml doc;
    try {
        doc.LoadFromFile(AFileName);
    } catch (const std::exception&) {
        // An unreadable file or a missing root element gives an empty vector, which CompareShown
        // treats as every item being absent.
        return {};
    }
    // The reader lower-cases element names; titles are matched the same way as when loading.
    const TXmlNode* root = doc.Nodes().FindNode("gravon_settings");
    if (!root)
        return {};
    std::vector<bool> present(static_cast<size_t>(AList.Count()), false);
    for (int i = 0; i < AList.Count(); ++i)
        present[static_cast<size_t>(i)] = root->Children().FindNode(Lower(AList.Items(i)->Title())) != nullptr;
    return present;
}

std::vector<TWrittenItem> WrittenItems(const TDataItemList& AList) {
    std::vector<TWrittenItem> result;
    for (int i = 0; i < AList.Count(); ++i) {
        const TDataItem& item = *AList.Items(i);
        if (IsConfigurationItem(item))
            result.push_back({i, item.GetValueData(0), ShownText(item)});
    }
    return result;
}

std::vector<TItemDifference> CompareWritten(const std::vector<TWrittenItem>& AWritten, const TDataItemList& AList) {
    std::vector<TItemDifference> result;
    for (const TWrittenItem& w : AWritten) {
        const TDataItem* item = AList.Items(w.Index);
        // Differences are found from the raw bytes, but the shown texts before and after are what
        // gets reported; an index with no item is skipped.
        if (item && item->GetValueData(0) != w.Bytes)
            result.push_back({item->Title(), w.Shown, ShownText(*item)});
    }
    return result;
}
