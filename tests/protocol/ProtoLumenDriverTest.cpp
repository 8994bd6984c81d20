// The protocol object's hold on its driver instance: opening, property documents, reopening,
// replacing the driver and closing the instance when the object goes.

#include "ProtoLumenFixture.h"

TEST_F(ProtoLumenTest, DriverInstanceFollowsTheProtocolObject) {
    FProto.reset();
    EXPECT_EQ(FScript.LiveCount(), 0);

    TComProtoLumen proto(false);
    proto.SetDriverPropString("<early/>");
    proto.SetDriver(FDriver.get());
    EXPECT_EQ(proto.DriverPropString(), ""); // a new driver starts without the old driver's text

    proto.SetDriverPropString("<a/>");
    EXPECT_EQ(FScript.CallCount(scPropLoad), 0); // no handle yet: kept for the open
    ASSERT_TRUE(proto.OpenDriver());
    const uint32_t first = proto.DriverHandle();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(FScript.Props(first), "<a/>");
    EXPECT_TRUE(proto.OpenDriver());
    EXPECT_EQ(proto.DriverHandle(), first);

    proto.SetDriverPropString("<b/>");
    EXPECT_EQ(FScript.Props(first), "<b/>");
    proto.SetDriverPropString("<b/>"); // unchanged text is not applied again
    EXPECT_EQ(FScript.CallCount(scPropLoad), 2);
    EXPECT_EQ(FScript.Props(0), ""); // the driver's default settings stay untouched

    ASSERT_TRUE(proto.ReopenDriver());
    EXPECT_NE(proto.DriverHandle(), first);
    EXPECT_EQ(FScript.LiveCount(), 1);
    EXPECT_EQ(FScript.Props(proto.DriverHandle()), "<b/>");

    EXPECT_FALSE(proto.Connected());
    ASSERT_TRUE(proto.Connect());
    EXPECT_TRUE(proto.Connected());
    EXPECT_EQ(proto.ConnectionID(), "scripted" + std::to_string(proto.DriverHandle()));
    EXPECT_TRUE(proto.Disconnect());
    EXPECT_FALSE(proto.Connected());

    proto.SetDriver(nullptr);
    EXPECT_EQ(FScript.LiveCount(), 0);
    EXPECT_EQ(proto.DriverHandle(), 0u);
    EXPECT_EQ(proto.ConnectionID(), "");
    EXPECT_FALSE(proto.OpenDriver());
    EXPECT_FALSE(proto.ReopenDriver());
    EXPECT_FALSE(proto.Disconnect());

    {
        TComProtoLumen owner(false);
        owner.SetDriver(FDriver.get());
        ASSERT_TRUE(owner.Connect());
        EXPECT_EQ(FScript.LiveCount(), 1);
    }
    EXPECT_EQ(FScript.LiveCount(), 0);
}

TEST_F(ProtoLumenTest, ConnectFailsWhenTheDriverCannotOpenOrConnect) {
    FProto.reset();
    TComProtoLumen proto(false);
    proto.SetDriver(FDriver.get());
    FScript.FailCalls(scOpen, 1);
    EXPECT_FALSE(proto.Connect());
    EXPECT_EQ(proto.DriverHandle(), 0u);
    FScript.FailCalls(scConnect, 1);
    EXPECT_FALSE(proto.Connect());
    EXPECT_NE(proto.DriverHandle(), 0u); // the instance stays open for the next attempt
    EXPECT_TRUE(proto.Connect());
    EXPECT_FALSE(proto.Connect()); // already connected
}
