#include "CliRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "AppTexts.h"
#include "Clock.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "ConfigDefaults.h"
#include "DisplayRules.h"
#include "DynLib.h"
#include "FileRead.h"
#include "FirmwareTimeLimit.h"
#include "Folders.h"
#include "ProgramFiles.h"
#include "Language.h"
#include "SimulatorLoader.h"
#include "Terminal.h"

namespace {

int TimeoutFromEnvironment(int ADefault) {
    const char* text = std::getenv("TRELLION_CLI_TIMEOUT");
    if (!text || !*text)
        return ADefault;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0) || seconds > 24 * 3600)
        return ADefault;
    return static_cast<int>(seconds * 1000);
}

// A device number of the FTDI driver must name a device that is there: the driver would fit any
// other number into its list and talk to another regulator. Empty when APort is fine.
std::string NumberedPortError(TPlugin& ADriver, const std::string& APort) {
    const int count = NumberedPortCount(ADriver);
    if (count < 0)
        return {};
    const bool number = !APort.empty() && APort.size() <= 9 && APort.find_first_not_of("0123456789") == std::string::npos;
    if (number && std::atoi(APort.c_str()) < count)
        return {};
    std::string there = count == 0   ? "no FTDI device is attached"
                        : count == 1 ? "the one attached FTDI device is --port 0"
                                     : "the attached FTDI devices are --port 0 to --port " + std::to_string(count - 1);
    return "--port " + APort + ": " + (number ? "there is no such device; " : "the FTDI driver's port is a device number; ") +
           there;
}

} // namespace

std::string ApplyCliLanguage(const std::string& AKey, TPluginList* ADrivers) {
    if (AKey == "czech")
        return {};
    const std::string folder = LanguageFolder();
    // Only a language asked for by name must exist; the user's own falls back to the built-in texts.
    if (!AKey.empty()) {
        // A key names a file of the language folder, never a path to somewhere else.
        if (AKey == "." || AKey == ".." || AKey.find_first_of("/\\:") != std::string::npos)
            return "--lang takes the name of a language file in " + folder +
                   " (\"english\" for english.xml), not \"" + AKey + "\"";
        const std::string fileName = JoinPath(folder, AKey + ".xml");
        const TFileRead file = ReadRegularFile(fileName);
        if (file.Status == fsMissing)
            return "no language \"" + AKey + "\": looked for " + fileName;
        if (file.Status != fsOk)
            return file.Error;
    }
    std::string language = AKey;
    // The CLI has no captions or combos; only the message texts and the driver's texts matter.
    TMemoryLanguageTarget target;
    return LoadLanguage(language, folder, SystemPrimaryLanguage(), target, ADrivers);
}

TCliRunner::TCliRunner(const TCliOptions& AOptions)
    : FOptions(AOptions), FLevel{AOptions.Quiet, AOptions.Verbose}, FProgress(AOptions.Quiet, StderrIsTerminal()),
      FTimeoutMs(TimeoutFromEnvironment(DefaultTimeoutMs)) {}

TCliRunner::~TCliRunner() {
    if (FSession) {
        // Stops a running download between blocks and disconnects before the thread is freed.
        FSession->Thread().SafeTerminate();
        FSession.reset();
    }
    // Only now: the thread may call the pump's wake hook until it has ended.
    FPump.reset();
    FProgress.BreakLine();
}

bool TCliRunner::Open(int& AExit) {
    AExit = ceDevice;
    if (FOptions.Simulate) {
        const std::string folder = SimulatorFolder();
        const std::string error = LoadSimulator(folder);
        if (!error.empty()) {
            ReportMessage(FLevel, lgError, "cannot load the simulated regulator from " + folder + ": " + error);
            return false;
        }
    }
    const std::string driver = DriverLibraryPath(FOptions.DriverPath, PluginFolder());
    // Held until the process ends: a driver's dialog toolkit loads libraries that keep data for
    // the life of the process, and unloading them at the registry's end would only orphan it
    // (leak checkers report it) just before the program exits anyway.
    LoadLib(driver);
    FSession = std::make_unique<TProgramSession>(static_cast<ISessionView&>(*this), driver);
    FPump = std::make_unique<TSessionPump>(*FSession);
    TPluginList& drivers = ComThreads().Drivers();
    if (drivers.Count() == 0) {
        ReportMessage(FLevel, lgError, FormatMsg(MsgErrDriver.Get(), driver));
        AExit = FOptions.DriverPath.empty() ? ceDevice : ceUsage;
        return false;
    }
    if (!FOptions.DriverSettings.empty()) {
        const TFileRead settings = ReadRegularFile(FOptions.DriverSettings);
        if (settings.Status != fsOk) {
            ReportMessage(FLevel, lgError, "driver settings: " + settings.Error);
            AExit = ceUsage;
            return false;
        }
        if (!drivers.Item(0)->PropLoad(0, settings.Content)) {
            ReportMessage(FLevel, lgError, "invalid driver settings file: " + FOptions.DriverSettings);
            AExit = ceUsage;
            return false;
        }
    }
    if (!FOptions.Port.empty()) {
        const std::string error = NumberedPortError(*drivers.Item(0), FOptions.Port);
        if (!error.empty()) {
            ReportMessage(FLevel, lgError, error);
            AExit = ceUsage;
            return false;
        }
    }
    if (!FOptions.Port.empty() && !SetDriverPort(*drivers.Item(0), FOptions.Port)) {
        ReportMessage(FLevel, lgError, "the driver does not take the port " + FOptions.Port);
        AExit = ceUsage;
        return false;
    }
    if (const std::string error = ApplyCliLanguage(FOptions.Language, &drivers); !error.empty()) {
        ReportMessage(FLevel, lgError, error);
        AExit = ceUsage;
        return false;
    }
    if (!FOptions.ProtocolSettings.empty()) {
        // New protocol instances copy the defaults; an instance already open takes them too.
        const TFileRead file = ReadRegularFile(FOptions.ProtocolSettings);
        if (file.Status != fsOk) {
            ReportMessage(FLevel, lgError, "protocol settings: " + file.Error);
            AExit = ceUsage;
            return false;
        }
        const std::string& settings = file.Content;
        TComProtocol* protocol = FSession->Thread().Protocol();
        const uint32_t handle = FSession->Thread().ProtocolHandle();
        if (!protocol || !protocol->PropLoad(0, settings) || (handle != 0 && !protocol->PropLoad(handle, settings))) {
            ReportMessage(FLevel, lgError, "invalid protocol settings file: " + FOptions.ProtocolSettings);
            AExit = ceUsage;
            return false;
        }
        // The thread may open its handle between the two loads above, copying the old defaults;
        // it loads its own settings into the handle at every connect, so they hold whatever the order.
        FSession->Thread().SetProtocolPropString(settings);
    }
    // The session's handler drops information messages; --verbose shows them.
    FSession->Thread().SetOnError([this](TKLogType ACode, const std::string& AText) { ThreadError(ACode, AText); });
    SetDefaults(Items());
    FReported.assign(static_cast<size_t>(Items().Count()), false);
    AExit = ceOk;
    return true;
}

bool TCliRunner::RunUntil(const std::function<bool()>& ADone, int ATimeoutMs) {
    const TSessionPump::TResult result =
        FPump->Run(ADone, [this] { return FFailed || Interrupted(); }, static_cast<double>(ATimeoutMs));
    FTimedOut = result == TSessionPump::prTimedOut;
    return result == TSessionPump::prDone;
}

int TCliRunner::StallMs() const {
    // A block of 512 bytes at 300 Bd, three attempts, or the boot loader's restart, fit easily.
    constexpr int LeastStallMs = 2 * 60 * 1000;
    return std::max(LeastStallMs, 4 * FTimeoutMs);
}

bool TCliRunner::RunCommand(TComCommandCode ACommand, int64_t ALimitMs) {
    auto completed = [&] { return Completion(ACommand) >= 0; };
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    for (;;) {
        const unsigned activity = FActivity;
        const int64_t left = std::clamp<int64_t>(ALimitMs - elapsedMs(), 0, StallMs());
        if (RunUntil(completed, static_cast<int>(left)))
            return true;
        if (!Interrupted() && !FFailed && elapsedMs() >= ALimitMs) {
            FProgress.BreakLine();
            ReportMessage(FLevel, lgError,
                          "the command did not end within its time limit of " + TimeLimitText(ALimitMs) + "; stopping it");
            break;
        }
        if (!Interrupted() && !FFailed && FActivity != activity)
            continue;
        ReportWaitFailure();
        break;
    }
    // The thread's own account (nothing sent yet, or the regulator left in its boot loader) is
    // what the user must see, so it is waited for rather than cut off by the exit.
    TComThread& thread = FSession->Thread();
    FPump->Run(
        [&] {
            if (completed())
                return true;
            thread.AbortCommand();
            return false;
        },
        nullptr, static_cast<double>(StallMs()));
    FProgress.BreakLine();
    return false;
}

bool TCliRunner::Connect() {
    ForgetCompletion(ccConnect);
    if (!FSession->Connect() || !RunUntil([this] { return Completion(ccConnect) >= 0; }, FTimeoutMs)) {
        ReportWaitFailure();
        return false;
    }
    // A connect that could not open the device still completes; the state tells.
    if (Completion(ccConnect) != 0 || FSession->ConnectionStatus() == csDisconnected) {
        ReportMessage(FLevel, lgError,
                      "no connection to the regulator (" + ConnectionLook(FSession->ConnectionStatus()).Text + ")");
        return false;
    }
    return true;
}

bool TCliRunner::ReadItems(const std::vector<int>& AIndices) {
    // Blocks polled before the request must not count as its answer.
    FSession->Poll();
    ClearReported();
    FSession->Read();
    std::vector<int> wanted = AIndices;
    if (wanted.empty())
        for (int i = 0; i < Items().Count(); ++i)
            wanted.push_back(i);
    const bool done = RunUntil(
        [&] {
            for (int i : wanted)
                if (!Reported(i))
                    return false;
            return true;
        },
        FTimeoutMs);
    if (!done)
        ReportWaitFailure();
    return done;
}

bool TCliRunner::Reported(int AIndex) const {
    return AIndex >= 0 && static_cast<size_t>(AIndex) < FReported.size() && FReported[static_cast<size_t>(AIndex)];
}

void TCliRunner::ClearReported() { FReported.assign(FReported.size(), false); }

int32_t TCliRunner::Completion(TComCommandCode ACommand) const {
    auto it = FCompletions.find(ACommand);
    return it == FCompletions.end() ? -1 : it->second;
}

void TCliRunner::ForgetCompletion(TComCommandCode ACommand) { FCompletions.erase(ACommand); }

std::string TCliRunner::DeviceText() const {
    if (FSession->ConnectionStatus() != csConnected)
        return {};
    // Asked from this thread while the worker polls: a driver fixes the text when it connects
    // and changes it only when it connects or disconnects again, so reading it between is safe.
    TComProtocol* protocol = FSession->Thread().Protocol();
    return protocol ? protocol->ConnectionID(FSession->Thread().ProtocolHandle()) : std::string();
}

void TCliRunner::ReportNoAnswer() {
    FProgress.BreakLine();
    ReportMessage(FLevel, lgError,
                  "the regulator does not answer (" + ConnectionLook(FSession->ConnectionStatus()).Text + ")");
}

void TCliRunner::ReportWaitFailure() {
    if (Interrupted()) {
        FProgress.BreakLine();
        ReportMessage(FLevel, lgError, "interrupted");
    } else if (!FFailed) {
        ReportNoAnswer();
    }
}

void TCliRunner::ShowMessage(TMessageKind AKind, const std::string& AText) {
    FProgress.BreakLine();
    if (AKind == mkError) {
        FErrors.push_back(AText);
        // The gate has queued a disconnect: nothing more will come from this device.
        if (AText == MsgErrIncompatibleDevice.Get())
            FFailed = true;
    }
    ReportMessage(FLevel, AKind == mkError ? lgError : lgNote, AText);
}

void TCliRunner::LogMessage(TKLogType ACode, const std::string& AText) {
    ++FActivity;
    FProgress.BreakLine();
    ReportMessage(FLevel, ACode, AText);
}

void TCliRunner::ThreadError(TKLogType ACode, const std::string& AText) { LogMessage(ACode, AText); }

void TCliRunner::ProgressStart(const std::string& AID, int ASteps, const std::string& AText) {
    ++FActivity;
    FProgress.Start(AID, ASteps, AText);
}

void TCliRunner::ProgressAdvance(const std::string& AID, int APosition) {
    ++FActivity;
    FProgress.Advance(AID, APosition);
}

void TCliRunner::ProgressStop(const std::string& AID) {
    ++FActivity;
    FProgress.Stop(AID);
}

void TCliRunner::MeasurementPass(const TPass& APass) { FPasses.push_back(APass); }

bool TCliRunner::TakePass(TPass& APass) {
    if (FPasses.empty())
        return false;
    APass = std::move(FPasses.front());
    FPasses.pop_front();
    return true;
}

void TCliRunner::ItemUpdated(int AIndex) {
    if (AIndex >= 0 && static_cast<size_t>(AIndex) < FReported.size())
        FReported[static_cast<size_t>(AIndex)] = true;
}

void TCliRunner::CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) { FCompletions[ACommand] = ARetCode; }

// The last bar of a write stays a moment on a terminal; a script need not wait for it.
void TCliRunner::Pause(int AMilliseconds) {
    if (StderrIsTerminal() && !FOptions.Quiet)
        SleepMs(AMilliseconds);
}
