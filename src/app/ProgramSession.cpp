/*
 * Owns the communication thread, the item list built from the variable map and the measurement
 * chain (feed, then history, summary and recorder), and reports to a view. Poll reads every block,
 * gives its newest reading to the items and the regulator copy, then passes all readings to the
 * feed. A dropped connection marks an interruption in the feed, history and summary. The thread's
 * callbacks start reads after connecting or a firmware download and advance the checked write:
 * backup, write, restart, read-back. TWriteSequence performs the writes and calls back through the
 * host methods at the end of the file.
 */
#include "ProgramSession.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "AppTexts.h"
#include "Backups.h"
#include "Clock.h"
#include "ComProtocol.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "ConfigDefaults.h"
#include "DataItem.h"
#include "DynLib.h"
#include "FirmwareIdentity.h"
#include "ItemAccess.h"
#include "OutputActions.h"
#include "Project.h"
#include "VariableMap.h"

void ISessionView::Pause(int AMilliseconds) {
    // The default pause blocks the calling thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
}

std::string TProgramSession::DefaultDriverPath() { return LibFileName("ferrolink"); }

TProgramSession::TProgramSession(ISessionView& AView, const std::string& ADriverPath) : FView(AView) {
    TComThreads& registry = ComThreads();
    // A driver that does not load shows up at start-up as an empty driver list.
    registry.Drivers().AddByPath(ADriverPath);
    FThread = registry.AddThread("", "", "", "");
    FThread->SetOnCommand([this](TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
        ThreadCommand(ACommand, ARetCode);
    });
    FThread->SetOnError([this](TKLogType ACode, const std::string& AText) { ThreadError(ACode, AText); });
    FThread->SetOnProgress([this](const std::string& AID, TProgressEventType ACode, int AValue,
                                  const std::string& AText) { ThreadProgress(AID, ACode, AValue, AText); });
    FThread->SetOptions(TComOptions{});
    FThread->SetExpectedFirmwareCode(ExpectedFirmwareCode);
    FThread->SetMaxCollectionSize(MaxCollectionSize);
    // A buffered collection gives Poll every reading since the last step, not only the newest.
    FRCIndex = FThread->ReadCollectionAdd(cmBufferedRead);
    FWCIndex = FThread->WriteCollectionAdd(cmWrite);
    FWrite = std::make_unique<TWriteSequence>(static_cast<IWriteSequenceHost&>(*this), static_cast<uint32_t>(FWCIndex));

    // The list must know its collections before the items are added: adding registers them.
    FProject = std::make_unique<TProject>();
    FProject->SetComThread(FThread);
    FItems = std::make_unique<TDataItemList>();
    FItems->SetProject(FProject.get());
    FItems->SetReadCollectionID(FThread->ReadCollectionID(FRCIndex));
    FItems->SetWriteCollectionID(FThread->WriteCollectionID(FWCIndex));
    BuildVariableMap(*FItems);
    // The items registered their blocks one by one; joined where they touch, the map is read in
    // fewer exchanges.
    FThread->ReadCollectionMerge(FRCIndex);
    // Forcing an update makes each item report its first reading even when it matches the value it
    // starts with.
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Items(i)->SetForceUpdate(true);
    FItems->OnItemUpdate = [this](TDataItemList*, int AIndex, bool, bool, bool) { ItemUpdate(AIndex); };

    FFeed = std::make_unique<TMeasurementFeed>(*FItems);
    // The history gets one channel per feed column, so a reading's Column is also its history
    // channel.
    FHistory = std::make_unique<TMeasurementHistory>(static_cast<int>(FFeed->Columns().size()));
    FSummary = std::make_unique<TTrendSummary>(FFeed->Columns());
    FRecorder = std::make_unique<TCsvRecorder>(FFeed->Columns());
    FFeed->OnReading = [this](const TReading& AReading) {
        FHistory->Append(AReading.Column, AReading.Time, AReading.Value);
        FSummary->Reading(AReading);
        // The counter rises once for every reading added to the history.
        ++FHistoryRevision;
    };
    FFeed->OnPass = [this](const TPass& APass) {
        // A recording error is shown, but the pass still reaches the view.
        if (FRecorder->Recording())
            if (std::string error = FRecorder->Add(APass); !error.empty())
                FView.ShowMessage(mkError, FormatMsg(MsgErrRecord.Get(), FRecorder->FileName()) + "\n" + error);
        FView.MeasurementPass(APass);
    };
}

TProgramSession::~TProgramSession() {
    // Stopping the thread may still run its pending synchronised calls; they find no items.
    FThread->SetOnCommand(nullptr);
    FThread->SetOnError(nullptr);
    FThread->SetOnProgress(nullptr);
    FItems.reset();
    // Detaching the thread from the project stops it and frees it in the registry.
    FProject.reset();
}

TStartUpState TProgramSession::StartUp(ILanguageTarget& ATarget, const std::string& AProgramFolder,
                                       int APrimaryLanguage, const TSettingsPaths& APaths) {
    TStartUpState state;
    FBackupFolder = BackupFolder(APaths);
    TPluginList& drivers = ComThreads().Drivers();
    // Errors are collected in state and start-up goes on.
    if (std::string error = LoadSettings(APaths.SettingsFile, APaths.DataFolder, state.Settings, drivers);
        !error.empty())
        state.Errors.push_back(error);
    // The driver chosen in an earlier run.
    SelectDriver(drivers, drivers.ItemIndex(), *FThread);
    state.Language = state.Settings.Language;
    FTrendSettings = state.Settings.Trend;
    if (std::string error = LoadLanguage(state.Language, AProgramFolder, APrimaryLanguage, ATarget, &drivers);
        !error.empty())
        state.Errors.push_back(error);
    SetDefaults(*FItems);
    state.DriverMissing = drivers.Count() == 0;
    if (state.DriverMissing)
        state.DriverMessage = FormatMsg(MsgErrDriver.Get(), state.Settings.DriverPath);
    return state;
}

std::string TProgramSession::SaveSettings(const std::string& AOpenFolder, const std::string& ASaveFolder,
                                          const std::string& ALanguage, const TSettingsPaths& APaths) {
    return ::SaveSettings(APaths.SettingsFile, APaths.DataFolder, AOpenFolder, ASaveFolder, ALanguage,
                          ComThreads().Drivers(), FTrendSettings);
}

TComConnectionStatus TProgramSession::ConnectionStatus() const {
    const TComConnectionStatus status = FThread->ConnectionStatus();
    // A queued disconnect shows as disconnecting until the thread reports it is disconnected.
    return FDisconnectQueued && status != csDisconnected ? csDisconnecting : status;
}

bool TProgramSession::CanConnect() const { return ConnectionStatus() == csDisconnected; }
bool TProgramSession::CanDisconnect() const { return ConnectionStatus() != csDisconnected; }
bool TProgramSession::CanRead() const { return ConnectionStatus() == csConnected && FGate.ReadEnabled(); }
// Writing has the same conditions as testing: connected, reading enabled, writing enabled and no
// write running.
bool TProgramSession::CanWrite() const { return CanTest(); }
bool TProgramSession::CanTest() const { return CanRead() && FGate.WriteEnabled() && !Writing(); }

bool TProgramSession::InBootLoader() const {
    // The regulator counts as in the boot loader when every element of both firmware items reads
    // 0.
    for (int index : {FIndFWType, FIndFWVersion})
        for (int e = 0; e < FItems->Items(index)->Count(); ++e)
            if (FItems->Items(index)->GetValue(e) != 0)
                return false;
    return true;
}

void TProgramSession::Poll() {
    // A negative count is treated as 0.
    const auto count = static_cast<size_t>(std::max(FThread->ReadCollectionItemCount(FRCIndex), 0));
    FBlocks.resize(count);
    for (size_t i = 0; i < count; ++i) {
        TComCollectionItem& block = FBlocks[i];
        FThread->ReadCollectionGet(FRCIndex, static_cast<int>(i), block);
        if (block.DataCount <= 0 || block.DataSize <= 0 || block.Data.empty())
            continue;
        // The items show the newest reading, as with a collection that keeps only that one.
        const auto size = static_cast<size_t>(block.DataSize);
        // Example: DataCount 4 with 30 bytes at DataSize 10 gives 3 readings, and the newest one
        // is bytes 20..29.
        const size_t readings = std::min(static_cast<size_t>(block.DataCount), block.Data.size() / size);
        if (readings == 0)
            continue;
        FNewest.Address = block.Address;
        FNewest.DataSize = block.DataSize;
        FNewest.DataCount = 1;
        FNewest.Data.assign(block.Data.begin() + static_cast<std::ptrdiff_t>((readings - 1) * size),
                            block.Data.begin() + static_cast<std::ptrdiff_t>(readings * size));
        // The newest reading's stamp is used, or 0 when the block carries too few stamps.
        FNewest.TimeStamps.assign(1, readings <= block.TimeStamps.size() ? block.TimeStamps[readings - 1] : 0.0);
        FItems->Distribute(FNewest);
        if (FRegulator.Take(FNewest))
            RegulatorReadDone();
    }
    // The feed receives every reading of every block, after the items have their newest values.
    FFeed->Add(FBlocks);
    // Readings taken before a lost connection are not joined with readings after it.
    const bool connected = FThread->ConnectionStatus() == csConnected;
    // Only the change from connected to not connected marks an interruption.
    if (FWasConnected && !connected) {
        FFeed->Interrupt();
        FHistory->Interrupt(PreciseToUnixMs(PreciseNow()));
        FSummary->Interrupt();
    }
    FWasConnected = connected;
}

// A hidden window polls every HiddenRefreshMs; a shown one uses 0.
void TProgramSession::SetShown(bool AShown) { FThread->SetRefreshInterval(AShown ? 0 : HiddenRefreshMs); }

bool TProgramSession::Connect(bool AKeepForm) {
    FKeepForm = AKeepForm;
    // State from the previous connection is reset before ccConnect is queued.
    FRegulator.Forget();
    FChecked.Cancel();
    FLastWriteState.clear();
    FGate.Connected();
    FSummary->Connected();
    FDisconnectQueued = false;
    return FThread->SetCommand(ccConnect);
}

bool TProgramSession::Disconnect() {
    FLastWriteState.clear();
    // The flag is set only when the thread accepts the command.
    FDisconnectQueued = FThread->SetCommand(ccDisconnect);
    return FDisconnectQueued;
}

bool TProgramSession::Reopen() { return FThread->SetCommand(ccReopen); }

void TProgramSession::Read() {
    // FFormReading makes RegulatorReadDone settle the form from the items once the regulator copy
    // is complete.
    FItems->TriggerRead(true);
    FFormReading = true;
    FRegulator.RequestRead();
}

// This reads into the regulator copy only and leaves the form as it is.
void TProgramSession::ReadRegulator() { FRegulator.RequestRead(); }

std::unique_ptr<TDataItemList> TProgramSession::FormConfig(const TConfigFields& AFields, const TTimeOfDay& ANow,
                                                            char ATimeSeparator) const {
    // The fields are written into a copy of the map, so FItems is untouched.
    auto config = CopyOfMap(*FItems);
    FormToItems(AFields, *config, ANow, ATimeSeparator);
    return config;
}

void TProgramSession::SettleForm(TFormOrigin AOrigin, const TConfigFields& AFields) {
    FForm.Settle(AOrigin, *FormConfig(AFields));
}

bool TProgramSession::UpdateForm(const TConfigFields& AFields) { return FForm.Update(*FormConfig(AFields)); }

const TDataItemList* TProgramSession::RegulatorConfig() const {
    return FRegulator.Complete() ? &FRegulator.Items() : nullptr;
}

std::vector<TItemDifference> TProgramSession::WriteChanges(const TConfigFields& AFields, const TTimeOfDay& ANow,
                                                           char ATimeSeparator) const {
    // Without a complete regulator copy there is nothing to compare, so the list is empty.
    if (!FRegulator.Complete())
        return {};
    return CompareShown(FRegulator.Items(), *FormConfig(AFields, ANow, ATimeSeparator));
}

bool TProgramSession::PrioritiesWritable(const TConfigFields& AFields) {
    if (CheckPriorities(AFields))
        return true;
    FView.ShowMessage(mkError, MsgErrPriorities.Get());
    return false;
}

bool TProgramSession::SaveRegulatorBackup() {
    const TDataItemList& config = FRegulator.Items();
    TComProtocol* protocol = FThread->Protocol();
    // Without a protocol the device text is empty.
    const std::string device = protocol ? protocol->ConnectionID(FThread->ProtocolHandle()) : std::string();
    const TBackupSave backup =
        SaveBackup(config, FBackupFolder, BackupStampNow(), BackupFirmware(config), BackupDevice(device));
    if (!backup.Saved) {
        FView.ShowMessage(mkError, backup.Message);
        return false;
    }
    FView.LogMessage(lgNote, backup.FileName);
    return true;
}

std::vector<TBackupEntry> TProgramSession::BackupList() const { return BackupEntries(FBackupFolder, RegulatorConfig()); }

bool TProgramSession::BackupBeforeFirmware() {
    // Without a complete regulator copy nothing is backed up, and the update goes ahead after a
    // warning.
    if (FRegulator.Complete())
        return SaveRegulatorBackup();
    // Often the firmware the program cannot read from is what the update mends.
    FView.LogMessage(lgWarning, MsgWrnNoFirmwareBackup.Get());
    return true;
}

bool TProgramSession::WriteChecked(const TConfigFields& AFields, bool AVerifyStored, const TTimeOfDay& ANow,
                                   char ATimeSeparator) {
    // The order matters: priorities and the backup are checked before the form reaches FItems, so
    // a refusal leaves the items as they were.
    if (FWrite->Writing() || !FRegulator.Complete())
        return false;
    if (!PrioritiesWritable(AFields))
        return false;
    if (!SaveRegulatorBackup())
        return false;
    FormToItems(AFields, *FItems, ANow, ATimeSeparator);
    FChecked.Started(FRegulator.Items(), *FItems, AVerifyStored);
    // If the write cannot start, the checked write is cancelled so no read-back is awaited.
    if (!FWrite->Start()) {
        FChecked.Cancel();
        return false;
    }
    return true;
}

void TProgramSession::RegulatorReadDone() {
    if (FFormReading) {
        FFormReading = false;
        FForm.Settle(foRegulator, *FItems);
    }
    if (FChecked.Reading())
        CheckResult(FChecked.ReadBack(FRegulator.Items()));
    FView.RegulatorRead();
}

void TProgramSession::CheckResult(const TCheckResult& AResult) {
    if (AResult.Restart) {
        // If the reset is refused, the check is told the restart failed, and that result is
        // reported in turn.
        if (!FThread->SetCommand(ccReset))
            CheckResult(FChecked.Restarted(false));
        return;
    }
    for (const TItemDifference& d : AResult.Differences)
        FView.LogMessage(lgError, d.Title + ": " + d.Left + " / " + d.Right);
    // The regulator's state is kept only for a failed result that carries one.
    if (AResult.HasState && AResult.Failed)
        FLastWriteState = AResult.Message;
    if (!AResult.Failed) {
        // The form holds what the regulator now holds.
        FLastWriteState.clear();
        FForm.Settle(foRegulator, *FItems);
    }
    FView.ShowMessage(AResult.Failed ? mkError : mkInformation, AResult.Message);
}

bool TProgramSession::Write(const TConfigFields& AFields, const TTimeOfDay& ANow, char ATimeSeparator) {
    // A plain write needs no regulator copy and makes no backup.
    if (FWrite->Writing())
        return false;
    if (!PrioritiesWritable(AFields))
        return false;
    FormToItems(AFields, *FItems, ANow, ATimeSeparator);
    return FWrite->Start();
}

bool TProgramSession::TestOutput(int AOutput, bool AButtonDown) {
    return ToggleOutputTest(*FItems, AOutput, AButtonDown) >= 0;
}

bool TProgramSession::UpdateFirmware(const std::string& AFileName) {
    FGate.DownloadStarted();
    return FThread->SetCommand(ccDownload, AFileName);
}

void TProgramSession::ThreadCommand(TComCommandCode ACommand, int32_t ARetCode) {
    // Calls that arrive after the destructor has reset FItems are ignored.
    if (!FItems)
        return;
    if (ACommand == ccDisconnect)
        FDisconnectQueued = false;
    // After connecting or a firmware update the configuration is read again; the form shows it
    // unless the user keeps the form, or it holds a file's configuration or edits.
    if (ACommand == ccConnect && FKeepForm)
        ReadRegulator();
    else if (ACommand == ccDownload && (FKeepForm || FForm.AskOnConnect()))
        ReadRegulator();
    else if (ACommand == ccConnect || ACommand == ccDownload)
        Read();
    if (ACommand == ccReset && FChecked.Step() == csRestart) {
        // Readings from before the restart must not count as read after it.
        Poll();
        // A return code of 0 counts as a successful restart.
        const TCheckResult result = FChecked.Restarted(ARetCode == 0);
        if (result.Failed)
            CheckResult(result);
        else
            ReadRegulator();
    }
    if (ACommand == ccWriteAndDelay && FChecked.Active())
        FChecked.CommitSent();
    // The write sequence learns of the completion before the view does.
    FWrite->CommandCompleted(ACommand, ARetCode);
    FView.CommandCompleted(ACommand, ARetCode);
}

void TProgramSession::ThreadError(TKLogType ACode, const std::string& AText) {
    // Messages of type lgInfo are not logged.
    if (ACode != lgInfo)
        FView.LogMessage(ACode, AText);
}

void TProgramSession::ThreadProgress(const std::string& AID, TProgressEventType ACode, int AValue,
                                     const std::string& AText) {
    switch (ACode) {
    case peStart:
        FView.ProgressStart(AID, AValue, AText);
        break;
    case peAdvance:
        FView.ProgressAdvance(AID, AValue);
        break;
    case peStop:
        FView.ProgressStop(AID);
        break;
    }
}

void TProgramSession::ItemUpdate(int AIndex) {
    // Each update of the firmware type item checks compatibility again.
    if (AIndex == FIndFWType)
        CheckFirmwareType();
    FView.ItemUpdated(AIndex);
}

void TProgramSession::CheckFirmwareType() {
    const TFirmwareIdentity id = FirmwareIdentity(*FItems);
    // An incompatible device disconnects; an incompatible version only shows the error.
    switch (FGate.Check(id.Type, id.SubType)) {
    case TFirmwareGate::fgIncompatibleVersion:
        FView.ShowMessage(mkError, MsgErrIncompatibleFirmware.Get());
        break;
    case TFirmwareGate::fgIncompatibleDevice:
        Disconnect();
        FView.ShowMessage(mkError, MsgErrIncompatibleDevice.Get());
        break;
    default:
        break;
    }
}

bool TProgramSession::QueueCommand(TComCommandCode ACommand, const TComVarData& AVarData, uint32_t AAddress,
                                   const TDynBytes& AData) {
    // QueueCommand, FillWriteCollection and the progress and pause methods below serve
    // TWriteSequence and forward to the thread or the view.
    return FThread->SetCommand(ACommand, AVarData, AAddress, AData);
}

void TProgramSession::FillWriteCollection() { FItems->TriggerWrite(false); }

void TProgramSession::ProgressStart(const std::string& AID, int ASteps, const std::string& AText) {
    FView.ProgressStart(AID, ASteps, AText);
}

// The write sequence gives no value, so the view receives 0.
void TProgramSession::ProgressAdvance(const std::string& AID) { FView.ProgressAdvance(AID, 0); }

void TProgramSession::ProgressStop(const std::string& AID) { FView.ProgressStop(AID); }

void TProgramSession::Pause(int AMilliseconds) { FView.Pause(AMilliseconds); }

void TProgramSession::WriteFinished(bool ASuccess, const std::string& AMessage) {
    // In a checked write only a failure is shown here; success is reported after the read-back.
    if (FChecked.Active()) {
        // The read-back tells the rest: verified, or the state the regulator is left in (it may
        // never come when the line is gone, so a failure is said at once).
        if (!ASuccess)
            FView.ShowMessage(mkError, AMessage);
        FChecked.Ended(ASuccess);
        // Into the copy only: after a failure the form keeps what the user meant to write.
        ReadRegulator();
        return;
    }
    FView.ShowMessage(ASuccess ? mkInformation : mkError, AMessage);
    // After a plain write succeeds, a full Read settles the form on what the regulator holds.
    if (ASuccess)
        Read();
}
