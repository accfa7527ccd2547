/*
 * Routes the kit's errors, information and questions to the user through replaceable presenters,
 * or into the innermost HeldPrompts while one is in force. The presenters, the error logger and
 * the innermost hold each live in a function-local static. Holds form a stack through m_outer: a
 * constructor pushes, a destructor pops, so holds must end in the reverse order of their creation.
 * showError, showInfo and showAndLog check current() first. A hold's replay goes back through
 * them, so it reaches an outer hold or the user. guarded turns the exceptions of a user action
 * into these prompts.
 */
#include "platform/widgets/userprompts.h"

#include "platform/boxframe.h"
#include "platform/errors.h"
#include "platform/messagehold.h"
#include "platform/table/tableerror.h"
#include "platform/widgets/refusalcaption.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <utility>

namespace widgets {

namespace {

ErrorPresenter& errorPresenter() {
    static ErrorPresenter presenter;
    return presenter;
}

QuestionPresenter& questionPresenter() {
    static QuestionPresenter presenter;
    return presenter;
}

InfoPresenter& infoPresenter() {
    static InfoPresenter presenter;
    return presenter;
}

ErrorLogger& errorLogger() {
    static ErrorLogger logger;
    return logger;
}

// A reference to the pointer, so that the constructor, the destructor and tell() can relink the
// stack.
HeldPrompts*& innermostHeld() {
    static HeldPrompts* held = nullptr;
    return held;
}

// Kept first: the box waits for the user, who may end the program from it.
void showAndLog(QWidget* parent, ErrorKind kind, const QString& message) {
    // Held with kept set, so the logger records the error only when tell() replays it or
    // keepErrors() runs, never at the moment it is held.
    if (HeldPrompts* held = HeldPrompts::current()) {
        held->holdError(message, true, kind);
        return;
    }
    if (errorLogger())
        errorLogger()(kind, message);
    showError(parent, message);
}

void showDatabaseError(QWidget* parent, const DbError& error, const QString& message) {
    // A refused input goes to showError, which neither logs it nor marks it kept when held.
    if (table::IsRefusedInput(error))
        showError(parent, message);
    else
        showAndLog(parent, ErrorKind::Database, message);
}

} // namespace

// Pushes this hold: m_outer remembers the previous innermost one, which the destructor restores.
HeldPrompts::HeldPrompts() : m_outer(innermostHeld()) {
    innermostHeld() = this;
    // The program's own messages wait with the kit's.
    static const bool programsHeld = [] {
        platform::InstalledMessageHold() = [](const QString& text, bool error,
                                              std::function<void()> tell) {
            HeldPrompts* held = HeldPrompts::current();
            if (held)
                held->holdTelling(text, error, std::move(tell));
            return held != nullptr;
        };
        return true;
    }();
    Q_UNUSED(programsHeld);
}

HeldPrompts::~HeldPrompts() {
    innermostHeld() = m_outer;
}

HeldPrompts* HeldPrompts::current() {
    return innermostHeld();
}

QStringList HeldPrompts::texts() const {
    QStringList texts;
    for (const Held& h : m_held)
        texts.append(h.text);
    return texts;
}

void HeldPrompts::holdError(const QString& text, bool kept, ErrorKind kind) {
    m_held.append({true, kept, kind, text});
}

void HeldPrompts::noteQuestion() {
    ++m_questions;
}

void HeldPrompts::holdInfo(const QString& text) {
    m_held.append({false, false, ErrorKind::Database, text});
}

void HeldPrompts::holdTelling(const QString& text, bool error, std::function<void()> tell) {
    m_held.append({error, false, ErrorKind::Database, text, std::move(tell)});
}

// Replays in arrival order. A program telling runs its own function, info goes to showInfo, a kept
// error goes to showAndLog (logged there) and any other error goes to showError.
void HeldPrompts::show(QWidget* parent, const QList<Held>& held) {
    for (const Held& h : held) {
        if (h.tell)
            h.tell();
        else if (!h.error)
            showInfo(parent, h.text);
        else if (h.kept)
            showAndLog(parent, h.kind, h.text);
        else
            showError(parent, h.text);
    }
}

// While replaying, this hold is unlinked, so that what show() passes to showError or showInfo does
// not land back in m_held. The previous innermost pointer is then put back.
void HeldPrompts::tell(QWidget* parent) {
    // Told past this one: an outer hold, if any, takes them.
    HeldPrompts* const self = innermostHeld();
    innermostHeld() = m_outer;
    show(parent, std::exchange(m_held, {}));
    innermostHeld() = self;
}

// If the parent widget is destroyed before the function runs, the QPointer yields null and the
// boxes are shown without a parent.
std::function<void()> HeldPrompts::take(QWidget* parent) {
    QList<Held> held = std::exchange(m_held, {});
    if (held.isEmpty())
        return {};
    return [parent = QPointer<QWidget>(parent), held = std::move(held)] { show(parent, held); };
}

void HeldPrompts::tellLater(QWidget* parent, std::function<void()> then) {
    // Emptied before the parent check, so with no parent the messages are dropped. The single shot
    // is bound to parent: if the parent is destroyed before the timer fires, nothing runs.
    const QList<Held> held = std::exchange(m_held, {});
    if (!parent)
        return;
    QTimer::singleShot(0, parent, [parent = QPointer<QWidget>(parent), held, then] {
        show(parent, held);
        // The boxes shown just before run their own event loops, so the parent is checked again
        // before `then`.
        if (then && parent)
            then();
    });
}

void FinishEditing(QWidget& box, const std::function<bool()>& commitRefused) {
    // Under an outer hold, the messages stay there and the refusal result is ignored: the box does
    // not take the focus back.
    if (HeldPrompts::current()) {
        commitRefused();
        return;
    }
    HeldPrompts held;
    const bool refused = commitRefused();
    const QPointer<QWidget> self(&box);
    auto backToBox = [self] {
        // The box may have been deleted, hidden or disabled by the time this runs from tellLater.
        if (!self || !self->isVisible() || !self->isEnabled())
            return;
        self->setFocus(Qt::OtherFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(self.data()))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(self.data()))
            spin->selectAll();
    };
    // A rule that told the refusal with a box of its own has been heard.
    if (held.texts().isEmpty()) {
        if (refused)
            backToBox();
        return;
    }
    // A value taken, or dropped with its record (gone, or held by another
    // workstation), leaves the focus where the user put it.
    held.tellLater(box.window(), refused ? std::function<void()>(backToBox) : nullptr);
}

// Only kept errors reach the logger. Info, plain errors and program tellings are dropped.
void HeldPrompts::keepErrors() {
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held& h : held)
        if (h.error && h.kept && errorLogger())
            errorLogger()(h.kind, h.text);
}

void setInfoPresenter(InfoPresenter presenter) {
    infoPresenter() = std::move(presenter);
}

void showInfo(QWidget* parent, const QString& message) {
    if (HeldPrompts* held = HeldPrompts::current()) {
        held->holdInfo(message);
        return;
    }
    boxframe::Answer([&] {
        if (infoPresenter())
            infoPresenter()(parent, message);
        else
            QMessageBox::information(parent, QStringLiteral("Information"), message);
    });
}

void setErrorPresenter(ErrorPresenter presenter) {
    errorPresenter() = std::move(presenter);
}

void setErrorLogger(ErrorLogger logger) {
    errorLogger() = std::move(logger);
}

void setQuestionPresenter(QuestionPresenter presenter) {
    questionPresenter() = std::move(presenter);
}

void showError(QWidget* parent, const QString& message) {
    if (HeldPrompts* held = HeldPrompts::current()) {
        held->holdError(message);
        return;
    }
    boxframe::Answer([&] {
        if (errorPresenter()) {
            errorPresenter()(parent, message);
            return;
        }
        QApplication::beep();
        QMessageBox::critical(parent, QStringLiteral("Fehler"), message);
    });
}

bool askYesNo(QWidget* parent, const QString& question) {
    // Questions are never held. They are counted and still asked at once.
    if (HeldPrompts* held = HeldPrompts::current())
        held->noteQuestion();
    bool yes = false;
    boxframe::Answer([&] {
        if (questionPresenter()) {
            yes = questionPresenter()(parent, question);
            return;
        }
        QApplication::beep();
        QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigung"), question,
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
        // No is the default button, so Enter declines.
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}

// The TableError handler must stay before the DbError one, because a TableError is also accepted
// as a DbError and would otherwise lose its field naming. Every caught error returns false.
// Anything that no handler matches propagates to the caller.
bool guarded(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const Refusal& e) {
        showInfo(parent, e.message());
    } catch (const table::TableError& e) {
        showDatabaseError(parent, e, RefusalNamingField(parent, e));
    } catch (const DbError& e) {
        showDatabaseError(parent, e, e.message());
    } catch (const std::exception& e) {
        showAndLog(parent, ErrorKind::Program, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace widgets
