#pragma once
// Serial settings of a driver instance and their conversions to the vendor's values. Each
// conversion is total: values outside the encodings fall back to a fixed choice.

#include <cstdint>

struct TSettings {
    int32_t DeviceIndex;     // position in the device list, -1 when none is listed
    int32_t DeviceSpeed;     // index into the baud table
    int32_t DeviceDataBits;  // 0 = 7 bits, other = 8 bits
    int32_t DeviceStopBits;  // 1 = two stop bits, other = one
    int32_t DeviceParity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool CheckEcho;          // read every sent byte back and compare
    int32_t ReadTimeout;     // ms allowed for a receive
    int32_t InterbyteTimeout; // ms allowed per expected byte

    bool operator==(const TSettings&) const = default;
};

constexpr int BaudRateCount = 14;

uint32_t IndexToBaudRate(int32_t AIndex);
int32_t BaudRateToIndex(uint32_t ABaudRate);
uint8_t IndexToDataBits(int32_t AIndex);
int32_t DataBitsToIndex(uint8_t AWordLength);
uint8_t IndexToStopBits(int32_t AIndex);
int32_t StopBitsToIndex(uint8_t AStopBits);
uint8_t IndexToParity(int32_t AIndex);
int32_t ParityToIndex(uint8_t AParity);

// 19200 baud, 8 data bits, one stop bit, no parity, 500 ms + 10 ms per byte, no echo checking.
TSettings DefaultSettings();
