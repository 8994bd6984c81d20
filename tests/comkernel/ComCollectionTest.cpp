// Collection blocks: the merge rule, finalising write collections, setting data into blocks.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ComCollection.h"
#include "ComThread.h"

namespace {
using TRange = std::pair<uint32_t, int32_t>; // address, size

// Reduces a collection to its address and size pairs in item order, so a whole layout compares in
// one EXPECT_EQ; the bytes are checked separately.
std::vector<TRange> Ranges(const TComCollectionItems& AItems) {
    std::vector<TRange> ranges;
    for (const TComCollectionItem& item : AItems)
        ranges.emplace_back(item.Address, item.DataSize);
    return ranges;
}

// Bytes whose value is their own device address, so misplaced bytes show.
TDynBytes AddressBytes(uint32_t AAddress, int32_t ASize) {
    // Each byte is the low eight bits of its address, so AddressBytes(10, 3) is {10, 11, 12};
    // values would repeat past 255, which the small addresses here never reach.
    TDynBytes data;
    for (int32_t i = 0; i < ASize; ++i)
        data.push_back(uint8_t(AAddress + i));
    return data;
}

struct TMergeCase {
    const char* Name;
    TComCollectionMode Mode;
    std::vector<TRange> Adds;
    bool Finalize;
    std::vector<TRange> Expected;
};

const TMergeCase MergeCases[] = {
    {"fill-in bridges a gap of 2", cmRead, {{0, 2}, {4, 2}, {20, 2}}, false, {{0, 6}, {20, 2}}},
    {"merged block must stay below the maximum", cmRead, {{0, 40}, {40, 40}}, false, {{0, 40}, {40, 40}}},
    {"write blocks merge when touching", cmWrite, {{10, 2}, {12, 2}}, false, {{10, 4}}},
    {"write blocks never bridge a gap", cmWrite, {{10, 2}, {13, 1}}, false, {{10, 2}, {13, 1}}},
    {"adds merge with the first fitting block", cmWrite, {{0, 2}, {10, 2}, {2, 8}}, false, {{0, 10}, {10, 2}}},
    {"finalize merges the rest and empties", cmWrite, {{0, 2}, {10, 2}, {2, 8}}, true, {{0, 12}, {0, 0}}},
    {"blocks of no size are ignored", cmWrite, {{4, 0}, {4, -3}}, false, {}},
};
} // namespace

TEST(ComCollection, MergeRule) {
    TComThread thread("merge");
    thread.SetDataFillIn(3);
    thread.SetMaxCollectionSize(64);
    for (const TMergeCase& c : MergeCases) {
        TComCollection collection(c.Mode, &thread);
        for (const TRange& add : c.Adds)
            collection.DataAdd(MakeAddress(add.first, AddressWholeBytes), add.second,
                               c.Mode == cmWrite ? AddressBytes(add.first, add.second) : TDynBytes());
        if (c.Finalize)
            collection.DataFinalize();
        EXPECT_EQ(Ranges(collection.Items()), c.Expected) << c.Name;
        // For write blocks each merged byte must still equal its address, which proves every added
        // block's data landed at its own offset; the size check skips the items that finalize
        // emptied.
        if (c.Mode == cmWrite)
            for (const TComCollectionItem& item : collection.Items())
                if (item.DataSize > 0)
                    EXPECT_EQ(item.Data, AddressBytes(item.Address, item.DataSize)) << c.Name;
    }
}

// The block covers addresses 8 to 11. A set at 11 gives {0, 0, 0, 5}, so the data is sized to the
// block with zeros around the byte. A set that fits counts once in DataCount; one reaching outside
// the block, or carrying no bytes, leaves Data empty and the count at 0.
TEST(ComCollection, DataSetCopiesOnlyWhenAllDataLiesInsideTheBlock) {
    struct TCase {
        uint32_t Address;
        TDynBytes Data;
        TDynBytes Expected; // empty: the block got nothing
    };
    const TCase cases[] = {
        {8, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {11, {5}, {0, 0, 0, 5}},
        {12, {9}, {}},      // at the block's end: would write past it
        {10, {1, 2, 3}, {}}, // runs over the end
        {7, {1}, {}},        // before the start
        {8, {1, 2, 3, 4, 5}, {}},
        {8, {}, {}},
    };
    for (const TCase& c : cases) {
        TComCollection collection(cmWrite, nullptr);
        collection.ItemAdd(8, 4);
        collection.DataSet(0, MakeAddress(c.Address, AddressWholeBytes), c.Data);
        const TComCollectionItem& item = collection.Items()[0];
        EXPECT_EQ(item.Data, c.Expected) << "at " << c.Address;
        EXPECT_EQ(item.DataCount, c.Expected.empty() ? 0 : 1) << "at " << c.Address;
    }
}

// The block is first filled with 0xFF. A bit address then replaces that one bit in each element
// with the same bit of the matching data element and keeps the other bits. Bit 3 works on bytes,
// bit 9 on 16-bit elements and bit 17 on one 32-bit element, low byte first. In the 16-bit case
// the second element's data 0x0200 keeps bit 9, while the zero first element clears it, so byte 1
// becomes 0xFD.
TEST(ComCollection, BitAddressesCopyOneBitPerElement) {
    struct TCase {
        uint8_t Bit;
        TDynBytes Data;
        TDynBytes Expected;
    };
    const TCase cases[] = {
        {3, {0x00, 0xFF, 0x00, 0x00}, {0xF7, 0xFF, 0xF7, 0xF7}},   // bytes
        {9, {0x00, 0x00, 0x00, 0x02}, {0xFF, 0xFD, 0xFF, 0xFF}},   // 16-bit elements: bit 1 of the high byte
        {17, {0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFD, 0xFF}},  // one 32-bit element
    };
    for (const TCase& c : cases) {
        TComCollection collection(cmWrite, nullptr);
        collection.ItemAdd(0, 4);
        collection.DataSet(0, MakeAddress(0, AddressWholeBytes), {0xFF, 0xFF, 0xFF, 0xFF});
        collection.DataSet(0, MakeAddress(0, c.Bit), c.Data);
        EXPECT_EQ(collection.Items()[0].Data, c.Expected) << "bit " << int(c.Bit);
    }
}

TEST(ComCollection, ItemSetKeepsBytesAtTheirAddresses) {
    TComCollection collection(cmWrite, nullptr);
    collection.ItemAdd(10, 2);
    collection.DataSet(0, MakeAddress(10, AddressWholeBytes), {1, 2});
    collection.ItemSet(0, 8, 6);
    EXPECT_EQ(collection.Items()[0].Data, (TDynBytes{0, 0, 1, 2, 0, 0}));
    collection.ItemSet(0, 9, 2);
    EXPECT_EQ(collection.Items()[0].Data, (TDynBytes{0, 1}));
    collection.ItemSet(3, 0, 4); // invalid index: ignored
    EXPECT_EQ(collection.Count(), 1);
}

// With fill-in 0 nothing bridges a gap. MergeAdjacent joins in address order whatever touches or
// overlaps: 0..9, 10..19 and 20..23 become 0..23. Block 0..59 cannot take 60..69, since the 70
// bytes would pass the maximum of 64.
TEST(ComCollection, MergeAdjacentJoinsTouchingBlocksOnly) {
    TComThread thread("merge adjacent");
    thread.SetDataFillIn(0);
    thread.SetMaxCollectionSize(64);
    const struct {
        const char* Name;
        std::vector<TRange> Adds;
        std::vector<TRange> Expected;
    } cases[] = {
        {"a block between two joins all three, in address order", {{20, 4}, {0, 10}, {10, 10}}, {{0, 24}}},
        {"a gap is never read", {{0, 4}, {5, 4}}, {{0, 4}, {5, 4}}},
        {"overlapping blocks join", {{0, 6}, {4, 6}}, {{0, 10}}},
        {"the joined block stays below the maximum", {{0, 40}, {40, 20}, {60, 10}}, {{0, 60}, {60, 10}}},
    };
    for (const auto& c : cases) {
        TComCollection collection(cmRead, &thread);
        // Blocks carrying readings, as after a poll, so that the join must keep their bytes.
        for (const TRange& add : c.Adds)
            collection.DataAdd(MakeAddress(add.first, AddressWholeBytes), add.second, AddressBytes(add.first, add.second));
        collection.MergeAdjacent();
        EXPECT_EQ(Ranges(collection.Items()), c.Expected) << c.Name;
        // Every joined byte must still equal its address. Where 0..5 and 4..9 overlap, both blocks
        // carry the same bytes, so any misplaced copy shows.
        for (const TComCollectionItem& item : collection.Items())
            EXPECT_EQ(item.Data, AddressBytes(item.Address, item.DataSize)) << c.Name;
    }
}
