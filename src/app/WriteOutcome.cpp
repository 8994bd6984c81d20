/*
 * Maps the read-back comparisons after an unconfirmed write to a TWriteState, and each state to
 * its user message; any state outside the switch falls through to the unknown-state text.
 */
#include "WriteOutcome.h"

#include "AppTexts.h"

TWriteState UnconfirmedWriteState(bool AReadBack, bool ADiffersFromBefore, bool ADiffersFromWritten,
                                  bool ACommitSent) {
    if (!AReadBack)
        return wsUnknown;
    if (!ADiffersFromBefore)
        return wsUnchanged;
    // Without the commit request the new values cannot have been stored, however complete.
    if (ACommitSent && !ADiffersFromWritten)
        return wsUnconfirmed;
    // Reached when the values changed but the commit was not sent, or the read-back differs from
    // what was written.
    return wsWorkingMemory;
}

const TMessageText& WriteStateText(TWriteState AState) {
    switch (AState) {
    case wsUnchanged:
        return MsgWriteStateUnchanged;
    case wsWorkingMemory:
        return MsgWriteStateWorking;
    case wsUnconfirmed:
        return MsgWriteStateUnconfirmed;
    case wsUnknown:
        break;
    }
    return MsgWriteStateUnknown;
}
