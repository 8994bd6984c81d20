#include "WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool TakesWheelValues(QObject* AObject) {
    return qobject_cast<QComboBox*>(AObject) || qobject_cast<QAbstractSpinBox*>(AObject);
}

class TWheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        if (!TakesWheelValues(AObject))
            return false;
        auto* widget = static_cast<QWidget*>(AObject);
        if (AEvent->type() == QEvent::Polish) {
            // A wheel turn would otherwise give it the focus first.
            widget->setFocusPolicy(Qt::StrongFocus);
        } else if (AEvent->type() == QEvent::Wheel && !widget->hasFocus()) {
            // Ignored, so the application hands it on to the parents: the scroll area scrolls.
            AEvent->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void InstallWheelGuard(QApplication& AApp) { AApp.installEventFilter(new TWheelGuard(&AApp)); }
