#pragma once
// Message texts of the configuration program with their Czech defaults. A language file replaces
// them by key (LanguageKeys.h); they are read at the moment a message is shown or logged.

#include <string>

#include "MessageText.h"
#include "Types.h"

// Message box buttons.
extern TMessageText MsgBtnYes;
extern TMessageText MsgBtnNo;
extern TMessageText MsgBtnCancel;
extern TMessageText MsgBtnClose;
extern TMessageText MsgBtnAbort;
extern TMessageText MsgBtnRetry;
extern TMessageText MsgBtnIgnore;
extern TMessageText MsgBtnAll;
extern TMessageText MsgBtnNoToAll;
extern TMessageText MsgBtnYesToAll;
extern TMessageText MsgBtnHelp;
// Never replaced: the one button of information and error boxes.
extern TMessageText MsgBtnOk;

extern TMessageText MsgWriting;
extern TMessageText MsgAppVersion;
extern TMessageText MsgAppVersionUnknown;
extern TMessageText MsgQueryExit;
extern TMessageText MsgQuerySetDefaults;
extern TMessageText MsgErrDriver;
extern TMessageText MsgErrPriorities;
extern TMessageText MsgErrConfigWrite;
extern TMessageText MsgErrDataInvalid;
extern TMessageText MsgErrRecord;
extern TMessageText MsgTrendTitle;
extern TMessageText MsgTrendFollow;
extern TMessageText MsgTrendRecord;
extern TMessageText MsgTrendStopRecord;
extern TMessageText MsgTrendExportPng;
extern TMessageText MsgTrendExportCsv;
extern TMessageText MsgTrendSinceConnect;
extern TMessageText MsgTrendToday;
extern TMessageText MsgTrendTotal;
extern TMessageText MsgTrendExported;
extern TMessageText MsgTrendTemperature;
extern TMessageText MsgErrExport;
extern TMessageText MsgErrIncompatibleDevice;
extern TMessageText MsgErrIncompatibleFirmware;
extern TMessageText MsgInfLoadData;
extern TMessageText MsgInfSaveData;
extern TMessageText MsgInfConfigWrite;
extern TMessageText MsgInfConnecting;
extern TMessageText MsgInfConnected;
extern TMessageText MsgInfDisconnecting;
extern TMessageText MsgInfDisconnected;
extern TMessageText MsgInfNoResponse;
extern TMessageText MsgFltConfiguration;
extern TMessageText MsgFltApplication;
extern TMessageText MsgInfTimeSyncNo;
extern TMessageText MsgInfTimeSyncYes;
extern TMessageText MsgInfTDActive;
extern TMessageText MsgInfTDInactive;
extern TMessageText MsgProcessing;
// Severity labels of the log window.
extern TMessageText MsgLogError;
extern TMessageText MsgLogWarning;
extern TMessageText MsgLogNote;
extern TMessageText MsgLogHint;
extern TMessageText MsgLogInfo;
extern TMessageText MsgLogInputError;
extern TMessageText MsgLogIOError;
// The label of a severity in the log ("Chyba", "Varování", ...); empty for lgNone and unknown
// values.
std::string LogTypeLabel(TKLogType AType);
// Safe writes: backups, verification and the state after a write that was not confirmed.
extern TMessageText MsgErrBackup;
extern TMessageText MsgInfWriteVerified;
extern TMessageText MsgQstWritePreview;
extern TMessageText MsgInfNothingToWrite;
extern TMessageText MsgInfWriteStored;
extern TMessageText MsgErrWriteDiffers;
extern TMessageText MsgErrStoredDiffers;
extern TMessageText MsgWriteStateUnchanged;
extern TMessageText MsgWriteStateWorking;
extern TMessageText MsgWriteStateUnconfirmed;
extern TMessageText MsgWriteStateUnknown;
extern TMessageText MsgErrRestartFailed;
extern TMessageText MsgWrnNoFirmwareBackup;
// The write preview dialog.
extern TMessageText MsgPreviewCaption;
extern TMessageText MsgPreviewParameter;
extern TMessageText MsgPreviewRegulator;
extern TMessageText MsgPreviewNew;
extern TMessageText MsgPreviewVerifyStored;
extern TMessageText MsgBtnWrite;
// The form's unsaved work: the question on connecting and on leaving.
extern TMessageText MsgQstKeepForm;
extern TMessageText MsgBtnKeepForm;
extern TMessageText MsgBtnShowRegulator;
extern TMessageText MsgQueryDiscardChanges;
// The backups dialog.
extern TMessageText MsgBackupsCaption;
extern TMessageText MsgBackupsTime;
extern TMessageText MsgBackupsFirmware;
extern TMessageText MsgBackupsDevice;
extern TMessageText MsgBackupsDifferences;
extern TMessageText MsgBackupsNone;
extern TMessageText MsgBtnRestore;
// The link figures of the status bar ("%s": the figure).
extern TMessageText MsgStatusExchange;
extern TMessageText MsgStatusRefresh;
extern TMessageText MsgStatusFailures;
// What each figure of the status bar means (its tooltip).
extern TMessageText MsgStatusSpeedHint;
extern TMessageText MsgStatusExchangeHint;
extern TMessageText MsgStatusRefreshHint;
extern TMessageText MsgStatusFailuresHint;
// The connection doctor's window ("%s" of MsgDoctorRunning: the doctor's step).
extern TMessageText MsgDoctorHint;
extern TMessageText MsgDoctorTitle;
extern TMessageText MsgDoctorRunning;
extern TMessageText MsgDoctorCopy;
extern TMessageText MsgDoctorOk;
extern TMessageText MsgDoctorWarnings;
extern TMessageText MsgDoctorFailures;
