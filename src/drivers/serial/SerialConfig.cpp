// The settings document of a serial-port driver instance: the port by name, then the line
// settings.

#include "LineSettingsDoc.h"
#include "SerialCom.h"

namespace {
constexpr const char* ConfigRoot = "serial_port_driver_configuration";
constexpr const char* ElPort = "port";
} // namespace

bool TSerialCom::PropLoad(const char* AXmlProps) {
    std::map<std::string, int32_t> values;
    std::map<std::string, std::string> texts;
    if (!ReadIntegerDocument(AXmlProps, ConfigRoot, values, &texts))
        return false;
    auto port = texts.find(ElPort);
    if (port != texts.end())
        FSettings.Port = port->second;
    TakeLineSettings(values, FSettings);
    UpdateConnectionID();
    return true;
}

bool TSerialCom::PropSave(const char*& AXmlProps) {
    FXmlConfig = WriteSettingsDocument(ConfigRoot, {{ElPort, FSettings.Port}}, LineSettingsElements(FSettings));
    AXmlProps = FXmlConfig.c_str();
    return true;
}
