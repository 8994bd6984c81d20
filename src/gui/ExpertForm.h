#pragma once
// TExpertForm: the regulator settings outside the output columns (calibration, cooling, forced
// heating timing, relay and priority options, the two write options), the firmware
// identification with the update button, and the program's language. Shown without blocking
// and hidden by its OK button; its fields keep their texts until the next display update. The
// main window binds its controls to the items with its own.
// User-interface thread only.

#include <QDialog>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QShowEvent;

class TExpertForm : public QDialog {
public:
    explicit TExpertForm(QWidget* AParent = nullptr);

    // The update button runs (and is enabled with) the main window's firmware action.
    void SetUpdateAction(QAction* AAction);

    // The key of the selected language ("czech" when none is selected); writing a key selects its
    // entry, any other key leaves the selection.
    std::string Language() const;
    void SetLanguage(const std::string& AKey);

    QLineEdit* EDPowerOffset;
    QComboBox* CoBFANMode;
    QLineEdit* EDTempFan;
    QLineEdit* EDTempMax;
    QCheckBox* CBStandbyCooling;
    QLineEdit* EDDelayTimeTD;
    QLineEdit* EDTimeTD;
    QLineEdit* EDTDProductionLimit;
    QComboBox* CoBTDResetType;
    QLineEdit* EDTDResetTime;
    QLineEdit* EDTDTimer;
    QCheckBox* CBRelaySwitchover;
    QComboBox* CoBIRSPrioCount;
    QComboBox* CoBInvertedOutput;
    QCheckBox* CBReset;
    QCheckBox* CBTimeSync;
    QLineEdit* EDFWType;
    QLineEdit* EDFWVersion;
    QPushButton* BUUpdate;
    QComboBox* CoBLanguage;
    QPushButton* BUOk;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QScrollArea* FScroll;
};
