#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace widgets {

// How the kit talks to the user. The defaults are message boxes; the
// application may route them through its own message service, and tests
// install scripted ones.
using ErrorPresenter = std::function<void(QWidget* parent, const QString& message)>;
using QuestionPresenter = std::function<bool(QWidget* parent, const QString& question)>;
using InfoPresenter = std::function<void(QWidget* parent, const QString& message)>;

// An empty function restores the default (an error box captioned "Fehler").
void setErrorPresenter(ErrorPresenter presenter);
// An empty function restores the default (a Yes/No box; only "Ja" consents).
void setQuestionPresenter(QuestionPresenter presenter);
// An empty function restores the default (an information box).
void setInfoPresenter(InfoPresenter presenter);

void showError(QWidget* parent, const QString& message);
void showInfo(QWidget* parent, const QString& message);
bool askYesNo(QWidget* parent, const QString& question);

// Where the errors a user action ends with are kept besides being shown: a
// database's (the text the user sees) or a fault of the program. Empty: kept
// nowhere. A refused input is shown and not kept.
enum class ErrorKind { Database, Program };
using ErrorLogger = std::function<void(ErrorKind kind, const QString& message)>;
void setErrorLogger(ErrorLogger logger);

// Runs a user action: a silent Abort ends it quietly, a Refusal is shown as
// information, any other error as an error, kept by the error logger unless
// it refuses input.
// True when the action ran through.
bool guarded(QWidget* parent, const std::function<void()>& action);

// Ends the editing of a box as the focus leaves it or Enter is pressed:
// `commitRefused` writes what it holds and says whether it was refused. What
// the write says is told once that event is through (not from inside the
// focus change); after a refusal the box then takes the focus back with its
// text selected, to be corrected or left with Esc. Under a hold of the caller's (the program's
// end settling the windows, a window going to the back) the hold decides
// when it is told.
void FinishEditing(QWidget& box, const std::function<bool()>& commitRefused);

// While one is in force, the errors and information the kit would show
// (showError, showInfo, guarded) are held by the innermost one instead of
// shown or kept by the error logger: the caller decides whether and how they
// are told.
class HeldPrompts {
public:
    HeldPrompts();
    ~HeldPrompts();
    HeldPrompts(const HeldPrompts&) = delete;
    HeldPrompts& operator=(const HeldPrompts&) = delete;

    static HeldPrompts* current();
    // The texts held, in order.
    QStringList texts() const;
    // Shows what was held as it would have been shown, and keeps the errors
    // by the error logger; then nothing is held.
    void tell(QWidget* parent);
    // Keeps the errors held by the error logger without showing them (their
    // texts were shown another way); then nothing is held.
    void keepErrors();
    // Shows what was held once the event running now is through, as tell()
    // would, and runs `then` afterwards: a box shown from inside a focus
    // change or a commit runs an event loop of its own while they are half
    // done, and what they go on with may be gone when it returns. Nothing is
    // held here any more; without `parent` (gone meanwhile) nothing is shown.
    void tellLater(QWidget* parent, std::function<void()> then = {});
    // What was held, to be shown over `parent` when the caller calls it (an
    // empty function when nothing was held); nothing is held here any more.
    std::function<void()> take(QWidget* parent);

    // What showError, showInfo and guarded hand it; `kept`: an error the
    // error logger keeps once it is told.
    void holdError(const QString& text, bool kept = false, ErrorKind kind = ErrorKind::Database);
    void holdInfo(const QString& text);
    // A message of the program's own, shown by `tell` when it is told.
    void holdTelling(const QString& text, bool error, std::function<void()> tell);
    // Questions are asked all the same; they are counted.
    void noteQuestion();
    int questionsAsked() const { return m_questions; }

private:
    struct Held {
        bool error;
        bool kept;
        ErrorKind kind;
        QString text;
        std::function<void()> tell; // the program's own way of showing it
    };
    static void show(QWidget* parent, const QList<Held>& held);
    QList<Held> m_held;
    int m_questions = 0;
    HeldPrompts* m_outer;
};

} // namespace widgets
