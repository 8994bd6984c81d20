/*
 * Builds the shared settings dialog of the serial-line drivers and runs it through handlers
 * supplied by the driver instance. The constructor takes per-driver texts for the title, device
 * label and localization root; everything else is fixed. ShowLine and TakeLine move a
 * TLineSettings to and from the controls, while the caller fills and reads CBPort. RunConfigForm
 * localizes the form, lets ConfigToForm fill it, shows it modally and calls FormToConfig only when
 * OK closes it.
 */
#include "ConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "DialogSupport.h"
#include "SettingsDoc.h"

namespace {
// Maps each localization key to the objectName of a widget set in the constructor; "caption" has
// no widget name.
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

QLabel* Label(const char* AName, const char* AText) { return Named(new QLabel(QString::fromUtf8(AText)), AName); }

// The text is trimmed, so " 10 " gives 10. Empty or non-integer text leaves ASettings unchanged.
void TakeInteger(const QLineEdit* AEdit, int32_t& ASetting) {
    bool ok = false;
    const int value = AEdit->text().trimmed().toInt(&ok);
    if (ok)
        ASetting = value;
}
} // namespace

// An out-of-range index, such as 5 on the five parity entries, clears the selection instead of
// picking another entry.
void SelectEntry(QComboBox* ACombo, int32_t AIndex) {
    ACombo->setCurrentIndex(AIndex >= 0 && AIndex < ACombo->count() ? AIndex : -1);
}

// The localization root is copied into a string, so Localize no longer depends on the ATexts
// pointers once the constructor returns.
TConfigForm::TConfigForm(QWidget* AParent, const TConfigFormTexts& ATexts)
    : QDialog(AParent), FLocalizationRoot(ATexts.LocalizationRoot) {
    setObjectName("ConfigForm");
    setWindowTitle(QString::fromUtf8(ATexts.Caption));

    CBPort = Named(new QComboBox, "CBPort");
    // A device entry (description and serial number) is shown whole, as wide as it needs.
    CBPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Entry position equals the setting value, so ShowLine and TakeLine can pass indices straight
    // through.
    CBDataBits = DropDown("CBDataBits", {"7 bits", "8 bits"});
    CBStopBits = DropDown("CBStopBits", {"1 bit", "2 bits"});
    // The 14 entries follow the baud table's indices, so DeviceSpeed 10 selects "115200 Bd".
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
    // Only the device label comes from ATexts; the other labels are fixed Czech defaults that
    // Localize may replace.
    const std::pair<QLabel*, QWidget*> portRows[] = {
        {Label("LBDevice", ATexts.DeviceLabel), CBPort},   {Label("LBDataBits", "Datové bity:"), CBDataBits},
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
    // Not resizable, but as large as its contents: a long device entry widens the dialog.
    setMinimumWidth(370);
    QDialog::layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Does nothing when RunConfigForm was given an empty DefaultsToForm.
void TConfigForm::BUDefaultsClick() {
    if (FOnSetDefaults)
        FOnSetDefaults(*this);
}

void TConfigForm::Localize(const std::string& ALocalization) {
    ApplyCaptions(*this, ReadLocalization(ALocalization, FLocalizationRoot.c_str()), Captions, std::size(Captions));
}

// Leaves CBPort untouched, because the port list belongs to the caller.
void TConfigForm::ShowLine(const TLineSettings& ASettings) {
    SelectEntry(CBBaudRate, ASettings.DeviceSpeed);
    SelectEntry(CBDataBits, ASettings.DeviceDataBits);
    SelectEntry(CBStopBits, ASettings.DeviceStopBits);
    SelectEntry(CBParity, ASettings.DeviceParity);
    EDReadTimeout->setText(QString::number(ASettings.ReadTimeout));
    EDInterByteTimeout->setText(QString::number(ASettings.InterbyteTimeout));
    CBCheckEcho->setChecked(ASettings.CheckEcho);
}

void TConfigForm::TakeLine(TLineSettings& ASettings) const {
    // currentIndex is -1 when ShowLine got an out-of-range value and the user chose nothing, so -1
    // can reach the settings.
    ASettings.DeviceSpeed = CBBaudRate->currentIndex();
    ASettings.DeviceDataBits = CBDataBits->currentIndex();
    ASettings.DeviceStopBits = CBStopBits->currentIndex();
    ASettings.DeviceParity = CBParity->currentIndex();
    TakeInteger(EDReadTimeout, ASettings.ReadTimeout);
    TakeInteger(EDInterByteTimeout, ASettings.InterbyteTimeout);
    ASettings.CheckEcho = CBCheckEcho->isChecked();
}

// Returns false before building the form when DialogsAvailable fails; the handlers then never run.
bool RunConfigForm(uint32_t AAppHandle, const TConfigFormTexts& ATexts, const std::string& ALocalization,
                   const TConfigFormHandlers& AHandlers) {
    if (!DialogsAvailable())
        return false;
    TConfigForm form(DialogOwner(AAppHandle), ATexts);
    form.FOnSetDefaults = AHandlers.DefaultsToForm;
    // Captions are replaced before the values are filled; Localize changes only texts, not
    // entries.
    form.Localize(ALocalization);
    AHandlers.ConfigToForm(form);
    // On cancel, FormToConfig does not run, so whatever ConfigToForm or the defaults showed is
    // discarded.
    if (form.exec() != QDialog::Accepted)
        return false;
    AHandlers.FormToConfig(form);
    return true;
}
