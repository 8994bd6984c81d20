// The D2XX stand-in's own contract towards simulated devices: FT_Read waits for bytes a device
// schedules or announces, up to the read timeout; the default device factory fills an empty list.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SimFtdiControl.h"

extern "C" {
uint32_t FT_CreateDeviceInfoList(uint32_t* ANumDevs);
uint32_t FT_Open(int ADeviceNumber, void** AHandle);
uint32_t FT_Close(void* AHandle);
uint32_t FT_SetTimeouts(void* AHandle, uint32_t AReadTimeout, uint32_t AWriteTimeout);
uint32_t FT_Read(void* AHandle, void* ABuffer, uint32_t ABytesToRead, uint32_t* ABytesReturned);
uint32_t FT_Write(void* AHandle, const void* ABuffer, uint32_t ABytesToWrite, uint32_t* ABytesWritten);
}

namespace {

// Answers each write with the same bytes, readable ADelayMs after the write.
class TDelayedEcho : public TSimScriptedDevice {
public:
    // The device starts with no bytes and FDueAt at NoneScheduled, so it reports nothing readable
    // and nothing scheduled until its first write.
    explicit TDelayedEcho(double ADelayMs) : TSimScriptedDevice("Delayed", "D1"), FDelayMs(ADelayMs) {}
    // Each write replaces whatever was still pending, so only the latest request is echoed. With
    // ADelayMs 30 and a write at 100 ms, the bytes become readable at 130 ms.
    TSimFtStatus Write(const uint8_t* AData, uint32_t ACount, uint32_t& AWritten, double ANowMs) override {
        FPending.assign(AData, AData + ACount);
        FDueAt = ANowMs + FDelayMs;
        AWritten = ACount;
        return ftOK;
    }
    // All pending bytes count as available at once from the due time on, and none before it.
    uint32_t Available(double ANowMs) override { return ANowMs >= FDueAt ? static_cast<uint32_t>(FPending.size()) : 0; }
    // Takes at most ACount bytes and leaves the rest pending for later reads. For example, with 3
    // pending and ACount 2 it returns 2 and keeps 1.
    uint32_t Read(uint8_t* ABuffer, uint32_t ACount, double ANowMs) override {
        if (ANowMs < FDueAt)
            return 0;
        const uint32_t n = std::min<uint32_t>(ACount, static_cast<uint32_t>(FPending.size()));
        std::copy(FPending.begin(), FPending.begin() + n, ABuffer);
        FPending.erase(FPending.begin(), FPending.begin() + n);
        return n;
    }
    // The simulated layer is told when to wake a waiting read: at the due time while bytes are
    // pending, and at NoneScheduled once every byte has been taken.
    double NextAvailableAt(double) override { return FPending.empty() ? NoneScheduled : FDueAt; }

private:
    double FDelayMs;
    std::vector<uint8_t> FPending;
    double FDueAt = NoneScheduled;
};

// Each test starts with an empty device list. TearDown also clears the default factory, so a
// factory set by one test cannot fill the list in the next.
class SimFtdiTest : public ::testing::Test {
protected:
    void SetUp() override { SimFtdi_Reset(); }
    void TearDown() override {
        SimFtdi_SetDefaultFactory(nullptr);
        SimFtdi_Reset();
    }
};

TEST_F(SimFtdiTest, ReadWaitsForScheduledBytesUpToItsTimeout) {
    // The 30 ms echo delay lies far below the 5000 ms read timeout set below.
    SimFtdi_AddDevice(std::make_shared<TDelayedEcho>(30));
    void* handle = nullptr;
    ASSERT_EQ(FT_Open(0, &handle), 0u);
    const uint8_t request[] = {1, 2, 3};
    uint8_t reply[8] = {};
    uint32_t count = 0;

    // Far longer than the device needs: the read returns once the bytes are there.
    ASSERT_EQ(FT_SetTimeouts(handle, 5000, 0), 0u);
    ASSERT_EQ(FT_Write(handle, request, 3, &count), 0u);
    // The read blocks until the due time that NextAvailableAt reports, then returns all three
    // echoed bytes in one call.
    ASSERT_EQ(FT_Read(handle, reply, 3, &count), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(reply[2], 3);

    // A timeout that ends long before the bytes are due returns what there is: nothing.
    SimFtdi_RemoveDevice(0);
    FT_Close(handle);
    // The 60000 ms delay is against a 5 ms timeout, so the read gives up at its timeout. It still
    // reports status 0, with a count of zero rather than an error.
    SimFtdi_AddDevice(std::make_shared<TDelayedEcho>(60000));
    ASSERT_EQ(FT_Open(0, &handle), 0u);
    ASSERT_EQ(FT_SetTimeouts(handle, 5, 0), 0u);
    ASSERT_EQ(FT_Write(handle, request, 3, &count), 0u);
    ASSERT_EQ(FT_Read(handle, reply, 3, &count), 0u);
    EXPECT_EQ(count, 0u);
    FT_Close(handle);
}

TEST_F(SimFtdiTest, ADeviceThreadWakesABlockedRead) {
    auto device = SimFtdi_AddScripted("Async", "A1");
    void* handle = nullptr;
    ASSERT_EQ(FT_Open(0, &handle), 0u);
    ASSERT_EQ(FT_SetTimeouts(handle, 0, 0), 0u); // wait without limit
    // Late enough that the read is already waiting when the bytes come.
    std::thread producer([device] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // This device schedules nothing ahead, so only the push from this thread can end the read
        // blocked in FT_Read.
        device->PushReadable({7, 8});
    });
    uint8_t reply[2] = {};
    uint32_t count = 0;
    // With no timeout, this call returns only because the pushed bytes arrive; if the wake-up
    // never came, the test would hang rather than fail.
    EXPECT_EQ(FT_Read(handle, reply, 2, &count), 0u);
    // The thread is joined before the count is checked, so it has finished whatever the read
    // returned.
    producer.join();
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(reply[1], 8);
    FT_Close(handle);
}

TEST_F(SimFtdiTest, TheDefaultFactoryFillsOnlyAnEmptyList) {
    std::atomic<int> made{0};
    SimFtdi_SetDefaultFactory([&made] {
        ++made;
        return std::vector<std::shared_ptr<TSimDevice>>{std::make_shared<TSimScriptedDevice>("Regulator", "R1")};
    });
    uint32_t count = 0;
    // Enumerating the empty list calls the factory, which gives the one device counted here.
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), 0u);
    EXPECT_EQ(count, 1u);
    // The list is no longer empty, so this second enumeration leaves the factory uncalled.
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), 0u);
    EXPECT_EQ(made.load(), 1) << "devices are made once, not per enumeration";

    // Reset empties the list but keeps the factory, which only TearDown clears.
    SimFtdi_Reset();
    SimFtdi_AddScripted("Scripted", "S1");
    SimFtdi_AddScripted("Scripted", "S2");
    // With two devices added by hand the list is not empty, so enumeration counts those two and
    // the factory stays unused.
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(made.load(), 1);
}

TEST_F(SimFtdiTest, StaleHandlesAndRefusedOpens) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    void* handle = nullptr;
    ASSERT_EQ(FT_Open(0, &handle), 0u);
    void* second = nullptr;
    // The first handle is still open, so a second open of the same device is refused.
    EXPECT_NE(FT_Open(0, &second), 0u) << "one host at a time";
    // Index 1 lies past the only device in the list.
    EXPECT_EQ(FT_Open(1, &second), static_cast<uint32_t>(ftDeviceNotFound));
    ASSERT_EQ(FT_Close(handle), 0u);
    // After the first close the handle is stale, so closing it again reports ftInvalidHandle.
    EXPECT_EQ(FT_Close(handle), static_cast<uint32_t>(ftInvalidHandle));
    // The device is closed at this point, yet the next open returns the status set here instead of
    // succeeding.
    device->SetOpenStatus(ftDeviceNotOpened);
    EXPECT_EQ(FT_Open(0, &handle), static_cast<uint32_t>(ftDeviceNotOpened));
}

} // namespace
