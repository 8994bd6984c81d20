#include "FirmwareGate.h"

void TFirmwareGate::Connected() {
    FReadEnabled = true;
    FWriteEnabled = false;
}

TFirmwareGate::TVerdict TFirmwareGate::Check(char AType, char ASubType) {
    const bool knownDevice = AType == '\0' || AType == '-' || AType == 'N' || AType == 'n';
    if (!knownDevice)
        return fgIncompatibleDevice;
    if (ASubType == '\0' || ASubType == 'B') {
        FReadEnabled = true;
        FWriteEnabled = true;
        return fgCompatible;
    }
    if (!FReadEnabled)
        return fgStillLocked;
    FReadEnabled = false;
    return fgIncompatibleVersion;
}
