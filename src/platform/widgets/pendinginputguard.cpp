#include "platform/widgets/pendinginputguard.h"

#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/typedinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace widgets {

namespace {

// Sees every press and shortcut of a button, every close of a window and
// every Esc that reaches a dialog before they do anything.
//
// A button: while the focused box of its window holds a value not yet
// written, the value is written first, and a refused one swallows the press
// (with its release) or the shortcut, so the button never acts on the value
// stored before. A click on a button that takes the focus has written the
// value already when the focus left the box; its press arrives after the
// refusal's message, before the window has its focus back, so the box that
// last refused is asked as well.
//
// A window's close (its close box, close(), the program's end closing it) and
// an Esc that a dialog's box let through to it: what the window's boxes and
// grid cells hold is written first, so that the window's own close finds it
// in the record; a refused value keeps the window open.
class PendingInputGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (!m_swallowed || watched != m_swallowed)
                return false;
            m_swallowed = nullptr;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_swallowed = nullptr;
            [[fallthrough]];
        case QEvent::Shortcut:
            return buttonHeld(watched, event);
        case QEvent::Close:
            return closeHeld(watched, event);
        case QEvent::KeyPress:
            return escapeHeld(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool buttonHeld(QObject* watched, QEvent* event) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || discardsEdits(*button))
            return false;
        QWidget& window = *button->window();
        QWidget* focus = window.focusWidget();
        if (focus && focus->isAncestorOf(button))
            return false;
        const QPointer<DbEdit>& refused = DbEdit::lastRefusal();
        const bool taken = !qobject_cast<DbEdit*>(focus) && refused && refused->window() == &window
                               ? refused->commitPending()
                               : TakeTypedInput(window);
        if (taken) {
            // A click that takes no focus leaves a grid's cell as one that does.
            if (DataGrid* grid = editingGrid(focus, window))
                grid->commitEdit();
            return false;
        }
        if (event->type() != QEvent::Shortcut)
            m_swallowed = button;
        return true;
    }

    static bool closeHeld(QObject* watched, QEvent* event) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || !window->isVisible() ||
            TakeInputBeforeClosing(*window))
            return false;
        event->ignore();
        return true;
    }

    // Esc that no box of the dialog kept for itself closes the dialog.
    static bool escapeHeld(QObject* watched, QKeyEvent* key) {
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isVisible() || TakeInputBeforeClosing(*dialog))
            return false;
        key->accept();
        return true;
    }

    static DataGrid* editingGrid(QWidget* focus, const QWidget& window) {
        for (QWidget* w = focus; w && w != &window; w = w->parentWidget())
            if (auto* grid = qobject_cast<DataGrid*>(w))
                return grid;
        return nullptr;
    }

    // Cancelling throws the typed value away: it needs no valid one.
    static bool discardsEdits(const QAbstractButton& button) {
        return button.property(DiscardsEditsProperty).toBool() ||
               QString(button.text()).remove(QLatin1Char('&')) == QStringLiteral("Abbrechen");
    }

    QPointer<QObject> m_swallowed;
};

} // namespace

bool TakeInputBeforeClosing(QWidget& window) {
    // A refused value its box keeps is to be corrected there; one the box
    // dropped (its record gone, or held elsewhere) has been told, and the
    // window may go.
    if (!TakeTypedInput(window) && HoldsUntakenInput(window))
        return false;
    for (DataGrid* grid : window.findChildren<DataGrid*>())
        grid->commitEdit();
    return true;
}

bool TakeInputOfEveryWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !TakeInputBeforeClosing(*window))
            return false;
    return true;
}

void InstallPendingInputGuard() {
    static QPointer<PendingInputGuard> guard;
    if (!guard && qApp) {
        guard = new PendingInputGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

} // namespace widgets
