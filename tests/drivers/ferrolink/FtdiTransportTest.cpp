// Connecting, the device list and the byte transport, as the D2XX stand-in sees them.

#include <atomic>
#include <set>
#include <thread>

#include "FerrolinkFixture.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Copies ACount bytes from the driver's buffer so expectations compare values.
TBytes Received(const uint8_t* AData, int32_t ACount) { return TBytes(AData, AData + ACount); }

// Baud index 0 gives 300, 5 gives 9600, 7 (the default) gives 19200 and 13 gives 921600. Indexes
// outside 0..13, such as -1, 14 and 115200, give 9600. data_bits 0 gives 7 bits and anything else
// 8. stop_bits 1 reaches the device as 2 and other values as 0. Parity 0..4 passes through and 5
// becomes 0.
TEST_F(FerrolinkTest, ConnectConfiguresTheDeviceFromTheSettings) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    struct TCase {
        const char* Settings;
        uint32_t Baud;
        uint8_t WordLength, StopBits, Parity;
    } cases[] = {
        {"", 19200, 8, 0, 0},
        {"<baud_rate>5</baud_rate>", 9600, 8, 0, 0},
        {"<baud_rate>14</baud_rate>", 9600, 8, 0, 0},
        {"<baud_rate>-1</baud_rate>", 9600, 8, 0, 0},
        {"<baud_rate>0</baud_rate>", 300, 8, 0, 0},
        {"<baud_rate>13</baud_rate>", 921600, 8, 0, 0},
        {"<baud_rate>115200</baud_rate>", 9600, 8, 0, 0},
        {"<data_bits>0</data_bits>", 19200, 7, 0, 0},
        {"<data_bits>5</data_bits>", 19200, 8, 0, 0},
        {"<stop_bits>1</stop_bits>", 19200, 8, 2, 0},
        {"<stop_bits>2</stop_bits>", 19200, 8, 0, 0},
        {"<parity>1</parity>", 19200, 8, 0, 1},
        {"<parity>2</parity>", 19200, 8, 0, 2},
        {"<parity>4</parity>", 19200, 8, 0, 4},
        {"<parity>5</parity>", 19200, 8, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Settings);
        // A fresh instance per case keeps earlier settings from carrying over.
        const uint32_t handle = OpenInstance(c.Settings);
        ASSERT_TRUE(FDriver->Connect(handle));
        EXPECT_EQ(device->BaudRate(), c.Baud);
        EXPECT_EQ(device->WordLength(), c.WordLength);
        EXPECT_EQ(device->StopBits(), c.StopBits);
        EXPECT_EQ(device->Parity(), c.Parity);
        EXPECT_TRUE(FDriver->Disconnect(handle));
        EXPECT_TRUE(FDriver->Close(handle));
    }
}

// The device-list calls are filtered out so that only the open and the configuration steps, in
// their order, are compared.
TEST_F(FerrolinkTest, ConnectRunsTheConfigurationStepsInOrder) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const uint32_t handle = OpenInstance();
    SimFtdi_ClearCalls();
    ASSERT_TRUE(FDriver->Connect(handle));
    std::vector<std::string> names;
    for (const TSimCall& call : SimFtdi_Calls())
        if (call.Name != "FT_CreateDeviceInfoList" && call.Name != "FT_GetDeviceInfoList")
            names.push_back(call.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"FT_Open", "FT_SetBaudRate", "FT_SetDataCharacteristics",
                                               "FT_SetFlowControl", "FT_SetTimeouts", "FT_SetLatencyTimer"}));
    EXPECT_EQ(CallsNamed("FT_SetFlowControl")[0].Args, (std::vector<int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(CallsNamed("FT_SetTimeouts")[0].Args, (std::vector<int64_t>{0, 1, 0}));
    EXPECT_EQ(device->LatencyTimer(), 1);
    EXPECT_TRUE(FDriver->ConnectionStatus(handle));
}

TEST_F(FerrolinkTest, AFailedConfigurationStepClosesTheDeviceAgain) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    for (const char* step : {"FT_SetBaudRate", "FT_SetDataCharacteristics", "FT_SetFlowControl", "FT_SetTimeouts"}) {
        SCOPED_TRACE(step);
        SimFtdi_Reset();
        SimFtdi_AddDevice(device);
        const uint32_t handle = OpenInstance();
        SimFtdi_FailCall(step, 4, 1);
        EXPECT_FALSE(FDriver->Connect(handle));
        EXPECT_FALSE(FDriver->ConnectionStatus(handle));
        EXPECT_FALSE(device->IsOpen());
        EXPECT_EQ(CallsNamed("FT_Close").size(), 1u);
        EXPECT_TRUE(CallsNamed("FT_SetLatencyTimer").empty());
        FDriver->Close(handle);
    }
    // The latency timer is an optimisation only: its failure still connects.
    const uint32_t handle = OpenInstance();
    SimFtdi_FailCall("FT_SetLatencyTimer", 4, 1);
    EXPECT_TRUE(FDriver->Connect(handle));
}

// Port 5 is stored as given, and while disconnected the ID is the port plus 1 ("device 6").
// Connect clamps the port to the last index, 1, and opens the second device. That clamped 1 is
// what Disconnect leaves in the ID ("device 2") and in the saved settings.
TEST_F(FerrolinkTest, DeviceIndexIsClampedToTheDevicesPresent) {
    SimFtdi_AddScripted("USB <-> Serial", "FT1");
    auto second = SimFtdi_AddScripted("Gravon regulator", "FT2");
    LoadDriver();
    const uint32_t handle = OpenInstance("<port>5</port>");
    EXPECT_NE(Props(handle).find("<port>5</port>"), std::string::npos);
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB device 6");
    ASSERT_TRUE(FDriver->Connect(handle));
    EXPECT_EQ(CallsNamed("FT_Open").back().Args, std::vector<int64_t>{1});
    EXPECT_TRUE(second->IsOpen());
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB2 (Gravon regulator, SN:FT2)");
    ASSERT_TRUE(FDriver->Disconnect(handle));
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB device 2");
    EXPECT_NE(Props(handle).find("<port>1</port>"), std::string::npos);

    // Every device after the first must be read from its own node, whatever the pointer size.
    ASSERT_TRUE(FDriver->PropLoad(handle, Doc("<port>0</port>")));
    ASSERT_TRUE(FDriver->Connect(handle));
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB1 (USB <-> Serial, SN:FT1)");
}

// With no device, an opened instance gets port -1 and the ID "device 0". The port plus 1 does not
// overflow: 2147483647 shows as 2147483648. A failed Connect sets the port back to -1.
TEST_F(FerrolinkTest, WithoutDevicesConnectFails) {
    LoadDriver();
    const uint32_t handle = OpenInstance();
    EXPECT_NE(Props(handle).find("<port>-1</port>"), std::string::npos);
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB device 0");
    // The text counts from 1, also past the largest port number.
    ASSERT_TRUE(FDriver->PropLoad(handle, Doc("<port>2147483647</port>")));
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB device 2147483648");
    ASSERT_TRUE(FDriver->PropLoad(handle, Doc("<port>3</port>")));
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB device 4");
    EXPECT_FALSE(FDriver->Connect(handle));
    EXPECT_FALSE(FDriver->ConnectionStatus(handle));
    EXPECT_NE(Props(handle).find("<port>-1</port>"), std::string::npos);
    EXPECT_EQ(FDriver->ConnectionID(handle), "FTDI USB device 0");
}

// Disconnect before Connect fails, a second Connect fails without opening the device again, and a
// second Disconnect also fails.
TEST_F(FerrolinkTest, ConnectAndDisconnectOnlyChangeTheState) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const uint32_t handle = OpenInstance();
    EXPECT_FALSE(FDriver->Disconnect(handle));
    ASSERT_TRUE(FDriver->Connect(handle));
    EXPECT_FALSE(FDriver->Connect(handle));
    EXPECT_TRUE(FDriver->ConnectionStatus(handle));
    EXPECT_EQ(CallsNamed("FT_Open").size(), 1u);
    EXPECT_TRUE(FDriver->Disconnect(handle));
    EXPECT_FALSE(device->IsOpen());
    EXPECT_FALSE(FDriver->Disconnect(handle));
    // A refused close keeps the instance connected.
    ASSERT_TRUE(FDriver->Connect(handle));
    // When FT_Close is made to fail, Disconnect returns false and the instance stays connected.
    SimFtdi_FailCall("FT_Close", 4, 1);
    EXPECT_FALSE(FDriver->Disconnect(handle));
    EXPECT_TRUE(FDriver->ConnectionStatus(handle));
}

// Any torn or half-built name would fall outside these two names. The set gathers each distinct
// answer, so one bad read is enough to fail the test.
TEST_F(FerrolinkTest, ConnectionIDCanBeReadWhileTheLinkComesAndGoes) {
    // The window asks for the device's name on its own thread while the communication thread
    // loses and re-establishes the link: every answer is one whole name.
    SimFtdi_AddScripted("Gravon regulator", "FT1");
    LoadDriver();
    const uint32_t handle = OpenInstance();
    const std::set<std::string> names{"FTDI USB1 (Gravon regulator, SN:FT1)", "FTDI USB device 1"};
    std::atomic<bool> stop{false};
    std::atomic<int> cycles{0};
    std::thread linking([&] {
        while (!stop.load()) {
            FDriver->Connect(handle);
            FDriver->Disconnect(handle);
            ++cycles;
        }
    });
    std::set<std::string> seen;
    // On a busy machine the thread may start late; keep reading until it has cycled a while.
    for (int i = 0; i < 2000 || cycles.load() < 200; ++i)
        seen.insert(FDriver->ConnectionID(handle));
    stop = true;
    linking.join();
    for (const std::string& name : seen)
        EXPECT_EQ(names.count(name), 1u) << name;
}

// The 3-byte receive fails on the two pushed bytes, leaving them held by the driver, while 9, 9
// wait in the device. DataSend must purge first and then write, so afterwards only the queued
// 3-byte reply can be read and one more byte fails.
TEST_F(FerrolinkTest, SendDiscardsEverythingNotYetReceived) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const uint32_t handle = OpenInstance();
    ASSERT_TRUE(FDriver->Connect(handle));
    // Left over: bytes of a short reply held by the driver, and bytes still in the device.
    device->PushReadable({1, 2});
    const uint8_t* data = nullptr;
    ASSERT_FALSE(FDriver->DataReceive(handle, data, 3));
    device->PushReadable({9, 9});
    device->QueueReply({0xA0, 0xA1, 0xA2});
    SimFtdi_ClearCalls();
    const TBytes request = {0xF1, 0x02, 0x00, 0x10};
    ASSERT_TRUE(FDriver->DataSend(handle, request.data(), 4));
    const auto calls = SimFtdi_Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Name, "FT_Purge");
    EXPECT_EQ(calls[0].Args, (std::vector<int64_t>{0, 3}));
    EXPECT_EQ(calls[1].Name, "FT_Write");
    EXPECT_EQ(calls[1].Data, request);
    ASSERT_TRUE(FDriver->DataReceive(handle, data, 3));
    EXPECT_EQ(Received(data, 3), (TBytes{0xA0, 0xA1, 0xA2}));
    EXPECT_FALSE(FDriver->DataReceive(handle, data, 1));
}

// With echo checking, each byte goes out in its own FT_Write and its echo is read back, so five
// bytes make five writes and nothing stays pending. With the echo set up by SetEcho(true, 3),
// sending stops after the third byte. With no echo it stops after the first. A count of 0 succeeds
// without sending.
TEST_F(FerrolinkTest, EchoCheckingStopsAtTheFirstWrongEcho) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const uint32_t handle = OpenInstance("<check_echo>1</check_echo>");
    ASSERT_TRUE(FDriver->Connect(handle));
    const TBytes request = {0x10, 0x20, 0x30, 0x40, 0x50};

    device->SetEcho(true);
    EXPECT_TRUE(FDriver->DataSend(handle, request.data(), 5));
    EXPECT_EQ(device->Written(), request);
    EXPECT_EQ(CallsNamed("FT_Write").size(), 5u);
    EXPECT_EQ(device->Pending(), 0u);

    FDriver->Disconnect(handle);
    ASSERT_TRUE(FDriver->Connect(handle));
    device->SetEcho(true, 3);
    EXPECT_FALSE(FDriver->DataSend(handle, request.data(), 5));
    EXPECT_EQ(device->Written(), (TBytes{0x10, 0x20, 0x30}));

    FDriver->Disconnect(handle);
    ASSERT_TRUE(FDriver->Connect(handle));
    device->SetEcho(false);
    EXPECT_FALSE(FDriver->DataSend(handle, request.data(), 5)) << "no echo at all";
    EXPECT_EQ(device->Written(), (TBytes{0x10}));
    EXPECT_TRUE(FDriver->DataSend(handle, request.data(), 0));
}

// A receive delivers exactly the count asked for and keeps any extra bytes for the next call.
TEST_F(FerrolinkTest, ReceiveDeliversExactlyTheCountAndKeepsTheRest) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const uint32_t handle = OpenInstance();
    ASSERT_TRUE(FDriver->Connect(handle));
    const uint8_t* data = nullptr;

    device->PushReadable({1, 2, 3, 4, 5});
    ASSERT_TRUE(FDriver->DataReceive(handle, data, 3));
    EXPECT_EQ(Received(data, 3), (TBytes{1, 2, 3}));
    ASSERT_TRUE(FDriver->DataReceive(handle, data, 2));
    EXPECT_EQ(Received(data, 2), (TBytes{4, 5}));

    // Too few within the budget: nothing is delivered, the partial bytes wait for the next try.
    device->PushReadable({6, 7});
    // Two of the four bytes arrived, so the call fails and clears data. The two bytes wait and
    // lead the next successful receive.
    EXPECT_FALSE(FDriver->DataReceive(handle, data, 4));
    EXPECT_EQ(data, nullptr);
    device->PushReadable({8, 9});
    ASSERT_TRUE(FDriver->DataReceive(handle, data, 4));
    EXPECT_EQ(Received(data, 4), (TBytes{6, 7, 8, 9}));

    // A count of 0 succeeds.
    ASSERT_TRUE(FDriver->DataReceive(handle, data, 0));
}

// 2048 is the largest count accepted. data is first pointed at a non-null address, so the
// expectation shows the refusal really resets it to nullptr. After the 2048-byte receive, one of
// the 2049 pushed bytes stays in the device.
TEST_F(FerrolinkTest, ReceiveCountLimits) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const uint32_t handle = OpenInstance();
    ASSERT_TRUE(FDriver->Connect(handle));
    const uint8_t* data = nullptr;
    device->PushReadable(TBytes(2049, 0x5A));
    SimFtdi_ClearCalls();
    for (int32_t count : {2049, -1, -2048}) {
        data = reinterpret_cast<const uint8_t*>(&count);
        EXPECT_FALSE(FDriver->DataReceive(handle, data, count)) << count;
        EXPECT_EQ(data, nullptr);
    }
    EXPECT_TRUE(SimFtdi_Calls().empty()) << "no device access for a refused count";
    ASSERT_TRUE(FDriver->DataReceive(handle, data, 2048));
    EXPECT_EQ(Received(data, 2048), TBytes(2048, 0x5A));
    EXPECT_EQ(device->Pending() , 1u);
}

// Without a connection both directions fail, even with a byte ready in the device.
TEST_F(FerrolinkTest, TransportNeedsAConnection) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const uint32_t handle = OpenInstance();
    device->PushReadable({1});
    const uint8_t byte = 1;
    const uint8_t* data = nullptr;
    EXPECT_FALSE(FDriver->DataSend(handle, &byte, 1));
    EXPECT_FALSE(FDriver->DataReceive(handle, data, 1));
    // An unplugged device fails every transfer until disconnected.
    ASSERT_TRUE(FDriver->Connect(handle));
    // After the device is removed, sending fails but ConnectionStatus still reports connected
    // until Disconnect.
    SimFtdi_RemoveDevice(0);
    EXPECT_FALSE(FDriver->DataSend(handle, &byte, 1));
    EXPECT_TRUE(FDriver->ConnectionStatus(handle));
}

// Close on a connected instance closes its device as well.
TEST_F(FerrolinkTest, ClosingAConnectedInstanceClosesTheDevice) {
    auto device = SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    uint32_t handle = OpenInstance();
    ASSERT_TRUE(FDriver->Connect(handle));
    ASSERT_TRUE(device->IsOpen());
    EXPECT_TRUE(FDriver->Close(handle));
    EXPECT_FALSE(device->IsOpen());

    // Unloading the library does the same for instances the host forgot.
    handle = OpenInstance();
    ASSERT_TRUE(FDriver->Connect(handle));
    // The test's extra library reference is freed first, so resetting the driver drops the last
    // one. FRaw is cleared so TearDown does not free it a second time.
    FreeLib(FRaw);
    FRaw = nullptr;
    FDriver.reset();
    EXPECT_FALSE(device->IsOpen());
}

} // namespace
