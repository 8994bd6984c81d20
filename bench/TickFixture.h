#pragma once
// The 50 ms tick's real work without the link: every read block of the program's collection
// delivered to the item list, alternating between two data patterns so that every item's value
// changes on every tick.

#include <cstdint>
#include <utility>
#include <vector>

#include "ComThread.h"
#include "DataItemList.h"

class TTickFixture {
public:
    // The blocks as the items registered them in the thread's first read collection.
    explicit TTickFixture(TComThread& AThread) {
        for (const TComCollectionItem& block : AThread.ReadCollectionItems(0)) {
            FBlocks[0].push_back(block);
            for (int k = 0; k < 2; ++k) {
                TComCollectionItem& b = k == 0 ? FBlocks[0].back() : FBlocks[1].emplace_back(block);
                b.DataCount = 1;
                b.Data.assign(size_t(block.DataSize), 0);
                for (size_t i = 0; i < b.Data.size(); ++i)
                    b.Data[i] = uint8_t(k == 0 ? 0x11 + i : 0x5A ^ (i * 7));
                // The firmware identification stays that of the simulated regulator: a changing
                // type would stop the window at the wrong-firmware message.
                for (const auto& [address, value] : FirmwareBytes)
                    if (address >= b.Address && address < b.Address + uint32_t(b.Data.size()))
                        b.Data[address - b.Address] = value;
                b.TimeStamps.assign(1, 0.0);
            }
        }
    }
    // One tick: hands every block of the next pattern to the list. With AParameters the
    // parameters take it too, as after a read request, so that all the items change; without,
    // only the live values do, as while the program polls.
    void Tick(TDataItemList& AItems, bool AParameters = true) {
        FPattern ^= 1;
        if (AParameters)
            AItems.TriggerRead(false);
        for (const TComCollectionItem& block : FBlocks[FPattern])
            AItems.Distribute(block);
    }
    size_t BlockCount() const { return FBlocks[0].size(); }

private:
    static constexpr std::pair<uint32_t, uint8_t> FirmwareBytes[] = {{153, 'N'}, {154, 'B'}, {158, '1'}, {159, '6'}};
    std::vector<TComCollectionItem> FBlocks[2];
    int FPattern = 0;
};
