#pragma once

// Runs of the data safety (a backup, a restore, an import) killed with -9 at
// their file-changing calls: a preloaded library counts every call that
// changes a file below the trial's directory and kills the child at the
// chosen one. The next start, in a child of its own, finishes what was left
// and tells what it found in one message; the message must say what the
// files then hold.
#include "core/data/clientdbfixture.h"
#include "core/files/programdirs.h"
#include "core/settings/programsettings.h"
#include "core/framefixture.h"
#include "datasafety/archiverestore.h"
#include "datasafety/archivewriter.h"
#include "datasafety/backupobserver.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/databasesnapshot.h"
#include "datasafety/restoreswap.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "support/killpointchild.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace cutofftest {

using namespace Qt::StringLiterals;

// The archives of the golden state: client 1's databases with one customer.
inline QString ArchiveName(const QString& ext) {
    return u"FB01.12.2026v000."_s + ext;
}
// The archive a killed backup writes.
inline QString NewArchiveName(const QString& ext) {
    return u"FB01.12.2026v001."_s + ext;
}

// The program directory of a trial: client 1 with its directories, and the
// workstation's Windows directory beside it.
inline QString ProgOf(const QString& base) {
    return base + u"/prog/"_s;
}
inline QString WinOf(const QString& base) {
    return base + u"/win/"_s;
}

// The transport medium of a trial: a folder standing in for a stick.
inline QString StickOf(const QString& base) {
    return base + u"/stick/"_s;
}

// The child's side: the globals of client 1 in the trial's program directory.
inline void UseTrial(const QString& base) {
    SetProgramDir(ProgOf(base));
    WindowsDir = WinOf(base);
    MandantNr = 1;
    BuildMandantDirs(1);
    TransportDir = StickOf(base);
    QDir().mkpath(TransportDir);
}

// The start's part that finishes interrupted runs and tells of them: the
// message, its lines joined by " | ".
inline QString NextStartMessage() {
    QList<FinishedRestore> finished;
    if (!FinishInterruptedClientRestores(&finished))
        return u"<Rücksicherung nicht abgeschlossen>"_s;
    RemoveLeftoverBackupWorkAtStart();
    return TakeCutOffRunsMessage(finished).replace(u'\r', u" | "_s);
}

// Runs `run` (or, for the kind "start", the next start) in the child and
// ends the process: 0 when it went through, 3 when it failed, 2 on an error.
// The start prints its message on a line "MELDUNG:".
[[noreturn]] inline void RunAsChild(const std::function<bool()>& run) {
    const QString base = qEnvironmentVariable("DOMVERA_CUTOFF_BASE");
    frametest::RecordingPresenter presenter;
    presenter.answers = QList<bool>(20, true);
    SetMessagePresenter(&presenter);
    int rc = 0;
    try {
        UseTrial(base);
        if (qEnvironmentVariable("DOMVERA_CUTOFF_KIND") == u"start")
            std::printf("MELDUNG:%s\n", qPrintable(NextStartMessage()));
        else if (!run())
            rc = 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    for (const QString& text : presenter.texts(MessagePresenter::Kind::Error))
        std::fprintf(stderr, "box: %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(rc);
}

// The customers' numbers in a client database.
inline QList<int> CustomersIn(const QString& dir) {
    table::Database::Options options;
    options.create = false;
    const auto db = table::Database::open(dir, options);
    QList<int> numbers;
    table::Table kunden(db, u"Kunden.DB"_s);
    kunden.open();
    kunden.setIndexName(QString());
    for (kunden.first(); !kunden.eof() && !kunden.isEmpty(); kunden.next())
        numbers.append(kunden.field(u"K_Nr"_s).asIntegerOr(0));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

inline void AddCustomerTo(const QString& dir, int nr) {
    table::Table kunden(table::Database::open(dir), u"Kunden.DB"_s);
    kunden.open();
    kunden.append();
    kunden.field(u"K_ID"_s).setValue(nr);
    kunden.field(u"K_Nr"_s).setValue(nr);
    kunden.field(u"K_Name1"_s).setValue(u"Kunde %1"_s.arg(nr));
    kunden.post();
}

// The layouts of the archive and those of the directory afterwards.
using Files = QMap<QString, QByteArray>;
inline Files LayoutsA() {
    return {{u"ORM10001.QFD"_s, "Layout A1"}, {u"ORM10002.QFD"_s, "Layout A2"}};
}
inline Files LayoutsB() {
    return {{u"ORM10001.QFD"_s, "Layout B1"}, {u"ORM10003.QFD"_s, "Layout B3"}};
}
inline void WriteFiles(const QString& dir, const Files& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(dir + it.key());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
}
inline Files FilesIn(const QString& dir) {
    Files files;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile file(QDir(dir).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// "vom 01.12.2026 um 10:15 Uhr": the date and time a note records.
inline const QRegularExpression& When() {
    static const QRegularExpression when(u"vom \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d Uhr"_s);
    return when;
}

// The golden state below base: client 1 with customers 1 and 2, and in its
// backup directory the archives of the state with customer 1 only. Built
// from the fixture's client databases, whose aliases are closed for it.
class CutOffKill : public datatest::ClientDbFixture {
protected:
    void SetUp() override {
        ClientDbFixture::SetUp();
        // A memory file system keeps the many trials quick.
        m_root = std::make_unique<QTemporaryDir>(
            QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/domvera-cutoff-XXXXXX"_s
                                         : QDir::tempPath() + u"/domvera-cutoff-XXXXXX"_s);
        ASSERT_TRUE(m_root->isValid());
        m_dir = QDir(m_root->path()).canonicalPath();
        for (const char* alias : {"LumoDB", "AblageDB"})
            table::aliases::close(QString::fromLatin1(alias));
        const QString prog = ProgOf(golden());
        for (const auto& [from, to] : {std::pair{DataDir, prog + u"Data0001"_s},
                                       std::pair{AblageDir, prog + u"Ablg0001"_s}}) {
            QDir().mkpath(to);
            ASSERT_TRUE(QFile::copy(table::Database::fileIn(from), table::Database::fileIn(to)));
        }
        AddCustomerTo(prog + u"Data0001"_s, 1);
        QDir().mkpath(prog + u"DTBU0001"_s);
        QDir().mkpath(WinOf(golden()));
        BackupObserver observer;
        const QString savedWin = WindowsDir;
        WindowsDir = WinOf(golden());
        ASSERT_TRUE(WriteBackupArchive(u"*.*"_s, prog + u"Data0001"_s, ArchiveName(u"CCB"_s),
                                       u"Vor dem Test"_s, prog + u"DTBU0001"_s, 240, observer));
        ASSERT_TRUE(WriteBackupArchive(u"*.*"_s, prog + u"Ablg0001"_s, ArchiveName(u"CCA"_s),
                                       u"Vor dem Test"_s, prog + u"DTBU0001"_s, 240, observer));
        // The print-form layouts: archived as A, then changed to B.
        const QString layouts = prog + u"QRFD0001/"_s;
        QDir().mkpath(layouts);
        WriteFiles(layouts, LayoutsA());
        ASSERT_TRUE(WriteBackupArchive(u"*.*"_s, layouts, ArchiveName(u"CCL"_s), u"Vor dem Test"_s,
                                       prog + u"DTBU0001"_s, 240, observer));
        QDir(layouts).removeRecursively();
        QDir().mkpath(layouts);
        WriteFiles(layouts, LayoutsB());
        WindowsDir = savedWin;
        AddCustomerTo(prog + u"Data0001"_s, 2);
    }

    QString golden() const { return m_dir + u"/golden"_s; }

    struct Child {
        bool killed = false;
        int exitCode = -1;
        QString output;
    };
    Child runChild(const char* test, const QString& kind, const QString& base, long killAt = 0,
                   const QString& log = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DOMVERA_CUTOFF_BASE"_s, base);
        env.insert(u"DOMVERA_CUTOFF_KIND"_s, kind);
        killpoint::Watch(env, base, killAt, log);
        const killpoint::ChildRun run = killpoint::RunChildTest(test, env, 120000);
        if (run.hung)
            ADD_FAILURE() << "the child hung";
        return {run.killed, run.exitCode, run.output};
    }

    // The next start's message after a trial, in a child of its own.
    QString nextStart(const char* test, const QString& base) {
        const Child start = runChild(test, u"start"_s, base);
        EXPECT_FALSE(start.killed);
        EXPECT_EQ(start.exitCode, 0) << start.output.toStdString();
        const qsizetype at = start.output.indexOf(u"MELDUNG:"_s);
        if (at < 0)
            return u"<keine Meldung>"_s;
        return start.output.mid(at + 8).section(u'\n', 0, 0);
    }

    // The calls of one whole run from the golden state, and the windows of
    // its notes: from the first write into a note to its removal.
    struct NoteWindow {
        long written = 0;
        long removed = 0;
    };
    QList<killpoint::Call> countCalls(const char* test, const QString& kind,
                                      QList<NoteWindow>& windows) {
        const QString base = m_dir + u"/count"_s;
        testsupport::copyTree(golden(), base);
        const QString log = m_dir + u"/calls.log"_s;
        QFile::remove(log);
        const Child run = runChild(test, kind, base, 0, log);
        EXPECT_FALSE(run.killed);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QList<killpoint::Call> calls = killpoint::ReadLog(log);
        QMap<QString, NoteWindow> notes;
        for (const killpoint::Call& call : calls) {
            if (!call.path.contains(u"/win/LAUF-"_s))
                continue;
            NoteWindow& window = notes[call.path];
            if (call.kind == u"write" && !window.written)
                window.written = call.number;
            if (call.kind == u"unlink")
                window.removed = call.number;
        }
        windows = notes.values();
        std::sort(windows.begin(), windows.end(),
                  [](const NoteWindow& a, const NoteWindow& b) { return a.written < b.written; });
        return calls;
    }

    // The first call of every step (a run of calls of one kind on one file).
    static QList<long> stepsOf(const QList<killpoint::Call>& calls) {
        QList<long> points;
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (i == 0 || calls[i].kind != calls[i - 1].kind || calls[i].path != calls[i - 1].path)
                points.append(calls[i].number);
        return points;
    }

    // Whether the kill at the call came while a note told of the run: after
    // its text was written, up to its removal.
    static bool whileNoted(long point, const QList<NoteWindow>& windows) {
        return std::any_of(windows.begin(), windows.end(), [point](const NoteWindow& w) {
            return point > w.written && point <= w.removed;
        });
    }

    // Kills the run at every step, starts again and hands the message and
    // whether a note told of the run to `check`, with the trial's base.
    // `killed` (when given) looks at the trial right after the kill, before
    // the next start, knowing the call the run was killed at.
    void killAtEveryStep(
        const char* test, const QString& kind,
        const std::function<void(const QString& base, const QString& message, bool noted)>& check,
        const std::function<void(const QString& base, const killpoint::Call& call)>& killed = {}) {
        QList<NoteWindow> windows;
        const QList<killpoint::Call> calls = countCalls(test, kind, windows);
        ASSERT_FALSE(windows.isEmpty()) << "the run left no note";
        for (const NoteWindow& window : windows)
            ASSERT_GT(window.removed, window.written);
        // The undisturbed run tells nothing at the next start.
        EXPECT_EQ(nextStart(test, m_dir + u"/count"_s), QString());
        int trials = 0;
        const QList<long> points = stepsOf(calls);
        std::fprintf(stderr, "%lld calls, %lld kill points\n", qlonglong(calls.size()),
                     qlonglong(points.size()));
        for (const long point : points) {
            const killpoint::Call& call = calls.at(point - 1);
            SCOPED_TRACE(u"killed at call %1 (%2 %3)"_s.arg(point)
                             .arg(call.kind, QString(call.path).remove(m_dir))
                             .toStdString());
            const QString base = m_dir + u"/trial"_s;
            testsupport::copyTree(golden(), base);
            const Child child = runChild(test, kind, base, point);
            EXPECT_TRUE(child.killed) << child.output.toStdString();
            if (killed)
                killed(base, call);
            const QString message = nextStart(test, base);
            check(base, message, whileNoted(point, windows));
            // Nothing of the note or the run's working files is left.
            EXPECT_TRUE(QDir(WinOf(base)).entryList({u"LAUF-*"_s}, QDir::Files).isEmpty());
            const QStringList beside =
                QDir(ProgOf(base)).entryList({u"*.rst-*"_s}, QDir::AllEntries | QDir::Hidden);
            EXPECT_TRUE(beside.isEmpty()) << beside.join(u' ').toStdString();
            const QStringList hidden =
                QDir(ProgOf(base) + u"DTBU0001"_s)
                    .entryList({u".snapshot*"_s, u".FB*"_s}, QDir::AllEntries | QDir::Hidden);
            EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
            // A second start tells nothing more.
            if (++trials % 4 == 1) {
                EXPECT_EQ(nextStart(test, base), QString());
            }
            if (::testing::Test::HasFailure())
                break;
        }
    }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_dir;
};

} // namespace cutofftest
