#pragma once
// The built-in (Czech) captions and combo entries of the windows' controls, as the language key
// table gives them, and a named-widget helper. User-interface thread.

#include <QStringList>
#include <QWidget>
#include <string>

#include "LanguageKeys.h"

// The caption of control AName of window AForm; empty when the table has none.
QString BuiltInCaption(TLangForm AForm, const std::string& AName);
// The entries of combo AName of window AForm.
QStringList BuiltInItems(TLangForm AForm, const std::string& AName);

// A new widget under AParent carrying AName as its objectName.
template <typename T> T* NamedWidget(QWidget* AParent, const std::string& AName) {
    auto* w = new T(AParent);
    w->setObjectName(QString::fromStdString(AName));
    return w;
}
