#include "platform/widgets/pendinginputguard.h"

#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbspinedit.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/typedinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTextDocument>
#include <algorithm>

namespace widgets {

namespace {

// Sees every press and shortcut of a button, every click, every close of a
// window and every Esc before they do anything.
//
// A button, or a click that leaves the focus where it is (the long text of
// a document's line, which opens its editor and stores the line): while the
// focused box of its window holds a value not yet written, the value is
// written first, and a refused one swallows the press (with its release) or
// the shortcut, so that nothing acts on the value stored before. A click
// that moves the focus has the value written as the box loses it. A click on
// a button that takes the focus has written the value already when the
// focus left the box; its press arrives after the refusal's message, before
// the window has its focus back, so the box that last refused is asked as
// well, and a grid's cell that refused its value as the focus left it keeps
// the press from acting too.
//
// A window's close (its close box, close(), a dialog's done() behind
// "Schließen", OK or "Abbrechen", the program's end closing it) and an Esc
// that a dialog's box let through to it: the window's closing rule runs
// first, so that the window's own close finds what was typed in the record;
// a refusal keeps the window open.
//
// Esc in a box holding typing not yet written takes the typing back.
//
// A click into a field that only shows a value takes the focus, out of the
// list it was in.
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
            if (actionHeld(watched, event))
                return true;
            takeFocusIntoShownField(watched);
            return false;
        case QEvent::Shortcut:
            return actionHeld(watched, event);
        case QEvent::Close:
            return closeHeld(watched, event);
        case QEvent::KeyPress:
            return typingTakenBack(watched, static_cast<QKeyEvent*>(event)) ||
                   escapeHeld(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool actionHeld(QObject* watched, QEvent* event) {
        auto* target = qobject_cast<QWidget*>(watched);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!target || (button ? discardsEdits(*button) : event->type() == QEvent::Shortcut))
            return false;
        QWidget& window = *target->window();
        QWidget* focus = window.focusWidget();
        const QPointer<DbEdit>& refused = DbEdit::lastRefusal();
        const bool refusedHere = refused && refused->window() == &window;
        // The click took the focus from a box whose value was refused on the
        // way (told once the click is through, the box then takes the focus
        // back): it does not act on the record the refused value was for.
        if (refusedHere && refused->justRefused() && refused != target &&
            !refused->isAncestorOf(target)) {
            if (event->type() != QEvent::Shortcut)
                m_swallowed = target;
            return true;
        }
        // A click into the focus box, or on a button of its own (not the
        // button a press just gave the focus to).
        if (focus && focus != button && (focus == target || focus->isAncestorOf(target)))
            return false;
        bool taken = false;
        if (!button && clickTakesFocus(*target)) {
            // The box has written its value as the click took the focus from
            // it: one refused on the way keeps the click from acting (a grid
            // moving to another row would show that row in the box).
            taken = !refusedHere || refused->commitPending();
        } else {
            taken = !qobject_cast<DbEdit*>(focus) && refusedHere
                        ? refused->commitPending()
                        : TakeTypedInput(window) && !cellJustRefused(window);
            // A click that takes no focus leaves a grid's cell as one that does.
            if (DataGrid* grid = taken ? editingGrid(focus, window) : nullptr) {
                const int refusedInputs = grid->gridModel().refusedInputs();
                grid->commitEdit();
                taken = grid->gridModel().refusedInputs() == refusedInputs;
            }
        }
        if (taken)
            return false;
        if (event->type() != QEvent::Shortcut)
            m_swallowed = target;
        return true;
    }

    // Whether the application gives the focus to a widget before a click on
    // `target` arrives: the first one from it up to its window that takes
    // the focus by a click.
    static bool clickTakesFocus(const QWidget& target) {
        for (const QWidget* w = &target; w; w = w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
                return true;
            if (w->isWindow())
                return false;
        }
        return false;
    }

    static bool closeHeld(QObject* watched, QEvent* event) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || !window->isVisible() ||
            window->windowType() == Qt::Popup || ReadyToClose(*window))
            return false;
        event->ignore();
        return true;
    }

    // Esc that no box of the dialog kept for itself closes the dialog.
    static bool escapeHeld(QObject* watched, QKeyEvent* key) {
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isVisible() || ReadyToClose(*dialog))
            return false;
        key->accept();
        return true;
    }

    // Esc in the box that has the focus, holding typing its field has not
    // taken: the box shows its field again, and the Esc goes no further. A
    // line box and a grid's cell editor do so themselves.
    static bool typingTakenBack(QObject* watched, const QKeyEvent* key) {
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
            watched != QApplication::focusWidget())
            return false;
        FieldLink* link = nullptr;
        if (auto* memo = qobject_cast<DbMemo*>(watched)) {
            if (memo->document()->isModified() && !memo->isReadOnly())
                link = &memo->link();
        } else if (auto* date = qobject_cast<DbDateEdit*>(watched)) {
            if (date->isModified() && !date->isReadOnly())
                link = &date->link();
        } else if (auto* spin = qobject_cast<DbSpinEdit*>(watched)) {
            if (spin->holdsTyping())
                link = &spin->link();
        } else if (auto* combo = qobject_cast<DbComboBox*>(watched)) {
            if (combo->isEditable() && combo->lineEdit() && combo->lineEdit()->isModified())
                link = &combo->link();
        }
        if (!link)
            return false;
        link->refresh();
        return true;
    }

    // A field that only shows a value (a sum, a name beside a number) is
    // left out of the Tab chain, and Qt gives it no focus by a click either:
    // the focus would stay in the list the user clicked out of, where Esc
    // takes the row back. A click into the field takes the focus as a click
    // into any other field does, so that Esc there closes the window as
    // "Schließen" does.
    static void takeFocusIntoShownField(QObject* watched) {
        auto* line = qobject_cast<QLineEdit*>(watched);
        if (!line || !line->isReadOnly() || line->focusPolicy() != Qt::NoFocus ||
            line->focusProxy() || !line->isEnabled() || !line->isVisible() || line->hasFocus())
            return;
        line->setFocus(Qt::MouseFocusReason);
    }

    // The button's press took the focus from a grid's cell, whose value was
    // refused on the way (told).
    static bool cellJustRefused(const QWidget& window) {
        const QList<DataGrid*> grids = window.findChildren<DataGrid*>();
        return std::any_of(grids.cbegin(), grids.cend(),
                           [](const DataGrid* grid) { return grid->inputJustRefused(); });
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

// A window modal to `window` alone: it opened it over one of its fields.
bool opensOver(const QWidget& editor, const QWidget& window) {
    if (!editor.isVisible() || editor.windowModality() != Qt::WindowModal)
        return false;
    for (const QWidget* w = editor.parentWidget(); w; w = w->parentWidget())
        if (w == &window)
            return true;
    return false;
}

} // namespace

bool TakeInputBeforeClosing(QWidget& window) {
    // An editor the window opened ends first, as its own close ends it: the
    // text goes into its record before the window settles the record, and no
    // editor outlives the window to write into it later.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && opensOver(*w, window)) {
            const QPointer<QWidget> editor(w);
            editor->close();
            if (editor && editor->isVisible())
                return false;
        }
    // A refused value its box keeps is to be corrected there, and so is one
    // its rules put back (the user sees what the record holds now first); one
    // the box dropped (its record gone, or held elsewhere) has been told, and
    // the window may go.
    if (!TakeTypedInput(window) && (HoldsUntakenInput(window) || InputPutBack(window)))
        return false;
    // So does a grid cell's: its refusal has been told, and the record
    // would only be refused again by the window's close.
    bool taken = true;
    for (DataGrid* grid : window.findChildren<DataGrid*>()) {
        const int refused = grid->gridModel().refusedInputs();
        grid->commitEdit();
        taken = taken && grid->gridModel().refusedInputs() == refused;
    }
    return taken;
}

void InstallPendingInputGuard() {
    static QPointer<PendingInputGuard> guard;
    if (!guard && qApp) {
        guard = new PendingInputGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

} // namespace widgets
