#include "core/gui/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
QPointer<QWidget>& mainFormRef() {
    static QPointer<QWidget> mainForm;
    return mainForm;
}

// The frame around the window's client area: its own when the window system
// has told it, else the main window's for a framed window not yet mapped.
QMargins frameMarginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins own(client.left() - frame.left(), client.top() - frame.top(),
                       frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!own.isNull() || !window.isWindow() ||
        window.windowFlags().testFlag(Qt::FramelessWindowHint) ||
        window.windowType() == Qt::Popup || window.windowType() == Qt::ToolTip)
        return own;
    const QWidget* main = MainForm();
    if (main == nullptr || main == &window || !main->isVisible())
        return own;
    return frameMarginsOf(*main);
}

// A form placed while the main window is not yet on the screen (the forms the
// start-up creates) is placed against the main window's frame, which is not
// known before that: the form is placed again when it is first shown, unless
// something else (a stored placement) has moved it meanwhile.
class PlaceBelowOnFirstShow : public QObject {
public:
    PlaceBelowOnFirstShow(QWidget* form, int dx, int dy, int dw)
        : QObject(form), m_form(form), m_dx(dx), m_dy(dy), m_dw(dw), m_placedAt(form->pos()) {
        setObjectName(QStringLiteral("PlaceBelowOnFirstShow"));
        form->installEventFilter(this);
    }

    void update(int dx, int dy, int dw) {
        m_dx = dx;
        m_dy = dy;
        m_dw = dw;
        m_placedAt = m_form->pos();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_form && event->type() == QEvent::Show) {
            m_form->removeEventFilter(this);
            const QWidget* main = MainForm();
            if (m_form->pos() == m_placedAt && main != nullptr && main->isVisible())
                PlaceBelowMainForm(m_form, m_dx, m_dy, m_dw);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_form;
    int m_dx, m_dy, m_dw;
    QPoint m_placedAt;
};
} // namespace

void SetMainForm(QWidget* mainForm) {
    mainFormRef() = mainForm;
}

QWidget* MainForm() {
    return mainFormRef().data();
}

void PlaceBelowMainForm(QWidget* form, int dx, int dy, int dw) {
    const QWidget* main = MainForm();
    if (form == nullptr || main == nullptr)
        return;
    const QRect frame = main->frameGeometry();
    MoveFrameTo(*form, QPoint(frame.left() + dx, frame.top() + frame.height() + dy));
    // The widths are those of the whole windows, frames included; a form
    // whose content needs more keeps that much.
    const QMargins formFrame = frameMarginsOf(*form);
    const int width = frame.width() + dw - formFrame.left() - formFrame.right();
    form->resize(std::max(width, form->minimumSizeHint().width()), form->height());
    if (!main->isVisible() && !form->isVisible()) {
        auto* again = form->findChild<PlaceBelowOnFirstShow*>(
            QStringLiteral("PlaceBelowOnFirstShow"), Qt::FindDirectChildrenOnly);
        if (again)
            again->update(dx, dy, dw);
        else
            new PlaceBelowOnFirstShow(form, dx, dy, dw);
    }
}

void MoveFrameTo(QWidget& window, const QPoint& spot) {
    const QMargins frame = frameMarginsOf(window);
    if (frame.isNull() || !window.isWindow()) {
        window.move(spot);
        return;
    }
    // The geometry is the client area's: it lands where it is put.
    window.setGeometry(QRect(spot + QPoint(frame.left(), frame.top()), window.size()));
}

int GetEditScreenX(const QWidget* control) {
    if (control == nullptr)
        return 0;
    return control->mapToGlobal(QPoint(0, 0)).x();
}

int GetEditScreenY(const QWidget* control) {
    if (control == nullptr)
        return 0;
    return control->mapToGlobal(QPoint(0, 0)).y();
}

void MoveOnScreen(QWidget& window, int left, int top) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.move(std::max(left, 0), std::max(top, 0));
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    // A frame not yet known by the window system counts a title bar's height.
    const int extra = window.isVisible() ? 0 : 30;
    frame.setHeight(frame.height() + extra);
    if (left < 0 || top < 0)
        frame.moveCenter(available.center());
    else
        frame.moveTopLeft(QPoint(left, top));
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    window.move(frame.topLeft());
}
