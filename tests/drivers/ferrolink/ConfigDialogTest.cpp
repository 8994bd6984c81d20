// The driver's settings dialog, driven offscreen through the PropConfig export.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "FerrolinkFixture.h"
#include "support/ModalDialog.h"

namespace {

// The suite shares one QApplication because Qt allows only one application object at a time. Every
// test here drives real widgets offscreen through it.
class ConfigDialogTest : public FerrolinkTest {
protected:
    static void SetUpTestSuite() {
        // argc and argv are static because QApplication keeps references to them for its whole
        // lifetime, and locals would be gone once SetUpTestSuite returns.
        static int argc = 1;
        static char name[] = "driver_dialog_tests";
        static char* argv[] = {name, nullptr};
        FApp = std::make_unique<QApplication>(argc, argv);
    }
    // Destroys the application when the suite ends, not at program exit, so no Qt object outlives
    // the tests that made it.
    static void TearDownTestSuite() { FApp.reset(); }

    // Runs PropConfig on AHandle and hands the dialog to AAct once it is shown modally; AAct
    // must close it with one of its buttons.
    bool RunDialog(uint32_t AHandle, const std::function<void(QDialog&)>& AAct) {
        // The bool is PropConfig's own result: the tests below expect true when the dialog is
        // closed with BUOK and false when it is closed with BUCancel.
        return RunModalDialog<bool>([&] { return FDriver->PropConfig(AHandle, 0); }, AAct);
    }


    // A static member owned by the suite: it is created in SetUpTestSuite and released in
    // TearDownTestSuite.
    static std::unique_ptr<QApplication> FApp;
};
std::unique_ptr<QApplication> ConfigDialogTest::FApp;

// Port 1 needs the second scripted device to exist. The stored numbers show up as texts: baud
// index 10 as "115200 Bd", data_bits 0 as "7 bits", stop_bits 1 as "2 bits" and parity 2 as
// "even".
TEST_F(ConfigDialogTest, ShowsTheSettingsAndDefaultsThenCancelChangeNothing) {
    SimFtdi_AddScripted("Gravon A", "S1");
    SimFtdi_AddScripted("Gravon B", "S2");
    LoadDriver();
    ASSERT_TRUE(FDriver->PropLoad(0, Doc("<port>1</port><baud_rate>10</baud_rate><data_bits>0</data_bits>"
                                         "<stop_bits>1</stop_bits><parity>2</parity><read_timeout>77</read_timeout>"
                                         "<inter_byte_timeout>3</inter_byte_timeout><check_echo>1</check_echo>")));
    // The saved defaults are kept so the test can show that Cancel throws away both the loaded
    // values and what BUDefaults put into the widgets.
    const std::string before = Props(0);
    const bool result = RunDialog(0, [](QDialog& ADialog) {
        EXPECT_EQ(ADialog.windowTitle(), QString::fromUtf8("Konfigurace ovladače zařízení FTDI USB"));
        auto* port = DialogChild<QComboBox>(ADialog, "CBPort");
        EXPECT_TRUE(port->isEnabled());
        EXPECT_EQ(port->count(), 2);
        // The entry for port index 1 counts devices from 1 and carries the device's description
        // and serial number.
        EXPECT_EQ(port->currentIndex(), 1);
        EXPECT_EQ(port->currentText(), "FTDI USB2 (Gravon B, SN:S2)");
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBBaudRate")->currentText(), "115200 Bd");
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBDataBits")->currentText(), "7 bits");
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBStopBits")->currentText(), "2 bits");
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBParity")->currentText(), "even");
        EXPECT_EQ(DialogChild<QLineEdit>(ADialog, "EDReadTimeout")->text(), "77");
        EXPECT_EQ(DialogChild<QLineEdit>(ADialog, "EDInterByteTimeout")->text(), "3");
        EXPECT_TRUE(DialogChild<QCheckBox>(ADialog, "CBCheckEcho")->isChecked());

        // BUDefaults resets only the widgets, to the values of a fresh instance: port 0, baud
        // index 7 shown as "19200 Bd", 8 data bits, no parity, read timeout 500 and echo off.
        ClickButton(ADialog, "BUDefaults");
        EXPECT_EQ(port->currentIndex(), 0);
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBBaudRate")->currentText(), "19200 Bd");
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBDataBits")->currentText(), "8 bits");
        EXPECT_EQ(DialogChild<QComboBox>(ADialog, "CBParity")->currentText(), "none");
        EXPECT_EQ(DialogChild<QLineEdit>(ADialog, "EDReadTimeout")->text(), "500");
        EXPECT_FALSE(DialogChild<QCheckBox>(ADialog, "CBCheckEcho")->isChecked());
        // Cancelling after the reset must leave the stored settings as they were, which the
        // comparison with before checks below.
        ClickButton(ADialog, "BUCancel");
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(Props(0), before);
}

// Uses an opened instance rather than the defaults, so the last check can show that handle 0 is
// left untouched.
TEST_F(ConfigDialogTest, OkStoresTheFields) {
    SimFtdi_AddScripted("Gravon A", "S1");
    LoadDriver();
    uint32_t handle = 0;
    ASSERT_TRUE(FDriver->Open(handle));
    EXPECT_TRUE(RunDialog(handle, [](QDialog& ADialog) {
        DialogChild<QComboBox>(ADialog, "CBParity")->setCurrentIndex(4);
        DialogChild<QComboBox>(ADialog, "CBBaudRate")->setCurrentIndex(13);
        // The dialog stores -5 as typed, because timeouts have no range. The text "abc" cannot be
        // read, so the inter-byte timeout stays at its default of 10, as the expected lines show.
        DialogChild<QLineEdit>(ADialog, "EDReadTimeout")->setText("-5");
        DialogChild<QLineEdit>(ADialog, "EDInterByteTimeout")->setText("abc");
        DialogChild<QCheckBox>(ADialog, "CBCheckEcho")->setChecked(true);
        ClickButton(ADialog, "BUOK");
    }));
    const std::string props = Props(handle);
    // The port is stored as 0 because the only scripted device was preselected.
    for (const char* line : {"<parity>4</parity>", "<baud_rate>13</baud_rate>", "<read_timeout>-5</read_timeout>",
                             "<inter_byte_timeout>10</inter_byte_timeout>", "<check_echo>1</check_echo>",
                             "<port>0</port>"})
        EXPECT_NE(props.find(line), std::string::npos) << line << "\n" << props;
    // The default settings were not touched by an instance's dialog.
    EXPECT_EQ(Props(0).find("<parity>4</parity>"), std::string::npos);
}

// With no device the port list is disabled and empty with index -1, and OK saves that -1 as the
// port.
TEST_F(ConfigDialogTest, WithoutDevicesThePortListIsEmptyAndOkStoresNoPort) {
    LoadDriver();
    EXPECT_TRUE(RunDialog(0, [](QDialog& ADialog) {
        auto* port = DialogChild<QComboBox>(ADialog, "CBPort");
        EXPECT_FALSE(port->isEnabled());
        EXPECT_EQ(port->count(), 0);
        EXPECT_EQ(port->currentIndex(), -1);
        ClickButton(ADialog, "BUOK");
    }));
    EXPECT_NE(Props(0).find("<port>-1</port>"), std::string::npos);
}

// Only the ok and cancel captions are named in the document, so the defaults button, the device
// label and the window title keep their built-in Czech texts.
TEST_F(ConfigDialogTest, LocalizationReplacesOnlyTheCaptionsItNames) {
    LoadDriver();
    // 8-bit text in the system code page: "Zrušit" with š as 0x9A.
    ASSERT_TRUE(FDriver->LocalizationLoad(
        0, "<usb_ftdi_driver_localization><ok>Ano</ok><cancel>Zru\x9Ait</cancel></usb_ftdi_driver_localization>"));
    // The result is false because the dialog is closed with BUCancel.
    EXPECT_FALSE(RunDialog(0, [](QDialog& ADialog) {
        EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUOK")->text(), "Ano");
        EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUCancel")->text(), QString::fromUtf8("Zrušit"));
        EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUDefaults")->text(), QString::fromUtf8("&Výchozí"));
        EXPECT_EQ(DialogChild<QLabel>(ADialog, "LBDevice")->text(), QString::fromUtf8("Volba zařízení:"));
        EXPECT_EQ(ADialog.windowTitle(), QString::fromUtf8("Konfigurace ovladače zařízení FTDI USB"));
        ClickButton(ADialog, "BUCancel");
    }));
    // Each broken document, including an empty one, is still accepted with true. It drops the
    // captions loaded before it, so Cancel shows "Storno" again instead of the loaded "Zrušit".
    for (const char* broken : {"not xml at all", "</usb_ftdi_driver_localization>", ""}) {
        SCOPED_TRACE(broken);
        ASSERT_TRUE(FDriver->LocalizationLoad(0, broken));
        EXPECT_FALSE(RunDialog(0, [](QDialog& ADialog) {
            EXPECT_EQ(DialogChild<QPushButton>(ADialog, "BUCancel")->text(), "Storno");
            ClickButton(ADialog, "BUCancel");
        }));
    }
}

} // namespace
