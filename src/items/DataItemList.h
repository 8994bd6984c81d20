#pragma once
// The program's data items in one owning list, bound to the communication thread of its
// project: items register their blocks in the read collection when added, delivered blocks are
// handed to every item, parameters are put into the write collection before a configuration
// write. Every item's change reaches the window through OnItemUpdate with the item's position.
// The list belongs to the user-interface thread; the thread's collection operations take their
// own locks, and blocks arrive here as copies.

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

    // Takes the item, points its OnUpdate at DoItemUpdate, registers its block in the read
    // collection (UpdateCollection) and returns its position; no item gives -1.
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

    // The project's communication thread; none without project or thread.
    TComThread* ComThread() const;

    // --- binding to the communication thread (DataItemBinding.cpp) ---
    // Hands a copy of one read block to every item in list order.
    void Distribute(const TComCollectionItem& AItem);
    // Read request: parameters take the next block that covers them; with AForceUpdate every
    // item reports its next delivery even when nothing changed.
    void TriggerRead(bool AForceUpdate);
    // Puts sample 0 of every parameter, in list order, into the write collection and finalises
    // it; closes it too when asked (the polling loop then writes it). Nothing without project,
    // thread or a write collection of that identity.
    void TriggerWrite(bool ACloseCollection);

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
