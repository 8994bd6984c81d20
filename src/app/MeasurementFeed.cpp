/*
 * Collects each polling step's readings from all blocks, orders them by their time stamps and
 * decodes, for every reading, each column whose bytes lie inside that block. The newest value of
 * each column goes to FCurrent, and OnReading fires once per decoded value. FFresh and FFreshCount
 * track which columns have been read since the last pass. When all of them have, FCurrent is
 * copied into FLast, the flags are cleared and OnPass fires. Interrupt clears the flags without
 * touching the values, so the next pass needs every column read again.
 */
#include "MeasurementFeed.h"

#include <algorithm>
#include <cstring>

#include "Clock.h"
#include "DataItem.h"
#include "DataItemList.h"

// FPlaces is filled in FColumns order, so one index c names the same column in FPlaces, FCurrent
// and FFresh.
TMeasurementFeed::TMeasurementFeed(const TDataItemList& AItems)
    : FItems(AItems), FColumns(MeasurementColumns(AItems)) {
    for (const TMeasurementColumn& c : FColumns) {
        const TDataItem& item = *AItems.Items(c.Item);
        FPlaces.push_back({item.EffectiveAddress(), item.ValueSize()});
    }
    FCurrent.assign(FColumns.size(), 0.0);
    FFresh.assign(FColumns.size(), 0);
}

void TMeasurementFeed::Add(const std::vector<TComCollectionItem>& ABlocks) {
    FOrder.clear();
    for (size_t b = 0; b < ABlocks.size(); ++b) {
        const TComCollectionItem& block = ABlocks[b];
        const auto size = static_cast<size_t>(std::max(block.DataSize, 0));
        // Readings the block's bytes or stamps fall short of are not taken.
        const int readings = static_cast<int>(std::min<size_t>(
            {static_cast<size_t>(std::max(block.DataCount, 0)), size ? block.Data.size() / size : 0,
             block.TimeStamps.size()}));
        // Example: DataCount 5, 40 bytes at DataSize 10 and 3 stamps give min(5, 4, 3) = 3
        // readings. A DataSize of 0 gives 0 readings and avoids dividing by zero.
        for (int r = 0; r < readings; ++r)
            FOrder.push_back({block.TimeStamps[static_cast<size_t>(r)], b, r});
    }
    // stable_sort keeps readings with equal stamps in block order and then reading order, as they
    // were gathered.
    std::stable_sort(FOrder.begin(), FOrder.end(), [](const TOrder& A, const TOrder& B) { return A.Time < B.Time; });
    for (const TOrder& o : FOrder)
        TakeReading(ABlocks[o.Block], o.Reading, PreciseToUnixMs(o.Time));
}

void TMeasurementFeed::TakeReading(const TComCollectionItem& ABlock, int AReading, double ATime) {
    const auto size = static_cast<uint64_t>(ABlock.DataSize);
    const uint8_t* data = ABlock.Data.data() + static_cast<size_t>(AReading) * size;
    for (size_t c = 0; c < FColumns.size(); ++c) {
        const TPlace& place = FPlaces[c];
        // A column is taken only when all of its bytes lie inside the block. The 64-bit sums
        // cannot wrap. Example: a block at 100 of size 8 and an item at 106 of size 4 end at 110,
        // which is past 108, so the column is skipped.
        if (place.Address < ABlock.Address ||
            uint64_t{place.Address} + static_cast<uint64_t>(place.Size) > uint64_t{ABlock.Address} + size)
            continue;
        FValueBytes.assign(data + (place.Address - ABlock.Address), data + (place.Address - ABlock.Address) + place.Size);
        const double value = ColumnValue(FColumns[c], FItems.Items(FColumns[c].Item)->DataToValue(FValueBytes, 0));
        FCurrent[c] = value;
        if (!FFresh[c]) {
            FFresh[c] = 1;
            ++FFreshCount;
        }
        if (OnReading)
            OnReading({static_cast<int>(c), ATime, value});
    }
    // With no columns FFreshCount (0) equals the size (0), so the empty check is what stops a pass
    // from firing on every reading.
    if (FFreshCount < FColumns.size() || FColumns.empty())
        return;
    // The pass takes the time of the reading that completed it.
    FLast.Time = ATime;
    FLast.Values = FCurrent;
    std::fill(FFresh.begin(), FFresh.end(), 0);
    FFreshCount = 0;
    if (OnPass)
        OnPass(FLast);
}

// FCurrent keeps its values; only the freshness is forgotten.
void TMeasurementFeed::Interrupt() {
    std::fill(FFresh.begin(), FFresh.end(), 0);
    FFreshCount = 0;
}
