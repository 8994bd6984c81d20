#pragma once
// What the operating system knows about serial ports and USB-serial converters: the converters
// with their USB numbers and the kernel driver bound to them, who may open a port, who holds it
// open. Read-only; used to explain why a connection fails.
//
// On Linux the answers come from sysfs, /proc and the user database. TRELLION_SYSFS_ROOT names
// another sysfs root (tests only). Any thread.

#include <cstdint>
#include <string>
#include <vector>

// A USB-serial converter as the kernel sees it.
struct TUsbConverter {
    std::string UsbName;          // the USB device, e.g. "1-1.2"
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    std::string SerialNumber;
    std::string Product;
    std::string KernelDriver;     // driver bound to its serial interface; empty: none
    std::string Port;             // its serial port ("/dev/ttyUSB0"); empty while no driver makes one
    int LatencyTimerMs = -1;      // the converter's latency timer; -1 where it has none
    std::string DeviceNode;       // the USB device node that vendor libraries open
};

// Every USB-serial converter: the ports a kernel driver made, and converters of AVendorID that
// have no port because no kernel driver holds them.
std::vector<TUsbConverter> ListUsbConverters(uint16_t AVendorID);

// The converter behind APort (a device path or a link to one); false when it is no USB converter.
bool FindUsbConverter(const std::vector<TUsbConverter>& AConverters, const std::string& APort,
                      TUsbConverter& AConverter);

struct TPortAccess {
    bool Exists = false;
    bool Accessible = false;  // this user may read and write it
    std::string Path;         // the device the name leads to
    std::string OwnerUser;
    std::string OwnerGroup;
    unsigned Mode = 0;        // permission bits
    bool GroupGrantsAccess = false; // members of OwnerGroup may read and write
    bool UserInGroup = false;       // this process runs with OwnerGroup
    bool GroupAfterLogin = false;   // the user database lists the user in OwnerGroup
    std::string Error;        // why it does not exist or cannot be checked
};

TPortAccess CheckPortAccess(const std::string& APort);

struct TPortHolder {
    int ProcessID = 0;
    std::string Name;
};

// Other processes that have APort open (as far as this user may see them). The process at the
// far end of a pseudo-terminal (holding its master) is the device, not a holder.
std::vector<TPortHolder> PortHolders(const std::string& APort);

std::string CurrentUserName();
