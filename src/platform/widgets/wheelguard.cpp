#include "platform/widgets/wheelguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace widgets {

namespace {

bool isValueBox(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            // The wheel would first give the box the focus, then turn it.
            if (isValueBox(watched)) {
                auto* box = static_cast<QWidget*>(watched);
                if (box->focusPolicy() == Qt::WheelFocus)
                    box->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        case QEvent::Wheel:
            if (isValueBox(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
                // Not taken here: the application hands it on to the page.
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void InstallWheelGuard() {
    static WheelGuard* guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace widgets
