#pragma once
// Test-side handle on the scripted driver plug-in: loads libscripteddriver.so by path (the same
// file the code under test loads through TComDriver, so both share one library instance) and
// wraps its control functions. Creating one resets the script; destroying one resets it again so
// that the next test starts clean. Use one at a time.
//
// Any thread may call the methods; the responder runs in the thread that calls DataSend.

#include "ScriptedDriverApi.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TScriptedDriver {
public:
    // Computes the reply to one frame; an empty reply is silence.
    using TResponder = std::function<TDynBytes(uint32_t AHandle, const TDynBytes& AFrame)>;

    TScriptedDriver();
    ~TScriptedDriver();
    TScriptedDriver(const TScriptedDriver&) = delete;
    TScriptedDriver& operator=(const TScriptedDriver&) = delete;

    // Full path of the built plug-in library.
    static std::string Path();
    // True when the library and all control functions were found.
    bool Loaded() const { return FLib != nullptr; }

    void Reset();
    void SetFlags(uint32_t AFlags);
    void SetIdentity(const std::string& AID, const std::string& ADescription);
    // "%u" in the text is replaced by the instance handle.
    void SetConnectionID(const std::string& AText);
    // Reply to the next request of AHandle (0 = of any instance); an empty reply is silence.
    void QueueReply(const TDynBytes& AReply, uint32_t AHandle = 0);
    void Inject(uint32_t AHandle, const TDynBytes& ABytes);
    // Replies computed per frame once the queues are empty; an empty function removes it.
    void SetResponder(TResponder AResponder);
    // The next ACount calls fail; -1 = every call, 0 = none.
    void FailCalls(TScriptedCall ACall, int32_t ACount = -1);
    void SetReceiveWaitMs(int32_t AMilliseconds);
    void SetConnected(uint32_t AHandle, bool AConnected);

    int32_t CallCount(TScriptedCall ACall) const;
    // Frames sent, in order; AHandle 0 = of all instances.
    std::vector<TDynBytes> Frames(uint32_t AHandle = 0) const;
    uint32_t LastHandle() const;
    int32_t LiveCount() const;
    // Property text last loaded into AHandle (0 = the default settings); empty for no instance.
    std::string Props(uint32_t AHandle) const;
    // Text last handed to LocalizationLoad.
    std::string Localization() const;

private:
    static int32_t Respond(void* AUser, uint32_t AHandle, const uint8_t* AFrame, int32_t ACount, uint8_t* AReply,
                           int32_t ACapacity);

    void* FLib = nullptr;
    TResponder FResponder;
    TScriptedFuncReset FReset = nullptr;
    TScriptedFuncSetFlags FSetFlags = nullptr;
    TScriptedFuncSetIdentity FSetIdentity = nullptr;
    TScriptedFuncSetConnectionID FSetConnectionID = nullptr;
    TScriptedFuncQueueReply FQueueReply = nullptr;
    TScriptedFuncInject FInject = nullptr;
    TScriptedFuncSetResponder FSetResponder = nullptr;
    TScriptedFuncFailCalls FFailCalls = nullptr;
    TScriptedFuncSetReceiveWaitMs FSetReceiveWaitMs = nullptr;
    TScriptedFuncSetConnected FSetConnected = nullptr;
    TScriptedFuncCallCount FCallCount = nullptr;
    TScriptedFuncFrameCount FFrameCount = nullptr;
    TScriptedFuncFrame FFrame = nullptr;
    TScriptedFuncLastHandle FLastHandle = nullptr;
    TScriptedFuncLiveCount FLiveCount = nullptr;
    TScriptedFuncProps FProps = nullptr;
    TScriptedFuncLocalization FLocalization = nullptr;
};
