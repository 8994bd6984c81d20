#pragma once
// The simulated regulator: its memory at the addresses of the variable map, the configuration
// write handshake, the physical model (production, consumption, outputs, temperature, fan,
// forced heating, clock, error bits) and the boot loader with its flash image.
//
// Not thread-safe: one owner (the protocol server) calls everything, serialised by its caller.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SimConfig.h"
#include "SimEnvironment.h"
#include "SimMemory.h"

struct TSimRegulatorSettings {
    uint64_t Seed = 1;
    double StartTimeOfDayS = 11 * 3600.0;
    char FWType[2] = {'N', 'B'};
    char FWVersion[2] = {'1', '6'};
    double AmbientC = 25;
    TSimEnvironmentSettings Environment;
    // A memory byte whose writes are acknowledged but dropped (a faulty unit that keeps one
    // parameter); -1 for none.
    int64_t IgnoredAddress = -1;
};

// What the device does after a control request or a committed configuration.
enum class TSimRestart { None, Application, BootLoader };

class TSimRegulator {
public:
    explicit TSimRegulator(const TSimRegulatorSettings& ASettings = {});

    // --- protocol side
    // Copies ACount bytes starting at AAddress. The boot loader has no variables: it reads 0.
    void Read(uint32_t AAddress, uint8_t* AData, size_t ACount) const;
    // Application only; false in boot mode (the boot loader does not take memory writes).
    bool Write(uint32_t AAddress, const uint8_t* AData, size_t ACount);
    // Boot loader only: stores into the flash image; false in application mode or beyond the flash.
    bool Download(uint32_t AAddress, const uint8_t* AData, size_t ACount);
    // 0x37 boot mode, 0x2C reset; false for codes the device does not know.
    bool Control(uint8_t ACode);
    // A restart requested by the last Write or Control, cleared by the call; the caller keeps the
    // device silent for its restart time and then calls Restart.
    TSimRestart TakeRestartRequest();
    void Restart(TSimRestart AKind);
    bool InBootLoader() const { return FBootLoader; }

    // --- physics
    // Advances simulated time; the model steps in whole seconds and keeps the remainder.
    void Advance(double ASeconds);
    double TimeOfDay() const { return FTimeOfDayS; }

    // --- faults
    void SetVoltageMissing(uint8_t APhaseMask) { FVoltageMissing = APhaseMask & 7; }
    void SetSensorFailed(bool AFailed) { FSensorFailed = AFailed; }

    // --- observation (tests, runners)
    const TSimMemory& Memory() const { return FRam; }
    // The configuration as last committed (what survives a restart).
    const TSimMemory& StoredMemory() const { return FStored; }
    const TSimEnvironment& Environment() const { return FEnvironment; }
    double Temperature() const { return FTempC; }
    bool FanOn() const { return FFanOn; }
    bool ConfigOpen() const { return FConfigOpen; }
    // Power the outputs of one phase group could take: production minus consumption plus the
    // calibration offset, less what forced outputs draw, as seen in the last step.
    double LastSurplus(int AGroup) const { return FLastSurplus[AGroup]; }
    const std::vector<uint8_t>& Flash() const { return FFlash; }

private:
    struct TOutputState {
        bool RelayOn = false;
        double OnHeld = 0, OffHeld = 0; // seconds the switching condition has held
        int PowerW = 0;
        double EnergyWs = 0;
        bool TD = false;
    };

    void LoadFactoryConfig();
    void Commit();
    void SetClock(double ASeconds);
    void WriteClock();
    void Step(); // one simulated second
    void StepOutputs(const std::array<double, 3>& AFlowBase);
    void StepForcedHeating(double AProduction);
    void StepThermal();
    void WriteMeasurements(const std::array<double, 3>& AFlowBase);
    bool InTDWindow(int AOutput) const;
    void ResetEnergies();

    TSimRegulatorSettings FSettings;
    TSimEnvironment FEnvironment;
    TSimMemory FRam;
    TSimMemory FStored; // persistent configuration
    TSimConfig FConfig; // applied configuration, decoded at commit and restart
    std::array<TOutputState, 4> FOut;
    std::array<double, 4> FLastSurplus{};

    bool FConfigOpen = false;
    TSimRestart FRestartRequest = TSimRestart::None;
    bool FBootLoader = false;
    bool FDownloaded = false;
    std::vector<uint8_t> FFlash;
    std::array<char, 4> FFirmwareId;

    double FTimeOfDayS = 0;
    double FPending = 0;   // simulated seconds not yet stepped
    double FTempC = 25;
    bool FFanOn = false;
    bool FOverheated = false;
    uint8_t FVoltageMissing = 0;
    bool FSensorFailed = false;
    double FTimeTD = 0;    // seconds until forced heating may start
    bool FNight = false;   // production has been below the limit for the whole delay
};
