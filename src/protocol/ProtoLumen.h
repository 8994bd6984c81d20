#pragma once
// TComProtoLumen: the regulator's request/response protocol over a driver plug-in's byte stream.
// One object per open protocol handle; every transaction blocks the calling thread until it ends,
// and nothing is retried here (repeating failed work is the communication thread's business).
//
// Threads: an instance is used by one thread at a time, the communication thread that owns the
// protocol handle; its events are raised in that thread. The four settings may be read and
// written from any thread (they are atomic), which is how the user-interface thread edits
// DefaultProtoLumen() while a communication thread opens a handle that copies it.

#include "ProtoLumenCheck.h"
#include "Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class TComDriver;

// How one exchange (a request and its reply) ended. A reply that never began is "no reply"; one
// that began but did not reach its length is "short".
enum TLumenFailure : uint8_t { lfNone, lfNoReply, lfWrongCheck, lfWrongReplyCode, lfShortReply };
constexpr int LumenFailureKinds = 5;

struct TLumenExchange {
    int32_t BytesSent = 0;
    int32_t BytesReceived = 0;
    // From handing the request to the driver until the reply was complete or given up; the
    // error pause after a failure is not part of it.
    double RoundTripMs = 0;
    TLumenFailure Failure = lfNone;
};
using TLumenExchangeEvent = std::function<void(const TLumenExchange& AExchange)>;

class TComProtoLumen {
public:
    // ADefault = true gives the built-in defaults (address range 3, crc16Type1, error delay
    // 1000 ms, 64-byte messages); otherwise the settings are copied from DefaultProtoLumen().
    explicit TComProtoLumen(bool ADefault = false);
    // Closes the driver handle, if one is open.
    virtual ~TComProtoLumen();
    TComProtoLumen(const TComProtoLumen&) = delete;
    TComProtoLumen& operator=(const TComProtoLumen&) = delete;

    // ---- settings ----
    int32_t AddressRange() const { return FAddressRange.load(); }
    // Limited to 1..4: the frame carries at most the four bytes of a 32-bit address.
    void SetAddressRange(int32_t AValue);
    TComProtoLumenCRCType CRCType() const { return FCRCType.load(); }
    void SetCRCType(TComProtoLumenCRCType AValue) { FCRCType.store(AValue); }
    int32_t ErrorDelay() const { return FErrorDelay.load(); }
    void SetErrorDelay(int32_t AValue) { FErrorDelay.store(AValue); }
    int32_t MaxMsgSize() const { return FMaxMsgSize.load(); }
    void SetMaxMsgSize(int32_t AValue) { FMaxMsgSize.store(AValue); }
    bool IsDefault() const { return FDefault; }
    bool BuiltIn() const { return true; }

    // ---- driver ----
    TComDriver* Driver() const { return FDriver; }
    // Closes the handle of the previous driver and forgets the driver property string.
    void SetDriver(TComDriver* AValue);
    uint32_t DriverHandle() const { return FDriverHandle; }
    const std::string& DriverPropString() const { return FDriverPropString; }
    // A changed text is applied at once to the current handle (0 = the driver's defaults).
    void SetDriverPropString(const std::string& AValue);
    bool OpenDriver();
    bool ReopenDriver();
    bool Connect();
    bool Disconnect();
    bool Connected() const;
    // Names the device in driver error messages; empty without a driver.
    std::string ConnectionID() const;

    // ---- transactions ----
    // Fills the whole of AData (its length set by the caller) from device memory at AAddress.
    bool Read(uint32_t AAddress, TDynBytes& AData);
    bool Write(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply);
    bool Download(uint32_t AAddress, const TDynBytes& AData);
    // Control requests; on success the device's recovery time is waited here, as progress.
    bool BootMode();
    bool Reset();

    // ---- settings document and dialog ----
    // True when the text holds the "lumen_protocol_settings" root (even without children).
    bool PropLoad(const std::string& AXmlProps);
    bool PropSave(std::string& AXmlProps) const;
    // Shows the settings editor installed by the program; false without one or on cancel.
    bool PropConfig(uint32_t AAppHandle);

    // ---- message assembly ----
    virtual void MsgAddByte(uint8_t AByte);
    // Nothing is appended when ACount <= 0.
    virtual void MsgAddData(const uint8_t* AData, int32_t ACount);
    virtual bool MsgSend();
    virtual void MsgClear();
    // AReply points into the driver's buffer, valid only until the next driver call.
    virtual bool MsgReceive(const uint8_t*& AReply, int32_t ACount, bool ACheckCRC);

    TLogEvent OnError;
    TProgressEvent OnProgress;
    // Raised in the owning thread at the end of every exchange, for the link statistics.
    TLumenExchangeEvent OnExchange;

protected:
    bool WriteBlocks(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply, uint8_t ARequestCode);
    bool SendControl(uint8_t ACode);
    // Receives the one-byte reply code (unverified); a wrong code is reported and paused on.
    bool ReceiveReplyCode(uint8_t ARequestCode);
    void RecoveryWait(const std::string& ACaption);
    void AddRequestHeader(uint8_t ARequestCode, int32_t ALength, uint32_t AAddress);
    // Sleeps the error delay after an unusable reply.
    void ErrorPause() const;
    void DoError(TKLogType ACode, const std::string& AText);
    // Ends the exchange the last MsgSend began and reports it; nothing when none is open.
    void EndExchange(TLumenFailure AFailure);
    void DoProgress(const std::string& AID, TProgressEventType ACode, int AValue, const std::string& AText);

private:
    std::atomic<int32_t> FAddressRange{3};
    std::atomic<TComProtoLumenCRCType> FCRCType{crc16Type1};
    bool FDefault;
    TComDriver* FDriver = nullptr; // not owned
    uint32_t FDriverHandle = 0;
    std::string FDriverPropString;
    std::atomic<int32_t> FErrorDelay{1000};
    std::atomic<int32_t> FMaxMsgSize{64};
    TProtoLumenCheck FCRC;
    TDynBytes FSendData;
    TLumenExchange FExchange;
    double FExchangeStartMs = 0;
    bool FExchangeOpen = false;
};

// The process-wide default settings that new protocol objects copy.
TComProtoLumen& DefaultProtoLumen();

// The settings editor PropConfig shows (a modal dialog in the program); it edits the object and
// returns true on confirmation. Installed once at start-up on the user-interface thread; an
// empty function removes it.
using TProtoLumenEditor = std::function<bool(TComProtoLumen& AProtocol, uint32_t AAppHandle)>;
void SetProtoLumenEditor(TProtoLumenEditor AEditor);
