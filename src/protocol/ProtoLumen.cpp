/*
 * Runs the Lumen request/response transactions over a driver plug-in's byte stream. Each
 * transaction clears FSendData, writes a header with AddRequestHeader, and calls MsgSend, which
 * appends the check bytes, starts a timed exchange and sends. It then reads the reply with
 * ReceiveReplyCode and MsgReceive, which keep feeding the same check accumulator, so the reply
 * code counts toward the check verified at the end. EndExchange closes each exchange once and
 * reports it to OnExchange. ForEachMessage splits large transfers into MaxMsgSize pieces, each its
 * own exchange, and a failure stops the rest.
 */
#include "ProtoLumen.h"

#include "Clock.h"
#include "ComDriver.h"
#include "Guid.h"
#include "ProtoLumenTexts.h"

#include <algorithm>
#include <cstring>

namespace {

// Request codes; the expected reply code is the request code minus ReplyOffset, e.g. 0xF1 - 0x40 =
// 0xB1 for a read.
const uint8_t ReqRead = 0xF1;
const uint8_t ReqWrite = 0xF2;
const uint8_t ReqControl = 0xF7;
const uint8_t ReqDownload = 0xFE;
// A reply code is its request code minus this.
const uint8_t ReplyOffset = 0x40;
// Sent as the second byte of a control frame by SendControl.
const uint8_t CtlBootMode = 0x37;
const uint8_t CtlReset = 0x2C;
// The recovery wait advances in steps of this many milliseconds, ten per second.
const int RecoveryStepMs = 100;

// One message of a transfer split by the maximum message size.
struct TMessagePart {
    size_t Offset;
    int32_t Length;
};

// Calls AFunc for each message of a transfer of ATotal bytes, in order, until one fails. A size
// of 0 (or less) means no messages at all.
template <typename TFunc> bool ForEachMessage(size_t ATotal, int32_t AMaxMsgSize, TFunc AFunc) {
    // With a non-positive size AFunc is never called and the result is true, so a Read leaves
    // AData untouched.
    if (AMaxMsgSize <= 0)
        return true;
    // Example: ATotal 150 with size 64 gives parts (0, 64), (64, 64), (128, 22); ATotal 0 gives
    // none.
    for (size_t offset = 0; offset < ATotal; offset += size_t(AMaxMsgSize)) {
        TMessagePart part{offset, int32_t(std::min<size_t>(size_t(AMaxMsgSize), ATotal - offset))};
        if (!AFunc(part))
            return false;
    }
    return true;
}

} // namespace

TComProtoLumen& DefaultProtoLumen() {
    // Never destroyed: registries torn down with the process may still save these settings.
    static TComProtoLumen* defaults = new TComProtoLumen(true);
    return *defaults;
}

// Copies the four settings once, at construction; later changes to the defaults do not reach
// objects that already exist.
TComProtoLumen::TComProtoLumen(bool ADefault) : FDefault(ADefault) {
    if (ADefault)
        return;
    const TComProtoLumen& defaults = DefaultProtoLumen();
    FAddressRange.store(defaults.AddressRange());
    FCRCType.store(defaults.CRCType());
    FErrorDelay.store(defaults.ErrorDelay());
    FMaxMsgSize.store(defaults.MaxMsgSize());
}

// Only the handle is closed; the driver object belongs to someone else.
TComProtoLumen::~TComProtoLumen() {
    if (FDriver && FDriverHandle != 0)
        FDriver->Close(FDriverHandle);
}

// Example: 0 becomes 1 and 7 becomes 4.
void TComProtoLumen::SetAddressRange(int32_t AValue) { FAddressRange.store(std::clamp(AValue, 1, 4)); }

// ---- driver ----

void TComProtoLumen::SetDriver(TComDriver* AValue) {
    // Setting the same driver again keeps its open handle and property string.
    if (AValue == FDriver)
        return;
    if (FDriver && FDriverHandle != 0)
        FDriver->Close(FDriverHandle);
    FDriverHandle = 0;
    FDriver = AValue;
    // The text was meant for the previous driver, so it is not handed to the new one.
    FDriverPropString.clear();
}

void TComProtoLumen::SetDriverPropString(const std::string& AValue) {
    if (AValue == FDriverPropString)
        return;
    FDriverPropString = AValue;
    // Without an open handle the text waits for OpenDriver: handing it to handle 0 would change
    // the driver's default settings, which every other instance copies and the program saves.
    if (FDriver && FDriverHandle != 0)
        FDriver->PropLoad(FDriverHandle, FDriverPropString);
}

bool TComProtoLumen::OpenDriver() {
    if (!FDriver)
        return false;
    // Calling it again while a handle is open succeeds without reopening.
    if (FDriverHandle != 0)
        return true;
    bool result = FDriver->Open(FDriverHandle);
    // The result of PropLoad is ignored, so the open counts as successful even when the driver
    // rejects the text.
    if (result && !FDriverPropString.empty())
        FDriver->PropLoad(FDriverHandle, FDriverPropString);
    return result;
}

// A fresh handle gets the stored property string again through OpenDriver.
bool TComProtoLumen::ReopenDriver() {
    if (!FDriver)
        return false;
    if (FDriverHandle != 0)
        FDriver->Close(FDriverHandle);
    FDriverHandle = 0;
    return OpenDriver();
}

bool TComProtoLumen::Connect() {
    if (!FDriver)
        return false;
    // Opens lazily; if the open fails the handle stays 0 and the driver's Connect is not called.
    if (FDriverHandle == 0)
        OpenDriver();
    return FDriverHandle != 0 && FDriver->Connect(FDriverHandle);
}

// Without a driver these report false, and ConnectionID gives an empty text.
bool TComProtoLumen::Disconnect() { return FDriver && FDriver->Disconnect(FDriverHandle); }

bool TComProtoLumen::Connected() const { return FDriver && FDriver->ConnectionStatus(FDriverHandle); }

std::string TComProtoLumen::ConnectionID() const { return FDriver ? FDriver->ConnectionID(FDriverHandle) : std::string(); }

// ---- message assembly ----

void TComProtoLumen::MsgAddByte(uint8_t AByte) { FSendData.push_back(AByte); }

void TComProtoLumen::MsgAddData(const uint8_t* AData, int32_t ACount) {
    if (AData && ACount > 0)
        FSendData.insert(FSendData.end(), AData, AData + ACount);
}

void TComProtoLumen::MsgClear() { FSendData.clear(); }

bool TComProtoLumen::MsgSend() {
    if (!FDriver) {
        DoError(lgError, MsgProtoNoDriver.Get());
        return false;
    }
    // The check covers every assembled byte and is appended low byte first; for crcSumModFF the
    // high byte is 0.
    const TComProtoLumenCRCType type = CRCType();
    if (type != crcNone) {
        FCRC.Start(type);
        FCRC.Add(FSendData.data(), FSendData.size());
        FSendData.push_back(FCRC.B0());
        FSendData.push_back(FCRC.B1());
    }
    // The counters and timer restart before DataSend, so the round trip includes the send itself.
    FExchange = TLumenExchange{};
    FExchangeStartMs = MonotonicMs();
    FExchangeOpen = true;
    bool result = FDriver->DataSend(FDriverHandle, FSendData.data(), int32_t(FSendData.size()));
    // The reply check starts from here.
    FCRC.Start(type);
    if (!result) {
        // A failed send closes the exchange as no reply, before anything could be received.
        EndExchange(lfNoReply);
        DoError(lgWarning, FormatMsg(MsgProtoWriteToDriver.Get(), ConnectionID()));
        return false;
    }
    // The count includes the two check bytes appended above.
    FExchange.BytesSent = int32_t(FSendData.size());
    return true;
}

bool TComProtoLumen::MsgReceive(const uint8_t*& AReply, int32_t ACount, bool ACheckCRC) {
    AReply = nullptr;
    if (!FDriver) {
        DoError(lgError, MsgProtoNoDriver.Get());
        return false;
    }
    const uint8_t* data = nullptr;
    // Success needs both a true result and a non-null buffer.
    bool result = FDriver->DataReceive(FDriverHandle, data, ACount) && data;
    // Before any data arrives in this exchange a failure is no reply; after earlier data it is
    // short. Once this receive succeeds, any later rejection is a wrong check.
    TLumenFailure failure = FExchange.BytesReceived == 0 ? lfNoReply : lfShortReply;
    if (result) {
        FExchange.BytesReceived += ACount;
        failure = lfWrongCheck;
    }
    if (result && CRCType() != crcNone) {
        // Example: Read asks for 66 bytes of a 64-byte part, adds 64 to the accumulator and
        // compares bytes 64 and 65 with B0 and B1. Without ACheckCRC every byte is added, so the
        // reply code enters the running check. A check request shorter than 2 bytes fails.
        const int32_t checked = ACheckCRC ? ACount - 2 : ACount;
        if (checked < 0) {
            result = false;
        } else {
            FCRC.Add(data, size_t(checked));
            if (ACheckCRC)
                result = data[checked] == FCRC.B0() && data[checked + 1] == FCRC.B1();
        }
    }
    if (!result) {
        EndExchange(failure);
        DoError(lgWarning, FormatMsg(MsgProtoReadFromDriver.Get(), ConnectionID()));
        return false;
    }
    // AReply stays nullptr on every failure.
    AReply = data;
    return true;
}

void TComProtoLumen::EndExchange(TLumenFailure AFailure) {
    // This makes repeated calls harmless: a failure inside MsgReceive has already closed the
    // exchange, so the caller's later EndExchange does nothing.
    if (!FExchangeOpen)
        return;
    FExchangeOpen = false;
    FExchange.RoundTripMs = MonotonicMs() - FExchangeStartMs;
    FExchange.Failure = AFailure;
    if (OnExchange)
        OnExchange(FExchange);
}

// Layout: code, length low and high byte, then AddressRange address bytes low first. Example with
// range 3, length 64, address 0x012345: F1 40 00 45 23 01.
void TComProtoLumen::AddRequestHeader(uint8_t ARequestCode, int32_t ALength, uint32_t AAddress) {
    MsgAddByte(ARequestCode);
    MsgAddByte(uint8_t(ALength & 0xFF));
    MsgAddByte(uint8_t((ALength >> 8) & 0xFF));
    const int32_t range = AddressRange();
    for (int32_t i = 0; i < range; ++i)
        MsgAddByte(uint8_t((AAddress >> (8 * i)) & 0xFF));
}

// ---- transactions ----

bool TComProtoLumen::Read(uint32_t AAddress, TDynBytes& AData) {
    return ForEachMessage(AData.size(), MaxMsgSize(), [&](const TMessagePart& APart) {
        MsgClear();
        // Each part's address advances by its byte offset within AData.
        AddRequestHeader(ReqRead, APart.Length, AAddress + uint32_t(APart.Offset));
        if (!MsgSend())
            return false;
        if (!ReceiveReplyCode(ReqRead))
            return false;
        // The two check bytes follow the data with every check variant, none included.
        const uint8_t* reply = nullptr;
        if (!MsgReceive(reply, APart.Length + 2, true)) {
            // A failed reply code pauses inside ReceiveReplyCode; this pause covers a failed data
            // receive.
            ErrorPause();
            return false;
        }
        // Only the data bytes are copied; the two check bytes stay in the driver's buffer.
        std::memcpy(AData.data() + APart.Offset, reply, size_t(APart.Length));
        EndExchange(lfNone);
        return true;
    });
}

bool TComProtoLumen::Write(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply) {
    return WriteBlocks(AAddress, AData, ACheckReply, ReqWrite);
}

// Download always waits for the reply code.
bool TComProtoLumen::Download(uint32_t AAddress, const TDynBytes& AData) {
    return WriteBlocks(AAddress, AData, true, ReqDownload);
}

bool TComProtoLumen::WriteBlocks(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply, uint8_t ARequestCode) {
    return ForEachMessage(AData.size(), MaxMsgSize(), [&](const TMessagePart& APart) {
        MsgClear();
        AddRequestHeader(ARequestCode, APart.Length, AAddress + uint32_t(APart.Offset));
        // The data bytes follow the header and are covered by the check MsgSend appends.
        MsgAddData(AData.data() + APart.Offset, APart.Length);
        if (!MsgSend())
            return false;
        // Only the reply code is read; the driver drops its check bytes at the next send.
        if (ACheckReply && !ReceiveReplyCode(ARequestCode))
            return false;
        // Without ACheckReply the exchange is reported as a success right after the send, with
        // BytesReceived 0.
        EndExchange(lfNone);
        return true;
    });
}

bool TComProtoLumen::SendControl(uint8_t ACode) {
    MsgClear();
    // The control frame is ReqControl, the control code and a zero byte, plus the check bytes.
    MsgAddByte(ReqControl);
    MsgAddByte(ACode);
    MsgAddByte(0x00);
    if (!MsgSend())
        return false;
    // The request went out, but this driver cannot receive the device's answer to it.
    if (!FDriver->ResetReplies()) {
        // The exchange is closed as a success, but false is returned so BootMode and Reset skip
        // the recovery wait.
        EndExchange(lfNone);
        return false;
    }
    if (!ReceiveReplyCode(ReqControl))
        return false;
    EndExchange(lfNone);
    return true;
}

bool TComProtoLumen::ReceiveReplyCode(uint8_t ARequestCode) {
    const uint8_t* reply = nullptr;
    // One byte, not checked on its own but added to the accumulator for the data check that
    // follows.
    if (!MsgReceive(reply, 1, false)) {
        // A reply that comes after the receive gave up would otherwise arrive after the next
        // request's purge and be taken for that request's answer (another address's data).
        ErrorPause();
        return false;
    }
    // Example: a write 0xF2 expects 0xB2; the uint8_t cast keeps the difference within a byte.
    if (reply[0] != uint8_t(ARequestCode - ReplyOffset)) {
        EndExchange(lfWrongReplyCode);
        DoError(lgWarning, MsgProtoBadResponse.Get());
        ErrorPause();
        return false;
    }
    return true;
}

void TComProtoLumen::RecoveryWait(const std::string& ACaption) {
    // ResetDelay counts seconds: 3 gives 3 × 10 = 30 steps of 100 ms. A negative delay gives 0
    // steps, so only start and stop are raised.
    const int steps = std::max(FDriver->ResetDelay(), 0) * (1000 / RecoveryStepMs);
    // The new identifier ties the start, advance and stop events of this one wait together.
    const std::string id = NewID();
    DoProgress(id, peStart, steps, ACaption);
    for (int k = 1; k <= steps; ++k) {
        SleepMs(RecoveryStepMs);
        DoProgress(id, peAdvance, k, std::string());
    }
    DoProgress(id, peStop, 0, std::string());
}

bool TComProtoLumen::BootMode() {
    // Fails without waiting when the control request or its reply fails, or when the driver cannot
    // receive replies.
    bool result = SendControl(CtlBootMode);
    if (result)
        RecoveryWait(MsgProtoBootModeEntering.Get());
    return result;
}

bool TComProtoLumen::Reset() {
    bool result = SendControl(CtlReset);
    if (result)
        RecoveryWait(MsgProtoResetting.Get());
    return result;
}

void TComProtoLumen::ErrorPause() const {
    const int32_t delay = ErrorDelay();
    // A zero or negative delay means no pause.
    if (delay > 0)
        SleepMs(delay);
}

void TComProtoLumen::DoError(TKLogType ACode, const std::string& AText) {
    // Both events are optional; when unset, nothing is reported.
    if (OnError)
        OnError(ACode, AText);
}

void TComProtoLumen::DoProgress(const std::string& AID, TProgressEventType ACode, int AValue,
                                const std::string& AText) {
    if (OnProgress)
        OnProgress(AID, ACode, AValue, AText);
}
