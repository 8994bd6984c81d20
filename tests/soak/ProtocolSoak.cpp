#include "ProtocolSoak.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ComDriver.h"
#include "ProtoLumen.h"
#include "SimMemoryMap.h"
#include "SoakDevice.h"
#include "Xml.h"

namespace {

using TClock = std::chrono::steady_clock;

// Longest a single protocol call may take: a firmware block or a configuration write with all
// its retries against a slow or vanished device stays well below it.
constexpr auto CallBound = std::chrono::seconds(30);

[[noreturn]] void Fatal(const std::string& AText) {
    std::fprintf(stderr, "soak: protocol: %s\n", AText.c_str());
    std::exit(3);
}

} // namespace

TProtocolSoak::TProtocolSoak(unsigned ASeed, std::shared_ptr<TSimRegulatorDevice> ADevice, int ADeviceIndex,
                             std::string AFolder, bool AVerbose)
    : FRandom(ASeed), FFolder(std::move(AFolder)), FVerbose(AVerbose), FDevice(std::move(ADevice)) {
    FDriver = CreatePlugin<TComDriver>(FERROLINK_PATH);
    if (!FDriver->Loaded())
        Fatal("cannot load " FERROLINK_PATH);
    // The program's protocol defaults, its error delay included: a late reply must die out
    // in that pause rather than answer the next request.
    FProto = std::make_unique<TComProtoLumen>(true);
    FProto->OnError = [this](TKLogType, const std::string& AText) {
        ++FErrorEvents;
        if (FVerbose)
            std::fprintf(stderr, "soak: protocol: error event: %s\n", AText.c_str());
    };
    FProto->SetDriver(FDriver.get());
    // Short receive budgets, so that late replies (slowms) come after the receive gave up.
    FProto->SetDriverPropString("<usb_ftdi_driver_configuration><port>" + std::to_string(ADeviceIndex) +
                                "</port><read_timeout>100</read_timeout><inter_byte_timeout>5</inter_byte_timeout>"
                                "</usb_ftdi_driver_configuration>");
    for (const char* name : {"firmware_nb17.hex", "firmware_nc17.kvz"}) {
        TSegments segments;
        const std::string path = SoakFirmwarePath(name);
        if (ReadFirmwareFile(path, "", segments) != frOk)
            Fatal("cannot read " + path);
        FImages.push_back(std::move(segments));
    }
    std::filesystem::create_directories(FFolder);
}

TProtocolSoak::~TProtocolSoak() {
    if (FProto)
        FProto->Disconnect();
}

void TProtocolSoak::Run(int ASeconds) {
    const auto end = TClock::now() + std::chrono::seconds(ASeconds);
    auto nextUpdate = TClock::now() + std::chrono::seconds(10);
    auto nextStatus = TClock::now() + std::chrono::seconds(30);
    Call("connect", [&] { return FProto->Connect(); }, FConnects, false);
    while (TClock::now() < end && FTally.Violations() < 20) {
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
            Report("progress");
            nextStatus = TClock::now() + std::chrono::seconds(30);
        }
    }
    // A run long enough to meet every fault must also have got through.
    if (ASeconds >= 60)
        FTally.Check(FCommits.Succeeded > 0 && FUpdates.Succeeded > 0 && FReads.Succeeded > 0,
                     "no configuration, update or read got through at all");
}

// One protocol call under the watchdog. A failed transaction must have raised an error event;
// connecting reports through its result alone (the communication thread words it).
template <class TFunc>
bool TProtocolSoak::Call(const char* AName, TFunc AFunc, TSoakCounts& ACounts, bool ASaysWhy) {
    const long errorsBefore = FErrorEvents;
    bool ok;
    {
        TSoakWatched watched(FWatchdog, AName, CallBound);
        ok = AFunc();
    }
    ++ACounts.Calls;
    if (ok) {
        ++ACounts.Succeeded;
        FFailuresInRow = 0;
    } else {
        ++ACounts.Failed;
        ++FFailuresInRow;
        if (ASaysWhy) {
            FTally.Count();
            if (FErrorEvents == errorsBefore)
                FTally.Violation("\"%s\" failed without saying so", AName);
        }
    }
    return ok;
}

// Measurements (changing, not compared) and the configuration of every output (only this part
// writes it, so a successful read must show the device's bytes).
void TProtocolSoak::Poll() {
    TDynBytes measurements(32);
    Call("read measurements", [&] { return FProto->Read(SimAddr::PowerL1, measurements); }, FReads);
    for (int output = 0; output < SimAddr::OutputCount; ++output) {
        const uint32_t address = SimAddr::Output(output, SimAddr::Out::Name);
        TDynBytes block(8);
        if (Call("read configuration", [&] { return FProto->Read(address, block); }, FReads))
            FTally.Check(block == DeviceBytes(*FDevice, address, block.size()),
                         "a successful read returned other bytes than the device holds");
    }
}

// The three-step handshake: open, parameters, commit.
void TProtocolSoak::WriteConfiguration() {
    const int output = int(FRandom() % SimAddr::OutputCount);
    const uint32_t address = SimAddr::Output(output, SimAddr::Out::Name);
    TDynBytes name(8);
    for (uint8_t& c : name)
        c = uint8_t('A' + FRandom() % 26);
    if (!Call("open configuration", [&] { return FProto->Write(SimAddr::ConfigOpen, {1}, true); }, FWrites))
        return;
    FTally.Check(DeviceConfigOpen(*FDevice), "configuration reported opened is not open on the device");
    if (!Call("write configuration", [&] { return FProto->Write(address, name, true); }, FWrites))
        return;
    FTally.Check(DeviceBytes(*FDevice, address, name.size()) == name,
                 "configuration reported written is not in the device");
    if (!Call("commit configuration", [&] { return FProto->Write(SimAddr::ConfigCommit, {5}, true); }, FCommits))
        return;
    FTally.Check(!DeviceConfigOpen(*FDevice) && DeviceBytes(*FDevice, address, name.size(), true) == name,
                 "configuration reported committed was not committed");
    // Read back as the program does after a write.
    for (int attempt = 0; attempt < 5; ++attempt) {
        TDynBytes back(8);
        if (Call("read back", [&] { return FProto->Read(address, back); }, FReads)) {
            FTally.Check(back == name, "read-back differs from the committed configuration");
            break;
        }
    }
}

void TProtocolSoak::TestOutput() {
    const int output = int(FRandom() % SimAddr::OutputCount);
    const uint8_t on = uint8_t(FRandom() % 2);
    const uint32_t address = SimAddr::Output(output, SimAddr::Out::Test);
    if (Call("output test", [&] { return FProto->Write(address, {on}, true); }, FWrites))
        FTally.Check(DeviceBytes(*FDevice, address, 1)[0] == on,
                     "output test reported switched is not switched on the device");
}

// Every other update runs on a quiet line, so that the success path is met too.
void TProtocolSoak::UpdateFirmware() {
    if (FUpdates.Calls % 2 == 0) {
        TQuietLine quiet(*FDevice);
        Update();
    } else
        Update();
}

void TProtocolSoak::Update() {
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
                FTally.Check(shown == expected, "an update reported complete does not run the new firmware");
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void TProtocolSoak::Reconnect() {
    FProto->Disconnect();
    Call("reconnect", [&] { return FProto->Connect(); }, FConnects, false);
    FFailuresInRow = 0;
}

// The run's counters as an XML document, saved and read back each round.
void TProtocolSoak::SaveStatus() {
    TXml doc;
    doc.SetEncoding("UTF-8");
    TXmlNode* root = doc.Nodes().Add("soak_status");
    root->Children().Add("round")->SetAsString(std::to_string(++FRound));
    root->Children().Add("calls")->SetAsString(std::to_string(FReads.Calls + FWrites.Calls + FCommits.Calls));
    root->Children().Add("violations")->SetAsString(std::to_string(FTally.Violations()));
    const std::string file = FFolder + "/soak-status.xml";
    TSoakWatched watched(FWatchdog, "save status", CallBound);
    try {
        doc.SaveToFile(file);
        TXml back;
        back.SetEncoding("UTF-8");
        back.LoadFromFile(file);
        FTally.Check(back.Text() == doc.Text(), "a saved status file reads back different");
    } catch (const std::exception& e) {
        FTally.Violation("status file: %s", e.what());
    }
}

void TProtocolSoak::Report(const char* AWhat) {
    std::printf("soak: protocol %s: reads %ld/%ld, writes %ld/%ld, commits %ld/%ld, updates %ld/%ld, "
                "reconnects %ld/%ld, %ld checks, %ld violations\n",
                AWhat, FReads.Succeeded, FReads.Calls, FWrites.Succeeded, FWrites.Calls, FCommits.Succeeded,
                FCommits.Calls, FUpdates.Succeeded, FUpdates.Calls, FConnects.Succeeded, FConnects.Calls,
                FTally.Checks(), FTally.Violations());
    std::fflush(stdout);
}
