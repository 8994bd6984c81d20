#pragma once
// Message texts the Lumen protocol reports, with their Czech defaults. Read at the moment a
// message is reported, so a loaded language applies at once.

#include "MessageText.h"

extern TMessageText MsgProtoNoDriver;        // comerr_nodriver
extern TMessageText MsgProtoWriteToDriver;   // comerr_writetodriver, "%s" = connection text
extern TMessageText MsgProtoReadFromDriver;  // comerr_readfromdriver, "%s" = connection text
extern TMessageText MsgProtoBadCRC;          // comerr_badcrc; check mismatches are reported as read failures
extern TMessageText MsgProtoBadResponse;     // comerr_badresponse
extern TMessageText MsgProtoBootModeEntering; // cominf_bootmodeentering, caption of the recovery wait
extern TMessageText MsgProtoResetting;        // cominf_resetting, caption of the recovery wait
