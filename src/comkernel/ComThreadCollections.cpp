// The collection side of TComThread: the operations the user interface calls, and the worker's
// polling of read collections and writing of write collections.
#include <algorithm>
#include <cstring>

#include "Clock.h"
#include "ComKernelTexts.h"
#include "ComThread.h"

namespace {
// Three attempts per block: a single lost reply should not fail a whole configuration write.
constexpr int WriteAttempts = 3;

template <class TList>
TComCollection* At(const TList& AList, int AIndex) {
    if (AIndex < 0 || AIndex >= static_cast<int>(AList.size()))
        return nullptr;
    return AList[static_cast<size_t>(AIndex)].get();
}

template <class TList>
int FindID(const TList& AList, const std::string& AID) {
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i]->ID() == AID)
            return static_cast<int>(i);
    return -1;
}
} // namespace

TComCollection* TComThread::ReadCollection(int ACIndex) const { return At(FReadCollections, ACIndex); }
TComCollection* TComThread::WriteCollectionAt(int ACIndex) const { return At(FWriteCollections, ACIndex); }

// ---------------------------------------------------------------- read collections

int TComThread::ReadCollectionAdd(TComCollectionMode AMode) {
    if (AMode != cmRead && AMode != cmBufferedRead)
        return -1;
    std::lock_guard<std::mutex> lock(FReadColSync);
    FReadCollections.push_back(std::make_unique<TComCollection>(AMode, this));
    return static_cast<int>(FReadCollections.size()) - 1;
}

void TComThread::ReadCollectionDelete(int ACIndex) {
    std::lock_guard<std::mutex> lock(FReadColSync);
    if (ReadCollection(ACIndex))
        FReadCollections.erase(FReadCollections.begin() + ACIndex);
}

int TComThread::ReadCollectionFind(const std::string& AID) const {
    std::lock_guard<std::mutex> lock(FReadColSync);
    return FindID(FReadCollections, AID);
}

std::string TComThread::ReadCollectionID(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FReadColSync);
    const TComCollection* collection = ReadCollection(ACIndex);
    return collection ? collection->ID() : std::string();
}

void TComThread::ReadCollectionDataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize,
                                       const TDynBytes& AData) {
    std::lock_guard<std::mutex> lock(FReadColSync);
    if (TComCollection* collection = ReadCollection(ACIndex))
        collection->DataAdd(AAddress, ADataSize, AData);
}

int TComThread::ReadCollectionItemCount(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FReadColSync);
    const TComCollection* collection = ReadCollection(ACIndex);
    return collection ? collection->Count() : 0;
}

void TComThread::ReadCollectionGet(int ACIndex, int AIndex, TComCollectionItem& AItem) {
    AItem.Data.clear();
    AItem.DataCount = 0;
    std::lock_guard<std::mutex> lock(FReadColSync);
    TComCollection* collection = ReadCollection(ACIndex);
    if (!collection || AIndex < 0 || AIndex >= collection->Count())
        return;
    TComCollectionItem& block = collection->Items()[static_cast<size_t>(AIndex)];
    if (block.DataCount <= 0)
        return;
    AItem.Address = block.Address;
    AItem.DataSize = block.DataSize;
    AItem.DataCount = block.DataCount;
    const size_t bytes = std::min(block.Data.size(), static_cast<size_t>(block.DataCount) *
                                                         static_cast<size_t>(std::max(block.DataSize, 0)));
    AItem.Data.assign(block.Data.begin(), block.Data.begin() + static_cast<std::ptrdiff_t>(bytes));
    const size_t stamps = std::min(block.TimeStamps.size(), static_cast<size_t>(block.DataCount));
    AItem.TimeStamps.assign(block.TimeStamps.begin(), block.TimeStamps.begin() + static_cast<std::ptrdiff_t>(stamps));
    block.DataCount = 0;
}

int TComThread::ReadCollectionCount() const {
    std::lock_guard<std::mutex> lock(FReadColSync);
    return static_cast<int>(FReadCollections.size());
}

TComCollectionItems TComThread::ReadCollectionItems(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FReadColSync);
    const TComCollection* collection = ReadCollection(ACIndex);
    return collection ? collection->Items() : TComCollectionItems();
}

// ---------------------------------------------------------------- write collections

int TComThread::WriteCollectionAdd(TComCollectionMode AMode) {
    if (AMode != cmWrite)
        return -1;
    std::lock_guard<std::mutex> lock(FWriteColSync);
    FWriteCollections.push_back(std::make_unique<TComCollection>(AMode, this));
    return static_cast<int>(FWriteCollections.size()) - 1;
}

void TComThread::WriteCollectionDelete(int ACIndex) {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    if (WriteCollectionAt(ACIndex))
        FWriteCollections.erase(FWriteCollections.begin() + ACIndex);
}

int TComThread::WriteCollectionFind(const std::string& AID) const {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    return FindID(FWriteCollections, AID);
}

std::string TComThread::WriteCollectionID(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    const TComCollection* collection = WriteCollectionAt(ACIndex);
    return collection ? collection->ID() : std::string();
}

void TComThread::WriteCollectionDataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize,
                                        const TDynBytes& AData) {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    if (TComCollection* collection = WriteCollectionAt(ACIndex))
        collection->DataAdd(AAddress, ADataSize, AData);
}

void TComThread::WriteCollectionDataFinalize(int ACIndex) {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    if (TComCollection* collection = WriteCollectionAt(ACIndex))
        collection->DataFinalize();
}

void TComThread::WriteCollectionClose(int ACIndex) {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    if (TComCollection* collection = WriteCollectionAt(ACIndex))
        collection->SetClosed(true);
}

int TComThread::WriteCollectionCount() const {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    return static_cast<int>(FWriteCollections.size());
}

int TComThread::WriteCollectionItemCount(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    const TComCollection* collection = WriteCollectionAt(ACIndex);
    return collection ? collection->Count() : 0;
}

TComCollectionItems TComThread::WriteCollectionItems(int ACIndex) const {
    std::lock_guard<std::mutex> lock(FWriteColSync);
    const TComCollection* collection = WriteCollectionAt(ACIndex);
    return collection ? collection->Items() : TComCollectionItems();
}

// ---------------------------------------------------------------- worker

void TComThread::PollReadBlock() {
    std::string collectionID;
    int blockIndex = -1;
    uint32_t address = 0;
    int32_t size = 0;
    {
        std::lock_guard<std::mutex> lock(FReadColSync);
        const int count = static_cast<int>(FReadCollections.size());
        for (int tried = 0; tried < count; ++tried) {
            FCollectionsReadIndex = (FCollectionsReadIndex < 0 || FCollectionsReadIndex + 1 >= count)
                                        ? 0
                                        : FCollectionsReadIndex + 1;
            TComCollection& collection = *FReadCollections[static_cast<size_t>(FCollectionsReadIndex)];
            if (collection.Mode() == cmWrite || collection.Count() == 0)
                continue;
            if (collection.ReadIndex() < 0 || collection.ReadIndex() >= collection.Count())
                collection.SetReadIndex(0);
            blockIndex = collection.ReadIndex();
            const TComCollectionItem& block = collection.Items()[static_cast<size_t>(blockIndex)];
            collectionID = collection.ID();
            address = block.Address;
            size = std::max(block.DataSize, 0);
            break;
        }
    }
    if (blockIndex < 0) {
        // Nothing to watch: one byte at address 0 keeps the connection state current.
        TDynBytes keepAlive(1);
        ProtocolRead(0, keepAlive);
        return;
    }
    FCollectionData.assign(static_cast<size_t>(size), 0);
    // A failed read leaves the block as it was; it is read again on its collection's next turn.
    if (!ProtocolRead(address, FCollectionData))
        return;
    const double now = PreciseNow();
    std::lock_guard<std::mutex> lock(FReadColSync);
    const int index = FindID(FReadCollections, collectionID);
    if (index < 0)
        return;
    TComCollection& collection = *FReadCollections[static_cast<size_t>(index)];
    if (blockIndex != collection.ReadIndex() || blockIndex >= collection.Count())
        return;
    TComCollectionItem& block = collection.Items()[static_cast<size_t>(blockIndex)];
    if (block.Address != address || block.DataSize != size)
        return;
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
    collection.SetReadIndex(blockIndex + 1);
}

bool TComThread::WriteBlocks(const TComCollection& ACollection) {
    for (const TComCollectionItem& block : ACollection.Items()) {
        // Emptied blocks, and blocks that never received bytes, have nothing to write.
        if (block.DataSize <= 0 || block.DataCount <= 0 || static_cast<int64_t>(block.Data.size()) < block.DataSize)
            continue;
        const TDynBytes data(block.Data.begin(), block.Data.begin() + block.DataSize);
        bool written = false;
        for (int attempt = 0; attempt < WriteAttempts && !written; ++attempt)
            written = ProtocolWrite(block.Address, data, true);
        if (!written)
            return false;
    }
    return true;
}

void TComThread::ServeWriteCollections() {
    bool served = false;
    bool ok = false;
    // The write runs under the write-collection lock; its events wait until the lock is released,
    // since the user-interface thread may be blocked on that lock.
    HoldEvents();
    {
        std::lock_guard<std::mutex> lock(FWriteColSync);
        for (const auto& collection : FWriteCollections) {
            if (collection->Mode() != cmWrite || !collection->Closed() || collection->Count() == 0)
                continue;
            ok = WriteBlocks(*collection);
            collection->Clear();
            served = true;
            break;
        }
    }
    ReleaseEvents();
    if (served && ok)
        ReportError(lgInfo, MsgKernelCollectionWritten.Get());
}

bool TComThread::WriteCollection(int ACIndex) {
    bool ok = false;
    HoldEvents();
    {
        std::lock_guard<std::mutex> lock(FWriteColSync);
        if (TComCollection* collection = WriteCollectionAt(ACIndex)) {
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
