/*
 * Maps the seven line settings to and from named integer elements of a settings document:
 * LineSettingsElements yields them for writing, and TakeLineSettings copies back whatever a parsed
 * document holds.
 */
#include "LineSettingsDoc.h"

namespace {
constexpr const char* ElBaudRate = "baud_rate";
constexpr const char* ElDataBits = "data_bits";
constexpr const char* ElStopBits = "stop_bits";
constexpr const char* ElParity = "parity";
constexpr const char* ElReadTimeout = "read_timeout";
constexpr const char* ElInterByteTimeout = "inter_byte_timeout";
constexpr const char* ElCheckEcho = "check_echo";

// Overwrites ASetting only when AName was read, so an absent element, or one whose text was not a
// number, keeps the earlier value.
void Take(const std::map<std::string, int32_t>& AValues, const char* AName, int32_t& ASetting) {
    auto it = AValues.find(AName);
    if (it != AValues.end())
        ASetting = it->second;
}
} // namespace

std::vector<TDocInteger> LineSettingsElements(const TLineSettings& ASettings) {
    return {
        {ElBaudRate, ASettings.DeviceSpeed},
        {ElDataBits, ASettings.DeviceDataBits},
        {ElStopBits, ASettings.DeviceStopBits},
        {ElParity, ASettings.DeviceParity},
        {ElReadTimeout, ASettings.ReadTimeout},
        {ElInterByteTimeout, ASettings.InterbyteTimeout},
        {ElCheckEcho, ASettings.CheckEcho ? 1 : 0},
    };
}

// Values are taken as they stand, with no range check; out-of-range indices meet the fallbacks of
// the Index conversions only when used.
void TakeLineSettings(const std::map<std::string, int32_t>& AValues, TLineSettings& ASettings) {
    Take(AValues, ElBaudRate, ASettings.DeviceSpeed);
    Take(AValues, ElDataBits, ASettings.DeviceDataBits);
    Take(AValues, ElStopBits, ASettings.DeviceStopBits);
    Take(AValues, ElParity, ASettings.DeviceParity);
    Take(AValues, ElReadTimeout, ASettings.ReadTimeout);
    Take(AValues, ElInterByteTimeout, ASettings.InterbyteTimeout);
    // Only the low byte decides: 256 reads as false, 257 as true.
    auto echo = AValues.find(ElCheckEcho);
    if (echo != AValues.end())
        ASettings.CheckEcho = (echo->second & 0xFF) != 0;
}
