#pragma once
// A sysfs tree in a temporary folder, laid out as the kernel lays out USB-serial converters, for
// the port probes (which read TRELLION_SYSFS_ROOT instead of /sys while it is set).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TFakeSysfs {
public:
    TFakeSysfs() {
        char pattern[] = "/tmp/trellion-sysfs-XXXXXX";
        FRoot = ::mkdtemp(pattern) ? pattern : "/tmp/trellion-sysfs";
        std::filesystem::create_directories(FRoot / "class" / "tty");
        std::filesystem::create_directories(FRoot / "bus" / "usb" / "devices");
        ::setenv("TRELLION_SYSFS_ROOT", FRoot.c_str(), 1);
    }
    ~TFakeSysfs() {
        ::unsetenv("TRELLION_SYSFS_ROOT");
        std::error_code ec;
        std::filesystem::remove_all(FRoot, ec);
    }
    TFakeSysfs(const TFakeSysfs&) = delete;
    TFakeSysfs& operator=(const TFakeSysfs&) = delete;

    // A USB device AUsb ("1-2") on bus 1 with one serial interface.
    void AddUsbDevice(const std::string& AUsb, uint16_t AVendor, uint16_t AProduct, const std::string& ASerial,
                      int ADevNum) {
        const auto usb = UsbFolder(AUsb);
        std::filesystem::create_directories(usb / (AUsb + ":1.0"));
        Write(usb / "idVendor", Hex(AVendor));
        Write(usb / "idProduct", Hex(AProduct));
        Write(usb / "serial", ASerial);
        Write(usb / "product", "FT232R USB UART");
        Write(usb / "busnum", "1");
        Write(usb / "devnum", std::to_string(ADevNum));
        std::filesystem::create_directory_symlink(usb, FRoot / "bus" / "usb" / "devices" / AUsb);
    }

    // Binds ADriver to the serial interface of AUsb.
    void BindInterface(const std::string& AUsb, const std::string& ADriver) {
        Link(UsbFolder(AUsb) / (AUsb + ":1.0") / "driver", DriverFolder("usb", ADriver));
    }

    // A tty ATty made by ADriver under the interface of AUsb; ALatencyMs < 0: no latency timer.
    // AOnInterface: the tty's device is the interface itself (as cdc_acm makes them).
    void AddTty(const std::string& AUsb, const std::string& ATty, const std::string& ADriver, int ALatencyMs,
                bool AOnInterface = false) {
        auto device = UsbFolder(AUsb) / (AUsb + ":1.0");
        if (!AOnInterface) {
            device /= ATty;
            std::filesystem::create_directories(device);
            Link(device / "driver", DriverFolder("usb-serial", ADriver));
        } else {
            Link(device / "driver", DriverFolder("usb", ADriver));
        }
        if (ALatencyMs >= 0)
            Write(device / "latency_timer", std::to_string(ALatencyMs));
        std::filesystem::create_directories(FRoot / "class" / "tty" / ATty);
        Link(FRoot / "class" / "tty" / ATty / "device", device);
    }

private:
    std::filesystem::path UsbFolder(const std::string& AUsb) const { return FRoot / "devices" / "usb1" / AUsb; }

    std::filesystem::path DriverFolder(const std::string& ABus, const std::string& ADriver) const {
        const auto folder = FRoot / "bus" / ABus / "drivers" / ADriver;
        std::filesystem::create_directories(folder);
        return folder;
    }

    static void Link(const std::filesystem::path& ALink, const std::filesystem::path& ATarget) {
        std::error_code ec;
        std::filesystem::remove(ALink, ec);
        std::filesystem::create_directory_symlink(ATarget, ALink);
    }

    static void Write(const std::filesystem::path& AFile, const std::string& AText) {
        std::ofstream(AFile) << AText << "\n";
    }

    static std::string Hex(uint16_t AValue) {
        char text[8];
        std::snprintf(text, sizeof text, "%04x", unsigned(AValue));
        return text;
    }

    std::filesystem::path FRoot;
};
