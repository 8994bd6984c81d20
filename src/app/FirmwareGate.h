#pragma once
// The firmware compatibility gate: after a connect the configuration may be read at once, but
// writing and output tests wait until the regulator's firmware type has been seen and found
// compatible. An incompatible version locks reading and writing (the connection stays for live
// values); an incompatible device is disconnected. Runs where the firmware type item is
// reported (the user-interface thread).

#include <string>

class TFirmwareGate {
public:
    enum TVerdict {
        fgCompatible,         // reading and writing allowed
        fgIncompatibleVersion, // show MsgErrIncompatibleFirmware (once until the next connect)
        fgStillLocked,        // incompatible version seen again: nothing to show
        fgIncompatibleDevice, // queue a disconnect and show MsgErrIncompatibleDevice
    };

    // Every connect: reading allowed, writing waits for the firmware type.
    void Connected();
    // A firmware download starts: reading is allowed again so the new firmware can be checked.
    void DownloadStarted() { FReadEnabled = true; }
    // The two firmware type characters as the regulator reports them.
    TVerdict Check(char AType, char ASubType);

    bool ReadEnabled() const { return FReadEnabled; }
    bool WriteEnabled() const { return FWriteEnabled; }
    // The last type seen since the connect was another device's: nothing of it may be used (the
    // window disconnects; a front end that holds values read meanwhile must refuse them).
    bool DeviceIncompatible() const { return FDeviceIncompatible; }
    // The last type seen since the connect carried an incompatible firmware version.
    bool VersionIncompatible() const { return FVersionIncompatible; }

private:
    bool FReadEnabled = true;
    bool FWriteEnabled = false;
    bool FDeviceIncompatible = false;
    bool FVersionIncompatible = false;
};
