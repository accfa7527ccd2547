#pragma once

#include "datasafety/runfailurelog.h"

#include <QString>

// The log line of an export that failed or was refused: the run's first
// error box writes "<what> fehlgeschlagen: <text>" (RunFailureLog) before it
// shows. An export shows an error box only when it fails or refuses; a
// cancel or a missing right is told by an information box. Runs nest (the
// file export inside an accounting export): the outermost one names the run
// and writes its line.
class ExportFailureLog : public RunFailureLog {
public:
    // what: the run as the log knows it ("Lohndatenexport Lexware").
    explicit ExportFailureLog(const QString& what);
    ~ExportFailureLog() override;
    ExportFailureLog(const ExportFailureLog&) = delete;
    ExportFailureLog& operator=(const ExportFailureLog&) = delete;

    void setWhat(const QString& what);

    bool show(Kind kind, const QString& text, int x, int y) override;

private:
    ExportFailureLog* m_outer = nullptr;
};
