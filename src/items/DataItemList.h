#pragma once
// The program's data items in one owning list. Every item's change reaches the window through
// OnItemUpdate with the item's position. The list belongs to the user-interface thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataItem.h"

class TDataItemList;
class TProject;

using TDataItemListUpdateEvent = std::function<void(TDataItemList* Sender, int Index, bool AttribChanged,
                                                    bool ValueUpdated, bool MinMaxUpdated)>;

class TDataItemList {
public:
    TDataItemList() = default;
    ~TDataItemList();
    TDataItemList(const TDataItemList&) = delete;
    TDataItemList& operator=(const TDataItemList&) = delete;

    // Takes the item, points its OnUpdate at DoItemUpdate and returns its position; no item
    // gives -1.
    int Add(std::unique_ptr<TDataItem> AItem);
    int Count() const { return static_cast<int>(FItems.size()); }
    // The item at AIndex; none outside the list.
    TDataItem* Items(int AIndex) const;
    // Position of AItem, -1 when it is not in the list.
    int IndexOf(const TDataItem* AItem) const;

    // The project links the list to its communication thread; not owned, none until the
    // program attaches one.
    TProject* Project() const { return FProject; }
    void SetProject(TProject* AProject) { FProject = AProject; }
    // Identities of the read collection the items register in and of the write collection the
    // parameters are written through.
    const std::string& ReadCollectionID() const { return FReadCollectionID; }
    void SetReadCollectionID(const std::string& AID) { FReadCollectionID = AID; }
    const std::string& WriteCollectionID() const { return FWriteCollectionID; }
    void SetWriteCollectionID(const std::string& AID) { FWriteCollectionID = AID; }

    // Forwards an item's change as OnItemUpdate when a handler is set and the item is listed.
    void DoItemUpdate(TDataItem* ASender, bool AAttribChanged, bool AValueUpdated, bool AMinMaxUpdated);

    // May be unset for a while to change many items without redrawing.
    TDataItemListUpdateEvent OnItemUpdate;

private:
    TProject* FProject = nullptr;
    std::string FReadCollectionID;
    std::string FWriteCollectionID;
    std::vector<std::unique_ptr<TDataItem>> FItems;
};
