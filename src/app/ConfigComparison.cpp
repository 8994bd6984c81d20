/*
 * Selects configuration items (parameter usage, and not one of four command titles) and compares
 * lists of them by position. CompareShown compares by display text, while WrittenItems snapshots
 * the index, element 0 bytes and shown text so that CompareWritten can check a later list by bytes
 * and report both texts.
 */
#include "ConfigComparison.h"

#include "DataItem.h"
#include "DataItemList.h"
#include "ShownText.h"

bool IsCommandItem(const TDataItem& AItem) {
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
    for (int i = 0; i < ALeft.Count() && i < ARight.Count(); ++i) {
        const TDataItem& left = *ALeft.Items(i);
        if (!IsConfigurationItem(left))
            continue;
        // Positions past the end of a shorter APresent count as absent.
        if (APresent && (static_cast<size_t>(i) >= APresent->size() || !(*APresent)[static_cast<size_t>(i)]))
            continue;
        std::string a = ShownText(left);
        std::string b = ShownText(*ARight.Items(i));
        if (a != b)
            result.push_back({left.Title(), std::move(a), std::move(b)});
    }
    return result;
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
        // Only element 0 bytes decide; a null item at the index is skipped, and Left holds the
        // written text, Right the read-back.
        if (item && item->GetValueData(0) != w.Bytes)
            result.push_back({item->Title(), w.Shown, ShownText(*item)});
    }
    return result;
}
