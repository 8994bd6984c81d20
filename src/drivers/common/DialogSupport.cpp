/*
 * Qt support for the plug-ins' settings dialogs: whether one may be shown, which window owns it,
 * and filling a form's title and control texts from localization captions.
 */
#include "DialogSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QThread>

bool DialogsAvailable() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

QWidget* DialogOwner(uint32_t) { return QApplication::activeWindow(); }

void ApplyCaptions(QWidget& AForm, const std::map<std::string, std::string>& ACaptions, const TCaptionBinding* ABindings,
                   size_t ACount) {
    for (size_t i = 0; i < ACount; ++i) {
        auto it = ACaptions.find(ABindings[i].Key);
        if (it == ACaptions.end())
            continue;
        const QString text = QString::fromStdString(it->second);
        // A null object name means the window title; otherwise a QLabel of that name wins over a
        // button of the same name, and a caption matching neither is dropped.
        if (!ABindings[i].ObjectName) {
            AForm.setWindowTitle(text);
        } else if (auto* label = AForm.findChild<QLabel*>(ABindings[i].ObjectName)) {
            label->setText(text);
        } else if (auto* button = AForm.findChild<QAbstractButton*>(ABindings[i].ObjectName)) {
            button->setText(text);
        }
    }
}
