/*
 * Implements the built-in protocol adapter as a table of numbered handles, each owning a
 * TComProtoLumen. Open creates the object, picks an unused nonzero number and wires the object's
 * error and progress callbacks to DoError and DoProgress. Those use the handler set by
 * SetHandleEvents, or else the adapter-wide OnError and OnProgress. The other operations look the
 * object up and forward the call, and an unknown handle gives false, empty, 0 or a default.
 * FHandlesLock is held only around table access, never while an object or handler runs.
 */
#include "ComProtocol.h"

#include "ComDriver.h"
#include "ComKernelTexts.h"
#include "ProtoLumenTexts.h"

const char* const BuiltInProtocolID = "58A8584F-D66C-45BE-91B6-CFB185C53EA4";

// APath is unused; the identity and description are fixed.
TComProtocol::TComProtocol(const std::string& APath) : TPlugin(std::string()) {
    FID = BuiltInProtocolID;
    FDescription = "Lumen protocol";
    FHasProps = true;
}

// The table is swapped out under the lock, and its objects are freed when the local map ends,
// after the lock is released.
TComProtocol::~TComProtocol() {
    std::map<uint32_t, THandleEntry> handles;
    {
        std::lock_guard<std::mutex> lock(FHandlesLock);
        handles.swap(FHandles);
    }
}

// The pointer is used after the lock is released, so it stays valid only while no Close runs for
// the same handle.
TComProtoLumen* TComProtocol::Object(uint32_t AHandle) {
    if (AHandle == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(FHandlesLock);
    auto it = FHandles.find(AHandle);
    return it == FHandles.end() ? nullptr : it->second.Object.get();
}

bool TComProtocol::Open(uint32_t& AHandle) {
    if (AHandle != 0)
        return false;
    auto object = std::make_unique<TComProtoLumen>(false);
    std::lock_guard<std::mutex> lock(FHandlesLock);
    uint32_t handle = FNextHandle;
    // Skips 0 and numbers in use. With FNextHandle 1 and handles 1 and 2 open, it picks 3 and the
    // next search starts at 4. When handle + 1 wraps to 0, the loop skips it.
    while (handle == 0 || FHandles.count(handle))
        ++handle;
    FNextHandle = handle + 1;
    // The callbacks capture this and the handle number, so an object's events reach the adapter's
    // routing even after SetHandleEvents changes it.
    object->OnError = [this, handle](TKLogType ACode, const std::string& AText) { DoError(handle, ACode, AText); };
    object->OnProgress = [this, handle](const std::string& AID, TProgressEventType ACode, int AValue,
                                        const std::string& AText) { DoProgress(handle, AID, ACode, AValue, AText); };
    FHandles[handle].Object = std::move(object);
    AHandle = handle;
    return true;
}

bool TComProtocol::Close(uint32_t AHandle) {
    std::unique_ptr<TComProtoLumen> object;
    {
        std::lock_guard<std::mutex> lock(FHandlesLock);
        auto it = FHandles.find(AHandle);
        if (AHandle == 0 || it == FHandles.end())
            return false;
        object = std::move(it->second.Object);
        FHandles.erase(it);
    }
    // Freed outside the lock: closing the driver instance may take a while.
    object.reset();
    return true;
}

bool TComProtocol::PropLoad(uint32_t AHandle, const std::string& AXmlProps) {
    // Handle 0 means the default settings, not an opened object.
    if (AHandle == 0)
        return DefaultProtoLumen().PropLoad(AXmlProps);
    TComProtoLumen* object = Object(AHandle);
    return object && object->PropLoad(AXmlProps);
}

bool TComProtocol::PropSave(uint32_t AHandle, std::string& AXmlProps) {
    if (AHandle == 0)
        return DefaultProtoLumen().PropSave(AXmlProps);
    TComProtoLumen* object = Object(AHandle);
    return object && object->PropSave(AXmlProps);
}

bool TComProtocol::PropConfig(uint32_t AHandle, uint32_t AAppHandle) {
    if (AHandle == 0)
        return DefaultProtoLumen().PropConfig(AAppHandle);
    TComProtoLumen* object = Object(AHandle);
    return object && object->PropConfig(AAppHandle);
}

bool TComProtocol::BootMode(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->BootMode();
}

// AChange selects Connect or Disconnect. On failure, AFailure is formatted with the object's
// connection identity.
bool TComProtocol::ChangeConnection(uint32_t AHandle, bool (TComProtoLumen::*AChange)(),
                                    const TMessageText& AFailure) {
    TComProtoLumen* object = Object(AHandle);
    if (!object)
        return false;
    if (!object->Driver()) {
        DoError(AHandle, lgError, MsgProtoNoDriver.Get());
        return false;
    }
    if ((object->*AChange)())
        return true;
    DoError(AHandle, lgError, FormatMsg(AFailure.Get(), object->ConnectionID()));
    return false;
}

bool TComProtocol::Connect(uint32_t AHandle) {
    return ChangeConnection(AHandle, &TComProtoLumen::Connect, MsgKernelConnectFailed);
}

bool TComProtocol::Disconnect(uint32_t AHandle) {
    return ChangeConnection(AHandle, &TComProtoLumen::Disconnect, MsgKernelDisconnectFailed);
}

bool TComProtocol::Download(uint32_t AHandle, uint32_t AAddress, const TDynBytes& AData) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->Download(AAddress, AData);
}

bool TComProtocol::OpenDriver(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->OpenDriver();
}

bool TComProtocol::Read(uint32_t AHandle, uint32_t AAddress, TDynBytes& AData) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->Read(AAddress, AData);
}

bool TComProtocol::ReopenDriver(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->ReopenDriver();
}

bool TComProtocol::Reset(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->Reset();
}

bool TComProtocol::Write(uint32_t AHandle, uint32_t AAddress, const TDynBytes& AData, bool ACheckReply) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->Write(AAddress, AData, ACheckReply);
}

bool TComProtocol::Connected(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object && object->Connected();
}

std::string TComProtocol::ConnectionID(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object ? object->ConnectionID() : std::string();
}

int32_t TComProtocol::AddressRange(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object ? object->AddressRange() : 4;
}

TComDriver* TComProtocol::Driver(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object ? object->Driver() : nullptr;
}

void TComProtocol::SetDriver(uint32_t AHandle, TComDriver* ADriver) {
    if (TComProtoLumen* object = Object(AHandle))
        object->SetDriver(ADriver);
}

uint32_t TComProtocol::DriverHandle(uint32_t AHandle) {
    TComProtoLumen* object = Object(AHandle);
    return object ? object->DriverHandle() : 0;
}

std::string TComProtocol::DriverDescription(uint32_t AHandle) {
    TComDriver* driver = Driver(AHandle);
    return driver ? driver->Description() : std::string();
}

void TComProtocol::SetDriverPropString(uint32_t AHandle, const std::string& AValue) {
    if (TComProtoLumen* object = Object(AHandle))
        object->SetDriverPropString(AValue);
}

// Stored on the object itself, not in the table entry, so it goes away with the handle.
void TComProtocol::SetHandleExchange(uint32_t AHandle, TLumenExchangeEvent AOnExchange) {
    if (TComProtoLumen* object = Object(AHandle))
        object->OnExchange = std::move(AOnExchange);
}

// An unknown handle is ignored, so routing must be set after Open.
void TComProtocol::SetHandleEvents(uint32_t AHandle, TLogEvent AOnError, TProgressEvent AOnProgress) {
    std::lock_guard<std::mutex> lock(FHandlesLock);
    auto it = FHandles.find(AHandle);
    if (it == FHandles.end())
        return;
    it->second.OnError = std::move(AOnError);
    it->second.OnProgress = std::move(AOnProgress);
}

// The handler is copied under the lock and called outside it, so a handler that calls back into
// the adapter does not block on FHandlesLock.
void TComProtocol::DoError(uint32_t AHandle, TKLogType ACode, const std::string& AText) {
    TLogEvent handler;
    {
        std::lock_guard<std::mutex> lock(FHandlesLock);
        auto it = FHandles.find(AHandle);
        handler = (it != FHandles.end() && it->second.OnError) ? it->second.OnError : OnError;
    }
    if (handler)
        handler(ACode, AText);
}

// Same lookup and fallback as DoError.
void TComProtocol::DoProgress(uint32_t AHandle, const std::string& AID, TProgressEventType ACode, int AValue,
                              const std::string& AText) {
    TProgressEvent handler;
    {
        std::lock_guard<std::mutex> lock(FHandlesLock);
        auto it = FHandles.find(AHandle);
        handler = (it != FHandles.end() && it->second.OnProgress) ? it->second.OnProgress : OnProgress;
    }
    if (handler)
        handler(AID, ACode, AValue, AText);
}
