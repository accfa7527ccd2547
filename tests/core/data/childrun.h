#pragma once

// Runs one disabled test of this test program as a child process (a start-up
// that may be killed), with the environment given.
#include "core/framefixture.h"
#include "core/rights/rights.h"
#include "core/settings/programsettings.h"
#include "startupsteps.h"
#include "support/killpointchild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <unistd.h>

namespace startuptest {

using killpoint::ChildRun;
using killpoint::RunChildTest;

// The child's side: the start-up in the program directory prog, every
// question answered "Ja", by a user who may create clients; the process ends
// with RunStartup's code, or 6 when an error box was shown.
[[noreturn]] inline void RunStartupAsChild(const QString& prog, int createClient,
                                           const std::function<void()>& whileRunning = {}) {
    frametest::RecordingPresenter presenter;
    presenter.answers = QList<bool>(20, true);
    SetMessagePresenter(&presenter);
    SetProgramDir(prog);
    CurrentUser = TUserRec();
    CurrentUser.rights.set(55, rbView | rbCreate);
    int rc = RunStartup(createClient, whileRunning);
    for (const QString& text : presenter.texts(MessagePresenter::Kind::Error)) {
        std::fprintf(stderr, "box: %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
        rc = rc ? rc : 6;
    }
    std::fflush(stderr);
    ::_exit(rc);
}

} // namespace startuptest
