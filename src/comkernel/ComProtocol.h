#pragma once
// TComProtocol: the adapter of the built-in Lumen protocol. A plug-in object without a library
// that hands out protocol handles, each a TComProtoLumen, and forwards the communication
// thread's operations to the object behind a handle.
//
// Threads: the handle table is guarded, so several communication threads may open and close
// handles at once. Every operation for a handle runs in the thread that owns the handle;
// handle 0 (PropLoad, PropSave, PropConfig on DefaultProtoLumen) runs on the user-interface
// thread. Events of a handle are raised in its owning thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "MessageText.h"
#include "Plugin.h"
#include "ProtoLumen.h"
#include "Types.h"

class TComDriver;

// Identity of the built-in protocol in the protocol list.
extern const char* const BuiltInProtocolID;

class TComProtocol : public TPlugin {
public:
    // The built-in protocol has no path, no library and no exports; APath is ignored.
    explicit TComProtocol(const std::string& APath = std::string());
    ~TComProtocol() override;

    // Nothing to load: the protocol is part of the program.
    void Load() override {}
    void Unload() override {}

    bool Open(uint32_t& AHandle) override;
    // Frees the protocol object, which closes its driver instance.
    bool Close(uint32_t AHandle) override;
    bool LocalizationLoad(uint32_t AHandle, const std::string& AXmlLocalization) override { return false; }
    // Handle 0 addresses DefaultProtoLumen(), the settings new handles copy.
    bool PropLoad(uint32_t AHandle, const std::string& AXmlProps) override;
    bool PropSave(uint32_t AHandle, std::string& AXmlProps) override;
    bool PropConfig(uint32_t AHandle, uint32_t AAppHandle) override;

    virtual bool BootMode(uint32_t AHandle);
    // Reports a missing driver or a refused connect through the handle's error event.
    virtual bool Connect(uint32_t AHandle);
    virtual bool Disconnect(uint32_t AHandle);
    virtual bool Download(uint32_t AHandle, uint32_t AAddress, const TDynBytes& AData);
    virtual bool OpenDriver(uint32_t AHandle);
    virtual bool Read(uint32_t AHandle, uint32_t AAddress, TDynBytes& AData);
    virtual bool ReopenDriver(uint32_t AHandle);
    virtual bool Reset(uint32_t AHandle);
    virtual bool Write(uint32_t AHandle, uint32_t AAddress, const TDynBytes& AData, bool ACheckReply);

    bool Connected(uint32_t AHandle);
    std::string ConnectionID(uint32_t AHandle);
    // Address bytes the handle's requests carry; 4 for an unknown handle.
    int32_t AddressRange(uint32_t AHandle);
    TComDriver* Driver(uint32_t AHandle);
    void SetDriver(uint32_t AHandle, TComDriver* ADriver);
    uint32_t DriverHandle(uint32_t AHandle);
    std::string DriverDescription(uint32_t AHandle);
    void SetDriverPropString(uint32_t AHandle, const std::string& AValue);

    // Routes the events of one handle to its owner. Without routing a handle's events go to
    // OnError/OnProgress below; routing keeps two threads sharing this adapter apart.
    void SetHandleEvents(uint32_t AHandle, TLogEvent AOnError, TProgressEvent AOnProgress);
    // The end of every exchange of one handle, raised in the handle's thread.
    void SetHandleExchange(uint32_t AHandle, TLumenExchangeEvent AOnExchange);

    bool BuiltIn() const { return true; }

    // Adapter-wide events for handles without routing; assign before handles are opened.
    TLogEvent OnError;
    TProgressEvent OnProgress;

private:
    struct THandleEntry {
        std::unique_ptr<TComProtoLumen> Object;
        TLogEvent OnError;
        TProgressEvent OnProgress;
    };

    // The object behind AHandle, nullptr for 0 or an unknown handle.
    TComProtoLumen* Object(uint32_t AHandle);
    // Connects or disconnects, reporting a missing driver or the driver's refusal.
    bool ChangeConnection(uint32_t AHandle, bool (TComProtoLumen::*AChange)(), const TMessageText& AFailure);
    void DoError(uint32_t AHandle, TKLogType ACode, const std::string& AText);
    void DoProgress(uint32_t AHandle, const std::string& AID, TProgressEventType ACode, int AValue,
                    const std::string& AText);

    std::mutex FHandlesLock; // guards FHandles and FNextHandle
    std::map<uint32_t, THandleEntry> FHandles;
    uint32_t FNextHandle = 1;
};
