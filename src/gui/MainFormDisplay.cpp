// Showing item values: every change the item list reports is put into its control here.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "AppTexts.h"
#include "ConfigDefaults.h"
#include "DataItemList.h"
#include "ExpertForm.h"
#include "GuiText.h"
#include "ItemAccess.h"
#include "MainForm.h"
#include "VariableMap.h"

namespace {
// Whole numbers from item values: nearest, halves to even (the current rounding mode).
int64_t Raw(const TDataItem& AItem, int AIndex = 0) { return static_cast<int64_t>(std::nearbyint(AItem.GetValue(AIndex))); }

// Index into a combo, limited to its last built-in entry.
void SelectLimited(QComboBox* ACombo, int64_t ARaw, int AMax) {
    ACombo->setCurrentIndex(static_cast<int>(ARaw > AMax ? AMax : (ARaw < 0 ? 0 : ARaw)));
}

void SetFontColour(QLineEdit* AEdit, const QColor& AColour) {
    QPalette palette = AEdit->palette();
    palette.setColor(QPalette::Text, AColour);
    AEdit->setPalette(palette);
}

const QColor Blue(0, 0, 255);
const QColor DarkGreen(0, 128, 0);
const QColor Red(255, 0, 0);

// "%d:%.2d" or "%d h %d min" of minutes.
QString FormatMinutes(const TDataItem& AItem, bool ADuration) {
    const uint32_t m = static_cast<uint32_t>(Raw(AItem));
    return ADuration ? QString("%1 h %2 min").arg(m / 60).arg(m % 60)
                     : QString("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QChar('0'));
}

// A firmware character as shown; the zero character shows nothing.
QString FwChar(char AChar) { return AChar == '\0' ? QString() : QString(QChar::fromLatin1(AChar)); }

struct TErrorBit {
    int Bit;
    const char* Indicator;
};
const TErrorBit ErrorBits[] = {{0, "IMErrL1"},   {1, "IMErrL2"},       {2, "IMErrL3"},   {3, "IMErrSensor"},
                               {4, "IMErrTemp"}, {8, "IMInfLowTarif"}, {9, "IMInfTandel"}, {10, "IMInfTestOutputs"}};
} // namespace

void TMainForm::ItemUpdate(int AIndex) {
    TDataItem* item = Item(AIndex);
    if (!item)
        return;
    struct TUpdating {
        bool& Flag;
        explicit TUpdating(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TUpdating() { Flag = false; }
    } updating(FUpdating);
    ShowItem(AIndex, *item);
}

void TMainForm::ShowLed(QLabel* AImage, bool AOn) { AImage->setPixmap(AOn ? FImLEDOn : FImLEDOff); }

void TMainForm::ShowPhasePower(QLineEdit* AEdit, TDataItem& AItem) {
    AEdit->setText(QStr(AItem.GetValueAsText(0) + " " + FPowerUnit));
    const int64_t raw = Raw(AItem);
    SetFontColour(AEdit, raw == 0 ? Blue : (raw > 0 ? DarkGreen : Red));
}

void TMainForm::ShowLoadPower(QLineEdit* AEdit, TDataItem& AItem) {
    AEdit->setText(QStr(AItem.GetValueAsText(0) + " " + FPowerUnit));
    SetFontColour(AEdit, Raw(AItem) > 0 ? Red : Blue);
}

void TMainForm::ShowLoadEnergy(QLineEdit* AEdit, TDataItem& AItem) {
    const double raw = AItem.GetValue(0);
    const auto energy = static_cast<int64_t>(std::nearbyint(raw / ConfigLimits::EnergyMultiplier));
    AEdit->setText(QString("%1 %2").arg(energy).arg(QStr(FEnergyUnit)));
    SetFontColour(AEdit, raw > 0 ? Red : Blue);
}

void TMainForm::ShowErrors(uint32_t ABits) {
    for (const TErrorBit& e : ErrorBits)
        ShowLed(Ctl<QLabel>(e.Indicator), (ABits >> e.Bit) & 1u);
}

void TMainForm::ShowTimeSync(TDataItem& AItem) {
    const bool synced = Raw(AItem) != 0;
    ShowLed(Ctl<QLabel>("IMTimeSync"), synced);
    Ctl<QLabel>("LBTimeSync")->setText(QStr(synced ? MsgInfTimeSyncYes.Get() : MsgInfTimeSyncNo.Get()));
}

void TMainForm::ShowTandelState(TDataItem& AItem, QLabel* AImage) {
    const bool active = Raw(AItem) != 0;
    ShowLed(AImage, active);
    AImage->setToolTip(QStr(active ? MsgInfTDActive.Get() : MsgInfTDInactive.Get()));
}

void TMainForm::ShowFunction(int AOutput, TDataItem& AItem) {
    const TOutputColumn& c = Output(AOutput);
    const bool regulated = Raw(AItem) != 0;
    c.CoBFunc->setCurrentIndex(regulated ? 1 : 0);
    for (QWidget* w : {static_cast<QWidget*>(c.EDTimeOn), static_cast<QWidget*>(c.LBTimeOn),
                       static_cast<QWidget*>(c.EDTimeOff), static_cast<QWidget*>(c.LBTimeOff)})
        w->setVisible(!regulated);
    for (QWidget* w : {static_cast<QWidget*>(c.EDMaxPower), static_cast<QWidget*>(c.LBMaxPower),
                       static_cast<QWidget*>(c.CBFullPower)})
        if (w)
            w->setVisible(regulated);
}

void TMainForm::ShowEnergyLimit(int AOutput, TDataItem& AItem) {
    const TOutputColumn& c = Output(AOutput);
    const int32_t limit = EnergyLimitValue(AItem);
    c.EDEnergyLimit->setText(QString("%1 %2").arg(limit).arg(QStr(FEnergyUnit)));
    const bool on = limit >= ConfigLimits::DefMinEnergy;
    c.EDEnergyLimit->setEnabled(on);
    c.CBTD->setChecked(on);
    if (c.CBFullPower)
        c.CBFullPower->setEnabled(on);
    c.CBTDTime->setEnabled(on);
    c.EDTDTimeOn->setEnabled(on);
    c.EDTDTimeOff->setEnabled(on);
}

void TMainForm::ShowFirmware(bool AType, TDataItem& AItem) {
    std::string& chars = AType ? FFWType : FFWVersion;
    for (int i = 0; i < 2; ++i) {
        const std::string text = AItem.GetValueAsText(i);
        chars[static_cast<size_t>(i)] = text.empty() ? '\0' : text[0];
    }
    auto* mainVersion = Ctl<QLineEdit>("EDFWVersion");
    if (AType) {
        // The session has run the compatibility gate on these characters already.
        FExpertForm->EDFWType->setText(FwChar(FFWType[0]));
    } else {
        FExpertForm->EDFWVersion->setText(FwChar(FFWVersion[0]) + "." + FwChar(FFWVersion[1]));
    }
    mainVersion->setText(FwChar(FFWType[0]) + " " + FwChar(FFWVersion[0]) + "." + FwChar(FFWVersion[1]));
}

void TMainForm::ShowItem(int AIndex, TDataItem& AItem) {
    TExpertForm& x = *FExpertForm;
    const auto withUnit = [&AItem](const std::string& AUnit) { return QStr(AItem.GetValueAsText(0) + AUnit); };
    switch (AIndex) {
    case FIndPowerL1: ShowPhasePower(Ctl<QLineEdit>("EDPowerL1"), AItem); return;
    case FIndPowerL2: ShowPhasePower(Ctl<QLineEdit>("EDPowerL2"), AItem); return;
    case FIndPowerL3: ShowPhasePower(Ctl<QLineEdit>("EDPowerL3"), AItem); return;
    case FIndPowerSum: ShowPhasePower(Ctl<QLineEdit>("EDPowerSum"), AItem); return;
    case FIndTemp: Ctl<QLineEdit>("EDTemp")->setText(withUnit(" °C")); return;
    case FIndErrors: ShowErrors(static_cast<uint32_t>(Raw(AItem))); return;
    case FIndTime: {
        const auto t = static_cast<uint32_t>(Raw(AItem));
        Ctl<QLineEdit>("EDTime")->setText(QString("%1:%2:%3")
                                              .arg(t & 0xFFu)
                                              .arg((t >> 8) & 0xFFu, 2, 10, QChar('0'))
                                              .arg((t >> 16) & 0xFFu, 2, 10, QChar('0')));
        return;
    }
    case FIndTimeSync: ShowTimeSync(AItem); return;
    case FIndIDir1:
    case FIndIDir2:
    case FIndIDir3:
        SelectLimited(Ctl<QComboBox>("CoBIDir" + std::to_string(AIndex - FIndIDir1 + 1)), Raw(AItem), 1);
        return;
    case FIndRegSetup: SelectLimited(Ctl<QComboBox>("CoBRegSetup"), Raw(AItem), 1); return;
    case FIndTempFAN: x.EDTempFan->setText(withUnit(" °C")); return;
    case FIndTempMax: x.EDTempMax->setText(withUnit(" °C")); return;
    case FIndFANMode: SelectLimited(x.CoBFANMode, Raw(AItem), 1); return;
    case FIndInvertedOutput: SelectLimited(x.CoBInvertedOutput, Raw(AItem), 4); return;
    case FIndRelaisSwitchover: x.CBRelaySwitchover->setChecked(Raw(AItem) != 0); return;
    case FIndIRSPrioCount: SelectLimited(x.CoBIRSPrioCount, Raw(AItem), 4); return;
    case FIndStandbyCooling: x.CBStandbyCooling->setChecked(Raw(AItem) != 0); return;
    case FIndDelayTimeTD: x.EDDelayTimeTD->setText(withUnit(" s")); return;
    case FIndTimeTD: x.EDTimeTD->setText(withUnit(" s")); return;
    case FIndPowerOffset: x.EDPowerOffset->setText(withUnit(" " + FPowerUnit)); return;
    case FIndTDProductionLimit: x.EDTDProductionLimit->setText(withUnit(" " + FPowerUnit)); return;
    case FIndTDTimer: x.EDTDTimer->setText(FormatMinutes(AItem, true)); return;
    case FIndTDResetType: SelectLimited(x.CoBTDResetType, Raw(AItem), 1); return;
    case FIndTDResetTime: x.EDTDResetTime->setText(FormatMinutes(AItem, false)); return;
    case FIndFWType: ShowFirmware(true, AItem); return;
    case FIndFWVersion: ShowFirmware(false, AItem); return;
    default: break;
    }
    if (AIndex >= FIndFunc1 && AIndex < MapItemCount) {
        const int offset = AIndex - FIndFunc1;
        ShowOutputItem(offset / MapOutputCount, offset % MapOutputCount + 1, AItem);
    }
}

void TMainForm::ShowOutputItem(int AKind, int AOutput, TDataItem& AItem) {
    const TOutputColumn& c = Output(AOutput);
    const bool triac = AOutput <= 2;
    const auto withUnit = [&AItem](const std::string& AUnit) { return QStr(AItem.GetValueAsText(0) + AUnit); };
    switch (AKind) {
    case okFunc:
        if (triac)
            ShowFunction(AOutput, AItem);
        else
            c.CoBFunc->setCurrentIndex(0);
        break;
    case okPrio: SelectLimited(c.CoBPrio, Raw(AItem), 4); break;
    case okPhase: SelectLimited(c.CoBPhase, Raw(AItem), 2); break;
    case okTest:
        c.BUTest->setChecked(Raw(AItem) != 0);
        c.BUTest->repaint();
        break;
    case okFullPower:
        if (triac)
            c.CBFullPower->setChecked(Raw(AItem) != 0);
        break;
    case okPower: c.EDPower->setText(withUnit(" " + FPowerUnit)); break;
    case okActPower: ShowLoadPower(Ctl<QLineEdit>("EDActPower" + std::to_string(AOutput)), AItem); break;
    case okEnergyLimit: ShowEnergyLimit(AOutput, AItem); break;
    case okMaxPower:
        if (triac)
            c.EDMaxPower->setText(withUnit(" " + FPowerUnit));
        break;
    case okActEnergy: ShowLoadEnergy(Ctl<QLineEdit>("EDActEnergy" + std::to_string(AOutput)), AItem); break;
    case okTimeOn: c.EDTimeOn->setText(withUnit(" s")); break;
    case okTimeOff: c.EDTimeOff->setText(withUnit(" s")); break;
    case okName: c.EDName->setText(QStr(NameFromItem(AItem))); break;
    case okTDTime: c.CBTDTime->setChecked(Raw(AItem) != 0); break;
    case okTDTimeOn: c.EDTDTimeOn->setText(FormatMinutes(AItem, false)); break;
    case okTDTimeOff: c.EDTDTimeOff->setText(FormatMinutes(AItem, false)); break;
    case okTD: ShowTandelState(AItem, Ctl<QLabel>("IMTD" + std::to_string(AOutput))); break;
    default: break;
    }
}
