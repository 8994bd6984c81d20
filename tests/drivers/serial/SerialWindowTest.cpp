// The main window's driver selector: both bundled drivers listed by description, the serial-port
// driver chosen and connected to a simulated regulator on a pseudo-terminal, and chosen again
// when the program starts the next time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "Clock.h"
#include "ComDriver.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "FormatSettings.h"
#include "MainForm.h"
#include "MessageBox.h"
#include "ProgramSettings.h"
#include "PtyRegulator.h"
#include "Synchronize.h"
#include "Threads.h"

namespace {

class SerialWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "serial_window_tests";
        static char* argv[] = {name, nullptr};
        FApp = std::make_unique<QApplication>(argc, argv);
        SetMainThread();
        SetWakeMainThread([] { QMetaObject::invokeMethod(qApp, [] { CheckSynchronize(); }, Qt::QueuedConnection); });
        SetDefaultFormatSettings(TFormatSettings{});
        // The exit question is answered yes; everything else is only acknowledged.
        SetMessageBoxHook([](const TMessageRequest& ARequest) { return ARequest.Buttons & mbYes ? mbYes : mbOK; });
    }
    static void TearDownTestSuite() {
        SetMessageBoxHook({});
        SetWakeMainThread({});
        FreeComThreads();
        FApp.reset();
    }

    // A program run with the bundled drivers, found beside this executable.
    void StartProgram() {
        TMainFormSetup setup;
        setup.SettingsFile = FDir.filePath("trellion.xml").toStdString();
        setup.DataFolder = FDir.path().toStdString() + "/";
        setup.LanguageFolder = FDir.path().toStdString();
        setup.PrimaryLanguage = 5;
        FForm = std::make_unique<TMainForm>(setup);
        FForm->SetDefaults();
        FForm->StartUp();
    }
    // Closing asks and saves the settings; the registry goes with the program.
    void EndProgram() {
        FForm->close();
        FForm.reset();
        FreeComThreads();
    }

    bool WaitFor(const std::function<bool()>& ACondition) {
        for (int waited = 0; waited < 20000; waited += 2) { // a safety net, not a timing requirement
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            CheckSynchronize();
            if (ACondition())
                return true;
            SleepMs(2);
        }
        return false;
    }

    bool ConnectThroughTheWindow() {
        FForm->findChild<QPushButton*>("BUConnect")->click();
        // The firmware type read after connecting enables writing: the regulator answered.
        return WaitFor([&] { return FForm->Thread()->ConnectionStatus() == csConnected && FForm->WEnabled(); });
    }

    QComboBox* Selector() const { return FForm->findChild<QComboBox*>("CoBDriver"); }

    static std::unique_ptr<QApplication> FApp;
    QTemporaryDir FDir;
    std::unique_ptr<TMainForm> FForm;
};
std::unique_ptr<QApplication> SerialWindow::FApp;

TEST_F(SerialWindow, ChosenDriverConnectsAndIsChosenAgainAtTheNextStart) {
    TPtyRegulator regulator("fw=NB16,timing=off", false);
    ASSERT_FALSE(regulator.Path().empty());
    ASSERT_TRUE(FDir.isValid());

    StartProgram();
    QComboBox* selector = Selector();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->count(), 2);
    EXPECT_EQ(selector->itemText(0), "FTDI USB port driver");
    EXPECT_EQ(selector->itemText(1), "Serial port driver");
    EXPECT_EQ(selector->currentIndex(), 0);

    selector->setCurrentIndex(1);
    emit selector->activated(1);
    TPluginList& drivers = ComThreads().Drivers();
    EXPECT_EQ(drivers.ItemIndex(), 1);
    EXPECT_EQ(FForm->Thread()->Driver(), drivers.Item(1));
    // What "&Konfigurovat připojení" would store for the chosen driver.
    ASSERT_TRUE(SetDriverPort(*drivers.Item(1), regulator.Path()));
    ASSERT_TRUE(ConnectThroughTheWindow());
    EXPECT_FALSE(selector->isEnabled()) << "no other driver while connected";
    EndProgram();

    StartProgram();
    ASSERT_EQ(Selector()->count(), 2);
    EXPECT_EQ(Selector()->currentIndex(), 1);
    EXPECT_EQ(FForm->Thread()->Driver(), ComThreads().Drivers().Item(1));
    EXPECT_TRUE(ConnectThroughTheWindow()) << "the driver and its port came back from the settings file";
    EndProgram();
}

} // namespace
