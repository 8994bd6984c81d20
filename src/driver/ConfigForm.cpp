/*
 * Builds the driver's settings dialog and runs it for TCom. The constructor creates named controls
 * whose entry order matches the setting indices, so an index moves directly between FSettings and
 * a combo box. PropConfig localizes the form and lets ConfigToForm fill it from FSettings and a
 * freshly read device list. Only on OK do FormToConfig and UpdateConnectionID run. The defaults
 * button calls DefaultsToForm, which puts DefaultSettings into FSettings only while the controls
 * are filled and then restores the previous settings.
 */
#include "ConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "Com.h"
#include "DialogSupport.h"
#include "SettingsDoc.h"

namespace {
// Passed to ReadLocalization as the root element of the localization document.
constexpr const char* LocalizationRoot = "usb_ftdi_driver_localization";

// Pairs a localization key with the objectName of the widget whose text it replaces. Each name
// here matches one given in the constructor through Named or Label.
constexpr TCaptionBinding Captions[] = {
    {"caption", nullptr},
    {"portsettings", "LBPortSettings"},
    {"device", "LBDevice"},
    {"databits", "LBDataBits"},
    {"stopbits", "LBStopBits"},
    {"baudrate", "LBBaudRate"},
    {"parity", "LBParity"},
    {"checkecho", "CBCheckEcho"},
    {"timeouts", "LBTimeouts"},
    {"readtimeout", "LBReadTimeout"},
    {"interbytetimeout", "LBInterByteTimeout"},
    {"defaults", "BUDefaults"},
    {"ok", "BUOK"},
    {"cancel", "BUCancel"},
};

// Returns the same pointer it was given, so a widget can be created, named and stored in one
// expression.
template <class TWidget>
TWidget* Named(TWidget* AWidget, const char* AName) {
    AWidget->setObjectName(AName);
    return AWidget;
}

QComboBox* DropDown(const char* AName, const QStringList& AItems) {
    auto* combo = Named(new QComboBox, AName);
    combo->addItems(AItems);
    return combo;
}

// The text is converted from UTF-8 so the accented Czech defaults display correctly.
QLabel* Label(const char* AName, const char* AText) { return Named(new QLabel(QString::fromUtf8(AText)), AName); }

// -1 when nothing is selected, as for a port list without devices.
int32_t Selected(const QComboBox* ACombo) { return ACombo->currentIndex(); }

// An index outside the entries clears the selection rather than picking another entry. For
// example, DeviceSpeed 20 against 14 baud entries selects nothing, and FormToConfig then reads -1
// for that box.
void Select(QComboBox* ACombo, int32_t AIndex) {
    ACombo->setCurrentIndex(AIndex >= 0 && AIndex < ACombo->count() ? AIndex : -1);
}

// The text is trimmed first, so " 500 " gives 500. Empty or non-integer text such as "abc" leaves
// the setting unchanged.
void TakeInteger(const QLineEdit* AEdit, int32_t& ASetting) {
    bool ok = false;
    const int value = AEdit->text().trimmed().toInt(&ok);
    if (ok)
        ASetting = value;
}
} // namespace

// Controls are created without a parent. Adding them to the layouts below reparents them to the
// frames or the dialog, which then own them.
TConfigForm::TConfigForm(QWidget* AParent) : QDialog(AParent) {
    setObjectName("ConfigForm");
    setWindowTitle(QString::fromUtf8("Konfigurace ovladače zařízení FTDI USB"));

    CBPort = Named(new QComboBox, "CBPort");
    // Entry position equals the setting value: "7 bits" is index 0, matching DeviceDataBits 0.
    CBDataBits = DropDown("CBDataBits", {"7 bits", "8 bits"});
    CBStopBits = DropDown("CBStopBits", {"1 bit", "2 bits"});
    // The 14 entries follow the baud table's indices, so DeviceSpeed 7 selects "19200 Bd".
    CBBaudRate = DropDown("CBBaudRate", {"300 Bd", "600 Bd", "1200 Bd", "2400 Bd", "4800 Bd", "9600 Bd", "14400 Bd",
                                         "19200 Bd", "38400 Bd", "57600 Bd", "115200 Bd", "230400 Bd", "460800 Bd",
                                         "921600 Bd"});
    CBParity = DropDown("CBParity", {"none", "odd", "even", "mark", "space"});
    CBCheckEcho = Named(new QCheckBox(QString::fromUtf8("Kontrola echa při vysílání")), "CBCheckEcho");
    EDReadTimeout = Named(new QLineEdit, "EDReadTimeout");
    EDInterByteTimeout = Named(new QLineEdit, "EDInterByteTimeout");
    BUDefaults = Named(new QPushButton(QString::fromUtf8("&Výchozí")), "BUDefaults");
    BUOK = Named(new QPushButton("&OK"), "BUOK");
    BUCancel = Named(new QPushButton("Storno"), "BUCancel");
    BUOK->setDefault(true);

    auto* port = Named(new QFrame, "PNPort");
    port->setFrameShape(QFrame::StyledPanel);
    auto* portGrid = new QGridLayout(port);
    const std::pair<QLabel*, QWidget*> portRows[] = {
        {Label("LBDevice", "Volba zařízení:"), CBPort},   {Label("LBDataBits", "Datové bity:"), CBDataBits},
        {Label("LBStopBits", "Stop bity:"), CBStopBits},   {Label("LBBaudRate", "Rychlost:"), CBBaudRate},
        {Label("LBParity", "Parita:"), CBParity},
    };
    int row = 0;
    for (const auto& [label, control] : portRows) {
        portGrid->addWidget(label, row, 0);
        portGrid->addWidget(control, row++, 1);
    }
    // After the five label/control rows, row is 5, and the check box spans both columns of that
    // row.
    portGrid->addWidget(CBCheckEcho, row, 0, 1, 2);

    auto* timeouts = Named(new QFrame, "PNTimeouts");
    timeouts->setFrameShape(QFrame::StyledPanel);
    auto* timeoutGrid = new QGridLayout(timeouts);
    timeoutGrid->addWidget(Label("LBReadTimeout", "Výchozí timeout čtení:"), 0, 0);
    timeoutGrid->addWidget(EDReadTimeout, 0, 1);
    timeoutGrid->addWidget(new QLabel("ms"), 0, 2);
    timeoutGrid->addWidget(Label("LBInterByteTimeout", "Výchozí mezibajtový timeout:"), 1, 0);
    timeoutGrid->addWidget(EDInterByteTimeout, 1, 1);
    timeoutGrid->addWidget(new QLabel("ms"), 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BUDefaults);
    buttons->addStretch();
    buttons->addWidget(BUOK);
    buttons->addWidget(BUCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label("LBPortSettings", "Nastavení portu:"));
    layout->addWidget(port);
    layout->addWidget(Label("LBTimeouts", "Timeouty:"));
    layout->addWidget(timeouts);
    layout->addLayout(buttons);

    QWidget* order[] = {CBPort,        CBDataBits,         CBStopBits, CBBaudRate, CBParity, CBCheckEcho,
                        EDReadTimeout, EDInterByteTimeout, BUDefaults, BUOK,       BUCancel};
    // Links each control to the next in the array, so Tab moves through them in this order.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(BUDefaults, &QPushButton::clicked, this, [this] { BUDefaultsClick(); });
    connect(BUOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BUCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(370, 322);
}

// Does nothing when no handler is set.
void TConfigForm::BUDefaultsClick() {
    if (FOnSetDefaults)
        FOnSetDefaults(*this);
}

void TConfigForm::Localize(const std::string& ALocalization) {
    ApplyCaptions(*this, ReadLocalization(ALocalization, LocalizationRoot), Captions, std::size(Captions));
}

// Returns false with FSettings unchanged when no dialog can be shown or when the user cancels.
bool TCom::PropConfig(uint32_t AAppHandle, const std::string& ALocalization) {
    if (!DialogsAvailable())
        return false;
    TConfigForm form(DialogOwner(AAppHandle));
    // Capturing this is fine because the form, and with it the callback, exists only within this
    // call.
    form.FOnSetDefaults = [this](TConfigForm& AForm) { DefaultsToForm(AForm); };
    form.Localize(ALocalization);
    ConfigToForm(form);
    if (form.exec() != QDialog::Accepted)
        return false;
    FormToConfig(form);
    UpdateConnectionID();
    return true;
}

void TCom::ConfigToForm(TConfigForm& AForm) {
    // The device list is read again each time the form is filled, so CBPort lists the devices
    // present now.
    RefreshDevices();
    AForm.CBPort->clear();
    for (const std::string& line : FDevices)
        AForm.CBPort->addItem(QString::fromStdString(line));
    AForm.CBPort->setEnabled(!FDevices.empty());
    // With no devices, the empty, disabled box selects nothing, even when DeviceIndex is 0.
    Select(AForm.CBPort, FDevices.empty() ? -1 : FSettings.DeviceIndex);
    Select(AForm.CBBaudRate, FSettings.DeviceSpeed);
    Select(AForm.CBDataBits, FSettings.DeviceDataBits);
    Select(AForm.CBStopBits, FSettings.DeviceStopBits);
    Select(AForm.CBParity, FSettings.DeviceParity);
    AForm.EDReadTimeout->setText(QString::number(FSettings.ReadTimeout));
    AForm.EDInterByteTimeout->setText(QString::number(FSettings.InterbyteTimeout));
    AForm.CBCheckEcho->setChecked(FSettings.CheckEcho);
}

void TCom::FormToConfig(TConfigForm& AForm) {
    // Stores the selected positions directly; -1 comes through when a box has no selection.
    FSettings.DeviceIndex = Selected(AForm.CBPort);
    FSettings.DeviceSpeed = Selected(AForm.CBBaudRate);
    FSettings.DeviceDataBits = Selected(AForm.CBDataBits);
    FSettings.DeviceStopBits = Selected(AForm.CBStopBits);
    FSettings.DeviceParity = Selected(AForm.CBParity);
    TakeInteger(AForm.EDReadTimeout, FSettings.ReadTimeout);
    TakeInteger(AForm.EDInterByteTimeout, FSettings.InterbyteTimeout);
    FSettings.CheckEcho = AForm.CBCheckEcho->isChecked();
}

// The TRestore destructor copies the kept settings back even if ConfigToForm throws. The controls
// show the defaults, but FSettings changes only if FormToConfig runs on OK.
void TCom::DefaultsToForm(TConfigForm& AForm) {
    const TSettings kept = FSettings;
    struct TRestore {
        TSettings& Settings;
        const TSettings& Kept;
        ~TRestore() { Settings = Kept; }
    } restore{FSettings, kept};
    FSettings = DefaultSettings();
    ConfigToForm(AForm);
}
