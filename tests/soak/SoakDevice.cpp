/*
 * Builds the faulty simulated regulators and reads their state directly, beside the link. Each
 * reader takes the device's recursive lock, so it sees the regulator between exchanges, and nested
 * helpers such as DeviceFirmware calling DeviceBytes can lock again. TQuietLine swaps the fault
 * settings for defaults while it lives and puts the saved ones back when it is destroyed.
 */
#include "SoakDevice.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "SimMemoryMap.h"
#include "SimOptions.h"

const char* const SoakFaultOptions = "corrupt=0.02,drop=0.02,truncate=0.02,wrongcode=0.02,slow=0.01,slowms=400,"
                                     "vanish=0.002,vanishms=1500";
const char* const SoakProgramFaultOptions = "corrupt=0.005,drop=0.005,truncate=0.005,wrongcode=0.005,slow=0.005,"
                                            "slowms=400,vanish=0.001,vanishms=1500";

std::shared_ptr<TSimRegulatorDevice> MakeSoakDevice(const char* AFaults, unsigned ASeed, int AIndex) {
    TSimOptions options;
    std::string error;
    // The seed is passed as one more simulator option. An option string the simulator rejects ends
    // the process with code 3, the same code main returns for bad arguments.
    if (!SimParseOptions(std::string(AFaults) + ",seed=" + std::to_string(ASeed), options, error)) {
        std::fprintf(stderr, "soak: simulator options: %s\n", error.c_str());
        std::exit(3);
    }
    return std::make_shared<TSimRegulatorDevice>(options, AIndex);
}

TDynBytes DeviceBytes(TSimRegulatorDevice& ADevice, uint32_t AAddress, size_t ACount, bool AStored) {
    std::lock_guard<std::recursive_mutex> lock(ADevice.Lock());
    TDynBytes bytes(ACount);
    TSimRegulator& regulator = ADevice.Unit().Regulator();
    // Stored bytes are copied one at a time from the committed copy, while the live path reads the
    // whole block through the regulator.
    if (AStored)
        for (size_t i = 0; i < ACount; ++i)
            bytes[i] = regulator.StoredMemory().Byte(static_cast<uint32_t>(AAddress + i));
    else
        regulator.Read(AAddress, bytes.data(), ACount);
    return bytes;
}

std::string DeviceText(TSimRegulatorDevice& ADevice, uint32_t AAddress, size_t ACount, bool AStored) {
    const TDynBytes bytes = DeviceBytes(ADevice, AAddress, ACount, AStored);
    return std::string(bytes.begin(), bytes.end());
}

bool DeviceConfigOpen(TSimRegulatorDevice& ADevice) {
    std::lock_guard<std::recursive_mutex> lock(ADevice.Lock());
    return ADevice.Unit().Regulator().ConfigOpen();
}

bool DeviceInBootLoader(TSimRegulatorDevice& ADevice) {
    std::lock_guard<std::recursive_mutex> lock(ADevice.Lock());
    return ADevice.Unit().Regulator().InBootLoader();
}

std::string DeviceFirmware(TSimRegulatorDevice& ADevice) {
    std::lock_guard<std::recursive_mutex> lock(ADevice.Lock());
    if (ADevice.Unit().Regulator().InBootLoader())
        return {};
    // Locking again here is allowed because the lock is recursive. Characters 0, 1, 5 and 6 of the
    // seven identification bytes form the returned text.
    const TDynBytes id = DeviceBytes(ADevice, SimAddr::FWType, 7);
    return {char(id[0]), char(id[1]), char(id[5]), char(id[6])};
}

std::string SoakFirmwarePath(const std::string& AName) { return std::string(SOAK_FIRMWARE_DIR) + "/" + AName; }

TQuietLine::TQuietLine(TSimRegulatorDevice& ADevice) : FDevice(ADevice) {
    std::lock_guard<std::recursive_mutex> lock(FDevice.Lock());
    TSimFaults& faults = FDevice.Unit().Faults();
    FNoisy = faults.Settings();
    // Default-constructed settings replace the noisy ones until the destructor restores them,
    // under the same lock.
    faults.SetSettings(TSimFaultSettings{});
}

TQuietLine::~TQuietLine() {
    std::lock_guard<std::recursive_mutex> lock(FDevice.Lock());
    FDevice.Unit().Faults().SetSettings(FNoisy);
}
