#pragma once
// The simulated regulators the soak runs against, with their faults switched on, and what the
// checks look at inside them (under the device's lock, beside the link).

#include <cstdint>
#include <memory>
#include <string>

#include "SimFaults.h"
#include "SimRegulatorDevice.h"
#include "Types.h"

// Reply faults and disappearances, frequent enough to be met many times a minute by the
// protocol's short exchanges.
extern const char* const SoakFaultOptions;
// A quarter of those for the program: its turns are long (a poll round of 64-byte blocks, a
// write of the whole configuration) and every failed exchange costs a second's error delay, so
// the full rates would leave it little time for anything but recovering.
extern const char* const SoakProgramFaultOptions;

// A simulated regulator at position AIndex of the stand-in's device list with the faults of
// AFaults (simulator options).
std::shared_ptr<TSimRegulatorDevice> MakeSoakDevice(const char* AFaults, unsigned ASeed, int AIndex);

// ACount bytes of the device's memory (AStored: the configuration as last committed).
TDynBytes DeviceBytes(TSimRegulatorDevice& ADevice, uint32_t AAddress, size_t ACount, bool AStored = false);
std::string DeviceText(TSimRegulatorDevice& ADevice, uint32_t AAddress, size_t ACount, bool AStored = false);
bool DeviceConfigOpen(TSimRegulatorDevice& ADevice);
bool DeviceInBootLoader(TSimRegulatorDevice& ADevice);
// The four identification characters the application reports ("NB17"); empty in the boot loader.
std::string DeviceFirmware(TSimRegulatorDevice& ADevice);

// A firmware sample of the build ("firmware_nb17.hex").
std::string SoakFirmwarePath(const std::string& AName);

// The line without faults while it lives: under the full rates a 16 KiB download of 64-byte
// messages practically never gets through, and the success path must be soaked too.
class TQuietLine {
public:
    explicit TQuietLine(TSimRegulatorDevice& ADevice);
    ~TQuietLine();
    TQuietLine(const TQuietLine&) = delete;
    TQuietLine& operator=(const TQuietLine&) = delete;

private:
    TSimRegulatorDevice& FDevice;
    TSimFaultSettings FNoisy;
};
