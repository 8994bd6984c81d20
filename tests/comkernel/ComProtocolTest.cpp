// The built-in protocol adapter: handles, driver instances, connection errors, default settings.

#include "ComKernelTexts.h"
#include "KernelFixture.h"
#include "ProtoLumen.h"
#include "ProtoLumenTexts.h"

// The built-in adapter has no file of its own, so its Path is empty, and it reports that it has
// settings.
TEST_F(TKernelTest, ProtocolAdapterIdentity) {
    EXPECT_EQ(FProtocol.ID(), BuiltInProtocolID);
    EXPECT_EQ(FProtocol.Description(), "Lumen protocol");
    EXPECT_TRUE(FProtocol.HasProps());
    EXPECT_TRUE(FProtocol.BuiltIn());
    EXPECT_EQ(FProtocol.Path(), "");
}

// Open fills in a nonzero handle; opening again with that handle already in the variable fails and
// leaves it unchanged. OpenDriver creates one instance of the driver given by SetDriver, and Close
// frees it. After that, closing the handle again, closing 0 or connecting it fails.
TEST_F(TKernelTest, HandlesOpenOnceAndClosingFreesTheDriverInstance) {
    uint32_t handle = 0;
    ASSERT_TRUE(FProtocol.Open(handle));
    ASSERT_NE(handle, 0u);
    uint32_t again = handle;
    EXPECT_FALSE(FProtocol.Open(again));
    EXPECT_EQ(again, handle);

    FProtocol.SetDriver(handle, FDriver.get());
    EXPECT_EQ(FProtocol.Driver(handle), FDriver.get());
    EXPECT_EQ(FProtocol.DriverDescription(handle), "Scripted test driver");
    ASSERT_TRUE(FProtocol.OpenDriver(handle));
    EXPECT_EQ(FScript.LiveCount(), 1);
    EXPECT_NE(FProtocol.DriverHandle(handle), 0u);

    EXPECT_TRUE(FProtocol.Close(handle));
    EXPECT_EQ(FScript.LiveCount(), 0);
    EXPECT_FALSE(FProtocol.Close(handle));
    EXPECT_FALSE(FProtocol.Close(0));
    EXPECT_FALSE(FProtocol.Connect(handle));
    EXPECT_EQ(FProtocol.DriverDescription(0), "");
}

// A handle given its own error callback by SetHandleEvents reports there, and the other handle,
// which has none, reports to OnError. Connecting with no driver set reports MsgProtoNoDriver as
// lgError. The adapter-wide list keeps that one entry to the end, so none of mine's later failures
// reach it.
TEST_F(TKernelTest, ConnectionFailuresAreReportedOnTheHandlesOwnRoute) {
    FScript.SetConnectionID("device-%u");
    std::vector<TRecordedError> routed, adapterWide;
    FProtocol.OnError = [&](TKLogType ACode, const std::string& AText) { adapterWide.push_back({ACode, AText}); };
    uint32_t mine = 0, other = 0;
    ASSERT_TRUE(FProtocol.Open(mine));
    ASSERT_TRUE(FProtocol.Open(other));
    FProtocol.SetHandleEvents(
        mine, [&](TKLogType ACode, const std::string& AText) { routed.push_back({ACode, AText}); }, nullptr);

    EXPECT_FALSE(FProtocol.Connect(mine));
    EXPECT_FALSE(FProtocol.Connect(other));
    ASSERT_EQ(routed.size(), 1u);
    ASSERT_EQ(adapterWide.size(), 1u);
    EXPECT_EQ(routed[0].Text, MsgProtoNoDriver.Get());
    EXPECT_EQ(routed[0].Code, lgError);

    FProtocol.SetDriver(mine, FDriver.get());
    // The scripted driver fails only the next connect. The message names the device by the
    // script's connection ID pattern filled with the driver handle, so driver handle 5 gives
    // "device-5", and the following Connect succeeds.
    FScript.FailCalls(scConnect, 1);
    EXPECT_FALSE(FProtocol.Connect(mine));
    const std::string device = "device-" + std::to_string(FProtocol.DriverHandle(mine));
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[1].Text, FormatMsg(MsgKernelConnectFailed.Get(), device));

    ASSERT_TRUE(FProtocol.Connect(mine));
    EXPECT_TRUE(FProtocol.Connected(mine));
    FScript.FailCalls(scDisconnect, 1);
    EXPECT_FALSE(FProtocol.Disconnect(mine));
    ASSERT_EQ(routed.size(), 3u);
    EXPECT_EQ(routed[2].Text, FormatMsg(MsgKernelDisconnectFailed.Get(), device));
    EXPECT_EQ(routed[2].Code, lgError);
    EXPECT_TRUE(FProtocol.Disconnect(mine));
    EXPECT_EQ(adapterWide.size(), 1u);
    FProtocol.Close(mine);
    FProtocol.Close(other);
    // OnError is cleared because its lambda captures this test's local vector.
    FProtocol.OnError = nullptr;
}

// Handle 0 addresses the defaults behind DefaultProtoLumen; they are saved first so the test can
// put them back. A handle opened after loading 100 copies that value, and loading 200 into that
// handle leaves the defaults at 100.
TEST_F(TKernelTest, HandleZeroAddressesTheDefaultSettingsNewHandlesCopy) {
    std::string saved;
    ASSERT_TRUE(FProtocol.PropSave(0, saved));
    ASSERT_TRUE(FProtocol.PropLoad(0, "<lumen_protocol_settings><max_msg_size>100</max_msg_size>"
                                      "</lumen_protocol_settings>"));
    EXPECT_EQ(DefaultProtoLumen().MaxMsgSize(), 100);

    uint32_t handle = 0;
    ASSERT_TRUE(FProtocol.Open(handle));
    std::string copied;
    ASSERT_TRUE(FProtocol.PropSave(handle, copied));
    EXPECT_NE(copied.find("<max_msg_size>100</max_msg_size>"), std::string::npos);
    // A handle's own settings stay its own.
    ASSERT_TRUE(FProtocol.PropLoad(handle, "<lumen_protocol_settings><max_msg_size>200</max_msg_size>"
                                           "</lumen_protocol_settings>"));
    EXPECT_EQ(DefaultProtoLumen().MaxMsgSize(), 100);
    EXPECT_FALSE(FProtocol.PropConfig(handle, 0)); // no settings editor installed here
    FProtocol.Close(handle);
    // Loading the saved text brings the default maximum back to 64 for the tests that follow.
    ASSERT_TRUE(FProtocol.PropLoad(0, saved));
    EXPECT_EQ(DefaultProtoLumen().MaxMsgSize(), 64);
}
