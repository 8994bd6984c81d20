#include "SessionSoak.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "AppTexts.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "ConfigDefaults.h"
#include "ConfigFields.h"
#include "ConfigFile.h"
#include "DataItem.h"
#include "SimMemoryMap.h"
#include "SoakDevice.h"
#include "VariableMap.h"
#include "Xml.h"

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Bounds of the commands: a configuration write is three commands and a 1.5 s pause, each
// transaction with its retries; a download is 32 blocks of up to three attempts each.
constexpr auto ConnectBound = 30s;
constexpr auto TestBound = 30s;
constexpr auto WriteBound = 120s;
constexpr auto UpdateBound = 600s;
constexpr auto SaveBound = 30s;

[[noreturn]] void Fatal(const std::string& AText) {
    std::fprintf(stderr, "soak: program: %s\n", AText.c_str());
    std::exit(3);
}

std::string Lower(std::string AText) {
    for (char& c : AText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return AText;
}

bool Shown(const std::vector<std::pair<TMessageKind, std::string>>& AMessages, size_t AFrom, TMessageKind AKind,
           const std::string& AText) {
    for (size_t i = AFrom; i < AMessages.size(); ++i)
        if (AMessages[i].first == AKind && AMessages[i].second == AText)
            return true;
    return false;
}

} // namespace

TSessionSoak::TSessionSoak(unsigned ASeed, std::shared_ptr<TSimRegulatorDevice> ADevice, int ADeviceIndex,
                           std::string AFolder, bool AVerbose)
    : FRandom(ASeed), FFolder(std::move(AFolder)), FVerbose(AVerbose), FDevice(std::move(ADevice)) {
    FSession = std::make_unique<TProgramSession>(static_cast<ISessionView&>(*this), FERROLINK_PATH);
    FPump = std::make_unique<TSessionPump>(*FSession);
    TPluginList& drivers = ComThreads().Drivers();
    if (drivers.Count() == 0)
        Fatal("cannot load " FERROLINK_PATH);
    // The device at its position; short receive budgets, so that late replies come after the
    // receive gave up and must die out in the protocol's error delay.
    if (!drivers.Item(0)->PropLoad(0, "<usb_ftdi_driver_configuration><port>" + std::to_string(ADeviceIndex) +
                                          "</port><read_timeout>100</read_timeout><inter_byte_timeout>5"
                                          "</inter_byte_timeout></usb_ftdi_driver_configuration>"))
        Fatal("the driver refused its settings");
    // The window runs without the kernel's error budget; here it is on, so that a thread left
    // connected to a vanished device drops and reconnects by itself too. The soak also connects
    // again as a user would whenever the connection is gone.
    FSession->Thread().SetOptions(TComOptions{coAutoReconnect});
    SetDefaults(FSession->Items());
    FReported.assign(static_cast<size_t>(FSession->Items().Count()), false);
    std::filesystem::create_directories(FFolder);
}

TSessionSoak::~TSessionSoak() {
    FSession->Thread().SafeTerminate();
    FSession.reset();
    // Only now: the thread may call the pump's wake hook until it has ended.
    FPump.reset();
}

void TSessionSoak::Run(int ASeconds) {
    const auto end = TClock::now() + std::chrono::seconds(ASeconds);
    auto nextUpdate = TClock::now() + 15s;
    auto nextStatus = TClock::now() + 30s;
    Connect();
    while (TClock::now() < end && FTally.Violations() < 20) {
        if (FSession->ConnectionStatus() == csDisconnected) {
            // Give the thread's own reconnection a moment, then connect as the user would.
            Pump([this] { return FSession->ConnectionStatus() != csDisconnected; }, 1s);
            if (FSession->ConnectionStatus() == csDisconnected)
                Connect();
        }
        if (FSession->CanRead())
            ReadAndCompare();
        if (FSession->CanWrite())
            WriteConfiguration();
        if (FSession->CanTest())
            TestOutput();
        if (TClock::now() >= nextUpdate && FSession->ConnectionStatus() != csDisconnected) {
            UpdateFirmware();
            // Soon again after a failure or when the gate is locked (NC firmware), else later:
            // the protocol part updates far more often.
            nextUpdate = TClock::now() + (FSession->CanWrite() ? 60s : 2s);
        }
        Pump([] { return false; }, 100ms);
        if (TClock::now() >= nextStatus) {
            Report("progress");
            nextStatus = TClock::now() + 30s;
        }
    }
    if (ASeconds >= 60)
        FTally.Check(FReads.Succeeded > 0 && FWrites.Succeeded > 0 && FTests.Succeeded > 0 && FUpdates.Succeeded > 0,
                     "no read, configuration write, output test or update got through at all");
}

// ---------------------------------------------------------------- loop

bool TSessionSoak::Pump(const std::function<bool()>& ADone, std::chrono::milliseconds ATimeout) {
    const auto done = [&] {
        // Connections lost: the thread's error budget or a vanished device.
        const bool connected = FSession->ConnectionStatus() != csDisconnected;
        FDrops += FWasConnected && !connected;
        FWasConnected = connected;
        return ADone();
    };
    return FPump->Run(done, nullptr, static_cast<double>(ATimeout.count())) == TSessionPump::prDone;
}

void TSessionSoak::Await(const char* AName, std::chrono::seconds ABound, const std::function<bool()>& ADone) {
    TSoakWatched watched(FWatchdog, AName, ABound);
    // The watchdog ends the run first; this only keeps the loop finite.
    Pump(ADone, ABound + 10s);
}

int32_t TSessionSoak::Command(const char* AName, TComCommandCode ACommand, std::chrono::seconds ABound,
                              const std::function<bool()>& ASend) {
    FCompletions.erase(ACommand);
    if (!ASend())
        return -1;
    Await(AName, ABound, [&] { return FCompletions.count(ACommand) > 0; });
    return FCompletions[ACommand];
}

// ---------------------------------------------------------------- what the session reports

void TSessionSoak::ShowMessage(TMessageKind AKind, const std::string& AText) {
    FMessages.emplace_back(AKind, AText);
    if (FVerbose)
        std::fprintf(stderr, "soak: program: message: %s\n", AText.c_str());
}

void TSessionSoak::LogMessage(TKLogType ACode, const std::string& AText) {
    if (ACode == lgError || ACode == lgWarning)
        ++FErrorLogs;
    if (FVerbose)
        std::fprintf(stderr, "soak: program: log: %s\n", AText.c_str());
}

void TSessionSoak::ProgressStart(const std::string& AID, int, const std::string&) { FOpenProgress.insert(AID); }
void TSessionSoak::ProgressAdvance(const std::string&, int) {}
void TSessionSoak::ProgressStop(const std::string& AID) { FOpenProgress.erase(AID); }

void TSessionSoak::ItemUpdated(int AIndex) {
    if (AIndex >= 0 && static_cast<size_t>(AIndex) < FReported.size())
        FReported[static_cast<size_t>(AIndex)] = true;
}

void TSessionSoak::CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) { FCompletions[ACommand] = ARetCode; }

// ---------------------------------------------------------------- actions

void TSessionSoak::Connect() {
    ++FConnects.Calls;
    const int32_t result = Command("connect", ccConnect, ConnectBound, [this] { return FSession->Connect(); });
    if (result == 0 && FSession->ConnectionStatus() != csDisconnected)
        ++FConnects.Succeeded;
}

bool TSessionSoak::ReadItems(const std::vector<int>& AIndices, std::chrono::milliseconds ATimeout) {
    // Blocks polled before the request must not count as its answer.
    FSession->Poll();
    FReported.assign(FReported.size(), false);
    FSession->Read();
    return Pump(
        [&] {
            for (int i : AIndices)
                if (!FReported[static_cast<size_t>(i)])
                    return false;
            return true;
        },
        ATimeout);
}

// The output names: only this part writes them, and nothing is in flight between the reading and
// the comparison, so the items must hold the device's bytes.
void TSessionSoak::ReadAndCompare() {
    ++FReads.Calls;
    // A reading that does not come (faults, a vanished device) is no fault of the program.
    if (!ReadItems({FIndName1, FIndName2, FIndName3, FIndName4}, 10s))
        return;
    ++FReads.Succeeded;
    for (int output = 0; output < SimAddr::OutputCount; ++output) {
        const TDataItem& item = *FSession->Items().Items(OutputItemIndex(okName, output + 1));
        const TDynBytes device = DeviceBytes(*FDevice, SimAddr::Output(output, SimAddr::Out::Name), 8);
        bool same = item.Count() == 8;
        for (int i = 0; same && i < 8; ++i)
            same = static_cast<uint8_t>(item.GetValue(i)) == device[static_cast<size_t>(i)];
        FTally.Check(same, "the items read another output name than the regulator holds");
    }
    SaveConfigurationFile();
}

// What the program's save writes must be there whole, every time: an element for every item,
// holding what the item held, and the program's own loading must take it.
void TSessionSoak::SaveConfigurationFile() {
    ++FFiles.Calls;
    const std::string file = FFolder + "/program-configuration.gvz";
    const TDataItemList& items = FSession->Items();
    TConfigSave save;
    {
        TSoakWatched watched(FWatchdog, "save configuration", SaveBound);
        save = SaveConfiguration(items, file);
    }
    if (!save.Saved) {
        FTally.Violation("a configuration file could not be saved: %s", save.Message.c_str());
        return;
    }
    std::string fault;
    try {
        TXml doc;
        doc.LoadFromFile(file);
        const TXmlNode* root = doc.Nodes().FindNode("gravon_settings");
        if (!root || root->Children().Count() != items.Count())
            fault = "elements missing";
        for (int i = 0; fault.empty() && i < items.Count(); ++i) {
            // The reader keeps element names in lower case.
            const TXmlNode* node = root->Children().GetNode(i);
            const std::string held = ConfigValueText(*items.Items(i));
            if (node->Name() != Lower(items.Items(i)->Title()) || node->AsDisplayString() != held)
                fault = "<" + node->Name() + "> holds \"" + node->AsDisplayString() + "\", the item " +
                        items.Items(i)->Title() + " \"" + held + "\"";
        }
    } catch (const std::exception& e) {
        fault = e.what();
    }
    TDataItemList back;
    BuildVariableMap(back);
    if (fault.empty() && LoadConfiguration(back, file).Result != clLoaded)
        fault = "the program does not load it";
    const bool whole = fault.empty();
    FTally.Count();
    if (!whole)
        FTally.Violation("a saved configuration file is not whole: %s", fault.c_str());
    FFiles.Succeeded += whole;
}

// The window's write: the regulator's configuration with a new name for one output.
void TSessionSoak::WriteConfiguration() {
    TConfigFields fields = ItemsToFields(FSession->Items());
    const int output = static_cast<int>(FRandom() % SimAddr::OutputCount);
    std::string name(8, ' ');
    for (char& c : name)
        c = static_cast<char>('A' + FRandom() % 26);
    fields.Outputs[static_cast<size_t>(output)].Name = name;
    // The window would refuse it with its message (a regulator in its boot loader reads zeros);
    // the write is tried again once the regulator runs its application.
    if (!CheckPriorities(fields))
        return;
    ++FWrites.Calls;
    const size_t messagesBefore = FMessages.size();
    const long errorsBefore = FErrorLogs;
    if (!FSession->Write(fields)) {
        FTally.Check(Shown(FMessages, messagesBefore, mkError, MsgErrConfigWrite.Get()),
                     "a configuration write the thread refused showed no failure");
        return;
    }
    Await("configuration write", WriteBound, [this] { return !FSession->Writing(); });
    const bool succeeded = Shown(FMessages, messagesBefore, mkInformation, MsgInfConfigWrite.Get());
    const bool failed = Shown(FMessages, messagesBefore, mkError, MsgErrConfigWrite.Get());
    FTally.Check(succeeded != failed, "a configuration write did not end with exactly one of its messages");
    FTally.Check(FOpenProgress.count(TWriteSequence::ProgressID) == 0, "the write's progress bar was left open");
    const uint32_t address = SimAddr::Output(output, SimAddr::Out::Name);
    if (succeeded) {
        ++FWrites.Succeeded;
        const bool open = DeviceConfigOpen(*FDevice);
        const std::string stored = DeviceText(*FDevice, address, 8, true);
        const std::string held = DeviceText(*FDevice, address, 8);
        FTally.Count();
        if (open || stored != name || held != name)
            FTally.Violation("a configuration write reported successful is not committed in the regulator: "
                             "output %d name \"%s\", stored \"%s\", in memory \"%s\", configuration %s",
                             output + 1, name.c_str(), stored.c_str(), held.c_str(), open ? "still open" : "closed");
    } else {
        FTally.Check(FErrorLogs > errorsBefore, "a failed configuration write logged no reason");
    }
}

// The test button: the test goes to the regulator at once as one write.
void TSessionSoak::TestOutput() {
    const int output = 1 + static_cast<int>(FRandom() % SimAddr::OutputCount);
    const bool running = FSession->Items().Items(OutputItemIndex(okTest, output))->GetValue(0) != 0;
    ++FTests.Calls;
    const long errorsBefore = FErrorLogs;
    const int32_t result =
        Command("output test", ccWrite, TestBound, [&] { return FSession->TestOutput(output, running); });
    if (result == 0) {
        ++FTests.Succeeded;
        const uint8_t on = DeviceBytes(*FDevice, SimAddr::Output(output - 1, SimAddr::Out::Test), 1)[0];
        FTally.Check(on == (running ? 0 : 1), "an output test reported done is not what the regulator does");
    } else {
        FTally.Check(FErrorLogs > errorsBefore, "a failed output test logged no reason");
    }
}

// NC 1.7 (another firmware version type: the gate locks reading and writing) and NB 1.7 (it
// opens again) by turns; every other update on a quiet line, so that the success path is met.
void TSessionSoak::UpdateFirmware() {
    const bool compatible = FNextImage == 0;
    const std::string file = SoakFirmwarePath(compatible ? "firmware_nb17.hex" : "firmware_nc17.kvz");
    const std::string expected = compatible ? "NB17" : "NC17";
    std::optional<TQuietLine> quiet;
    if (FUpdates.Calls % 2 == 0)
        quiet.emplace(*FDevice);
    ++FUpdates.Calls;
    const size_t messagesBefore = FMessages.size();
    const long errorsBefore = FErrorLogs;
    const int32_t result =
        Command("firmware update", ccDownload, UpdateBound, [&] { return FSession->UpdateFirmware(file); });
    FTally.Check(FOpenProgress.empty(), "a progress bar was left open after a firmware update");
    if (result != 0) {
        FTally.Check(FErrorLogs > errorsBefore, "a failed firmware update logged no reason");
        return;
    }
    ++FUpdates.Succeeded;
    FNextImage = 1 - FNextImage;
    // The regulator restarts into the new application after the reset.
    Pump([this] { return !DeviceFirmware(*FDevice).empty(); }, 10s);
    FTally.Check(DeviceFirmware(*FDevice) == expected, "a firmware update reported complete does not run the new firmware");
    // The gate follows the firmware type the program reads next.
    if (!ReadItems({FIndFWType}, 20s))
        return;
    if (compatible)
        FTally.Check(FSession->Gate().ReadEnabled() && FSession->Gate().WriteEnabled(),
                     "the gate stays locked after compatible firmware");
    else
        FTally.Check(!FSession->Gate().ReadEnabled() &&
                         Shown(FMessages, messagesBefore, mkError, MsgErrIncompatibleFirmware.Get()),
                     "the gate let another firmware version type through unannounced");
}

void TSessionSoak::Report(const char* AWhat) {
    std::printf("soak: program %s: reads %ld/%ld, configuration writes %ld/%ld, output tests %ld/%ld, "
                "updates %ld/%ld, connects %ld/%ld, connections lost %ld, files %ld/%ld, %ld checks, %ld violations\n",
                AWhat, FReads.Succeeded, FReads.Calls, FWrites.Succeeded, FWrites.Calls, FTests.Succeeded,
                FTests.Calls, FUpdates.Succeeded, FUpdates.Calls, FConnects.Succeeded, FConnects.Calls, FDrops,
                FFiles.Succeeded, FFiles.Calls, FTally.Checks(), FTally.Violations());
    std::fflush(stdout);
}
