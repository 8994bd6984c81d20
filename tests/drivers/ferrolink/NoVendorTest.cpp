// The driver plug-in where no D2XX library can be found (this test does not link the stand-in):
// instances and settings still work, the transport refuses.

#include <gtest/gtest.h>

#include "ComDriver.h"
#include "DynLib.h"

namespace {

TEST(NoVendorLibraryTest, InstancesWorkWithoutDevices) {
    if (TLibHandle vendor = LoadLib(LibFileName("ftd2xx"))) {
        FreeLib(vendor);
        GTEST_SKIP() << "a D2XX library is on the library path of this process";
    }
    auto driver = CreatePlugin<TComDriver>(FERROLINK_PATH);
    ASSERT_EQ(driver->ID(), "8E9B1C5B-FA27-4CF0-B48D-AB8FE37F594B");
    uint32_t handle = 0;
    ASSERT_TRUE(driver->Open(handle));
    EXPECT_EQ(driver->ConnectionID(handle), "FTDI USB device 0");
    std::string props;
    ASSERT_TRUE(driver->PropSave(handle, props));
    EXPECT_NE(props.find("<port>-1</port>"), std::string::npos);
    EXPECT_TRUE(driver->PropLoad(handle, props));

    EXPECT_FALSE(driver->Connect(handle));
    EXPECT_FALSE(driver->ConnectionStatus(handle));
    const uint8_t byte = 0;
    const uint8_t* data = &byte;
    EXPECT_FALSE(driver->DataSend(handle, &byte, 1));
    EXPECT_FALSE(driver->DataReceive(handle, data, 1));
    EXPECT_FALSE(driver->Disconnect(handle));
    EXPECT_TRUE(driver->Close(handle));
}

} // namespace
