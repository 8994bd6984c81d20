// The communication thread's loop: the command queue, connecting, the error budget, the
// connection status and stopping the thread.

#include <cstdio>
#include <fstream>

#include "Clock.h"
#include "ComKernelTexts.h"
#include "KernelFixture.h"
#include "ProtoLumenTexts.h"

// The first Reopen leaves the thread connected. The worker takes the second and then blocks in its
// completion event, because the test is not pumping. The queue can therefore be filled to its
// limit of ten without the worker draining it.
TEST_F(TKernelTest, QueueKeepsTenCommandsAndReportsTheEleventhInTheCallersThread) {
    TComThread& thread = MakeThread();
    RunCommand(ccReopen);
    // The worker takes this command and then waits in its completion event until the test pumps.
    ASSERT_TRUE(thread.SetCommand(ccReopen));
    // Sleeps instead of pumping, since pumping would deliver the completion and free the worker.
    while (thread.CommandCount() != 0)
        SleepMs(1);

    const std::string full = MsgKernelQueueFull.Get();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(thread.SetCommand(ccWrite, 1, 0x40, {1}));
    // The eleventh command is refused and reported at once in the calling thread, so the error is
    // recorded before any pump.
    EXPECT_FALSE(thread.SetCommand(ccWrite, 1, 0x40, {1}));
    EXPECT_EQ(thread.CommandCount(), 10);
    ASSERT_EQ(CountErrors(full), 1); // raised at once, without pumping
    EXPECT_EQ(FErrors.back().Code, lgError);

    // Pumping releases the worker, which then runs all ten queued writes.
    ASSERT_TRUE(PumpUntil([&] {
        int writes = 0;
        for (const TRecordedCommand& c : FCommands)
            writes += c.Command == ccWrite;
        return writes == 10;
    }));
    // Running them raises no further queue-full error.
    EXPECT_EQ(CountErrors(full), 1);
}

// Without a connect, each command that needs the link fails with RetCode 1 and exactly one
// lgError. Single writes name the address as 0x plus six hex digits, and download reports the
// boot-mode message.
TEST_F(TKernelTest, CommandsNeedingAConnectionFailWhileDisconnected) {
    MakeThread();
    const struct {
        TComCommandCode Code;
        std::string Error;
    } cases[] = {
        {ccWrite, FormatMsg(MsgKernelWriteFailed.Get(), "0x000040")},
        {ccWriteWithoutReply, FormatMsg(MsgKernelWriteFailed.Get(), "0x000040")},
        {ccWriteAndDelay, FormatMsg(MsgKernelWriteFailed.Get(), "0x000040")},
        {ccWriteCollection, MsgKernelCollectionFailed.Get()},
        {ccBootMode, MsgKernelBootModeFailed.Get()},
        {ccDownload, MsgKernelBootModeFailed.Get()},
        {ccReset, MsgKernelResetFailed.Get()},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the size check sees only this command's error.
        FErrors.clear();
        const TRecordedCommand done = RunCommand(c.Code, 0, 0x40, {7});
        EXPECT_EQ(done.RetCode, 1) << int(c.Code);
        ASSERT_EQ(FErrors.size(), 1u) << int(c.Code);
        EXPECT_EQ(FErrors[0].Code, lgError);
        EXPECT_EQ(FErrors[0].Text, c.Error);
    }
    // Nothing reached the driver: no frame and no connect call.
    EXPECT_TRUE(FScript.Frames().empty());
    EXPECT_EQ(FScript.CallCount(scConnect), 0);
    EXPECT_FALSE(FThread->Connected());
    EXPECT_EQ(FThread->ConnectionStatus(), csDisconnected);
}

// Connect returns 0 even to a silent device, but the status shown in its own completion event is
// csNoResponse. The status becomes csConnected only once polling gets an answer.
TEST_F(TKernelTest, StatusAfterConnectIsNoResponseUntilATransactionSucceeds) {
    TComThread& thread = MakeThread();
    FDevice.SetSilent(true);
    TComConnectionStatus inEvent = csDisconnected;
    // The replacing handler must still record into FCommands, which RunCommand waits on.
    thread.SetOnCommand([&](TComThread* ASender, TComCommandCode ACommand, int32_t) {
        if (ACommand == ccConnect)
            inEvent = ASender->ConnectionStatus();
        FCommands.push_back({ACommand, 0});
    });
    EXPECT_EQ(RunCommand(ccConnect).RetCode, 0);
    EXPECT_EQ(inEvent, csNoResponse);
    EXPECT_TRUE(thread.Connected());

    FDevice.SetSilent(false);
    EXPECT_TRUE(PumpUntil([&] { return thread.ConnectionStatus() == csConnected; }));
    EXPECT_NE(thread.DriverHandle(), 0u);
    EXPECT_NE(thread.ProtocolHandle(), 0u);

    EXPECT_EQ(RunCommand(ccDisconnect).RetCode, 0);
    EXPECT_EQ(thread.ConnectionStatus(), csDisconnected);
}

// A second connect makes no new driver connect call but still sends frames, so it polls.
TEST_F(TKernelTest, ConnectWhileConnectedPollsInsteadOfConnectingAgain) {
    TComThread& thread = MakeThread();
    RunCommand(ccConnect);
    ASSERT_TRUE(thread.Connected());
    const size_t framesBefore = FScript.Frames().size();
    EXPECT_EQ(RunCommand(ccConnect).RetCode, 0);
    EXPECT_EQ(FScript.CallCount(scConnect), 1);
    EXPECT_GT(FScript.Frames().size(), framesBefore);
}

// Each case builds its own thread without MakeThread: first with no protocol, then with a protocol
// but no driver. Connect reports exactly the missing part as a single lgError.
TEST_F(TKernelTest, ConnectWithoutProtocolOrDriverReportsWhatIsMissing) {
    struct TCase {
        bool WithProtocol;
        std::string Text;
    };
    const TCase cases[] = {{false, MsgKernelNoProtocol.Get()}, {true, MsgProtoNoDriver.Get()}};
    for (const TCase& c : cases) {
        FThread = std::make_unique<TComThread>("bare");
        FThread->SetOnCommand([this](TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
            FCommands.push_back({ACommand, ARetCode});
        });
        FThread->SetOnError([this](TKLogType ACode, const std::string& AText) { FErrors.push_back({ACode, AText}); });
        if (c.WithProtocol)
            FThread->SetProtocol(&FProtocol);
        FErrors.clear();
        RunCommand(ccConnect);
        ASSERT_EQ(FErrors.size(), 1u) << c.Text;
        EXPECT_EQ(FErrors[0].Code, lgError);
        EXPECT_EQ(FErrors[0].Text, c.Text);
        EXPECT_FALSE(FThread->Connected());
        // Stopped and freed before the next case builds a new thread, and so that TearDown finds
        // nothing left.
        FThread->SafeTerminate();
        FThread.reset();
    }
}

// With coAutoReconnect, each failed poll of a silent device costs one warning, and fifteen leave
// the link connected. The sixteenth disconnects, and the driver's disconnect call is made before
// that warning is delivered.
TEST_F(TKernelTest, ErrorBudgetCountsFifteenErrorsAndTheSixteenthDisconnectsThenReconnects) {
    TComThread& thread = MakeThread();
    thread.SetOptions(TComOptions{coAutoReconnect});
    RunCommand(ccConnect);
    ASSERT_TRUE(thread.Connected());

    // Every poll of a silent device fails with a warning; note whether the driver had been told
    // to disconnect by the time each warning arrives.
    std::vector<int> disconnectsAtWarning;
    // Replaces the recording handler, so FErrors stays untouched and only warnings are noted.
    thread.SetOnError([&](TKLogType ACode, const std::string&) {
        if (ACode == lgWarning)
            disconnectsAtWarning.push_back(FScript.CallCount(scDisconnect));
    });
    FDevice.SetSilent(true);
    ASSERT_TRUE(PumpUntil([&] { return thread.Reconnecting() && disconnectsAtWarning.size() >= 16; }));
    // Exactly sixteen warnings had arrived by the time the thread reported reconnecting.
    ASSERT_EQ(disconnectsAtWarning.size(), 16u);
    EXPECT_EQ(disconnectsAtWarning[14], 0);
    EXPECT_EQ(disconnectsAtWarning[15], 1);
    EXPECT_FALSE(thread.Connected());

    // Turns without a command now try to connect again; success re-arms the budget.
    FDevice.SetSilent(false);
    // Turns without a command try to connect again; success ends reconnecting, and the driver sees
    // its second connect call.
    EXPECT_TRUE(PumpUntil([&] { return thread.Connected() && !thread.Reconnecting(); }));
    EXPECT_EQ(FScript.CallCount(scConnect), 2);
}

// The same silent device without coAutoReconnect: twenty errors pass, and the thread stays
// connected and never reconnects.
TEST_F(TKernelTest, WithoutAutoReconnectErrorsNeverDisconnect) {
    TComThread& thread = MakeThread();
    RunCommand(ccConnect);
    FDevice.SetSilent(true);
    ASSERT_TRUE(PumpUntil([&] { return FErrors.size() >= 20; }));
    EXPECT_TRUE(thread.Connected());
    EXPECT_EQ(FScript.CallCount(scDisconnect), 0);
    EXPECT_FALSE(thread.Reconnecting());
}

TEST_F(TKernelTest, SingleWritesReportTheAddressAndFailuresSetRetCode) {
    MakeThread();
    RunCommand(ccConnect);
    // Writes at 0x50 are stored but not answered.
    FDevice.FailWritesAt(0x50);

    EXPECT_EQ(RunCommand(ccWrite, 1, 0x40, {0x12, 0x34}).RetCode, 0);
    EXPECT_EQ(FDevice.Byte(0x41), 0x34);
    // The success message names the start address in the same six-digit form.
    EXPECT_EQ(CountErrors("Data byla úspěšně zapsána na adresu 0x000040."), 1);

    EXPECT_EQ(RunCommand(ccWrite, 1, 0x50, {1}).RetCode, 1);
    EXPECT_EQ(CountErrors("Chyba komunikačního jádra: Nelze zapsat data na adresu 0x000050."), 1);
    // Without a reply nothing can fail but the send itself.
    EXPECT_EQ(RunCommand(ccWriteWithoutReply, 0, 0x50, {2}).RetCode, 0);
    // The byte is stored, because the device also stores writes it does not answer.
    EXPECT_EQ(FDevice.Byte(0x50), 2);
    // The commit goes this way: its reply is verified, so its failure is the command's.
    EXPECT_EQ(RunCommand(ccWriteAndDelay, 1, 0x50, {3}).RetCode, 1);
    EXPECT_EQ(RunCommand(ccWriteAndDelay, 1, 0x40, {3}).RetCode, 0);
}

TEST_F(TKernelTest, DownloadOfAMissingFileFails) {
    MakeThread();
    RunCommand(ccConnect);
    // The path travels as the command's variant data.
    EXPECT_EQ(RunCommand(ccDownload, std::string("/nonexistent/firmware.hex")).RetCode, 1);
    ASSERT_FALSE(FErrors.empty());
    EXPECT_EQ(FErrors.back().Code, lgError);
    EXPECT_NE(FErrors.back().Text.find("/nonexistent/firmware.hex"), std::string::npos);
    EXPECT_TRUE(FramesWithCode(0xF7).empty()); // no boot mode request for an unreadable image
}

// The device is silent and its disconnect calls fail. SafeTerminate(300) tries to disconnect,
// gives up within its limit and leaves the thread reporting Connected. No error events arrive
// because it unhooks them first.
TEST_F(TKernelTest, SafeTerminateGivesUpOnADeviceThatDoesNotDisconnect) {
    TComThread& thread = MakeThread();
    thread.SetOnProgress([](const std::string&, TProgressEventType, int, const std::string&) {});
    RunCommand(ccConnect);
    ASSERT_TRUE(thread.Connected());
    FDevice.SetSilent(true);
    FScript.FailCalls(scDisconnect, -1);
    const size_t errorsBefore = FErrors.size();

    thread.SafeTerminate(300);
    EXPECT_GE(FScript.CallCount(scDisconnect), 1);
    EXPECT_TRUE(thread.Connected());
    EXPECT_EQ(FErrors.size(), errorsBefore); // events were unhooked first
    // Freeing the thread is what closes the handles here.
    FThread.reset();
    // Freeing the thread closed the protocol handle and with it the driver instance.
    EXPECT_EQ(FScript.LiveCount(), 0);
}

TEST_F(TKernelTest, SafeTerminateDisconnectsAConnectedDevice) {
    TComThread& thread = MakeThread();
    RunCommand(ccConnect);
    thread.SafeTerminate();
    EXPECT_FALSE(thread.Connected());
    EXPECT_EQ(FScript.CallCount(scDisconnect), 1);
}

namespace {
// One Intel HEX data record.
std::string HexRecord(uint16_t AAddress, const TDynBytes& AData) {
    // Fields in Intel HEX order: byte count, address high byte, address low byte and record type
    // 0, then the data. The last byte makes all record bytes sum to 0 modulo 256. For
    // HexRecord(0x0200, {5, 6}), the bytes 02 02 00 00 05 06 sum to 0x0F, so the check is 0x100 -
    // 0x0F = 0xF1.
    TDynBytes record{uint8_t(AData.size()), uint8_t(AAddress >> 8), uint8_t(AAddress & 0xFF), 0x00};
    record.insert(record.end(), AData.begin(), AData.end());
    uint8_t sum = 0;
    for (uint8_t b : record)
        sum = uint8_t(sum + b);
    // When the sum is 0, the check wraps to 0 through the uint8_t cast.
    record.push_back(uint8_t(0x100 - sum));
    std::string text = ":";
    // Room for two hex digits plus the terminating zero.
    char digits[3];
    for (uint8_t b : record) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text + "\r\n";
}
} // namespace

TEST_F(TKernelTest, DownloadRunsThroughTheThreadsHandleAndReportsProgress) {
    const std::string file = testing::TempDir() + "kernel_download.hex";
    {
        std::ofstream out(file, std::ios::binary);
        // Two data records, then the standard end-of-file record.
        out << HexRecord(0x0100, {1, 2, 3, 4}) << HexRecord(0x0200, {5, 6}) << ":00000001FF\r\n";
    }
    TComThread& thread = MakeThread();
    std::vector<std::pair<TProgressEventType, int>> progress;
    thread.SetOnProgress([&](const std::string&, TProgressEventType ACode, int AValue, const std::string&) {
        progress.emplace_back(ACode, AValue);
    });
    RunCommand(ccConnect);
    EXPECT_EQ(RunCommand(ccDownload, file).RetCode, 0);
    // Removed before the assertions, so an ASSERT failure below cannot leave the file behind.
    std::remove(file.c_str());

    EXPECT_EQ(FDevice.Byte(0x0103), 4);
    EXPECT_EQ(FDevice.Byte(0x0201), 6);
    // One 0xFE frame per data record, each of which stores its bytes in device memory.
    EXPECT_EQ(FramesWithCode(0xFE).size(), 2u);
    ASSERT_EQ(FramesWithCode(0xF7).size(), 2u); // boot mode, then reset
    EXPECT_EQ(FramesWithCode(0xF7)[0][1], 0x37);
    EXPECT_EQ(FramesWithCode(0xF7)[1][1], 0x2C);
    // The expected progress is a start and stop, then a span started with 2 advancing 0 then 1,
    // then a final start and stop. The 2 equals the number of data records.
    const std::vector<std::pair<TProgressEventType, int>> expected = {
        {peStart, 0}, {peStop, 0}, {peStart, 2}, {peAdvance, 0}, {peAdvance, 1}, {peStop, 0}, {peStart, 0}, {peStop, 0}};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(FErrors.back().Text, "Reset jednotky byl úspěšný.");
}

// max_msg_size 32 splits the 40-byte block at 0x100 into a 32-byte read and an 8-byte read at
// 0x120 (0x100 + 32). The driver text reaches the driver as given.
TEST_F(TKernelTest, ConnectAppliesThePropertyStrings) {
    TComThread& thread = MakeThread();
    thread.SetDriverPropString("<driver_settings/>");
    thread.SetProtocolPropString("<lumen_protocol_settings><max_msg_size>32</max_msg_size></lumen_protocol_settings>");
    const int c = thread.ReadCollectionAdd(cmRead);
    thread.ReadCollectionDataAdd(c, MakeAddress(0x100, AddressWholeBytes), 40, TDynBytes());
    RunCommand(ccConnect);
    EXPECT_EQ(FScript.Props(thread.DriverHandle()), "<driver_settings/>");
    ASSERT_TRUE(PumpUntil([&] { return FramesWithCode(0xF1).size() >= 2; }));
    EXPECT_EQ(FramesWithCode(0xF1)[0], ReadFrame(0x100, 32));
    EXPECT_EQ(FramesWithCode(0xF1)[1], ReadFrame(0x120, 8));
}

TEST_F(TKernelTest, ReopenAndDriverChangeReconnectWithFreshInstances) {
    TComThread& thread = MakeThread();
    RunCommand(ccConnect);
    const uint32_t firstProtocolHandle = thread.ProtocolHandle();
    const uint32_t firstDriverHandle = thread.DriverHandle();

    // Reopen disconnects and connects again with new protocol and driver handles, leaving one live
    // instance.
    EXPECT_EQ(RunCommand(ccReopen).RetCode, 0);
    EXPECT_TRUE(thread.Connected());
    EXPECT_NE(thread.ProtocolHandle(), firstProtocolHandle);
    EXPECT_NE(thread.DriverHandle(), firstDriverHandle);
    EXPECT_EQ(FScript.LiveCount(), 1);
    EXPECT_EQ(FScript.CallCount(scDisconnect), 1);
    EXPECT_EQ(FScript.CallCount(scConnect), 2);

    // Another driver object (a second load of the same library) replaces the instance.
    std::unique_ptr<TComDriver> other = CreatePlugin<TComDriver>(TScriptedDriver::Path());
    const uint32_t secondDriverHandle = thread.DriverHandle();
    thread.SetDriver(other.get());
    // SetDriver completes as a ccSetDriver command, and the thread reconnects through a new
    // instance.
    ASSERT_TRUE(PumpUntil([&] { return FCommands.back().Command == ccSetDriver; }));
    EXPECT_TRUE(thread.Connected());
    EXPECT_NE(thread.DriverHandle(), secondDriverHandle);
    EXPECT_EQ(FScript.LiveCount(), 1);
    EXPECT_EQ(FScript.CallCount(scConnect), 3);

    // Detaching the protocol closes everything behind it.
    thread.SetProtocol(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FCommands.back().Command == ccSetProtocol; }));
    EXPECT_FALSE(thread.Connected());
    EXPECT_EQ(thread.ProtocolHandle(), 0u);
    EXPECT_EQ(FScript.LiveCount(), 0);
    // Ended here so the thread stops before other, the driver it was last given, is destroyed at
    // the closing brace, since TearDown runs only after that.
    FThread->SafeTerminate();
    FThread.reset();
}
