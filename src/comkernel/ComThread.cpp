/*
 * Runs one device connection on a worker thread. Each turn the worker takes one command from a
 * bounded queue guarded by FCmdSync and executes it. With no command and the device connected, it
 * polls and serves the collections; while disconnected, it may try to reconnect. It then publishes
 * the connection state, paces the turn and reports the finished command. User-interface calls only
 * queue commands or set values under locks, and only the worker attaches the protocol and driver
 * or calls the protocol handle. Events reach the handlers through Deliver, which runs them with
 * Synchronize or parks them while events are held. SafeTerminate followed by the destructor ends
 * the worker.
 */
#include "ComThread.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "Clock.h"
#include "ComDriver.h"
#include "ComKernelTexts.h"
#include "ComProtocol.h"
#include "FirmwareDownload.h"
#include "Synchronize.h"
#include "Threads.h"

namespace {
// "0x" and six upper-case hex digits, the address form of the log.
std::string AddressText(uint32_t AAddress) {
    // Sixteen bytes hold "0x", up to eight hex digits of a 32-bit value and the terminator; %06X
    // only pads, so 0x1234 gives "0x001234" and 0x12345678 gives "0x12345678".
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(AAddress));
    return text;
}
} // namespace

// The three tuning values are copied from CommunicationOptions once, here; later changes go
// through SetDataFillIn, SetMaxCollectionSize and SetThreadSlowDown.
TComThread::TComThread(const std::string& AID)
    : FDataFillIn(CommunicationOptions().DataFillIn),
      FMaxCollectionSize(CommunicationOptions().MaxCollectionSize),
      FThreadSlowDown(CommunicationOptions().ThreadSlowDown),
      FID(AID) {
    FWorker = std::thread([this] { Execute(); });
}

TComThread::~TComThread() {
    {
        std::lock_guard<std::mutex> lock(FWakeLock);
        // Setting the flag under FWakeLock keeps a Pause or WaitForPass from checking its
        // predicate and then missing this notify.
        FTerminated = true;
    }
    FWake.notify_all();
    // The worker may be waiting for the user-interface thread to run one of its events.
    while (!FFinished.load()) {
        if (IsMainThread())
            CheckSynchronize();
        SleepMs(1);
    }
    FWorker.join();
    // The handle is closed only after the join, so the protocol is never called from two threads
    // here.
    CloseHandle();
}

// ---------------------------------------------------------------- loop

void TComThread::Execute() {
    SetCurrentThreadName(FID);
    while (!FTerminated.load()) {
        // Each turn starts as a success; Dispatch sets 1 when the command fails.
        FCommandRetCode = 0;
        // An empty queue yields ccNone, which Dispatch treats as a polling or reconnecting turn.
        const TComCommand command = GetCommand();
        const double turnStart = MonotonicMs();
        Dispatch(command);
        RefreshState();
        // The slow-down is the shortest turn: a turn that waited on the link that long already
        // goes on at once, an idle or instant one still waits.
        const double rest = FThreadSlowDown.load() - (MonotonicMs() - turnStart);
        if (rest > 0)
            Pause(static_cast<int>(std::ceil(rest)));
        // Polling turns (ccNone) raise no OnCommand; each real command reports the return code of
        // its own turn.
        if (command.Command != ccNone) {
            RaiseCommand(command.Command, FCommandRetCode);
            // Only now: a stop asked for while the command still waited in the queue applies to it.
            FAbortCommand = false;
        }
        // Counts turns since the last ConnectProtocol, which resets it to 0.
        ++FConnRun;
    }
    FFinished = true;
}

TComCommand TComThread::GetCommand() {
    std::lock_guard<std::mutex> lock(FCmdSync);
    if (FCommandQueue.empty())
        return TComCommand{ccNone, 0, TDynBytes(), nullptr, 1};
    // The front is moved out under the lock, so SetCommand can never see a half-removed entry.
    TComCommand command = std::move(FCommandQueue.front());
    FCommandQueue.pop_front();
    return command;
}

void TComThread::Dispatch(const TComCommand& ACommand) {
    switch (ACommand.Command) {
    // Reopen and attachment commands run whether or not the device is connected.
    case ccReopen:
        ReopenProtocol();
        return;
    case ccSetDriver:
        // An Instance that is null or not a TComDriver arrives as nullptr, which detaches the
        // current driver.
        ApplyDriver(dynamic_cast<TComDriver*>(ACommand.Instance));
        return;
    case ccSetProtocol:
        ApplyProtocol(dynamic_cast<TComProtocol*>(ACommand.Instance));
        return;
    default:
        break;
    }
    // IsConnected asks the protocol live and publishes the answer in the same step.
    if (IsConnected()) {
        switch (ACommand.Command) {
        case ccBootMode:
            if (!DoBootMode())
                FCommandRetCode = 1;
            break;
        case ccDownload:
            if (!DoDownload(ACommand))
                FCommandRetCode = 1;
            break;
        case ccDisconnect:
            DisconnectProtocol();
            // Refilling the budget stops the automatic reconnect, which only fires when the budget
            // is 0.
            FReconnectCnt = FReconnectCount.load();
            break;
        case ccReset:
            if (!DoReset())
                FCommandRetCode = 1;
            break;
        case ccWrite:
            if (!WriteAddress(ACommand.Address, ACommand.Data, true))
                FCommandRetCode = 1;
            break;
        case ccWriteWithoutReply:
            WriteAddress(ACommand.Address, ACommand.Data, false);
            // The write's result is ignored, so the command keeps return code 0; VarData is the
            // wait in milliseconds.
            Pause(VarDataToInt(ACommand.VarData));
            break;
        case ccWriteAndDelay:
            // The reply is verified, so its failure is the command's: the configuration commit
            // goes this way, and a commit the device never confirmed is not a success.
            if (!WriteAddress(ACommand.Address, ACommand.Data, true))
                FCommandRetCode = 1;
            Pause(VarDataToInt(ACommand.VarData));
            break;
        case ccWriteCollection:
            // For this command the Address field carries the collection index.
            if (!WriteCollection(static_cast<int>(ACommand.Address)))
                FCommandRetCode = 1;
            break;
        default:
            // Any other code, including ccNone and a ccConnect while already connected, polls one
            // read block and then serves closed write collections.
            PollReadBlock();
            ServeWriteCollections();
            break;
        }
        return;
    }
    switch (ACommand.Command) {
    case ccConnect:
        // A new session starts from fresh statistics, no pending read retry and no refresh pass
        // under way.
        FLinkStatistics.Restart();
        FReadFailed = false;
        FPassStartMs = -1;
        FPassedCollections.clear();
        ConnectProtocol();
        break;
    case ccDisconnect:
        // Disconnecting while already down also refills the budget, which cancels pending
        // reconnection attempts.
        FReconnectCnt = FReconnectCount.load();
        break;
    case ccBootMode:
    case ccDownload:
    case ccReset:
    case ccWrite:
    case ccWriteWithoutReply:
    case ccWriteAndDelay:
    case ccWriteCollection:
        // Nothing reached the device: the command failed, and says so like a failed transfer
        // (a write sequence or an update queued before the link dropped must not end as done).
        RefuseDisconnected(ACommand);
        break;
    default:
        // An empty budget means the connection was dropped for errors: try again.
        if (FReconnectCnt.load() == 0) {
            Pause(ReconnectPauseMs);
            // The pause ends early on termination, and no connect is started for a thread that is
            // ending.
            if (FTerminated.load())
                break;
            ConnectProtocol();
            if (IsConnected()) {
                FReconnectCnt = FReconnectCount.load();
                FLinkStatistics.AddReconnect();
            }
        }
        break;
    }
}

void TComThread::RefuseDisconnected(const TComCommand& ACommand) {
    // The return code is set before any message, so it holds even though the error handlers may be
    // unhooked.
    FCommandRetCode = 1;
    switch (ACommand.Command) {
    case ccBootMode:
    case ccDownload:
        // A download refused while disconnected reports the boot mode failure, the first step it
        // would have taken.
        ReportError(lgError, MsgKernelBootModeFailed.Get());
        break;
    case ccReset:
        ReportError(lgError, MsgKernelResetFailed.Get());
        break;
    case ccWriteCollection:
        ReportError(lgError, MsgKernelCollectionFailed.Get());
        break;
    default:
        // The three write commands report the write failure with the address in log form.
        ReportError(lgError, FormatMsg(MsgKernelWriteFailed.Get(), AddressText(ACommand.Address)));
        break;
    }
}

void TComThread::WaitForPass(int AMilliseconds) {
    if (AMilliseconds <= 0)
        return;
    std::unique_lock<std::mutex> lock(FWakeLock);
    // The counter is sampled under the lock, so only a request made after this point (a queued
    // command or a new refresh interval) ends the wait; the predicate also absorbs spurious
    // wake-ups.
    const uint64_t requests = FWakeRequests;
    FWake.wait_for(lock, std::chrono::milliseconds(AMilliseconds),
                   [&] { return FTerminated.load() || FWakeRequests != requests; });
}

void TComThread::Pause(int AMilliseconds) {
    if (AMilliseconds <= 0)
        return;
    std::unique_lock<std::mutex> lock(FWakeLock);
    // Unlike WaitForPass, only termination wakes this wait.
    FWake.wait_for(lock, std::chrono::milliseconds(AMilliseconds), [this] { return FTerminated.load(); });
}

// ---------------------------------------------------------------- commands

bool TComThread::SetCommand(TComCommandCode ACommand, const TComVarData& AVarData, uint32_t AAddress,
                            const TDynBytes& AData, TPlugin* AInstance) {
    // TComCommand takes its fields in the order code, address, data, instance, VarData.
    return SetCommand(TComCommand{ACommand, AAddress, AData, AInstance, AVarData});
}

bool TComThread::SetCommand(const TComCommand& ACommand) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(FCmdSync);
        // At most MaxQueuedCommands (10) wait; the eleventh is refused.
        if (static_cast<int>(FCommandQueue.size()) < MaxQueuedCommands) {
            FCommandQueue.push_back(ACommand);
            queued = true;
        }
    }
    if (queued) {
        // A worker waiting for its next pass takes the command at once.
        {
            std::lock_guard<std::mutex> lock(FWakeLock);
            // The counter is bumped under FWakeLock and notified after the lock is released; a
            // waiter in WaitForPass then sees its sample differ.
            ++FWakeRequests;
        }
        FWake.notify_all();
        return true;
    }
    // The handler is copied under FEventSync and called outside it, directly in the caller's
    // thread rather than through Synchronize.
    TLogEvent handler;
    {
        std::lock_guard<std::mutex> lock(FEventSync);
        handler = FOnError;
    }
    if (handler)
        handler(lgError, MsgKernelQueueFull.Get());
    return false;
}

void TComThread::ClearCommands() {
    std::lock_guard<std::mutex> lock(FCmdSync);
    // Dropped commands raise no OnCommand.
    FCommandQueue.clear();
}

int TComThread::CommandCount() const {
    std::lock_guard<std::mutex> lock(FCmdSync);
    return static_cast<int>(FCommandQueue.size());
}

// ---------------------------------------------------------------- attachments and settings

TComDriver* TComThread::Driver() const {
    std::lock_guard<std::mutex> lock(FCmdSync);
    // This is the requested driver, which the worker may not have attached yet.
    return FNewDriver;
}

void TComThread::SetDriver(TComDriver* AValue) {
    {
        std::lock_guard<std::mutex> lock(FCmdSync);
        if (AValue == FNewDriver)
            return;
        // The request is recorded at once, so Driver() reflects it before the worker runs
        // ccSetDriver; setting the same value again queues nothing.
        FNewDriver = AValue;
    }
    SetCommand(ccSetDriver, 1, 0, TDynBytes(), AValue);
}

TComProtocol* TComThread::Protocol() const {
    std::lock_guard<std::mutex> lock(FCmdSync);
    return FNewProtocol;
}

void TComThread::SetProtocol(TComProtocol* AValue) {
    {
        std::lock_guard<std::mutex> lock(FCmdSync);
        if (AValue == FNewProtocol)
            return;
        FNewProtocol = AValue;
    }
    SetCommand(ccSetProtocol, 1, 0, TDynBytes(), AValue);
}

std::string TComThread::DriverPropString() const {
    std::lock_guard<std::mutex> lock(FCmdSync);
    // The worker reads both property texts at every ConnectProtocol, so a change takes effect at
    // the next connect.
    return FDriverPropString;
}

void TComThread::SetDriverPropString(const std::string& AValue) {
    std::lock_guard<std::mutex> lock(FCmdSync);
    FDriverPropString = AValue;
}

std::string TComThread::ProtocolPropString() const {
    std::lock_guard<std::mutex> lock(FCmdSync);
    return FProtocolPropString;
}

void TComThread::SetProtocolPropString(const std::string& AValue) {
    std::lock_guard<std::mutex> lock(FCmdSync);
    FProtocolPropString = AValue;
}

std::string TComThread::ExpectedFirmwareCode() const {
    std::lock_guard<std::mutex> lock(FCmdSync);
    // DoDownload reads this text when a download starts.
    return FExpectedFirmwareCode;
}

void TComThread::SetExpectedFirmwareCode(const std::string& AValue) {
    std::lock_guard<std::mutex> lock(FCmdSync);
    FExpectedFirmwareCode = AValue;
}

// These atomics are read by the worker on its next use; the slow-down applies from the next turn's
// rest computation.
void TComThread::SetDataFillIn(int32_t AValue) { FDataFillIn = AValue; }
void TComThread::SetMaxCollectionSize(int32_t AValue) { FMaxCollectionSize = AValue; }
void TComThread::SetThreadSlowDown(int32_t AValue) { FThreadSlowDown = AValue; }

void TComThread::SetRefreshInterval(int32_t AValue) {
    // Negative values are clamped to 0; the wake request ends a WaitForPass that is timing the old
    // interval.
    FRefreshInterval = std::max<int32_t>(AValue, 0);
    {
        std::lock_guard<std::mutex> lock(FWakeLock);
        ++FWakeRequests;
    }
    FWake.notify_all();
}

TLinkSnapshot TComThread::LinkStatistics() const { return FLinkStatistics.Snapshot(MonotonicMs()); }

// Checks run in order: disconnecting, then no response, then connected, then connecting. Since
// FComError starts true and Connect sets it, a connected device shows csNoResponse until its first
// successful transaction.
TComConnectionStatus TComThread::ConnectionStatus() const {
    const bool connected = Connected();
    if (connected && FDisConnecting.load())
        return csDisconnecting;
    if (connected && FComError.load())
        return csNoResponse;
    if (connected)
        return csConnected;
    if (FConnecting.load())
        return csConnecting;
    return csDisconnected;
}

// ---------------------------------------------------------------- connection (worker)

bool TComThread::IsConnected() {
    const uint32_t handle = FProtocolHandle.load();
    // A missing protocol or a zero handle counts as disconnected without asking the protocol.
    const bool connected = FProtocol && handle != 0 && FProtocol->Connected(handle);
    FConnectedState = connected;
    return connected;
}

void TComThread::RefreshState() {
    IsConnected();
    const uint32_t handle = FProtocolHandle.load();
    // The published driver handle is 0 whenever there is no protocol or handle.
    FDriverHandle = (FProtocol && handle != 0) ? FProtocol->DriverHandle(handle) : 0;
}

void TComThread::OpenHandle() {
    uint32_t handle = 0;
    // When opening fails, FProtocolHandle keeps its previous value and no callbacks are routed.
    if (!FProtocol || !FProtocol->Open(handle))
        return;
    FProtocolHandle = handle;
    FProtocol->SetHandleExchange(
        handle, [this](const TLumenExchange& AExchange) { FLinkStatistics.AddExchange(AExchange, MonotonicMs()); });
    FProtocol->SetHandleEvents(
        handle, [this](TKLogType ACode, const std::string& AText) { ReportError(ACode, AText); },
        [this](const std::string& AID, TProgressEventType ACode, int AValue, const std::string& AText) {
            ReportProgress(AID, ACode, AValue, AText);
        });
}

void TComThread::CloseHandle() {
    // The handle is zeroed before Close, so readers of ProtocolHandle never see a closed handle as
    // live.
    const uint32_t handle = FProtocolHandle.exchange(0);
    if (FProtocol && handle != 0)
        FProtocol->Close(handle);
    FDriverHandle = 0;
}

void TComThread::ConnectProtocol() {
    FConnRun = 0;
    FConnecting = true;
    if (FProtocol) {
        // An existing handle is reused; a new one is opened only when none exists.
        if (FProtocolHandle.load() == 0)
            OpenHandle();
        const uint32_t handle = FProtocolHandle.load();
        FProtocol->PropLoad(handle, ProtocolPropString());
        FProtocol->SetDriverPropString(handle, DriverPropString());
        // Until a transaction succeeds the device counts as not answering.
        if (FProtocol->Connect(handle))
            FComError = true;
    } else {
        // Reported while disconnected, so this error does not spend the reconnect budget.
        ReportError(lgError, MsgKernelNoProtocol.Get());
    }
    FConnecting = false;
    RefreshState();
}

void TComThread::DisconnectProtocol() {
    // While this flag is set, ReportError neither spends the budget nor disconnects again, and
    // ConnectionStatus shows csDisconnecting.
    FDisConnecting = true;
    if (FProtocol)
        FProtocol->Disconnect(FProtocolHandle.load());
    FDisConnecting = false;
    // After a disconnect no transaction is pending, so no-response no longer applies.
    FComError = false;
    RefreshState();
}

void TComThread::ReopenProtocol() {
    const bool wasConnected = IsConnected();
    if (wasConnected)
        DisconnectProtocol();
    if (FProtocol) {
        // The driver is taken from the live handle when there is one, otherwise from the request,
        // so the fresh handle keeps the same driver.
        TComDriver* driver = Driver();
        if (FProtocolHandle.load() != 0) {
            driver = FProtocol->Driver(FProtocolHandle.load());
            CloseHandle();
        }
        // The new handle copies the protocol's default settings and opens a fresh driver
        // instance from the driver's default settings at the next connect.
        OpenHandle();
        if (FProtocolHandle.load() != 0)
            FProtocol->SetDriver(FProtocolHandle.load(), driver);
    }
    if (wasConnected)
        ConnectProtocol();
    RefreshState();
}

void TComThread::ApplyProtocol(TComProtocol* AProtocol) {
    // Re-applying the same protocol changes nothing, not even a reconnect.
    if (AProtocol == FProtocol)
        return;
    const bool wasConnected = IsConnected();
    if (wasConnected)
        DisconnectProtocol();
    // The old handle must be closed while FProtocol still points at its owner; a null AProtocol
    // leaves the thread with no handle.
    CloseHandle();
    FProtocol = AProtocol;
    if (FProtocol) {
        OpenHandle();
        // Keep the requested driver: a driver request that arrived before the protocol would
        // otherwise be lost.
        if (TComDriver* driver = Driver(); driver && FProtocolHandle.load() != 0)
            FProtocol->SetDriver(FProtocolHandle.load(), driver);
        if (wasConnected)
            ConnectProtocol();
    }
    RefreshState();
}

void TComThread::ApplyDriver(TComDriver* ADriver) {
    const uint32_t handle = FProtocolHandle.load();
    // Without a protocol or handle the request is not lost: ApplyProtocol attaches Driver() when a
    // protocol arrives.
    if (!FProtocol || handle == 0 || FProtocol->Driver(handle) == ADriver)
        return;
    const bool wasConnected = IsConnected();
    if (wasConnected)
        DisconnectProtocol();
    FProtocol->SetDriver(handle, ADriver);
    if (wasConnected)
        ConnectProtocol();
    RefreshState();
}

// ---------------------------------------------------------------- protocol calls (worker)

bool TComThread::ProtocolBootMode() {
    // Each protocol call stores its outcome in FComError, so ConnectionStatus reflects the last
    // transaction; with no protocol the call counts as failed.
    const bool ok = FProtocol && FProtocol->BootMode(FProtocolHandle.load());
    FComError = !ok;
    return ok;
}

bool TComThread::ProtocolReset() {
    const bool ok = FProtocol && FProtocol->Reset(FProtocolHandle.load());
    FComError = !ok;
    return ok;
}

bool TComThread::ProtocolRead(uint32_t AAddress, TDynBytes& AData) {
    const bool ok = FProtocol && FProtocol->Read(FProtocolHandle.load(), AAddress, AData);
    FComError = !ok;
    return ok;
}

bool TComThread::ProtocolWrite(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply) {
    const bool ok = FProtocol && FProtocol->Write(FProtocolHandle.load(), AAddress, AData, ACheckReply);
    FComError = !ok;
    return ok;
}

bool TComThread::ProtocolDownload(uint32_t AAddress, const TDynBytes& AData) {
    const bool ok = FProtocol && FProtocol->Download(FProtocolHandle.load(), AAddress, AData);
    FComError = !ok;
    return ok;
}

bool TComThread::DoBootMode() {
    ReportError(lgInfo, MsgKernelBootModeStart.Get());
    const bool ok = ProtocolBootMode();
    if (ok)
        ReportError(lgInfo, MsgKernelBootModeDone.Get());
    else
        ReportError(lgError, MsgKernelBootModeFailed.Get());
    return ok;
}

bool TComThread::DoReset() {
    ReportError(lgInfo, MsgKernelResetStart.Get());
    const bool ok = ProtocolReset();
    if (ok)
        ReportError(lgInfo, MsgKernelResetDone.Get());
    else
        ReportError(lgError, MsgKernelResetFailed.Get());
    return ok;
}

bool TComThread::WriteAddress(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply) {
    const bool ok = ProtocolWrite(AAddress, AData, ACheckReply);
    if (ok)
        ReportError(lgInfo, FormatMsg(MsgKernelWriteDone.Get(), AddressText(AAddress)));
    else
        ReportError(lgError, FormatMsg(MsgKernelWriteFailed.Get(), AddressText(AAddress)));
    return ok;
}

bool TComThread::DoDownload(const TComCommand& ACommand) {
    TFirmwareDownloadContext context;
    context.BootMode = [this] { return ProtocolBootMode(); };
    // Only the success of the one-byte read reaches the download; the byte itself is discarded.
    context.ReadByte = [this](uint32_t AAddress) {
        TDynBytes data(1);
        return ProtocolRead(AAddress, data);
    };
    context.Download = [this](uint32_t AAddress, const TDynBytes& AData) { return ProtocolDownload(AAddress, AData); };
    context.Reset = [this] { return ProtocolReset(); };
    // The download polls the abort flag at its own safe points.
    context.IsAborted = [this] { return FAbortCommand.load(); };
    context.ReportError = [this](TKLogType ACode, const std::string& AText) { ReportError(ACode, AText); };
    context.ReportProgress = [this](const std::string& AID, TProgressEventType ACode, int AValue,
                                    const std::string& AText) { ReportProgress(AID, ACode, AValue, AText); };
    context.ExpectedFirmwareCode = ExpectedFirmwareCode();
    // Without a protocol the address width defaults to 4.
    context.AddressBytes = FProtocol ? FProtocol->AddressRange(FProtocolHandle.load()) : 4;
    return DownloadFirmware(VarDataToText(ACommand.VarData), context);
}

// ---------------------------------------------------------------- events

void TComThread::SetOnCommand(TComCommandEvent AValue) {
    std::lock_guard<std::mutex> lock(FEventSync);
    FOnCommand = std::move(AValue);
}

void TComThread::SetOnError(TLogEvent AValue) {
    std::lock_guard<std::mutex> lock(FEventSync);
    FOnError = std::move(AValue);
}

void TComThread::SetOnProgress(TProgressEvent AValue) {
    std::lock_guard<std::mutex> lock(FEventSync);
    FOnProgress = std::move(AValue);
}

bool TComThread::HasOnError() const {
    std::lock_guard<std::mutex> lock(FEventSync);
    return static_cast<bool>(FOnError);
}

bool TComThread::HasOnProgress() const {
    std::lock_guard<std::mutex> lock(FEventSync);
    return static_cast<bool>(FOnProgress);
}

void TComThread::ReportError(TKLogType ACode, const std::string& AText) {
    // The error budget: while connected every error or warning spends one, and the one that
    // finds it empty drops the connection (not again while that disconnect itself reports).
    if (Options().Has(coAutoReconnect) && (ACode == lgError || ACode == lgWarning) && !FDisConnecting.load() &&
        IsConnected()) {
        if (FReconnectCnt.load() > 0)
            --FReconnectCnt;
        else
            DisconnectProtocol();
    }
    // Skipping Deliver when no handler is set saves a blocking round trip to the user-interface
    // thread.
    if (!HasOnError())
        return;
    // Code and text are captured by value because the call may be parked and run after this frame
    // ends. The handler is read again inside, since SafeTerminate may clear it meanwhile.
    Deliver([this, ACode, AText] {
        TLogEvent handler;
        {
            std::lock_guard<std::mutex> lock(FEventSync);
            handler = FOnError;
        }
        if (handler)
            handler(ACode, AText);
    });
}

void TComThread::ReportProgress(const std::string& AID, TProgressEventType ACode, int AValue,
                                const std::string& AText) {
    if (!HasOnProgress())
        return;
    Deliver([this, AID, ACode, AValue, AText] {
        TProgressEvent handler;
        {
            std::lock_guard<std::mutex> lock(FEventSync);
            handler = FOnProgress;
        }
        if (handler)
            handler(AID, ACode, AValue, AText);
    });
}

void TComThread::RaiseCommand(TComCommandCode ACommand, int32_t ARetCode) {
    {
        std::lock_guard<std::mutex> lock(FEventSync);
        // FEventSync is released before Deliver: the delivered call takes it on the user-interface
        // thread while the worker waits, so holding it here would deadlock.
        if (!FOnCommand)
            return;
    }
    Deliver([this, ACommand, ARetCode] {
        TComCommandEvent handler;
        {
            std::lock_guard<std::mutex> lock(FEventSync);
            handler = FOnCommand;
        }
        if (handler)
            handler(this, ACommand, ARetCode);
    });
}

void TComThread::Deliver(std::function<void()> ACall) {
    // FHeldEvents is worker-only, so no lock guards it.
    if (FHeldEvents > 0) {
        FParkedEvents.push_back(std::move(ACall));
        return;
    }
    Synchronize(ACall);
}

void TComThread::HoldEvents() { ++FHeldEvents; }

void TComThread::ReleaseEvents() {
    // Holds nest: after two HoldEvents, the first release only drops the count to 1, and the
    // second delivers every parked call in the order it was parked.
    if (--FHeldEvents > 0)
        return;
    std::vector<std::function<void()>> parked;
    // Swapping empties the member before delivery, so each parked call runs once.
    parked.swap(FParkedEvents);
    for (const auto& call : parked)
        Synchronize(call);
}

// ---------------------------------------------------------------- termination

void TComThread::SafeTerminate(int ATimeoutMs) {
    {
        std::lock_guard<std::mutex> lock(FEventSync);
        // OnProgress stays hooked.
        FOnCommand = nullptr;
        FOnError = nullptr;
    }
    ClearCommands();
    // Set after the queue is cleared, so a running download stops at its next safe point and the
    // queued disconnect is not aborted by an older request.
    FAbortCommand = true;
    if (Connected())
        SetCommand(ccDisconnect);
    const double start = MonotonicMs();
    // Run the worker's synchronised calls meanwhile, or a worker blocked in one would never
    // get to the disconnect.
    while (Connected() && MonotonicMs() - start < ATimeoutMs) {
        if (IsMainThread())
            CheckSynchronize();
        SleepMs(1);
    }
    {
        std::lock_guard<std::mutex> lock(FWakeLock);
        // The worker ends after its current turn; the destructor then joins it.
        FTerminated = true;
    }
    FWake.notify_all();
}
