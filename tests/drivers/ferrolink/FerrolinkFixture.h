#pragma once
// Loads the built driver plug-in by path through the driver adapter, with the D2XX stand-in
// (linked into the test) answering its calls by the vendor library's name.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ComDriver.h"
#include "DynLib.h"
#include "SimFtdiControl.h"
#include "TestEnv.h"

class FerrolinkTest : public ::testing::Test {
protected:
    void SetUp() override { SimFtdi_Reset(); }

    // Devices present when the library loads are what its default instance sees first.
    void LoadDriver() {
        FDriver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        ASSERT_EQ(FDriver->ID(), "8E9B1C5B-FA27-4CF0-B48D-AB8FE37F594B");
        ASSERT_TRUE(LibraryLoaded(FERROLINK_PATH));
        FRaw = LoadLib(FERROLINK_PATH); // one more reference to the loaded library
        ASSERT_NE(FRaw, nullptr);
    }
    void TearDown() override {
        if (FRaw)
            FreeLib(FRaw);
        FDriver.reset();
    }

    // An instance with short timeouts so that failing receives end quickly.
    uint32_t OpenInstance(const std::string& AExtra = "") {
        uint32_t handle = 0;
        EXPECT_TRUE(FDriver->Open(handle));
        EXPECT_TRUE(FDriver->PropLoad(handle, Doc("<read_timeout>20</read_timeout><inter_byte_timeout>1</inter_byte_timeout>" + AExtra)));
        return handle;
    }

    static std::string Doc(const std::string& AChildren) {
        return "<usb_ftdi_driver_configuration>" + AChildren + "</usb_ftdi_driver_configuration>";
    }

    std::string Props(uint32_t AHandle) {
        std::string props;
        EXPECT_TRUE(FDriver->PropSave(AHandle, props));
        return props;
    }

    template <class TFunc>
    TFunc Raw(const char* AName) {
        return reinterpret_cast<TFunc>(LibSymbol(FRaw, AName));
    }

    static std::vector<TSimCall> CallsNamed(const std::string& AName) {
        std::vector<TSimCall> calls;
        for (const TSimCall& call : SimFtdi_Calls())
            if (call.Name == AName)
                calls.push_back(call);
        return calls;
    }

    std::unique_ptr<TComDriver> FDriver;
    void* FRaw = nullptr;
};
