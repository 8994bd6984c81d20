// A driver plug-in whose device is a script: tests queue the replies, make calls fail and read
// back every frame that went out. Built as a real shared library with the plug-in export set so
// that the program side is exercised through the same boundary as a real driver.

#include "IntfDrv.h"
#include "IntfPlugin.h"
#include "ScriptedDriverApi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

// The script lives as long as the process, as the build makes it elsewhere: the library is
// pinned when it is first loaded, so freeing and loading it again between tests keeps it.
BOOL WINAPI DllMain(HINSTANCE, DWORD AReason, LPVOID) {
    // On process attach the module asks for its own handle, found from the address of DllMain,
    // with the pin flag. A pinned module stays mapped until the process ends, so the State object
    // and every queued reply survive a FreeLibrary. The handle it returns is not used.
    HMODULE self = nullptr;
    if (AReason == DLL_PROCESS_ATTACH)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&DllMain), &self);
    return TRUE;
}
#endif

namespace {

using TBytes = std::vector<uint8_t>;

// Restored by ResetLocked. ID and description are widened one byte per code unit, so only ASCII
// text comes out as the same characters.
const char* const DefaultID = "5C2E7A10-3B4D-4F61-9A8E-0D1C2B3A4F50";
const char* const DefaultDescription = "Scripted test driver";
// ConnectionText replaces %u with the handle, so after the first Open the connection text is
// scripted1.
const char* const DefaultConnectionID = "scripted%u";

// State of one opened handle. Open creates it and Close or Reset erases it; it is reached only
// through State().Instances while Lock is held.
struct TInstance {
    bool Connected = false;
    TBytes Received;  // bytes arrived and not yet delivered
    TBytes Delivered; // block handed out by the last successful DataReceive
    // Replies for this handle only. DataSend takes the front one before it looks at the shared
    // queue.
    std::deque<TBytes> Replies;
    // Text last given to PropLoad for this handle, seeded from DefaultProps when Open creates the
    // instance.
    std::string Props;
    // Storage behind the pointer PropSave returns, so that pointer stays readable until the next
    // PropSave on this handle or until the instance is erased.
    std::string SavedProps;
    // Storage for the text ConnectionID returns. It is rebuilt on each call, so a changed format
    // shows at once.
    std::u16string ConnectionID;
};

// One frame as DataSend recorded it, with the handle that sent it. Frames keeps all instances'
// frames in send order.
struct TFrame {
    uint32_t Handle;
    TBytes Data;
};

struct TState {
    std::mutex Lock; // guards every field of the state
    // Held while a responder runs and while it is replaced, so that once SetResponder returns no
    // call of the old responder is still running.
    std::mutex ResponderLock;
    // Signalled whenever bytes reach a receive buffer, a connection flag is set by SetConnected,
    // or Reset runs. It wakes a DataReceive that is waiting out the receive wait.
    std::condition_variable Arrived;
    std::map<uint32_t, TInstance> Instances;
    // ResetLocked does not rewind this counter, so handles keep counting across resets and a
    // handle from before a reset never names a new instance.
    uint32_t NextHandle = 1;
    // Handle most recently returned by Open; 0 after a reset.
    uint32_t LastHandle = 0;
    uint32_t Flags = SCRIPTED_DEFAULT_FLAGS;
    std::u16string ID;
    std::u16string Description;
    std::string ConnectionIDFormat = DefaultConnectionID;
    std::deque<TBytes> SharedReplies;
    TScriptedResponder Responder = nullptr;
    void* ResponderUser = nullptr;
    // Calls still to fail, per export: a positive value counts down, a negative value fails every
    // call, 0 fails none.
    int32_t Fail[scCallCount] = {};
    // Counts every call, including calls that were made to fail.
    int32_t Calls[scCallCount] = {};
    int32_t ReceiveWaitMs = 0;
    std::vector<TFrame> Frames;
    // Set by PropLoad with handle 0; each Open copies it into the new instance.
    std::string DefaultProps;
    // Storage behind the pointer PropSave returns for handle 0.
    std::string DefaultSavedProps;
    std::string Localization;

    // No other thread can see the object yet, so ResetLocked runs without the lock; it also fills
    // ID and Description, which start empty.
    TState() { ResetLocked(); }

    // Callers hold Lock, and Reset also holds ResponderLock. Every field except NextHandle goes
    // back to its starting value.
    void ResetLocked() {
        Instances.clear();
        LastHandle = 0;
        Flags = SCRIPTED_DEFAULT_FLAGS;
        ID = Widen(DefaultID);
        Description = Widen(DefaultDescription);
        ConnectionIDFormat = DefaultConnectionID;
        SharedReplies.clear();
        Responder = nullptr;
        ResponderUser = nullptr;
        std::fill(std::begin(Fail), std::end(Fail), 0);
        std::fill(std::begin(Calls), std::end(Calls), 0);
        ReceiveWaitMs = 0;
        Frames.clear();
        DefaultProps.clear();
        DefaultSavedProps.clear();
        Localization.clear();
    }

    static std::u16string Widen(const std::string& AText) { return std::u16string(AText.begin(), AText.end()); }

    // Counts the call and tells whether it is scripted to fail.
    bool CountAndFail(TScriptedCall ACall) {
        // Example: with Fail at 2 the next two calls fail and leave 1, then 0. Fail at -1 never
        // changes, because only positive counts are decremented.
        ++Calls[ACall];
        int32_t& fail = Fail[ACall];
        if (fail == 0)
            return false;
        if (fail > 0)
            --fail;
        return true;
    }

    // std::map keeps the returned pointer valid until that element is erased. Callers must keep
    // Lock while they use it, or look the handle up again.
    TInstance* Find(uint32_t AHandle) {
        auto it = Instances.find(AHandle);
        return it == Instances.end() ? nullptr : &it->second;
    }

    // Only the first %u is replaced: format dev%u-%u with handle 3 gives dev3-%u. A format without
    // %u gives every instance the same text.
    std::u16string ConnectionText(uint32_t AHandle) const {
        std::string text = ConnectionIDFormat;
        auto pos = text.find("%u");
        if (pos != std::string::npos)
            text.replace(pos, 2, std::to_string(AHandle));
        return Widen(text);
    }
};

// Never destroyed: exports may still run while the process tears down static objects.
TState& State() {
    // Allocated on first use and never deleted. The function-local static makes the first
    // initialization thread-safe.
    static TState* state = new TState();
    return *state;
}

// Returned for an unknown handle; a static array, so the pointer stays valid after the call.
const char16_t EmptyText[] = u"";

TPluginBool Bool(bool AValue) { return AValue ? 1 : 0; }

} // namespace

extern "C" {

// A scripted failure returns 0, which is never a handle because NextHandle starts at 1.
PLUGIN_EXPORT TPluginHandle PLUGIN_CALL Open(void) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (s.CountAndFail(scOpen))
        return 0;
    uint32_t handle = s.NextHandle++;
    // The handle is new, so operator[] always creates a fresh instance that is not connected.
    TInstance& inst = s.Instances[handle];
    // Copies the defaults as they are now. A later PropLoad with handle 0 does not change
    // instances already open.
    inst.Props = s.DefaultProps;
    s.LastHandle = handle;
    return handle;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL Close(TPluginHandle AHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Erasing drops the instance's queued replies and buffered bytes, but the frames it sent stay
    // in Frames.
    if (s.CountAndFail(scClose) || !s.Find(AHandle))
        return 0;
    s.Instances.erase(AHandle);
    return 1;
}

// The handle is ignored: every instance, and handle 0, reports the same identity text.
PLUGIN_EXPORT const char16_t* PLUGIN_CALL GetID(TPluginHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.ID.c_str();
}

PLUGIN_EXPORT const char16_t* PLUGIN_CALL GetDescription(TPluginHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.Description.c_str();
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL GetFlags(TPluginHandle, uint32_t* Flags) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // A null out-pointer fails like a scripted failure, and the call has already been counted.
    if (s.CountAndFail(scGetFlags) || !Flags)
        return 0;
    *Flags = s.Flags;
    return 1;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL LocalizationLoad(TPluginHandle, const char* AXmlLocalization) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (s.CountAndFail(scLocalizationLoad))
        return 0;
    // Null is stored as empty text. The text is only kept so that ScriptedDriver_Localization can
    // read it back.
    s.Localization = AXmlLocalization ? AXmlLocalization : "";
    return 1;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropLoad(TPluginHandle AHandle, const char* AXmlPropsUTF8) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (s.CountAndFail(scPropLoad))
        return 0;
    std::string text = AXmlPropsUTF8 ? AXmlPropsUTF8 : "";
    // Handle 0 sets the defaults that later Opens copy; it never touches existing instances.
    if (AHandle == 0) {
        s.DefaultProps = text;
        return 1;
    }
    TInstance* inst = s.Find(AHandle);
    // An unknown handle fails, but CountAndFail has already counted the call.
    if (!inst)
        return 0;
    inst->Props = text;
    return 1;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropSave(TPluginHandle AHandle, const char** AXmlPropsUTF8) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (s.CountAndFail(scPropSave) || !AXmlPropsUTF8)
        return 0;
    if (AHandle == 0) {
        // Copied into state-owned storage so that the returned pointer outlives this call. With no
        // dialog to edit them, the saved settings are exactly what was last loaded.
        s.DefaultSavedProps = s.DefaultProps;
        *AXmlPropsUTF8 = s.DefaultSavedProps.c_str();
        return 1;
    }
    TInstance* inst = s.Find(AHandle);
    if (!inst)
        return 0;
    inst->SavedProps = inst->Props;
    *AXmlPropsUTF8 = inst->SavedProps.c_str();
    return 1;
}

// Handle 0 is accepted without a lookup; any other handle must name a live instance.
PLUGIN_EXPORT TPluginBool PLUGIN_CALL PropConfig(TPluginHandle AHandle, uint32_t) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // There is no dialog: success stands for "confirmed without changes", a scripted failure for
    // "cancelled".
    if (s.CountAndFail(scPropConfig) || (AHandle != 0 && !s.Find(AHandle)))
        return 0;
    return 1;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL Connect(TPluginHandle AHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Find runs first, but CountAndFail still counts the call in every case. Connecting an
    // instance that is already connected fails and leaves its buffer untouched.
    TInstance* inst = s.Find(AHandle);
    if (s.CountAndFail(scConnect) || !inst || inst->Connected)
        return 0;
    inst->Connected = true;
    // Bytes injected before Connect are dropped here.
    inst->Received.clear();
    return 1;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL ConnectionStatus(TPluginHandle AHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    TInstance* inst = s.Find(AHandle);
    if (s.CountAndFail(scConnectionStatus) || !inst)
        return 0;
    // Reads the flag that Connect, Disconnect and ScriptedDriver_SetConnected set. A failure and a
    // disconnected instance both read as 0.
    return Bool(inst->Connected);
}

PLUGIN_EXPORT const char16_t* PLUGIN_CALL ConnectionID(TPluginHandle AHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    TInstance* inst = s.Find(AHandle);
    if (!inst)
        return EmptyText;
    inst->ConnectionID = s.ConnectionText(AHandle);
    return inst->ConnectionID.c_str();
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL Disconnect(TPluginHandle AHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    TInstance* inst = s.Find(AHandle);
    if (s.CountAndFail(scDisconnect) || !inst)
        return 0;
    // Only the flag changes, so buffered bytes and queued replies stay. Disconnecting an instance
    // that is already disconnected still succeeds.
    inst->Connected = false;
    return 1;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL DataSend(TPluginHandle AHandle, const void* AData, int32_t ACount) {
    TState& s = State();
    std::unique_lock<std::mutex> lock(s.Lock);
    TInstance* inst = s.Find(AHandle);
    // The call is counted first. It then fails for an unknown or unconnected handle, a negative
    // count, or null data with bytes. A zero-length send with null data passes and records an
    // empty frame.
    if (s.CountAndFail(scDataSend) || !inst || !inst->Connected || ACount < 0 || (!AData && ACount > 0))
        return 0;
    // Clearing Delivered means a pointer from an earlier DataReceive must not be used after the
    // next send.
    inst->Received.clear();
    inst->Delivered.clear();
    const auto* bytes = static_cast<const uint8_t*>(AData);
    TBytes frame(bytes, bytes + ACount);
    // Recorded before the reply is chosen, so the frame counts even when the reply is silence or
    // the instance closes while the responder runs.
    s.Frames.push_back({AHandle, frame});

    TBytes reply;
    // A queued empty reply still uses up its turn and means silence. The responder is asked only
    // when both queues are empty.
    if (!inst->Replies.empty()) {
        reply = std::move(inst->Replies.front());
        inst->Replies.pop_front();
    } else if (!s.SharedReplies.empty()) {
        reply = std::move(s.SharedReplies.front());
        s.SharedReplies.pop_front();
    } else if (s.Responder) {
        // Lock is released so the responder can call functions that take only Lock, such as
        // QueueReply, Inject or Frame. ResponderLock is taken before Lock, the same order
        // SetResponder and Reset use.
        lock.unlock();
        {
            std::lock_guard<std::mutex> responding(s.ResponderLock);
            TScriptedResponder responder = nullptr;
            void* user = nullptr;
            {
                std::lock_guard<std::mutex> again(s.Lock);
                // Read again under Lock, because SetResponder may have replaced or cleared the
                // responder since the unlock; a null responder now means silence.
                responder = s.Responder;
                user = s.ResponderUser;
            }
            if (responder) {
                // The buffer holds twice DRV_MAX_RECEIVE bytes. The clamp turns a negative result
                // into silence and cuts an over-large count to the buffer size.
                reply.resize(DRV_MAX_RECEIVE * 2);
                int32_t count = responder(user, AHandle, frame.data(), ACount, reply.data(), int32_t(reply.size()));
                reply.resize(std::clamp<int32_t>(count, 0, int32_t(reply.size())));
            }
        }
        lock.lock();
        inst = s.Find(AHandle); // the instance may have been closed meanwhile
        // The frame stays recorded, but the reply is dropped because its instance no longer
        // exists.
        if (!inst)
            return 0;
    }
    // Appended rather than assigned, so bytes another thread injected while the responder ran stay
    // in front of the reply.
    inst->Received.insert(inst->Received.end(), reply.begin(), reply.end());
    s.Arrived.notify_all();
    return 1;
}

PLUGIN_EXPORT TPluginBool PLUGIN_CALL DataReceive(TPluginHandle AHandle, const void** AData, int32_t ACount) {
    TState& s = State();
    std::unique_lock<std::mutex> lock(s.Lock);
    // Cleared first, so every failure below leaves the out-pointer null when one was given.
    if (AData)
        *AData = nullptr;
    // A count above DRV_MAX_RECEIVE fails. A count of 0 succeeds without consuming any bytes.
    if (s.CountAndFail(scDataReceive) || !AData || ACount < 0 || ACount > DRV_MAX_RECEIVE)
        return 0;
    // The predicate also ends the wait when the instance is closed or disconnected, so the call
    // fails at once instead of running to the timeout.
    auto ready = [&] {
        TInstance* inst = s.Find(AHandle);
        return !inst || !inst->Connected || inst->Received.size() >= size_t(ACount);
    };
    // With the default wait of 0, a short buffer fails at once. wait_for releases Lock while it
    // waits. Example: wait 100 ms, ask for 4 bytes with 2 buffered, another thread injects 2 more
    // at 50 ms, and the call succeeds.
    if (!ready() && s.ReceiveWaitMs > 0)
        s.Arrived.wait_for(lock, std::chrono::milliseconds(s.ReceiveWaitMs), ready);
    // Looked up again, because the instance may have been closed during the wait.
    TInstance* inst = s.Find(AHandle);
    if (!inst || !inst->Connected || inst->Received.size() < size_t(ACount))
        return 0;
    // Example: with 5 bytes buffered and ACount 3, the first 3 are copied to Delivered and
    // returned, and the last 2 stay for the next call.
    inst->Delivered.assign(inst->Received.begin(), inst->Received.begin() + ACount);
    inst->Received.erase(inst->Received.begin(), inst->Received.begin() + ACount);
    *AData = inst->Delivered.data();
    return 1;
}

// ---- control functions for tests ----

PLUGIN_EXPORT void ScriptedDriver_Reset(void) {
    // ResponderLock is taken first, so Reset waits until a running responder has returned. That
    // DataSend then finds its instance gone and drops the reply.
    TState& s = State();
    std::lock_guard<std::mutex> responding(s.ResponderLock);
    std::lock_guard<std::mutex> lock(s.Lock);
    s.ResetLocked();
    // Waiting DataReceive calls wake, find their instance erased and fail.
    s.Arrived.notify_all();
}

PLUGIN_EXPORT void ScriptedDriver_SetFlags(uint32_t AFlags) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Flags = AFlags;
}

PLUGIN_EXPORT void ScriptedDriver_SetIdentity(const char* AID, const char* ADescription) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // A null pointer leaves that text as it is.
    if (AID)
        s.ID = TState::Widen(AID);
    if (ADescription)
        s.Description = TState::Widen(ADescription);
}

PLUGIN_EXPORT void ScriptedDriver_SetConnectionID(const char* AText) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Null becomes an empty format, so every ConnectionID then returns empty text.
    s.ConnectionIDFormat = AText ? AText : "";
}

PLUGIN_EXPORT void ScriptedDriver_QueueReply(uint32_t AHandle, const uint8_t* AData, int32_t ACount) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    TBytes reply;
    // Null data or a count below 1 queues an empty reply, which makes the matching request silent.
    if (AData && ACount > 0)
        reply.assign(AData, AData + ACount);
    // Handle 0 fills the shared queue. A reply for an unknown handle is dropped without notice.
    if (AHandle == 0) {
        s.SharedReplies.push_back(std::move(reply));
    } else if (TInstance* inst = s.Find(AHandle)) {
        inst->Replies.push_back(std::move(reply));
    }
}

PLUGIN_EXPORT void ScriptedDriver_Inject(uint32_t AHandle, const uint8_t* AData, int32_t ACount) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    TInstance* inst = s.Find(AHandle);
    // Works on a disconnected instance too, but Connect and DataSend clear the buffer it fills.
    if (!inst || !AData || ACount <= 0)
        return;
    inst->Received.insert(inst->Received.end(), AData, AData + ACount);
    s.Arrived.notify_all();
}

PLUGIN_EXPORT void ScriptedDriver_SetResponder(TScriptedResponder AResponder, void* AUser) {
    TState& s = State();
    // Same lock order as DataSend, so this waits for any responder call in progress before it
    // switches.
    std::lock_guard<std::mutex> responding(s.ResponderLock);
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Responder = AResponder;
    s.ResponderUser = AUser;
}

PLUGIN_EXPORT void ScriptedDriver_FailCalls(int32_t ACall, int32_t ACount) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Out-of-range call ids are ignored. Any negative count acts like -1, because only positive
    // counts are decremented.
    if (ACall >= 0 && ACall < scCallCount)
        s.Fail[ACall] = ACount;
}

PLUGIN_EXPORT void ScriptedDriver_SetReceiveWaitMs(int32_t AMilliseconds) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // A negative wait is stored as 0, which means no wait.
    s.ReceiveWaitMs = std::max<int32_t>(AMilliseconds, 0);
}

PLUGIN_EXPORT void ScriptedDriver_SetConnected(uint32_t AHandle, uint8_t AConnected) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Unlike Connect, this leaves the receive buffer as it is.
    if (TInstance* inst = s.Find(AHandle))
        inst->Connected = AConnected != 0;
    // Wakes a DataReceive waiting on this instance, so it fails at once after a disconnect.
    s.Arrived.notify_all();
}

PLUGIN_EXPORT int32_t ScriptedDriver_CallCount(int32_t ACall) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Failed calls are included; an out-of-range id reads as 0.
    return ACall >= 0 && ACall < scCallCount ? s.Calls[ACall] : 0;
}

PLUGIN_EXPORT int32_t ScriptedDriver_FrameCount(uint32_t AHandle) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (AHandle == 0)
        return int32_t(s.Frames.size());
    return int32_t(std::count_if(s.Frames.begin(), s.Frames.end(),
                                 [&](const TFrame& f) { return f.Handle == AHandle; }));
}

PLUGIN_EXPORT int32_t ScriptedDriver_Frame(uint32_t AHandle, int32_t AIndex, uint8_t* ABuffer, int32_t ACapacity) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    int32_t index = 0;
    // AIndex counts only the chosen handle's frames, in send order. With frames from handles 1, 2,
    // 1 and AHandle 1, index 1 is the third frame overall.
    for (const TFrame& f : s.Frames) {
        if (AHandle != 0 && f.Handle != AHandle)
            continue;
        if (index++ != AIndex)
            continue;
        // Copies at most ACapacity bytes but returns the full length, so a call with a null buffer
        // learns the size first.
        if (ABuffer && ACapacity > 0)
            std::memcpy(ABuffer, f.Data.data(), std::min<size_t>(size_t(ACapacity), f.Data.size()));
        return int32_t(f.Data.size());
    }
    // Also returned for a negative AIndex, which no frame matches.
    return -1;
}

PLUGIN_EXPORT uint32_t ScriptedDriver_LastHandle(void) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.LastHandle;
}

PLUGIN_EXPORT int32_t ScriptedDriver_LiveCount(void) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Instances opened and not yet closed; Reset brings it back to 0.
    return int32_t(s.Instances.size());
}

PLUGIN_EXPORT int32_t ScriptedDriver_Props(uint32_t AHandle, char* ABuffer, int32_t ACapacity) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Handle 0 reads the defaults; an unknown handle returns -1 and leaves the buffer untouched.
    const std::string* text = &s.DefaultProps;
    if (AHandle != 0) {
        TInstance* inst = s.Find(AHandle);
        if (!inst)
            return -1;
        text = &inst->Props;
    }
    // No terminating zero is written, and the text is cut to ACapacity bytes while the full length
    // is returned.
    if (ABuffer && ACapacity > 0)
        std::memcpy(ABuffer, text->data(), std::min<size_t>(size_t(ACapacity), text->size()));
    return int32_t(text->size());
}

PLUGIN_EXPORT int32_t ScriptedDriver_Localization(char* ABuffer, int32_t ACapacity) {
    TState& s = State();
    std::lock_guard<std::mutex> lock(s.Lock);
    // Same contract as ScriptedDriver_Props: cut to ACapacity bytes, no terminating zero, full
    // length returned.
    if (ABuffer && ACapacity > 0)
        std::memcpy(ABuffer, s.Localization.data(), std::min<size_t>(size_t(ACapacity), s.Localization.size()));
    return int32_t(s.Localization.size());
}

} // extern "C"
