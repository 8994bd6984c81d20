// Editing through the binding table: a free-text field is normalised by its field kind when left,
// and the function, forced-heating and full-power controls change their items at once.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "ConfigFields.h"
#include "DataItemList.h"
#include "ExpertForm.h"
#include "FieldRules.h"
#include "FormatSettings.h"
#include "GuiText.h"
#include "MainForm.h"
#include "OutputActions.h"
#include "VariableMap.h"

namespace {
QString EditText(QWidget* AWidget) {
    auto* edit = qobject_cast<QLineEdit*>(AWidget);
    return edit ? edit->text() : QString();
}
} // namespace

void TMainForm::FieldExit(int AIndex) {
    auto* edit = qobject_cast<QLineEdit*>(BoundControl(AIndex));
    if (!edit)
        return;
    const TVariableRecord& record = VariableMapRecords()[static_cast<size_t>(AIndex)];
    const std::string text = NormalizeField(record.Field, Str(edit->text()), Str(EditText(BoundControl(record.Related))),
                                            DefaultFormatSettings().TimeSeparator);
    edit->setText(QStr(text));
    FormEdited();
    // Fields bounded by this one follow it.
    for (int i = 0; i < static_cast<int>(FBindings.size()); ++i)
        if (VariableMapRecords()[static_cast<size_t>(i)].Related == AIndex)
            FieldExit(i);
    if (SwitchesTandelOff(record.Field, text)) {
        SetTandel(DataItems(), record.Output, false);
        // Also when the item held 0 already: the limit's controls show forced heating off.
        ItemUpdate(AIndex);
    }
}

TConfigFields TMainForm::FormFields() const {
    return CollectFields([this](int AIndex, TFieldValue& AValue) {
        QWidget* widget = BoundControl(AIndex);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            AValue.Text = Str(edit->text());
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            AValue.Index = combo->currentIndex();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            AValue.On = button->isChecked();
        else
            return false;
        return true;
    });
}

void TMainForm::ConnectEditing() {
    // Any edit of the form (main window or expert dialog) may change what it holds unsaved.
    for (QWidget* form : std::initializer_list<QWidget*>{this, &ExpertForm()}) {
        for (auto* edit : form->findChildren<QLineEdit*>())
            connect(edit, &QLineEdit::textEdited, this, [this] { FormEdited(); });
        for (auto* combo : form->findChildren<QComboBox*>())
            connect(combo, &QComboBox::activated, this, [this] { FormEdited(); });
        for (auto* button : form->findChildren<QAbstractButton*>())
            if (button->isCheckable())
                connect(button, &QAbstractButton::clicked, this, [this] { FormEdited(); });
    }
    for (int i = 0; i < static_cast<int>(FBindings.size()); ++i) {
        const TItemBinding& b = FBindings[static_cast<size_t>(i)];
        if (auto* edit = qobject_cast<QLineEdit*>(b.Widget); edit && b.Field != fkNone)
            connect(edit, &QLineEdit::editingFinished, this, [this, i] { FieldExit(i); });
    }
    for (int n = 1; n <= MapOutputCount; ++n) {
        // Display updates must not feed back into the items; storing full power is harmless, as
        // storing what the item holds changes nothing.
        if (auto* func = qobject_cast<QComboBox*>(BoundControl(OutputItemIndex(okFunc, n))))
            connect(func, &QComboBox::activated, this, [this, n](int AIndex) {
                if (!FUpdating)
                    SetFunction(DataItems(), n, AIndex);
            });
        if (auto* box = Ctl<QCheckBox>("CBTD" + std::to_string(n)))
            connect(box, &QCheckBox::clicked, this, [this, n](bool AOn) {
                if (!FUpdating)
                    SetTandel(DataItems(), n, AOn);
            });
        if (auto* full = qobject_cast<QCheckBox*>(BoundControl(OutputItemIndex(okFullPower, n))))
            connect(full, &QCheckBox::clicked, this, [this, n](bool AOn) { SetFullPower(DataItems(), n, AOn); });
    }
}
