#pragma once

#include "core/messages/messages.h"

#include <QString>
#include <utility>

// The line in the log of a backup, restore or vault run that failed or was
// refused. While it lives it notes the first error box of the run (the
// boxes show as before); fail() then writes what failed with that message.
class RunFailureLog : public MessagePresenter {
public:
    // what: the run and its archive, "Datensicherung FB08.12.2026v000.CCB".
    explicit RunFailureLog(QString what);
    ~RunFailureLog() override;
    RunFailureLog(const RunFailureLog&) = delete;
    RunFailureLog& operator=(const RunFailureLog&) = delete;

    bool show(Kind kind, const QString& text, int x, int y) override;

    // The run has learnt its name since (the file an export definition names).
    void setWhat(QString what) { m_what = std::move(what); }
    // What the run leaves undone, named after the message ("Nicht versandt: …").
    void setUndone(QString undone) { m_undone = std::move(undone); }
    // Writes "<what>: <first error shown> <undone>" as one line, once;
    // without an error box the reason given stands in for it.
    void fail(const QString& reason = {});

private:
    QString m_what;
    QString m_undone;
    QString m_firstError;
    bool m_written = false;
    MessagePresenter* m_previous = nullptr;
};

// Writes "<what>: <text>" as one line of the log, the lines of the text
// joined by blanks.
void LogRunLine(const QString& what, const QString& text);
