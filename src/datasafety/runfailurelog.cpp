/*
 * Installs itself as the message presenter for its lifetime and passes every message on to the
 * presenter it displaced, noting only the first error text. fail() then writes a single log line
 * from that text, or from the reason given. The destructor reinstates the displaced presenter, so
 * nested instances must end in reverse order of creation.
 */
#include "datasafety/runfailurelog.h"

#include "core/messages/syslog.h"

using namespace Qt::StringLiterals;

RunFailureLog::RunFailureLog(QString what)
    : m_what(std::move(what)), m_previous(SetMessagePresenter(this)) {}

RunFailureLog::~RunFailureLog() {
    SetMessagePresenter(m_previous);
}

bool RunFailureLog::show(Kind kind, const QString& text, int x, int y) {
    if (kind == Kind::Error && m_firstError.isEmpty())
        m_firstError = text;
    // Without a presenter behind, boxes are not shown and questions answer "Nein".
    return m_previous && m_previous->show(kind, text, x, y);
}

void RunFailureLog::fail(const QString& reason) {
    if (m_written)
        return;
    m_written = true;
    // An error box outranks the caller's reason: after a box "Platte voll", fail("Abbruch") logs
    // "Platte voll".
    const QString message = m_firstError.isEmpty() ? reason : m_firstError;
    LogRunLine(m_what, m_undone.isEmpty() ? message : message + u' ' + m_undone);
}

void LogRunLine(const QString& what, const QString& text) {
    WriteLog(text.isEmpty() ? what : what + u": "_s + text.simplified());
}
