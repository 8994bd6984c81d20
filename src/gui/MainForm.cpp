// The main window's lifecycle, actions and their enable rules, the polling tick, the connection
// indicator and what the session reports.
#include "MainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeySequence>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "AppTexts.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "ConfigDefaults.h"
#include "DisplayRules.h"
#include "ConfigFields.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "DlgProtoLumen.h"
#include "DoctorForm.h"
#include "DoctorRun.h"
#include "DynLib.h"
#include "ExpertForm.h"
#include "Folders.h"
#include "ProgramFiles.h"
#include "FormatSettings.h"
#include "GuiText.h"
#include "LanguageTarget.h"
#include "LinkStatusBar.h"
#include "LogForm.h"
#include "MessageBox.h"
#include "ProgramSettings.h"
#include "ProgramInfo.h"
#include "ProgressForm.h"
#include "BackupForm.h"
#include "WritePreviewForm.h"
#include "ProtoLumen.h"
#include "ToolkitTexts.h"
#include "TrendView.h"
#include "VariableMap.h"
#include "WidgetLanguageTarget.h"

namespace {
// Shown after the program title in the caption.
constexpr const char* MakerNotice = "Kestrova regulation tools";

void SetBackground(QWidget* AWidget, const QColor& AColour) {
    QPalette palette = AWidget->palette();
    if (palette.color(QPalette::Window) == AColour)
        return; // the tick asks every time; a new palette repaints
    palette.setColor(QPalette::Window, AColour);
    AWidget->setPalette(palette);
}
} // namespace

TMainForm::TMainForm(TMainFormSetup ASetup)
    : FSetup(std::move(ASetup)) {
    // The program's other windows, in the order the program makes them; the expert dialog's
    // controls are bound with the main window's.
    FLogForm = std::make_unique<TLogForm>();
    FProtoForm = std::make_unique<TProtoLumenForm>();
    InstallProtoLumenEditor(*FProtoForm);
    FExpertForm = std::make_unique<TExpertForm>();
    FProgressForm = std::make_unique<TProgressForm>();
    FormCreate();
    FExpertForm->SetUpdateAction(FACFWUpdate);
    connect(Ctl<QPushButton>("BuLog"), &QPushButton::clicked, this, [this] {
        FLogForm->show();
        FLogForm->raise();
    });
    connect(Ctl<QPushButton>("BUExpert"), &QPushButton::clicked, this, [this] {
        FExpertForm->show();
        FExpertForm->raise();
    });
    connect(Ctl<QPushButton>("BUDiagnose"), &QPushButton::clicked, this, [this] { BUDiagnoseClick(); });
    UpdateActions();
}

TMainForm::~TMainForm() {
    FTIMain->stop();
    // Waits for a running doctor while the drivers it uses are still there.
    FDoctorForm.reset();
    // Stops and frees the thread.
    FSession.reset();
    SetProtoLumenEditor(nullptr);
}

void TMainForm::FormCreate() {
    setObjectName("MainForm");
    // A close box and a minimise button: the program may sit in the background while it works.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    BuildControls();
    resize(970, 750);

    FSession = std::make_unique<TProgramSession>(
        *this, FSetup.DriverPath.empty() ? TProgramSession::DefaultDriverPath() : FSetup.DriverPath);
    // The serial-port driver beside the program comes second; a driver named by the caller
    // stands alone.
    if (FSetup.DriverPath.empty())
        ComThreads().Drivers().AddByPath(LibFileName("serialdrv"));
    BuildBindings();
    ConnectEditing();
    BuildTrend();
    ShowFormState();

    FTIMain = new QTimer(this);
    FTIMain->setObjectName("TIMain");
    connect(FTIMain, &QTimer::timeout, this, [this] { TIMainTimer(); });
    FTIMain->start(TProgramSession::PollIntervalMs);
    ShowLiveState();
    connect(Ctl<QPushButton>("BUSetDefaults"), &QPushButton::clicked, this, [this] { BUSetDefaultsClick(); });
    connect(Ctl<QPushButton>("BUClose"), &QPushButton::clicked, this, [this] { BUCloseClick(); });
    ShowConnectionState();
}

const TSettingsPaths& TMainForm::Paths() {
    if (FSetup.SettingsFile.empty())
        return SettingsPaths();
    FOwnPaths.SettingsFile = FSetup.SettingsFile;
    FOwnPaths.SettingsFolder = FolderOf(FSetup.SettingsFile);
    FOwnPaths.DataFolder = FSetup.DataFolder.empty() ? FolderOf(FSetup.SettingsFile) : FSetup.DataFolder;
    return FOwnPaths;
}

void TMainForm::StartUp() {
    if (!FStartUp)
        return;
    FStartUp = false;
    TWidgetLanguageTarget target(*this, *FExpertForm, *FLogForm);
    std::string folder = FSetup.LanguageFolder.empty() ? LanguageFolder() : FSetup.LanguageFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += PathDelim();
    const int primary = FSetup.PrimaryLanguage >= 0 ? FSetup.PrimaryLanguage : SystemPrimaryLanguage();
    const TStartUpState state = FSession->StartUp(target, folder, primary, Paths());
    FLanguage = state.Language;
    UseToolkitTexts(LanguageLocaleName(FLanguage));
    FOpenFolder = state.Settings.OpenFolder;
    FSaveFolder = state.Settings.SaveFolder;
    FillDriverSelector();
    ShowAllItems();
    FSession->SettleForm(foDefaults, FormFields());
    // The language and the driver settings are loaded now.
    FStatusBar->Invalidate();
    Ctl<QPushButton>("BUDiagnose")->setToolTip(QStr(MsgDoctorHint.Get()));
    if (state.DriverMissing) {
        for (const std::string& error : state.Errors)
            FLogForm->AddMessage(lgError, error);
        ErrorDlg(this, state.DriverMessage);
        close();
        if (OnTerminate)
            OnTerminate();
        return;
    }
    if (!FSetup.Args.empty() && QFileInfo(QStr(FSetup.Args.front())).isFile())
        LoadConfiguration(FSetup.Args.front());
    show();
    // A broken settings or language file is reported once; start-up goes on with what it gave.
    // The log opens after the main window, so it stands in front of it.
    for (const std::string& error : state.Errors)
        FLogForm->AddMessage(lgError, error);
    // Sizes are final only once the widgets are shown with their style and fonts.
    QTimer::singleShot(0, this, [this] {
        FitToContent();
        RestoreTrend();
    });
    FLoaded = true;
    Idle();
}

void TMainForm::Idle() {
    const bool selectable = PhasesSelectable(Ctl<QComboBox>("CoBRegSetup")->currentIndex());
    for (int n = 1; n <= MapOutputCount; ++n)
        BoundControl(OutputItemIndex(okPhase, n))->setEnabled(selectable);
}

// ---- Actions and their enable rules ----

void TMainForm::UpdateActions() {
    // The doctor holds the port and uses the chosen driver's settings until it is done.
    const bool diagnosing = FDoctorForm && FDoctorForm->Busy();
    FACConnect->setEnabled(FSession->CanConnect() && !diagnosing);
    FACDisconnect->setEnabled(FSession->CanDisconnect());
    FACConfig->setEnabled(FSession->CanConnect() && !diagnosing);
    FCoBDriver->setEnabled(FSession->CanConnect() && !diagnosing);
    Ctl<QPushButton>("BUDiagnose")->setEnabled(diagnosing || CanDiagnose(FSession->ConnectionStatus()));
    FACRead->setEnabled(FSession->CanRead());
    FACWrite->setEnabled(FSession->CanWrite());
    FACRestore->setEnabled(!FSession->Writing());
    for (QAction* test : FACTest)
        test->setEnabled(FSession->CanTest());
    FACFWUpdate->setEnabled(FSession->ConnectionStatus() == csConnected);
    FACOpen->setEnabled(true);
    FACSave->setEnabled(true);
}

void TMainForm::ACConnectExecute() {
    // A file's configuration or unwritten edits are not replaced unasked.
    bool keepForm = false;
    FSession->UpdateForm(FormFields());
    if (FSession->Form().AskOnConnect()) {
        switch (MessageDlg(this, MsgQstKeepForm.Get(), miQuestion, mbYes | mbNo | mbCancel, mbYes,
                           {{mbYes, MsgBtnKeepForm.Get()}, {mbNo, MsgBtnShowRegulator.Get()}})) {
        case mbYes: keepForm = true; break;
        case mbNo: break;
        default: return;
        }
    }
    FSession->Connect(keepForm);
}

void TMainForm::ACDisconnectExecute() { FSession->Disconnect(); }

void TMainForm::ACReadExecute() { FSession->Read(); }

void TMainForm::ACConfigExecute() {
    TPluginList& drivers = ComThreads().Drivers();
    if (drivers.Count() == 0)
        return;
    const int current = drivers.ItemIndex() >= 0 ? drivers.ItemIndex() : 0;
    if (drivers.Item(current)->PropConfig(0, static_cast<uint32_t>(winId()))) {
        FSession->Reopen();
        FStatusBar->Invalidate();
    }
}

void TMainForm::BUDiagnoseClick() {
    if (!FDoctorForm)
        FDoctorForm = std::make_unique<TDoctorForm>(
            [this] { return FSession->CanConnect(); },
            [] { return ProgramDoctorSetup(ComThreads().Drivers(), ComThreads().Drivers().ItemIndex()); }, this);
    const bool busy = FDoctorForm->Busy();
    if (!busy && !CanDiagnose(FSession->ConnectionStatus()))
        return;
    // The doctor opens the port itself; a connection that gets no answer lets go of it first.
    if (!busy && !FSession->CanConnect())
        FSession->Disconnect();
    FDoctorForm->Begin();
    UpdateActions();
}

void TMainForm::FillDriverSelector() {
    const TPluginList& drivers = ComThreads().Drivers();
    FCoBDriver->clear();
    for (int i = 0; i < drivers.Count(); ++i)
        FCoBDriver->addItem(QString::fromStdString(drivers.Item(i)->Description()));
    FCoBDriver->setCurrentIndex(drivers.ItemIndex());
}

void TMainForm::CoBDriverChange(int AIndex) { SelectDriver(ComThreads().Drivers(), AIndex, FSession->Thread()); }

// ---- The polling tick ----

void TMainForm::BuildTrend() {
    // Below the form; Ctrl+T shows and hides it, Ctrl+R starts and stops a record.
    auto* dock = FTrendDock = new QDockWidget(QStr(MsgTrendTitle.Get()), this);
    dock->setObjectName("DKTrend");
    FTrend = new TTrendView(*FSession, dock);
    FTrend->SaveFolder = [this] { return QStr(FSaveFolder); };
    dock->setWidget(FTrend);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();
    QAction* show = dock->toggleViewAction();
    show->setObjectName("ACTrend");
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The window, not the dock, decides how the panel opens (taller window, the height of before).
    disconnect(show, nullptr, dock, nullptr);
    connect(show, &QAction::triggered, this, [this](bool AShown) { ShowTrend(AShown); });
    addAction(show);
    auto* record = new QAction(this);
    record->setObjectName("ACRecord");
    record->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(record, &QAction::triggered, this, [this] { FTrend->ToggleRecord(QStr(FSaveFolder)); });
    addAction(record);
}

void TMainForm::ShowTrend(bool AShown) {
    TTrendSettings& settings = FSession->TrendSettings();
    if (AShown == FTrendDock->isVisible())
        return;
    if (!AShown) {
        settings.Height = FTrendDock->height();
        FTrendDock->hide();
        if (!isMaximized() && !isFullScreen())
            FitToContent(false);
        return;
    }
    const int panel = settings.Height > 0 ? settings.Height : FTrendDock->sizeHint().height();
    // The form alone caps the window's height (see FitToContent); the panel comes on top.
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (!isMaximized() && !isFullScreen()) {
        // As tall as the panel asks within the screen, moved up where the bottom would leave it.
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, width(), height() + panel);
        const int frame = frameGeometry().height() - height();
        resize(width(), std::max(height(), std::min(height() + panel, available.height() - frame)));
        const int over = frameGeometry().top() + height() + frame - 1 - available.bottom();
        if (over > 0)
            move(x(), std::max(available.top(), y() - over));
    }
    FTrendDock->show();
    resizeDocks({FTrendDock}, {panel}, Qt::Vertical);
}

void TMainForm::RestoreTrend() {
    FTrend->ApplySettings(FSession->TrendSettings());
    if (FSession->TrendSettings().Shown)
        ShowTrend(true);
}

void TMainForm::KeepTrend() {
    TTrendSettings& settings = FSession->TrendSettings();
    FTrend->KeepSettings(settings);
    settings.Shown = FTrendDock->isVisible();
    if (settings.Shown)
        settings.Height = FTrendDock->height();
}

void TMainForm::TIMainTimer() {
    FSession->Poll();
    FTrend->Tick();
    FStatusBar->Tick(FSession->Thread());
    ShowConnectionState();
    ShowLiveState();
    ShowWriteState();
    ShowFormState();
    UpdateActions();
    if (FLoaded)
        Idle();
}

void TMainForm::ShowWriteState() {
    auto* label = Ctl<QLabel>("LBWriteState");
    const QString text = QStr(FSession->LastWriteState());
    if (label->text() == text)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
    // The window grows by the message instead of scrolling it out of sight.
    QTimer::singleShot(0, this, [this] { FitToContent(false); });
}

void TMainForm::ShowFormState() {
    if (FFormCheckDue) {
        FFormCheckDue = false;
        FSession->UpdateForm(FormFields());
    }
    const bool modified = FSession->Form().Modified();
    if (FTitleShown == static_cast<int>(modified))
        return;
    FTitleShown = modified;
    setWindowTitle(QStr(MarkedTitle(ProgramTitle() + ", " + MakerNotice, modified)));
}

void TMainForm::ShowConnectionState() {
    auto* text = Ctl<QLabel>("PNConnText");
    auto* run = Ctl<QLabel>("PNConnRun");
    const TConnectionLook look = ConnectionLook(FSession->ConnectionStatus());
    const QColor colour = look.RGB ? QColor::fromRgb(look.RGB) : palette().color(QPalette::Button);
    text->setText(QStr(look.Text));
    SetBackground(text, colour);
    SetBackground(run, colour);
    if (!look.Spinning) {
        FConnRun = 0;
        if (!run->text().isEmpty())
            run->clear();
        return;
    }
    const uint32_t turns = FSession->Thread().ConnRun();
    if (turns != FOldConnRun) {
        FOldConnRun = turns;
        run->setText(QString(QChar::fromLatin1(SpinnerChars[FConnRun % 4])));
        FConnRun = (FConnRun + 1) % 4;
    }
}

// ---- What the session reports ----

void TMainForm::ShowMessage(TMessageKind AKind, const std::string& AText) {
    // The message may stay up a while: what the window shows behind it must be current.
    ShowConnectionState();
    UpdateActions();
    if (AKind == mkError)
        ErrorDlg(this, AText);
    else
        MessageDlg(this, AText, miInformation, mbOK);
}

void TMainForm::LogMessage(TKLogType ACode, const std::string& AText) { FLogForm->AddMessage(ACode, AText); }

void TMainForm::ProgressStart(const std::string& AID, int ASteps, const std::string& AText) {
    FProgressForm->Start(AID, true, ASteps, AText);
}

void TMainForm::ProgressAdvance(const std::string& AID, int APosition) { FProgressForm->Advance(AID, APosition); }

void TMainForm::ProgressStop(const std::string& AID) { FProgressForm->Stop(AID); }

void TMainForm::Pause(int AMilliseconds) { QThread::msleep(static_cast<unsigned long>(AMilliseconds)); }

void TMainForm::CommandCompleted(TComCommandCode ACommand, int32_t ARetCode) {
    UpdateActions();
    if (OnCommand)
        OnCommand(ACommand, ARetCode);
}

// ---- Writing, defaults, output tests ----

bool TMainForm::CheckPriorities() const { return ::CheckPriorities(FormFields()); }

void TMainForm::FormToItems() {
    ::FormToItems(FormFields(), DataItems(), LocalTimeOfDay(), DefaultFormatSettings().TimeSeparator);
}

void TMainForm::ACWriteExecute() {
    // Priorities that cannot be written are said at once, before anything is read or previewed.
    if (!FSession->PrioritiesWritable(FormFields()))
        return;
    // The preview's left side is the regulator's configuration: read it first when there is none.
    if (!FSession->RegulatorConfig()) {
        FWriteAfterRead = true;
        FSession->ReadRegulator();
        return;
    }
    const char separator = DefaultFormatSettings().TimeSeparator;
    const TConfigFields fields = FormFields();
    const auto changes = FSession->WriteChanges(fields, LocalTimeOfDay(), separator);
    if (FSession->NothingToWrite(changes)) {
        MessageDlg(this, MsgInfNothingToWrite.Get(), miInformation, mbOK);
        return;
    }
    TWritePreviewForm preview(changes, FSession->LastWriteState(), this);
    if (preview.exec() != QDialog::Accepted)
        return;
    FSession->WriteChecked(fields, preview.VerifyStored(), LocalTimeOfDay(), separator);
    UpdateActions();
}

void TMainForm::ACRestoreExecute() {
    const std::vector<TBackupEntry> backups = FSession->BackupList();
    if (backups.empty()) {
        MessageDlg(this, FormatMsg(MsgBackupsNone.Get(), FSession->BackupFolderName()), miInformation, mbOK);
        return;
    }
    TBackupForm dialog(backups, this);
    if (dialog.exec() != QDialog::Accepted || dialog.FileName().empty())
        return;
    if (!LoadConfiguration(dialog.FileName(), false))
        return;
    // The same way back as any write: preview, backup, verification.
    if (FSession->CanWrite())
        ACWriteExecute();
}

void TMainForm::RegulatorRead() {
    if (!FWriteAfterRead)
        return;
    FWriteAfterRead = false;
    // Not from inside the polling step that completed the read.
    QTimer::singleShot(0, this, [this] {
        if (FSession->CanWrite())
            ACWriteExecute();
    });
}

void TMainForm::SetDefaults() {
    FormEdited();
    ::SetDefaults(DataItems());
    // Every field the defaults set shows its default, also where the item held it already.
    for (int i = 0; i < DataItems().Count(); ++i)
        if (HasDefault(DataItems().Items(i)->Title()))
            ItemUpdate(i);
}

void TMainForm::BUSetDefaultsClick() {
    if (MessageDlg(this, MsgQuerySetDefaults.Get(), miQuestion, mbYes | mbNo, mbYes) == mbYes)
        SetDefaults();
}

void TMainForm::BUTestClick(int AOutput) {
    if (FUpdating)
        return;
    auto* button = qobject_cast<QAbstractButton*>(BoundControl(OutputItemIndex(okTest, AOutput)));
    FSession->TestOutput(AOutput, button->isChecked());
    button->setChecked(!button->isChecked());
}

// ---- Leaving ----

void TMainForm::BUCloseClick() {
    FLanguage = FExpertForm->Language();
    close();
}

void TMainForm::FitToContent(bool ACentre) {
    // Open large enough for the whole form and never larger, within the screen (a smaller screen
    // scrolls), centred on it.
    auto* scroll = qobject_cast<QScrollArea*>(centralWidget());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!scroll || !scroll->widget() || !screen)
        return;
    const int frame = 2 * scroll->frameWidth();
    QSize form = scroll->widget()->minimumSizeHint().expandedTo(scroll->widget()->sizeHint()) + QSize(frame, frame);
    // The status bar below the form.
    form.rheight() += FStatusBar->sizeHint().height();
    // The trend panel below that, when shown: its height on top, and no cap on a taller window.
    const bool trend = FTrendDock && FTrendDock->isVisible();
    if (trend)
        form.rheight() += FTrendDock->height();
    setMaximumSize(trend ? QSize(form.width(), QWIDGETSIZE_MAX) : form);
    const QRect available = screen->availableGeometry();
    resize(form.boundedTo(available.size()));
    if (!ACentre)
        return;
    QRect outer = frameGeometry();
    outer.moveCenter(available.center());
    move(std::max(outer.left(), available.left()), std::max(outer.top(), available.top()));
}

void TMainForm::changeEvent(QEvent* AEvent) {
    QMainWindow::changeEvent(AEvent);
    if (AEvent->type() == QEvent::WindowStateChange)
        FollowShown(isVisible() && !isMinimized());
}

void TMainForm::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    FollowShown(!isMinimized());
}

void TMainForm::hideEvent(QHideEvent* AEvent) {
    QMainWindow::hideEvent(AEvent);
    FollowShown(false);
}

void TMainForm::FollowShown(bool AShown) {
    if (FSession)
        FSession->SetShown(AShown);
    // Unseen, the values come once a second; the tick need not look more often.
    if (FTIMain)
        FTIMain->setInterval(AShown ? TProgramSession::PollIntervalMs : TProgramSession::HiddenRefreshMs);
}

void TMainForm::closeEvent(QCloseEvent* AEvent) {
    if (FLoaded) {
        FSession->UpdateForm(FormFields());
        const bool discard = FSession->Form().AskOnExit();
        if (MessageDlg(this, (discard ? MsgQueryDiscardChanges : MsgQueryExit).Get(), miQuestion, mbYes | mbNo,
                       discard ? mbNo : mbYes) != mbYes) {
            AEvent->ignore();
            return;
        }
        KeepTrend();
        SaveProgramSettings();
    }
    AEvent->accept();
    FLogForm->hide();
    FExpertForm->hide();
    FProgressForm->hide();
    if (FDoctorForm)
        FDoctorForm->hide();
}
