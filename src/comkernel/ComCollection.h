#pragma once
// TComCollection: a list of device address blocks that a communication thread reads (read
// collections) or writes (write collections) for the user interface.
//
// Threads: a collection is owned by its TComThread and is only touched under that thread's
// lock for the list it belongs to (read or write collections). The collection itself takes no
// lock; use the TComThread collection operations from outside, never the collection directly.

#include <cstdint>
#include <string>
#include <vector>

#include "Base.h"
#include "ComTypes.h"

using TComCollectionItems = std::vector<TComCollectionItem>;

class TComCollection {
public:
    // AThread supplies the merge parameters; without one the process-wide defaults apply.
    TComCollection(TComCollectionMode AMode, const TComThread* AThread);

    // Removes every block, rewinds the read index and reopens a closed collection.
    void Clear();
    void ItemAdd(uint32_t AAddress, int32_t ADataSize);
    // Moves block AIndex to [AAddress, AAddress + ADataSize); every reading keeps its bytes at
    // their device addresses, new bytes are zero.
    void ItemSet(int AIndex, uint32_t AAddress, int32_t ADataSize);
    // Copies AData into reading 0 of block AIndex at AAddress.Value. Copies only when the whole
    // of AData lies inside the block. A bit address copies bit Offset of each 1-, 2- or 4-byte
    // element and leaves the other bits of the block alone.
    void DataSet(int AIndex, const TAddress& AAddress, const TDynBytes& AData);
    // Adds the block [AAddress.Value, +ADataSize), merged into a neighbour where the merge rule
    // allows, and sets AData into it. Blocks of no size are ignored.
    void DataAdd(const TAddress& AAddress, int32_t ADataSize, const TDynBytes& AData);
    // Merges the blocks among themselves; merged-away blocks stay as empty blocks at 0.
    void DataFinalize();
    // Joins blocks that touch or overlap (never across a gap) while the joined block stays
    // shorter than the merge bound, so that a read collection built block by block is read in
    // fewer exchanges; blocks end up in address order, empty ones dropped, the read index at 0.
    void MergeAdjacent();

    bool Closed() const { return FClosed; }
    void SetClosed(bool AValue) { FClosed = AValue; }
    const std::string& ID() const { return FID; }
    TComCollectionMode Mode() const { return FMode; }
    const TComCollectionItems& Items() const { return FItems; }
    TComCollectionItems& Items() { return FItems; }
    int Count() const { return static_cast<int>(FItems.size()); }
    int ReadIndex() const { return FReadIndex; }
    void SetReadIndex(int AValue) { FReadIndex = AValue; }
    // When the worker last started a pass over the blocks (monotonic ms).
    double PassStartMs() const { return FPassStartMs; }
    void SetPassStartMs(double AValue) { FPassStartMs = AValue; }

private:
    bool ValidIndex(int AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    // Bytes between blocks that a merge may bridge; never for write collections.
    int32_t FillIn() const;
    int32_t MaxSize() const;

    bool FClosed = false;
    std::string FID;
    TComCollectionItems FItems;
    TComCollectionMode FMode;
    int FReadIndex = 0;
    double FPassStartMs = -1e12;
    const TComThread* FThread;
};
