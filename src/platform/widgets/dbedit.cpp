#include "platform/widgets/dbedit.h"

#include "platform/table/field.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/typedinput.h"
#include "platform/widgets/userprompts.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <optional>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {

bool leavesWindow(const QWidget& box, const QFocusEvent& event) {
    if (event.reason() == Qt::ActiveWindowFocusReason)
        return true;
    const QWidget* popup = QApplication::activePopupWidget();
    return event.reason() == Qt::PopupFocusReason && popup && popup->parentWidget() &&
           popup->parentWidget()->window() != box.window();
}

} // namespace

QPointer<DbEdit>& DbEdit::lastRefusal() {
    static QPointer<DbEdit> edit;
    return edit;
}

DbEdit::DbEdit(DataSource& source, const QString& field, QWidget* parent)
    : QLineEdit(parent), m_link(new FieldLink(source, field, this)) {
    // A refusal is told once the focus change or the key that ended the
    // editing is through, and the box then takes the focus back.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        FinishEditing(*this, [this] {
            const QScopedValueRollback finishing(m_finishing, true);
            return commit();
        });
    });
    m_link->setTypingHeld([this] { return isModified() && !isReadOnly(); });
    connect(this, &QLineEdit::inputRejected, this, [this] {
        // What the box puts in itself (the field's value, the typed text
        // kept after a refusal) is no input of the user's.
        if (m_settingText)
            return;
        // A key is told once its press is through; a paste by the menu or
        // a drop right after it.
        if (m_inKeyPress) {
            m_inputRefused = true;
            return;
        }
        QTimer::singleShot(0, this, [this] { tellRefusedInput(QString()); });
    });
    m_link->setRefresh([this] {
        const table::Field* f = m_link->field();
        // A field that explains its length takes any text in the box.
        LimitToFieldSize(*this, m_link->tooLongText().isEmpty() ? f : nullptr);
        // While the user is in the box a number shows as it is typed.
        const bool editing =
            f && hasFocus() && !m_alwaysReadOnly && m_link->editable() && isNumberField();
        const QString shown = !f        ? QString()
                              : editing ? FieldEditText(*f, m_decimals)
                                        : FieldShownText(*f, m_decimals);
        // The box the user is in keeps its caret and selection over a value
        // shown again unchanged (a rule of the record ran after Tab brought
        // him here); a new value there is selected, so that typing replaces
        // it, as on entering the box.
        if (!hasFocus() || shown != text()) {
            const QScopedValueRollback own(m_settingText, true);
            setText(shown);
            if (hasFocus())
                selectAll();
            else
                setCursorPosition(0);
        }
        setReadOnly(m_alwaysReadOnly || !m_link->editable());
        if (!m_alwaysReadOnly)
            ShowReadOnlyState(*this, f && isReadOnly());
        setEnabled(f != nullptr);
        setModified(false);
        ValidateAsNumber(*this, f);
        if (f)
            switch (f->type()) {
            case table::FieldType::Smallint:
            case table::FieldType::Integer:
            case table::FieldType::AutoInc:
            case table::FieldType::Float:
            case table::FieldType::Currency:
                setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                break;
            default:
                setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
    });
}

void DbEdit::setAlwaysReadOnly(bool on) {
    m_alwaysReadOnly = on;
    if (on)
        ShowAsReadOnly(*this);
    setReadOnly(m_alwaysReadOnly || !m_link->editable());
}

void DbEdit::setTooLongText(const QString& text) {
    m_link->setTooLongText(text);
    if (!isModified())
        m_link->refresh();
}

void DbEdit::setDecimals(int decimals) {
    m_decimals = decimals;
    if (!isModified())
        m_link->refresh();
}

bool DbEdit::isNumberField() const {
    const table::Field* f = m_link->field();
    return f && NumberInputOf(*f) != NumberInput::None;
}

void DbEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (isReadOnly() || !isNumberField())
        return;
    if (!isModified())
        m_link->refresh();
    selectAll();
    // A click places the cursor after the focus came; the release selects again.
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    m_selectOnRelease = false;
    // Another window came to the front, or a menu of another window opened:
    // the value is written, but a refusal waits with the typed text until the
    // user goes on in this window or leaves it, so that the click that went
    // elsewhere ("Programm beenden" in the main window's menu) is not lost
    // under a message that every change of window would bring again.
    std::optional<HeldPrompts> held;
    if (leavesWindow(*this, *event))
        held.emplace();
    const QScopedValueRollback leaving(m_leavingWindow, held.has_value());
    QLineEdit::focusOutEvent(event);
    // The taken value shows in its display form again.
    if (!isModified() && !m_committing && isNumberField())
        m_link->refresh();
}

void DbEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease && !hasSelectedText())
        selectAll();
    m_selectOnRelease = false;
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isModified() &&
        !isReadOnly()) {
        setModified(false);
        if (lastRefusal() == this)
            lastRefusal() = nullptr;
        m_link->refresh();
        selectAll();
        // A refused entry goes as a whole: the window drops the record's
        // change, which holds the refused value (or what it was set back to).
        if (EntryRefused(m_link->source().table())) {
            event->ignore();
            return;
        }
        event->accept();
        return;
    }
    m_inKeyPress = true;
    m_inputRefused = false;
    QLineEdit::keyPressEvent(event);
    m_inKeyPress = false;
    if (m_inputRefused) {
        m_inputRefused = false;
        tellRefusedInput(event->matches(QKeySequence::Paste) ? QGuiApplication::clipboard()->text()
                                                             : event->text());
    }
    // Enter passes on to the dialog's default button unless the value it
    // ended was refused.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_justRefused)
        event->accept();
}

void DbEdit::tellRefusedInput(const QString& refused) {
    // Only the number check; a text field's length shows in the box.
    if (!qobject_cast<const NumberValidator*>(validator()))
        return;
    QString name = FieldCaption(*this);
    if (name.isEmpty())
        name = m_link->fieldName();
    QString text = u"Das Feld "_s + name + u" nimmt nur eine Zahl auf"_s;
    const QString shown = refused.trimmed();
    text += shown.isEmpty() ? u"; der Text wurde nicht übernommen."_s
                            : u"; '"_s + shown + u"' wurde nicht übernommen."_s;
    showError(window(), text);
}

bool DbEdit::commitPending() {
    if (!isModified() || isReadOnly())
        return true;
    // The press that took the focus from the box has just been told.
    if (m_justRefused)
        return false;
    commit();
    // A record gone takes no action after its one message, nor a value its
    // rules refused and put back: the user sees the value kept first.
    return !isModified() && !m_link->recordGone() && !m_link->valueKept();
}

bool DbEdit::commit() {
    // The message about a refused value takes the focus, which ends editing
    // once more: that is the same value, refused already.
    if (m_committing || !isModified() || isReadOnly())
        return false;
    const QString typed = text();
    m_committing = true;
    setModified(false);
    bool taken = false;
    try {
        taken = m_link->write(typed);
    } catch (...) {
        m_committing = false;
        throw;
    }
    m_committing = false;
    // A record another holds, or one gone: the box shows the stored value
    // again, so no typed text waits in it to be stored later; the user hears
    // of it at once, whatever window is in front.
    if ((taken && !m_link->valueKept()) || m_link->lockedOut() || m_link->recordGone()) {
        if (!taken)
            tellHeldRefusal();
        return false;
    }
    // The record's rules kept the field's value, which the box shows again:
    // nothing typed waits in it. Left for another window with the refusal
    // held untold (a rule's own box among it), the box keeps the typed text
    // all the same, to be refused again when the user goes on in its window
    // or leaves it.
    if (m_link->valueKept() && !m_leavingWindow) {
        noteTold();
        return true;
    }
    // Refused: the typed text stays for correcting it; told now, or when the
    // user goes on in its window.
    lastRefusal() = this;
    {
        const QScopedValueRollback own(m_settingText, true);
        setText(typed);
    }
    setModified(true);
    if (m_leavingWindow)
        return true;
    noteTold();
    // Editing that ended takes the focus back once the refusal is told.
    if (!m_finishing) {
        selectAll();
        setFocus();
    }
    return true;
}

void DbEdit::noteTold() {
    m_justRefused = true;
    QTimer::singleShot(0, this, [this] { m_justRefused = false; });
}

void DbEdit::tellHeldRefusal() {
    if (m_leavingWindow && HeldPrompts::current())
        HeldPrompts::current()->tellLater(window());
}

} // namespace widgets
