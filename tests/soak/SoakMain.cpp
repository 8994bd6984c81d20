// trellion-soak: the program's communication stack (the Lumen protocol over the Ferrolink
// plug-in, loaded by path, over the D2XX stand-in) against a simulated regulator whose replies
// are corrupted, dropped, cut short, answered with wrong codes or late, and which disappears
// now and then. It polls, writes configurations with the device's handshake and reads them
// back, switches output tests and updates the firmware, for as long as asked, and checks:
//   - no call stays unfinished beyond its bound (a watchdog ends the run otherwise);
//   - a write reported successful is in the regulator's memory, a configuration reported
//     committed was committed, an update reported complete runs the new firmware, and a read
//     reported successful returned the device's bytes;
//   - a call reported failed said why (an error event);
//   - every status file it saves reads back whole.
// Exit code 0 when every check held.
//
//   trellion-soak [--seconds N] [--folder DIR] [--seed N] [--verbose]

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ComDriver.h"
#include "FirmwareImage.h"
#include "ProtoLumen.h"
#include "SimFtdiControl.h"
#include "SimMemoryMap.h"
#include "SimOptions.h"
#include "SimRegulatorDevice.h"
#include "Xml.h"

namespace {

using TClock = std::chrono::steady_clock;

// Longest a single protocol call may take: a firmware block or a configuration write with all
// its retries against a slow or vanished device stays well below it.
constexpr auto CallBound = std::chrono::seconds(30);

// Reply faults and disappearances, frequent enough to be met many times a minute.
const char* const FaultOptions = "corrupt=0.02,drop=0.02,truncate=0.02,wrongcode=0.02,slow=0.01,slowms=400,"
                                 "vanish=0.002,vanishms=1500";

// The call in progress, watched by another thread.
class TWatchdog {
public:
    TWatchdog() : FThread([this] { Watch(); }) {}
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    void Begin(const char* AName) {
        std::lock_guard<std::mutex> lock(FMutex);
        FName = AName;
        FStarted = TClock::now();
        FBusy = true;
    }
    void End() {
        std::lock_guard<std::mutex> lock(FMutex);
        FBusy = false;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FStop) {
            FWake.wait_for(lock, std::chrono::seconds(1));
            if (FBusy && TClock::now() - FStarted > CallBound) {
                std::fprintf(stderr, "soak: FAILED: \"%s\" unfinished after %lld s\n", FName,
                             (long long)std::chrono::duration_cast<std::chrono::seconds>(CallBound).count());
                std::fflush(stderr);
                std::_Exit(2);
            }
        }
    }

    std::mutex FMutex; // guards the fields below
    std::condition_variable FWake;
    const char* FName = "";
    TClock::time_point FStarted;
    bool FBusy = false;
    bool FStop = false;
    std::thread FThread;
};

struct TCounts {
    long Calls = 0, Succeeded = 0, Failed = 0;
};

class TSoak {
public:
    TSoak(unsigned ASeed, std::string AFolder, bool AVerbose)
        : FRandom(ASeed), FFolder(std::move(AFolder)), FVerbose(AVerbose) {
        TSimOptions options;
        std::string error;
        if (!SimParseOptions(std::string(FaultOptions) + ",seed=" + std::to_string(ASeed), options, error))
            Fatal("simulator options: " + error);
        SimFtdi_Reset();
        FDevice = std::make_shared<TSimRegulatorDevice>(options, 0);
        SimFtdi_AddDevice(FDevice);
        FDriver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        if (!FDriver->Loaded())
            Fatal("cannot load " FERROLINK_PATH);
        // The program's protocol defaults, its error delay included: a late reply must die out
        // in that pause rather than answer the next request.
        FProto = std::make_unique<TComProtoLumen>(true);
        FProto->OnError = [this](TKLogType, const std::string& AText) {
            ++FErrorEvents;
            if (FVerbose)
                std::fprintf(stderr, "soak: error event: %s\n", AText.c_str());
        };
        FProto->SetDriver(FDriver.get());
        // Short receive budgets, so that late replies (slowms) come after the receive gave up.
        FProto->SetDriverPropString("<usb_ftdi_driver_configuration><read_timeout>100</read_timeout>"
                                    "<inter_byte_timeout>5</inter_byte_timeout></usb_ftdi_driver_configuration>");
        for (const char* name : {"firmware_nb17.hex", "firmware_nc17.kvz"}) {
            TSegments segments;
            const std::string path = std::string(SOAK_FIRMWARE_DIR) + "/" + name;
            if (ReadFirmwareFile(path, "", segments) != frOk)
                Fatal("cannot read " + path);
            FImages.push_back(std::move(segments));
        }
        std::filesystem::create_directories(FFolder);
    }

    int Run(int ASeconds) {
        const auto end = TClock::now() + std::chrono::seconds(ASeconds);
        auto nextUpdate = TClock::now() + std::chrono::seconds(10);
        auto nextStatus = TClock::now() + std::chrono::seconds(30);
        Call("connect", [&] { return FProto->Connect(); }, FConnects, false);
        while (TClock::now() < end && FViolations < 20) {
            Poll();
            WriteConfiguration();
            TestOutput();
            if (TClock::now() >= nextUpdate) {
                UpdateFirmware();
                nextUpdate = TClock::now() + std::chrono::seconds(20);
            }
            if (FFailuresInRow >= 8)
                Reconnect();
            if (FFailuresInRow > 0) // a vanished device: no need to spin while it is away
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            SaveStatus();
            if (TClock::now() >= nextStatus) {
                Report(stdout, "progress");
                nextStatus = TClock::now() + std::chrono::seconds(30);
            }
        }
        Report(stdout, "result");
        // A run long enough to meet every fault must also have got through.
        if (ASeconds >= 60 && (FCommits.Succeeded == 0 || FUpdates.Succeeded == 0 || FReads.Succeeded == 0))
            Violation("no configuration, update or read got through at all");
        const long checks = FChecks;
        std::printf("soak: %ld passed, %ld failed\n", checks - FViolations, FViolations);
        return FViolations == 0 ? 0 : 1;
    }

private:
    [[noreturn]] static void Fatal(const std::string& AText) {
        std::fprintf(stderr, "soak: %s\n", AText.c_str());
        std::exit(3);
    }
    template <class... TArgs> void Violation(const char* AFormat, TArgs... AArgs) {
        ++FViolations;
        std::fprintf(stderr, "soak: VIOLATION: ");
        std::fprintf(stderr, AFormat, AArgs...);
        std::fprintf(stderr, "\n");
    }
    void Check(bool AHolds, const char* AWhat) {
        ++FChecks;
        if (!AHolds)
            Violation("%s", AWhat);
    }

    // One protocol call under the watchdog. A failed transaction must have raised an error event;
    // connecting reports through its result alone (the communication thread words it).
    template <class TFunc> bool Call(const char* AName, TFunc AFunc, TCounts& ACounts, bool ASaysWhy = true) {
        const long errorsBefore = FErrorEvents;
        FWatchdog.Begin(AName);
        const bool ok = AFunc();
        FWatchdog.End();
        ++ACounts.Calls;
        if (ok) {
            ++ACounts.Succeeded;
            FFailuresInRow = 0;
        } else {
            ++ACounts.Failed;
            ++FFailuresInRow;
            FChecks += ASaysWhy;
            if (ASaysWhy && FErrorEvents == errorsBefore)
                Violation("\"%s\" failed without saying so", AName);
        }
        return ok;
    }

    TDynBytes DeviceBytes(uint32_t AAddress, size_t ACount) {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        TDynBytes bytes(ACount);
        FDevice->Unit().Regulator().Read(AAddress, bytes.data(), ACount);
        return bytes;
    }
    bool DeviceConfigOpen() {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        return FDevice->Unit().Regulator().ConfigOpen();
    }

    // Measurements (changing, not compared) and the configuration of every output (only the
    // soak writes it, so a successful read must show the device's bytes).
    void Poll() {
        TDynBytes measurements(32);
        Call("read measurements", [&] { return FProto->Read(SimAddr::PowerL1, measurements); }, FReads);
        for (int output = 0; output < SimAddr::OutputCount; ++output) {
            const uint32_t address = SimAddr::Output(output, SimAddr::Out::Name);
            TDynBytes block(8);
            if (Call("read configuration", [&] { return FProto->Read(address, block); }, FReads))
                Check(block == DeviceBytes(address, block.size()), "a successful read returned other bytes than the device holds");
        }
    }

    // The three-step handshake: open, parameters, commit.
    void WriteConfiguration() {
        const int output = int(FRandom() % SimAddr::OutputCount);
        const uint32_t address = SimAddr::Output(output, SimAddr::Out::Name);
        TDynBytes name(8);
        for (uint8_t& c : name)
            c = uint8_t('A' + FRandom() % 26);
        if (!Call("open configuration", [&] { return FProto->Write(SimAddr::ConfigOpen, {1}, true); }, FWrites))
            return;
        Check(DeviceConfigOpen(), "configuration reported opened is not open on the device");
        if (!Call("write configuration", [&] { return FProto->Write(address, name, true); }, FWrites))
            return;
        Check(DeviceBytes(address, name.size()) == name, "configuration reported written is not in the device");
        if (!Call("commit configuration", [&] { return FProto->Write(SimAddr::ConfigCommit, {5}, true); }, FCommits))
            return;
        Check(!DeviceConfigOpen() && DeviceBytes(address, name.size()) == name,
              "configuration reported committed was not committed");
        // Read back as the program does after a write.
        for (int attempt = 0; attempt < 5; ++attempt) {
            TDynBytes back(8);
            if (Call("read back", [&] { return FProto->Read(address, back); }, FReads)) {
                Check(back == name, "read-back differs from the committed configuration");
                break;
            }
        }
    }

    void TestOutput() {
        const int output = int(FRandom() % SimAddr::OutputCount);
        const uint8_t on = uint8_t(FRandom() % 2);
        const uint32_t address = SimAddr::Output(output, SimAddr::Out::Test);
        if (Call("output test", [&] { return FProto->Write(address, {on}, true); }, FWrites))
            Check(DeviceBytes(address, 1)[0] == on, "output test reported switched is not switched on the device");
    }

    // Every other update runs on a quiet line: under the full fault rates a 16 KiB download of
    // 64-byte messages practically never gets through, and the success path must be checked too.
    void SetQuietLine(bool AQuiet) {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        TSimFaults& faults = FDevice->Unit().Faults();
        if (AQuiet) {
            FNoisy = faults.Settings();
            faults.SetSettings(TSimFaultSettings{});
        } else
            faults.SetSettings(FNoisy);
    }

    void UpdateFirmware() {
        const bool quiet = (FUpdates.Calls % 2) == 0;
        if (quiet)
            SetQuietLine(true);
        Update();
        if (quiet)
            SetQuietLine(false);
    }

    void Update() {
        const TSegments& image = FImages[FNextImage];
        const std::string expected = FNextImage == 0 ? "NB17" : "NC17";
        bool ok = Call("boot mode", [&] { return FProto->BootMode(); }, FUpdateSteps);
        for (size_t i = 0; ok && i < image.size(); ++i)
            ok = Call("download", [&] { return FProto->Download(image[i].Address, image[i].Data); }, FUpdateSteps);
        // Back to the application also after a failed download, as the program's retry does.
        for (int attempt = 0; attempt < 5; ++attempt)
            if (Call("reset", [&] { return FProto->Reset(); }, FUpdateSteps))
                break;
        ++FUpdates.Calls;
        if (!ok) {
            ++FUpdates.Failed;
            return;
        }
        ++FUpdates.Succeeded;
        FNextImage = 1 - FNextImage;
        // The application reports the downloaded image's identification once it runs again.
        for (int attempt = 0; attempt < 20; ++attempt) {
            TDynBytes id(7);
            if (Call("read identification", [&] { return FProto->Read(SimAddr::FWType, id); }, FReads)) {
                const std::string shown{char(id[0]), char(id[1]), char(id[5]), char(id[6])};
                if (shown == expected || attempt == 19) {
                    Check(shown == expected, "an update reported complete does not run the new firmware");
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void Reconnect() {
        FProto->Disconnect();
        Call("reconnect", [&] { return FProto->Connect(); }, FConnects, false);
        FFailuresInRow = 0;
    }

    // The run's counters as an XML document, saved and read back each round.
    void SaveStatus() {
        TXml doc;
        doc.SetEncoding("UTF-8");
        TXmlNode* root = doc.Nodes().Add("soak_status");
        root->Children().Add("round")->SetAsString(std::to_string(++FRound));
        root->Children().Add("calls")->SetAsString(std::to_string(FReads.Calls + FWrites.Calls + FCommits.Calls));
        root->Children().Add("violations")->SetAsString(std::to_string(FViolations));
        const std::string file = FFolder + "/soak-status.xml";
        FWatchdog.Begin("save status");
        try {
            doc.SaveToFile(file);
            TXml back;
            back.SetEncoding("UTF-8");
            back.LoadFromFile(file);
            Check(back.Text() == doc.Text(), "a saved status file reads back different");
        } catch (const std::exception& e) {
            Violation("status file: %s", e.what());
        }
        FWatchdog.End();
    }

    void Report(FILE* AOut, const char* AWhat) {
        std::fprintf(AOut,
                     "soak: %s: reads %ld/%ld, writes %ld/%ld, commits %ld/%ld, updates %ld/%ld, "
                     "reconnects %ld/%ld, %ld checks, %ld violations\n",
                     AWhat, FReads.Succeeded, FReads.Calls, FWrites.Succeeded, FWrites.Calls, FCommits.Succeeded,
                     FCommits.Calls, FUpdates.Succeeded, FUpdates.Calls, FConnects.Succeeded, FConnects.Calls,
                     FChecks, FViolations);
        std::fflush(AOut);
    }

    std::mt19937 FRandom;
    std::string FFolder;
    bool FVerbose;
    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TComDriver> FDriver;
    std::unique_ptr<TComProtoLumen> FProto;
    std::vector<TSegments> FImages;
    int FNextImage = 1; // the simulator starts as NB16; NC17 first, then NB17, ...
    TWatchdog FWatchdog;
    long FErrorEvents = 0;
    long FFailuresInRow = 0;
    long FChecks = 0;
    long FViolations = 0;
    long FRound = 0;
    TSimFaultSettings FNoisy;
    TCounts FReads, FWrites, FCommits, FUpdates, FUpdateSteps, FConnects;
};

} // namespace

int main(int argc, char** argv) {
    int seconds = 600;
    unsigned seed = 1;
    std::string folder = std::filesystem::temp_directory_path().string() + "/trellion-soak";
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--verbose")
            verbose = true;
        else if (option == "--seconds" && value)
            seconds = std::atoi(argv[++i]);
        else if (option == "--folder" && value)
            folder = argv[++i];
        else if (option == "--seed" && value)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else {
            std::fprintf(stderr, "usage: trellion-soak [--seconds N] [--folder DIR] [--seed N] [--verbose]\n");
            return 3;
        }
    }
    std::printf("soak: %d s, seed %u, faults %s\n", seconds, seed, FaultOptions);
    TSoak soak(seed, folder, verbose);
    return soak.Run(seconds);
}
