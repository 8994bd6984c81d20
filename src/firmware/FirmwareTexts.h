#pragma once
// Message texts of firmware image reading and download, with their Czech defaults. "%s" stands
// for the image file name.

#include "MessageText.h"

extern TMessageText MsgFirmwareInvalidFormat;
extern TMessageText MsgFirmwareNotFound;
extern TMessageText MsgFirmwareIntegrity;
extern TMessageText MsgFirmwareOpening;
extern TMessageText MsgFirmwareNoSevenZip;
extern TMessageText MsgFirmwareChecksum;
extern TMessageText MsgFirmwareDownloadFailed;
extern TMessageText MsgFirmwareNotReady;
extern TMessageText MsgFirmwareDownloading;
extern TMessageText MsgFirmwareDownloadCaption;
extern TMessageText MsgFirmwareDownloaded;
extern TMessageText MsgFirmwareAborted;
extern TMessageText MsgFirmwareInBootLoader;
