/*
 * Loads the FTDI vendor library by the driver's name and takes its device list through two
 * exported functions. Each entry's serial number, description, vendor and product numbers and
 * opened flag are copied into plain strings and numbers, and then the library is freed. A failure
 * leaves the state partly filled: Error is set when loading fails, and Listed stays false when a
 * function is missing or the list cannot be taken.
 */
#include "FtdiDeviceList.h"

#include <algorithm>

#include "DynLib.h"

namespace {

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit Windows exports use the stdcall convention; every other build uses the default one.
#define FTDI_CALL __stdcall
#else
#define FTDI_CALL
#endif

// One entry of the vendor's device list, in the vendor's layout (the handle is pointer-sized).
struct TDeviceNode {
    uint32_t Flags;
    uint32_t Type;
    uint32_t ID;
    uint32_t LocId;
    char SerialNumber[16];
    char Description[64];
    void* Handle;
};

using TCreateDeviceInfoList = uint32_t(FTDI_CALL*)(uint32_t* ANumDevs);
using TGetDeviceInfoList = uint32_t(FTDI_CALL*)(TDeviceNode* ADest, uint32_t* ANumDevs);
constexpr uint32_t FlagOpened = 1;
constexpr uint32_t MaxDevices = 64;

// A vendor field need not end with a zero byte, so the text stops at the first zero or at the
// field's size, whichever comes first.
std::string Text(const char* AField, size_t ASize) {
    size_t n = 0;
    while (n < ASize && AField[n])
        ++n;
    return std::string(AField, n);
}

} // namespace

TFtdiLibraryState ProbeFtdiLibrary() {
    TFtdiLibraryState state;
    // The name the FTDI driver loads it by.
    state.Name = LibFileName("ftd2xx");
    TLibHandle library = LoadLib(state.Name);
    if (!library) {
        state.Error = LibError();
        return state;
    }
    state.Loaded = true;
    auto create = reinterpret_cast<TCreateDeviceInfoList>(LibSymbol(library, "FT_CreateDeviceInfoList"));
    auto list = reinterpret_cast<TGetDeviceInfoList>(LibSymbol(library, "FT_GetDeviceInfoList"));
    uint32_t count = 0;
    if (create && list && create(&count) == 0) {
        // One node is spare beyond the count. More than MaxDevices devices are not listed at all,
        // so the buffer never has to grow.
        std::vector<TDeviceNode> nodes(std::min(count, MaxDevices) + 1);
        uint32_t filled = uint32_t(nodes.size());
        if (count <= MaxDevices && list(nodes.data(), &filled) == 0) {
            state.Listed = true;
            for (uint32_t i = 0; i < filled && i < nodes.size(); ++i) {
                const TDeviceNode& node = nodes[i];
                // The ID holds the vendor number in its high 16 bits and the product number in its
                // low 16: 0x12345678 gives 0x1234 and 0x5678.
                state.Devices.push_back({Text(node.SerialNumber, sizeof node.SerialNumber),
                                         Text(node.Description, sizeof node.Description), uint16_t(node.ID >> 16),
                                         uint16_t(node.ID & 0xFFFF), (node.Flags & FlagOpened) != 0});
            }
        }
    }
    FreeLib(library);
    return state;
}
