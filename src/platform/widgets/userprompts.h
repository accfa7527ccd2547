#pragma once

#include <QString>
#include <functional>

class DbError;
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

// Whether the error only refuses what was typed or asked: a RefusedInput of
// the record rules, or a value a field refuses. It asks for other input and
// is no fault of the database.
bool isRefusedInput(const DbError& error);

// Runs a user action: a silent Abort ends it quietly, a Refusal is shown as
// information, any other error as an error, kept by the error logger unless
// it refuses input.
// True when the action ran through.
bool guarded(QWidget* parent, const std::function<void()>& action);

} // namespace widgets
