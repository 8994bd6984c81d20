#pragma once
// TConfigForm: the driver's modal settings dialog. It only holds controls; TCom moves the
// settings in and out (ConfigToForm / FormToConfig) and fills the defaults through
// OnSetDefaults, so pressing "&Výchozí" changes no settings until the dialog is confirmed.
// User-interface thread only.

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TConfigForm : public QDialog {
public:
    explicit TConfigForm(QWidget* AParent);

    // Replaces captions from the localization document (8-bit text); unknown or unreadable
    // parts leave the Czech defaults.
    void Localize(const std::string& ALocalization);

    std::function<void(TConfigForm&)> FOnSetDefaults;

    QComboBox* CBPort;
    QComboBox* CBDataBits;
    QComboBox* CBStopBits;
    QComboBox* CBBaudRate;
    QComboBox* CBParity;
    QCheckBox* CBCheckEcho;
    QLineEdit* EDReadTimeout;
    QLineEdit* EDInterByteTimeout;
    QPushButton* BUDefaults;
    QPushButton* BUOK;
    QPushButton* BUCancel;

private:
    void BUDefaultsClick();
};
