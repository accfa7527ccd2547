/*
 * Tests the daily-list run end to end against a test database. A fixture seeds staff, objects,
 * plan tours, stops and object activities. Each test then runs the generation over a date range
 * and checks the rows written to TglTour, TglObj, TglTaet and Tglfunc, the texts shown through the
 * presenter and the form's events. Other tests cover reruns, a failure midway through a run, key
 * allocation shared with another workstation, table locks, the backup before a run and the choice
 * of range. The `expected` member is the outcome of a full run over kFrom to kTo, and several
 * tests compare against it.
 */
#include "commercial/scheduling/terminvorschau.h"
#include "core/data/dbhelpers.h"
#include "dailylistfixture.h"
#include "datasafety/automaticbackupscope.h"
#include "operations/dailylistprintdata.h"
#include "operations/dailylistwriter.h"
#include "operations/monthtour.h"

using Kind = MessagePresenter::Kind;

namespace operationstest {
namespace {

// Monday 2 March 2026: the first day of every full run here.
const QDate kFrom(2026, 3, 2);
// Sunday 15 March, so a run from kFrom covers exactly two weeks of fourteen days.
const QDate kTo(2026, 3, 15);
constexpr int kWeekly = 1, kTwoWeeks = 2;

// Tour 1 runs on Mondays (next date two weeks back) with the active object
// 10, the inactive 11 and 12 without activities; tour 2 has no weekday and
// runs on Thursday 5 March with objects 13 and 10; tour 3 has no objects and
// tour 4 is of another kind.
class DailyListRun : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        // With the switch ticked, each run backs up without asking, so these tests need no answer
        // to a backup question.
        setCompanyField(QStringLiteral("F_AutosichernTglErstell"), true);
        addStaff(3, QStringLiteral("Meier"), QStringLiteral("MEIER"));
        addActiveObject(10, 100, QStringLiteral("Haus A"));
        addInactiveObject(11);
        addActiveObject(12, 100, QStringLiteral("Haus B"));
        addActiveObject(13, 101, QStringLiteral("Haus C"));
        // Arguments are tour number, weekday (0 for none), next date and pattern, plus a kind for
        // tour 4; 16 February lies exactly two weeks before kFrom.
        addPlanTour(1, 1, QDate(2026, 2, 16), QStringLiteral("AB"));
        addPlanTour(2, 0, QDate(2026, 3, 5), QStringLiteral("*"));
        addPlanTour(3, 2, QDate(2026, 3, 3), QStringLiteral("*"));
        // Tour 4 is also due on 2 March, but it is of another kind, so `expected` holds no list
        // for it.
        addPlanTour(4, 1, QDate(2026, 3, 2), QStringLiteral("*"), 1);
        // Only this stop carries times; the first TglObj row must show them as A_VonUhr and
        // A_BisUhr.
        addStop(1, 1, 10, QTime(8, 0), QTime(9, 30));
        // Object 11 is inactive, so this stop yields no row even though activity 6 belongs to
        // object 11.
        addStop(2, 1, 11);
        // Object 12 is active but has no activities, so this stop gives no TglObj row either; that
        // leaves four object rows in a full run.
        addStop(3, 1, 12);
        addStop(4, 2, 13);
        addStop(5, 2, 10);
        addStop(6, 4, 10);
        for (int nr = 1; nr <= 6; ++nr)
            addTaetigkeit(nr, QStringLiteral("Arbeit %1").arg(nr));
        // As `expected` shows, activity 2 (every two weeks) appears only on 2 March. Activity 4
        // (service "G") appears only on tour 2 with pattern "*", never on tour 1 with pattern
        // "AB".
        addObjTaet(1, 10, 1, kWeekly, kFrom);
        addObjTaet(2, 10, 2, kTwoWeeks, kFrom);
        // Activity 3 carries a function of type 2 with a parameter, so each list that holds it
        // also gets a Tglfunc row.
        addObjTaet(3, 10, 3, kWeekly, kFrom, QString(), 2, QStringLiteral("Schlüssel holen"));
        addObjTaet(4, 10, 4, kWeekly, kFrom, QStringLiteral("G"));
        // Activities 5 and 7 have no start date; the run stores one for them (see startDate
        // checks).
        addObjTaet(5, 10, 5, kWeekly, QDate());
        addObjTaet(6, 11, 1, kWeekly, kFrom);
        addObjTaet(7, 13, 6, kWeekly, QDate());
    }
    // Writes one TourObj row that binds an object to a tour; times left invalid are stored as NULL
    // through orNull.
    void addStop(int id, int tourNr, int objektNr, const QTime& von = {}, const QTime& bis = {}) {
        addRow(QStringLiteral("TourObj.db"), {{QStringLiteral("T_TourID"), id},
                                              {QStringLiteral("TO_TourNr"), tourNr},
                                              {QStringLiteral("TO_Objekt"), objektNr},
                                              {QStringLiteral("TO_VonUhr"), orNull(von)},
                                              {QStringLiteral("TO_BisUhr"), orNull(bis)}});
    }
    // An invalid QTime becomes a null QVariant, so the column stays empty instead of holding an
    // invalid time.
    static QVariant orNull(const QTime& t) { return t.isValid() ? QVariant(t) : QVariant(); }
    // Installs a SQLite trigger that aborts any TglTaet insert with the given A_TOTID. The run
    // then fails as a DbError. The trigger name is fixed, so only one can exist until it is
    // dropped.
    void failOnActivityKey(int key) {
        table::aliases::database(datatest::kDb)
            ->execSql(QStringLiteral("CREATE TRIGGER test_fail BEFORE INSERT ON TglTaet WHEN "
                                     "NEW.A_TOTID = %1 BEGIN SELECT RAISE(ABORT, "
                                     "'Testfehler'); END")
                          .arg(key));
    }

    // One line per list, in creation order: tour number, day, then object/activity pairs. Tour 1
    // gets 2 and 9 March and tour 2 gets 5 March; 9 March no longer holds the two-weekly 10/2.
    const QStringList expected{
        QStringLiteral("1 02.03.: 10/1(0,0) 10/2(0,0) 10/3(0,0) 10/5(0,0)"),
        QStringLiteral("2 05.03.: 13/6(0,0) 10/1(0,0) 10/3(0,0) 10/4(0,0) 10/5(0,0)"),
        QStringLiteral("1 09.03.: 10/1(0,0) 10/3(0,0) 10/5(0,0)"),
    };
};

TEST_F(DailyListRun, ToursGetTheirListsOnTheirDaysWithTheDueActivities) {
    // run returns the number of lists it created.
    EXPECT_EQ(run(kFrom, kTo), 3);
    EXPECT_EQ(lists(), expected);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 3 Tageslisten erzeugt")});

    const QList<QVariantMap> tours = rows(QStringLiteral("TglTour.DB"));
    // tours[0] is tour 1's list for 2 March; staff number, staff name and pattern come from the
    // plan tour.
    EXPECT_EQ(tours[0].value("A_PersNr").toInt(), 3);
    EXPECT_EQ(tours[0].value("A_PersName").toString(), QStringLiteral("MEIER"));
    EXPECT_EQ(tours[0].value("A_Bezeichnung").toString(), QStringLiteral("Tour 1"));
    EXPECT_EQ(tours[0].value("A_Pattern").toString(), QStringLiteral("AB"));

    const QList<QVariantMap> objects = rows(QStringLiteral("TglObj.DB"));
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[0].value("A_ObjektNr").toInt(), 10);
    EXPECT_EQ(objects[0].value("A_ObjektBez").toString(), QStringLiteral("Haus A"));
    EXPECT_EQ(objects[0].value("A_Kunde").toInt(), 100);
    EXPECT_EQ(objects[0].value("A_VonUhr").toTime(), QTime(8, 0));
    EXPECT_EQ(objects[0].value("A_BisUhr").toTime(), QTime(9, 30));
    // On Thursday's list object 13 follows object 10 of Monday's list, because stop 4 comes before
    // stop 5 on tour 2.
    EXPECT_EQ(objects[1].value("A_ObjektNr").toInt(), 13);

    const QVariantMap first = rows(QStringLiteral("TglTaet.DB")).first();
    EXPECT_EQ(first.value("A_ZusatzText").toString(), QStringLiteral("Arbeit 1"));
    EXPECT_EQ(first.value("A_TourText").toString(), QStringLiteral("Arbeit 1 Tour"));
    EXPECT_EQ(first.value("A_KontrollText").toString(), QStringLiteral("Arbeit 1 Kontr"));
    EXPECT_EQ(first.value("A_ServiceID").toString(), QStringLiteral("*"));
    EXPECT_EQ(first.value("A_State").toInt(), 0);

    const QList<QVariantMap> functions = rows(QStringLiteral("Tglfunc.db"));
    // One function row per list holding activity 3 (2, 5 and 9 March); index 1 is Thursday's row
    // from tour 2.
    ASSERT_EQ(functions.size(), 3);
    EXPECT_EQ(functions[1].value("FL_Date").toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(functions[1].value("FL_TourNr").toInt(), 2);
    EXPECT_EQ(functions[1].value("FL_ObjNr").toInt(), 10);
    EXPECT_EQ(functions[1].value("FL_TaetigNr").toInt(), 3);
    EXPECT_EQ(functions[1].value("FL_Type").toInt(), 2);
    EXPECT_EQ(functions[1].value("FL_Param").toString(), QStringLiteral("Schlüssel holen"));
    EXPECT_FALSE(functions[1].value("FL_Included").toBool());

    // Activities without start date start on the first day that tested them.
    EXPECT_EQ(startDate(5), kFrom);
    // Object 13 is only on tour 2, so activity 7 is first tested on Thursday 5 March.
    EXPECT_EQ(startDate(7), QDate(2026, 3, 5));
}

// Tour 5 runs on Tuesdays; its only activity, every two weeks from 10
// March, is not due in the week of 3 March. That Tuesday gets no list: none
// is counted, printed or shown in the month, and 10 March gets its list.
TEST_F(DailyListRun, ATourWithNothingDueGetsNoList) {
    addActiveObject(14, 101, QStringLiteral("Haus D"));
    // Tour 5 runs on Tuesdays from 3 March and stops at the new object 14 only.
    addPlanTour(5, 2, QDate(2026, 3, 3), QStringLiteral("*"));
    addStop(7, 5, 14);
    addObjTaet(8, 14, 6, kTwoWeeks, QDate(2026, 3, 10));

    // The three lists of `expected` plus tour 5's list on 10 March.
    EXPECT_EQ(run(kFrom, kTo), 4);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 4 Tageslisten erzeugt")});
    QStringList withTour5 = expected;
    withTour5.append(QStringLiteral("5 10.03.: 14/6(0,0)"));
    EXPECT_EQ(lists(), withTour5);
    EXPECT_EQ(count(QStringLiteral("TglTour.DB")), 4);
    EXPECT_EQ(states.mid(0, 2), (QStringList{QStringLiteral("Tageslisten-Erstellung:    0    0"),
                                             QStringLiteral("Tageslisten-Erstellung:    1    4")}));

    QStringList printed;
    // Print heads over the range show no entry for 3 March either.
    for (const DailyListHead& h : DailyListsInRange({kFrom, kTo}))
        printed << h.dateText + u' ' + h.tourNrText;
    EXPECT_EQ(printed,
              (QStringList{QStringLiteral("02.03.2026 1"), QStringLiteral("05.03.2026 2"),
                           QStringLiteral("09.03.2026 1"), QStringLiteral("10.03.2026 5")}));

    MonthTourModel month;
    // Month days are indexed by day of the month, so days[3] is 3 March and days[10] is 10 March.
    month.setMonth(2026, 3, kToday);
    month.buildTourList();
    const auto tour5 = std::find_if(month.tours().cbegin(), month.tours().cend(),
                                    [](const MonthEntry& e) { return e.nr == 5; });
    ASSERT_NE(tour5, month.tours().cend());
    EXPECT_EQ(tour5->days[3], 0) << "no list on 3 March";
    EXPECT_EQ(tour5->days[10], 1);

    // A later run over the same days makes no list for that Tuesday either.
    presenter.boxes.clear();
    // The rerun meets four existing lists and warns; the yes answer lets it go on, and it still
    // makes nothing.
    presenter.answers = {true};
    EXPECT_EQ(run(kFrom, kTo), 0);
    EXPECT_EQ(count(QStringLiteral("TglTour.DB")), 4);
}

TEST_F(DailyListRun, TheFormFollowsTheRunAndGetsItsDayBack) {
    run(kFrom, kTo);
    EXPECT_EQ(events, (QStringList{QStringLiteral("running"), QStringLiteral("stopped")}));
    // Fourteen days of the range are shown in turn, then the form's own day is restored as the
    // fifteenth entry.
    ASSERT_EQ(shownDays.size(), 15);
    EXPECT_EQ(shownDays.first(), kFrom);
    EXPECT_EQ(shownDays[13], kTo);
    EXPECT_EQ(shownDays.last(), shownDay);
    EXPECT_EQ(states.mid(0, 2), (QStringList{QStringLiteral("Tageslisten-Erstellung:    0    0"),
                                             QStringLiteral("Tageslisten-Erstellung:    1    4")}));
}

// A monthly activity whose first date is today, a Saturday, on a Tuesday
// tour: the Tuesday of this week is past, next Tuesday's week holds no date
// of it, so its first list comes a month later. The object form names that
// day beforehand: the day the run then makes the list for.
TEST_F(Generation, AMonthlyActivityFromASaturdayIsListedOnTheDayTheObjectFormNames) {
    // 12 December 2026 is a Saturday; tour 1 runs on Tuesdays, next on 15 December.
    const QDate saturday(2026, 12, 12);
    constexpr int kMonthly = 8;
    setCompanyField(QStringLiteral("F_AutosichernTglErstell"), true);
    addStaff(3, QStringLiteral("Meier"), QStringLiteral("MEIER"));
    addActiveObject(10, 100, QStringLiteral("Haus A"));
    addPlanTour(1, 2, QDate(2026, 12, 15), QStringLiteral("*"));
    addRow(QStringLiteral("TourObj.db"), {{QStringLiteral("T_TourID"), 1},
                                          {QStringLiteral("TO_TourNr"), 1},
                                          {QStringLiteral("TO_Objekt"), 10}});
    addTaetigkeit(1, QStringLiteral("Treppenhaus"));
    addObjTaet(1, 10, 1, kMonthly, saturday);
    // NextPlannedActivityDay works on *dm; these checks make sure the object and object-activity
    // tables stand on object 10 and its row 1 first.
    ASSERT_TRUE(shared(dm->TabObjekt()).locate({QStringLiteral("O_Nr")}, {10}));
    ASSERT_EQ(FieldInt(shared(dm->TabObjTaetig()), QStringLiteral("TS_ID")), 1);

    // The Tuesday of 8 December is past, and the week of 15 December holds no date of the monthly
    // activity. The named day is therefore Tuesday 12 January 2027.
    const QDate named = NextPlannedActivityDay(*dm, saturday);
    EXPECT_EQ(named, QDate(2027, 1, 12));

    // The hooks hand out a range of more than a month, so the range question is asked and answered
    // yes.
    ranges.append({saturday, QDate(2027, 1, 31)});
    presenter.answers = {true}; // more than a month
    CreateDailyLists(*dm, saturday, saturday, hooks);
    QDate firstListed;
    // Finds the earliest list date that holds activity 1, matching TglTaet rows to their TglTour
    // rows by A_TourID.
    for (const QVariantMap& tour : rows(QStringLiteral("TglTour.DB")))
        for (const QVariantMap& a : rows(QStringLiteral("TglTaet.DB")))
            if (a.value("A_TourID") == tour.value("A_TourID") && a.value("A_TaetigNr") == 1 &&
                (!firstListed.isValid() || tour.value("A_Date").toDate() < firstListed))
                firstListed = tour.value("A_Date").toDate();
    EXPECT_EQ(firstListed, named);

    // Without a tour of the object nothing will list it: no day is named.
    table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("TourObj.db"));
    EXPECT_FALSE(NextPlannedActivityDay(*dm, saturday).isValid());
}

TEST_F(DailyListRun, ASecondRunWarnsWithTheCountAndAddsNothing) {
    run(kFrom, kTo);
    const QStringList before = lists();
    presenter.boxes.clear();
    presenter.answers = {true};
    // The run finds the three lists of the first run, warns with that count, is told to go on and
    // adds nothing.
    EXPECT_EQ(run(kFrom, kTo), 0);
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(presenter.texts(Kind::Warning),
              QStringList{QStringLiteral(
                  "Es sind bereits 3 Tageslisten im ausgewählten Zeitraum vorhanden.\r\r"
                  "Beachten Sie bitte, dass existierende Tageslisten NICHT überschrieben "
                  "werden.\rSie müssen neu zu erstellende Tageslisten zuerst manuell löschen!")});
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 0 Tageslisten erzeugt")});

    // Cancel ends the run before it starts.
    presenter.boxes.clear();
    events.clear();
    EXPECT_EQ(run(kFrom, kTo), 0);
    EXPECT_EQ(presenter.texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(DailyListRun, AListWithoutGeneratedRowsIsCompletedAndAManualRowsBacklogRises) {
    // A list for tour 1 on 2 March, holding only the manual activity row 70.
    addDailyTour(50, 1, kFrom);
    addDailyObject(60, 50, 10);
    addActivity(70, 50, 10, 1, 1);
    // A function row already present for activity 3 on that day and tour.
    addRow(QStringLiteral("Tglfunc.db"), {{QStringLiteral("FL_ID"), 5},
                                          {QStringLiteral("FL_Date"), kFrom},
                                          {QStringLiteral("FL_TourNr"), 1},
                                          {QStringLiteral("FL_ObjNr"), 10},
                                          {QStringLiteral("FL_TaetigNr"), 3},
                                          {QStringLiteral("FL_Type"), 2}});
    // A list with only manual rows is not counted as generated.
    EXPECT_EQ(CountGeneratedDailyLists(kFrom, kTo), 0);
    EXPECT_EQ(run(kFrom, kTo), 3);
    QStringList completed = expected;
    // The manual row for 10/1 shows (1,1); the run adds the missing generated rows to the existing
    // list.
    completed[0] = QStringLiteral("1 02.03.: 10/1(1,1) 10/2(0,0) 10/3(0,0) 10/5(0,0)");
    EXPECT_EQ(lists(), completed);
    EXPECT_EQ(count(QStringLiteral("TglObj.DB")), 4);
    // The function already on the completed list is not written again.
    EXPECT_EQ(count(QStringLiteral("Tglfunc.db")), 3);
    EXPECT_EQ(CountGeneratedDailyLists(kFrom, kTo), 3);
    // After the run, list 50 holds rows the run generated.
    EXPECT_TRUE(HasAutomaticRows(50));
}

TEST_F(DailyListRun, AFailureInsideATourLeavesThatTourAbsentAndARerunCompletesIt) {
    // Keys 1 to 4 go to Monday's list; the second row of Thursday's fails.
    failOnActivityKey(6);
    EXPECT_THROW(run(kFrom, kTo), DbError);
    // Only Monday's list survives; the failed tour's rows are all gone.
    EXPECT_EQ(lists(), QStringList{expected[0]});
    EXPECT_EQ(count(QStringLiteral("TglObj.DB")), 1);
    EXPECT_EQ(count(QStringLiteral("Tglfunc.db")), 1);
    // The start date stored while writing Monday's list stays, while activity 7's, due with
    // Thursday's failed list, is not kept.
    EXPECT_EQ(startDate(5), kFrom);
    EXPECT_FALSE(startDate(7).isValid());
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurde 1 Tagesliste erzeugt")});
    // Even after the throw, the form gets its stopped event and its shown day back, and every list
    // table can be locked again elsewhere.
    EXPECT_EQ(events, (QStringList{QStringLiteral("running"), QStringLiteral("stopped")}));
    EXPECT_EQ(shownDays.last(), shownDay);
    OtherWorkstation other;
    EXPECT_TRUE(other.canLockActivities());
    for (const char* file : {"TglTour.DB", "TglObj.DB", "Tglfunc.db"})
        EXPECT_TRUE(other.canLock(QString::fromLatin1(file))) << file;

    table::aliases::database(datatest::kDb)->execSql(QStringLiteral("DROP TRIGGER test_fail"));
    presenter.answers = {true};
    // With the trigger gone, the rerun writes the two lists still missing and stores activity 7's
    // start date.
    EXPECT_EQ(run(kFrom, kTo), 2);
    EXPECT_EQ(lists(), expected);
    EXPECT_EQ(startDate(7), QDate(2026, 3, 5));
}

// The rows a run writes count on past every key their tables handed out: a
// row deleted since keeps its key, and so does a row another workstation
// began and has not stored yet.
TEST_F(DailyListRun, ItsRowsNeverTakeAKeyHandedOutBefore) {
    auto db = table::aliases::database(datatest::kDb);
    // Reserves keys in TglTaet as another workstation that begun a row would; the run's keys must
    // lie above it.
    const int begun = db->takeKeys(QStringLiteral("TglTaet.DB"));
    // Key 7 is handed out and its row deleted again; the run must not reuse it.
    db->execSql(QStringLiteral("INSERT INTO TglObj(A_TOID) VALUES(7)"));
    db->execSql(QStringLiteral("DELETE FROM TglObj WHERE A_TOID = 7"));
    EXPECT_EQ(run(kFrom, kTo), 3);
    EXPECT_EQ(lists(), expected);
    EXPECT_GT(db->selectValue(QStringLiteral("SELECT min(A_TOTID) FROM TglTaet")).toInt(), begun);
    EXPECT_GT(db->selectValue(QStringLiteral("SELECT min(A_TOID) FROM TglObj")).toInt(), 7);
    // What the run handed out stays given after its rows went.
    const int last = db->selectValue(QStringLiteral("SELECT max(A_TOTID) FROM TglTaet")).toInt();
    db->execSql(QStringLiteral("DELETE FROM TglTaet"));
    // Deleting every row does not free keys: the next reservation continues right after the run's
    // highest key.
    EXPECT_EQ(db->takeKeys(QStringLiteral("TglTaet.DB")), last + 1);
}

// Rows another workstation stores while the run goes on keep their keys:
// the lists after them count on past them.
TEST_F(DailyListRun, RowsStoredElsewhereDuringTheRunKeepTheirKeys) {
    OtherWorkstation other;
    bool stored = false;
    // Called at each progress state. Once the first TglTaet row exists, the other workstation
    // stores one row with key max+1 in each table, under tour 900, and does this only once.
    onState = [&] {
        if (stored || count(QStringLiteral("TglTaet.DB")) == 0)
            return;
        for (const auto& [table, key] : {std::pair{"TglObj", "A_TOID"}, {"TglTaet", "A_TOTID"}})
            other.db->execSql(QStringLiteral("INSERT INTO %1(%2, A_TourID) SELECT max(%2) + 1, "
                                             "900 FROM %1")
                                  .arg(QString::fromLatin1(table), QString::fromLatin1(key)));
        stored = true;
    };
    EXPECT_EQ(run(kFrom, kTo), 3);
    ASSERT_TRUE(stored);
    EXPECT_EQ(lists(), expected);
    auto db = table::aliases::database(datatest::kDb);
    for (const auto& [table, key] : {std::pair{"TglObj", "A_TOID"}, {"TglTaet", "A_TOTID"}}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table), k = QString::fromLatin1(key);
        EXPECT_EQ(
            db->selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE A_TourID = 900").arg(t)),
            1);
        // count(DISTINCT key) minus count(*) is zero only if no key appears twice.
        EXPECT_EQ(db->selectValue(
                      QStringLiteral("SELECT count(DISTINCT %2) - count(*) FROM %1").arg(t, k)),
                  0);
    }
}

TEST_F(DailyListRun, TheListsAreLockedForTheRunAndRefusedWhileAnotherHoldsThem) {
    OtherWorkstation other;
    const QStringList others{QStringLiteral("TglTour.DB"), QStringLiteral("TglObj.DB"),
                             QStringLiteral("Tglfunc.db")};
    // Collects whether the other workstation could lock the activity table and each of the three
    // other list tables.
    const auto lockable = [&] {
        QList<bool> free{other.canLockActivities()};
        for (const QString& file : others)
            free.append(other.canLock(file));
        return free;
    };
    QList<bool> whileRunning, atClosingMessage;
    onState = [&] { whileRunning.append(lockable()); };
    {
        // The closing message waits for the user: the run has let go by then.
        frametest::ObservingPresenter watch(presenter,
                                            [&](MessagePresenter::Kind kind, const QString&) {
                                                if (kind == MessagePresenter::Kind::Info)
                                                    atClosingMessage.append(lockable());
                                            });
        run(kFrom, kTo);
    }
    ASSERT_FALSE(whileRunning.isEmpty());
    // While the run goes on, none of the four tables can be locked elsewhere.
    EXPECT_FALSE(whileRunning.contains(true));
    ASSERT_FALSE(atClosingMessage.isEmpty());
    // By the time the closing Info message is shown, all four are free again.
    EXPECT_FALSE(atClosingMessage.contains(false));
    EXPECT_FALSE(lockable().contains(false));

    // The other workstation now holds the activity table, so the next run must refuse to start.
    other.activities->lockTable();
    // Emptying TglTour keeps the existing-lists warning away, and a count of zero afterwards shows
    // nothing was written.
    table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("TglTour.DB"));
    events.clear();
    presenter.boxes.clear();
    try {
        run(kFrom, kTo);
        ADD_FAILURE() << "the run went on";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("An einem anderen Arbeitsplatz werden gerade Tageslisten erzeugt")));
    }
    EXPECT_EQ(count(QStringLiteral("TglTour.DB")), 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
    other.activities->unlockTable();
}

// A list table another workstation is editing in stays its own: the run
// does not hold it for itself and still writes every list.
TEST_F(DailyListRun, AListTableEditedAtAnotherWorkstationIsNotHeldAndTheRunStillWrites) {
    auto db = table::aliases::database(datatest::kDb);
    // Row 900 gives the other workstation a TglObj record to hold in edit.
    db->execSql(
        QStringLiteral("INSERT INTO TglObj(A_TOID, A_TourID, A_ObjektNr) VALUES(900, 900, 10)"));
    OtherWorkstation other;
    table::Table objects(other.db, QStringLiteral("TglObj.DB"));
    objects.open();
    objects.first();
    objects.edit();
    QList<std::pair<bool, bool>> held; // tours, objects
    // At each progress state, records whether this session holds the TglTour and TglObj table
    // locks.
    onState = [&] {
        held.append({db->session()->holdsTableLock(db->lockKey(), QStringLiteral("TglTour")),
                     db->session()->holdsTableLock(db->lockKey(), QStringLiteral("TglObj"))});
    };
    EXPECT_EQ(run(kFrom, kTo), 3);
    EXPECT_EQ(lists(), expected);
    ASSERT_FALSE(held.isEmpty());
    for (const auto& [tours, objectRows] : held) {
        EXPECT_TRUE(tours);
        // The run never takes the TglObj lock while another workstation edits in it.
        EXPECT_FALSE(objectRows);
    }
    // Ends the other workstation's edit so its record lock goes.
    objects.cancel();
}

// Ticked, the switch backs up without a question, as before the control
// reports; unticked or never set, the user is asked.
TEST_F(DailyListRun, TheTickedSwitchBacksUpWithoutAskingOtherwiseTheUserIsAsked) {
    // flag is the company switch, answers the replies given, and questions and backups the counts
    // expected.
    struct Case {
        QVariant flag;
        QList<bool> answers;
        int questions;
        int backups;
    };
    // A null or false switch asks once and backs up only on yes; true backs up without a question.
    const Case cases[] = {{QVariant(), {true}, 1, 1},
                          {QVariant(), {false}, 1, 0},
                          {false, {true}, 1, 1},
                          {false, {false}, 1, 0},
                          {true, {}, 0, 1}};
    for (const Case& c : cases) {
        setCompanyField(QStringLiteral("F_AutosichernTglErstell"), c.flag);
        presenter.boxes.clear();
        presenter.answers = c.answers;
        backups.clear();
        // A one-day run is enough to reach the backup step.
        run(kTo, kTo);
        EXPECT_EQ(presenter.texts(Kind::Question).size(), c.questions)
            << c.flag.toString().toStdString();
        EXPECT_EQ(backups.size(), c.backups);
    }
    setCompanyField(QStringLiteral("F_AutosichernTglErstell"), QVariant());
    presenter.answers = {true};
    backups.clear();
    run(kTo, kTo);
    EXPECT_EQ(backups, QStringList{QStringLiteral(
                           "Autosicherung vor Tageslisten-Erstellung für den 04.03.2026")});
}

// A backup that was begun and not written, cancelled or failed, stops the
// run it was to protect: no daily list is made, and the user is told why.
TEST_F(DailyListRun, ABackupNotWrittenStopsTheRun) {
    // Both backup results stop the run before it writes or tells the form anything, each with one
    // error box.
    for (const int result : {1, 2}) {
        AutoBackupServiceRegistry().result = [result] { return result; };
        presenter.boxes.clear();
        EXPECT_EQ(run(kTo, kTo), 0);
        EXPECT_EQ(count(QStringLiteral("TglTour.DB")), 0) << result;
        EXPECT_TRUE(events.isEmpty());
        const QStringList errors = presenter.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().endsWith(QStringLiteral("\rOhne sie wird die Arbeit nicht "
                                                           "ausgeführt.")))
            << errors.first().toStdString();
    }
    // Result 0, a written backup, lets the run go on.
    AutoBackupServiceRegistry().result = [] { return 0; };
    run(kFrom, kTo);
    EXPECT_GT(count(QStringLiteral("TglTour.DB")), 0) << "written, the backup lets the run go on";
}

TEST_F(Generation, TheRangeIsProposedCheckedAndLongOnesConfirmed) {
    QDate from, to;
    // The first range starts before today and is refused with an error; the second ends before it
    // starts. The third is taken, and each time the same range is proposed again.
    ranges = {{QDate(2026, 3, 1), QDate(2026, 3, 5)},
              {QDate(2026, 3, 10), QDate(2026, 3, 5)},
              {kToday, QDate(2026, 4, 1)}};
    EXPECT_TRUE(ChooseDailyListRange(kToday, hooks, from, to));
    EXPECT_EQ(to, QDate(2026, 4, 1));
    ASSERT_EQ(proposals.size(), 3);
    for (const auto& proposal : proposals)
        EXPECT_EQ(proposal, std::make_pair(kToday, QDate(2026, 4, 1)));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Sie können keine Tageslisten für Zeiträume vor dem\r "
                                         "aktuellen Tagesdatum erstellen!")});
    // A range up to 1 April is accepted without the long-range question.
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());

    for (bool yes : {false, true}) {
        presenter.boxes.clear();
        presenter.answers = {yes};
        // One day longer, to 2 April, asks to confirm 32 days, and the answer decides the result.
        ranges = {{kToday, QDate(2026, 4, 2)}};
        EXPECT_EQ(ChooseDailyListRange(kToday, hooks, from, to), yes);
        EXPECT_EQ(
            presenter.texts(Kind::Question),
            QStringList{QStringLiteral("Möchten Sie wirklich für 32 Tage Tageslisten erstellen?")});
    }

    proposals.clear();
    // With no ranges left in the hooks, the choice fails. The proposal then runs from the given
    // day, 31 January, to 27 February, 28 days.
    EXPECT_FALSE(ChooseDailyListRange(QDate(2026, 1, 31), hooks, from, to));
    EXPECT_EQ(proposals,
              (QList<std::pair<QDate, QDate>>{{QDate(2026, 1, 31), QDate(2026, 2, 27)}}));
}

} // namespace
// With the program's own backup accepted, the archive is written and the
// run writes the same lists as when the backup is declined.
class DailyListBackup : public DailyListRun, public ::testing::WithParamInterface<bool> {};

TEST_P(DailyListBackup, TheOfferedBackupLeavesTheSameData) {
    backuptest::AutomaticBackupScope backup;
    // With the switch unticked, the user is asked about the backup, and GetParam() is the first
    // answer.
    setCompanyField(QStringLiteral("F_AutosichernTglErstell"), false);
    presenter.answers = {GetParam(), false};
    EXPECT_EQ(run(kFrom, kTo), 3);
    EXPECT_EQ(lists(), expected);
    EXPECT_EQ(rows(QStringLiteral("TglObj.DB")).size(), 4);
    // Exactly one archive and one backup dialog when the backup is accepted, none otherwise.
    EXPECT_EQ(backup.archives().size(), GetParam() ? 1 : 0);
    EXPECT_EQ(backup.dialogs, GetParam() ? 1 : 0);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 3 Tageslisten erzeugt")});
}

// Runs the test once declining and once accepting the backup.
INSTANTIATE_TEST_SUITE_P(Answers, DailyListBackup, ::testing::Bool());

} // namespace operationstest
