#pragma once
// TComCollectionList: one of a communication thread's two collection lists (read or write)
// together with the lock that guards the list and the contents of its collections.
//
// Threads: the public operations take the lock themselves and may be called from any thread
// (the user interface, normally). Lock(), At() and Collections() are for the owning thread's
// worker, which holds Lock() while it uses them.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ComCollection.h"

class TComCollectionList {
public:
    // An invalid index is ignored, or gives an empty text, 0 or no blocks.
    int Add(TComCollectionMode AMode, const TComThread* AThread);
    void Delete(int ACIndex);
    int Find(const std::string& AID) const;
    std::string ID(int ACIndex) const;
    void DataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize, const TDynBytes& AData);
    void DataFinalize(int ACIndex);
    void MergeAdjacent(int ACIndex);
    void Close(int ACIndex);
    int Count() const;
    int ItemCount(int ACIndex) const;
    TComCollectionItems Items(int ACIndex) const;

    std::mutex& Lock() const { return FLock; }
    // With Lock() held: the collection at ACIndex, nullptr for an invalid index.
    TComCollection* At(int ACIndex) const;
    // With Lock() held: the index of the collection with identity AID, -1 when none.
    int IndexOf(const std::string& AID) const;
    const std::vector<std::unique_ptr<TComCollection>>& Collections() const { return FCollections; }

private:
    mutable std::mutex FLock; // guards FCollections and the contents of every collection in it
    std::vector<std::unique_ptr<TComCollection>> FCollections;
};
