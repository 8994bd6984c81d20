/*
 * Items that have a map record get ItemView's text; any other item falls back to the text of its
 * element 0.
 */
#include "ShownText.h"

#include "DataItem.h"
#include "ItemView.h"
#include "VariableMap.h"

std::string ShownText(const TDataItem& AItem) {
    const TVariableRecord* record = FindRecord(AItem.Title());
    return record ? ItemView(AItem, *record).Text : AItem.GetValueAsText(0);
}
