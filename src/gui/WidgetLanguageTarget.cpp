/*
 * Applies loaded language texts to the three windows it is given. Form maps a TLangForm to one of
 * them, and every setter looks its control up with findChild by objectName anywhere in that
 * window's tree. When no control of the right type has that name, the setter does nothing.
 */
#include "WidgetLanguageTarget.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>

#include "ExpertForm.h"
#include "GuiText.h"

TWidgetLanguageTarget::TWidgetLanguageTarget(QWidget& AMain, TExpertForm& AExpert, QWidget& ALog)
    : FMain(AMain), FExpert(AExpert), FLog(ALog) {}

// Any value other than lfExpert or lfLog goes to the main window.
QWidget& TWidgetLanguageTarget::Form(TLangForm AForm) const {
    switch (AForm) {
    case lfExpert: return FExpert;
    case lfLog: return FLog;
    default: return FMain;
    }
}

void TWidgetLanguageTarget::SetCaption(TLangForm AForm, const std::string& AControl, const std::string& AText) {
    QWidget& form = Form(AForm);
    const QString text = QStr(AText);
    if (AControl.empty()) {
        form.setWindowTitle(text);
        return;
    }
    // An empty control name has already been sent to the window title. Otherwise the lookup order
    // decides: an action named AControl wins over a label, and a label wins over a button of the
    // same name.
    const QString name = QStr(AControl);
    // Actions carry the captions of the buttons bound to them.
    if (auto* action = form.findChild<QAction*>(name)) {
        action->setText(text);
        return;
    }
    if (auto* label = form.findChild<QLabel*>(name))
        label->setText(text);
    else if (auto* button = form.findChild<QAbstractButton*>(name))
        button->setText(text);
}

std::vector<std::string> TWidgetLanguageTarget::ComboItems(TLangForm AForm, const std::string& ACombo) {
    std::vector<std::string> items;
    if (auto* combo = Form(AForm).findChild<QComboBox*>(QStr(ACombo)))
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(Str(combo->itemText(i)));
    return items;
}

void TWidgetLanguageTarget::SetComboItems(TLangForm AForm, const std::string& ACombo,
                                          const std::vector<std::string>& AItems) {
    auto* combo = Form(AForm).findChild<QComboBox*>(QStr(ACombo));
    if (!combo)
        return;
    // The old index is kept when the new list still has it; otherwise the first item is chosen.
    // For example, index 4 with three new items becomes 0.
    const int selected = combo->currentIndex();
    combo->clear();
    for (const std::string& item : AItems)
        combo->addItem(QStr(item));
    combo->setCurrentIndex(selected < combo->count() ? selected : 0);
}

void TWidgetLanguageTarget::SelectComboItem(TLangForm AForm, const std::string& ACombo, int AIndex) {
    // An index outside the current list leaves the selection unchanged.
    if (auto* combo = Form(AForm).findChild<QComboBox*>(QStr(ACombo)))
        if (AIndex >= 0 && AIndex < combo->count())
            combo->setCurrentIndex(AIndex);
}

void TWidgetLanguageTarget::SelectLanguage(const std::string& ALanguage) { FExpert.SetLanguage(ALanguage); }
