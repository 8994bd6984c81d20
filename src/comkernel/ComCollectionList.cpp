/*
 * Holds a thread's collections as owned pointers behind one mutex. Each public operation locks,
 * looks the collection up through At and forwards to it, so callers outside the worker never touch
 * a collection unlocked. Delete shifts later indices down, so an index holds only until the next
 * Add or Delete; ID and Find give a lasting identity.
 */
#include "ComCollectionList.h"

// Takes no lock itself: the public operations call it with FLock held, and the worker calls it
// under Lock().
TComCollection* TComCollectionList::At(int ACIndex) const {
    if (ACIndex < 0 || ACIndex >= static_cast<int>(FCollections.size()))
        return nullptr;
    return FCollections[static_cast<size_t>(ACIndex)].get();
}

// Linear search; the first collection with that identity wins.
int TComCollectionList::IndexOf(const std::string& AID) const {
    for (size_t i = 0; i < FCollections.size(); ++i)
        if (FCollections[i]->ID() == AID)
            return static_cast<int>(i);
    return -1;
}

int TComCollectionList::Add(TComCollectionMode AMode, const TComThread* AThread) {
    std::lock_guard<std::mutex> lock(FLock);
    FCollections.push_back(std::make_unique<TComCollection>(AMode, AThread));
    // The new collection is always last, so its index is the old count.
    return static_cast<int>(FCollections.size()) - 1;
}

void TComCollectionList::Delete(int ACIndex) {
    std::lock_guard<std::mutex> lock(FLock);
    // Every later collection moves down one index.
    if (At(ACIndex))
        FCollections.erase(FCollections.begin() + ACIndex);
}

int TComCollectionList::Find(const std::string& AID) const {
    std::lock_guard<std::mutex> lock(FLock);
    return IndexOf(AID);
}

std::string TComCollectionList::ID(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FLock);
    const TComCollection* collection = At(ACIndex);
    return collection ? collection->ID() : std::string();
}

void TComCollectionList::DataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize, const TDynBytes& AData) {
    std::lock_guard<std::mutex> lock(FLock);
    if (TComCollection* collection = At(ACIndex))
        collection->DataAdd(AAddress, ADataSize, AData);
}

void TComCollectionList::DataFinalize(int ACIndex) {
    std::lock_guard<std::mutex> lock(FLock);
    if (TComCollection* collection = At(ACIndex))
        collection->DataFinalize();
}

void TComCollectionList::MergeAdjacent(int ACIndex) {
    std::lock_guard<std::mutex> lock(FLock);
    if (TComCollection* collection = At(ACIndex))
        collection->MergeAdjacent();
}

void TComCollectionList::Close(int ACIndex) {
    std::lock_guard<std::mutex> lock(FLock);
    if (TComCollection* collection = At(ACIndex))
        collection->SetClosed(true);
}

int TComCollectionList::Count() const {
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<int>(FCollections.size());
}

int TComCollectionList::ItemCount(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FLock);
    const TComCollection* collection = At(ACIndex);
    return collection ? collection->Count() : 0;
}

// Returns a copy made under the lock, so the caller can read it after the lock is released.
TComCollectionItems TComCollectionList::Items(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FLock);
    const TComCollection* collection = At(ACIndex);
    return collection ? collection->Items() : TComCollectionItems();
}
