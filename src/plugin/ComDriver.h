#pragma once
// TComDriver: the program-side object for one driver plug-in library. Adds the driver exports to
// the general ones and keeps the driver's reset behaviour. The protocol layer moves all its
// traffic through it.
//
// Threads: instance-handle operations run on the communication thread that owns the handle;
// handle-0 settings operations (inherited) on the user-interface thread. ResetDelay is written by
// Connect on a communication thread and may be read from any thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "IntfDrv.h"
#include "Plugin.h"

class TComDriver : public TPlugin {
public:
    explicit TComDriver(const std::string& APath);
    ~TComDriver() override;

    void Load() override;
    void Unload() override;

    // True when the plug-in connected and, if it exports GetFlags, reported its flags for the
    // instance; the flags' top four bits then become ResetDelay.
    virtual bool Connect(uint32_t AHandle);
    virtual bool Disconnect(uint32_t AHandle);
    bool ConnectionStatus(uint32_t AHandle);
    // UTF-8 copy of the plug-in's text; empty for handle 0 or a missing export.
    std::string ConnectionID(uint32_t AHandle);
    bool DataSend(uint32_t AHandle, const uint8_t* AData, int32_t ACount);
    // On success AData points into the plug-in's buffer, valid until the next DataSend or
    // DataReceive on the same handle.
    bool DataReceive(uint32_t AHandle, const uint8_t*& AData, int32_t ACount);

    bool ExclusiveAccess() const { return FExclusiveAccess; }
    // Seconds the device needs after a reset or boot-mode request.
    int ResetDelay() const { return FResetDelay.load(); }
    bool ResetReplies() const { return FResetReplies; }

private:
    bool FExclusiveAccess = true;
    TDrvFuncConnect FFuncConnect = nullptr;
    TDrvFuncConnectionStatus FFuncConnectionStatus = nullptr;
    TPluginFuncGetText FFuncConnectionID = nullptr;
    TDrvFuncDataSend FFuncDataSend = nullptr;
    TDrvFuncDataReceive FFuncDataReceive = nullptr;
    TDrvFuncDisconnect FFuncDisconnect = nullptr;
    std::atomic<int> FResetDelay{2};
    bool FResetReplies = false;
};
