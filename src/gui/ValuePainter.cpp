/*
 * Turns an item's view into changes on a Qt control. PainterFor picks, once per bound widget, a
 * closure by the widget's kind; it can also pick one for a cell of a TValueView. The closure is
 * then called with each new view. PaintDependent applies a dependent state (enabled, visible,
 * checked, LED, text) in the same way. Edits and LED labels compare before they set, so unchanged
 * readings cost no repaint.
 */
#include "ValuePainter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "GuiText.h"
#include "LedPictures.h"
#include "ValueView.h"

namespace {

// Both pictures are built once, on first use, and shared by every LED label, so PaintLed can
// compare cacheKey values to tell whether a label already shows the wanted state without comparing
// pixels.
const QPixmap& Led(bool AOn) {
    static const QPixmap on = LedPicture(true);
    static const QPixmap off = LedPicture(false);
    return AOn ? on : off;
}

// Texts, palettes and pictures are set only when they change: each set costs a repaint of the
// control, and most values stay the same from one reading to the next.
void SetEditText(QLineEdit* AEdit, const QString& AText) {
    if (AEdit->text() != AText)
        AEdit->setText(AText);
}

void PaintEdit(QLineEdit* AEdit, const TItemView& AView) {
    SetEditText(AEdit, QStr(AView.Text));
    if (!AView.HasColour)
        return;
    // Enabled only: a disabled field keeps the style's grey, so values that are not current do not
    // look live.
    const QColor colour = QColor::fromRgb(AView.RGB);
    QPalette palette = AEdit->palette();
    // The Active and Inactive groups are both set, so the colour stays when the window loses
    // focus; it returns early only when both already match.
    if (palette.color(QPalette::Active, QPalette::Text) == colour &&
        palette.color(QPalette::Inactive, QPalette::Text) == colour)
        return;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, colour);
    AEdit->setPalette(palette);
}

void PaintLed(QLabel* ALabel, bool AOn, const std::string& ATip) {
    const QPixmap& led = Led(AOn);
    if (ALabel->pixmap().cacheKey() != led.cacheKey())
        ALabel->setPixmap(led);
    // An empty tip leaves the current tooltip in place; PaintDependent's deLed case relies on this
    // to change only the picture.
    if (!ATip.empty() && ALabel->toolTip() != QStr(ATip))
        ALabel->setToolTip(QStr(ATip));
}

} // namespace

// Each closure holds the raw widget pointer, so a painter must not be called after its widget is
// destroyed. For other widget kinds the result is an empty std::function, which callers must test
// before calling.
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

TValuePainter PainterFor(TValueView* AView, int ACell) {
    return [AView, ACell](const TItemView& AItem) {
        // Without HasColour the cell keeps whatever colour it had; TValueView skips a repaint when
        // the text or colour is unchanged.
        AView->SetCellText(ACell, QStr(AItem.Text));
        if (AItem.HasColour)
            AView->SetCellColour(ACell, AItem.RGB);
    };
}

// Only deText and deEnabled reach a cell; the other effects are ignored here.
void PaintDependent(TValueView* AView, int ACell, const TDependentState& AState) {
    if (AState.Effect == deText)
        AView->SetCellText(ACell, QStr(AState.Text));
    else if (AState.Effect == deEnabled)
        AView->SetCellEnabled(ACell, AState.On);
}

// An effect that does not fit the widget's kind does nothing: deChecked on a non-button, deLed on
// a non-label, deText on anything but a label or edit.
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
            SetEditText(edit, QStr(AState.Text));
        break;
    }
}
