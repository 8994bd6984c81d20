#pragma once
// The configuration program without its windows: the communication thread with its read and
// write collections, the project and the 100 items of the variable map; connecting, the polling
// step, reading, the configuration write, output tests, the firmware gate and the firmware
// update; and the start-up and exit steps around the settings and language files. The window
// and the command-line front end drive it and show what it reports through ISessionView.
//
// Threads: create, use and free it on the user-interface thread. The communication thread's
// events arrive there as synchronised calls (the front end runs CheckSynchronize in its loop).

#include <memory>
#include <string>

#include "BackupList.h"
#include "Backups.h"
#include "CheckedWrite.h"
#include "ComTypes.h"
#include "ConfigFields.h"
#include "CsvRecorder.h"
#include "DataItemList.h"
#include "FirmwareGate.h"
#include "FormState.h"
#include "Language.h"
#include "MeasurementFeed.h"
#include "MeasurementHistory.h"
#include "ProgramSettings.h"
#include "TrendSummary.h"
#include "Types.h"
#include "WriteSequence.h"

class TComThread;
class TProject;

enum TMessageKind : int { mkInformation, mkError };

// What the session reports. All calls come on the user-interface thread.
class ISessionView {
public:
    virtual ~ISessionView() = default;
    // A message box with one OK button (information or stop icon).
    virtual void ShowMessage(TMessageKind AKind, const std::string& AText) = 0;
    // Thread messages worth logging (informational ones are dropped before).
    virtual void LogMessage(TKLogType ACode, const std::string& AText) = 0;
    virtual void ProgressStart(const std::string& AID, int ASteps, const std::string& AText) = 0;
    // APosition 0: one step further.
    virtual void ProgressAdvance(const std::string& AID, int APosition) = 0;
    virtual void ProgressStop(const std::string& AID) = 0;
    // An item of Items() changed or was forced to report (after the session's own handling).
    virtual void ItemUpdated(int AIndex) {}
    // A complete pass over the measured blocks (after the recorder took it).
    virtual void MeasurementPass(const TPass& APass) {}
    // Every command the thread completed, after the session reacted to it.
    virtual void CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) {}
    // The whole configuration has been read from the regulator (RegulatorConfig() is set).
    virtual void RegulatorRead() {}
    // The short wait before a finished write's bar goes; a front end without bars may skip it.
    virtual void Pause(int AMilliseconds);
};

// What start-up found, for the front end to act on.
struct TStartUpState {
    TProgramSettings Settings;
    std::string Language;          // the language in force (may be empty: built-in Czech)
    std::vector<std::string> Errors; // unreadable settings or language files, for the log (once each)
    bool DriverMissing = false;    // no driver loaded: show DriverMessage, then end without asking
    std::string DriverMessage;
};

class TProgramSession : private IWriteSequenceHost {
public:
    static constexpr const char* ExpectedFirmwareCode = "GVNORM";
    static constexpr int MaxCollectionSize = 64;
    // The polling step's interval: every front end hands new readings to the items this often.
    static constexpr int PollIntervalMs = 50;

    // The platform's file name of the bundled driver plug-in ("ferrolink.dll" on Windows).
    static std::string DefaultDriverPath();

    // Adds ADriverPath to the registry's drivers, asks the registry for a thread (bound to the
    // built-in protocol and the first driver), adds the read and write collections, the project and
    // the items, each marked to report its first value.
    TProgramSession(ISessionView& AView, const std::string& ADriverPath = DefaultDriverPath());
    // Frees the items, then the project, which stops and frees the thread.
    ~TProgramSession();
    TProgramSession(const TProgramSession&) = delete;
    TProgramSession& operator=(const TProgramSession&) = delete;

    // ---- start-up and exit ----
    // Program settings (adding their drivers), the language file, the defaults; reports whether a
    // driver is loaded at all. ATarget receives captions and combo entries.
    TStartUpState StartUp(ILanguageTarget& ATarget, const std::string& AProgramFolder, int APrimaryLanguage,
                          const TSettingsPaths& APaths = SettingsPaths());
    // Writes the settings file (with TrendSettings()); the error text when it cannot be written,
    // else empty.
    std::string SaveSettings(const std::string& AOpenFolder, const std::string& ASaveFolder,
                             const std::string& ALanguage, const TSettingsPaths& APaths = SettingsPaths());

    // The trend panel as start-up read it from the settings; the window keeps it current for
    // SaveSettings.
    TTrendSettings& TrendSettings() { return FTrendSettings; }

    // ---- state ----
    TComThread& Thread() const { return *FThread; }
    TDataItemList& Items() { return *FItems; }
    // The measured values: every reading of the read collection (buffered, so none is lost
    // between two polling steps), kept in the history, counted in the summary and written by
    // the recorder while it records.
    TMeasurementFeed& Measurements() { return *FFeed; }
    const TMeasurementHistory& History() const { return *FHistory; }
    const TTrendSummary& Summary() const { return *FSummary; }
    TCsvRecorder& Recorder() { return *FRecorder; }
    // Grows with every reading the history takes: a view redraws only when it moved.
    uint64_t HistoryRevision() const { return FHistoryRevision; }
    const TFirmwareGate& Gate() const { return FGate; }
    // The thread's status; while a disconnect this session asked for is still queued, already
    // csDisconnecting, so nothing shows a connection that is about to end.
    TComConnectionStatus ConnectionStatus() const;
    bool Writing() const { return FWrite->Writing(); }
    // The action rules: connect and driver configuration while disconnected; read when connected
    // and not locked out; write and output tests only once the firmware type was confirmed, and
    // not while a write runs.
    bool CanConnect() const;
    bool CanDisconnect() const;
    bool CanRead() const;
    bool CanWrite() const;
    bool CanTest() const;
    // The regulator answers from its boot loader (a firmware update did not complete): its
    // firmware identification reads as zeros, as everything does there. Meaningful once the
    // identification items have reported after a connect.
    bool InBootLoader() const;

    // ---- actions ----
    // The polling step (every 50 ms): hands the newest reading of every block with new readings
    // to the items and every reading to the measurements; notes a lost connection as a gap.
    void Poll();
    // Whether the user can see the values: hidden or minimised, the link refreshes them at most
    // once a second; shown, as fast as it allows.
    void SetShown(bool AShown);
    static constexpr int HiddenRefreshMs = 1000;
    // AKeepForm: the parameters read on connecting go only to RegulatorConfig(), so the form keeps
    // a configuration the user opened or edited (to write it); otherwise they are shown too.
    bool Connect(bool AKeepForm = false);
    bool Disconnect();
    // After the driver's settings changed: reopen the driver with them.
    bool Reopen();
    // Every parameter takes the next polled data and every item reports it.
    void Read();
    // Reads the regulator's configuration into RegulatorConfig() only; the form keeps its values.
    void ReadRegulator();
    // Checks the priorities (the error message and false when they are wrong), copies the fields
    // into the items and starts the write sequence. The caller offers it only while CanWrite().
    bool Write(const TConfigFields& AFields, const TTimeOfDay& ANow = LocalTimeOfDay(), char ATimeSeparator = ':');
    // The regulator's configuration as last read in this connection (only what it sent); null
    // until a whole read has come.
    const TDataItemList* RegulatorConfig() const;
    // What the form would write: the items (which hold what the form does not, such as the
    // outputs' functions) with the fields copied into them.
    std::unique_ptr<TDataItemList> FormConfig(const TConfigFields& AFields, const TTimeOfDay& ANow = LocalTimeOfDay(),
                                              char ATimeSeparator = ':') const;
    // The parameters the form would change against RegulatorConfig(), which must be set.
    std::vector<TItemDifference> WriteChanges(const TConfigFields& AFields, const TTimeOfDay& ANow = LocalTimeOfDay(),
                                              char ATimeSeparator = ':') const;
    // Nothing to write: no change, and the regulator is not left with an unconfirmed write (whose
    // values may match in its working memory only, so writing again is what stores them).
    bool NothingToWrite(const std::vector<TItemDifference>& AChanges) const {
        return AChanges.empty() && FLastWriteState.empty();
    }
    // False, and the priorities message shown, when the fields' output priorities cannot be written.
    bool PrioritiesWritable(const TConfigFields& AFields);
    // Write with its guarantees: saves the automatic backup of RegulatorConfig() (a backup that
    // cannot be saved stops the write with a message), writes, then reads back and reports
    // "written and verified" or the differences; after a write without a confirmed commit, the
    // state the regulator is left in (kept in LastWriteState). AVerifyStored: after the verified
    // write the regulator is restarted and read once more, proof that it stored the configuration.
    bool WriteChecked(const TConfigFields& AFields, bool AVerifyStored = false,
                      const TTimeOfDay& ANow = LocalTimeOfDay(), char ATimeSeparator = ':');
    // The automatic backup of RegulatorConfig(), which must be whole; false, with the message
    // shown, when it cannot be saved. The backup's path goes to the log.
    bool SaveRegulatorBackup();
    // Before a firmware update: the backup when a configuration was read in this connection (a
    // warning in the log when none was). False when the backup could not be saved.
    bool BackupBeforeFirmware();
    // The backups, each compared with RegulatorConfig() when there is one.
    std::vector<TBackupEntry> BackupList() const;
    const std::string& BackupFolderName() const { return FBackupFolder; }
    // The message about the regulator's state after a checked write that did not end with a
    // confirmed commit; kept until a write succeeds, a connect or a disconnect. Empty otherwise.
    const std::string& LastWriteState() const { return FLastWriteState; }
    // Stops a running write sequence at its next step (TWriteSequence::Abort).
    void AbortWrite() { FWrite->Abort(); }
    // ---- the form's unsaved work ----
    const TFormState& Form() const { return FForm; }
    // The form now shows what came from AOrigin (a file opened or saved, the defaults).
    void SettleForm(TFormOrigin AOrigin, const TConfigFields& AFields);
    // The form's fields now; true while they differ from what it was settled on.
    bool UpdateForm(const TConfigFields& AFields);

    // Output 1..4; AButtonDown: the test is on now and is to be switched off.
    bool TestOutput(int AOutput, bool AButtonDown);
    // Queues the download of a firmware file; reading is allowed again for the new firmware.
    bool UpdateFirmware(const std::string& AFileName);

private:
    void ThreadCommand(TComCommandCode ACommand, int32_t ARetCode);
    void ThreadError(TKLogType ACode, const std::string& AText);
    void ThreadProgress(const std::string& AID, TProgressEventType ACode, int AValue, const std::string& AText);
    void ItemUpdate(int AIndex);
    void CheckFirmwareType();
    void RegulatorReadDone();
    // Shows the end of a checked write, or asks for the restart it still needs.
    void CheckResult(const TCheckResult& AResult);

    // IWriteSequenceHost
    bool QueueCommand(TComCommandCode ACommand, const TComVarData& AVarData, uint32_t AAddress,
                      const TDynBytes& AData) override;
    void FillWriteCollection() override;
    void ProgressStart(const std::string& AID, int ASteps, const std::string& AText) override;
    void ProgressAdvance(const std::string& AID) override;
    void ProgressStop(const std::string& AID) override;
    void Pause(int AMilliseconds) override;
    void WriteFinished(bool ASuccess, const std::string& AMessage) override;

    ISessionView& FView;
    TComThread* FThread = nullptr; // owned by the thread registry
    int FRCIndex = -1;
    int FWCIndex = -1;
    std::unique_ptr<TProject> FProject;
    std::unique_ptr<TDataItemList> FItems;
    TFirmwareGate FGate;
    std::unique_ptr<TWriteSequence> FWrite;
    std::unique_ptr<TMeasurementFeed> FFeed;
    std::unique_ptr<TMeasurementHistory> FHistory;
    std::unique_ptr<TTrendSummary> FSummary;
    std::unique_ptr<TCsvRecorder> FRecorder;
    uint64_t FHistoryRevision = 0;
    bool FWasConnected = false;
    std::vector<TComCollectionItem> FBlocks; // reused by Poll
    TComCollectionItem FNewest;             // reused by Poll
    bool FDisconnectQueued = false;
    TRegulatorCopy FRegulator;
    TCheckedWrite FChecked;
    std::string FBackupFolder = BackupFolder(); // where StartUp's settings folder keeps backups
    TTrendSettings FTrendSettings;
    std::string FLastWriteState;
    TFormState FForm;
    bool FKeepForm = false;    // the connect read goes to RegulatorConfig() only
    bool FFormReading = false; // the read under way also fills the form
};
