/*
 * Owns the data items and links each item's OnUpdate to DoItemUpdate, which turns the sender into
 * its list position for OnItemUpdate; Add also registers the new item's block with the
 * communication thread.
 */
#include "DataItemList.h"

TDataItemList::~TDataItemList() {
    // The body runs before FItems is destroyed, so items that reach ComThread while they go get
    // none.
    FProject = nullptr;
    // Items may report while they go; nobody listens any more.
    OnItemUpdate = nullptr;
}

int TDataItemList::Add(std::unique_ptr<TDataItem> AItem) {
    if (!AItem)
        return -1;
    // The lambda captures this; it stays valid because the list owns every item that holds it.
    AItem->OnUpdate = [this](TDataItem* ASender, bool AAttribChanged, bool AValueUpdated,
                             bool AMinMaxUpdated) {
        DoItemUpdate(ASender, AAttribChanged, AValueUpdated, AMinMaxUpdated);
    };
    FItems.push_back(std::move(AItem));
    // Registered only once stored; the result is the new last position, e.g. 3 for a list that
    // held 3 items.
    FItems.back()->UpdateCollection();
    return Count() - 1;
}

TDataItem* TDataItemList::Items(int AIndex) const {
    return (AIndex >= 0 && AIndex < Count()) ? FItems[static_cast<size_t>(AIndex)].get() : nullptr;
}

int TDataItemList::IndexOf(const TDataItem* AItem) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem)
            return static_cast<int>(i);
    return -1;
}

void TDataItemList::DoItemUpdate(TDataItem* ASender, bool AAttribChanged, bool AValueUpdated,
                                 bool AMinMaxUpdated) {
    if (!OnItemUpdate)
        return;
    // An item that reports before it is stored, as during Add, gives -1 and raises no event.
    const int index = IndexOf(ASender);
    if (index >= 0)
        OnItemUpdate(this, index, AAttribChanged, AValueUpdated, AMinMaxUpdated);
}
