#pragma once
// trellion-cli's program session and main loop: a TProgramSession (thread, items, write sequence,
// firmware gate) shown on the console, and a loop that runs the thread's synchronised events and
// the 50 ms polling step until a condition holds, the run is interrupted or time runs out.
//
// Threads: main thread only. The loop is a TSessionPump.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "Console.h"
#include "ProgramSession.h"
#include "SessionPump.h"

class TPluginList;

// Applies the language file of AKey ("<program folder>/<AKey>.xml") to the message texts and to
// the first driver of ADrivers (may be null); "czech" keeps the built-in texts, an empty key
// takes the user's language as the program does. The error text when a named file is missing
// or a file is unreadable, else empty.
std::string ApplyCliLanguage(const std::string& AKey, TPluginList* ADrivers);

class TCliRunner : private ISessionView {
public:
    static constexpr int DefaultTimeoutMs = 15000;

    explicit TCliRunner(const TCliOptions& AOptions);
    // Stops the thread (SafeTerminate) and frees the session.
    ~TCliRunner();
    TCliRunner(const TCliRunner&) = delete;
    TCliRunner& operator=(const TCliRunner&) = delete;

    // Loads the driver and the session; false (message printed) when no driver loads or its
    // settings file is unusable; AExit tells the code.
    bool Open(int& AExit);

    TProgramSession& Session() { return *FSession; }
    TDataItemList& Items() { return FSession->Items(); }
    const TConsoleLevel& Level() const { return FLevel; }
    // How long to wait for the regulator (TRELLION_CLI_TIMEOUT seconds, else the default).
    int TimeoutMs() const { return FTimeoutMs; }

    // Runs the loop until ADone holds (true), or until a failure was reported, the run was
    // interrupted or ATimeoutMs passed (false; Interrupted()/TimedOut() tell which).
    bool RunUntil(const std::function<bool()>& ADone, int ATimeoutMs);
    bool TimedOut() const { return FTimedOut; }

    // Waits for the completion of a long command (a firmware download): at most ALimitMs (what its
    // data needs on the link), and it ends earlier when the thread has reported nothing for
    // StallMs(). On an interrupt, a stall or the limit the thread is asked to stop at its next
    // safe point and the loop runs until it says where it stopped. False unless the command
    // completed (its result is in Completion).
    bool RunCommand(TComCommandCode ACommand, int64_t ALimitMs);
    int StallMs() const;
    // The device was found incompatible and is being disconnected.
    bool Failed() const { return FFailed; }

    // Queues the connect and waits for its completion; false (message printed) when it failed.
    bool Connect();
    // Requests a read: every item reports its next polled value. Waits until the items of
    // AIndices (all items when empty) have reported; false (message printed) on timeout or failure.
    bool ReadItems(const std::vector<int>& AIndices = {});
    // The items reported since the last read request or since ClearReported.
    bool Reported(int AIndex) const;
    void ClearReported();

    // Completions seen for a command since ForgetCompletion; -1 while none came.
    int32_t Completion(TComCommandCode ACommand) const;
    void ForgetCompletion(TComCommandCode ACommand);

    // Complete passes over the measured blocks not taken yet, oldest first.
    bool TakePass(TPass& APass);
    bool HasPass() const { return !FPasses.empty(); }

    // Errors reported as message boxes by the session (priorities, write failure, gate).
    const std::vector<std::string>& Errors() const { return FErrors; }

    // The driver's text naming the connected device ("FTDI USB1 (...)"); empty when not connected.
    std::string DeviceText() const;

    // The regulator did not answer: says so with the connection text.
    void ReportNoAnswer();
    // Why a RunUntil gave up: interrupted, or no answer (a reported failure has said so already).
    void ReportWaitFailure();

private:
    // ISessionView
    void ShowMessage(TMessageKind AKind, const std::string& AText) override;
    void LogMessage(TKLogType ACode, const std::string& AText) override;
    void ProgressStart(const std::string& AID, int ASteps, const std::string& AText) override;
    void ProgressAdvance(const std::string& AID, int APosition) override;
    void ProgressStop(const std::string& AID) override;
    void ItemUpdated(int AIndex) override;
    void MeasurementPass(const TPass& APass) override;
    void CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) override;
    void Pause(int AMilliseconds) override;

    void ThreadError(TKLogType ACode, const std::string& AText);

    const TCliOptions& FOptions;
    TConsoleLevel FLevel;
    TConsoleProgress FProgress;
    int FTimeoutMs = DefaultTimeoutMs;
    std::unique_ptr<TProgramSession> FSession;

    std::vector<bool> FReported;
    std::map<TComCommandCode, int32_t> FCompletions;
    std::vector<std::string> FErrors;
    std::deque<TPass> FPasses;
    bool FFailed = false;
    bool FTimedOut = false;
    unsigned FActivity = 0; // thread messages and progress events seen, for RunCommand
    std::unique_ptr<TSessionPump> FPump; // freed after the session's thread has ended
};
