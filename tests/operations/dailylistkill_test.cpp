// The daily-list run killed with -9 at its file-changing calls: a preloaded
// library counts every call that changes a file of the client's directories
// and kills the child at the chosen one. The next start opens the database
// as it is, the user repeats the run, and the lists, the start dates the run
// stored and the firm's carry month of fixed dates then equal those of a run
// that was never cut off. Right after the start no list stands without the
// carry month.
#include "core/data/datamodule.h"
#include "core/data/recordrules.h"
#include "core/files/programdirs.h"
#include "dailylistfixture.h"
#include "datasafety/cutoffruns.h"
#include "platform/table/database.h"
#include "support/killpointchild.h"
#include "support/testdirs.h"

#include "platform/table/backend.h"
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace operationstest {
namespace {

using namespace Qt::StringLiterals;

const char* const kDailyKillChild = "DailyListKillChild.DISABLED_Run";
const QDate kKillFrom(2026, 3, 2);
const QDate kKillTo(2026, 3, 4);
constexpr int kEveryWeek = 1;

// Four tours on the three days with two objects each; one activity without
// a start date (the run stores it) and one with a reminder line (a row of
// Tglfunc.db). The firm has never carried its fixed dates.
class DailyListKillMasters : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        setCompanyField(u"F_AutosichernTglErstell"_s, true);
        setCompanyField(u"F_FixtermUpdateMonth"_s, QVariant());
        addStaff(3, u"Meier"_s, u"MEIER"_s);
        addActiveObject(10, 100, u"Haus A"_s);
        addActiveObject(11, 101, u"Haus B"_s);
        const QList<std::pair<int, QDate>> tours{{5, QDate(2026, 3, 2)},
                                                 {6, QDate(2026, 3, 3)},
                                                 {7, QDate(2026, 3, 4)},
                                                 {8, QDate(2026, 3, 2)}};
        int stop = 0;
        for (const auto& [nr, next] : tours) {
            addPlanTour(nr, next.dayOfWeek(), next, u"*"_s);
            for (const int objekt : {10, 11})
                addRow(u"TourObj.db"_s,
                       {{u"T_TourID"_s, ++stop}, {u"TO_TourNr"_s, nr}, {u"TO_Objekt"_s, objekt}});
        }
        for (int nr = 1; nr <= 3; ++nr)
            addTaetigkeit(nr, u"Arbeit %1"_s.arg(nr));
        addObjTaet(1, 10, 1, kEveryWeek, kKillFrom);
        addObjTaet(2, 10, 2, kEveryWeek, QDate());
        addObjTaet(3, 11, 3, kEveryWeek, kKillFrom, QString(), 2, u"Schlüssel holen"_s);
    }

    // The child's side: the data module on the trial's client directory.
    void useTrial(const QString& base) {
        dm.reset();
        table::aliases::close(datatest::kDb);
        DataDir = base + u"/Data0001/"_s;
        NetDir = base + u"/Netdir/"_s;
        table::aliases::define(datatest::kDb, DataDir);
        // The workstation's notes of runs: beside the client, counted too.
        WindowsDir = base + u"/win/"_s;
        QDir().mkpath(WindowsDir);
        dm = std::make_unique<TDataModule1>();
        dm->DataModuleCreate();
        InstallRecordRules(*dm);
        // "Es sind bereits ... Tageslisten ...": the user goes on.
        presenter.answers = QList<bool>(10, true);
    }
};

// The run as the form's "Erzeugen" starts it, over the three days; the start
// alone (DOMVERA_DAILYKILL_KIND=start) only opens the client's data.
class DailyListKillChild : public DailyListKillMasters {};

TEST_F(DailyListKillChild, DISABLED_Run) {
    const QString base = qEnvironmentVariable("DOMVERA_DAILYKILL_BASE");
    if (base.isEmpty())
        GTEST_SKIP() << "only meaningful as the child of the kill tests";
    int rc = 0;
    try {
        useTrial(base);
        if (qEnvironmentVariable("DOMVERA_DAILYKILL_KIND") != u"start") {
            ranges = {{kKillFrom, kKillTo}};
            CreateDailyLists(*dm, kToday, shownDay, hooks);
        } else {
            // What the start tells of a run cut off, on a line "MELDUNG:".
            std::printf("MELDUNG:%s\n",
                        qPrintable(TakeCutOffRunsMessage({}).replace(u'\r', u" | "_s)));
            std::fflush(stdout);
        }
        dm.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    for (const QString& text : presenter.texts(MessagePresenter::Kind::Error))
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    std::fflush(stderr);
    ::_exit(rc);
}

class DailyListKill : public DailyListKillMasters {
protected:
    void SetUp() override {
        DailyListKillMasters::SetUp();
        m_trials = killpoint::TrialRoot(u"domvera-dailykill-XXXXXX"_s);
        ASSERT_TRUE(m_trials->isValid());
        m_dir = QDir(m_trials->path()).canonicalPath();
        QDir().mkpath(golden() + u"/Netdir"_s);
        table::aliases::database(datatest::kDb)->backupTo(golden() + u"/Data0001"_s);
    }

    QString golden() const { return m_dir + u"/golden"_s; }

    // Whether the child was killed.
    bool runChild(const QString& base, const QString& kind, long killAt = 0,
                  const QString& log = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DOMVERA_DAILYKILL_BASE"_s, base);
        env.insert(u"DOMVERA_DAILYKILL_KIND"_s, kind);
        killpoint::Watch(env, base, killAt, log);
        const killpoint::ChildRun run = killpoint::RunChildTest(kDailyKillChild, env, 120000);
        if (run.hung) {
            ADD_FAILURE() << "the child hung";
            return false;
        }
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
        m_output = run.output;
        return run.killed;
    }
    // The message of the last start's child, the time of day blanked.
    QString startMessage() const {
        static const QRegularExpression when(
            u"vom \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d Uhr"_s);
        const qsizetype at = m_output.indexOf(u"MELDUNG:"_s);
        return at < 0 ? u"<keine Meldung>"_s
                      : m_output.mid(at + 8).section(u'\n', 0, 0).replace(when, u"vom <Zeit>"_s);
    }

    // What the run leaves: every row of the lists, the start dates of the
    // object activities and the carry month, one line each.
    static QStringList stateOf(const QString& base) {
        table::Database::Options options;
        options.create = false;
        const auto db = table::Database::open(base + u"/Data0001"_s, options);
        QStringList state;
        const auto dump = [&](const QString& sql) {
            auto statement = db->connection().prepare(sql);
            while (statement->step()) {
                QStringList values;
                for (int i = 0; i < statement->columnCount(); ++i)
                    values << statement->value(i).toString();
                state << values.join(u'|');
            }
        };
        dump(u"SELECT 'Tour', A_TourID, A_Date, A_TourNr, A_PersNr FROM TglTour ORDER BY 2"_s);
        dump(u"SELECT 'Objekt', A_TOID, A_TourID, A_ObjektNr FROM TglObj ORDER BY 2"_s);
        dump(u"SELECT 'Taetig', A_TOTID, A_TourID, A_ObjNr, A_TaetigNr, A_Source, A_State, "
             u"A_Rueckstand FROM TglTaet ORDER BY 2"_s);
        dump(u"SELECT 'Funktion', FL_ID, FL_Date, FL_TourNr, FL_ObjNr, FL_Param FROM Tglfunc "
             u"ORDER BY 2"_s);
        dump(u"SELECT 'Start', TS_ID, TS_StartDatum FROM ObjTaet ORDER BY 2"_s);
        dump(u"SELECT 'Fortschreibung', F_FixtermUpdateMonth FROM Firmen"_s);
        return state;
    }
    static int listsIn(const QString& base) {
        return stateOf(base).filter(QRegularExpression(u"^Tour\\|"_s)).size();
    }
    static QString carryMonthIn(const QString& base) {
        return stateOf(base).filter(QRegularExpression(u"^Fortschreibung\\|"_s)).value(0);
    }

    std::unique_ptr<QTemporaryDir> m_trials;
    QString m_dir;
    QString m_output;
};

// What the start says of a run cut off after `lists` lists.
QString cutOffText(int lists) {
    const QString made = lists == 0   ? u"wurde keine Tagesliste"_s
                         : lists == 1 ? u"wurde 1 Tagesliste"_s
                                      : u"wurden %1 Tageslisten"_s.arg(lists);
    return u"Die Tageslisten-Erstellung vom <Zeit> für den Zeitraum 02.03.2026 bis 04.03.2026 "
           u"wurde abgebrochen; dabei %1 erzeugt. \"Erzeugen\" im Fenster Tageslisten erzeugt "
           u"für denselben Zeitraum die übrigen."_s.arg(made);
}

// Where the run can be cut: the first call of every step in the client
// database's files (a run of calls of one kind on one file), and in the
// workstations' lock registry its first call of each kind and eight spread
// over its many writes, which repeat one pattern.
QList<long> dailyListSteps(const QList<killpoint::Call>& calls) {
    QList<long> points;
    QList<long> registry;
    QSet<QString> registryKinds;
    const killpoint::Call* last = nullptr;
    for (const killpoint::Call& call : calls) {
        if (call.path.contains(u"/Netdir/"_s)) {
            registry.append(call.number);
            if (!registryKinds.contains(call.kind)) {
                registryKinds.insert(call.kind);
                points.append(call.number);
            }
            continue;
        }
        if (!last || call.kind != last->kind || call.path != last->path)
            points.append(call.number);
        last = &call;
    }
    for (int i = 1; i <= 8 && registry.size() > 8; ++i)
        points.append(registry.at(i * (registry.size() - 1) / 9));
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

TEST_F(DailyListKill, AKilledRunStartedAndRepeatedLeavesWhatAWholeRunLeaves) {
    const QString clean = m_dir + u"/clean"_s;
    testsupport::copyTree(golden(), clean);
    const QString log = m_dir + u"/calls.log"_s;
    ASSERT_FALSE(runChild(clean, u"run"_s, 0, log));
    const QStringList whole = stateOf(clean);
    ASSERT_EQ(listsIn(clean), 4) << whole.join(u'\n').toStdString();
    // February 2026, the month before the firm's first lists.
    ASSERT_EQ(carryMonthIn(clean), u"Fortschreibung|314"_s);
    const QList<killpoint::Call> calls = killpoint::ReadLog(log);
    const QList<long> points = dailyListSteps(calls);
    ASSERT_GT(points.size(), 8);
    std::fprintf(stderr, "%lld kill points\n", qlonglong(points.size()));

    int told = 0;
    for (const long point : points) {
        SCOPED_TRACE(u"killed at call %1"_s.arg(point).toStdString());
        const QString trial = m_dir + u"/trial"_s;
        testsupport::copyTree(golden(), trial);
        // How often the registry is written varies a little with timing:
        // a point among its writes may lie beyond this run.
        const bool killed = runChild(trial, u"run"_s, point);
        if (!calls.at(point - 1).path.contains(u"/Netdir/"_s)) {
            EXPECT_TRUE(killed);
        }
        ASSERT_FALSE(runChild(trial, u"start"_s));
        // The lists made before the kill stand with their carry month.
        const int made = listsIn(trial);
        if (made > 0) {
            EXPECT_EQ(carryMonthIn(trial), u"Fortschreibung|314"_s);
        }
        // The start names a run cut off between lists with the lists it
        // made (a kill before its note or after the last list may leave
        // nothing to tell).
        const QString message = startMessage();
        if (made > 0 && made < 4) {
            EXPECT_EQ(message, cutOffText(made));
        } else if (!message.isEmpty()) {
            EXPECT_EQ(message, cutOffText(made));
        }
        told += message.isEmpty() ? 0 : 1;
        EXPECT_TRUE(QDir(trial + u"/win"_s).entryList({u"LAUF-*"_s}, QDir::Files).isEmpty());
        ASSERT_FALSE(runChild(trial, u"run"_s));
        EXPECT_EQ(stateOf(trial), whole);
        if (HasFailure())
            break;
    }
    EXPECT_GT(told, 2) << "most kills fall inside the run's note";
}

// Lists that a run cut off in an earlier version left without the carry
// month: the repeat makes no list, and settles the month all the same.
TEST_F(DailyListKill, ARepeatSettlesTheMonthOfListsLeftWithoutIt) {
    presenter.answers = QList<bool>(10, true);
    ranges = {{kKillFrom, kKillTo}};
    ASSERT_EQ(CreateDailyLists(*dm, kToday, shownDay, hooks), 4);
    setCompanyField(u"F_FixtermUpdateMonth"_s, QVariant());
    ranges = {{kKillFrom, kKillTo}};
    EXPECT_EQ(CreateDailyLists(*dm, kToday, shownDay, hooks), 0);
    EXPECT_EQ(shared(dm->TabFirmen()).field(u"F_FixtermUpdateMonth"_s).asIntegerOr(0), 314);
}

} // namespace
} // namespace operationstest
