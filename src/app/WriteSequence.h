#pragma once
// The configuration write as a three-step sequence on the communication thread: one byte 1 to
// address 55 opens the write, the write collection carries the parameters, one byte 5 to
// address 54 commits them (the thread pauses 1500 ms after it). Each step is queued when the
// previous command completes; the owner feeds every command completion in. Runs on the thread
// that receives the completions (the user-interface thread); no Qt, no kernel calls of its own.

#include <cstdint>
#include <string>

#include "ComTypes.h"

// What the sequence asks of its owner (the window or the command-line front end).
class IWriteSequenceHost {
public:
    virtual ~IWriteSequenceHost() = default;
    // False when the thread refused the command (its queue was full): no completion will come,
    // so the sequence ends as failed instead of waiting for ever.
    virtual bool QueueCommand(TComCommandCode ACommand, const TComVarData& AVarData, uint32_t AAddress,
                              const TDynBytes& AData) = 0;
    // Put every parameter item into the write collection without closing it.
    virtual void FillWriteCollection() = 0;
    virtual void ProgressStart(const std::string& AID, int ASteps, const std::string& AText) = 0;
    virtual void ProgressAdvance(const std::string& AID) = 0;
    virtual void ProgressStop(const std::string& AID) = 0;
    // A short wait before the finished bar goes away; a host without a bar may ignore it.
    virtual void Pause(int AMilliseconds) = 0;
    // The sequence has ended. On success the owner shows AMessage and reads the configuration back;
    // on failure it shows AMessage as an error.
    virtual void WriteFinished(bool ASuccess, const std::string& AMessage) = 0;
};

class TWriteSequence {
public:
    static constexpr uint32_t OpenAddress = 55;
    static constexpr uint8_t OpenValue = 1;
    static constexpr uint32_t CommitAddress = 54;
    static constexpr uint8_t CommitValue = 5;
    static constexpr int CommitDelayMs = 1500;
    static constexpr int Steps = 3;
    static constexpr const char* ProgressID = "write";

    // AWriteCollection: the thread's index of the collection the parameters go through.
    TWriteSequence(IWriteSequenceHost& AHost, uint32_t AWriteCollection)
        : FHost(AHost), FWriteCollection(AWriteCollection) {}

    // Starts the sequence; the caller has checked the priorities and copied the fields into the
    // items. False while a sequence is running (nothing happens), or when the first command was
    // refused (the failure has been reported through WriteFinished).
    bool Start();
    // Feed every completed command. Returns true when the completion belonged to the sequence: the
    // step it is waiting for. Other completions (an output test's write) are left alone.
    bool CommandCompleted(TComCommandCode ACommand, int32_t ARetCode);
    bool Writing() const { return FWriting; }
    // Stops a running sequence at its next step: the command under way completes, nothing more
    // is queued, and the sequence ends as failed. A commit already queued still completes as
    // itself (it may have stored the configuration).
    void Abort() { FAborted = FWriting; }

private:
    void Fail();

    IWriteSequenceHost& FHost;
    uint32_t FWriteCollection;
    bool FWriting = false;
    TComCommandCode FAwaiting = ccNone; // the step queued last
    bool FAborted = false;
};
