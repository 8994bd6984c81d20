#pragma once
// The D2XX entry points the driver uses, declared here and resolved by name from the vendor's
// library at run time.

#include <cstdint>

#include "DynLib.h"

#if defined(_WIN32) && !defined(_WIN64)
#define FTDI_CALL __stdcall
#else
#define FTDI_CALL
#endif

using FT_HANDLE = void*; // pointer-sized: FT_Open writes a whole pointer
using FT_STATUS = uint32_t;
constexpr FT_STATUS FT_OK = 0;
constexpr uint32_t FT_PURGE_RX = 1;
constexpr uint32_t FT_PURGE_TX = 2;

// Device information node in the vendor's layout; its size follows the platform's pointer size.
struct TFtdiDeviceNode {
    uint32_t Flags;
    uint32_t Type;
    uint32_t ID;
    uint32_t LocId;
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};

struct TFtdiApi {
    FT_STATUS(FTDI_CALL* CreateDeviceInfoList)(uint32_t* ANumDevs) = nullptr;
    FT_STATUS(FTDI_CALL* GetDeviceInfoList)(TFtdiDeviceNode* ADest, uint32_t* ANumDevs) = nullptr;
    FT_STATUS(FTDI_CALL* Open)(int ADeviceNumber, FT_HANDLE* AHandle) = nullptr;
    FT_STATUS(FTDI_CALL* Close)(FT_HANDLE AHandle) = nullptr;
    FT_STATUS(FTDI_CALL* Read)(FT_HANDLE AHandle, void* ABuffer, uint32_t ABytesToRead, uint32_t* ABytesReturned) = nullptr;
    FT_STATUS(FTDI_CALL* Write)(FT_HANDLE AHandle, const void* ABuffer, uint32_t ABytesToWrite, uint32_t* ABytesWritten) = nullptr;
    FT_STATUS(FTDI_CALL* SetBaudRate)(FT_HANDLE AHandle, uint32_t ABaudRate) = nullptr;
    FT_STATUS(FTDI_CALL* SetDataCharacteristics)(FT_HANDLE AHandle, uint8_t AWordLength, uint8_t AStopBits, uint8_t AParity) = nullptr;
    FT_STATUS(FTDI_CALL* SetFlowControl)(FT_HANDLE AHandle, uint16_t AFlowControl, uint8_t AXon, uint8_t AXoff) = nullptr;
    FT_STATUS(FTDI_CALL* SetTimeouts)(FT_HANDLE AHandle, uint32_t AReadTimeout, uint32_t AWriteTimeout) = nullptr;
    FT_STATUS(FTDI_CALL* Purge)(FT_HANDLE AHandle, uint32_t AMask) = nullptr;
    FT_STATUS(FTDI_CALL* GetQueueStatus)(FT_HANDLE AHandle, uint32_t* ARxBytes) = nullptr;
    FT_STATUS(FTDI_CALL* SetLatencyTimer)(FT_HANDLE AHandle, uint8_t ALatency) = nullptr;

    // Loads the vendor library by its platform name and resolves what it exports; entry points
    // it lacks stay null. Each caller holds its own reference to the library.
    bool Load();
    void Unload();
    bool Loaded() const { return FModule != nullptr; }

private:
    TLibHandle FModule = nullptr;
};
