#pragma once
// TMainForm: the program's main window over the program session (thread, items, write sequence,
// firmware gate — shared with the command-line front end). It owns the session and the program's
// other windows, polls every 50 ms, shows item values, applies the editing rules and runs the
// file dialogs, settings, language and the firmware update.
//
// Threads: everything runs on the user-interface thread; the communication thread's events
// arrive here as synchronised calls.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ComTypes.h"
#include "FieldExit.h"
#include "ProgramSession.h"
#include "Types.h"
#include "ValuePainter.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TTrendView;
class TValueView;
class TDoctorForm;
class TLinkStatusBar;
class QDockWidget;
class TComThread;
class TDataItem;
class TDataItemList;
class TExpertForm;
class TLogForm;
class TProgressForm;
class TProject;
class TProtoLumenForm;
struct TConfigFields;

// Where the window finds its driver, settings and language files; the defaults are the
// program's, tests point them elsewhere.
struct TMainFormSetup {
    std::vector<std::string> Args; // command-line arguments that are not options
    std::string DriverPath;        // empty: the driver plug-in beside the program
    std::string SettingsFile;      // empty: the settings file in the user's documents folder
    std::string DataFolder;        // empty: the data folder beside that settings file
    std::string LanguageFolder;    // empty: the installed language files (ProgramFiles.h)
    int PrimaryLanguage = -1;      // -1: the user's
};

// A control bound to an item of the variable map: the widget, how it paints the item's view, and
// the free-text rule applied when it is left.
struct TItemBinding {
    QWidget* Widget = nullptr;
    TValuePainter Paint;
    TFieldKind Field = fkNone;
};

class TMainForm : public QMainWindow, public ISessionView {
public:
    explicit TMainForm(TMainFormSetup ASetup = {});
    ~TMainForm() override;

    // The first idle moment: settings, language, defaults, then either the missing-driver
    // message (and the end of the program) or the command-line file and the window shown.
    void StartUp();
    bool StartingUp() const { return FStartUp; }
    bool Loaded() const { return FLoaded; }
    // Called when start-up could not find a driver and the program must end.
    std::function<void()> OnTerminate;

    // Answers the open and save dialogs in place of the user (tests): ASave, the filter text and
    // the start folder in, the chosen file out (empty = cancelled).
    using TFileDialogHook = std::function<std::string(bool ASave, const std::string& AFilter, const std::string& AFolder)>;
    void SetFileDialogHook(TFileDialogHook AHook) { FFileDialogHook = std::move(AHook); }

    // Actions.
    void ACConnectExecute();
    void ACDisconnectExecute();
    void ACReadExecute();
    void ACWriteExecute();
    // The backups dialog; the chosen backup goes into the form and, when connected, to the
    // write preview.
    void ACRestoreExecute();
    void ACConfigExecute();
    void ACOpenExecute();
    void ACSaveExecute();
    void BUSetDefaultsClick();
    void BUTestClick(int AOutput);
    void BUCloseClick();
    // The connection doctor: lets go of the port (disconnects) and runs it, showing its findings.
    void BUDiagnoseClick();
    void UpdateFirmware();

    // What the session reports (ISessionView).
    void ShowMessage(TMessageKind AKind, const std::string& AText) override;
    void LogMessage(TKLogType ACode, const std::string& AText) override;
    void ProgressStart(const std::string& AID, int ASteps, const std::string& AText) override;
    void ProgressAdvance(const std::string& AID, int APosition) override;
    void ProgressStop(const std::string& AID) override;
    void ItemUpdated(int AIndex) override { ItemUpdate(AIndex); }
    void CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) override;
    void Pause(int AMilliseconds) override;
    void RegulatorRead() override;
    // Observes every completed command after the window reacted to it.
    std::function<void(TComCommandCode ACommand, int32_t ARetCode)> OnCommand;

    // The 50 ms tick: fetch polled data, show the connection, re-evaluate the enable rules.
    void TIMainTimer();
    // The trend panel in a dock below the form, hidden until asked for.
    void BuildTrend();
    TTrendView& Trend() const { return *FTrend; }
    // Shows or hides the trend panel; shown, the window grows by its height (within the screen).
    void ShowTrend(bool AShown);
    // The panel as the settings say (start-up) and as the user left it (exit).
    void RestoreTrend();
    void KeepTrend();
    void ItemUpdate(int AIndex);
    void SetDefaults();
    bool CheckPriorities() const;
    void FormToItems();
    TConfigFields FormFields() const;
    // ATell: say that it was loaded (a restored backup goes straight on to the preview).
    bool LoadConfiguration(const std::string& AFileName, bool ATell = true);
    void SaveConfiguration(const std::string& AFileName);

    const std::string& Language() const { return FLanguage; }
    void SetLanguage(const std::string& AValue) { FLanguage = AValue; }
    bool RWEnabled() const { return FSession->Gate().ReadEnabled(); }
    bool WEnabled() const { return FSession->Gate().WriteEnabled(); }
    bool Writing() const { return FSession->Writing(); }

    TComThread* Thread() const { return &FSession->Thread(); }
    const TProgramSession& Session() const { return *FSession; }
    TDataItemList& DataItems() const { return FSession->Items(); }
    TLogForm& LogForm() const { return *FLogForm; }
    TExpertForm& ExpertForm() const { return *FExpertForm; }
    TProgressForm& ProgressForm() const { return *FProgressForm; }
    // The control bound to map item AIndex (the value view for a value shown in a cell of it);
    // nullptr for none.
    QWidget* BoundControl(int AIndex) const;
    // The measured and other read-only live values, painted in one view.
    TValueView& Values() const { return *FValues; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    // Minimised, hidden or shown again: the session's refresh follows what the user can see.
    void changeEvent(QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    // The session's refresh and the tick follow whether the user can see the window.
    void FollowShown(bool AShown);

private:
    void FormCreate();
    // ACentre: also centre the window on the screen (at start-up).
    void FitToContent(bool ACentre = true);
    void BuildControls();
    QWidget* BuildConnection();
    // The driver selector lists the loaded drivers by description and shows the current one.
    void FillDriverSelector();
    // The chosen driver becomes the registry's current one and the thread's driver.
    void CoBDriverChange(int AIndex);
    QWidget* BuildInputs();
    QWidget* BuildErrors();
    QWidget* BuildMeasurements();
    QWidget* BuildOutputs();
    QWidget* BuildBottomRow();
    QAction* AddAction(const char* AName, const QKeySequence& AShortcut, std::function<void()> AExecute);
    void UpdateActions();
    void ShowConnectionState();
    // The regulator's state after a write that was not confirmed, shown until it no longer holds.
    void ShowWriteState();
    // The form's unsaved work: re-evaluated after edits, shown in the title.
    void ShowFormState();
    void FormEdited() { FFormCheckDue = true; }
    void Idle();

    // The binding table: one entry per map item, walked by one loop for showing and one for
    // editing; every rule comes from ItemView, NormalizeField and the output actions.
    void BuildBindings();
    void ConnectEditing();
    void ShowItem(int AIndex);
    // Every item into its control, whether or not it changed (at start-up).
    void ShowAllItems();
    void FieldExit(int AIndex);
    // Greys the measured values while they are not current.
    void ShowLiveState();
    QWidget* Control(TLangForm AForm, const std::string& AName) const;
    // The value view's cell named AName; -1 for none.
    int ValueCell(TLangForm AForm, const std::string& AName) const;

    // A control of this window by name; none when it has no such control of that kind.
    template <typename T> T* Ctl(const std::string& AName) const;
    const TSettingsPaths& Paths();
    void SaveProgramSettings();
    std::string FileDialog(bool ASave, const std::string& AFilter, const std::string& AExt);

    TMainFormSetup FSetup;
    bool FStartUp = true;
    bool FLoaded = false;
    bool FWriteAfterRead = false; // Write waits for the configuration it asked the regulator for
    bool FUpdating = false;
    bool FFormCheckDue = false; // an edit since the form's state was last evaluated
    int FTitleShown = -1;       // the modified mark the title shows (-1: none yet)
    std::unique_ptr<TProgramSession> FSession;
    TSettingsPaths FOwnPaths; // the settings paths a test gave
    uint32_t FOldConnRun = 0;
    int32_t FConnRun = 0;
    std::string FLanguage;

    // Dialog folders: where the dialogs start, and the folders of the files chosen in this run.
    std::string FOpenFolder;
    std::string FSaveFolder;
    std::string FChosenOpenFolder;
    std::string FChosenSaveFolder;
    TFileDialogHook FFileDialogHook;

    std::unique_ptr<TLogForm> FLogForm;
    std::unique_ptr<TProtoLumenForm> FProtoForm;
    std::unique_ptr<TExpertForm> FExpertForm;
    std::unique_ptr<TProgressForm> FProgressForm;
    QTimer* FTIMain = nullptr;
    TTrendView* FTrend = nullptr; // in its dock, owned by the window
    TLinkStatusBar* FStatusBar = nullptr; // owned by the window
    std::unique_ptr<TDoctorForm> FDoctorForm; // made when first asked for
    QDockWidget* FTrendDock = nullptr;

    std::unordered_map<std::string, QWidget*> FControls; // by objectName, filled once built
    std::vector<TItemBinding> FBindings; // by map index
    std::vector<QWidget*> FLiveControls;
    std::vector<int> FLiveCells; // of FValues
    TValueView* FValues = nullptr; // in the layout, owned by the window
    bool FLive = true; // as the controls are built
    std::array<QAction*, 4> FACTest{};
    QAction* FACConnect = nullptr;
    QAction* FACDisconnect = nullptr;
    QAction* FACConfig = nullptr;
    QComboBox* FCoBDriver = nullptr;
    QAction* FACRead = nullptr;
    QAction* FACWrite = nullptr;
    QAction* FACRestore = nullptr;
    QAction* FACOpen = nullptr;
    QAction* FACSave = nullptr;
    QAction* FACFWUpdate = nullptr;
};

template <typename T> T* TMainForm::Ctl(const std::string& AName) const {
    const auto it = FControls.find(AName);
    return it == FControls.end() ? nullptr : qobject_cast<T*>(it->second);
}
