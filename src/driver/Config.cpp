// The settings document of a driver instance.

#include "Com.h"
#include "SettingsDoc.h"

namespace {
// PropLoad and PropSave both pass this root name, so the document that PropSave writes is read
// back under the same root.
constexpr const char* ConfigRoot = "usb_ftdi_driver_configuration";

// Element names in document order.
constexpr const char* ElPort = "port";
constexpr const char* ElBaudRate = "baud_rate";
constexpr const char* ElDataBits = "data_bits";
constexpr const char* ElStopBits = "stop_bits";
constexpr const char* ElParity = "parity";
constexpr const char* ElReadTimeout = "read_timeout";
constexpr const char* ElInterByteTimeout = "inter_byte_timeout";
constexpr const char* ElCheckEcho = "check_echo";

// Copies the value only when the element is present. A missing element keeps the current setting,
// so a document that names only baud_rate changes only DeviceSpeed.
void Take(const std::map<std::string, int32_t>& AValues, const char* AName, int32_t& ASetting) {
    auto it = AValues.find(AName);
    if (it != AValues.end())
        ASetting = it->second;
}
} // namespace

// Returns false with no setting touched when the document cannot be read. Otherwise each element
// found overwrites its setting as is, with no range check here: baud_rate 99 is stored, and Select
// later shows no entry for it.
bool TCom::PropLoad(const char* AXmlProps) {
    std::map<std::string, int32_t> values;
    if (!ReadIntegerDocument(AXmlProps, ConfigRoot, values))
        return false;
    Take(values, ElPort, FSettings.DeviceIndex);
    Take(values, ElBaudRate, FSettings.DeviceSpeed);
    Take(values, ElDataBits, FSettings.DeviceDataBits);
    Take(values, ElStopBits, FSettings.DeviceStopBits);
    Take(values, ElParity, FSettings.DeviceParity);
    Take(values, ElReadTimeout, FSettings.ReadTimeout);
    Take(values, ElInterByteTimeout, FSettings.InterbyteTimeout);
    // check_echo is read apart from the others because it feeds a bool. For example, 256 has a low
    // byte of 0 and gives false, while 257 gives true.
    auto echo = values.find(ElCheckEcho);
    // Stored as a byte: only the low eight bits count.
    if (echo != values.end())
        FSettings.CheckEcho = (echo->second & 0xFF) != 0;
    // Runs only after a successful load, once every setting has been taken.
    UpdateConnectionID();
    return true;
}

bool TCom::PropSave(const char*& AXmlProps) {
    // The document is kept in FXmlConfig because AXmlProps points into it. The pointer stays valid
    // until the next PropSave assigns FXmlConfig again. CheckEcho is written as 1 or 0, which
    // PropLoad's low-byte test reads back unchanged.
    FXmlConfig = WriteIntegerDocument(ConfigRoot, {
                                                      {ElPort, FSettings.DeviceIndex},
                                                      {ElBaudRate, FSettings.DeviceSpeed},
                                                      {ElDataBits, FSettings.DeviceDataBits},
                                                      {ElStopBits, FSettings.DeviceStopBits},
                                                      {ElParity, FSettings.DeviceParity},
                                                      {ElReadTimeout, FSettings.ReadTimeout},
                                                      {ElInterByteTimeout, FSettings.InterbyteTimeout},
                                                      {ElCheckEcho, FSettings.CheckEcho ? 1 : 0},
                                                  });
    AXmlProps = FXmlConfig.c_str();
    return true;
}
