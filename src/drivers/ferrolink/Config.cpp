// The settings document of a driver instance.

#include "Com.h"
#include "LineSettingsDoc.h"

namespace {
constexpr const char* ConfigRoot = "usb_ftdi_driver_configuration";
constexpr const char* ElPort = "port";
} // namespace

// Returns false and changes nothing when the text does not parse or lacks the root. A missing port
// element keeps the current DeviceIndex. The identifier is rebuilt because it names the device by
// index.
bool TCom::PropLoad(const char* AXmlProps) {
    std::map<std::string, int32_t> values;
    if (!ReadIntegerDocument(AXmlProps, ConfigRoot, values))
        return false;
    auto port = values.find(ElPort);
    if (port != values.end())
        FSettings.DeviceIndex = port->second;
    TakeLineSettings(values, FSettings);
    UpdateConnectionID();
    return true;
}

bool TCom::PropSave(const char*& AXmlProps) {
    std::vector<TDocInteger> elements{{ElPort, FSettings.DeviceIndex}};
    const std::vector<TDocInteger> line = LineSettingsElements(FSettings);
    elements.insert(elements.end(), line.begin(), line.end());
    // The text is kept in FXmlConfig so the pointer handed to the host stays valid until the next
    // PropSave on this instance.
    FXmlConfig = WriteIntegerDocument(ConfigRoot, elements);
    AXmlProps = FXmlConfig.c_str();
    return true;
}
