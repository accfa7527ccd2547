#include "core/messages/messages.h"

#include "core/messages/messagecatalog.h"
#include "platform/boxframe.h"
#include "platform/errors.h"
#include "platform/messagehold.h"

#include <QStringList>

namespace {
MessagePresenter* g_presenter = nullptr;

constexpr qsizetype kMaxLineLength = 2000;
constexpr qsizetype kMaxLines = 40;

// A box no screen can show helps nobody: overlong lines and surplus lines
// are cut, whatever text reached the message. A sentence of the program's
// own, with a path or two in it (the start's message on a cut-off export),
// stays whole: the box wraps it.
QString readable(const QString& text) {
    if (text.size() <= kMaxLineLength && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QStringList lines = text.split(u'\r');
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines);
        lines.last() = QStringLiteral("…");
    }
    for (QString& line : lines)
        line = ShownValue(line, kMaxLineLength);
    return lines.join(u'\r');
}

bool present(MessagePresenter::Kind kind, const QString& text, int x = -1, int y = -1) {
    bool answer = false;
    boxframe::Answer(
        [&] { answer = g_presenter ? g_presenter->show(kind, readable(text), x, y) : false; });
    return answer;
}

// An error or a note given while the widget kit holds its own messages (a
// box's value being committed, a window going to the back) waits with them.
void presentOrHold(MessagePresenter::Kind kind, const QString& msg, int x = -1, int y = -1) {
    const bool error = kind == MessagePresenter::Kind::Error;
    if (!platform::HoldMessage(msg, error, [kind, msg, x, y] { present(kind, msg, x, y); }))
        present(kind, msg, x, y);
}
} // namespace

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

void ShowError(const QString& msg) {
    presentOrHold(MessagePresenter::Kind::Error, msg);
}
void ShowErrorAt(const QString& msg, int x, int y) {
    presentOrHold(MessagePresenter::Kind::Error, msg, x, y);
}
void ShowInfo(const QString& msg) {
    presentOrHold(MessagePresenter::Kind::Info, msg);
}
void ShowInfoQuiet(const QString& msg) {
    presentOrHold(MessagePresenter::Kind::InfoQuiet, msg);
}
bool AskYesNo(const QString& msg) {
    return present(MessagePresenter::Kind::Question, msg);
}
bool AskYesNoAt(const QString& msg, int x, int y) {
    return present(MessagePresenter::Kind::Question, msg, x, y);
}
MessagePresenter::Answer AskYesNoCancel(const QString& msg) {
    MessagePresenter::Answer answer = MessagePresenter::Answer::No;
    boxframe::Answer([&] {
        if (g_presenter)
            answer = g_presenter->askYesNoCancel(readable(msg));
    });
    return answer;
}
bool AskSaveOnClose(const std::function<bool()>& store, const std::function<void()>& drop) {
    switch (AskYesNoCancel(SaveChangesQuestion)) {
    case MessagePresenter::Answer::Yes:
        return store();
    case MessagePresenter::Answer::No:
        drop();
        return true;
    case MessagePresenter::Answer::Cancel:
        break;
    }
    return false;
}
bool AskWarningOkCancel(const QString& msg) {
    return present(MessagePresenter::Kind::Warning, msg);
}
bool AsksToDelete(const QString& question) {
    // "löschen", "gelöscht", "Löschung", "verwerfen": every question of the
    // program that deletes or throws typed input away says so in these words.
    return question.contains(QStringLiteral("lösch"), Qt::CaseInsensitive) ||
           question.contains(QStringLiteral("verwerf"), Qt::CaseInsensitive);
}

void ShowNoSearchField() {
    ShowInfo(LoadMessage(65258));
}

bool RunShowingErrors(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const Abort&) {
    } catch (const Refusal& e) {
        ShowInfo(e.message());
    } catch (const DbError& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
