// The DATEV export and the KHK invoice export killed with -9 at the calls
// that change a file in their target folder: a preloaded library counts
// every such call and kills the child at the chosen one. At every moment a
// control file stands only beside its complete set; once the next export
// (or the start of one) has tidied the folder, it holds exactly the previous
// set or exactly the new one; and the bookings are marked exported only
// together with the new set. A repeat that finds everything exported, and a
// switch of the DATEV format, killed anywhere, leave the earlier export whole
// where the user can hand it on. Every export into one text file killed right
// before and right after its new file takes the old one's place: the next
// start says which of the two the folder holds.
#include "core/data/datamodule.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/rights/rights.h"
#include "datasafety/accounting/accountingexports.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/datev/datevfixture.h"
#include "datasafety/filesetreplacement.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/interchange/tableexport.h"
#include "datasafety/shippeddefinitions.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "support/killpointchild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const char* const kExportChild = "ExportKillChild.DISABLED_Export";
const QString kKhkEntry = u"Rechnungsexport -> KHK-Fibu"_s;

enum class ExportKind { Datev, Khk };

// The journal rows of the month are exported into base/out; the client
// database lies in base/data, outside the folder whose calls are counted.
bool runExport(ExportKind kind, const QString& base, const QDate& month) {
    CurrentUser.rights.set(54, rbView | rbExport);
    if (kind == ExportKind::Datev) {
        datev::DatevExport exporter({});
        auto settings =
            std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), u"ExpStamm.DB"_s);
        settings->open();
        settings->first();
        settings->edit();
        settings->field(u"E_DatevPfad"_s).setValue(QString(base + u"/out/"_s));
        settings->field(u"E_DatevDatumVon"_s).setValue(month);
        settings->field(u"E_DatevDatumBis"_s).setValue(month.addMonths(1).addDays(-1));
        settings->post();
        return exporter.execute(*settings);
    }
    ImExDir = base + u"/out/"_s;
    AccountingExportUi& ui = AccountingExportUiRegistry();
    ui.selectMonth = [month](int& m, int& y, int, int, const QString&) {
        m = month.month();
        y = month.year();
        return true;
    };
    ui.runExport = [](table::Table& table, const QString&, const QString& definition,
                      const QString& output, const QString& filter, const QString& nothing) {
        ExportRun run(table, ImExDir + definition, ImExDir + output, filter, {});
        run.setNothingMessage(nothing);
        run.run();
        return run.succeeded();
    };
    ui.printJournal = [](const JournalProtocol&) {};
    // A repeat that finds every booking exported ends well too.
    const InvoiceExportOutcome outcome = RunInvoiceExport(AccountingExportOf(kKhkEntry));
    return outcome == InvoiceExportOutcome::Exported ||
           outcome == InvoiceExportOutcome::NothingFound;
}

// The exports into one text file that are not on the accounting menus.
const QString kCustomerExport = u"Kundenexport in ASCII-Datei"_s;
const QString kGeneralExport = u"Allgemeiner Datenexport"_s;

// The export of the entry into base/out, of February 2004 where it asks for
// a month, answering "Ja" to the marking question.
void runTextExport(const QString& entry, const QString& base) {
    CurrentUser.rights.set(54, rbView | rbExport);
    ImExDir = base + u"/out/"_s;
    const std::shared_ptr<table::Database> db = table::aliases::database(u"LumoDB"_s);
    if (entry == kCustomerExport) {
        table::Table customers(db, u"Kunden.DB"_s);
        ExportRun(customers, ImExDir + u"Kunden.exp"_s, ImExDir + u"Kunden.out"_s, {}).run();
        return;
    }
    if (entry == kGeneralExport) {
        // The definition names its file by its whole path: the trial's.
        db->execSql(u"UPDATE ExpKopf SET EK_ExpName = ?"_s, {QString(ImExDir + u"Kunden.TXT"_s)});
        RunTableExport(u"LumoDB"_s, u"ExpKopf.db"_s, u"ExpSatz.db"_s, 1);
        return;
    }
    TDataModule1 dm;
    dm.DataModuleCreate();
    AccountingExportUi& ui = AccountingExportUiRegistry();
    ui.selectMonth = [](int& m, int& y, int, int, const QString&) {
        m = 2;
        y = 2004;
        return true;
    };
    ui.runExport = [](table::Table& table, const QString&, const QString& definition,
                      const QString& output, const QString& filter, const QString& nothing) {
        ExportRun run(table, ImExDir + definition, ImExDir + output, filter, {});
        run.setNothingMessage(nothing);
        run.run();
        return run.succeeded();
    };
    ui.printJournal = [](const JournalProtocol&) {};
    RunAccountingExport(entry);
}

TEST(ExportKillChild, DISABLED_Export) {
    const QString base = qEnvironmentVariable("DOMVERA_EXPORTCHILD");
    if (base.isEmpty())
        GTEST_SKIP() << "only meaningful as the child of the kill tests";
    frametest::RecordingPresenter presenter;
    SetMessagePresenter(&presenter);
    // The workstation's notes of runs lie beside the folders, outside the
    // calls counted.
    SetProgramDir(base + u"/prog/"_s);
    WindowsDir = base + u"/win/"_s;
    QDir().mkpath(WindowsDir);
    // The next start: what it did about a run cut off, on a line "MELDUNG:".
    if (qEnvironmentVariable("DOMVERA_EXPORTKIND") == u"start") {
        std::printf("MELDUNG:%s\n", qPrintable(TakeCutOffRunsMessage({}).replace(u'\r', u" | "_s)));
        for (const QString& text : presenter.texts(MessagePresenter::Kind::Error))
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(presenter.texts(MessagePresenter::Kind::Error).isEmpty() ? 0 : 3);
    }
    if (qEnvironmentVariable("DOMVERA_EXPORTKIND") == u"text") {
        presenter.answers = {true};
        DataDir = base + u"/data/"_s;
        LogFileName = base + u"/Syslog.txt"_s;
        table::aliases::define(u"LumoDB"_s, DataDir);
        runTextExport(qEnvironmentVariable("DOMVERA_EXPORTENTRY"), base);
        for (const QString& text : presenter.texts(MessagePresenter::Kind::Error))
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
        std::fflush(stderr);
        ::_exit(0);
    }
    const ExportKind kind =
        qEnvironmentVariable("DOMVERA_EXPORTKIND") == u"khk" ? ExportKind::Khk : ExportKind::Datev;
    // The DATEV export asks for the backup first; both ask for the marks last.
    // DOMVERA_EXPORTMARKS: "nein" answers the marking question no, "kill"
    // dies at it.
    const QString marks = qEnvironmentVariable("DOMVERA_EXPORTMARKS");
    const bool markAnswer = marks != u"nein";
    presenter.answers =
        kind == ExportKind::Datev ? QList<bool>{false, markAnswer} : QList<bool>{markAnswer};
    frametest::ObservingPresenter killer(
        presenter, [&marks](MessagePresenter::Kind, const QString& text) {
            if (marks == u"kill" && text.startsWith(u"Sollen die übergebenen"_s))
                ::kill(::getpid(), SIGKILL);
        });
    DataDir = base + u"/data/"_s;
    LogFileName = base + u"/Syslog.txt"_s;
    int rc = 0;
    try {
        table::aliases::define(u"LumoDB"_s, DataDir);
        if (!runExport(kind, base, QDate(2004, 3, 1)))
            rc = 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    for (const QString& text : presenter.texts(MessagePresenter::Kind::Error))
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    std::fflush(stderr);
    ::_exit(rc);
}

// The first call of every step (a run of calls of one kind on one file).
QList<long> stepsOf(const QList<killpoint::Call>& calls) {
    QList<long> points;
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (i == 0 || calls[i].kind != calls[i - 1].kind || calls[i].path != calls[i - 1].path)
            points.append(calls[i].number);
    return points;
}

using Files = QMap<QString, QByteArray>;

class ExportKill : public datevtest::DatevFixture,
                   public ::testing::WithParamInterface<ExportKind> {
protected:
    void SetUp() override {
        DatevFixture::SetUp();
        m_savedImEx = ImExDir;
        m_savedUi = AccountingExportUiRegistry();
        m_dir = QDir(path(u"kill"_s)).absolutePath();
        QDir().mkpath(m_dir + u"/golden/out"_s);
        // February's set is written and its booking marked exported; March's
        // booking waits for the killed run.
        journal(1, 0, u"RE-1"_s, 100, 0, 100.0, 0, {{u"R_DatumDruck"_s, QDate(2004, 2, 5)}});
        setting(u"E_DatevDoDebitoren"_s, true);
        setting(u"E_DatevDoKreditoren"_s, true);
        if (GetParam() == ExportKind::Khk)
            EnsureShippedDefinitions(m_dir + u"/golden/out/"_s);
        presenter.answers =
            GetParam() == ExportKind::Datev ? QList<bool>{false, true} : QList<bool>{true};
        ASSERT_TRUE(runExport(GetParam(), m_dir + u"/golden"_s, QDate(2004, 2, 1)))
            << errors().join(u'\n').toStdString();
        ASSERT_TRUE(journalValue(u"RE-1"_s, u"R_Exported"_s).toBool());
        // March's set is smaller: the creditors' file of February goes with its set.
        setting(u"E_DatevDoKreditoren"_s, false);
        journal(2, 0, u"RE-2"_s, 200, 0, 50.0, 0);
        table::aliases::database(u"LumoDB"_s)->backupTo(m_dir + u"/golden/data"_s);
        m_old = visibleFiles(m_dir + u"/golden/out"_s);
        ASSERT_EQ(m_old.size(), GetParam() == ExportKind::Datev
                                    ? 4
                                    : qsizetype(ShippedDefinitionNames().size()) + 1);
    }
    void TearDown() override {
        AccountingExportUiRegistry() = m_savedUi;
        ImExDir = m_savedImEx;
        DatevFixture::TearDown();
    }

    // The files of the set as a reader of the folder sees them (the hidden
    // working names are none of them).
    static Files visibleFiles(const QString& dir) {
        Files files;
        for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name)) {
            QFile file(QDir(dir).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
        }
        return files;
    }
    static QStringList hiddenEntries(const QString& dir) {
        QStringList entries =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            entries.removeAll(name);
        return entries;
    }

    // The files of every folder below dir (dir itself as ""), each as a reader sees it.
    static QMap<QString, Files> visibleTree(const QString& dir) {
        QMap<QString, Files> tree{{QString(), visibleFiles(dir)}};
        for (const QString& sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            tree.insert(sub, visibleFiles(QDir(dir).filePath(sub)));
        return tree;
    }
    // How many whole copies of the set a reader finds in the folder and its sub-folders.
    static int copiesOf(const QString& dir, const Files& set) {
        int copies = 0;
        for (const Files& files : visibleTree(dir))
            copies += files == set ? 1 : 0;
        return copies;
    }
    // Right after a kill: in no folder a control file beside a part of a set.
    void expectNoControlFileBesideAMixInAnyFolder(const QString& dir, const QList<Files>& sets) {
        const QMap<QString, Files> tree = visibleTree(dir);
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const Files& now = it.value();
            for (const QString& control : {u"DV01"_s, u"EV01"_s}) {
                if (!now.contains(control))
                    continue;
                bool whole = false;
                for (const Files& set : sets) {
                    Files part;
                    for (auto f = now.cbegin(); f != now.cend(); ++f)
                        if (set.contains(f.key()))
                            part.insert(f.key(), f.value());
                    whole = whole || (set.value(control) == now.value(control) && part == set);
                }
                EXPECT_TRUE(whole) << "a control file beside a part of its set: "
                                   << now.keys().join(u' ').toStdString();
            }
        }
    }

    void copyGolden(const QString& to, const QString& golden = {}) {
        for (const QString& sub : {u"data"_s, u"out"_s}) {
            QDir(to + u'/' + sub).removeRecursively();
            QDir().mkpath(to + u'/' + sub);
            const QString from = (golden.isEmpty() ? m_dir + u"/golden"_s : golden) + u'/' + sub;
            for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                ASSERT_TRUE(QFile::copy(from + u'/' + name, to + u'/' + sub + u'/' + name));
        }
    }

    // Whether the child was killed.
    bool runChild(const QString& base, long killAt = 0, const QString& log = {}) {
        return runKind(base, kindName(), killAt, log).killed;
    }
    static QString kindName() { return GetParam() == ExportKind::Khk ? u"khk"_s : u"datev"_s; }
    killpoint::ChildRun runKind(const QString& base, const QString& kind, long killAt = 0,
                                const QString& log = {}, const QString& marks = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DOMVERA_EXPORTCHILD"_s, base);
        env.insert(u"DOMVERA_EXPORTKIND"_s, kind);
        env.insert(u"DOMVERA_EXPORTMARKS"_s, marks);
        killpoint::Watch(env, base + u"/out"_s, killAt, log);
        const killpoint::ChildRun run = killpoint::RunChildTest(kExportChild, env, 120000);
        if (run.hung) {
            ADD_FAILURE() << "the export hung";
            return run;
        }
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
        return run;
    }
    // The next start's message after a trial.
    QString nextStart(const QString& base) {
        const killpoint::ChildRun start = runKind(base, u"start"_s);
        EXPECT_FALSE(start.killed);
        const qsizetype at = start.output.indexOf(u"MELDUNG:"_s);
        if (at < 0)
            return u"<keine Meldung>"_s;
        return start.output.mid(at + 8).section(u'\n', 0, 0);
    }

    QList<killpoint::Call> countCalls(const QString& base, const QString& golden = {}) {
        copyGolden(base, golden);
        const QString log = m_dir + u"/calls.log"_s;
        QFile::remove(log);
        EXPECT_FALSE(runChild(base, 0, log));
        return killpoint::ReadLog(log);
    }

    // The bookings' marks and the counters as the client database holds them.
    struct Marks {
        bool februaryExported = false;
        bool marchExported = false;
        int lastAbrechNr = 0;
    };
    // A journal row like `like`, numbered `nr`, in the client database below base.
    static void addBookingLike(const QString& base, const QString& like, const QString& nr) {
        table::Database::Options options;
        options.create = false;
        auto db = table::Database::open(base + u"/data"_s, options);
        db->execSql(u"CREATE TEMP TABLE neu AS SELECT * FROM raliste WHERE R_Nr = ?"_s, {like});
        db->execSql(u"UPDATE neu SET R_ID = R_ID + 100, R_Nr = ?, R_Brutto = R_Brutto + 20"_s,
                    {nr});
        db->execSql(u"INSERT INTO raliste SELECT * FROM neu"_s);
        db->execSql(u"DROP TABLE neu"_s);
    }
    static Marks marksOf(const QString& base) {
        table::Database::Options options;
        options.create = false;
        auto db = table::Database::open(base + u"/data"_s, options);
        Marks marks;
        marks.februaryExported =
            db->selectValue(u"SELECT R_Exported FROM raliste WHERE R_Nr = 'RE-1'"_s).toBool();
        marks.marchExported =
            db->selectValue(u"SELECT R_Exported FROM raliste WHERE R_Nr = 'RE-2'"_s).toBool();
        marks.lastAbrechNr = db->selectValue(u"SELECT E_DatevLastAbrechNr FROM ExpStamm"_s).toInt();
        return marks;
    }

    // Right after the kill: the control file stands only beside its whole set.
    void expectNoControlFileBesideAMix(const Files& now) {
        if (GetParam() == ExportKind::Khk) {
            EXPECT_TRUE(now.value(u"Export.dif"_s) == m_old.value(u"Export.dif"_s) ||
                        now.value(u"Export.dif"_s) == m_new.value(u"Export.dif"_s));
            return;
        }
        if (!now.contains(u"DV01"_s))
            return;
        const Files& set = now.value(u"DV01"_s) == m_old.value(u"DV01"_s) ? m_old : m_new;
        EXPECT_EQ(now.value(u"DV01"_s), set.value(u"DV01"_s)) << "a control file of neither set";
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(now.keys(), set.keys());
    }

    QString m_dir;
    Files m_old;
    Files m_new;

private:
    QString m_savedImEx;
    AccountingExportUi m_savedUi;
};

TEST_P(ExportKill, TheFolderHoldsTheOldOrTheNewSetAndMarksComeOnlyWithTheNew) {
    const QString count = m_dir + u"/count"_s;
    const QList<killpoint::Call> calls = countCalls(count);
    m_new = visibleFiles(count + u"/out"_s);
    ASSERT_NE(m_new, m_old);
    ASSERT_TRUE(marksOf(count).marchExported);
    EXPECT_TRUE(hiddenEntries(count + u"/out"_s).isEmpty()) << "not even the lock file stays";
    ASSERT_GT(calls.size(), 5);

    const QList<long> points = stepsOf(calls);
    for (qsizetype p = 0; p < points.size(); ++p) {
        const long point = points[p];
        SCOPED_TRACE(u"killed at call %1"_s.arg(point).toStdString());
        const QString trial = m_dir + u"/trial"_s;
        copyGolden(trial);
        const QString out = trial + u"/out"_s;
        EXPECT_TRUE(runChild(trial, point));
        expectNoControlFileBesideAMix(visibleFiles(out));
        const Marks killed = marksOf(trial);
        EXPECT_TRUE(killed.februaryExported);
        EXPECT_FALSE(killed.marchExported) << "marked before the new set was in place";

        // What the next export finds first.
        ASSERT_TRUE(FinishInterruptedReplacement(out)) << errors().join(u'\n').toStdString();
        const Files tidied = visibleFiles(out);
        EXPECT_TRUE(tidied == m_old || tidied == m_new) << tidied.keys().join(u' ').toStdString();
        EXPECT_TRUE(hiddenEntries(out).isEmpty()) << hiddenEntries(out).join(u' ').toStdString();
        if (GetParam() == ExportKind::Datev && tidied == m_old) {
            EXPECT_EQ(marksOf(trial).lastAbrechNr, 7);
        }

        // Every fourth kill and the last: the next run exports March whole.
        if (p % 4 == 0 || p == points.size() - 1) {
            EXPECT_FALSE(runChild(trial));
            EXPECT_EQ(visibleFiles(out), m_new);
            EXPECT_TRUE(marksOf(trial).marchExported);
        }
        if (HasFailure())
            break;
    }
}

// March was exported and marked, but its message never came: the repeat
// finds nothing new and writes files without bookings. Killed anywhere, and
// then repeated, it leaves March's files whole exactly once where the user
// finds them (in their folder or in the dated copy beside it).
TEST_P(ExportKill, ARepeatKilledAnywhereKeepsTheExportItRepeats) {
    const QString march = m_dir + u"/march"_s;
    copyGolden(march);
    ASSERT_FALSE(runChild(march));
    ASSERT_TRUE(marksOf(march).marchExported);
    const Files marchSet = visibleFiles(march + u"/out"_s);
    // What the bookkeeping takes: the whole DATEV set, or the one file.
    const Files handedOn = GetParam() == ExportKind::Datev
                               ? marchSet
                               : Files{{u"Export.dif"_s, marchSet.value(u"Export.dif"_s)}};
    const auto copies = [&](const QString& out) {
        if (GetParam() == ExportKind::Datev)
            return copiesOf(out, handedOn);
        int found = 0;
        for (const Files& files : visibleTree(out))
            for (const QByteArray& bytes : files)
                found += bytes == handedOn.first() ? 1 : 0;
        return found;
    };

    const QList<long> points = stepsOf(countCalls(m_dir + u"/count"_s, march));
    ASSERT_GT(points.size(), 2);
    EXPECT_EQ(copies(m_dir + u"/count/out"_s), 1) << "the repeat keeps March aside";
    const Files repeatSet = visibleFiles(m_dir + u"/count/out"_s);
    for (const long point : points) {
        SCOPED_TRACE(u"killed at call %1"_s.arg(point).toStdString());
        const QString trial = m_dir + u"/trial"_s;
        copyGolden(trial, march);
        const QString out = trial + u"/out"_s;
        EXPECT_TRUE(runChild(trial, point));
        if (GetParam() == ExportKind::Datev)
            expectNoControlFileBesideAMixInAnyFolder(out, {marchSet, repeatSet});
        ASSERT_TRUE(FinishInterruptedReplacement(out)) << errors().join(u'\n').toStdString();
        EXPECT_EQ(copies(out), 1) << visibleTree(out).keys().join(u'|').toStdString();
        EXPECT_FALSE(runChild(trial));
        EXPECT_EQ(copies(out), 1) << visibleTree(out).keys().join(u'|').toStdString();
        const QStringList left =
            QDir(out).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.filter(QRegularExpression(u"^\\."_s)).isEmpty())
            << left.join(u' ').toStdString();
        if (HasFailure())
            break;
    }
}

// The DATEV export (or the KHK invoice export into its one file) killed
// anywhere, then the program started: the start completes the switch that
// had begun or removes the new files it had not yet switched in, and says
// which. The tax adviser then finds February's set or March's, whole, with
// nothing of ours beside it (no working directory, no lock file), before
// anyone opens the export's window.
using ExportStartKill = ExportKill;

std::string exportName(const ::testing::TestParamInfo<ExportKind>& info) {
    return info.param == ExportKind::Datev ? "Datev" : "KhkInvoices";
}

TEST_P(ExportStartKill, TheNextStartLeavesTheOldOrTheNewSetAndSaysWhichItIs) {
    const QString count = m_dir + u"/count"_s;
    const QList<long> points = stepsOf(countCalls(count));
    m_new = visibleFiles(count + u"/out"_s);
    ASSERT_NE(m_new, m_old);
    EXPECT_EQ(nextStart(count), QString()) << "a whole run leaves nothing to tell";
    ASSERT_GT(points.size(), 5);
    const QString folder = QDir::toNativeSeparators(m_dir + u"/trial/out"_s);
    for (qsizetype p = 0; p < points.size(); ++p) {
        SCOPED_TRACE(u"killed at call %1"_s.arg(points[p]).toStdString());
        const QString trial = m_dir + u"/trial"_s;
        copyGolden(trial);
        QDir(trial + u"/win"_s).removeRecursively();
        const QString out = trial + u"/out"_s;
        EXPECT_TRUE(runChild(trial, points[p]));
        const QString message = nextStart(trial);
        const Files started = visibleFiles(out);
        EXPECT_TRUE(hiddenEntries(out).isEmpty()) << hiddenEntries(out).join(u' ').toStdString();
        EXPECT_TRUE(message.startsWith(GetParam() == ExportKind::Datev
                                           ? u"Der Datev-Datenexport vom "_s
                                           : u"Der Datenexport in die Datei Export.dif vom "_s))
            << message.toStdString();
        EXPECT_TRUE(message.contains(folder)) << message.toStdString();
        if (started == m_new) {
            EXPECT_TRUE(message.contains(u"abgeschlossen: im Verzeichnis"_s) &&
                        message.contains(u"Als exportiert markiert wurde dabei nichts"_s))
                << message.toStdString();
        } else {
            EXPECT_EQ(started, m_old) << started.keys().join(u' ').toStdString();
            EXPECT_TRUE(message.contains(u"wurde nicht beendet"_s) &&
                        message.contains(u"sind unverändert."_s))
                << message.toStdString();
        }
        EXPECT_FALSE(marksOf(trial).marchExported);
        EXPECT_TRUE(QDir(trial + u"/win"_s).entryList({u"LAUF-*"_s}, QDir::Files).isEmpty());
        // Every fourth kill: a second start tells nothing, and the next run
        // exports March whole.
        if (p % 4 == 0 || p == points.size() - 1) {
            EXPECT_EQ(nextStart(trial), QString());
            EXPECT_FALSE(runChild(trial));
            EXPECT_EQ(visibleFiles(out), m_new);
            EXPECT_TRUE(marksOf(trial).marchExported);
        }
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportStartKill,
                         ::testing::Values(ExportKind::Datev, ExportKind::Khk), exportName);

INSTANTIATE_TEST_SUITE_P(Exports, ExportKill, ::testing::Values(ExportKind::Datev, ExportKind::Khk),
                         exportName);

// A switch from OBE to KNE killed anywhere: the folder holds February's OBE
// set, or March's KNE set with February's whole in its dated copy; never a
// control file beside a part of a set, and March is marked only with its set.
using ExportSwitchKill = ExportKill;

TEST_P(ExportSwitchKill, ASwitchOfFormatKilledAnywhereKeepsTheEarlierSetWhole) {
    auto settings =
        std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), u"ExpStamm.DB"_s);
    settings->open();
    settings->first();
    settings->edit();
    settings->field(u"E_Datev_Format"_s).setValue(1);
    settings->post();
    settings.reset();
    const QString golden = m_dir + u"/kne"_s;
    table::aliases::database(u"LumoDB"_s)->backupTo(golden + u"/data"_s);
    QDir().mkpath(golden + u"/out"_s);
    for (auto it = m_old.cbegin(); it != m_old.cend(); ++it) {
        QFile file(golden + u"/out/"_s + it.key());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }

    const QString count = m_dir + u"/count"_s;
    const QList<long> points = stepsOf(countCalls(count, golden));
    const QMap<QString, Files> switched = visibleTree(count + u"/out"_s);
    ASSERT_EQ(switched.size(), 2) << switched.keys().join(u'|').toStdString();
    const Files kneSet = switched.value(QString());
    EXPECT_EQ(kneSet.keys(), (QStringList{u"ED00001"_s, u"ED00002"_s, u"EV01"_s}));
    EXPECT_EQ(switched.last(), m_old) << "February's set kept whole";
    ASSERT_GT(points.size(), 5);
    for (qsizetype p = 0; p < points.size(); ++p) {
        SCOPED_TRACE(u"killed at call %1"_s.arg(points[p]).toStdString());
        const QString trial = m_dir + u"/trial"_s;
        copyGolden(trial, golden);
        const QString out = trial + u"/out"_s;
        EXPECT_TRUE(runChild(trial, points[p]));
        expectNoControlFileBesideAMixInAnyFolder(out, {m_old, kneSet});
        EXPECT_FALSE(marksOf(trial).marchExported) << "marked before the new set was in place";
        ASSERT_TRUE(FinishInterruptedReplacement(out)) << errors().join(u'\n').toStdString();
        const QMap<QString, Files> tidied = visibleTree(out);
        EXPECT_TRUE((tidied.size() == 1 && tidied.first() == m_old) || tidied == switched)
            << tidied.keys().join(u'|').toStdString();
        // Every fourth kill and the last: the next run switches whole.
        if (p % 4 == 0 || p == points.size() - 1) {
            EXPECT_FALSE(runChild(trial));
            EXPECT_EQ(visibleTree(out), switched);
            EXPECT_TRUE(marksOf(trial).marchExported);
        }
        if (HasFailure())
            break;
    }
}

// March's export killed at its marking question, or answered "Nein": its
// files are in place, its booking is not marked. The start after the kill
// says so (after "Nein" it has nothing to tell), and the repeat hands the
// booking over again in a new set while March's set (or file), which the
// adviser may have taken, stays whole in its dated copy: one whole set in
// the path, one beside it.
using ExportMarkingKill = ExportKill;

TEST_P(ExportMarkingKill, TheSetOfAnUnmarkedRunIsToldAndKeptAsideByTheRepeat) {
    for (const QString& marks : {u"kill"_s, u"nein"_s}) {
        SCOPED_TRACE(marks.toStdString());
        const QString trial = m_dir + u"/trial"_s;
        copyGolden(trial);
        QDir(trial + u"/win"_s).removeRecursively();
        const QString out = trial + u"/out"_s;
        EXPECT_EQ(runKind(trial, kindName(), 0, {}, marks).killed, marks == u"kill");
        const Files march = visibleFiles(out);
        ASSERT_NE(march, m_old);
        ASSERT_FALSE(marksOf(trial).marchExported);
        EXPECT_TRUE(hiddenEntries(out).isEmpty()) << hiddenEntries(out).join(u' ').toStdString();

        const QString message = nextStart(trial);
        if (marks == u"kill") {
            const QString folder = QDir::toNativeSeparators(out);
            static const QRegularExpression when(
                u"vom \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d Uhr"_s);
            const QString told = QString(message).replace(when, u"vom <Zeit>"_s);
            // The message names the set, or the one file, and what it holds.
            const QString inPlace =
                GetParam() == ExportKind::Datev
                    ? u"Der Datev-Datenexport vom <Zeit> wurde abgeschlossen: im Verzeichnis %1 "
                      u"liegen alle Dateien dieses Exports (Zeitraum 01.03.2004 bis 31.03.2004: "
                      u"%2)."_s.arg(folder, march.keys().join(u", "_s))
                    : u"Der Datenexport in die Datei Export.dif vom <Zeit> wurde abgeschlossen: "
                      u"im Verzeichnis %1 liegt die neue Datei Export.dif (Buchungen 03/2004)."_s
                          .arg(folder);
            EXPECT_EQ(told, inPlace + u" Als exportiert markiert wurde dabei nichts; bitte führen "
                                      u"Sie den Export noch einmal aus."_s);
        } else {
            EXPECT_EQ(message, QString());
        }
        EXPECT_EQ(nextStart(trial), QString()) << "told once";
        EXPECT_EQ(visibleFiles(out), march) << "the start leaves the set as it is";
        EXPECT_TRUE(QDir(trial + u"/win"_s).entryList({u"LAUF-*"_s}, QDir::Files).isEmpty());

        // The repeat, answered "Ja", with a booking come since.
        addBookingLike(trial, u"RE-2"_s, u"RE-3"_s);
        EXPECT_FALSE(runChild(trial));
        EXPECT_TRUE(marksOf(trial).marchExported);
        const QMap<QString, Files> tree = visibleTree(out);
        if (GetParam() == ExportKind::Datev) {
            const QString aside =
                u"DATEV-Export vom "_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s);
            EXPECT_EQ(tree.keys(), (QStringList{QString(), aside}));
            EXPECT_EQ(tree.value(aside), march) << "March's set kept aside byte for byte";
            const Files repeat = tree.value(QString());
            EXPECT_EQ(repeat.keys(), march.keys());
            EXPECT_NE(repeat.value(u"DV01"_s), march.value(u"DV01"_s)) << "a new transfer";
            expectNoControlFileBesideAMixInAnyFolder(out, {march, repeat});
        } else {
            // March's export kept February's file under the day's name
            // already: March's takes the next one.
            const QString day = u"Export vom "_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s);
            EXPECT_EQ(march.value(day + u".dif"_s), m_old.value(u"Export.dif"_s));
            const QString aside = day + u" (2).dif"_s;
            const Files files = tree.value(QString());
            EXPECT_EQ(files.value(aside), march.value(u"Export.dif"_s))
                << "March's file kept aside byte for byte";
            EXPECT_TRUE(files.value(u"Export.dif"_s).contains("RE-2"));
        }
        const QStringList working = hiddenEntries(out).filter(QRegularExpression(u"^\\."_s));
        EXPECT_TRUE(working.isEmpty()) << working.join(u' ').toStdString();
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportMarkingKill,
                         ::testing::Values(ExportKind::Datev, ExportKind::Khk), exportName);

INSTANTIATE_TEST_SUITE_P(Exports, ExportSwitchKill, ::testing::Values(ExportKind::Datev),
                         [](const ::testing::TestParamInfo<ExportKind>&) { return "Datev"; });

// An export into one text file: its entry, its file, what the next start
// names as its contents, and whether it asks for the marking.
struct TextExport {
    const char* name;
    QString entry;
    QString file;
    QString contents;
    bool marks = false;
};

const TextExport kTextExports[] = {
    {"KhkInvoices", u"Rechnungsexport -> KHK-Fibu"_s, u"Export.dif"_s, u"Buchungen 02/2004"_s,
     true},
    {"KhkDebtors", u"Debitorenexport -> KHK-Fibu"_s, u"Opdebit.dif"_s, {}},
    {"LexwareInvoices", u"Rechnungsexport -> Lexware-Fibu"_s, u"RechLex.txt"_s,
     u"Buchungen 02/2004"_s, true},
    {"LexwareDebtors", u"Debitorenexport->Lexware-Fibu"_s, u"DebitLex.txt"_s, {}},
    {"LexwareCreditors", u"Kreditorenexport->Lexware-Fibu"_s, u"kreditLex.txt"_s, {}},
    {"LexwareStaff", u"Personaldaten ->Lexware Lohn+Gehalt"_s, u"Perslext.txt"_s, {}},
    {"LexwareHours", u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s, u"Lohnlext.txt"_s,
     u"Lohndaten 02/2004"_s},
    {"Customers", kCustomerExport, u"Kunden.out"_s, {}},
    {"General", kGeneralExport, u"Kunden.TXT"_s, u"Exportdefinition „Kunden“"_s},
};

// The test's name in ctest's list.
void PrintTo(const TextExport& e, std::ostream* os) {
    *os << e.name;
}

// January's file stands in the folder; every export finds something of
// February to write. The trials lie in a directory of their own.
class TextExportKill : public datevtest::DatevFixture,
                       public ::testing::WithParamInterface<TextExport> {
protected:
    void SetUp() override {
        DatevFixture::SetUp();
        journal(1, 0, u"RE-FEB"_s, 100, 0, 100.0, 0, {{u"R_DatumDruck"_s, QDate(2004, 2, 5)}});
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1},
                                  {u"P_Nr"_s, 7},
                                  {u"P_Name1"_s, u"Sommer"_s},
                                  {u"P_OptLohnexport"_s, true}});
        addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, 1},
                                 {u"ZS_PersNo"_s, 7},
                                 {u"ZS_Monat"_s, 2},
                                 {u"ZS_Jahr"_s, 2004},
                                 {u"ZS_StdNormal"_s, 151.5},
                                 {u"ZS_StdGesamt"_s, 151.5}});
        addRow(u"ExpKopf.DB"_s, {{u"EK_ID"_s, 1},
                                 {u"EK_Bezeich"_s, u"Kunden"_s},
                                 {u"EK_Separ"_s, u";"_s},
                                 {u"EK_Databasename"_s, u"LumoDB"_s},
                                 {u"EK_Tablename"_s, u"Kunden.DB"_s},
                                 {u"EK_Headline"_s, true}});
        addRow(
            u"ExpSatz.DB"_s,
            {{u"ES_ID"_s, 1}, {u"ES_Ref"_s, 1}, {u"ES_FieldName"_s, u"K_Nr"_s}, {u"ES_Sort"_s, 1}});
        m_trials = killpoint::TrialRoot(u"domvera-textexportkill-XXXXXX"_s);
        ASSERT_TRUE(m_trials->isValid());
        m_dir = QDir(m_trials->path()).canonicalPath();
        table::aliases::database(u"LumoDB"_s)->backupTo(m_dir + u"/golden/data"_s);
        QDir().mkpath(m_dir + u"/golden/out"_s);
        EnsureShippedDefinitions(m_dir + u"/golden/out/"_s);
        QFile old(m_dir + u"/golden/out/"_s + GetParam().file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kJanuary);
    }

    // A trial killed right before or right after the rename of the new file
    // onto its name: the folder as the kill left it.
    QString killedTrial(bool afterRename) {
        const QString trial = m_dir + u"/trial"_s;
        QDir(trial).removeRecursively();
        for (const QString& sub : {u"data"_s, u"out"_s}) {
            QDir().mkpath(trial + u'/' + sub);
            const QString from = m_dir + u"/golden/"_s + sub;
            for (const QString& name : QDir(from).entryList(QDir::Files))
                EXPECT_TRUE(QFile::copy(from + u'/' + name, trial + u'/' + sub + u'/' + name));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DOMVERA_EXPORTCHILD"_s, trial);
        env.insert(u"DOMVERA_EXPORTKIND"_s, u"text"_s);
        env.insert(u"DOMVERA_EXPORTENTRY"_s, GetParam().entry);
        killpoint::WatchRename(env, trial + u"/out/"_s + GetParam().file, afterRename);
        const killpoint::ChildRun run = killpoint::RunChildTest(kExportChild, env, 120000);
        EXPECT_TRUE(run.killed) << run.output.toStdString();
        return trial + u"/out"_s;
    }

    // The next start on the trial's workstation: its message, lines joined
    // by " | ", with the time of the run as "<Zeit>".
    QString nextStart() {
        const QString savedProgram = ProgramDir;
        const QString savedWindows = WindowsDir;
        SetProgramDir(m_dir + u"/trial/prog/"_s);
        WindowsDir = m_dir + u"/trial/win/"_s;
        QString message = TakeCutOffRunsMessage({}).replace(u'\r', u" | "_s);
        EXPECT_TRUE(QDir(WindowsDir).entryList({u"LAUF-*"_s}, QDir::Files).isEmpty());
        ProgramDir = savedProgram;
        WindowsDir = savedWindows;
        static const QRegularExpression when(
            u"vom \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d Uhr"_s);
        return message.replace(when, u"vom <Zeit>"_s);
    }

    // The file the folder holds before the export.
    void setEarlierFile(const QByteArray& bytes) {
        QFile old(m_dir + u"/golden/out/"_s + GetParam().file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write(bytes);
    }

    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
    }
    static QStringList hiddenEntries(const QString& dir) {
        return QDir(dir)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(u"^\\."_s));
    }

    static constexpr char kJanuary[] = "\"Januar\"\r\n";
    std::unique_ptr<QTemporaryDir> m_trials;
    QString m_dir;
};

TEST_P(TextExportKill, TheNextStartSaysWhetherTheNewFileOrTheOldOneIsInPlace) {
    const TextExport& e = GetParam();
    const QString run = u"Der Datenexport in die Datei %1 vom <Zeit> wurde "_s.arg(e.file);
    const QString named = (e.contents.isEmpty() ? QString() : u" ("_s + e.contents + u')') + u'.' +
                          (e.marks ? u" Als exportiert markiert wurde dabei nichts; bitte führen "
                                     u"Sie den Export noch einmal aus."_s
                                   : QString());

    // An earlier file without a line of its own (here an empty one) is
    // replaced in one step. Right before the rename the new file waits whole
    // beside the old one, which stays.
    setEarlierFile({});
    QString out = killedTrial(false);
    const QByteArray february = bytesOf(out + u"/.export-neu/"_s + e.file);
    ASSERT_FALSE(february.isEmpty());
    ASSERT_NE(february, kJanuary);
    const QString folder = QDir::toNativeSeparators(out);
    EXPECT_EQ(nextStart(), run + u"nicht beendet und beim Start rückgängig gemacht; die Dateien "
                                 u"im Verzeichnis %1 sind unverändert."_s.arg(folder));
    EXPECT_EQ(bytesOf(out + u'/' + e.file), QByteArray());
    EXPECT_TRUE(hiddenEntries(out).isEmpty()) << hiddenEntries(out).join(u' ').toStdString();

    // Right after it: February's file is in place, and the start says so,
    // naming what it holds.
    out = killedTrial(true);
    EXPECT_EQ(bytesOf(out + u'/' + e.file), february);
    EXPECT_EQ(
        nextStart(),
        run + u"abgeschlossen: im Verzeichnis %1 liegt die neue Datei %2"_s.arg(folder, e.file) +
            named);
    EXPECT_EQ(bytesOf(out + u'/' + e.file), february);
    EXPECT_TRUE(hiddenEntries(out).isEmpty()) << hiddenEntries(out).join(u' ').toStdString();

    // January's file holds a line February's lacks: it is kept under its
    // day, so the switch is decided before the rename. Killed on either side
    // of it, the start completes it: February's file under the name,
    // January's whole beside it.
    setEarlierFile(kJanuary);
    for (const bool afterRename : {false, true}) {
        SCOPED_TRACE(afterRename ? "after the rename" : "before the rename");
        out = killedTrial(afterRename);
        EXPECT_EQ(nextStart(), run +
                                   u"beim Start abgeschlossen: im Verzeichnis %1 liegt jetzt die "
                                   u"neue Datei %2"_s.arg(folder, e.file) +
                                   named);
        EXPECT_EQ(bytesOf(out + u'/' + e.file), february);
        const QFileInfo file(e.file);
        const QStringList kept =
            QDir(out).entryList({file.completeBaseName() + u" vom *"_s}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << QDir(out).entryList().join(u' ').toStdString();
        EXPECT_EQ(bytesOf(out + u'/' + kept.first()), kJanuary);
        EXPECT_TRUE(hiddenEntries(out).isEmpty()) << hiddenEntries(out).join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, TextExportKill, ::testing::ValuesIn(kTextExports),
                         [](const ::testing::TestParamInfo<TextExport>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
