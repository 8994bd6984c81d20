// The communication thread's firmware update against the simulated boot loader, through
// Ferrolink and the D2XX stand-in, with the sample firmware files.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "Clock.h"
#include "ComDriver.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "ProtoLumen.h"
#include "SimFtdiControl.h"
#include "SimMemoryMap.h"
#include "SimRegulatorDevice.h"
#include "Synchronize.h"

namespace {

class SimKernel : public testing::Test {
protected:
    void SetUp() override
    {
        SetMainThread();
        // The original delay is restored in TearDown, because DefaultProtoLumen() is shared by
        // every test in the run.
        FSavedErrorDelay = DefaultProtoLumen().ErrorDelay();
        DefaultProtoLumen().SetErrorDelay(10);
        // Clears devices left by earlier tests, so the thread finds only the fresh one added next.
        SimFtdi_Reset();
        FDevice = std::make_shared<TSimRegulatorDevice>(TSimOptions{}, 0);
        SimFtdi_AddDevice(FDevice);
        FDriver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        ASSERT_TRUE(FDriver->Loaded());
        FThread = std::make_unique<TComThread>("sim kernel test");
        FThread->SetOptions(TComOptions());
        // Both callbacks only append; Run reads FDone on the test thread after each
        // CheckSynchronize.
        FThread->SetOnCommand([this](TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
            FDone.push_back({ACommand, ARetCode});
        });
        FThread->SetOnError([this](TKLogType, const std::string& AText) { FMessages.push_back(AText); });
        FThread->SetProtocol(&FProtocol);
        FThread->SetDriver(FDriver.get());
        FThread->SetExpectedFirmwareCode("GVNORM"); // the regulator's firmware type code
        // 115200 Bd: the 16 KiB sample goes in about two seconds
        FThread->SetDriverPropString("<usb_ftdi_driver_configuration><baud_rate>10</baud_rate>"
                                     "</usb_ftdi_driver_configuration>");
    }
    void TearDown() override
    {
        // The thread is stopped before the error delay is restored, so it never runs with the
        // restored value mid-command.
        if (FThread)
            FThread->SafeTerminate(2000);
        FThread.reset();
        DefaultProtoLumen().SetErrorDelay(FSavedErrorDelay);
    }
    // Queues the command and runs synchronised calls until it completed; its return code.
    int Run(TComCommandCode ACommand, const TComVarData& AVarData = 1)
    {
        // Only completions recorded after this point count, so an earlier result of the same
        // command is ignored.
        size_t before = FDone.size();
        EXPECT_TRUE(FThread->SetCommand(ACommand, AVarData));
        double start = MonotonicMs();
        while (MonotonicMs() - start < 30000) { // a safety net, not a timing requirement
            CheckSynchronize();
            for (size_t i = before; i < FDone.size(); ++i)
                if (FDone[i].first == ACommand)
                    return FDone[i].second;
            SleepMs(1);
        }
        ADD_FAILURE() << "command " << int(ACommand) << " never completed";
        return -1;
    }
    std::string Identification()
    {
        // The device lock is held while reading memory, since the communication thread works on
        // the same device.
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        const auto& m = FDevice->Unit().Regulator().Memory();
        // Two bytes of firmware type followed by two of version, giving "NB16" before any
        // download.
        return {char(m.Byte(SimAddr::FWType)), char(m.Byte(SimAddr::FWType + 1)), char(m.Byte(SimAddr::FWVersion)),
                char(m.Byte(SimAddr::FWVersion + 1))};
    }

    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TComDriver> FDriver;
    TComProtocol FProtocol;
    std::unique_ptr<TComThread> FThread;
    std::vector<std::pair<TComCommandCode, int32_t>> FDone;
    std::vector<std::string> FMessages;
    int32_t FSavedErrorDelay = 0;
};

TEST_F(SimKernel, FirmwareUpdateWithTheSampleContainer)
{
    ASSERT_EQ(Run(ccConnect), 0);
    ASSERT_EQ(Identification(), "NB16");
    // A return code of 0 means the update succeeded, so the new version must show and the device
    // must be back in its application.
    EXPECT_EQ(Run(ccDownload, std::string(SIM_FIRMWARE_DIR "/firmware_nb17.kvz")), 0);
    EXPECT_EQ(Identification(), "NB17");
    {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        EXPECT_FALSE(FDevice->Unit().Regulator().InBootLoader());
    }
}

TEST_F(SimKernel, RefusedFirmwareLeavesTheDeviceAlone)
{
    ASSERT_EQ(Run(ccConnect), 0);
    // Each refused file must fail with a nonzero code, leaving the version and application mode as
    // they were. The lock is released at the end of each pass.
    for (const char* file : {"/firmware_wrong_code.kvz", "/firmware_corrupted.kvz"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(Run(ccDownload, std::string(SIM_FIRMWARE_DIR) + file), 0);
        EXPECT_EQ(Identification(), "NB16");
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        EXPECT_FALSE(FDevice->Unit().Regulator().InBootLoader());
    }
}

} // namespace
