// The DATEV export and the KHK invoice export killed with -9 at the calls
// that change a file in their target folder: a preloaded library counts
// every such call and kills the child at the chosen one. At every moment a
// control file stands only beside its complete set; once the next export
// (or the start of one) has tidied the folder, it holds exactly the previous
// set or exactly the new one; and the bookings are marked exported only
// together with the new set.
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/rights/rights.h"
#include "datasafety/accounting/accountingexports.h"
#include "datasafety/datev/datevfixture.h"
#include "datasafety/filesetreplacement.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/shippeddefinitions.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "support/killpointchild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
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
    return RunInvoiceExport(AccountingExportOf(kKhkEntry)) == InvoiceExportOutcome::Exported;
}

TEST(ExportKillChild, DISABLED_Export) {
    const QString base = qEnvironmentVariable("DOMVERA_EXPORTCHILD");
    if (base.isEmpty())
        GTEST_SKIP() << "only meaningful as the child of the kill tests";
    frametest::RecordingPresenter presenter;
    SetMessagePresenter(&presenter);
    const ExportKind kind =
        qEnvironmentVariable("DOMVERA_EXPORTKIND") == u"khk" ? ExportKind::Khk : ExportKind::Datev;
    // The DATEV export asks for the backup first; both ask for the marks last.
    presenter.answers = kind == ExportKind::Datev ? QList<bool>{false, true} : QList<bool>{true};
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

    void copyGolden(const QString& to) {
        for (const QString& sub : {u"data"_s, u"out"_s}) {
            QDir(to + u'/' + sub).removeRecursively();
            QDir().mkpath(to + u'/' + sub);
            const QString from = m_dir + u"/golden/"_s + sub;
            for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                ASSERT_TRUE(QFile::copy(from + u'/' + name, to + u'/' + sub + u'/' + name));
        }
    }

    // Whether the child was killed.
    bool runChild(const QString& base, long killAt = 0, const QString& log = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DOMVERA_EXPORTCHILD"_s, base);
        env.insert(u"DOMVERA_EXPORTKIND"_s, GetParam() == ExportKind::Khk ? u"khk"_s : u"datev"_s);
        killpoint::Watch(env, base + u"/out"_s, killAt, log);
        const killpoint::ChildRun run = killpoint::RunChildTest(kExportChild, env, 120000);
        if (run.hung) {
            ADD_FAILURE() << "the export hung";
            return false;
        }
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
        return run.killed;
    }

    QList<killpoint::Call> countCalls(const QString& base) {
        copyGolden(base);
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

    // The first call of every step (a run of calls of one kind on one file).
    QList<long> points;
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (i == 0 || calls[i].kind != calls[i - 1].kind || calls[i].path != calls[i - 1].path)
            points.append(calls[i].number);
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

INSTANTIATE_TEST_SUITE_P(Exports, ExportKill, ::testing::Values(ExportKind::Datev, ExportKind::Khk),
                         [](const ::testing::TestParamInfo<ExportKind>& info) {
                             return info.param == ExportKind::Datev ? "Datev" : "KhkInvoices";
                         });

} // namespace
