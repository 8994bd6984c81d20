// The serial-port driver's side of the settings dialog: the listed ports, any other port typed by
// name (a pseudo-terminal, a port that is not plugged in yet), and the line settings.

#include <QComboBox>

#include "ConfigForm.h"
#include "SerialCom.h"

namespace {
constexpr TConfigFormTexts FormTexts = {"Konfigurace ovladače sériového portu", "Volba portu:",
                                        "serial_port_driver_localization"};
} // namespace

bool TSerialCom::PropConfig(uint32_t AAppHandle, const std::string& ALocalization) {
    return RunInstanceConfigForm(*this, AAppHandle, FormTexts, ALocalization);
}

void TSerialCom::ConfigToForm(TConfigForm& AForm) {
    FPorts = ListSerialPorts();
    AForm.CBPort->clear();
    AForm.CBPort->setEditable(true);
    AForm.CBPort->setInsertPolicy(QComboBox::NoInsert);
    int selected = -1;
    for (const TSerialPortInfo& port : FPorts) {
        if (port.Name == FSettings.Port)
            selected = AForm.CBPort->count();
        AForm.CBPort->addItem(QString::fromStdString(port.Line), QString::fromStdString(port.Name));
    }
    SelectEntry(AForm.CBPort, selected);
    if (selected < 0)
        AForm.CBPort->setEditText(QString::fromStdString(FSettings.Port));
    AForm.ShowLine(FSettings);
}

void TSerialCom::FormToConfig(TConfigForm& AForm) {
    const int index = AForm.CBPort->currentIndex();
    const QString text = AForm.CBPort->currentText().trimmed();
    // A listed entry stands for its port name; anything else typed is the name itself.
    if (index >= 0 && text == AForm.CBPort->itemText(index))
        FSettings.Port = AForm.CBPort->itemData(index).toString().toStdString();
    else
        FSettings.Port = text.toStdString();
    AForm.TakeLine(FSettings);
}

void TSerialCom::DefaultsToForm(TConfigForm& AForm) {
    ShowTemporarily(FSettings, DefaultSerialSettings(), [&] { ConfigToForm(AForm); });
}
