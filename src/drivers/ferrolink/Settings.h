#pragma once
// Settings of a Ferrolink instance: the line settings and which FTDI device to open.

#include <cstdint>

#include "LineSettings.h"

struct TSettings : TLineSettings {
    int32_t DeviceIndex; // position in the device list, -1 when none is listed

    bool operator==(const TSettings&) const = default;
};

// The line defaults and the first device.
TSettings DefaultSettings();
