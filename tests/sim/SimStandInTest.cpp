// The simulated regulator as the default device of the D2XX stand-in, through the D2XX entry
// points as a driver calls them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "SimFtdiControl.h"
#include "SimMemoryMap.h"
#include "SimRegulatorDevice.h"
#include "SimTestUtil.h"
#include "TestEnv.h"

extern "C" {
// Each D2XX entry point returns a status, and 0 means success throughout these tests.
uint32_t FT_CreateDeviceInfoList(uint32_t* ANum);
uint32_t FT_GetDeviceInfoList(void* ANodes, uint32_t* ANum);
uint32_t FT_Open(int AIndex, void** AHandle);
uint32_t FT_Close(void* AHandle);
uint32_t FT_SetBaudRate(void* AHandle, uint32_t ABaud);
uint32_t FT_SetTimeouts(void* AHandle, uint32_t ARead, uint32_t AWrite);
uint32_t FT_SetLatencyTimer(void* AHandle, uint8_t AMs);
uint32_t FT_Write(void* AHandle, const void* AData, uint32_t ACount, uint32_t* AWritten);
uint32_t FT_Read(void* AHandle, void* AData, uint32_t ACount, uint32_t* ARead);
}

namespace {

// FT_GetDeviceInfoList fills one record per device in this layout, so the order and sizes of the
// fields must match it.
struct TNode {
    uint32_t Flags, Type, ID, LocId;
    char SerialNumber[16];
    char Description[64];
    void* Handle;
};

const auto Crc = TSimCheckType::Crc16Type1;

// Sends a request and reads AReplySize bytes with the given read timeout; returns the reply.
TBytes Exchange(void* AHandle, const TBytes& ARequest, uint32_t AReplySize)
{
    uint32_t n = 0;
    EXPECT_EQ(FT_Write(AHandle, ARequest.data(), uint32_t(ARequest.size()), &n), 0u);
    TBytes reply(AReplySize);
    uint32_t got = 0;
    EXPECT_EQ(FT_Read(AHandle, reply.data(), AReplySize, &got), 0u);
    reply.resize(got);
    return reply;
}

// First in this process: the registry has not been touched, so the default device appears.
TEST(SimStandIn, DefaultDeviceIsTheSimulatedRegulator)
{
    // Options are taken from the TRELLION_SIM environment variable, which is set before the first
    // enumeration.
    SetEnv("TRELLION_SIM", "seed=5");
    uint32_t count = 0;
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), 0u);
    ASSERT_EQ(count, 1u);
    TNode node{};
    ASSERT_EQ(FT_GetDeviceInfoList(&node, &count), 0u);
    EXPECT_STREQ(node.Description, "Gravon regulator (simulated)");
    EXPECT_STREQ(node.SerialNumber, "SIMREG1");

    void* h = nullptr;
    ASSERT_EQ(FT_Open(0, &h), 0u);
    ASSERT_EQ(FT_SetBaudRate(h, 19200), 0u);
    ASSERT_EQ(FT_SetTimeouts(h, 500, 0), 0u);
    ASSERT_EQ(FT_SetLatencyTimer(h, 2), 0u);
    auto start = std::chrono::steady_clock::now();
    // A 64-byte read: 1 reply code + 64 data + 2 check = 67 bytes.
    TBytes reply = Exchange(h, Request(0xF1, 64, 0, 3, Crc), 67);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(reply.size(), 67u);
    EXPECT_EQ(reply[0], 0xB1);
    // The check covers the reply code and data (65 bytes), low byte first.
    uint16_t c = SimCheck(Crc, reply.data(), 65);
    EXPECT_EQ(reply[65], uint8_t(c));
    EXPECT_EQ(reply[66], uint8_t(c >> 8));
    // The 8-byte request plus the 67-byte reply at 10 bits per byte and 19200 Bd: 75 * 10 * 1000 /
    // 19200 ≈ 39 ms.
    EXPECT_GE(ms, (8 + 67) * 10 * 1000.0 / 19200); // at least the wire time
    // a second session is refused while the first is open
    void* other = nullptr;
    EXPECT_NE(FT_Open(0, &other), 0u);
    EXPECT_EQ(FT_Close(h), 0u);
}

TEST(SimStandIn, OptionsChooseTheNumberOfDevicesAndInstantMode)
{
    // The registry is reset and the environment set before the factory is installed, so the next
    // enumeration builds three devices from these options.
    SimFtdi_Reset();
    SetEnv("TRELLION_SIM", "devices=3,timing=off,check=sum,addr=1");
    SimFtdi_SetDefaultFactory(SimRegulatorDevices);
    uint32_t count = 0;
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), 0u);
    ASSERT_EQ(count, 3u);
    TNode nodes[3]{};
    ASSERT_EQ(FT_GetDeviceInfoList(nodes, &count), 0u);
    EXPECT_STREQ(nodes[2].SerialNumber, "SIMREG3");
    void* h = nullptr;
    ASSERT_EQ(FT_Open(2, &h), 0u);
    ASSERT_EQ(FT_SetTimeouts(h, 100, 0), 0u);
    // 5 bytes: reply code, two data bytes and a two-byte check, using the byte sum and one address
    // byte configured above.
    TBytes reply = Exchange(h, Request(0xF1, 2, SimAddr::FWVersion, 1, TSimCheckType::SumModFF), 5);
    ASSERT_EQ(reply.size(), 5u);
    EXPECT_EQ(reply[1], '1');
    EXPECT_EQ(reply[2], '6');
    FT_Close(h);
    // a reset registry is empty again
    SimFtdi_Reset();
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), 0u);
    // After a reset the registry enumerates no devices.
    EXPECT_EQ(count, 0u);
}

TEST(SimStandIn, VanishedDeviceRefusesOpenAndFailsWrites)
{
    SimFtdi_Reset();
    TSimOptions options;
    // Timing off: replies come without simulated wire time.
    options.Link.Timing = false;
    auto device = std::make_shared<TSimRegulatorDevice>(options, 0);
    SimFtdi_AddDevice(device);
    void* h = nullptr;
    ASSERT_EQ(FT_Open(0, &h), 0u);
    {
        std::lock_guard<std::recursive_mutex> lock(device->Lock());
        // The device vanishes for 300 ms.
        device->Unit().Link().Vanish(300);
    }
    TBytes req = Request(0xF1, 2, SimAddr::FWType, 3, Crc);
    uint32_t n = 0;
    // The write fails and reports zero bytes written.
    EXPECT_NE(FT_Write(h, req.data(), uint32_t(req.size()), &n), 0u);
    EXPECT_EQ(n, 0u);
    FT_Close(h);
    EXPECT_NE(FT_Open(0, &h), 0u);
    // back after its time away
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    ASSERT_EQ(FT_Open(0, &h), 0u);
    ASSERT_EQ(FT_SetTimeouts(h, 100, 0), 0u);
    TBytes reply = Exchange(h, req, 5);
    ASSERT_EQ(reply.size(), 5u);
    EXPECT_EQ(reply[1], 'N');
    FT_Close(h);
}

} // namespace
