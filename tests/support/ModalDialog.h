#pragma once
// Drives a modal dialog that a call opens and only returns from once it is closed: AAct gets the
// dialog as soon as it is shown and must close it with one of its buttons. Needs a running
// QApplication on the calling thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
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
