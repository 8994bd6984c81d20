#include "PortProbe.h"

// Windows keeps its serial ports and their owners behind the device manager; the probes report
// nothing there yet, so the diagnosis relies on what opening the port and talking tell.

std::vector<TUsbConverter> ListUsbConverters(uint16_t) { return {}; }

bool FindUsbConverter(const std::vector<TUsbConverter>&, const std::string&, TUsbConverter&) { return false; }

TPortAccess CheckPortAccess(const std::string& APort) {
    TPortAccess result;
    result.Path = APort;
    result.Exists = true;
    result.Accessible = true;
    return result;
}

std::vector<TPortHolder> PortHolders(const std::string&) { return {}; }

std::string CurrentUserName() { return {}; }
