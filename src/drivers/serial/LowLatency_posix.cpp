/*
 * On Linux, sets the serial driver's low-latency flag with TIOCGSERIAL/TIOCSSERIAL and writes 1 to
 * the converter's sysfs latency_timer; the two attempts are independent.
 */
#include "LowLatency.h"

// The Unix-like build is the Linux one: the flag and the timer are Linux's.

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace {
bool SetLowLatencyFlag(int AFd) {
    serial_struct serial{};
    if (AFd < 0 || ::ioctl(AFd, TIOCGSERIAL, &serial) != 0)
        return false;
    // When the flag is already on, nothing is written, so a port that refuses TIOCSSERIAL still
    // reports success.
    if (serial.flags & ASYNC_LOW_LATENCY)
        return true;
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(AFd, TIOCSSERIAL, &serial) == 0;
}

// The FTDI driver's latency timer: /sys/class/tty/<tty>/device/latency_timer.
bool SetLatencyTimer(const std::string& APort) {
    char resolved[PATH_MAX];
    if (!::realpath(APort.c_str(), resolved))
        return false;
    const std::string path = resolved;
    // realpath resolves links such as a by-id name to the device node, whose last component
    // (ttyUSB0 for /dev/ttyUSB0) is the sysfs tty name.
    const std::string tty = path.substr(path.rfind('/') + 1);
    const std::string timer = "/sys/class/tty/" + tty + "/device/latency_timer";
    // Ports without a writable timer, such as plain UARTs, fail here before anything is opened for
    // writing.
    if (tty.empty() || ::access(timer.c_str(), W_OK) != 0)
        return false;
    std::ofstream file(timer);
    file << "1\n";
    file.flush();
    return static_cast<bool>(file);
}
} // namespace

bool RequestLowLatency(int AFd, const std::string& APort) {
    const bool flag = SetLowLatencyFlag(AFd);
    // The timer is tried even when the flag took, so both delays are cut.
    const bool timer = SetLatencyTimer(APort);
    return flag || timer;
}
