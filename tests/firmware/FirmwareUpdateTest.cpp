// A firmware update as the program runs it: ccDownload on a communication thread with the
// built-in protocol, the Ferrolink plug-in loaded by path and the simulated regulator behind the
// D2XX stand-in, fed the sample firmware the build makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Clock.h"
#include "MessageText.h"
#include "ComDriver.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "SimFtdiControl.h"
#include "SimMemoryMap.h"
#include "SimOptions.h"
#include "SimRegulatorDevice.h"
#include "Synchronize.h"

namespace {

struct TProgress {
    std::string ID;
    TProgressEventType Code;
    int Value;
    std::string Text;
};

class FirmwareUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        SetMainThread();
        SimFtdi_Reset();
        TSimOptions options;
        options.Link.Timing = false; // the update logic is under test, not the wire time
        FDevice = std::make_shared<TSimRegulatorDevice>(options, 0);
        SimFtdi_AddDevice(FDevice);
        FDriver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        ASSERT_TRUE(FDriver->Loaded());

        FThread = std::make_unique<TComThread>("firmware update");
        FThread->SetOptions(TComOptions());
        FThread->SetExpectedFirmwareCode("GVNORM");
        FThread->SetOnCommand([this](TComThread*, TComCommandCode ACommand, int32_t) { FDone.push_back(ACommand); });
        FThread->SetOnError([this](TKLogType ACode, const std::string& AText) {
            FMessages.push_back((ACode == lgInfo ? "info " : ACode == lgError ? "error " : "warning ") + AText);
        });
        FThread->SetOnProgress([this](const std::string& AID, TProgressEventType ACode, int AValue,
                                      const std::string& AText) { FProgress.push_back({AID, ACode, AValue, AText}); });
        FThread->SetProtocol(&FProtocol);
        FThread->SetDriver(FDriver.get());
        Run(ccConnect);
        ASSERT_TRUE(FThread->Connected());
        FMessages.clear();
        FProgress.clear();
    }

    void TearDown() override {
        if (FThread)
            FThread->SafeTerminate(2000);
        FThread.reset();
        FDriver.reset();
    }

    // Queues ACommand and runs the thread's events until it has completed.
    void Run(TComCommandCode ACommand, const TComVarData& AVarData = 1) {
        size_t before = FDone.size();
        ASSERT_TRUE(FThread->SetCommand(ACommand, AVarData));
        const double start = MonotonicMs();
        // A guard against hanging only; the command normally completes in a few seconds.
        while (std::find(FDone.begin() + before, FDone.end(), ACommand) == FDone.end()) {
            ASSERT_LT(MonotonicMs() - start, 60000.0) << "command " << int(ACommand) << " never completed";
            CheckSynchronize();
            SleepMs(1);
        }
    }

    // Firmware type and version as the regulator shows them, e.g. "NB17".
    std::string Identification() {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        uint8_t type[2], version[2];
        FDevice->Unit().Regulator().Read(SimAddr::FWType, type, 2);
        FDevice->Unit().Regulator().Read(SimAddr::FWVersion, version, 2);
        return {char(type[0]), char(type[1]), char(version[0]), char(version[1])};
    }

    static std::string Sample(const char* AName) { return std::string(TRELLION_FIRMWARE_SAMPLE_DIR "/") + AName; }

    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TComDriver> FDriver;
    TComProtocol FProtocol;
    std::unique_ptr<TComThread> FThread;
    std::vector<TComCommandCode> FDone;
    std::vector<std::string> FMessages;
    std::vector<TProgress> FProgress;
};

} // namespace

TEST_F(FirmwareUpdate, SampleContainerReplacesTheFirmware) {
    const std::string before = Identification();
    ASSERT_NE(before, "NC17");
    const std::string file = Sample("firmware_nc17.kvz");
    Run(ccDownload, file);

    EXPECT_EQ(Identification(), "NC17");
    std::vector<std::string> expected{
        "info Nastavuji bootovací režim...",
        "info Bootovací režim byl nastaven.",
        "info Nahrávám aplikaci... (\"" + file + "\").",
        "info Aplikace byla úspěšně nahrána (\"" + file + "\").",
        "info Resetuji jednotku...",
        "info Reset jednotky byl úspěšný.",
    };
    EXPECT_EQ(FMessages, expected);

    // 16 KiB in 512-byte blocks; the protocol's restart waits are progress actions of their own.
    auto start = std::find_if(FProgress.begin(), FProgress.end(), [](const TProgress& p) {
        return p.Code == peStart && p.Text == "Nahrávám aplikaci...";
    });
    ASSERT_NE(start, FProgress.end());
    EXPECT_EQ(start->Value, 32);
    std::vector<int> advances;
    int stops = 0;
    for (const TProgress& p : FProgress) {
        if (p.ID != start->ID)
            continue;
        if (p.Code == peAdvance)
            advances.push_back(p.Value);
        stops += p.Code == peStop;
    }
    ASSERT_EQ(advances.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(advances[i], i);
    EXPECT_EQ(stops, 1);
}

TEST_F(FirmwareUpdate, RefusedImagesLeaveTheDeviceAlone) {
    const std::string before = Identification();
    const struct {
        const char* File;
        const char* Text;
    } cases[] = {
        {"firmware_wrong_code.kvz", "Chyba komunikačního jádra: Zjištěna chyba integrity souboru aplikace \"%s\"!"},
        {"firmware_corrupted.kvz", "Chyba komunikačního jádra: Chyba při otevírání souboru aplikace \"%s\"!"},
    };
    for (const auto& c : cases) {
        FMessages.clear();
        SimFtdi_ClearCalls();
        std::string file = Sample(c.File);
        Run(ccDownload, file);
        EXPECT_EQ(FMessages, std::vector<std::string>{"error " + FormatMsg(c.Text, file)}) << c.File;
        // The idle thread's keep-alive reads go on; no boot mode, download or reset request may.
        for (const TSimCall& call : SimFtdi_Calls())
            if (call.Name == "FT_Write" && !call.Data.empty())
                EXPECT_TRUE(call.Data[0] != 0xF7 && call.Data[0] != 0xFE) << c.File << ": request " << int(call.Data[0]);
    }
    EXPECT_EQ(Identification(), before);
}
