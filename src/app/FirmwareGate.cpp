/*
 * Keeps four flags that Connected resets and Check updates from each firmware type report; the
 * window allows reading and writing by them.
 */
#include "FirmwareGate.h"

void TFirmwareGate::Connected() {
    FReadEnabled = true;
    FWriteEnabled = false;
    FDeviceIncompatible = false;
    FVersionIncompatible = false;
}

TFirmwareGate::TVerdict TFirmwareGate::Check(char AType, char ASubType) {
    const bool knownDevice = AType == '\0' || AType == '-' || AType == 'N' || AType == 'n';
    if (!knownDevice) {
        // The read and write flags stay: the device is disconnected, which ends both.
        FDeviceIncompatible = true;
        return fgIncompatibleDevice;
    }
    FDeviceIncompatible = false;
    if (ASubType == '\0' || ASubType == 'B') {
        FVersionIncompatible = false;
        FReadEnabled = true;
        FWriteEnabled = true;
        return fgCompatible;
    }
    FVersionIncompatible = true;
    // After the first incompatible report, reading is already off, so later reports stay quiet
    // until a connect or download start.
    if (!FReadEnabled)
        return fgStillLocked;
    FReadEnabled = false;
    return fgIncompatibleVersion;
}
