/*
 * Connects the doctor to the program's window. ProgramDoctorSetup gathers the loaded drivers and
 * current settings into a setup. TDoctorRun runs RunDoctor on its own thread: the thread writes
 * the step and the findings under FLock and bumps FRevision, while the window polls Revision,
 * Step, Findings and Running. DoctorSummary and VerdictRGB turn findings into the line and colour
 * shown.
 */
#include "DoctorRun.h"

#include "AppTexts.h"
#include "ComDriver.h"
#include "DisplayRules.h"
#include "Plugin.h"
#include "ProtoLumen.h"

namespace {
// A warning neither passes nor fails: amber, readable on a light background.
constexpr uint32_t WarningRGB = 0xB06000;
} // namespace

TDoctorSetup ProgramDoctorSetup(const TPluginList& ADrivers, int AChosen) {
    TDoctorSetup setup;
    for (int i = 0; i < ADrivers.Count(); ++i)
        setup.Drivers.push_back({ADrivers.Item(i)->Path(), dynamic_cast<TComDriver*>(ADrivers.Item(i))});
    // An out-of-range choice falls back to 0; with no drivers loaded, Chosen is 0 and DriverProps
    // stays empty.
    setup.Chosen = AChosen >= 0 && AChosen < ADrivers.Count() ? AChosen : 0;
    if (setup.Chosen < ADrivers.Count())
        ADrivers.Item(setup.Chosen)->PropSave(0, setup.DriverProps);
    DefaultProtoLumen().PropSave(setup.ProtocolProps);
    return setup;
}

bool CanDiagnose(TComConnectionStatus AStatus) {
    return AStatus == csDisconnected || AStatus == csConnecting || AStatus == csNoResponse;
}

std::string DoctorSummary(const std::vector<TDoctorFinding>& AFindings) {
    switch (WorstVerdict(AFindings)) {
    case dvOk: return MsgDoctorOk.Get();
    case dvWarning: return MsgDoctorWarnings.Get();
    default: return MsgDoctorFailures.Get();
    }
}

uint32_t VerdictRGB(TDoctorVerdict AVerdict) {
    switch (AVerdict) {
    case dvOk: return ColourRGB(vcDarkGreen);
    case dvWarning: return WarningRGB;
    default: return ColourRGB(vcRed);
    }
}

TDoctorRun::~TDoctorRun() {
    Stop();
    Join();
}

void TDoctorRun::Join() {
    if (FThread.joinable())
        FThread.join();
}

bool TDoctorRun::Start(TDoctorSetup ASetup) {
    if (FRunning.load())
        return false;
    // A finished thread must be joined before FThread is assigned again, since assigning over a
    // joinable std::thread terminates the program.
    Join();
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStep.clear();
        FFindings.clear();
    }
    FStop = false;
    FRunning = true;
    ++FRevision;
    // The setup's own Stopped is replaced, so only Stop ends this run.
    ASetup.Stopped = [this] { return FStop.load(); };
    FThread = std::thread([this, setup = std::move(ASetup)] {
        std::vector<TDoctorFinding> findings = RunDoctor(setup, [this](const std::string& AStep) {
            {
                std::lock_guard<std::mutex> lock(FLock);
                FStep = AStep;
            }
            ++FRevision;
        });
        {
            std::lock_guard<std::mutex> lock(FLock);
            // The findings are stored before FRunning turns false, so a poller that sees Running()
            // false also finds them.
            FFindings = std::move(findings);
            FStep.clear();
        }
        FRunning = false;
        ++FRevision;
    });
    return true;
}

std::string TDoctorRun::Step() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FStep;
}

std::vector<TDoctorFinding> TDoctorRun::Findings() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FFindings;
}
