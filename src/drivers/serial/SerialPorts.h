#pragma once
// The serial ports the system offers, with what is known about each.

#include <string>
#include <vector>

struct TSerialPortInfo {
    std::string Name; // what opens the port: "/dev/ttyUSB0", "COM3"
    std::string Line; // the name and its description, as the settings dialog lists it
    bool Usb;         // a USB-serial converter
};

// Ports in the order the system lists them; the description holds the product, the USB vendor
// and product numbers and the serial number where known.
std::vector<TSerialPortInfo> ListSerialPorts();

// The port an instance without a chosen port opens: the first USB-serial converter; empty when
// there is none.
std::string FirstSerialPort(const std::vector<TSerialPortInfo>& APorts);
