/*
 * Checks that TDataItemList owns the items added to it and numbers them in order. Each item's
 * update is relayed to OnItemUpdate together with its index and three flags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "DataItemList.h"

TEST(DataItemList, AddOwnsItemsAndForwardsTheirEvents) {
    TDataItemList list;
    // A null item is refused with -1 and leaves the count at 0.
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Count(), 0);

    std::vector<std::tuple<int, bool, bool, bool>> events;
    list.OnItemUpdate = [&](TDataItemList* ASender, int AIndex, bool A, bool V, bool M) {
        EXPECT_EQ(ASender, &list);
        events.emplace_back(AIndex, A, V, M);
    };
    EXPECT_EQ(list.Add(std::make_unique<TDataItem>(&list)), 0);
    EXPECT_EQ(list.Add(std::make_unique<TDataItem>(&list)), 1);
    TDataItem* second = list.Items(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->List(), &list);
    EXPECT_EQ(list.Items(2), nullptr);
    EXPECT_EQ(list.Items(-1), nullptr);

    // The title change arrives with the first flag set. The forced write of an unchanged value
    // arrives with every flag clear. Both carry index 1, and setting ForceUpdate itself adds no
    // event.
    second->SetTitle("x");
    second->SetForceUpdate(true);
    second->SetValue(0, 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_tuple(1, true, false, false));
    EXPECT_EQ(events[1], std::make_tuple(1, false, false, false));

    // Unset handler: changes go nowhere, nothing breaks.
    list.OnItemUpdate = nullptr;
    second->SetTitle("y");
    EXPECT_EQ(events.size(), 2u);
}

TEST(DataItemList, ItemOutsideTheListIsNotForwarded) {
    TDataItemList list;
    int calls = 0;
    list.OnItemUpdate = [&](TDataItemList*, int, bool, bool, bool) { ++calls; };
    TDataItem stranger(&list);
    // Only items held by the list are relayed; an item naming the list as owner but never added is
    // dropped.
    list.DoItemUpdate(&stranger, true, false, false);
    EXPECT_EQ(calls, 0);
}
