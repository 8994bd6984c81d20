/*
 * Answers the port probes on Linux from sysfs under SysfsRoot, /proc and the user database.
 * ListUsbConverters pairs each tty with the USB device above it, then adds vendor-matching USB
 * devices without a port, and FindUsbConverter looks a port up in that list by resolved file name.
 * CheckPortAccess compares a device's owner and mode with the process's and the user's groups.
 * PortHolders scans every visible process's open descriptors. Missing files yield empty or default
 * values rather than errors.
 */
#include "PortProbe.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string SysfsRoot() {
    const char* root = std::getenv("TRELLION_SYSFS_ROOT");
    return root && *root ? root : "/sys";
}

// Only the first line is read, with trailing newline, space and carriage return stripped; a
// missing file gives an empty string.
std::string ReadLine(const fs::path& AFile) {
    std::ifstream in(AFile);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

int ReadNumber(const fs::path& AFile, int ABase, int AMissing) {
    const std::string text = ReadLine(AFile);
    if (text.empty())
        return AMissing;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, ABase);
    // The whole text must parse: "1a" in base 16 gives 26, while "12x" or an empty file gives
    // AMissing.
    return end && *end == 0 ? int(value) : AMissing;
}

// The name of the driver a sysfs device is bound to; empty when none.
std::string BoundDriver(const fs::path& ADevice) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(ADevice / "driver", ec);
    return ec ? std::string() : target.filename().string();
}

// The USB device above a sysfs device: the first folder upwards with a vendor number.
bool UsbDeviceOf(fs::path AFolder, fs::path& AUsb) {
    // Checks the start folder and at most four parents, stopping at the root, so a tty with no USB
    // device close above it is not taken for a converter.
    for (int up = 0; up < 5 && !AFolder.empty() && AFolder != AFolder.root_path(); ++up) {
        std::error_code ec;
        if (fs::exists(AFolder / "idVendor", ec)) {
            AUsb = AFolder;
            return true;
        }
        AFolder = AFolder.parent_path();
    }
    return false;
}

TUsbConverter Converter(const fs::path& AUsb) {
    TUsbConverter c;
    c.UsbName = AUsb.filename().string();
    c.VendorID = uint16_t(ReadNumber(AUsb / "idVendor", 16, 0));
    c.ProductID = uint16_t(ReadNumber(AUsb / "idProduct", 16, 0));
    c.SerialNumber = ReadLine(AUsb / "serial");
    c.Product = ReadLine(AUsb / "product");
    // busnum and devnum form the usbfs node: bus 1, device 5 gives /dev/bus/usb/001/005; if either
    // is missing, DeviceNode stays empty.
    const int bus = ReadNumber(AUsb / "busnum", 10, -1);
    const int device = ReadNumber(AUsb / "devnum", 10, -1);
    if (bus >= 0 && device >= 0) {
        char node[40];
        std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", bus, device);
        c.DeviceNode = node;
    }
    return c;
}

std::string Canonical(const std::string& APath) {
    std::error_code ec;
    const fs::path path = fs::canonical(APath, ec);
    // An unresolvable path is returned as given, so a missing device still has a name to report.
    return ec ? APath : path.string();
}

} // namespace

std::vector<TUsbConverter> ListUsbConverters(uint16_t AVendorID) {
    std::vector<TUsbConverter> result;
    const fs::path root = SysfsRoot();
    // The error code only ends the iteration: a missing folder gives an empty loop instead of an
    // exception.
    std::error_code ec;
    std::vector<std::string> withPorts;
    for (const auto& entry : fs::directory_iterator(root / "class" / "tty", ec)) {
        std::error_code linkError;
        const fs::path device = fs::canonical(entry.path() / "device", linkError);
        fs::path usb;
        if (linkError || !UsbDeviceOf(device, usb))
            continue;
        TUsbConverter c = Converter(usb);
        c.Port = "/dev/" + entry.path().filename().string();
        // The serial port's own driver (ftdi_sio) or, for a port that is the interface itself
        // (cdc_acm), the interface's.
        c.KernelDriver = BoundDriver(device);
        c.LatencyTimerMs = ReadNumber(device / "latency_timer", 10, -1);
        withPorts.push_back(usb.string());
        result.push_back(c);
    }
    for (const auto& entry : fs::directory_iterator(root / "bus" / "usb" / "devices", ec)) {
        std::error_code linkError;
        const fs::path usb = fs::canonical(entry.path(), linkError);
        // Canonical paths are compared, since the entries here are links; the resolved folder
        // equals the one reached from a tty, so a converter is not listed twice.
        if (linkError || std::find(withPorts.begin(), withPorts.end(), usb.string()) != withPorts.end())
            continue;
        if (!fs::exists(usb / "idVendor", linkError) || ReadNumber(usb / "idVendor", 16, 0) != AVendorID)
            continue;
        TUsbConverter c = Converter(usb);
        // A driver bound to one of its interfaces holds the converter even without a port.
        for (const auto& part : fs::directory_iterator(usb, linkError))
            if (part.path().filename().string().find(':') != std::string::npos && c.KernelDriver.empty())
                c.KernelDriver = BoundDriver(part.path());
        result.push_back(c);
    }
    // Ordered by port and USB name written together, so the listing does not depend on directory
    // order.
    std::sort(result.begin(), result.end(),
              [](const TUsbConverter& A, const TUsbConverter& B) { return A.Port + A.UsbName < B.Port + B.UsbName; });
    return result;
}

bool FindUsbConverter(const std::vector<TUsbConverter>& AConverters, const std::string& APort,
                      TUsbConverter& AConverter) {
    // Compares file names after resolving APort, so a link resolving to /dev/ttyUSB0 matches the
    // converter with that port.
    const std::string name = fs::path(Canonical(APort)).filename().string();
    for (const TUsbConverter& c : AConverters)
        if (!c.Port.empty() && fs::path(c.Port).filename().string() == name) {
            AConverter = c;
            return true;
        }
    return false;
}

TPortAccess CheckPortAccess(const std::string& APort) {
    TPortAccess result;
    result.Path = Canonical(APort);
    struct stat st {};
    if (::stat(result.Path.c_str(), &st) != 0) {
        result.Error = "no such device";
        return result;
    }
    result.Exists = true;
    result.Accessible = ::access(result.Path.c_str(), R_OK | W_OK) == 0;
    result.Mode = st.st_mode & 07777;
    // The group needs both read and write: mode 0660 grants it, 0640 does not.
    result.GroupGrantsAccess = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (const passwd* owner = ::getpwuid(st.st_uid))
        result.OwnerUser = owner->pw_name;
    else
        result.OwnerUser = std::to_string(st.st_uid);
    if (const group* owner = ::getgrgid(st.st_gid))
        result.OwnerGroup = owner->gr_name;
    else
        result.OwnerGroup = std::to_string(st.st_gid);

    // getgroups with size zero returns the count; the second call fills the list, and a negative
    // result empties it.
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    // UserInGroup reflects the running process and GroupAfterLogin the user database, so a user
    // newly added to the group shows false, then true.
    result.UserInGroup =
        ::getegid() == st.st_gid || std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    if (const passwd* me = ::getpwuid(::getuid())) {
        int count = 64;
        std::vector<gid_t> listed(static_cast<size_t>(count));
        // When 64 entries are too few, getgrouplist returns -1 and sets count to the number
        // needed; the list is grown for a second call.
        if (::getgrouplist(me->pw_name, me->pw_gid, listed.data(), &count) < 0) {
            listed.resize(size_t(count));
            ::getgrouplist(me->pw_name, me->pw_gid, listed.data(), &count);
        }
        listed.resize(size_t(std::max(count, 0)));
        result.GroupAfterLogin = std::find(listed.begin(), listed.end(), st.st_gid) != listed.end();
    }
    return result;
}

std::vector<TPortHolder> PortHolders(const std::string& APort) {
    std::vector<TPortHolder> result;
    const std::string target = Canonical(APort);
    const std::string self = std::to_string(::getpid());
    // The process holding a pseudo-terminal's master is the device side (a simulated regulator
    // keeps the terminal open itself), not a program competing for the port.
    const std::string ptsPrefix = "/dev/pts/";
    // For /dev/pts/3 the index is "3"; for any other port it stays empty and the master check is
    // skipped.
    const std::string ptsIndex = target.rfind(ptsPrefix, 0) == 0 ? target.substr(ptsPrefix.size()) : std::string();
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        // Only numeric entries are processes; this process itself is never reported.
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || pid == self)
            continue;
        bool holds = false;
        bool farEnd = false;
        std::error_code fdError;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            const std::string opened = fs::read_symlink(fd.path(), linkError).string();
            // Links that cannot be read, as for other users' processes, are skipped.
            if (linkError)
                continue;
            holds = holds || opened == target;
            // A master descriptor belongs to this terminal when the tty-index line of its fdinfo
            // gives the same index.
            if (!ptsIndex.empty() && (opened == "/dev/ptmx" || opened == "/dev/pts/ptmx")) {
                std::ifstream info(process.path() / "fdinfo" / fd.path().filename());
                for (std::string line; std::getline(info, line);)
                    if (line.rfind("tty-index:", 0) == 0 && std::atoi(line.c_str() + 10) == std::atoi(ptsIndex.c_str()))
                        farEnd = true;
            }
        }
        // A process holding both the terminal and its master counts as the far end and is not
        // listed.
        if (holds && !farEnd)
            result.push_back({std::atoi(pid.c_str()), ReadLine(process.path() / "comm")});
    }
    return result;
}

// Falls back to the numeric user ID when the database has no entry.
std::string CurrentUserName() {
    const passwd* me = ::getpwuid(::getuid());
    return me ? me->pw_name : std::to_string(::getuid());
}
