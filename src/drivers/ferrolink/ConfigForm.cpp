// Ferrolink's side of the settings dialog: the device list and the line settings.

#include <QComboBox>

#include "Com.h"
#include "ConfigForm.h"

namespace {
constexpr TConfigFormTexts FormTexts = {"Konfigurace ovladače zařízení FTDI USB", "Volba zařízení:",
                                        "usb_ftdi_driver_localization"};
} // namespace

bool TCom::PropConfig(uint32_t AAppHandle, const std::string& ALocalization) {
    return RunInstanceConfigForm(*this, AAppHandle, FormTexts, ALocalization);
}

void TCom::ConfigToForm(TConfigForm& AForm) {
    RefreshDevices();
    AForm.CBPort->clear();
    for (const std::string& line : FDevices)
        AForm.CBPort->addItem(QString::fromStdString(line));
    AForm.CBPort->setEnabled(!FDevices.empty());
    SelectEntry(AForm.CBPort, FDevices.empty() ? -1 : FSettings.DeviceIndex);
    AForm.ShowLine(FSettings);
}

void TCom::FormToConfig(TConfigForm& AForm) {
    // -1 when nothing is selected, as for a port list without devices.
    FSettings.DeviceIndex = AForm.CBPort->currentIndex();
    AForm.TakeLine(FSettings);
}

void TCom::DefaultsToForm(TConfigForm& AForm) {
    ShowTemporarily(FSettings, DefaultSettings(), [&] { ConfigToForm(AForm); });
}
