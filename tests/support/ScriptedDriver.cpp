/*
 * Binds the scripted driver library's control functions by name and forwards each method to one of
 * them, turning strings into C text and byte vectors into pointer and length. Loading happens
 * once, in the constructor. If the library or any symbol is missing, FLib stays null and Loaded
 * reports it. A responder set through SetResponder is reached from the library through the static
 * Respond, which gets this object back as its user pointer. The destructor resets the library so
 * that it stops calling back.
 */
#include "ScriptedDriver.h"

#include "DynLib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

template <typename T> bool Bind(void* ALib, T& AFunc, const char* AName) {
    // A missing symbol gives a null pointer, and the && chain in the constructor stops at the
    // first absent name.
    AFunc = reinterpret_cast<T>(LibSymbol(ALib, AName));
    return AFunc != nullptr;
}

} // namespace

std::string TScriptedDriver::Path() { return SCRIPTED_DRIVER_PATH; }

TScriptedDriver::TScriptedDriver() {
    FLib = LoadLib(Path());
    if (!FLib) {
        std::fprintf(stderr, "scripted driver not loadable: %s\n", LibError().c_str());
        return;
    }
    bool ok = Bind(FLib, FReset, "ScriptedDriver_Reset") && Bind(FLib, FSetFlags, "ScriptedDriver_SetFlags") &&
              Bind(FLib, FSetIdentity, "ScriptedDriver_SetIdentity") &&
              Bind(FLib, FSetConnectionID, "ScriptedDriver_SetConnectionID") &&
              Bind(FLib, FQueueReply, "ScriptedDriver_QueueReply") && Bind(FLib, FInject, "ScriptedDriver_Inject") &&
              Bind(FLib, FSetResponder, "ScriptedDriver_SetResponder") &&
              Bind(FLib, FFailCalls, "ScriptedDriver_FailCalls") &&
              Bind(FLib, FSetReceiveWaitMs, "ScriptedDriver_SetReceiveWaitMs") &&
              Bind(FLib, FSetConnected, "ScriptedDriver_SetConnected") &&
              Bind(FLib, FCallCount, "ScriptedDriver_CallCount") &&
              Bind(FLib, FFrameCount, "ScriptedDriver_FrameCount") && Bind(FLib, FFrame, "ScriptedDriver_Frame") &&
              Bind(FLib, FLastHandle, "ScriptedDriver_LastHandle") &&
              Bind(FLib, FLiveCount, "ScriptedDriver_LiveCount") && Bind(FLib, FProps, "ScriptedDriver_Props") &&
              Bind(FLib, FLocalization, "ScriptedDriver_Localization");
    if (!ok) {
        std::fprintf(stderr, "scripted driver lacks its control functions\n");
        // A partly bound library is released, so Loaded is false and the destructor skips its
        // reset.
        FreeLib(FLib);
        FLib = nullptr;
        return;
    }
    FReset();
}

TScriptedDriver::~TScriptedDriver() {
    if (!FLib)
        return;
    FReset(); // also drops the responder, which points at this object
    FreeLib(FLib);
}

void TScriptedDriver::Reset() {
    FReset();
    FResponder = nullptr;
}

void TScriptedDriver::SetFlags(uint32_t AFlags) { FSetFlags(AFlags); }

void TScriptedDriver::SetIdentity(const std::string& AID, const std::string& ADescription) {
    FSetIdentity(AID.c_str(), ADescription.c_str());
}

void TScriptedDriver::SetConnectionID(const std::string& AText) { FSetConnectionID(AText.c_str()); }

void TScriptedDriver::QueueReply(const TDynBytes& AReply, uint32_t AHandle) {
    FQueueReply(AHandle, AReply.data(), int32_t(AReply.size()));
}

void TScriptedDriver::Inject(uint32_t AHandle, const TDynBytes& ABytes) {
    FInject(AHandle, ABytes.data(), int32_t(ABytes.size()));
}

void TScriptedDriver::SetResponder(TResponder AResponder) {
    // The library's callback is removed before the function object is replaced, so Respond never
    // runs against a half-assigned FResponder. It is installed again only for a non-empty
    // function, so an empty one means removal.
    FSetResponder(nullptr, nullptr);
    FResponder = std::move(AResponder);
    if (FResponder)
        FSetResponder(&TScriptedDriver::Respond, this);
}

int32_t TScriptedDriver::Respond(void* AUser, uint32_t AHandle, const uint8_t* AFrame, int32_t ACount,
                                 uint8_t* AReply, int32_t ACapacity) {
    auto* self = static_cast<TScriptedDriver*>(AUser);
    TDynBytes reply = self->FResponder(AHandle, TDynBytes(AFrame, AFrame + ACount));
    // A reply longer than the library's buffer is cut to ACapacity: for example, 80 reply bytes
    // into a 64-byte buffer copy 64 bytes and return 64.
    int32_t count = std::min<int32_t>(int32_t(reply.size()), ACapacity);
    if (count > 0) // an empty reply has no data pointer to copy from
        std::memcpy(AReply, reply.data(), size_t(count));
    return count;
}

void TScriptedDriver::FailCalls(TScriptedCall ACall, int32_t ACount) { FFailCalls(ACall, ACount); }

void TScriptedDriver::SetReceiveWaitMs(int32_t AMilliseconds) { FSetReceiveWaitMs(AMilliseconds); }

void TScriptedDriver::SetConnected(uint32_t AHandle, bool AConnected) { FSetConnected(AHandle, AConnected ? 1 : 0); }

int32_t TScriptedDriver::CallCount(TScriptedCall ACall) const { return FCallCount(ACall); }

std::vector<TDynBytes> TScriptedDriver::Frames(uint32_t AHandle) const {
    std::vector<TDynBytes> frames;
    int32_t count = FFrameCount(AHandle);
    for (int32_t i = 0; i < count; ++i) {
        // A first call with no buffer asks only for the frame's size. A negative size stops the
        // loop and returns the frames gathered so far.
        int32_t size = FFrame(AHandle, i, nullptr, 0);
        if (size < 0)
            break;
        TDynBytes frame(static_cast<size_t>(size));
        FFrame(AHandle, i, frame.data(), size);
        frames.push_back(std::move(frame));
    }
    return frames;
}

uint32_t TScriptedDriver::LastHandle() const { return FLastHandle(); }

int32_t TScriptedDriver::LiveCount() const { return FLiveCount(); }

namespace {

// Texts are copied out in two calls: the length first, then the characters.
template <typename TFetch> std::string FetchText(TFetch AFetch) {
    int32_t size = AFetch(nullptr, 0);
    // Zero or a negative length both give an empty string, without the second call.
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    AFetch(text.data(), size);
    return text;
}

} // namespace

std::string TScriptedDriver::Props(uint32_t AHandle) const {
    return FetchText([&](char* ABuffer, int32_t ACapacity) { return FProps(AHandle, ABuffer, ACapacity); });
}

// The library function already takes a buffer and a capacity, so it is passed to FetchText as it
// is.
std::string TScriptedDriver::Localization() const { return FetchText(FLocalization); }
