#pragma once
// Message texts the communication kernel reports, with their Czech defaults. Read at the moment
// a message is reported, so a loaded language applies at once.

#include "MessageText.h"

extern TMessageText MsgKernelQueueFull;
extern TMessageText MsgKernelNoProtocol;
extern TMessageText MsgKernelConnectFailed;
extern TMessageText MsgKernelDisconnectFailed;
extern TMessageText MsgKernelBootModeStart;
extern TMessageText MsgKernelBootModeDone;
extern TMessageText MsgKernelBootModeFailed;
extern TMessageText MsgKernelResetStart;
extern TMessageText MsgKernelResetDone;
extern TMessageText MsgKernelResetFailed;
extern TMessageText MsgKernelWriteDone;
extern TMessageText MsgKernelWriteFailed;
extern TMessageText MsgKernelCollectionWritten;
extern TMessageText MsgKernelCollectionFailed;
