#include "datasafety/exportfailurelog.h"

using namespace Qt::StringLiterals;

namespace {
ExportFailureLog* g_outermost = nullptr;

QString failed(const QString& what) {
    return what + u" fehlgeschlagen"_s;
}
} // namespace

ExportFailureLog::ExportFailureLog(const QString& what)
    : RunFailureLog(failed(what)), m_outer(g_outermost) {
    if (!m_outer)
        g_outermost = this;
}

ExportFailureLog::~ExportFailureLog() {
    if (!m_outer)
        g_outermost = nullptr;
}

void ExportFailureLog::setWhat(const QString& what) {
    RunFailureLog::setWhat(failed(what));
}

bool ExportFailureLog::show(Kind kind, const QString& text, int x, int y) {
    // Written before the box shows, so that a kill while it stands loses no
    // line; an inner run's box reaches the outer one behind it.
    if (kind == Kind::Error && !m_outer)
        fail(text);
    return RunFailureLog::show(kind, text, x, y);
}
