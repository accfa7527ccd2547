#pragma once

// Child processes of this test program for the kill-point tests: the
// library of support/killpoint.cpp, preloaded into the child, counts every
// call that changes a file below a root directory, logs them and kills the
// child with SIGKILL right before the chosen one.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace killpoint {

// One counted call as the library logs it: "number kind path".
struct Call {
    long number = 0;
    QString kind;
    QString path;
};

// The calls logged into `log`, in their order.
inline QList<Call> ReadLog(const QString& log) {
    QList<Call> calls;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 2)
            calls.append({parts[0].toLong(), QString::fromLatin1(parts[1]),
                          QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2))});
    }
    return calls;
}

#ifdef DOMVERA_KILLPOINT_LIBRARY
// Has the library watch the child below root: it dies right before call
// killAt (0: never) and logs every call into log (empty: no log).
inline void Watch(QProcessEnvironment& env, const QString& root, long killAt, const QString& log) {
    if (killAt <= 0 && log.isEmpty())
        return;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DOMVERA_KILLPOINT_LIBRARY));
    env.insert(QStringLiteral("DOMVERA_KILL_ROOT"), root);
    if (killAt > 0)
        env.insert(QStringLiteral("DOMVERA_KILL_AT"), QString::number(killAt));
    if (!log.isEmpty())
        env.insert(QStringLiteral("DOMVERA_KILL_LOG"), log);
}

// Has the library kill the child right before (after = false) or right
// after the first rename onto the absolute path `to`.
inline void WatchRename(QProcessEnvironment& env, const QString& to, bool after) {
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DOMVERA_KILLPOINT_LIBRARY));
    env.insert(QStringLiteral("DOMVERA_KILL_RENAME"),
               (after ? QStringLiteral("after ") : QStringLiteral("before ")) + to);
}
#endif

// A directory for the trials, on a memory file system where there is one:
// it keeps the many trials quick. name: "domvera-<what>-XXXXXX".
inline std::unique_ptr<QTemporaryDir> TrialRoot(const QString& name) {
    const QString shm = QStringLiteral("/dev/shm");
    return std::make_unique<QTemporaryDir>(QDir(shm).exists() ? shm + u'/' + name
                                                              : QDir::tempPath() + u'/' + name);
}

struct ChildRun {
    bool killed = false;
    bool hung = false;
    int exitCode = -1;
    QString output;
};

// Runs one disabled test of this test program as a child process with the
// environment given.
inline ChildRun RunChildTest(const char* test, const QProcessEnvironment& env,
                             int timeoutMs = 300000) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QLatin1String(test),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildRun run;
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        run.hung = true;
        run.output = QStringLiteral("(hung)");
        return run;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

} // namespace killpoint
