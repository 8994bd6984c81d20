// The item list against a real communication thread's collections (no device attached): block
// registration, delivery of read blocks, write preparation, single writes and the project.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "Clock.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "DataItemList.h"
#include "Project.h"
#include "Synchronize.h"

namespace {

// A read block with one sample per entry of ASamples, time stamps 1, 2, 3 ...
TComCollectionItem Block(uint32_t AAddress, const std::vector<TDynBytes>& ASamples) {
    TComCollectionItem block;
    block.Address = AAddress;
    // One sample's size comes from the first sample, and Data holds all samples back to back. An
    // empty list gives size 0 and count 0.
    block.DataSize = ASamples.empty() ? 0 : static_cast<int32_t>(ASamples[0].size());
    block.DataCount = static_cast<int32_t>(ASamples.size());
    for (size_t i = 0; i < ASamples.size(); ++i) {
        block.Data.insert(block.Data.end(), ASamples[i].begin(), ASamples[i].end());
        block.TimeStamps.push_back(static_cast<double>(i + 1));
    }
    return block;
}

// Records one OnItemUpdate call: the item's list index and its three flags. The defaulted == lets
// EXPECT_EQ compare whole event lists.
struct TListEvent {
    int Index;
    bool AttribChanged, ValueUpdated, MinMaxUpdated;
    bool operator==(const TListEvent&) const = default;
};

// gtest uses this to print events in failure messages, with the flags streamed as 1 and 0.
void PrintTo(const TListEvent& AEvent, std::ostream* AOut) {
    *AOut << "{" << AEvent.Index << ": " << AEvent.AttribChanged << AEvent.ValueUpdated
          << AEvent.MinMaxUpdated << "}";
}

// Blocks bounded by a guard, not a timing requirement.
bool PumpUntil(const std::function<bool()>& APredicate) {
    // Between tries, CheckSynchronize runs work queued for the main thread, here the test's
    // thread. The loop gives up with false after 10000 ms.
    const double start = MonotonicMs();
    while (!APredicate()) {
        if (MonotonicMs() - start > 10000)
            return false;
        CheckSynchronize();
        SleepMs(1);
    }
    return true;
}

class ItemBinding : public testing::Test {
protected:
    // Builds an unregistered thread with one read and one write collection, attaches it to a
    // project, and points the list at both collections by their IDs. Every item update is recorded
    // in FEvents.
    void SetUp() override {
        SetMainThread();
        FThread = std::make_unique<TComThread>("binding");
        FRC = FThread->ReadCollectionAdd(cmRead);
        FWC = FThread->WriteCollectionAdd(cmWrite);
        FProject = std::make_unique<TProject>();
        FProject->SetComThread(FThread.get());
        FList.SetProject(FProject.get());
        FList.SetReadCollectionID(FThread->ReadCollectionID(FRC));
        FList.SetWriteCollectionID(FThread->WriteCollectionID(FWC));
        FList.OnItemUpdate = [this](TDataItemList*, int AIndex, bool A, bool V, bool M) {
            FEvents.push_back({AIndex, A, V, M});
        };
    }

    // The list is detached before the project is freed, and the thread is freed last, after
    // everything that refers to it.
    void TearDown() override {
        // The thread is not in the registry, so the project leaves it to its owner.
        FList.SetProject(nullptr);
        FProject.reset();
        FThread.reset();
    }

    // The item is added to FList, which takes ownership, so the returned pointer stays valid while
    // the list holds it. The default AddressWholeBytes passed to MakeAddress selects no single
    // bit. Events raised while adding are cleared, so each test sees only its own.
    TDataItem* AddItem(uint32_t AAddress, TItemDataType AType, TItemUsage AUsage, int ACount = 1,
                       uint8_t ABit = AddressWholeBytes) {
        auto item = std::make_unique<TDataItem>(&FList);
        item->SetDataType(AType);
        item->SetAddress(MakeAddress(AAddress, ABit));
        item->SetUsage(AUsage);
        item->SetCount(ACount);
        TDataItem* result = item.get();
        FList.Add(std::move(item));
        FEvents.clear();
        return result;
    }

    std::unique_ptr<TComThread> FThread;
    int FRC = -1;
    int FWC = -1;
    std::unique_ptr<TProject> FProject;
    TDataItemList FList;
    std::vector<TListEvent> FEvents;
};

} // namespace

// An item takes a block only when its bytes lie wholly inside [Address, Address + Size). The item
// at [0, 2) takes {0, 3} but not {1, 4}.
TEST_F(ItemBinding, BlockIsTakenOnlyByItemsItCoversCompletely) {
    TDataItem* low = AddItem(0, idtU16, iuValue);
    TDataItem* high = AddItem(2, idtU16, iuValue);
    const struct {
        uint32_t Address;
        int Size;
        bool Low, High;
    } cases[] = {
        {0, 4, true, true},
        {1, 4, false, true},
        {0, 3, true, false},
        {2, 2, false, true},
        {3, 4, false, false},
        // The top of the address space does not reach round to address 0.
        {0xFFFFFFFEu, 4, false, false},
    };
    // The last row wraps past 0xFFFFFFFF to end at 2, yet it must count as covering neither item.
    for (const auto& c : cases) {
        const TComCollectionItem block = Block(c.Address, {TDynBytes(static_cast<size_t>(c.Size), 0)});
        EXPECT_EQ(low->Distribute(block), c.Low) << c.Address << "+" << c.Size;
        EXPECT_EQ(high->Distribute(block), c.High) << c.Address << "+" << c.Size;
    }

    // Through the list: each item takes its own bytes of the block.
    FList.Distribute(Block(0, {{0x34, 0x12, 0x78, 0x56}}));
    // Bytes are little-endian: 0x34, 0x12 give 0x1234.
    EXPECT_EQ(low->GetValue(0), 0x1234);
    EXPECT_EQ(high->GetValue(0), 0x5678);
    // This block starts at 1, so low (byte 0) keeps its value. high takes block bytes 1 and 2,
    // 0xBB and 0xCC, which give 0xCCBB.
    FList.Distribute(Block(1, {{0xAA, 0xBB, 0xCC, 0xDD}}));
    EXPECT_EQ(low->GetValue(0), 0x1234);
    EXPECT_EQ(high->GetValue(0), 0xCCBB);
}

// Three blocks Distribute refuses: one with no samples, one whose count times size exceeds its
// bytes (3 × 2 > 2), and any block offered to a caption. None changes a value or raises an event.
TEST_F(ItemBinding, BlocksWithoutUsableSamplesAndCaptionsAreIgnored) {
    TDataItem* value = AddItem(0, idtU16, iuValue);
    TDataItem* caption = AddItem(0, idtU16, iuCaption);
    TComCollectionItem empty = Block(0, {{1, 2}});
    empty.DataCount = 0;
    TComCollectionItem shortData = Block(0, {{1, 2}});
    shortData.DataCount = 3; // claims more samples than its bytes hold
    // Sample 0 stays at the initial 0 after these refusals, as checked below.
    EXPECT_FALSE(value->Distribute(empty));
    EXPECT_FALSE(value->Distribute(shortData));
    EXPECT_FALSE(caption->Distribute(Block(0, {{1, 2}})));
    EXPECT_EQ(value->GetValue(0), 0);
    EXPECT_TRUE(FEvents.empty());
}

// A parameter ignores blocks until a read request is open, then takes the first block that covers
// it and closes the request.
TEST_F(ItemBinding, ParameterTakesOnlyTheBlockAfterAReadRequest) {
    TDataItem* param = AddItem(0, idtU16, iuParam);
    FList.Distribute(Block(0, {{5, 0}}));
    EXPECT_EQ(param->GetValue(0), 0);

    // TriggerRead(false) opens the request on parameters, which TriggerUpdate reports.
    FList.TriggerRead(false);
    EXPECT_TRUE(param->TriggerUpdate());
    FList.Distribute(Block(10, {{6, 0}})); // does not cover it: the request stays open
    FList.Distribute(Block(0, {{7, 0}}));
    EXPECT_EQ(param->GetValue(0), 7);
    // The request closed when 7 arrived, so 8 is ignored and only one value event was raised.
    FList.Distribute(Block(0, {{8, 0}}));
    EXPECT_EQ(param->GetValue(0), 7);
    EXPECT_EQ(FEvents, (std::vector<TListEvent>{{0, false, true, false}}));
}

// Item 0 holds an I16 at 0, item 1 a parameter at 2 and item 2 a U8 at 4. The block's bytes give
// 100, 1 and 0.
TEST_F(ItemBinding, DeliveryReportsChangesAndForcedReadsOnly) {
    AddItem(0, idtI16, iuValue);
    AddItem(2, idtU16, iuParam);
    TDataItem* unchanged = AddItem(4, idtU8, iuValue);
    const TComCollectionItem block = Block(0, {{100, 0, 1, 0, 0, 0}});

    FList.Distribute(block);
    // The value widened its observed range; the parameter took nothing; the zero byte is no news.
    EXPECT_EQ(FEvents, (std::vector<TListEvent>{{0, false, true, true}}));
    FEvents.clear();
    FList.Distribute(block);
    EXPECT_TRUE(FEvents.empty());

    // A forced read makes all three items report a value update even though nothing changed. No
    // min/max flag is raised, since no observed range widens.
    FList.TriggerRead(true);
    FList.Distribute(block);
    EXPECT_EQ(FEvents, (std::vector<TListEvent>{
                           {0, false, true, false}, {1, false, true, false}, {2, false, true, false}}));
    // The forced flag is cleared by delivery, so the next identical block is silent again.
    EXPECT_FALSE(unchanged->ForceUpdate());
    FEvents.clear();
    FList.Distribute(block);
    EXPECT_TRUE(FEvents.empty());
}

// The last sample in the block, time stamp 3, becomes index 0.
TEST_F(ItemBinding, SamplesAreHeldNewestFirst) {
    TDataItem* item = AddItem(0, idtU16, iuValue);
    FList.Distribute(Block(0, {{1, 0}, {2, 0}, {3, 0}}));
    // All three samples are kept as the item's value array.
    EXPECT_EQ(item->ValueArrayCount(), 3);
    EXPECT_EQ(item->GetValue(0), 3);
    EXPECT_EQ(item->GetValueData(1), (TDynBytes{2, 0}));
    EXPECT_EQ(item->GetValueData(2), (TDynBytes{1, 0}));
    EXPECT_EQ(item->TimeStamps(), (TDynDoubles{3, 2, 1}));

    // A new block replaces the whole history rather than adding to it.
    FList.Distribute(Block(0, {{4, 0}}));
    EXPECT_EQ(item->ValueArrayCount(), 1);
    EXPECT_EQ(item->GetValue(0), 4);
    EXPECT_EQ(item->TimeStamps(), (TDynDoubles{1}));
}

// Bit 9 is bit 1 of the word's second byte (9 = 8 + 1); 0x01 sets bit 8 only.
TEST_F(ItemBinding, BitItemChangesOnlyWithItsBit) {
    TDataItem* bit = AddItem(4, idtBit, iuValue, 1, 9); // bit 9 of a 2-byte word
    FList.Distribute(Block(4, {{0xFF, 0x01}}));         // other bits only
    EXPECT_TRUE(FEvents.empty());
    // The item still keeps the whole word's bytes; only the event and value depend on its bit.
    EXPECT_EQ(bit->Values(), (TDynBytes{0xFF, 0x01}));
    EXPECT_EQ(bit->GetValue(0), 0);

    // 0x03 sets bit 9 as well, so the value becomes 1 and the first observed value also widens
    // min/max.
    FList.Distribute(Block(4, {{0xFF, 0x03}}));
    EXPECT_EQ(bit->GetValue(0), 1);
    EXPECT_EQ(FEvents, (std::vector<TListEvent>{{0, false, true, true}}));
}

// Value and parameter items register read blocks, and adjoining items join: [0, 2) and [2, 4) make
// {0, 4}, and the U8 at 20 with the parameter at 21 make {20, 3}. The caption at 40 registers
// nothing.
TEST_F(ItemBinding, AddedItemsRegisterTheirBlocksForPolling) {
    AddItem(0, idtU16, iuValue);
    AddItem(2, idtU16, iuValue);
    AddItem(40, idtU16, iuCaption);
    AddItem(20, idtU8, iuValue);
    AddItem(21, idtU16, iuParam);
    std::vector<std::pair<uint32_t, int>> blocks;
    for (const TComCollectionItem& b : FThread->ReadCollectionItems(FRC)) {
        blocks.emplace_back(b.Address, b.DataSize);
        EXPECT_EQ(b.DataCount, 0);
    }
    // Blocks carry no samples until a read delivers some.
    EXPECT_EQ(blocks, (std::vector<std::pair<uint32_t, int>>{{0, 4}, {20, 3}}));
}

// The write collection gets one block per parameter in the order they were added (30, then 10,
// then 14), not in address order. -2 as an I16 is FE FF.
TEST_F(ItemBinding, WritePreparationTakesSampleZeroOfParametersInListOrder) {
    TDataItem* last = AddItem(30, idtU8, iuParam);
    TDataItem* first = AddItem(10, idtU16, iuParam);
    AddItem(12, idtU16, iuValue); // would join [10, 12) and [14, 16) if it were written
    AddItem(12, idtU16, iuCaption);
    TDataItem* second = AddItem(14, idtI16, iuParam);
    first->SetMinMaxCheck(false);
    second->SetMinMaxCheck(false);
    first->SetValue(0, 0x1234);
    second->SetValue(0, -2);
    FList.TriggerRead(false);
    FList.Distribute(Block(30, {{1}, {2}, {9}})); // newest sample 9 is sample 0
    ASSERT_EQ(last->ValueArrayCount(), 3);

    // Only the newest sample, 9, is written for the item holding three read samples.
    FList.TriggerWrite(false);
    std::vector<std::tuple<uint32_t, int, TDynBytes>> blocks;
    for (const TComCollectionItem& b : FThread->WriteCollectionItems(FWC))
        blocks.emplace_back(b.Address, b.DataSize, b.Data);
    EXPECT_EQ(blocks, (std::vector<std::tuple<uint32_t, int, TDynBytes>>{
                          {30, 1, {9}}, {10, 2, {0x34, 0x12}}, {14, 2, {0xFE, 0xFF}}}));
}

// Both bit items read the word 0xF0 at address 50 before their bits are set.
TEST_F(ItemBinding, BitParametersShareTheirWordInTheWriteCollection) {
    TDataItem* low = AddItem(50, idtBit, iuParam, 1, 0);
    TDataItem* high = AddItem(50, idtBit, iuParam, 1, 1);
    // Each item's word holds other bits too; only its own bit may reach the collection.
    FList.TriggerRead(false);
    FList.Distribute(Block(50, {{0xF0}}));
    low->SetMinMaxCheck(false);
    low->SetValue(0, 1);
    high->SetValue(0, 0);
    FList.TriggerWrite(false);
    const TComCollectionItems blocks = FThread->WriteCollectionItems(FWC);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Address, 50u);
    // One block at 50 carries low's 1 and high's 0 together; the read 0xF0 bits are left out.
    EXPECT_EQ(blocks[0].Data, TDynBytes{0x01});
}

// Covers a list with no project, and a list whose project is set but whose IDs name no collection.
// Each list is a loop local, so its item is freed at the end of the pass.
TEST_F(ItemBinding, WithoutProjectOrKnownCollectionsNothingIsRegisteredOrWritten) {
    for (bool withProject : {false, true}) {
        TDataItemList list;
        if (withProject) {
            list.SetProject(FProject.get());
            list.SetReadCollectionID("no such collection");
            list.SetWriteCollectionID("no such collection");
        }
        auto item = std::make_unique<TDataItem>(&list);
        item->SetUsage(iuParam);
        list.Add(std::move(item));
        // Even a forced write must leave both fixture collections empty.
        list.TriggerWrite(true);
        EXPECT_EQ(FThread->ReadCollectionItemCount(FRC), 0) << withProject;
        EXPECT_EQ(FThread->WriteCollectionItemCount(FWC), 0) << withProject;
    }
}

// The single-write path is watched through OnCommand, which reports each command the thread has
// handled.
TEST_F(ItemBinding, WriteValueQueuesAWriteAndKeepsTheItemsBytes) {
    std::vector<TComCommandCode> done;
    FThread->SetOnCommand([&](TComThread*, TComCommandCode ACommand, int32_t) { done.push_back(ACommand); });
    TDataItem* value = AddItem(3, idtU8, iuValue);
    TDataItem* param = AddItem(8, idtI16, iuParam);
    param->SetMinMaxCheck(false);

    // For a parameter, WriteValue changes only the stored value and queues nothing.
    param->WriteValue(0, 500); // stored, not sent
    EXPECT_EQ(param->GetValue(0), 500);
    value->WriteValue(0, 1);
    // The thread has no device: the write is taken from the queue and reported, nothing more.
    ASSERT_TRUE(PumpUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<TComCommandCode>{ccWrite});
    // The value item's own bytes stay 0: a write does not change what was last read.
    EXPECT_EQ(value->GetValue(0), 0);

    TDataItemList orphanList;
    TDataItem orphan(&orphanList);
    orphan.WriteValue(0, 1); // no project: nothing to send through, nothing happens
    EXPECT_EQ(orphan.GetValue(0), 0);
}

// The registered thread's collection counts show what attaching adds. A new project already has an
// ID.
TEST(Project, AttachingAddsThreeCollectionsAndDetachingFreesAnUnusedThread) {
    SetMainThread();
    TComThread* thread = ComThreads().AddThread("", "", "", "");
    auto project = std::make_unique<TProject>();
    EXPECT_FALSE(project->ID().empty());
    int updates = 0;
    project->OnUpdate = [&](TProject* ASender, TProjectEventType AType) {
        EXPECT_EQ(ASender, project.get());
        EXPECT_EQ(AType, prThreadChanged);
        ++updates;
    };

    // Attaching fires OnUpdate once with prThreadChanged and adds the chart and table read
    // collections and one write collection.
    project->SetComThread(thread);
    EXPECT_EQ(updates, 1);
    const int chart = thread->ReadCollectionFind(project->ChartCollectionID());
    const int table = thread->ReadCollectionFind(project->TableCollectionID());
    ASSERT_GE(chart, 0);
    ASSERT_GE(table, 0);
    EXPECT_EQ(thread->ReadCollectionCount(), 2);
    EXPECT_EQ(thread->WriteCollectionCount(), 1);
    EXPECT_GE(thread->WriteCollectionFind(project->WriteCollectionID()), 0);
    // Attaching the same thread again adds nothing and fires nothing.
    project->SetComThread(thread);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(thread->ReadCollectionCount(), 2);

    // Freeing the project detaches the thread; nobody else uses it, so it is stopped and freed.
    project.reset();
    EXPECT_EQ(ComThreads().IndexOf(thread), -1);
}

// The listed project, whose parent is ProjectList, still uses the thread, so detaching the other
// project must not free it.
TEST(Project, DetachingKeepsAThreadAListedProjectUses) {
    SetMainThread();
    TComThread* thread = ComThreads().AddThread("", "", "", "");
    auto listed = std::make_unique<TProject>(&ProjectList());
    listed->SetComThread(thread);
    TProject other;
    other.SetComThread(thread);
    const std::string otherChart = other.ChartCollectionID();
    const std::string otherWrite = other.WriteCollectionID();

    // Detaching removes only this project's collections and clears its IDs; the listed project's
    // two read collections remain.
    other.SetComThread(nullptr);
    EXPECT_EQ(ComThreads().IndexOf(thread), 0);
    EXPECT_TRUE(other.ChartCollectionID().empty());
    EXPECT_EQ(thread->ReadCollectionFind(otherChart), -1);
    EXPECT_EQ(thread->WriteCollectionFind(otherWrite), -1);
    EXPECT_EQ(thread->ReadCollectionCount(), 2);
    EXPECT_GE(thread->ReadCollectionFind(listed->TableCollectionID()), 0);

    // The end of the program: the process-wide list goes and takes the registry's threads with it;
    // the listed project freed afterwards neither consults the list nor touches the freed thread.
    FreeProjectList();
    // Freeing the list empties the thread registry and leaves the listed project without a parent.
    EXPECT_EQ(ComThreads().Count(), 0);
    EXPECT_EQ(listed->Parent(), nullptr);
    listed.reset();
    EXPECT_FALSE(ProjectListExists());
}
