/*
 * Serves the protocol side of the regulator: memory reads and writes with the configuration
 * handshake, control codes, the boot loader's flash image and restarts. A write of the open value
 * to ConfigOpen followed by the commit value to ConfigCommit runs Commit, which saves the
 * persistent part of RAM to FStored, decodes the applied configuration and handles time-set and
 * reset requests. Commit and Control only record a restart in FRestartRequest; the owner takes it
 * with TakeRestartRequest, keeps the device silent, then calls Restart, which rebuilds RAM from
 * FStored.
 */
#include "SimRegulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace SimAddr;

namespace {
constexpr uint8_t CtlBootMode = 0x37;
constexpr uint8_t CtlReset = 0x2C;
constexpr uint8_t OpenConfigValue = 1;
constexpr uint8_t CommitConfigValue = 5;
// The identification record a firmware image carries: "GRFW", type, version.
constexpr uint32_t FirmwareIdAddress = 0x0100;
constexpr uint32_t FlashSize = 16u << 20;
} // namespace

TSimRegulator::TSimRegulator(const TSimRegulatorSettings& ASettings)
    : FSettings(ASettings), FEnvironment(ASettings.Seed, ASettings.Environment)
{
    // The identity starts from the settings; a reset after a download carrying an identification
    // record replaces it, and each Restart copies it into RAM.
    FFirmwareId = {FSettings.FWType[0], FSettings.FWType[1], FSettings.FWVersion[0], FSettings.FWVersion[1]};
    SimFactoryConfig(FStored);
    FTempC = FSettings.AmbientC;
    SetClock(FSettings.StartTimeOfDayS);
    Restart(TSimRestart::Application);
}

void TSimRegulator::SetClock(double ASeconds)
{
    // Negative times clamp to midnight and longer ones wrap: 90000 s becomes 3600 s, 01:00:00.
    FTimeOfDayS = std::fmod(std::max(ASeconds, 0.0), 86400.0);
    WriteClock();
}

void TSimRegulator::WriteClock()
{
    auto s = uint32_t(FTimeOfDayS);
    // One byte each, hours lowest: 13:45:30 packs as 13 | 45 << 8 | 30 << 16.
    FRam.SetU32(Time, (s / 3600) | ((s / 60 % 60) << 8) | ((s % 60) << 16));
}

void TSimRegulator::Restart(TSimRestart AKind)
{
    // RAM contents do not survive a restart; the persistent configuration does, and so do the
    // clock and the energy counters, which the device keeps across resets.
    uint8_t sync = FRam.Byte(TimeSync);
    // TimeSync is saved around the clear so the synchronised flag survives like the clock.
    FRam.Clear();
    FRam.SetByte(TimeSync, sync);
    SimCopyPersistent(FStored, FRam);
    FConfig = TSimConfig::Decode(FRam);
    FConfigOpen = false;
    for (auto& o : FOut) {
        double e = o.EnergyWs;
        o = TOutputState();
        o.EnergyWs = e;
    }
    // The forced-heating countdown starts again from the full configured delay.
    FTimeTD = FConfig.DelayTimeTD;
    FNight = false;
    FBootLoader = AKind == TSimRestart::BootLoader;
    if (FBootLoader) {
        // Only entering the boot loader drops the flash image; an application restart keeps it, so
        // a reset can still read the identification record.
        FFlash.clear();
        FDownloaded = false;
    }
    FRam.SetByte(FWType, uint8_t(FFirmwareId[0]));
    FRam.SetByte(FWType + 1, uint8_t(FFirmwareId[1]));
    FRam.SetByte(FWVersion, uint8_t(FFirmwareId[2]));
    FRam.SetByte(FWVersion + 1, uint8_t(FFirmwareId[3]));
    WriteClock();
    WriteMeasurements({0, 0, 0});
}

void TSimRegulator::Read(uint32_t AAddress, uint8_t* AData, size_t ACount) const
{
    for (size_t i = 0; i < ACount; ++i)
        AData[i] = FBootLoader ? 0 : FRam.Byte(uint32_t(AAddress + i));
}

bool TSimRegulator::Write(uint32_t AAddress, const uint8_t* AData, size_t ACount)
{
    if (FBootLoader)
        return false;
    for (size_t i = 0; i < ACount; ++i) {
        uint32_t a = uint32_t(AAddress + i);
        // The byte is acknowledged but neither stored nor able to drive the handshake.
        if (int64_t(a) == FSettings.IgnoredAddress)
            continue;
        FRam.SetByte(a, AData[i]);
        if (a == SimAddr::ConfigOpen && AData[i] == OpenConfigValue) {
            FConfigOpen = true;
        } else if (a == ConfigCommit && AData[i] == CommitConfigValue) {
            // a commit outside an open configuration write is ignored: nothing was announced
            if (FConfigOpen)
                Commit();
            // Both handshake bytes are cleared after every commit value, whether or not the commit
            // ran.
            FRam.SetByte(ConfigCommit, 0);
            FRam.SetByte(SimAddr::ConfigOpen, 0);
        }
    }
    return true;
}

void TSimRegulator::Commit()
{
    FConfigOpen = false;
    SimCopyPersistent(FRam, FStored);
    TSimConfig old = FConfig;
    FConfig = TSimConfig::Decode(FRam);
    if (FConfig.DelayTimeTD != old.DelayTimeTD)
        FTimeTD = std::min<double>(FTimeTD, FConfig.DelayTimeTD);
    if (FRam.Byte(TimeSyncPC) != 0) {
        uint32_t t = FRam.U32(TimeSet);
        // Same packing as WriteClock: 0x1E2D0D is 13:45:30.
        uint32_t h = t & 0xFF, m = (t >> 8) & 0xFF, s = (t >> 16) & 0xFF;
        // a clock value that is not a time of day is refused rather than wrapped
        if (h < 24 && m < 60 && s < 60) {
            SetClock(h * 3600.0 + m * 60.0 + s);
            // The fractional second still pending is dropped so the new clock starts on a whole
            // second.
            FPending = 0;
            FRam.SetByte(TimeSync, 1);
        }
        // The request flag is cleared even when the time was refused.
        FRam.SetByte(TimeSyncPC, 0);
    }
    if (FRam.Byte(Reset) != 0) {
        FRam.SetByte(Reset, 0);
        FRestartRequest = TSimRestart::Application;
    }
}

bool TSimRegulator::Download(uint32_t AAddress, const uint8_t* AData, size_t ACount)
{
    // The sum is taken in 64 bits so a large address plus count cannot wrap past the flash size
    // check.
    if (!FBootLoader || uint64_t(AAddress) + ACount > FlashSize)
        return false;
    if (FFlash.size() < AAddress + ACount)
        FFlash.resize(AAddress + ACount, 0xFF);
    std::copy(AData, AData + ACount, FFlash.begin() + AAddress);
    FDownloaded = true;
    return true;
}

bool TSimRegulator::Control(uint8_t ACode)
{
    if (ACode == CtlBootMode) {
        // already in the boot loader: confirm and stay, keeping what was downloaded
        if (!FBootLoader)
            FRestartRequest = TSimRestart::BootLoader;
        return true;
    }
    if (ACode == CtlReset) {
        // Eight bytes are needed at the record: four marker bytes, then the four identity bytes
        // copied into FFirmwareId.
        if (FBootLoader && FDownloaded && FFlash.size() >= FirmwareIdAddress + 8 &&
            std::memcmp(FFlash.data() + FirmwareIdAddress, "GRFW", 4) == 0)
            std::memcpy(FFirmwareId.data(), FFlash.data() + FirmwareIdAddress + 4, 4);
        FRestartRequest = TSimRestart::Application;
        return true;
    }
    // Unknown codes return false, which the protocol server answers with silence.
    return false;
}

TSimRestart TSimRegulator::TakeRestartRequest()
{
    // Reading clears the request, so each restart is served once.
    return std::exchange(FRestartRequest, TSimRestart::None);
}

void TSimRegulator::ResetEnergies()
{
    for (auto& o : FOut)
        o.EnergyWs = 0;
}
