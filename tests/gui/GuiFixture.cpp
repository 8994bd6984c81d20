/*
 * Builds the fixture for the window's GUI tests. A global environment creates one offscreen
 * QApplication for the whole executable, marks the main thread and sends wake-ups through a queued
 * call to CheckSynchronize. At the end it frees projects, com threads and the application. Each
 * test gets a temporary folder, a message box hook that records each request with the status
 * panel's text, a fresh simulated regulator, and a 5 ms timer that answers the write preview and
 * backups dialogs. Tests drive the window by starting it, clicking, leaving fields and polling
 * with WaitFor, which pumps events and synchronised calls between checks.
 */
#include "GuiFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QTreeWidget>
#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <cstdlib>

#include "ComThread.h"
#include "ComThreads.h"
#include "FormatSettings.h"
#include "LanguageKeys.h"
#include "Project.h"
#include "SimFtdiControl.h"
#include "SimOptions.h"
#include "ValueView.h"
#include "SimRegulatorDevice.h"
#include "SimUnit.h"
#include "Synchronize.h"
#include "WheelGuard.h"

namespace {
class TGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // argc and argv are static because QApplication requires them to stay valid for its whole
        // life, and locals would be gone once SetUp returns.
        static int argc = 1;
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        // The platform has to be set before QApplication is built, so the tests need no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        FApp = std::make_unique<QApplication>(argc, argv);
        InstallWheelGuard(*FApp); // as the program does
        SetMainThread();
        // The queued invocation makes CheckSynchronize run later from the GUI event loop rather
        // than on the thread that asked for the wake-up.
        SetWakeMainThread([] {
            QMetaObject::invokeMethod(qApp, [] { CheckSynchronize(); }, Qt::QueuedConnection);
        });
        SetDefaultFormatSettings(TFormatSettings{});
    }
    void TearDown() override {
        // The wake-up hook is cleared and the program's lists are freed while the application
        // still exists; the application goes last.
        SetWakeMainThread({});
        FreeProjectList();
        FreeComThreads();
        FApp.reset();
    }

private:
    std::unique_ptr<QApplication> FApp;
};
// Registered during static initialisation; gtest takes ownership of the environment and runs its
// SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const GEnvironment = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);
} // namespace

void TGuiTest::SetUp() {
    FDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(FDir->isValid());
    // Every message is recorded. Only requests that offer Yes get FAnswer; all others are answered
    // mbOK.
    SetMessageBoxHook([this](const TMessageRequest& ARequest) {
        FRequests.push_back(ARequest);
        // What the status panel says while the message is up.
        auto* status = FForm ? FForm->findChild<QLabel*>("PNConnText") : nullptr;
        FStatusAtMessage.push_back(status ? status->text().toStdString() : std::string());
        if (ARequest.Buttons & mbYes)
            return FAnswer;
        return mbOK;
    });
    // Each test starts with a default regulator; a test that needs faults or options calls
    // UseRegulator again.
    UseRegulator("");
    FDialogTimer = std::make_unique<QTimer>();
    QObject::connect(FDialogTimer.get(), &QTimer::timeout, [this] { AnswerDialogs(); });
    // The timer fires from whichever event loop is running, so a modal dialog with its own loop is
    // answered while the click that opened it is still in progress.
    FDialogTimer->start(5);
}

namespace {
// One string per column, in column order; an item with no columns gives an empty vector.
std::vector<std::string> RowTexts(const QTreeWidgetItem& AItem) {
    std::vector<std::string> texts;
    for (int c = 0; c < AItem.columnCount(); ++c)
        texts.push_back(AItem.text(c).toStdString());
    return texts;
}
} // namespace

void TGuiTest::AnswerDialogs() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Only a visible modal QDialog is handled, and any other modal widget is left alone.
    if (!dialog || !dialog->isVisible())
        return;
    auto click = [dialog](const char* AName) {
        if (auto* button = dialog->findChild<QAbstractButton*>(AName))
            button->click();
    };
    if (dialog->objectName() == "WritePreviewForm") {
        TPreview preview;
        preview.Header = dialog->findChild<QLabel*>("LBPreviewHeader")->text().toStdString();
        auto* list = dialog->findChild<QTreeWidget*>("TVPreviewChanges");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const std::vector<std::string> row = RowTexts(*list->topLevelItem(i));
            // Each row needs at least three columns; for example, "Power1", "500 W", "1500 W"
            // becomes "Power1: 500 W -> 1500 W".
            preview.Lines.push_back(row[0] + ": " + row[1] + " -> " + row[2]);
        }
        FPreviews.push_back(preview);
        dialog->findChild<QCheckBox*>("CBVerifyStored")->setChecked(FVerifyStored);
        click(FPreviewWrite ? "BUPreviewWrite" : "BUPreviewCancel");
    } else if (dialog->objectName() == "BackupForm") {
        auto* list = dialog->findChild<QTreeWidget*>("TVBackups");
        // Cleared first, so FBackupRows holds only the last dialog's rows.
        FBackupRows.clear();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            FBackupRows.push_back(RowTexts(*list->topLevelItem(i)));
        // A choice past the last row leaves the selection unchanged but still clicks restore; only
        // a negative choice cancels.
        if (FBackupChoice >= 0 && FBackupChoice < list->topLevelItemCount())
            list->setCurrentItem(list->topLevelItem(FBackupChoice));
        click(FBackupChoice >= 0 ? "BUBackupRestore" : "BUBackupCancel");
    }
}

void TGuiTest::TearDown() {
    // The form closes first, while the message box hook is still installed, so its exit question
    // is answered Yes.
    CloseForm();
    FDialogTimer.reset();
    FreeComThreads();
    SetMessageBoxHook({});
    // Texts a language file replaced must not leak into the next test.
    for (const TLanguageKey& key : LanguageKeys())
        if (key.Text)
            key.Text->Restore();
    SimFtdi_Reset();
    FDevice.reset();
}

void TGuiTest::UseRegulator(const std::string& AOptions) {
    SimFtdi_Reset();
    TSimOptions options;
    std::string error;
    // ASSERT_TRUE returns only from UseRegulator, so on a parse error FDevice keeps the previous
    // device.
    ASSERT_TRUE(SimParseOptions("timing=off," + AOptions, options, error)) << error;
    FDevice = std::make_shared<TSimRegulatorDevice>(options, 0);
    SimFtdi_AddDevice(FDevice);
}

TMainFormSetup TGuiTest::Setup() const {
    TMainFormSetup setup;
    setup.DriverPath = FERROLINK_PATH;
    setup.SettingsFile = FDir->filePath("trellion.xml").toStdString();
    // The trailing slash makes backups land under the temporary folder's "backups/", where the
    // tests look for them.
    setup.DataFolder = FDir->path().toStdString() + "/";
    setup.LanguageFolder = FDir->path().toStdString();
    setup.PrimaryLanguage = 5; // Czech: the built-in texts
    return setup;
}

void TGuiTest::Start(const TMainFormSetup& ASetup) {
    // Reset before the new form exists, so a previous form's termination is not counted.
    FTerminated = false;
    FForm = std::make_unique<TMainForm>(ASetup);
    FForm->OnTerminate = [this] { FTerminated = true; };
    FForm->SetDefaults();
    FForm->StartUp();
}

void TGuiTest::CloseForm() {
    if (!FForm)
        return;
    // Yes answers the exit or discard question so the window really closes; FAnswer stays mbYes
    // afterwards.
    FAnswer = mbYes;
    FForm->close();
    FForm.reset();
}

bool TGuiTest::WaitFor(const std::function<bool()>& ACondition, int AMilliseconds) {
    // Each round pumps events for up to 2 ms, runs synchronised calls and checks, then sleeps 2
    // ms. The count only grows by 2 per round, so real time can be twice the bound or more. A
    // bound of 0 gives just the final check.
    for (int waited = 0; waited < AMilliseconds; waited += 2) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        CheckSynchronize();
        if (ACondition())
            return true;
        QThread::msleep(2);
    }
    return ACondition();
}

void TGuiTest::Connect() {
    Click("BUConnect");
    // A connected status alone is not enough: the write button must also be enabled before tests
    // write.
    ASSERT_TRUE(WaitFor([this] {
        return FForm->Thread()->ConnectionStatus() == csConnected && FForm->WEnabled() &&
               W<QAbstractButton>("BUWrite")->isEnabled();
    })) << "no compatible connection";
}

void TGuiTest::Click(const char* AName) {
    auto* button = W<QAbstractButton>(AName);
    ASSERT_NE(button, nullptr) << AName;
    button->click();
}

void TGuiTest::Leave(const char* AName, const QString& AText) {
    auto* edit = W<QLineEdit>(AName);
    ASSERT_NE(edit, nullptr) << AName;
    edit->setText(AText);
    // setText does not emit editingFinished, so it is emitted here to act as leaving the field.
    emit edit->editingFinished();
}

std::vector<std::string> TGuiTest::Messages() const {
    std::vector<std::string> texts;
    for (const TMessageRequest& r : FRequests)
        texts.push_back(r.Text);
    return texts;
}

int TGuiTest::Byte(uint32_t AAddress) const {
    // The device lock is held so the read does not interleave with other holders of the same lock.
    std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
    return FDevice->Unit().Regulator().Memory().Byte(AAddress);
}

int TGuiTest::I16(uint32_t AAddress) const {
    std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
    return FDevice->Unit().Regulator().Memory().I16(AAddress);
}

QString TGuiTest::Text(const char* AName) const {
    // The main window first: the expert dialog has fields of the same names.
    if (auto* edit = FForm->findChild<QLineEdit*>(QString::fromUtf8(AName)))
        return edit->text();
    // Next the window's value view; last, W searches the expert and log windows too.
    if (const int cell = FForm->Values().CellIndex(AName); cell >= 0)
        return FForm->Values().CellText(cell);
    auto* edit = W<QLineEdit>(AName);
    EXPECT_NE(edit, nullptr) << "no field or value named " << AName;
    return edit ? edit->text() : QString();
}
