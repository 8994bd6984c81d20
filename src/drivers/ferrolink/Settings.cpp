/*
 * The shared line defaults with DeviceIndex 0, the first listed device.
 */
#include "Settings.h"

TSettings DefaultSettings() { return TSettings{DefaultLineSettings(), 0}; }
