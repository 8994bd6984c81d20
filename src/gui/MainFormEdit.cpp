// Editing rules of the output columns: free-text fields are normalised when left, the function,
// Tandel and full-power controls change their items at once.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "ConfigDefaults.h"
#include "ConfigFields.h"
#include "DataItemList.h"
#include "ExpertForm.h"
#include "FieldRules.h"
#include "FormatSettings.h"
#include "GuiText.h"
#include "MainForm.h"
#include "VariableMap.h"

namespace {
char TimeSep() { return DefaultFormatSettings().TimeSeparator; }
} // namespace

void TMainForm::EDPowerExit(int AOutput) {
    using namespace ConfigLimits;
    const TOutputColumn& c = Output(AOutput);
    c.EDPower->setText(QStr(FormatPowerEnergyCheck(Str(c.EDPower->text()), FPowerUnit, DefMinPower, DefMaxPower)));
    if (c.EDMaxPower)
        EDMaxPowerExit(AOutput);
}

void TMainForm::EDMaxPowerExit(int AOutput) {
    const TOutputColumn& c = Output(AOutput);
    const int32_t connected = String2PowerEnergy(Str(c.EDPower->text()));
    c.EDMaxPower->setText(QStr(
        FormatPowerEnergyCheck(Str(c.EDMaxPower->text()), FPowerUnit, ConfigLimits::DefMinMaximalPower, connected)));
}

void TMainForm::EDTimeOnExit(int AOutput) {
    using namespace ConfigLimits;
    const TOutputColumn& c = Output(AOutput);
    c.EDTimeOn->setText(QStr(FormatIntegerCheck(Str(c.EDTimeOn->text()), "s", TimeOnMin, TimeOnMax)));
}

void TMainForm::EDTimeOffExit(int AOutput) {
    using namespace ConfigLimits;
    const TOutputColumn& c = Output(AOutput);
    c.EDTimeOff->setText(QStr(FormatIntegerCheck(Str(c.EDTimeOff->text()), "s", TimeOffMin, TimeOffMax)));
}

void TMainForm::EDEnergyLimitExit(int AOutput) {
    using namespace ConfigLimits;
    const TOutputColumn& c = Output(AOutput);
    const std::string text = FormatPowerEnergyCheck(Str(c.EDEnergyLimit->text()), FEnergyUnit, 0, DefMaxEnergy);
    c.EDEnergyLimit->setText(QStr(text));
    if (String2PowerEnergy(text) < DefMinEnergy) {
        c.EDEnergyLimit->setText(QString("0 %1").arg(QStr(FEnergyUnit)));
        c.EDEnergyLimit->setEnabled(false);
        c.CBTD->setChecked(false);
        CBTDClick(AOutput, false);
    }
}

void TMainForm::EDTDTimeOnExit(int AOutput) {
    const TOutputColumn& c = Output(AOutput);
    c.EDTDTimeOn->setText(QStr(FormatHMCheck(Str(c.EDTDTimeOn->text()), ConfigLimits::DefTDTimeOn, TimeSep())));
}

void TMainForm::EDTDTimeOffExit(int AOutput) {
    const TOutputColumn& c = Output(AOutput);
    c.EDTDTimeOff->setText(QStr(FormatHMCheck(Str(c.EDTDTimeOff->text()), ConfigLimits::DefTDTimeOff, TimeSep())));
}

void TMainForm::CBTDClick(int AOutput, bool AChecked) {
    if (FUpdating)
        return;
    TDataItem* limit = Item(OutputItemIndex(okEnergyLimit, AOutput));
    if (!limit)
        return;
    if (AChecked) {
        limit->SetValue(0, ConfigLimits::DefMinEnergy);
        return;
    }
    limit->SetValue(0, 0);
    if (TDataItem* full = Item(OutputItemIndex(okFullPower, AOutput)))
        full->SetValue(0, 0);
}

// Stores also while a value is being shown: storing what the item holds changes nothing.
void TMainForm::CBFullPowerClick(int AOutput, bool AChecked) {
    if (TDataItem* full = Item(OutputItemIndex(okFullPower, AOutput)))
        full->SetValue(0, AChecked ? 1 : 0);
}

void TMainForm::CoBFuncChange(int AOutput, int AIndex) {
    if (FUpdating)
        return;
    if (TDataItem* func = Item(OutputItemIndex(okFunc, AOutput)))
        func->SetValue(0, AIndex);
}

TConfigFields TMainForm::FormFields() const {
    TConfigFields f;
    for (int n = 1; n <= static_cast<int>(FOutputs.size()); ++n) {
        const TOutputColumn& c = Output(n);
        TOutputFields& o = f.Outputs[static_cast<size_t>(n - 1)];
        o.Name = Str(c.EDName->text());
        o.Prio = c.CoBPrio->currentIndex();
        o.Phase = c.CoBPhase->currentIndex();
        o.Power = Str(c.EDPower->text());
        if (c.EDMaxPower)
            o.MaxPower = Str(c.EDMaxPower->text());
        o.TimeOn = Str(c.EDTimeOn->text());
        o.TimeOff = Str(c.EDTimeOff->text());
        o.EnergyLimit = Str(c.EDEnergyLimit->text());
        o.FullPower = c.CBFullPower && c.CBFullPower->isChecked();
        o.TDTime = c.CBTDTime->isChecked();
        o.TDTimeOn = Str(c.EDTDTimeOn->text());
        o.TDTimeOff = Str(c.EDTDTimeOff->text());
    }
    for (int i = 0; i < 3; ++i)
        f.IDir[static_cast<size_t>(i)] = Ctl<QComboBox>("CoBIDir" + std::to_string(i + 1))->currentIndex();
    f.RegSetup = Ctl<QComboBox>("CoBRegSetup")->currentIndex();
    FExpertForm->FillFields(f);
    return f;
}

void TMainForm::ConnectEditing() {
    for (int n = 1; n <= static_cast<int>(FOutputs.size()); ++n) {
        const TOutputColumn& c = Output(n);
        connect(c.EDPower, &QLineEdit::editingFinished, this, [this, n] { EDPowerExit(n); });
        if (c.EDMaxPower)
            connect(c.EDMaxPower, &QLineEdit::editingFinished, this, [this, n] { EDMaxPowerExit(n); });
        connect(c.EDTimeOn, &QLineEdit::editingFinished, this, [this, n] { EDTimeOnExit(n); });
        connect(c.EDTimeOff, &QLineEdit::editingFinished, this, [this, n] { EDTimeOffExit(n); });
        connect(c.EDEnergyLimit, &QLineEdit::editingFinished, this, [this, n] { EDEnergyLimitExit(n); });
        connect(c.EDTDTimeOn, &QLineEdit::editingFinished, this, [this, n] { EDTDTimeOnExit(n); });
        connect(c.EDTDTimeOff, &QLineEdit::editingFinished, this, [this, n] { EDTDTimeOffExit(n); });
        connect(c.CBTD, &QCheckBox::clicked, this, [this, n](bool on) { CBTDClick(n, on); });
        if (c.CBFullPower)
            connect(c.CBFullPower, &QCheckBox::clicked, this, [this, n](bool on) { CBFullPowerClick(n, on); });
        connect(c.CoBFunc, &QComboBox::activated, this, [this, n](int index) { CoBFuncChange(n, index); });
    }
}
