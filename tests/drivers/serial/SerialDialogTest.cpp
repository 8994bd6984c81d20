// The serial-port driver's settings dialog, driven offscreen through the PropConfig export.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

#include "ComDriver.h"
#include "Language.h"
#include "LanguageTarget.h"
#include "Plugin.h"
#include "support/ModalDialog.h"

namespace {

// Wraps the elements in the root element that this driver's PropLoad accepts.
std::string Doc(const std::string& AChildren) {
    return "<serial_port_driver_configuration>" + AChildren + "</serial_port_driver_configuration>";
}

class SerialDialogTest : public ::testing::Test {
protected:
    // One QApplication serves the whole suite. argc and argv are static because QApplication keeps
    // referring to them for as long as it lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "serial_dialog_tests";
        static char* argv[] = {name, nullptr};
        FApp = std::make_unique<QApplication>(argc, argv);
    }
    // The application is destroyed only after the last test of the suite.
    static void TearDownTestSuite() { FApp.reset(); }

    void SetUp() override { FDriver = CreatePlugin<TComDriver>(SERIALDRV_PATH); }

    // Runs PropConfig on AHandle; AAct gets the modal dialog and must close it.
    bool RunDialog(uint32_t AHandle, const std::function<void(QDialog&)>& AAct) {
        // The callback given to RunDialog must close the dialog itself, or the modal PropConfig
        // call never returns. RunDialog hands back PropConfig's own result, which these tests
        // expect to be true after OK and false after Cancel.
        return RunModalDialog<bool>([&] { return FDriver->PropConfig(AHandle, 0); }, AAct);
    }

    // EXPECT_TRUE is used here because ASSERT macros cannot appear in a function that returns a
    // value.
    std::string Props(uint32_t AHandle) {
        std::string props;
        EXPECT_TRUE(FDriver->PropSave(AHandle, props));
        return props;
    }

    static std::unique_ptr<QApplication> FApp;
    std::unique_ptr<TComDriver> FDriver;
};
// The suite's static application pointer needs this definition outside the class.
std::unique_ptr<QApplication> SerialDialogTest::FApp;

TEST_F(SerialDialogTest, ShowsThePortByNameAndTakesATypedOne) {
    // Handle 0 reaches the default settings without any Open, so the dialog below edits those
    // defaults.
    ASSERT_TRUE(FDriver->PropLoad(0, Doc("<port>/dev/pts/77</port><baud_rate>10</baud_rate><parity>2</parity>"
                                         "<read_timeout>77</read_timeout><check_echo>1</check_echo>")));
    EXPECT_TRUE(RunDialog(0, [](QDialog& ADialog) {
        // With no localization loaded, the dialog shows its built-in Czech texts.
        EXPECT_EQ(ADialog.windowTitle(), QString::fromUtf8("Konfigurace ovladače sériového portu"));
        EXPECT_EQ(DialogChild<QLabel>(ADialog, "LBDevice")->text(), QString::fromUtf8("Volba portu:"));
        auto* port = DialogChild<QComboBox>(ADialog, "CBPort");
        EXPECT_TRUE(port->isEditable());
        EXPECT_EQ(port->currentText(), "/dev/pts/77");
        // Baud-rate code 10 is shown as 115200 Bd, and parity 2 as "even".
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBBaudRate")->currentText(), "115200 Bd");
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBParity")->currentText(), "even");
        EXPECT_EQ(DialogChild<QLineEdit>(ADialog, "EDReadTimeout")->text(), "77");
        EXPECT_TRUE(DialogChild<QCheckBox>(ADialog, "CBCheckEcho")->isChecked());
        // The typed port has spaces around it; the saved document below holds it trimmed.
        port->setEditText(" /dev/ttyUSB9 ");
        // Parity index 1 is saved as parity 1.
        DialogChild<QComboBox>(ADialog, "CBParity")->setCurrentIndex(1);
        // OK makes PropConfig return true and stores the dialog's values.
        ClickButton(ADialog, "BUOK");
    }));
    const std::string props = Props(0);
    // Fields the dialog left alone keep the values loaded before it opened.
    for (const char* element : {"<port>/dev/ttyUSB9</port>", "<parity>1</parity>", "<baud_rate>10</baud_rate>",
                                "<read_timeout>77</read_timeout>", "<check_echo>1</check_echo>"})
        EXPECT_NE(props.find(element), std::string::npos) << element << "\n" << props;
}

TEST_F(SerialDialogTest, DefaultsThenCancelChangeNothing) {
    uint32_t handle = 0;
    // A separate instance is opened so this test does not touch the default settings.
    ASSERT_TRUE(FDriver->Open(handle));
    ASSERT_TRUE(FDriver->PropLoad(handle, Doc("<port>COM4</port><baud_rate>3</baud_rate>")));
    const std::string before = Props(handle);
    EXPECT_FALSE(RunDialog(handle, [](QDialog& ADialog) {
        // Defaults only resets the dialog's fields; the Cancel that follows throws them away.
        DialogChild<QPushButton>(ADialog, "BUDefaults")->click();
        // The defaults choose no port, a baud rate of 19200 Bd and a read timeout of 500.
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBPort")->currentText(), "") << "no port chosen by default";
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBBaudRate")->currentText(), "19200 Bd");
        EXPECT_EQ(DialogChild<QLineEdit>(ADialog, "EDReadTimeout")->text(), "500");
        ClickButton(ADialog, "BUCancel");
    }));
    // The whole saved document is compared, so any field the cancelled dialog changed would show
    // here.
    EXPECT_EQ(Props(handle), before);
}

TEST_F(SerialDialogTest, LocalizationUsesItsOwnRoot) {
    // The FTDI driver's document is not this driver's: it changes nothing.
    ASSERT_TRUE(FDriver->LocalizationLoad(0, "<usb_ftdi_driver_localization><ok>Ja</ok></usb_ftdi_driver_localization>"));
    RunDialog(0, [](QDialog& ADialog) {
        // The ampersand marks the button's keyboard mnemonic.
        EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUOK")->text(), "&OK");
        ClickButton(ADialog, "BUCancel");
    });
    // Only the caption, device and cancel texts are given; OK keeps its built-in text.
    ASSERT_TRUE(FDriver->LocalizationLoad(
        0, "<serial_port_driver_localization><caption>Serial port</caption><device>Port:</device><cancel>Cancel</cancel>"
           "</serial_port_driver_localization>"));
    RunDialog(0, [](QDialog& ADialog) {
        EXPECT_EQ(ADialog.windowTitle(), "Serial port");
        EXPECT_EQ(DialogChild<QLabel>(ADialog, "LBDevice")->text(), "Port:");
        EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUOK")->text(), "&OK");
        EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUCancel")->text(), "Cancel");
        ClickButton(ADialog, "BUCancel");
    });
}

TEST_F(SerialDialogTest, FollowsTheProgramsLanguageAsTheSecondDriver) {
    // As in the program: the FTDI driver is listed first, this one after it.
    TPluginList drivers(PluginClass<TComDriver>());
    ASSERT_EQ(drivers.AddByPath(FERROLINK_PATH), 0);
    ASSERT_EQ(drivers.AddByPath(SERIALDRV_PATH), 1);
    const struct {
        const char* Language;
        const char* Caption;
        const char* Port;
        const char* Cancel;
    } cases[] = {
        {"english", "Serial port driver settings", "Port:", "Cancel"},
        {"german", "Einstellungen des Treibers für serielle Schnittstellen", "Anschluss:", "Abbrechen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        std::string language = c.Language;
        TMemoryLanguageTarget target;
        // An empty result means the language loaded; the driver list is passed so the language can
        // reach the drivers in it.
        ASSERT_EQ(LoadLanguage(language, LANGUAGE_DIR, 5, target, &drivers), "");
        // PropConfig runs on the default settings (handle 0) of the listed plug-in, which is the
        // one the language was handed to.
        RunModalDialog<bool>([&] { return drivers.Item(1)->PropConfig(0, 0); },
                             [&](QDialog& ADialog) {
                                 EXPECT_EQ(ADialog.windowTitle().toStdString(), c.Caption);
                                 EXPECT_EQ(DialogChild<QLabel>(ADialog, "LBDevice")->text().toStdString(), c.Port);
                                 EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUCancel")->text().toStdString(), c.Cancel);
                                 ClickButton(ADialog, "BUCancel");
                             });
    }
}

} // namespace
