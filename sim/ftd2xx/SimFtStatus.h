#pragma once
// Status codes and constants of the D2XX interface as its vendor publishes them.

#include <cstdint>

// Symbols the stand-in library exports besides the D2XX entry points.
#ifdef _WIN32
#define SIMFTDI_API __declspec(dllexport)
#else
#define SIMFTDI_API __attribute__((visibility("default")))
#endif

using TSimFtStatus = uint32_t;

enum : TSimFtStatus {
    ftOK = 0,
    ftInvalidHandle = 1,
    ftDeviceNotFound = 2,
    ftDeviceNotOpened = 3,
    ftIOError = 4,
    ftInsufficientResources = 5,
    ftInvalidParameter = 6,
    ftInvalidBaudRate = 7,
    ftOtherError = 18,
};

enum : uint32_t { ftPurgeRx = 1, ftPurgeTx = 2 };
