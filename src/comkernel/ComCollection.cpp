/*
 * Keeps one collection's device address blocks with their byte buffers, and grows and joins them
 * as requests arrive. DataAdd either widens the first block within fill-in distance or appends a
 * new one, then copies the bytes in with DataSet. DataFinalize and MergeAdjacent later join blocks
 * among themselves. ItemSet is the one step that moves or resizes a block, so each stored byte
 * keeps its device address. Merge limits come from the owning thread when there is one, else from
 * CommunicationOptions().
 */
#include "ComCollection.h"

#include <algorithm>
#include <cstring>

#include "ComThread.h"
#include "Guid.h"

TComCollection::TComCollection(TComCollectionMode AMode, const TComThread* AThread)
    : FID(NewID()), FMode(AMode), FThread(AThread) {}

// Write collections get 0, so only blocks that touch or overlap are joined, and no bytes from a
// gap become part of a write block.
int32_t TComCollection::FillIn() const {
    if (FMode == cmWrite)
        return 0;
    return FThread ? FThread->DataFillIn() : CommunicationOptions().DataFillIn;
}

int32_t TComCollection::MaxSize() const {
    return FThread ? FThread->MaxCollectionSize() : CommunicationOptions().MaxCollectionSize;
}

void TComCollection::Clear() {
    FItems.clear();
    FReadIndex = 0;
    FClosed = false;
}

void TComCollection::ItemAdd(uint32_t AAddress, int32_t ADataSize) {
    TComCollectionItem item;
    item.Address = AAddress;
    item.DataSize = ADataSize;
    FItems.push_back(std::move(item));
}

void TComCollection::ItemSet(int AIndex, uint32_t AAddress, int32_t ADataSize) {
    if (!ValidIndex(AIndex))
        return;
    TComCollectionItem& item = FItems[static_cast<size_t>(AIndex)];
    // Negative sizes count as 0; a new size of 0 leaves the buffer empty.
    const int64_t newSize = std::max<int32_t>(ADataSize, 0);
    const int64_t oldSize = std::max<int32_t>(item.DataSize, 0);
    if (!item.Data.empty()) {
        // Rebuild every reading so that each byte keeps its device address; a buffered block
        // holds several readings one after another.
        const int64_t readings = oldSize > 0 ? (static_cast<int64_t>(item.Data.size()) + oldSize - 1) / oldSize : 1;
        TDynBytes data(static_cast<size_t>(readings * newSize), 0);
        // The shift is how far the old start lies past the new one. Moving [100, 104) to [96, 104)
        // gives shift 4, so old byte k lands at k + 4 in each 8-byte reading. Bytes that fall
        // outside the new size are dropped.
        const int64_t shift = static_cast<int64_t>(item.Address) - static_cast<int64_t>(AAddress);
        for (int64_t r = 0; r < readings; ++r) {
            for (int64_t k = 0; k < oldSize; ++k) {
                const int64_t from = r * oldSize + k;
                const int64_t to = k + shift;
                if (from >= static_cast<int64_t>(item.Data.size()))
                    break;
                if (to >= 0 && to < newSize)
                    data[static_cast<size_t>(r * newSize + to)] = item.Data[static_cast<size_t>(from)];
            }
        }
        item.Data = std::move(data);
    }
    item.Address = AAddress;
    item.DataSize = static_cast<int32_t>(newSize);
}

void TComCollection::DataSet(int AIndex, const TAddress& AAddress, const TDynBytes& AData) {
    if (!ValidIndex(AIndex) || AData.empty())
        return;
    TComCollectionItem& item = FItems[static_cast<size_t>(AIndex)];
    const int64_t size = item.DataSize;
    const int64_t count = static_cast<int64_t>(AData.size());
    // Example: for a block at 100 of size 8, 4 bytes at 104 give offset 4 and fit, while 4 bytes
    // at 106 would end at 10 and are refused.
    const int64_t offset = static_cast<int64_t>(AAddress.Value) - static_cast<int64_t>(item.Address);
    // The whole of the data must lie inside the block: an address at the block's very end would
    // otherwise write past it.
    if (count > size || offset < 0 || offset + count > size)
        return;
    // The first data makes the block hold one reading with a zero time stamp.
    if (item.Data.empty()) {
        item.DataCount = 1;
        item.TimeStamps.assign(1, 0.0);
    }
    if (static_cast<int64_t>(item.Data.size()) < size)
        item.Data.resize(static_cast<size_t>(size), 0);
    uint8_t* target = item.Data.data() + offset;
    const int bit = AAddress.Offset;
    // An Offset of 32 or more means a byte address, and the bytes are copied whole.
    if (bit >= 32) {
        std::memcpy(target, AData.data(), AData.size());
        return;
    }
    // Example: Offset 10 gives 2-byte elements, byte 1 of each and mask 0x04, so 4 bytes of data
    // change bit 2 of bytes 1 and 3. Trailing bytes that do not fill an element are skipped.
    const int element = bit <= 7 ? 1 : (bit <= 15 ? 2 : 4);
    const int byteInElement = bit / 8;
    const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    for (int64_t e = 0; e + element <= count; e += element) {
        uint8_t& b = target[e + byteInElement];
        b = static_cast<uint8_t>((b & ~mask) | (AData[static_cast<size_t>(e + byteInElement)] & mask));
    }
}

void TComCollection::DataAdd(const TAddress& AAddress, int32_t ADataSize, const TDynBytes& AData) {
    if (ADataSize <= 0)
        return;
    const int64_t fillIn = FillIn();
    const int64_t maxSize = MaxSize();
    const int64_t a = AAddress.Value;
    const int64_t e = a + ADataSize;
    // The first block that comes within fillIn bytes of [a, e) is widened. With fillIn 4, block
    // [100, 108) and new [110, 114) are 2 bytes apart and become [100, 114) if 14 is below
    // maxSize. Only that block grows, so it may now overlap others until DataFinalize.
    for (int i = 0; i < Count(); ++i) {
        const TComCollectionItem& item = FItems[static_cast<size_t>(i)];
        const int64_t b = item.Address;
        const int64_t be = b + item.DataSize;
        if (b - fillIn > e || be + fillIn < a)
            continue;
        const int64_t start = std::min(a, b);
        const int64_t length = std::max(e, be) - start;
        if (length < maxSize) {
            ItemSet(i, static_cast<uint32_t>(start), static_cast<int32_t>(length));
            DataSet(i, AAddress, AData);
            return;
        }
    }
    // No block could take the range, so a new block at the end holds the data.
    ItemAdd(AAddress.Value, ADataSize);
    DataSet(Count() - 1, AAddress, AData);
}

void TComCollection::MergeAdjacent() {
    const int64_t maxSize = MaxSize();
    TComCollectionItems blocks;
    // Blocks of no size, such as those DataFinalize emptied, are dropped here; stable_sort keeps
    // blocks with equal addresses in their order.
    for (TComCollectionItem& item : FItems)
        if (item.DataSize > 0)
            blocks.push_back(std::move(item));
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const TComCollectionItem& A, const TComCollectionItem& B) { return A.Address < B.Address; });
    FItems.clear();
    for (TComCollectionItem& block : blocks) {
        if (!FItems.empty()) {
            const int last = Count() - 1;
            const TComCollectionItem& prev = FItems.back();
            const int64_t start = prev.Address;
            const int64_t end = std::max<int64_t>(start + prev.DataSize, int64_t(block.Address) + block.DataSize);
            // Joins only when the block starts at or before the previous block's end (no fill-in)
            // and the result stays below maxSize.
            if (int64_t(block.Address) <= start + prev.DataSize && end - start < maxSize) {
                ItemSet(last, static_cast<uint32_t>(start), static_cast<int32_t>(end - start));
                TComCollectionItem& target = FItems.back();
                // Reading 0 is copied over the widened block, so where the two overlap the later
                // block's bytes win. A block without a full reading adds only its range.
                if (block.DataCount > 0 && static_cast<int64_t>(block.Data.size()) >= block.DataSize) {
                    if (target.Data.empty()) {
                        target.DataCount = 1;
                        target.TimeStamps.assign(1, 0.0);
                    }
                    if (static_cast<int64_t>(target.Data.size()) < target.DataSize)
                        target.Data.resize(static_cast<size_t>(target.DataSize), 0);
                    std::memcpy(target.Data.data() + (int64_t(block.Address) - start), block.Data.data(),
                                static_cast<size_t>(block.DataSize));
                }
                continue;
            }
        }
        FItems.push_back(std::move(block));
    }
    // Indices changed, so reading starts again from the first block.
    FReadIndex = 0;
}

void TComCollection::DataFinalize() {
    const int64_t fillIn = FillIn();
    const int64_t maxSize = MaxSize();
    int i = 0;
    while (i < Count()) {
        if (FItems[static_cast<size_t>(i)].DataSize <= 0) {
            ++i;
            continue;
        }
        int64_t start = FItems[static_cast<size_t>(i)].Address;
        int64_t end = start + FItems[static_cast<size_t>(i)].DataSize;
        bool merged = false;
        for (int j = i + 1; j < Count(); ++j) {
            TComCollectionItem& other = FItems[static_cast<size_t>(j)];
            if (other.DataSize <= 0)
                continue;
            const int64_t otherStart = other.Address;
            const int64_t otherEnd = otherStart + other.DataSize;
            if (otherEnd < start - fillIn || end + fillIn < otherStart)
                continue;
            // The range stays widened even when refused, so one refusal ends this pass's merging.
            start = std::min(start, otherStart);
            end = std::max(end, otherEnd);
            if (end - start >= maxSize)
                continue;
            ItemSet(i, static_cast<uint32_t>(start), static_cast<int32_t>(end - start));
            TComCollectionItem& target = FItems[static_cast<size_t>(i)];
            if (other.DataCount > 0 && static_cast<int64_t>(other.Data.size()) >= other.DataSize) {
                if (target.Data.empty()) {
                    target.DataCount = 1;
                    target.TimeStamps.assign(1, 0.0);
                }
                if (static_cast<int64_t>(target.Data.size()) < target.DataSize)
                    target.Data.resize(static_cast<size_t>(target.DataSize), 0);
                std::memcpy(target.Data.data() + (otherStart - start), other.Data.data(),
                            static_cast<size_t>(other.DataSize));
            }
            // The absorbed block becomes a block of no size at 0, which ItemSet also empties of
            // data. Later passes and MergeAdjacent skip it.
            ItemSet(j, 0, 0);
            merged = true;
        }
        // After a merge, block i is scanned again, since its wider range may now reach blocks
        // passed over earlier. It moves on only after a pass without a merge.
        if (!merged)
            ++i;
    }
}
