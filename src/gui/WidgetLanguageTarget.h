#pragma once
// The language loader's target over real windows: controls and actions are found by objectName
// in the main window, the expert dialog and the log window. User-interface thread only.

#include "LanguageTarget.h"

class QWidget;
class TExpertForm;

class TWidgetLanguageTarget : public ILanguageTarget {
public:
    TWidgetLanguageTarget(QWidget& AMain, TExpertForm& AExpert, QWidget& ALog);

    void SetCaption(TLangForm AForm, const std::string& AControl, const std::string& AText) override;
    std::vector<std::string> ComboItems(TLangForm AForm, const std::string& ACombo) override;
    void SetComboItems(TLangForm AForm, const std::string& ACombo, const std::vector<std::string>& AItems) override;
    void SelectComboItem(TLangForm AForm, const std::string& ACombo, int AIndex) override;
    void SelectLanguage(const std::string& ALanguage) override;

private:
    QWidget& Form(TLangForm AForm) const;

    QWidget& FMain;
    TExpertForm& FExpert;
    QWidget& FLog;
};
