#pragma once
// The regulator's configuration as last read in this connection, and the checked write the window
// builds on it: the changes a write would make, the automatic backup before it, and after it the
// read-back compared with what was written (or, when the commit was not confirmed, the state the
// regulator is left in). The copy takes only blocks the regulator sent, never the form or a file.
// User-interface thread (items).

#include <memory>
#include <string>
#include <vector>

#include "ComTypes.h"
#include "ConfigComparison.h"
#include "WriteOutcome.h"

class TDataItemList;

// A list of the variable map not bound to any thread, holding AList's values.
std::unique_ptr<TDataItemList> CopyOfMap(const TDataItemList& AList);
// "Title: left -> right", one line each.
std::string DifferenceLines(const std::vector<TItemDifference>& ADiffs);

class TRegulatorCopy {
public:
    TRegulatorCopy();
    ~TRegulatorCopy();
    // A new connection: nothing has been read in it yet.
    void Forget();
    // A read request went out: every parameter takes the next block that covers it.
    void RequestRead();
    // A block the regulator sent. True when it completed a requested read.
    bool Take(const TComCollectionItem& ABlock);
    // The whole configuration has been read in this connection.
    bool Complete() const { return FComplete; }
    const TDataItemList& Items() const { return *FItems; }

private:
    std::unique_ptr<TDataItemList> FItems;
    bool FComplete = false;
    bool FPending = false;
};

// What a checked write still waits for after the write sequence ended: the read-back (to verify,
// or to find the state after an unconfirmed commit), and with the stored configuration checked,
// the restart and the read after it.
enum TCheckStep { csNothing, csVerify, csFindState, csRestart, csVerifyStored };

struct TCheckResult {
    bool Failed = false;
    std::string Message;                       // for the message box
    std::vector<TItemDifference> Differences;  // each for the log (regulator / written)
    TWriteState State = wsUnchanged;           // when the commit was not confirmed
    bool HasState = false;
    bool Restart = false; // verified so far: restart the regulator and read again (Restarted)
};

class TCheckedWrite {
public:
    // Before the write: what the regulator holds (ABefore) and what goes out (the items after
    // the form was copied into them); AVerifyStored: prove after a restart that it was stored.
    void Started(const TDataItemList& ABefore, const TDataItemList& AWriting, bool AVerifyStored = false);
    bool Active() const { return FActive; }
    void CommitSent() { FCommitSent = true; }
    // The write sequence ended; a read-back follows.
    void Ended(bool AConfirmed) { FStep = AConfirmed ? csVerify : csFindState; }
    TCheckStep Step() const { return FActive ? FStep : csNothing; }
    // Waits for a read-back (not for the restart).
    bool Reading() const { return Step() == csVerify || Step() == csFindState || Step() == csVerifyStored; }
    // The read-back came: the result, and the check is over unless it asks for the restart.
    TCheckResult ReadBack(const TDataItemList& ARegulator);
    // The restart asked for ended; a failed one ends the check with its message.
    TCheckResult Restarted(bool ASuccess);
    void Cancel() { FActive = false; }

private:
    bool FActive = false;
    bool FCommitSent = false;
    bool FVerifyStored = false;
    TCheckStep FStep = csNothing;
    std::unique_ptr<TDataItemList> FBefore;
    std::vector<TWrittenItem> FWritten;
};
