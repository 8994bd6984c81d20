#pragma once
// What the regulator holds after a configuration write that did not end with a confirmed commit
// (a failed step, a lost reply, an interrupted run): its parameters still take writes into
// working memory, and only the commit stores them, so the configuration is read back and
// compared twice, against what it held before and against what was written.

#include "MessageText.h"

enum TWriteState {
    wsUnchanged,     // the read-back equals what the regulator held before
    wsWorkingMemory, // changed, but not confirmed as stored: lost at the next restart
    wsUnconfirmed,   // equals what was written, the commit was sent but never confirmed
    wsUnknown,       // the configuration could not be read back
};

// AReadBack: the configuration was read back; ADiffersFromBefore / ADiffersFromWritten: the
// read-back compared with the regulator's configuration before the write and with what was
// written; ACommitSent: the commit request went out (its confirmation did not come).
TWriteState UnconfirmedWriteState(bool AReadBack, bool ADiffersFromBefore, bool ADiffersFromWritten,
                                  bool ACommitSent);

// The message telling the user which state the regulator is in and what to do.
const TMessageText& WriteStateText(TWriteState AState);
