#pragma once
// TConfigForm: the modal settings dialog of the serial-line drivers. It only holds controls;
// the driver instance moves its settings in and out (the line part through ShowLine/TakeLine,
// the port itself through CBPort) and fills the defaults through FOnSetDefaults, so pressing
// "&Výchozí" changes no settings until the dialog is confirmed.
// User-interface thread only.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "LineSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What tells the drivers' dialogs apart (UTF-8 texts).
struct TConfigFormTexts {
    const char* Caption;          // window title
    const char* DeviceLabel;      // label of CBPort
    const char* LocalizationRoot; // root element of the localization document
};

class TConfigForm : public QDialog {
public:
    TConfigForm(QWidget* AParent, const TConfigFormTexts& ATexts);

    // Replaces captions from the localization document (8-bit text); unknown or unreadable
    // parts leave the Czech defaults.
    void Localize(const std::string& ALocalization);

    // Selects the line settings' entries and fills the timeout fields.
    void ShowLine(const TLineSettings& ASettings);
    // Takes the selected entries (-1 when none) and the timeouts; a timeout field that is not an
    // integer keeps the previous value.
    void TakeLine(TLineSettings& ASettings) const;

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

    std::string FLocalizationRoot;
};

// The driver instance's side of a dialog run.
struct TConfigFormHandlers {
    std::function<void(TConfigForm&)> ConfigToForm;
    std::function<void(TConfigForm&)> FormToConfig;
    std::function<void(TConfigForm&)> DefaultsToForm;
};

// Shows the dialog modally with the host's window as owner: localized, filled by ConfigToForm,
// "&Výchozí" bound to DefaultsToForm; on OK FormToConfig runs and the result is true. False when
// cancelled or when no Qt application runs on this thread.
bool RunConfigForm(uint32_t AAppHandle, const TConfigFormTexts& ATexts, const std::string& ALocalization,
                   const TConfigFormHandlers& AHandlers);

// RunConfigForm for a driver instance with ConfigToForm, FormToConfig, DefaultsToForm and
// UpdateConnectionID: its identifier follows a confirmed dialog.
template <class TInstance>
bool RunInstanceConfigForm(TInstance& AInstance, uint32_t AAppHandle, const TConfigFormTexts& ATexts,
                           const std::string& ALocalization) {
    const bool result = RunConfigForm(AAppHandle, ATexts, ALocalization,
                                      {[&](TConfigForm& AForm) { AInstance.ConfigToForm(AForm); },
                                       [&](TConfigForm& AForm) { AInstance.FormToConfig(AForm); },
                                       [&](TConfigForm& AForm) { AInstance.DefaultsToForm(AForm); }});
    if (result)
        AInstance.UpdateConnectionID();
    return result;
}

// Shows ATemporary settings through AShow and then restores ASettings, also when AShow throws:
// "&Výchozí" fills the dialog without changing the instance.
template <class TSettingsRecord, class TShow>
void ShowTemporarily(TSettingsRecord& ASettings, const TSettingsRecord& ATemporary, TShow&& AShow) {
    const TSettingsRecord kept = ASettings;
    struct TRestore {
        TSettingsRecord& Settings;
        const TSettingsRecord& Kept;
        ~TRestore() { Settings = Kept; }
    } restore{ASettings, kept};
    ASettings = ATemporary;
    AShow();
}

// Selects entry AIndex, or nothing when it is out of range.
void SelectEntry(QComboBox* ACombo, int32_t AIndex);
