// The port probes: converters from a sysfs tree, who may open a port, who holds it open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "FakeSysfs.h"
#include "PortProbe.h"

namespace {

// A pseudo-terminal pair; the far end's path is a port nobody else uses.
struct TPty {
    TPty() {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0)
            Path = ::ptsname(Master);
    }
    ~TPty() {
        if (Master >= 0)
            ::close(Master);
    }
    int Master = -1;
    std::string Path;
};

constexpr uid_t Nobody = 65534;

// Runs ACheck in a child process that has dropped to the user nobody; its exit code.
template <class TCheck> int AsNobody(TCheck ACheck) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(100);
        ::_exit(ACheck());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PortProbe, ConvertersComeFromTheSysfsTree) {
    TFakeSysfs sysfs;
    sysfs.AddUsbDevice("1-1", 0x0403, 0x6001, "A10K1234", 4);
    sysfs.BindInterface("1-1", "ftdi_sio");
    sysfs.AddTty("1-1", "ttyUSB0", "ftdi_sio", 16);
    sysfs.AddUsbDevice("1-2", 0x2341, 0x0043, "ACM77", 5);
    sysfs.AddTty("1-2", "ttyACM0", "cdc_acm", -1, true);
    sysfs.AddUsbDevice("1-3", 0x0403, 0x6015, "FREE1", 6); // no kernel driver: free for the vendor library
    sysfs.AddUsbDevice("1-4", 0x046d, 0xc52b, "MOUSE", 7); // another vendor's device without a port

    const std::vector<TUsbConverter> found = ListUsbConverters(0x0403);
    const struct {
        std::string Port, Usb;
        uint16_t Vendor, Product;
        std::string Serial, Driver;
        int Latency;
        std::string Node;
    } expected[] = {
        {"/dev/ttyACM0", "1-2", 0x2341, 0x0043, "ACM77", "cdc_acm", -1, "/dev/bus/usb/001/005"},
        {"/dev/ttyUSB0", "1-1", 0x0403, 0x6001, "A10K1234", "ftdi_sio", 16, "/dev/bus/usb/001/004"},
        {"", "1-3", 0x0403, 0x6015, "FREE1", "", -1, "/dev/bus/usb/001/006"},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].Usb);
        EXPECT_EQ(found[i].Port, expected[i].Port);
        EXPECT_EQ(found[i].UsbName, expected[i].Usb);
        EXPECT_EQ(found[i].VendorID, expected[i].Vendor);
        EXPECT_EQ(found[i].ProductID, expected[i].Product);
        EXPECT_EQ(found[i].SerialNumber, expected[i].Serial);
        EXPECT_EQ(found[i].KernelDriver, expected[i].Driver);
        EXPECT_EQ(found[i].LatencyTimerMs, expected[i].Latency);
        EXPECT_EQ(found[i].DeviceNode, expected[i].Node);
    }
    TUsbConverter c;
    EXPECT_TRUE(FindUsbConverter(found, "/dev/ttyUSB0", c));
    EXPECT_EQ(c.SerialNumber, "A10K1234");
    EXPECT_FALSE(FindUsbConverter(found, "/dev/ttyS0", c));

    // The same converter held by the kernel's driver but without a port yet still shows the driver.
    TFakeSysfs bound;
    bound.AddUsbDevice("2-1", 0x0403, 0x6001, "B1", 2);
    bound.BindInterface("2-1", "ftdi_sio");
    const auto held = ListUsbConverters(0x0403);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].KernelDriver, "ftdi_sio");
    EXPECT_EQ(held[0].Port, "");
}

TEST(PortProbe, AccessFollowsOwnerGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a terminal's owner and dropping to another user needs root";
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    const struct {
        const char* Name;
        mode_t Mode;
        bool Accessible;
        bool GroupGrants;
    } cases[] = {
        {"group may read and write", 0660, false, true},
        {"owner only", 0600, false, false},
        {"everyone", 0666, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPty pty;
        ASSERT_FALSE(pty.Path.empty());
        ASSERT_EQ(::chown(pty.Path.c_str(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(pty.Path.c_str(), c.Mode), 0);

        // As root the port is open to us whatever its mode.
        const TPortAccess mine = CheckPortAccess(pty.Path);
        EXPECT_TRUE(mine.Exists);
        EXPECT_TRUE(mine.Accessible);
        EXPECT_EQ(mine.OwnerGroup, "dialout");
        EXPECT_EQ(mine.OwnerUser, "root");
        EXPECT_EQ(mine.Mode, unsigned(c.Mode));
        EXPECT_EQ(mine.GroupGrantsAccess, c.GroupGrants);

        // The user nobody, in no group, as an installer's fresh account would be.
        const std::string path = pty.Path;
        const int code = AsNobody([&] {
            const TPortAccess a = CheckPortAccess(path);
            return (a.Exists ? 1 : 0) | (a.Accessible ? 2 : 0) | (a.UserInGroup ? 4 : 0) | (a.GroupAfterLogin ? 8 : 0);
        });
        EXPECT_EQ(code, 1 | (c.Accessible ? 2 : 0));
    }
    const TPortAccess missing = CheckPortAccess("/dev/ttyUSB-none");
    EXPECT_FALSE(missing.Exists);
    EXPECT_FALSE(missing.Accessible);
}

TEST(PortProbe, HoldersAreOtherProcessesWithThePortOpen) {
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    EXPECT_TRUE(PortHolders(pty.Path).empty());

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::prctl(PR_SET_NAME, "portholder");
        ::close(pty.Master); // a program on the port, not its far end
        const int fd = ::open(pty.Path.c_str(), O_RDWR | O_NOCTTY);
        ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(fd >= 0 ? 0 : 1);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Our own descriptors (we hold the master, and the slave below) never count.
    const int own = ::open(pty.Path.c_str(), O_RDWR | O_NOCTTY);
    const std::vector<TPortHolder> holders = PortHolders(pty.Path);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(own);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].ProcessID, holder);
    EXPECT_EQ(holders[0].Name, "portholder");

    // The process at the far end (holding the master) is the device side, even with the port open.
    const pid_t device = ::fork();
    if (device == 0) {
        ::prctl(PR_SET_NAME, "farend");
        const int fd = ::open(pty.Path.c_str(), O_RDWR | O_NOCTTY);
        ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_TRUE(PortHolders(pty.Path).empty());
    ::kill(device, SIGKILL);
    ::waitpid(device, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
