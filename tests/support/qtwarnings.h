#pragma once

#include <QStringList>
#include <QtGlobal>

// The warnings Qt writes while one lives (a view's "commitData called with an
// editor that does not belong to this view", say); the handler before it is
// put back at its end. One at a time.
class QtWarningLog {
public:
    QtWarningLog() : m_previous(qInstallMessageHandler(&QtWarningLog::record)) { current() = this; }
    ~QtWarningLog() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QtWarningLog(const QtWarningLog&) = delete;
    QtWarningLog& operator=(const QtWarningLog&) = delete;

    const QStringList& warnings() const { return m_warnings; }

private:
    static QtWarningLog*& current() {
        static QtWarningLog* log = nullptr;
        return log;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QtWarningLog* log = current();
        if (log && type == QtWarningMsg)
            log->m_warnings.append(text);
        if (log && log->m_previous)
            log->m_previous(type, context, text);
    }

    QtMessageHandler m_previous;
    QStringList m_warnings;
};
