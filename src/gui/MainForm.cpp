// The main window's lifecycle, connection, polling tick, thread events and the configuration
// write.
#include "MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "AppTexts.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "ConfigDefaults.h"
#include "ConfigFields.h"
#include "DataItemList.h"
#include "DlgProtoLumen.h"
#include "DynLib.h"
#include "ExpertForm.h"
#include "FormatSettings.h"
#include "GuiText.h"
#include "LedPictures.h"
#include "LogForm.h"
#include "MessageBox.h"
#include "Priorities.h"
#include "ProgramInfo.h"
#include "ProgressForm.h"
#include "ProtoLumen.h"
#include "Project.h"
#include "VariableMap.h"

namespace {
// Everything the window asks of the regulator's firmware.
constexpr const char* ExpectedFirmwareCode = "GVNORM";
constexpr int MaxCollectionSize = 64;
constexpr int TickMs = 50;
// Shown after the program title in the caption.
constexpr const char* MakerNotice = "Kestrova regulation tools";

struct TConnState {
    TComConnectionStatus Status;
    TMessageText* Text;
    QColor Colour;
    bool Spin;
};
const TConnState ConnStates[] = {
    {csConnecting, &MsgInfConnecting, QColor(255, 255, 0), true},
    {csConnected, &MsgInfConnected, QColor(0, 255, 0), true},
    {csDisconnecting, &MsgInfDisconnecting, QColor(255, 255, 0), true},
    {csDisconnected, &MsgInfDisconnected, QColor(255, 0, 0), false},
    {csNoResponse, &MsgInfNoResponse, QColor(255, 255, 0), true},
};
const char SpinnerChars[] = {'-', '\\', '|', '/'};

void SetBackground(QWidget* AWidget, const QColor& AColour) {
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, AColour);
    AWidget->setPalette(palette);
}
} // namespace

TMainForm::TMainForm(TMainFormSetup ASetup)
    : FSetup(std::move(ASetup)) {
    FormCreate();
    // The program's other windows, in the order the program makes them.
    FLogForm = std::make_unique<TLogForm>();
    FProtoForm = std::make_unique<TProtoLumenForm>();
    InstallProtoLumenEditor(*FProtoForm);
    FExpertForm = std::make_unique<TExpertForm>();
    FExpertForm->SetUpdateAction(FACFWUpdate);
    FProgressForm = std::make_unique<TProgressForm>();
    connect(Ctl<QPushButton>("BuLog"), &QPushButton::clicked, this, [this] {
        FLogForm->show();
        FLogForm->raise();
    });
    connect(Ctl<QPushButton>("BUExpert"), &QPushButton::clicked, this, [this] {
        FExpertForm->show();
        FExpertForm->raise();
    });
    UpdateActions();
}

TMainForm::~TMainForm() {
    FTIMain->stop();
    FDataItems.reset();
    // Detaching the thread stops and frees it.
    FProject.reset();
    SetProtoLumenEditor(nullptr);
}

void TMainForm::FormCreate() {
    setObjectName("MainForm");
    setWindowTitle(QStr(ProgramTitle() + ", " + MakerNotice));
    FImLEDOff = LedPicture(false);
    FImLEDOn = LedPicture(true);
    BuildControls();
    ConnectEditing();
    resize(970, 750);

    TComThreads& registry = ComThreads();
    registry.Drivers().AddByPath(FSetup.DriverPath.empty() ? LibFileName("ferrolink") : FSetup.DriverPath);
    FThread = registry.AddThread("", "", "", "");
    FThread->SetOnCommand([this](TComThread* s, TComCommandCode c, int32_t r) { ThreadCommand(s, c, r); });
    FThread->SetOnError([this](TKLogType c, const std::string& t) { ThreadError(c, t); });
    FThread->SetOnProgress(
        [this](const std::string& id, TProgressEventType c, int v, const std::string& t) { ThreadProgress(id, c, v, t); });
    FThread->SetOptions({});
    FThread->SetExpectedFirmwareCode(ExpectedFirmwareCode);
    FThread->SetMaxCollectionSize(MaxCollectionSize);
    FRCIndex = FThread->ReadCollectionAdd(cmRead);
    FWCIndex = FThread->WriteCollectionAdd(cmWrite);
    FWriteSequence = std::make_unique<TWriteSequence>(*this, static_cast<uint32_t>(FWCIndex));

    FProject = std::make_unique<TProject>(nullptr);
    FProject->SetComThread(FThread);
    FDataItems = std::make_unique<TDataItemList>();
    FDataItems->SetProject(FProject.get());
    FDataItems->SetReadCollectionID(FThread->ReadCollectionID(FRCIndex));
    FDataItems->SetWriteCollectionID(FThread->WriteCollectionID(FWCIndex));
    BuildVariableMap(*FDataItems);
    for (int i = 0; i < FDataItems->Count(); ++i)
        FDataItems->Items(i)->SetForceUpdate(true);
    FDataItems->OnItemUpdate = [this](TDataItemList*, int AIndex, bool, bool, bool) { ItemUpdate(AIndex); };

    FTIMain = new QTimer(this);
    FTIMain->setObjectName("TIMain");
    connect(FTIMain, &QTimer::timeout, this, [this] { TIMainTimer(); });
    FTIMain->start(TickMs);
    connect(Ctl<QPushButton>("BUSetDefaults"), &QPushButton::clicked, this, [this] { BUSetDefaultsClick(); });
    connect(Ctl<QPushButton>("BUClose"), &QPushButton::clicked, this, [this] { BUCloseClick(); });
    ShowConnectionState();
}

void TMainForm::StartUp() {
    if (!FStartUp)
        return;
    FStartUp = false;
    LoadProgramSettings();
    LoadLanguage();
    SetDefaults();
    if (ComThreads().Drivers().Count() == 0) {
        ErrorDlg(this, FormatMsg(MsgErrDriver.Get(), FDriverPath));
        close();
        if (OnTerminate)
            OnTerminate();
        return;
    }
    if (!FSetup.Args.empty() && QFileInfo::exists(QStr(FSetup.Args.front())) &&
        QFileInfo(QStr(FSetup.Args.front())).isFile())
        LoadConfiguration(FSetup.Args.front());
    show();
    FLoaded = true;
    Idle();
}

void TMainForm::Idle() {
    const bool perPhase = Ctl<QComboBox>("CoBRegSetup")->currentIndex() == 0;
    for (const TOutputColumn& c : FOutputs)
        c.CoBPhase->setEnabled(perPhase);
}

// ---- Actions and their enable rules ----

void TMainForm::UpdateActions() {
    const TComConnectionStatus status = FThread ? FThread->ConnectionStatus() : csDisconnected;
    const bool connected = status == csConnected;
    const bool disconnected = status == csDisconnected;
    FACConnect->setEnabled(disconnected);
    FACDisconnect->setEnabled(!disconnected);
    FACConfig->setEnabled(disconnected);
    FACRead->setEnabled(connected && FRWEnabled);
    FACWrite->setEnabled(connected && !Writing() && FRWEnabled && FWEnabled);
    for (const TOutputColumn& c : FOutputs)
        c.ACTest->setEnabled(connected && FRWEnabled && FWEnabled);
    FACFWUpdate->setEnabled(connected);
    FACOpen->setEnabled(true);
    FACSave->setEnabled(true);
}

void TMainForm::ACConnectExecute() {
    FRWEnabled = true;
    FWEnabled = false;
    FThread->SetCommand(ccConnect, 1, 0);
}

void TMainForm::ACDisconnectExecute() { FThread->SetCommand(ccDisconnect, 1, 0); }

void TMainForm::ACReadExecute() { FDataItems->TriggerRead(true); }

void TMainForm::ACConfigExecute() {
    TPluginList& drivers = ComThreads().Drivers();
    if (drivers.Count() == 0)
        return;
    if (drivers.Item(0)->PropConfig(0, static_cast<uint32_t>(winId())))
        FThread->SetCommand(ccReopen, 1, 0);
}

// ---- The polling tick ----

void TMainForm::TIMainTimer() {
    if (FThread) {
        const int count = FThread->ReadCollectionItemCount(FRCIndex);
        for (int i = 0; i < count; ++i) {
            TComCollectionItem block;
            FThread->ReadCollectionGet(FRCIndex, i, block);
            if (block.DataCount > 0)
                FDataItems->Distribute(block);
        }
    }
    ShowConnectionState();
    UpdateActions();
    if (FLoaded)
        Idle();
}

void TMainForm::ShowConnectionState() {
    auto* text = Ctl<QLabel>("PNConnText");
    auto* run = Ctl<QLabel>("PNConnRun");
    const QColor buttonFace = palette().color(QPalette::Button);
    if (!FThread) {
        text->setText("Thread not assigned.");
        SetBackground(text, buttonFace);
        SetBackground(run, buttonFace);
        FConnRun = 0;
        run->clear();
        return;
    }
    const TComConnectionStatus status = FThread->ConnectionStatus();
    const TConnState* state = nullptr;
    for (const TConnState& s : ConnStates)
        if (s.Status == status)
            state = &s;
    text->setText(state ? QStr(state->Text->Get()) : QString());
    SetBackground(text, state ? state->Colour : buttonFace);
    SetBackground(run, state ? state->Colour : buttonFace);
    if (state && !state->Spin) {
        FConnRun = 0;
        run->clear();
        return;
    }
    const uint32_t turns = FThread->ConnRun();
    if (turns != FOldConnRun) {
        FOldConnRun = turns;
        run->setText(QString(QChar(SpinnerChars[FConnRun % 4])));
        FConnRun = (FConnRun + 1) % 4;
    }
}

// ---- Thread events ----

void TMainForm::ThreadCommand(TComThread*, TComCommandCode ACommand, int32_t ARetCode) {
    if (ACommand == ccConnect || ACommand == ccDownload) {
        ACReadExecute();
        return;
    }
    FWriteSequence->CommandCompleted(ACommand, ARetCode);
    UpdateActions();
}

void TMainForm::ThreadError(TKLogType ACode, const std::string& AErrorText) {
    if (ACode == lgInfo)
        return;
    FLogForm->AddMessage(ACode, AErrorText);
}

void TMainForm::ThreadProgress(const std::string& AID, TProgressEventType ACode, int AValue,
                               const std::string& AText) {
    switch (ACode) {
    case peStart: FProgressForm->Start(AID, true, AValue, AText); break;
    case peAdvance: FProgressForm->Advance(AID, AValue); break;
    case peStop: FProgressForm->Stop(AID); break;
    }
}

void TMainForm::CheckFirmwareType(char AType, char ASubType) {
    if (AType == '\0' || AType == '-' || AType == 'N' || AType == 'n') {
        if (ASubType == '\0' || ASubType == 'B') {
            FRWEnabled = true;
            FWEnabled = true;
        } else if (FRWEnabled) {
            FRWEnabled = false;
            ErrorDlg(this, MsgErrIncompatibleFirmware.Get());
        }
    } else {
        FThread->SetCommand(ccDisconnect, 1, 0);
        ErrorDlg(this, MsgErrIncompatibleDevice.Get());
    }
    UpdateActions();
}

// ---- Writing, defaults, output tests ----

bool TMainForm::CheckPriorities() const {
    std::array<TOutputPriority, OutputCount> outputs;
    for (int i = 0; i < OutputCount; ++i)
        outputs[static_cast<size_t>(i)] = {FOutputs[static_cast<size_t>(i)].CoBPrio->currentIndex(),
                                           FOutputs[static_cast<size_t>(i)].CoBPhase->currentIndex()};
    return ::CheckPriorities(outputs, Ctl<QComboBox>("CoBRegSetup")->currentIndex() == 1);
}

void TMainForm::FormToItems() {
    ::FormToItems(FormFields(), *FDataItems, LocalTimeOfDay(), DefaultFormatSettings().TimeSeparator);
}

void TMainForm::ACWriteExecute() {
    if (Writing())
        return;
    if (!CheckPriorities()) {
        ErrorDlg(this, MsgErrPriorities.Get());
        return;
    }
    FormToItems();
    FWriteSequence->Start();
    UpdateActions();
}

bool TMainForm::QueueCommand(TComCommandCode ACommand, const TComVarData& AVarData, uint32_t AAddress,
                             const TDynBytes& AData) {
    return FThread->SetCommand(ACommand, AVarData, AAddress, AData);
}

void TMainForm::FillWriteCollection() { FDataItems->TriggerWrite(false); }

void TMainForm::ProgressStart(const std::string& AID, int ASteps, const std::string& AText) {
    FProgressForm->Start(AID, true, ASteps, AText);
}

void TMainForm::ProgressAdvance(const std::string& AID) { FProgressForm->Advance(AID, 0); }

void TMainForm::ProgressStop(const std::string& AID) { FProgressForm->Stop(AID); }

void TMainForm::Pause(int AMilliseconds) { QThread::msleep(static_cast<unsigned long>(AMilliseconds)); }

void TMainForm::WriteFinished(bool ASuccess, const std::string& AMessage) {
    UpdateActions();
    if (!ASuccess) {
        ErrorDlg(this, AMessage);
        return;
    }
    MessageDlg(this, AMessage, miInformation, mbOK);
    ACReadExecute();
}

void TMainForm::SetDefaults() {
    ::SetDefaults(*FDataItems);
    if (TDataItem* sync = Item(FIndTimeSync))
        ShowTimeSync(*sync);
}

void TMainForm::BUSetDefaultsClick() {
    if (MessageDlg(this, MsgQuerySetDefaults.Get(), miQuestion, mbYes | mbNo, mbYes) == mbYes)
        SetDefaults();
}

void TMainForm::BUTestClick(int AOutput) {
    if (FUpdating)
        return;
    TOutputColumn& c = FOutputs.at(static_cast<size_t>(AOutput - 1));
    TDataItem* test = Item(OutputItemIndex(okTest, AOutput));
    if (!test)
        return;
    test->WriteValue(0, c.BUTest->isChecked() ? 0 : 1);
    test->SetForceUpdate(true);
    c.BUTest->setChecked(!c.BUTest->isChecked());
}

TDataItem* TMainForm::Item(int AIndex) const { return FDataItems ? FDataItems->Items(AIndex) : nullptr; }

// ---- Leaving ----

void TMainForm::BUCloseClick() {
    FLanguage = FExpertForm->Language();
    close();
}

void TMainForm::closeEvent(QCloseEvent* AEvent) {
    if (FLoaded) {
        if (MessageDlg(this, MsgQueryExit.Get(), miQuestion, mbYes | mbNo, mbYes) != mbYes) {
            AEvent->ignore();
            return;
        }
        SaveProgramSettings();
    }
    AEvent->accept();
    FLogForm->hide();
    FExpertForm->hide();
    FProgressForm->hide();
}
