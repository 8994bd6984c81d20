#pragma once
// Drives a modal dialog that a call opens and only returns from once it is closed: AAct gets the
// dialog as soon as it is shown and must close it with one of its buttons. Needs a running
// QApplication on the calling thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

template <class TResult>
TResult RunModalDialog(const std::function<TResult()>& AOpen, const std::function<void(QDialog&)>& AAct) {
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer.stop();
        AAct(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    timer.start();
    return AOpen();
}

// The dialog's control named AName; a missing control fails the test and gives nullptr.
template <class T>
T* DialogChild(QDialog& ADialog, const char* AName) {
    T* child = ADialog.findChild<T*>(AName);
    EXPECT_NE(child, nullptr) << AName;
    return child;
}

inline void ClickButton(QDialog& ADialog, const char* AButton) {
    if (auto* button = DialogChild<QPushButton>(ADialog, AButton))
        button->click();
}
