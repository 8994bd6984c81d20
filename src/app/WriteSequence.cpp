/*
 * Drives the open, collection and commit writes: Start queues the first, and each completion
 * matching FAwaiting in CommandCompleted queues the next. A refused queue, a nonzero return code
 * or an abort before the commit ends through Fail, which stops the progress bar and reports
 * failure. The commit step always ends the sequence, and its own return code decides the result.
 */
#include "WriteSequence.h"

#include "AppTexts.h"

bool TWriteSequence::Start() {
    if (FWriting)
        return false;
    FWriting = true;
    FAwaiting = ccWrite;
    FAborted = false;
    if (!FHost.QueueCommand(ccWrite, 1, OpenAddress, TDynBytes{OpenValue})) {
        // Cleared before reporting, so Writing() is already false inside WriteFinished; no
        // progress bar was started, so none is stopped.
        FWriting = false;
        FHost.WriteFinished(false, MsgErrConfigWrite.Get());
        return false;
    }
    FHost.ProgressStart(ProgressID, Steps, MsgWriting.Get());
    return true;
}

bool TWriteSequence::CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) {
    // Only the step queued last moves the sequence: an output test's single write completing
    // meanwhile is the same command, but not this sequence's.
    if (!FWriting || ACommand != FAwaiting)
        return false;
    switch (ACommand) {
    case ccWrite:
        if (ARetCode != 0 || FAborted) {
            Fail();
            return true;
        }
        // The collection is filled only once the open byte was accepted, right before it is
        // queued.
        FHost.FillWriteCollection();
        FAwaiting = ccWriteCollection;
        if (!FHost.QueueCommand(ccWriteCollection, 1, FWriteCollection, TDynBytes{})) {
            Fail();
            return true;
        }
        FHost.ProgressAdvance(ProgressID);
        return true;
    case ccWriteCollection:
        if (ARetCode != 0 || FAborted) {
            Fail();
            return true;
        }
        FAwaiting = ccWriteAndDelay;
        if (!FHost.QueueCommand(ccWriteAndDelay, CommitDelayMs, CommitAddress, TDynBytes{CommitValue})) {
            Fail();
            return true;
        }
        FHost.ProgressAdvance(ProgressID);
        return true;
    // FAborted is not checked here: a queued commit completes as itself, and only its return code
    // decides success.
    case ccWriteAndDelay:
        FHost.ProgressAdvance(ProgressID);
        FHost.Pause(100);
        FHost.ProgressStop(ProgressID);
        FWriting = false;
        if (ARetCode == 0)
            FHost.WriteFinished(true, MsgInfConfigWrite.Get());
        else
            FHost.WriteFinished(false, MsgErrConfigWrite.Get());
        return true;
    default:
        return false;
    }
}

void TWriteSequence::Fail() {
    FHost.ProgressStop(ProgressID);
    FWriting = false;
    FHost.WriteFinished(false, MsgErrConfigWrite.Get());
}
