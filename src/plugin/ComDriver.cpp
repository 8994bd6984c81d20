/*
 * Binds a driver plug-in's connection and data exports on top of the general ones TPlugin::Load
 * binds, and forwards each call to them. Every forwarding method refuses handle 0 and a missing
 * export, returning false or empty without calling the plug-in. Exclusive access and reset replies
 * come from the handle-0 flags read at load; Connect refreshes the reset delay from the instance's
 * flags.
 */
#include "ComDriver.h"

#include "CodePage.h"

TComDriver::TComDriver(const std::string& APath) : TPlugin(APath) {}

TComDriver::~TComDriver() { TComDriver::Unload(); }

void TComDriver::Load() {
    TPlugin::Load();
    // TPlugin::Load leaves FModule null when the library fails to load, so no driver export is
    // bound.
    if (!FModule)
        return;
    FFuncConnect = Bind<TDrvFuncConnect>("Connect");
    FFuncConnectionStatus = Bind<TDrvFuncConnectionStatus>("ConnectionStatus");
    FFuncConnectionID = Bind<TPluginFuncGetText>("ConnectionID");
    FFuncDataSend = Bind<TDrvFuncDataSend>("DataSend");
    FFuncDataReceive = Bind<TDrvFuncDataReceive>("DataReceive");
    FFuncDisconnect = Bind<TDrvFuncDisconnect>("Disconnect");
    // Bits 17 and 18 mean something only for the driver kind.
    if ((FFlags & PLUGIN_KIND_MASK) == PLUGIN_KIND_DRIVER) {
        FExclusiveAccess = (FFlags & PLUGIN_FLAG_EXCLUSIVE) != 0;
        FResetReplies = (FFlags & PLUGIN_FLAG_RESET_REPLIES) != 0;
    }
}

void TComDriver::Unload() {
    TPlugin::Unload();
    FFuncConnect = nullptr;
    FFuncConnectionStatus = nullptr;
    FFuncConnectionID = nullptr;
    FFuncDataSend = nullptr;
    FFuncDataReceive = nullptr;
    FFuncDisconnect = nullptr;
}

bool TComDriver::Connect(uint32_t AHandle) {
    if (AHandle == 0 || !FFuncConnect)
        return false;
    bool result = FFuncConnect(AHandle);
    if (result && FFuncGetFlags) {
        uint32_t flags = 0;
        // The bits above PLUGIN_RESET_DELAY_SHIFT become the delay. Without a GetFlags export the
        // delay keeps its last value, starting at 2, and a failing GetFlags makes the whole
        // connect report false.
        result = FFuncGetFlags(AHandle, &flags);
        if (result)
            FResetDelay = static_cast<int>(flags >> PLUGIN_RESET_DELAY_SHIFT);
    }
    return result;
}

bool TComDriver::Disconnect(uint32_t AHandle) { return AHandle != 0 && FFuncDisconnect && FFuncDisconnect(AHandle); }

bool TComDriver::ConnectionStatus(uint32_t AHandle) {
    return AHandle != 0 && FFuncConnectionStatus && FFuncConnectionStatus(AHandle);
}

std::string TComDriver::ConnectionID(uint32_t AHandle) {
    if (AHandle == 0 || !FFuncConnectionID)
        return {};
    return Utf16ToUtf8(FFuncConnectionID(AHandle));
}

bool TComDriver::DataSend(uint32_t AHandle, const uint8_t* AData, int32_t ACount) {
    return AHandle != 0 && FFuncDataSend && AData && FFuncDataSend(AHandle, AData, ACount);
}

bool TComDriver::DataReceive(uint32_t AHandle, const uint8_t*& AData, int32_t ACount) {
    if (AHandle == 0 || !FFuncDataReceive)
        return false;
    const void* data = nullptr;
    // The plug-in hands back a pointer into its own buffer, and AData receives it even when the
    // call fails.
    const bool result = FFuncDataReceive(AHandle, &data, ACount);
    AData = static_cast<const uint8_t*>(data);
    return result;
}
