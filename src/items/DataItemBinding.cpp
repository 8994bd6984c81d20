// How items and their list reach the communication thread: registering blocks for polling,
// taking delivered blocks, sending single values and filling the write collection.
#include <algorithm>
#include <cstring>

#include "ComThread.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "Project.h"

// --- TDataItem ---

TComThread* TDataItem::ComThread() const {
    return FList ? FList->ComThread() : nullptr;
}

void TDataItem::UpdateCollection() {
    if (FLoading || FUsage == iuCaption)
        return;
    TComThread* thread = ComThread();
    if (!thread)
        return;
    // Parameters are polled like values; only the delivery decides whether they take the data.
    const int index = thread->ReadCollectionFind(FList->ReadCollectionID());
    if (index >= 0)
        thread->ReadCollectionDataAdd(index, MakeAddress(EffectiveAddress(), FAddress.Offset), ValueSize(),
                                      TDynBytes());
}

bool TDataItem::Distribute(const TComCollectionItem& AItem) {
    if (AItem.DataCount <= 0 || FUsage == iuCaption || (FUsage == iuParam && !FTriggerUpdate))
        return false;
    // Only a block that holds the whole item is taken; 64-bit sums cannot wrap at the top of
    // the address space.
    const uint64_t start = EffectiveAddress();
    const auto size = static_cast<uint64_t>(ValueSize());
    if (AItem.DataSize < 0 || start < AItem.Address ||
        start + size > static_cast<uint64_t>(AItem.Address) + static_cast<uint64_t>(AItem.DataSize))
        return false;
    // A block whose bytes fall short of its samples is malformed; reading it would overrun.
    const auto samples = static_cast<size_t>(AItem.DataCount);
    const auto sampleSize = static_cast<size_t>(AItem.DataSize);
    if (AItem.Data.size() / std::max<size_t>(sampleSize, 1) < samples)
        return false;

    const auto n = static_cast<size_t>(size);
    const size_t offset = static_cast<size_t>(start - AItem.Address);
    FValues.resize(n * samples, 0);
    const bool isBit = FDataType == idtBit;
    bool changed = false;
    for (size_t b = 0; b < samples; ++b) {
        const uint8_t* source = AItem.Data.data() + b * sampleSize + offset;
        uint8_t* target = FValues.data() + (samples - 1 - b) * n;
        if (std::memcmp(source, target, n) == 0)
            continue;
        // A bit item changes only with its bit; its word is taken whole all the same.
        if (!isBit || GetBit(source, n, FAddress.Offset) != GetBit(target, n, FAddress.Offset))
            changed = true;
        std::memcpy(target, source, n);
    }
    FTimeStamps.assign(samples, 0.0);
    for (size_t b = 0; b < samples && b < AItem.TimeStamps.size(); ++b)
        FTimeStamps[samples - 1 - b] = AItem.TimeStamps[b];

    if (changed || FForceUpdate)
        DoValueUpdate(true, FUsage == iuParam ? false : UpdateMinMax());
    FForceUpdate = false;
    FTriggerUpdate = false;
    return true;
}

void TDataItem::SendValue(int AIndex, double AValue) {
    TComThread* thread = ComThread();
    if (!thread)
        return;
    TDynBytes data = FValues;
    if (ValueToData(data, AIndex, AValue))
        thread->SetCommand(ccWrite, 1, EffectiveAddress(), data, nullptr);
}

// --- TDataItemList ---

TComThread* TDataItemList::ComThread() const {
    return FProject ? FProject->ComThread() : nullptr;
}

void TDataItemList::Distribute(const TComCollectionItem& AItem) {
    // By position: a change handler may add items while the block goes round.
    for (int i = 0; i < Count(); ++i)
        FItems[static_cast<size_t>(i)]->Distribute(AItem);
}

void TDataItemList::TriggerRead(bool AForceUpdate) {
    for (const auto& item : FItems) {
        item->SetTriggerUpdate(item->Usage() == iuParam);
        if (AForceUpdate)
            item->SetForceUpdate(true);
    }
}

void TDataItemList::TriggerWrite(bool ACloseCollection) {
    TComThread* thread = ComThread();
    if (!thread)
        return;
    const int index = thread->WriteCollectionFind(FWriteCollectionID);
    if (index < 0)
        return;
    for (const auto& item : FItems)
        if (item->Usage() == iuParam)
            thread->WriteCollectionDataAdd(index,
                                           MakeAddress(item->EffectiveAddress(), item->Address().Offset),
                                           item->ValueSize(), item->GetValueData(0));
    thread->WriteCollectionDataFinalize(index);
    if (ACloseCollection)
        thread->WriteCollectionClose(thread->WriteCollectionFind(FWriteCollectionID));
}
