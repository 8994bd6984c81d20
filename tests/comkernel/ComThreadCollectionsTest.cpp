// The worker's side of the collections: polling read blocks, buffered readings, the keep-alive
// read, and writing write collections.

#include "ComKernelTexts.h"
#include "KernelFixture.h"

// The blocks at 0x20 and 0x22 join into one four-byte block, so the worker sends a single read of
// 4 bytes at 0x20. The empty reply queued below leaves that read unanswered, and the test checks
// that the worker reads again. It also checks that a reading, once taken by ReadCollectionGet, is
// gone.
TEST_F(TKernelTest, ReadBlockIsPolledAndEachReadingDeliveredOnce) {
    TComThread& thread = MakeThread();
    const int c = thread.ReadCollectionAdd(cmRead);
    ASSERT_EQ(c, 0);
    thread.ReadCollectionDataAdd(c, MakeAddress(0x20, AddressWholeBytes), 2, TDynBytes());
    thread.ReadCollectionDataAdd(c, MakeAddress(0x22, AddressWholeBytes), 2, TDynBytes());
    // One item, not two: the second block starts where the first ends (0x20 + 2 = 0x22), so they
    // are merged.
    ASSERT_EQ(thread.ReadCollectionItemCount(c), 1);
    // Seeds 0x20..0x23 with 0xA0..0xA3, so the expected data can only come from this block, in
    // address order.
    for (uint8_t i = 0; i < 4; ++i)
        FDevice.SetByte(0x20 + i, 0xA0 + i);
    FScript.QueueReply(TDynBytes()); // the first read finds the device silent

    RunCommand(ccConnect);
    // Polling reads run without a queued command, so the test waits on the item's DataCount rather
    // than on a completion event.
    ASSERT_TRUE(PumpUntil([&] { return thread.ReadCollectionItems(c)[0].DataCount == 1; }));
    RunCommand(ccDisconnect);

    // The unanswered block was simply read again.
    const std::vector<TDynBytes> reads = FramesWithCode(0xF1);
    // At least the silent read and its retry, and both must be the same four-byte request at 0x20.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[0], ReadFrame(0x20, 4));
    EXPECT_EQ(reads[1], ReadFrame(0x20, 4));

    TComCollectionItem item;
    thread.ReadCollectionGet(c, 0, item);
    EXPECT_EQ(item.Address, 0x20u);
    EXPECT_EQ(item.DataSize, 4);
    EXPECT_EQ(item.DataCount, 1);
    EXPECT_EQ(item.Data, (TDynBytes{0xA0, 0xA1, 0xA2, 0xA3}));
    ASSERT_EQ(item.TimeStamps.size(), 1u);
    // One timestamp per reading, and a positive value shows it was set.
    EXPECT_GT(item.TimeStamps[0], 0.0);

    // A second Get without a new reading returns nothing, because the first Get took the reading.
    thread.ReadCollectionGet(c, 0, item);
    EXPECT_TRUE(item.Data.empty());
    EXPECT_EQ(item.DataCount, 0);
    thread.ReadCollectionGet(c, 5, item); // no such block
    EXPECT_TRUE(item.Data.empty());
}

// One buffered one-byte block at 0x30 whose byte counts the reads covering it. The device copies
// the byte before counting, so the readings are 0, 1, 2 and so on. Data[i] == i therefore shows
// that no reading was lost, repeated or reordered across passes.
TEST_F(TKernelTest, BufferedReadKeepsEveryReadingInOrder) {
    TComThread& thread = MakeThread();
    thread.SetThreadSlowDown(2);
    const int c = thread.ReadCollectionAdd(cmBufferedRead);
    thread.ReadCollectionDataAdd(c, MakeAddress(0x30, AddressWholeBytes), 1, TDynBytes());
    FDevice.CountReadsAt(0x30);

    RunCommand(ccConnect);
    ASSERT_TRUE(PumpUntil([&] { return thread.ReadCollectionItems(c)[0].DataCount >= 3; }));
    RunCommand(ccDisconnect);

    TComCollectionItem item;
    thread.ReadCollectionGet(c, 0, item);
    ASSERT_GE(item.DataCount, 3);
    // Buffered mode keeps one byte and one timestamp per reading of this one-byte block, so both
    // sizes equal DataCount.
    ASSERT_EQ(item.Data.size(), size_t(item.DataCount));
    ASSERT_EQ(item.TimeStamps.size(), size_t(item.DataCount));
    for (int i = 0; i < item.DataCount; ++i)
        EXPECT_EQ(item.Data[i], i) << "reading " << i;
    // Strictly increasing timestamps show that each reading was stamped at its own pass.
    for (int i = 1; i < item.DataCount; ++i)
        EXPECT_GT(item.TimeStamps[i], item.TimeStamps[i - 1]) << "reading " << i;
}

// Collections holding no blocks leave nothing to poll, so each turn sends the keep-alive read of
// one byte at address 0. Every frame sent must be that request, and its answers bring the status
// to csConnected.
TEST_F(TKernelTest, WithoutBlocksToReadEveryTurnReadsOneByteAtZero) {
    TComThread& thread = MakeThread();
    thread.ReadCollectionAdd(cmRead);
    thread.ReadCollectionAdd(cmBufferedRead);
    RunCommand(ccConnect);
    ASSERT_TRUE(PumpUntil([&] { return FScript.Frames().size() >= 3; }));
    for (const TDynBytes& frame : FScript.Frames())
        EXPECT_EQ(frame, ReadFrame(0, 1));
    EXPECT_TRUE(PumpUntil([&] { return thread.ConnectionStatus() == csConnected; }));
}

TEST_F(TKernelTest, WriteCollectionStopsAtABlockThatFailsThreeTimes) {
    TComThread& thread = MakeThread();
    const int w = thread.WriteCollectionAdd(cmWrite);
    // A collection's mode must fit its kind: a write collection in read mode and a read collection
    // in write mode are both refused with -1.
    EXPECT_EQ(thread.WriteCollectionAdd(cmRead), -1);
    EXPECT_EQ(thread.ReadCollectionAdd(cmWrite), -1);
    thread.WriteCollectionDataAdd(w, MakeAddress(0x40, AddressWholeBytes), 2, {0xA1, 0xA2});
    thread.WriteCollectionDataAdd(w, MakeAddress(0x50, AddressWholeBytes), 2, {0xB1, 0xB2});
    thread.WriteCollectionDataAdd(w, MakeAddress(0x60, AddressWholeBytes), 1, {0xC1});
    // The blocks are not adjacent (0x40 + 2 = 0x42, not 0x50), so finalizing keeps three items.
    thread.WriteCollectionDataFinalize(w);
    ASSERT_EQ(thread.WriteCollectionItemCount(w), 3);
    // The device stores writes at 0x50 but never answers them, so every attempt at that block
    // fails.
    FDevice.FailWritesAt(0x50);

    RunCommand(ccConnect);
    // The collection index travels in the address argument, and the failing block makes the
    // command return 1.
    EXPECT_EQ(RunCommand(ccWriteCollection, 1, uint32_t(w)).RetCode, 1);
    // The first block was written before the failure.
    EXPECT_EQ(FDevice.Byte(0x41), 0xA2);
    int writesAt50 = 0, writesAt60 = 0;
    // frame[3] is the low address byte (the code, two length bytes, then the address). Three tries
    // at 0x50 and none at 0x60 mean the collection stops at the failed block instead of skipping
    // it.
    for (const TDynBytes& frame : FramesWithCode(0xF2)) {
        writesAt50 += frame[3] == 0x50;
        writesAt60 += frame[3] == 0x60;
    }
    EXPECT_EQ(writesAt50, 3);
    EXPECT_EQ(writesAt60, 0);
    EXPECT_EQ(thread.WriteCollectionItemCount(w), 0); // cleared all the same
    EXPECT_EQ(CountErrors(MsgKernelCollectionFailed.Get()), 1);

    // An empty collection succeeds; an index without a collection fails.
    EXPECT_EQ(RunCommand(ccWriteCollection, 1, uint32_t(w)).RetCode, 0);
    EXPECT_EQ(CountErrors(MsgKernelCollectionWritten.Get()), 1);
    // Index 7 names no collection.
    EXPECT_EQ(RunCommand(ccWriteCollection, 1, 7).RetCode, 1);
}

// Closing a write collection lets the worker write it without a queued command. The error handler
// reads WriteCollectionCount from inside the event, which would block if the event were delivered
// while the worker held the collections' lock.
TEST_F(TKernelTest, ClosedWriteCollectionIsServedWithoutHoldingTheUserInterface) {
    TComThread& thread = MakeThread();
    const int w = thread.WriteCollectionAdd(cmWrite);
    // Handlers that touch the write collections: delivering an event while the worker holds
    // their lock would dead-lock here.
    int seenCollections = 0;
    thread.SetOnError([&](TKLogType ACode, const std::string& AText) {
        seenCollections = thread.WriteCollectionCount();
        FErrors.push_back({ACode, AText});
    });
    RunCommand(ccConnect);

    FDevice.FailWritesAt(0x50);
    thread.WriteCollectionDataAdd(w, MakeAddress(0x50, AddressWholeBytes), 1, {0x55});
    thread.WriteCollectionClose(w);
    ASSERT_TRUE(PumpUntil([&] { return thread.WriteCollectionItemCount(w) == 0 && FErrors.size() >= 3; }));
    // The handler ran and saw the single collection.
    EXPECT_EQ(seenCollections, 1);
    // A failed block produces no success message.
    EXPECT_EQ(CountErrors(MsgKernelCollectionWritten.Get()), 0);

    thread.WriteCollectionDataAdd(w, MakeAddress(0x44, AddressWholeBytes), 1, {0x66});
    EXPECT_EQ(thread.WriteCollectionItemCount(w), 1);
    // Gives the worker 200 ms to write the unclosed item; the result is ignored because the write
    // must not happen.
    PumpUntil([&] { return FDevice.Byte(0x44) == 0x66; }, 200);
    EXPECT_EQ(FDevice.Byte(0x44), 0); // not closed: not written
    thread.WriteCollectionClose(w);
    // Closing again releases the new item, and success is reported once, as an lgInfo event.
    ASSERT_TRUE(PumpUntil([&] { return CountErrors(MsgKernelCollectionWritten.Get()) == 1; }));
    EXPECT_EQ(FDevice.Byte(0x44), 0x66);
    EXPECT_EQ(FErrors.back().Code, lgInfo);
}

// Blocks at 0x20 and 0x40 are two items, so one pass sends two reads; with a 60000 ms interval the
// next pass waits.
TEST_F(TKernelTest, RefreshIntervalHoldsTheNextPassUntilItIsDueOrLifted) {
    TComThread& thread = MakeThread();
    const int c = thread.ReadCollectionAdd(cmRead);
    thread.ReadCollectionDataAdd(c, MakeAddress(0x20, AddressWholeBytes), 2, TDynBytes());
    thread.ReadCollectionDataAdd(c, MakeAddress(0x40, AddressWholeBytes), 2, TDynBytes());
    ASSERT_EQ(thread.ReadCollectionItemCount(c), 2);
    thread.SetRefreshInterval(60000);

    RunCommand(ccConnect);
    ASSERT_TRUE(PumpUntil([&] { return thread.ReadCollectionItems(c)[1].DataCount == 1; }));
    // One pass, then the link stays quiet for the rest of the minute.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(FramesWithCode(0xF1).size(), 2u);

    // Shown again: the waiting worker goes on at once.
    thread.SetRefreshInterval(0);
    // Six frames are the first pass's two plus at least two more passes.
    EXPECT_TRUE(PumpUntil([&] { return FramesWithCode(0xF1).size() >= 6; }));
    RunCommand(ccDisconnect);
}
