#include "ValuePainter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "GuiText.h"
#include "LedPictures.h"

namespace {

const QPixmap& Led(bool AOn) {
    static const QPixmap on = LedPicture(true);
    static const QPixmap off = LedPicture(false);
    return AOn ? on : off;
}

void PaintEdit(QLineEdit* AEdit, const TItemView& AView) {
    AEdit->setText(QStr(AView.Text));
    if (!AView.HasColour)
        return;
    // Enabled only: a disabled field keeps the style's grey, so values that are not current do not
    // look live.
    QPalette palette = AEdit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, QColor::fromRgb(AView.RGB));
    AEdit->setPalette(palette);
}

void PaintLed(QLabel* ALabel, bool AOn, const std::string& ATip) {
    ALabel->setPixmap(Led(AOn));
    if (!ATip.empty())
        ALabel->setToolTip(QStr(ATip));
}

} // namespace

TValuePainter PainterFor(QWidget* AWidget) {
    if (auto* edit = qobject_cast<QLineEdit*>(AWidget))
        return [edit](const TItemView& AView) { PaintEdit(edit, AView); };
    if (auto* combo = qobject_cast<QComboBox*>(AWidget))
        return [combo](const TItemView& AView) { combo->setCurrentIndex(AView.Index); };
    if (auto* button = qobject_cast<QAbstractButton*>(AWidget))
        return [button](const TItemView& AView) { button->setChecked(AView.On); };
    if (auto* label = qobject_cast<QLabel*>(AWidget))
        return [label](const TItemView& AView) { PaintLed(label, AView.On, AView.Tip); };
    return {};
}

void PaintDependent(QWidget* AWidget, const TDependentState& AState) {
    switch (AState.Effect) {
    case deEnabled:
        AWidget->setEnabled(AState.On);
        break;
    case deVisible:
        AWidget->setVisible(AState.On);
        break;
    case deChecked:
        if (auto* button = qobject_cast<QAbstractButton*>(AWidget))
            button->setChecked(AState.On);
        break;
    case deLed:
        if (auto* label = qobject_cast<QLabel*>(AWidget))
            PaintLed(label, AState.On, {});
        break;
    case deText:
        if (auto* label = qobject_cast<QLabel*>(AWidget))
            label->setText(QStr(AState.Text));
        else if (auto* edit = qobject_cast<QLineEdit*>(AWidget))
            edit->setText(QStr(AState.Text));
        break;
    }
}
