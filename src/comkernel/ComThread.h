#pragma once
// TComThread: one connection to one device. A worker thread that runs a fixed loop: take the next
// queued command and execute it or, with none waiting and the device connected, poll one block
// of the read collections and serve closed write collections; while disconnected it performs a
// reconnection step. The user interface never calls the driver or the protocol itself.
//
// Threads:
// - The user-interface thread creates and frees the thread, queues commands, sets properties,
//   assigns the events and uses the collection operations. SetCommand may also be called from
//   any other thread.
// - The worker (this object's own std::thread) executes commands, talks to the protocol handle,
//   polls and writes collections.
// - OnCommand, OnError and OnProgress are raised by the worker as blocking synchronised calls
//   (Synchronize): the handlers run on the user-interface thread inside CheckSynchronize while
//   the worker waits. Only the queue-full error is raised directly in the caller's thread.
// - No event is ever raised while the worker holds a collection lock: events of a write made
//   under the write-collection lock are delivered after the lock is released.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base.h"
#include "ComCollection.h"
#include "ComCollectionList.h"
#include "ComTypes.h"
#include "LinkStatistics.h"
#include "Types.h"

class TComDriver;
class TComProtocol;
struct TFirmwareDownloadContext;

class TComThread {
public:
    static constexpr int MaxQueuedCommands = 10;
    static constexpr int DefaultReconnectCount = 15;
    // How long SafeTerminate waits for a queued disconnect.
    static constexpr int SafeTerminateTimeoutMs = 10000;
    // Pause before each automatic reconnection attempt.
    static constexpr int ReconnectPauseMs = 500;

    // Starts the worker at once; it names itself AID.
    explicit TComThread(const std::string& AID);
    // Ends the loop and waits for it (running pending synchronised calls meanwhile when called on
    // the main thread), then frees the collections and closes the protocol handle.
    ~TComThread();
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // ---- commands (any thread) ----
    // Queues a copy; false and the queue-full error (raised here, in the caller's thread) when
    // MaxQueuedCommands are already waiting.
    bool SetCommand(TComCommandCode ACommand, const TComVarData& AVarData = 1, uint32_t AAddress = 0,
                    const TDynBytes& AData = TDynBytes(), TPlugin* AInstance = nullptr);
    bool SetCommand(const TComCommand& ACommand);
    void ClearCommands();
    int CommandCount() const;
    // Asks the running command, or the next one when none runs, to stop at its next safe point
    // (a firmware download: before the boot mode request or between blocks). Cleared when that
    // command has completed.
    void AbortCommand() { FAbortCommand = true; }

    // ---- attachments (user-interface thread) ----
    // The requested objects; the worker attaches them when it runs the queued command.
    TComDriver* Driver() const;
    void SetDriver(TComDriver* AValue);
    TComProtocol* Protocol() const;
    void SetProtocol(TComProtocol* AValue);

    // ---- settings (any thread) ----
    std::string DriverPropString() const;
    void SetDriverPropString(const std::string& AValue);
    std::string ProtocolPropString() const;
    void SetProtocolPropString(const std::string& AValue);
    std::string ExpectedFirmwareCode() const;
    void SetExpectedFirmwareCode(const std::string& AValue);
    int32_t DataFillIn() const { return FDataFillIn.load(); }
    void SetDataFillIn(int32_t AValue);
    int32_t MaxCollectionSize() const { return FMaxCollectionSize.load(); }
    void SetMaxCollectionSize(int32_t AValue);
    int32_t ThreadSlowDown() const { return FThreadSlowDown.load(); }
    void SetThreadSlowDown(int32_t AValue);
    // Shortest time between the starts of two full passes over a read collection; 0 (the
    // default): as fast as the link allows. A front end that is not seen sets a second or so.
    int32_t RefreshInterval() const { return FRefreshInterval.load(); }
    void SetRefreshInterval(int32_t AValue);
    TComOptions Options() const { return FOptions.load(); }
    void SetOptions(TComOptions AValue) { FOptions.store(AValue); }
    int32_t ReconnectCount() const { return FReconnectCount.load(); }
    void SetReconnectCount(int32_t AValue) { FReconnectCount.store(AValue); }

    // ---- state (any thread; the worker's view as of its last step) ----
    bool Connected() const { return FConnectedState.load(); }
    TComConnectionStatus ConnectionStatus() const;
    uint32_t ConnRun() const { return FConnRun.load(); }
    bool Reconnecting() const { return FReconnectCnt.load() == 0 && !Connected(); }
    uint32_t ProtocolHandle() const { return FProtocolHandle.load(); }
    uint32_t DriverHandle() const { return FDriverHandle.load(); }
    const std::string& ID() const { return FID; }
    // How the link has done since the last ccConnect (any thread; a copy taken under a short lock).
    TLinkSnapshot LinkStatistics() const;
    // Changes whenever the link statistics do (any thread, no lock).
    uint64_t LinkGeneration() const { return FLinkStatistics.Generation(); }

    // ---- events (user-interface thread) ----
    void SetOnCommand(TComCommandEvent AValue);
    void SetOnError(TLogEvent AValue);
    void SetOnProgress(TProgressEvent AValue);

    // User-interface thread, before freeing: unhooks OnCommand and OnError, clears the queue,
    // aborts a running download, disconnects a connected device (waiting at most ATimeoutMs while
    // running synchronised calls) and tells the loop to end.
    void SafeTerminate(int ATimeoutMs = SafeTerminateTimeoutMs);

    // ---- read collections (user-interface thread; each takes the read-collection lock) ----
    // An invalid CIndex is ignored, or gives -1, an empty text or 0.
    // -1 unless AMode is cmRead or cmBufferedRead.
    int ReadCollectionAdd(TComCollectionMode AMode);
    void ReadCollectionDelete(int ACIndex);
    int ReadCollectionFind(const std::string& AID) const;
    std::string ReadCollectionID(int ACIndex) const;
    // Registers a block to be polled (merged with its neighbours), with optional initial data.
    void ReadCollectionDataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize, const TDynBytes& AData);
    // Joins touching blocks of the collection (no gaps bridged); see TComCollection::MergeAdjacent.
    void ReadCollectionMerge(int ACIndex);
    int ReadCollectionItemCount(int ACIndex) const;
    // Moves the readings of block AIndex into AItem: Data is empty and DataCount 0 when nothing
    // new arrived since the last call, so every reading is delivered once.
    void ReadCollectionGet(int ACIndex, int AIndex, TComCollectionItem& AItem);
    int ReadCollectionCount() const;
    // A copy of the blocks for inspection; collects nothing.
    TComCollectionItems ReadCollectionItems(int ACIndex) const;

    // ---- write collections (user-interface thread; each takes the write-collection lock) ----
    // -1 unless AMode is cmWrite.
    int WriteCollectionAdd(TComCollectionMode AMode);
    void WriteCollectionDelete(int ACIndex);
    int WriteCollectionFind(const std::string& AID) const;
    std::string WriteCollectionID(int ACIndex) const;
    // Adds a block of bytes to be written (merged only with touching blocks).
    void WriteCollectionDataAdd(int ACIndex, const TAddress& AAddress, int32_t ADataSize, const TDynBytes& AData);
    // Merges the blocks into their final layout.
    void WriteCollectionDataFinalize(int ACIndex);
    // Marks the collection complete; the polling loop then writes it and clears it.
    void WriteCollectionClose(int ACIndex);
    int WriteCollectionCount() const;
    int WriteCollectionItemCount(int ACIndex) const;
    TComCollectionItems WriteCollectionItems(int ACIndex) const;

private:
    void Execute();
    TComCommand GetCommand();
    void Dispatch(const TComCommand& ACommand);
    // A command that needs the connection arrived while disconnected: RetCode 1 and its error.
    void RefuseDisconnected(const TComCommand& ACommand);
    // Sleeps, returning early when the loop is told to end.
    void Pause(int AMilliseconds);
    // Waits up to AMilliseconds for the next pass to be due; a queued command, a new refresh
    // interval or the end of the thread cut it short.
    void WaitForPass(int AMilliseconds);

    // Live state of the protocol handle (worker only); refreshes the published state.
    bool IsConnected();
    void RefreshState();
    void ConnectProtocol();
    void DisconnectProtocol();
    void ReopenProtocol();
    void ApplyProtocol(TComProtocol* AProtocol);
    void ApplyDriver(TComDriver* ADriver);
    // Opens a handle of the attached protocol and routes its events here.
    void OpenHandle();
    void CloseHandle();

    bool ProtocolBootMode();
    bool ProtocolReset();
    bool ProtocolRead(uint32_t AAddress, TDynBytes& AData);
    bool ProtocolWrite(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply);
    bool ProtocolDownload(uint32_t AAddress, const TDynBytes& AData);

    bool DoBootMode();
    bool DoReset();
    bool DoDownload(const TComCommand& ACommand);
    bool WriteAddress(uint32_t AAddress, const TDynBytes& AData, bool ACheckReply);

    // Collections, worker side.
    void PollReadBlock();
    // A read collection has just read its last block: ends the pass when every one has.
    void CollectionPassed(const std::string& AID);
    void ServeWriteCollections();
    bool WriteCollection(int ACIndex);
    // Writes every block of ACollection, three attempts each; false when a block failed.
    bool WriteBlocks(const TComCollection& ACollection);

    // Worker: the target of every error and message of the protocol and the thread.
    void ReportError(TKLogType ACode, const std::string& AText);
    void ReportProgress(const std::string& AID, TProgressEventType ACode, int AValue, const std::string& AText);
    void RaiseCommand(TComCommandCode ACommand, int32_t ARetCode);
    // Runs ACall on the user-interface thread and waits, or parks it while events are held back.
    void Deliver(std::function<void()> ACall);
    // Holds events back while the worker owns a collection lock; the matching release delivers.
    void HoldEvents();
    void ReleaseEvents();
    bool HasOnError() const;
    bool HasOnProgress() const;

    // Worker-only state.
    int FCollectionsReadIndex = -1;
    TDynBytes FCollectionData;
    TComProtocol* FProtocol = nullptr;
    int FHeldEvents = 0;
    std::vector<std::function<void()>> FParkedEvents;
    int32_t FCommandRetCode = 0;
    // The block whose last read failed (its next read is a retry); the refresh pass under way.
    bool FReadFailed = false;
    uint32_t FFailedAddress = 0;
    double FPassStartMs = -1; // -1: no pass began at a collection's start yet
    std::vector<std::string> FPassedCollections;

    // Published by the worker, read anywhere.
    std::atomic<bool> FComError{true};
    std::atomic<bool> FConnecting{false};
    std::atomic<bool> FDisConnecting{false};
    std::atomic<bool> FConnectedState{false};
    std::atomic<uint32_t> FConnRun{0};
    std::atomic<int32_t> FReconnectCnt{DefaultReconnectCount};
    std::atomic<uint32_t> FProtocolHandle{0};
    std::atomic<uint32_t> FDriverHandle{0};
    std::atomic<bool> FAbortCommand{false};

    // Set from outside, read by the worker without a lock.
    std::atomic<int32_t> FDataFillIn;
    std::atomic<int32_t> FMaxCollectionSize;
    std::atomic<int32_t> FThreadSlowDown;
    std::atomic<int32_t> FRefreshInterval{0};
    std::atomic<TComOptions> FOptions{TComOptions{coAutoReconnect}};

    TLinkStatistics FLinkStatistics; // carries its own lock
    std::atomic<int32_t> FReconnectCount{DefaultReconnectCount};

    const std::string FID;

    mutable std::mutex FCmdSync; // guards the queue, the requested driver/protocol and the texts below
    std::deque<TComCommand> FCommandQueue;
    TComDriver* FNewDriver = nullptr;
    TComProtocol* FNewProtocol = nullptr;
    std::string FDriverPropString;
    std::string FProtocolPropString;
    std::string FExpectedFirmwareCode;

    // Each list carries its own lock (the read- and write-collection locks).
    TComCollectionList FReadCollections;
    TComCollectionList FWriteCollections;

    mutable std::mutex FEventSync; // guards the three event handlers
    TComCommandEvent FOnCommand;
    TLogEvent FOnError;
    TProgressEvent FOnProgress;

    std::mutex FWakeLock; // guards FWakeRequests and the wake-up waits of Pause and WaitForPass
    uint64_t FWakeRequests = 0;
    std::condition_variable FWake;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::thread FWorker; // last: starts when everything above exists
};
