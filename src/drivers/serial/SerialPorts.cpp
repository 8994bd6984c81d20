/*
 * Lists the system's serial ports through libserialport and picks the default port for an instance
 * with no chosen port. ListSerialPorts asks the library once and builds each record's dialog line
 * from the port name and the text Describe gathers. FirstSerialPort then looks only at the Usb
 * flag of those records.
 */
#include "SerialPorts.h"

#include <libserialport.h>

#include <cstdio>

namespace {
std::string Text(const char* AText) { return AText ? AText : ""; }

// Joins the library's description and, for USB ports only, the vendor:product pair and the serial
// number, with ", " between the parts that exist; a port described as "Serial" with vendor 0x1234,
// product 0x5678 and serial "X1" gives "Serial, USB 1234:5678, SN:X1".
std::string Describe(const sp_port* APort) {
    std::string details = Text(sp_get_port_description(APort));
    if (sp_get_port_transport(APort) == SP_TRANSPORT_USB) {
        int vid = 0, pid = 0;
        if (sp_get_port_usb_vid_pid(APort, &vid, &pid) == SP_OK) {
            char ids[32];
            std::snprintf(ids, sizeof ids, "USB %04X:%04X", vid & 0xFFFF, pid & 0xFFFF);
            details += (details.empty() ? "" : ", ") + std::string(ids);
        }
        const std::string serial = Text(sp_get_port_usb_serial(APort));
        if (!serial.empty())
            details += (details.empty() ? "SN:" : ", SN:") + serial;
    }
    return details;
}
} // namespace

std::vector<TSerialPortInfo> ListSerialPorts() {
    std::vector<TSerialPortInfo> ports;
    sp_port** list = nullptr;
    // A failed listing yields no ports rather than an error; a successful list ends at a null
    // pointer.
    if (sp_list_ports(&list) != SP_OK)
        return ports;
    for (sp_port** port = list; *port; ++port) {
        TSerialPortInfo info;
        info.Name = Text(sp_get_port_name(*port));
        const std::string details = Describe(*port);
        info.Line = details.empty() ? info.Name : info.Name + " (" + details + ")";
        info.Usb = sp_get_port_transport(*port) == SP_TRANSPORT_USB;
        // Ports the library names with an empty string are dropped, since nothing could open them.
        if (!info.Name.empty())
            ports.push_back(std::move(info));
    }
    sp_free_port_list(list);
    return ports;
}

std::string FirstSerialPort(const std::vector<TSerialPortInfo>& APorts) {
    // Never a built-in port such as /dev/ttyS0: no regulator is there, and sending to whatever
    // is there is worse than saying that no converter was found.
    for (const TSerialPortInfo& port : APorts)
        if (port.Usb)
            return port.Name;
    return {};
}
