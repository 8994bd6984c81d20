/* Control functions of the scripted test driver plug-in (libscripteddriver.so). Besides the
 * plug-in and driver export sets, the library exports these functions so that a test in the
 * same process can script the device behind it and inspect the traffic.
 *
 * Device model: every DataSend first discards the instance's unread bytes (as real drivers do),
 * records the frame and then makes the next scripted reply arrive: the instance's own reply
 * queue first, then the queue shared by all instances (handle 0), then the responder callback.
 * No reply means silence. DataReceive delivers exactly the bytes asked for or fails, leaving
 * what arrived buffered; it waits up to the receive wait for bytes injected from another thread.
 *
 * Any thread may call any function; one mutex in the library guards all state. The responder
 * runs in the thread that calls DataSend, with that mutex released; SetResponder and Reset wait
 * until a running responder has returned, so a responder must not wait for the thread that
 * replaces it. */
#ifndef TRELLION_SCRIPTED_DRIVER_API_H
#define TRELLION_SCRIPTED_DRIVER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The exports whose calls are counted and can be made to fail. */
enum TScriptedCall {
    scOpen = 0,
    scClose,
    scConnect,
    scDisconnect,
    scConnectionStatus,
    scDataSend,
    scDataReceive,
    scGetFlags,
    scPropLoad,
    scPropSave,
    scPropConfig,
    scLocalizationLoad,
    scCallCount
};

/* Flags returned by GetFlags until changed: driver kind, replies to reset receivable, no
 * settings dialog, no exclusive access, reset delay 0 s (tests should not wait). */
#define SCRIPTED_DEFAULT_FLAGS 0x00040001u

/* Computes the reply to a frame; returns the reply length (0 = silence), at most ACapacity. */
typedef int32_t (*TScriptedResponder)(void* AUser, uint32_t AHandle, const uint8_t* AFrame, int32_t ACount,
                                      uint8_t* AReply, int32_t ACapacity);

/* Forgets every instance, reply, record, count and failure; restores flags, texts and waits. */
typedef void (*TScriptedFuncReset)(void);
typedef void (*TScriptedFuncSetFlags)(uint32_t AFlags);
/* Identity (GUID text) and description the plug-in reports; nullptr keeps the current text. */
typedef void (*TScriptedFuncSetIdentity)(const char* AID, const char* ADescription);
/* Connection text of every instance; "%u" in it is replaced by the instance handle. */
typedef void (*TScriptedFuncSetConnectionID)(const char* AText);
/* Appends a reply for the next request of AHandle (0 = of any instance); ACount 0 = silence. */
typedef void (*TScriptedFuncQueueReply)(uint32_t AHandle, const uint8_t* AData, int32_t ACount);
/* Bytes arriving at once in the receive buffer of AHandle, without a request. */
typedef void (*TScriptedFuncInject)(uint32_t AHandle, const uint8_t* AData, int32_t ACount);
typedef void (*TScriptedFuncSetResponder)(TScriptedResponder AResponder, void* AUser);
/* The next ACount calls of the export fail; -1 = every call, 0 = none. */
typedef void (*TScriptedFuncFailCalls)(int32_t ACall, int32_t ACount);
/* How long DataReceive waits for missing bytes before it fails (default 0). */
typedef void (*TScriptedFuncSetReceiveWaitMs)(int32_t AMilliseconds);
/* Simulates a device that disappears (0) or comes back (1) under a connected instance. */
typedef void (*TScriptedFuncSetConnected)(uint32_t AHandle, uint8_t AConnected);
typedef int32_t (*TScriptedFuncCallCount)(int32_t ACall);
/* Frames handed to a successful DataSend, in order; AHandle 0 = of all instances. */
typedef int32_t (*TScriptedFuncFrameCount)(uint32_t AHandle);
/* Copies frame AIndex into ABuffer; returns its length, -1 when there is no such frame. */
typedef int32_t (*TScriptedFuncFrame)(uint32_t AHandle, int32_t AIndex, uint8_t* ABuffer, int32_t ACapacity);
typedef uint32_t (*TScriptedFuncLastHandle)(void);
typedef int32_t (*TScriptedFuncLiveCount)(void);
/* The property text last loaded into AHandle (0 = default settings); returns its length. */
typedef int32_t (*TScriptedFuncProps)(uint32_t AHandle, char* ABuffer, int32_t ACapacity);
/* The text last handed to LocalizationLoad; returns its length. */
typedef int32_t (*TScriptedFuncLocalization)(char* ABuffer, int32_t ACapacity);

#ifdef __cplusplus
}
#endif

#endif
