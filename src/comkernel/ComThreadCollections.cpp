// The collection side of TComThread: the operations the user interface calls, and the worker's
// polling of read collections and writing of write collections.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Clock.h"
#include "ComKernelTexts.h"
#include "ComThread.h"

namespace {
// Three attempts per block: a single lost reply should not fail a whole configuration write.
constexpr int WriteAttempts = 3;
} // namespace

// ---------------------------------------------------------------- read collections

int TComThread::ReadCollectionAdd(TComCollectionMode AMode) {
    // Only the two read modes create a collection. Any other mode, cmWrite included, gives -1 and
    // creates nothing, so callers must check for a negative index.
    return AMode == cmRead || AMode == cmBufferedRead ? FReadCollections.Add(AMode, this) : -1;
}

void TComThread::ReadCollectionDelete(int ACIndex) { FReadCollections.Delete(ACIndex); }
int TComThread::ReadCollectionFind(const std::string& AID) const { return FReadCollections.Find(AID); }
std::string TComThread::ReadCollectionID(int ACIndex) const { return FReadCollections.ID(ACIndex); }

void TComThread::ReadCollectionDataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize,
                                       const TDynBytes& AData) {
    FReadCollections.DataAdd(ACIndex, AAddress, ADataSize, AData);
}

void TComThread::ReadCollectionMerge(int ACIndex) { FReadCollections.MergeAdjacent(ACIndex); }

int TComThread::ReadCollectionItemCount(int ACIndex) const { return FReadCollections.ItemCount(ACIndex); }
int TComThread::ReadCollectionCount() const { return FReadCollections.Count(); }
TComCollectionItems TComThread::ReadCollectionItems(int ACIndex) const { return FReadCollections.Items(ACIndex); }

// Takes the readings a block has gathered and empties the block. Data is cleared and DataCount set
// to 0 before anything else, so an unknown collection, an index out of range or a block with no
// readings returns an item with no data.
void TComThread::ReadCollectionGet(int ACIndex, int AIndex, TComCollectionItem& AItem) {
    AItem.Data.clear();
    AItem.DataCount = 0;
    // PollReadBlock holds this same lock while it stores readings, so a block is never copied
    // while a reading is being written into it.
    std::lock_guard<std::mutex> lock(FReadCollections.Lock());
    TComCollection* collection = FReadCollections.At(ACIndex);
    if (!collection || AIndex < 0 || AIndex >= collection->Count())
        return;
    TComCollectionItem& block = collection->Items()[static_cast<size_t>(AIndex)];
    if (block.DataCount <= 0)
        return;
    AItem.Address = block.Address;
    AItem.DataSize = block.DataSize;
    AItem.DataCount = block.DataCount;
    // At most DataCount readings of DataSize bytes are copied, and never more than Data holds. For
    // example, DataCount 3 and DataSize 4 with 16 bytes stored copies 12 bytes; a negative
    // DataSize counts as 0.
    const size_t bytes = std::min(block.Data.size(), static_cast<size_t>(block.DataCount) *
                                                         static_cast<size_t>(std::max(block.DataSize, 0)));
    AItem.Data.assign(block.Data.begin(), block.Data.begin() + static_cast<std::ptrdiff_t>(bytes));
    const size_t stamps = std::min(block.TimeStamps.size(), static_cast<size_t>(block.DataCount));
    AItem.TimeStamps.assign(block.TimeStamps.begin(), block.TimeStamps.begin() + static_cast<std::ptrdiff_t>(stamps));
    // Only the count is reset, not the buffer. In buffered mode the next reading is written at
    // offset 0 again, reusing the bytes already allocated.
    block.DataCount = 0;
}

// ---------------------------------------------------------------- write collections

int TComThread::WriteCollectionAdd(TComCollectionMode AMode) {
    // Only cmWrite creates a write collection; any other mode gives -1.
    return AMode == cmWrite ? FWriteCollections.Add(AMode, this) : -1;
}

void TComThread::WriteCollectionDelete(int ACIndex) { FWriteCollections.Delete(ACIndex); }
int TComThread::WriteCollectionFind(const std::string& AID) const { return FWriteCollections.Find(AID); }
std::string TComThread::WriteCollectionID(int ACIndex) const { return FWriteCollections.ID(ACIndex); }

void TComThread::WriteCollectionDataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize,
                                        const TDynBytes& AData) {
    FWriteCollections.DataAdd(ACIndex, AAddress, ADataSize, AData);
}

void TComThread::WriteCollectionDataFinalize(int ACIndex) { FWriteCollections.DataFinalize(ACIndex); }
// ServeWriteCollections writes only collections whose Closed() is true.
void TComThread::WriteCollectionClose(int ACIndex) { FWriteCollections.Close(ACIndex); }
int TComThread::WriteCollectionCount() const { return FWriteCollections.Count(); }
int TComThread::WriteCollectionItemCount(int ACIndex) const { return FWriteCollections.ItemCount(ACIndex); }
TComCollectionItems TComThread::WriteCollectionItems(int ACIndex) const { return FWriteCollections.Items(ACIndex); }

// ---------------------------------------------------------------- worker

void TComThread::PollReadBlock() {
    std::string collectionID;
    int blockIndex = -1;
    uint32_t address = 0;
    int32_t size = 0;
    double passDueMs = 0;
    {
        std::lock_guard<std::mutex> lock(FReadCollections.Lock());
        const auto& collections = FReadCollections.Collections();
        const int count = static_cast<int>(collections.size());
        for (int tried = 0; tried < count; ++tried) {
            // Moves to the collection after the one served last and wraps to 0. With 3 collections
            // and the index at 2, the next is 0; a negative index also starts at 0. Each read
            // collection therefore gets one block per turn.
            FCollectionsReadIndex = (FCollectionsReadIndex < 0 || FCollectionsReadIndex + 1 >= count)
                                        ? 0
                                        : FCollectionsReadIndex + 1;
            TComCollection& collection = *collections[static_cast<size_t>(FCollectionsReadIndex)];
            if (collection.Mode() == cmWrite || collection.Count() == 0)
                continue;
            // The block count can change between calls, so a read index that no longer fits
            // restarts the pass at block 0.
            if (collection.ReadIndex() < 0 || collection.ReadIndex() >= collection.Count())
                collection.SetReadIndex(0);
            blockIndex = collection.ReadIndex();
            // A pass begins at block 0, and only there is the refresh interval checked. Example:
            // interval 500 and a pass started at 1000 ms. A call at 1200 ms records 1500 as the
            // due time and stops the search, so no other collection is tried on this call. An
            // interval of 0 or less never waits.
            if (blockIndex == 0) {
                const double now = MonotonicMs();
                const int32_t interval = FRefreshInterval.load();
                if (interval > 0 && now - collection.PassStartMs() < interval) {
                    passDueMs = collection.PassStartMs() + interval;
                    break;
                }
                collection.SetPassStartMs(now);
            }
            const TComCollectionItem& block = collection.Items()[static_cast<size_t>(blockIndex)];
            // The identity is copied so the collection can be found again after the unlocked read,
            // even if its index has changed.
            collectionID = collection.ID();
            address = block.Address;
            size = std::max(block.DataSize, 0);
            break;
        }
    }
    if (passDueMs > 0) {
        // The collection's pass is not due yet: the link stays quiet until then.
        WaitForPass(static_cast<int>(std::ceil(passDueMs - MonotonicMs())));
        return;
    }
    if (blockIndex < 0) {
        // Nothing to watch: one byte at address 0 keeps the connection state current.
        TDynBytes keepAlive(1);
        ProtocolRead(0, keepAlive);
        return;
    }
    FCollectionData.assign(static_cast<size_t>(size), 0);
    // A retry is counted when the last read failed at this same address, meaning the same block is
    // being read again.
    if (FReadFailed && FFailedAddress == address)
        FLinkStatistics.AddRetry();
    // A failed read leaves the block as it was; it is read again on its collection's next turn.
    FReadFailed = !ProtocolRead(address, FCollectionData);
    // The address is stored whatever the outcome, so the next call can tell a repeat from a new
    // block.
    FFailedAddress = address;
    if (FReadFailed)
        return;
    const double now = PreciseNow();
    std::lock_guard<std::mutex> lock(FReadCollections.Lock());
    // The collection is looked up again by identity because the user-interface thread may have
    // deleted or moved it while the lock was free. If it is gone, the reading is dropped.
    TComCollection* found = FReadCollections.At(FReadCollections.IndexOf(collectionID));
    if (!found)
        return;
    TComCollection& collection = *found;
    // The reading is stored only if the same slot still holds a block with the same address and
    // size; otherwise the bytes would belong to a different block.
    if (blockIndex != collection.ReadIndex() || blockIndex >= collection.Count())
        return;
    TComCollectionItem& block = collection.Items()[static_cast<size_t>(blockIndex)];
    if (block.Address != address || block.DataSize != size)
        return;
    // cmRead always writes slot 0, so DataCount ends at 1. cmBufferedRead appends: with DataCount
    // 2 and size 4, the reading goes to bytes 8 to 11 and DataCount becomes 3. Data keeps growing
    // until ReadCollectionGet resets the count.
    const size_t reading = collection.Mode() == cmBufferedRead ? static_cast<size_t>(std::max(block.DataCount, 0)) : 0;
    const size_t bytes = static_cast<size_t>(size);
    block.DataCount = static_cast<int32_t>(reading + 1);
    if (block.Data.size() < (reading + 1) * bytes)
        block.Data.resize((reading + 1) * bytes, 0);
    if (bytes > 0)
        std::memcpy(block.Data.data() + reading * bytes, FCollectionData.data(), bytes);
    if (block.TimeStamps.size() < reading + 1)
        block.TimeStamps.resize(reading + 1, 0.0);
    block.TimeStamps[reading] = now;
    // After the last block the index equals Count. On the collection's next turn it is reset to 0,
    // which starts a new pass and its interval check.
    collection.SetReadIndex(blockIndex + 1);
    if (blockIndex + 1 >= collection.Count())
        CollectionPassed(collectionID);
}

// Adds the collection to the passed list, once only even if reported twice. When every non-empty
// read collection is on the list, the time since FPassStartMs is recorded as one refresh pass and
// the list starts over.
void TComThread::CollectionPassed(const std::string& AID) {
    // Called under the read-collection lock.
    if (std::find(FPassedCollections.begin(), FPassedCollections.end(), AID) == FPassedCollections.end())
        FPassedCollections.push_back(AID);
    // Returns at the first non-empty read collection that has not finished its pass yet.
    for (const auto& collection : FReadCollections.Collections()) {
        if (collection->Mode() == cmWrite || collection->Count() == 0)
            continue;
        if (std::find(FPassedCollections.begin(), FPassedCollections.end(), collection->ID()) ==
            FPassedCollections.end())
            return;
    }
    const double now = MonotonicMs();
    // The first pass after a connect began wherever the read indices stood: not a whole pass.
    if (FPassStartMs >= 0)
        FLinkStatistics.AddRefreshPass(now - FPassStartMs);
    FPassStartMs = now;
    FPassedCollections.clear();
}

// Writes each block's bytes at its address with up to WriteAttempts tries, counting each retry. It
// stops at the first block that fails every try, so later blocks are not written. Returns true
// when all writable blocks succeed, including when a collection has none.
bool TComThread::WriteBlocks(const TComCollection& ACollection) {
    for (const TComCollectionItem& block : ACollection.Items()) {
        // Emptied blocks, and blocks that never received bytes, have nothing to write.
        if (block.DataSize <= 0 || block.DataCount <= 0 || static_cast<int64_t>(block.Data.size()) < block.DataSize)
            continue;
        // Only the first DataSize bytes, one reading's worth, are sent even when Data holds more.
        const TDynBytes data(block.Data.begin(), block.Data.begin() + block.DataSize);
        bool written = false;
        for (int attempt = 0; attempt < WriteAttempts && !written; ++attempt) {
            if (attempt > 0)
                FLinkStatistics.AddRetry();
            written = ProtocolWrite(block.Address, data, true);
        }
        if (!written)
            return false;
    }
    return true;
}

// Writes at most one collection per call: the first closed, non-empty write collection in list
// order. Only success is reported here.
void TComThread::ServeWriteCollections() {
    bool served = false;
    bool ok = false;
    // The write runs under the write-collection lock; its events wait until the lock is released,
    // since the user-interface thread may be blocked on that lock.
    HoldEvents();
    {
        std::lock_guard<std::mutex> lock(FWriteCollections.Lock());
        for (const auto& collection : FWriteCollections.Collections()) {
            if (collection->Mode() != cmWrite || !collection->Closed() || collection->Count() == 0)
                continue;
            ok = WriteBlocks(*collection);
            // The collection is cleared even after a failed write, so it is not attempted again on
            // later calls.
            collection->Clear();
            served = true;
            break;
        }
    }
    ReleaseEvents();
    if (served && ok)
        ReportError(lgInfo, MsgKernelCollectionWritten.Get());
}

// Writes the collection at ACIndex straight away, whatever its mode or Closed() state, then clears
// it. An unknown index counts as a failure and reports the failure text.
bool TComThread::WriteCollection(int ACIndex) {
    bool ok = false;
    HoldEvents();
    {
        std::lock_guard<std::mutex> lock(FWriteCollections.Lock());
        if (TComCollection* collection = FWriteCollections.At(ACIndex)) {
            ok = WriteBlocks(*collection);
            collection->Clear();
        }
    }
    ReleaseEvents();
    if (ok)
        ReportError(lgInfo, MsgKernelCollectionWritten.Get());
    else
        ReportError(lgError, MsgKernelCollectionFailed.Get());
    return ok;
}
