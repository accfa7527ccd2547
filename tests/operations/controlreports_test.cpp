/*
 * Tests the control-report operations on top of the daily-list fixture. It covers building report
 * heads (BerKopf) and report lines (BerSatz) from the daily activity rows, completing open rows
 * one at a time, marking and printing reports, moving them into the AblageDB archive and deleting
 * them. The pure helpers ReportDateFor and ClassifyDailyRow are checked first against tables of
 * cases. The ControlReports fixture resets the report tables in both databases, seeds two report
 * intervals and offers builders for objects, tours, object rows and activity rows. The tests pick
 * the ids themselves so that the expectations can name single rows, then run CreateBerichte or
 * CompleteOpenActivity and read the result tables back.
 */
#include "core/data/dailylistfixture.h"
#include "operations/controlreports.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/values.h"

#include <QMap>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// One case for ReportDateFor: the pattern as UTF-8 bytes, the day it is applied to and the report
// date expected.
struct DateCase {
    const char* pattern;
    QDate date;
    QDate expected;
};

// Fourteen zeros and a star put the star at position 15, and the cases expect the next 15th on or
// after the date: 10 March gives 15 March, 20 March gives 15 April, 15 March stays itself and 20
// December wraps to 15 January.
TEST(ReportDate, FollowsTheMaskOrTheListOrTheMonthEnd) {
    const QString at15 = QString(14, u'0') + u'*';
    // A star at position 31 meets months without a 31st: 10 February 2023 gives 28 February, the
    // month end, while 30 April stays.
    const QString at31 = QString(30, u'0') + u'*';
    // The UTF-8 copies must outlive the cases array below, which holds only pointers into them.
    const QByteArray at15Utf8 = at15.toUtf8(), at31Utf8 = at31.toUtf8();
    // Without a star, as in "000000" or the empty pattern, the month end of the date is expected.
    // A list of day.month entries gives the first entry, in the order written, that is not before
    // the date, and wraps into the next year: "01.10;01.04;" from 15 February gives 1 October, not
    // 1 April. The entry 31.02, which no year has, falls back to the month end, 31 January.
    const DateCase cases[] = {
        {at15Utf8.constData(), QDate(2024, 3, 10), QDate(2024, 3, 15)},
        {at15Utf8.constData(), QDate(2024, 3, 20), QDate(2024, 4, 15)},
        {at15Utf8.constData(), QDate(2024, 3, 15), QDate(2024, 3, 15)},
        {at15Utf8.constData(), QDate(2024, 12, 20), QDate(2025, 1, 15)},
        {at31Utf8.constData(), QDate(2023, 2, 10), QDate(2023, 2, 28)},
        {at31Utf8.constData(), QDate(2023, 4, 30), QDate(2023, 4, 30)},
        {"000000", QDate(2024, 2, 10), QDate(2024, 2, 29)},
        {"", QDate(2024, 6, 3), QDate(2024, 6, 30)},
        {"01.01;01.04;01.07;01.10;", QDate(2024, 2, 15), QDate(2024, 4, 1)},
        {"01.01;01.04;01.07;01.10;", QDate(2024, 11, 15), QDate(2025, 1, 1)},
        {"01.01;01.07", QDate(2024, 3, 15), QDate(2024, 7, 1)},
        {"01.01;01.07", QDate(2024, 8, 15), QDate(2025, 1, 1)},
        {"01.10;01.04;", QDate(2024, 2, 15), QDate(2024, 10, 1)},
        {"31.02;", QDate(2024, 1, 15), QDate(2024, 1, 31)},
    };
    // The pattern and the date go into the failure message so that a failing case can be told
    // apart.
    for (const DateCase& c : cases)
        EXPECT_EQ(ReportDateFor(QString::fromUtf8(c.pattern), c.date), c.expected)
            << c.pattern << " " << c.date.toString(u"dd.MM.yyyy"_s).toStdString();
}

TEST(ReportDate, ClassifiesByStateAndMode) {
    // State 0 stays on the list, and states 1, 3, 5 and 6 are dropped whatever the mode.
    EXPECT_EQ(ClassifyDailyRow(0, 1, true), DailyRowUse::Stay);
    for (int state : {1, 3, 5, 6})
        EXPECT_EQ(ClassifyDailyRow(state, 1, true), DailyRowUse::Drop) << state;
    // State 4 in mode 1 and state 2 in mode 2 are counted into an existing line, while mode 3
    // gives the row a new line.
    EXPECT_EQ(ClassifyDailyRow(4, 1, true), DailyRowUse::Count);
    EXPECT_EQ(ClassifyDailyRow(2, 2, true), DailyRowUse::Count);
    EXPECT_EQ(ClassifyDailyRow(4, 3, true), DailyRowUse::NewLine);
    // With the third argument false, even state 4 in mode 1 gets a new line instead of being
    // counted.
    EXPECT_EQ(ClassifyDailyRow(4, 1, false), DailyRowUse::NewLine);
}

// Daily lists of objects with report settings, and empty report tables in
// both databases.
class ControlReports : public datatest::DailyLists {
protected:
    // The archive report tables are dropped, not emptied, so each test starts without them;
    // countIn reads a missing table as zero.
    void SetUp() override {
        DailyLists::SetUp();
        for (const char* file : {"BerKopf.db", "BerSatz.db", "ZahlIV.DB"})
            lumo().emptyTable(QString::fromLatin1(file));
        for (const char* file : {"BerKopf.db", "BerSatz.db"})
            if (ablage().exists(QString::fromLatin1(file)))
                ablage().dropTable(QString::fromLatin1(file));
        // Interval 1 has no pattern and so falls on the month end, and interval 2 is the quarter
        // list. The completion test's report date of 1 April for an object with interval 2 shows
        // that O_BerichtIntervall selects these rows.
        addRow(u"ZahlIV.DB"_s,
               {{u"ZI_ID"_s, 1}, {u"ZI_Text"_s, u"Monat"_s}, {u"ZI_Pattern"_s, QString()}});
        addRow(u"ZahlIV.DB"_s, {{u"ZI_ID"_s, 2},
                                {u"ZI_Text"_s, u"Quartal"_s},
                                {u"ZI_Pattern"_s, u"01.01;01.04;01.07;01.10;"_s}});
    }
    table::Database& lumo() { return *table::aliases::database(u"LumoDB"_s); }
    table::Database& ablage() { return *table::aliases::database(u"AblageDB"_s); }

    // O_Kunde is 500 + nr, apart from the daily object row's 900 + nr, so a test can see where a
    // line's customer came from: built lines carry 910 and completed ones 510.
    void addObject(int nr, int mode, int interval = 1) {
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                 {u"O_Nr"_s, nr},
                                 {u"O_Kunde"_s, 500 + nr},
                                 {u"O_Match"_s, u"Objekt %1"_s.arg(nr)},
                                 {u"O_BerichtModus"_s, mode},
                                 {u"O_BerichtIntervall"_s, interval},
                                 {u"O_Aktiv"_s, true}});
    }
    // A daily tour of tourNr on date with one object row for objektNr.
    void addList(int tourId, int tourNr, const QDate& date, int objektNr) {
        // Every tour gets person 7, which built lines copy into B_PersNr.
        addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, tourId},
                                 {u"A_TourNr"_s, tourNr},
                                 {u"A_Date"_s, date},
                                 {u"A_PersNr"_s, 7},
                                 {u"A_Bezeichnung"_s, u"Tour %1"_s.arg(tourNr)}});
        addObjectRow(tourId, objektNr);
    }
    void addObjectRow(int tourId, int objektNr) {
        // A_TOID is tourId * 100 + objektNr, unique while object numbers stay below 100: tour 1
        // with object 20 gives 120.
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, tourId * 100 + objektNr},
                                {u"A_TourID"_s, tourId},
                                {u"A_ObjektNr"_s, objektNr},
                                {u"A_Kunde"_s, 900 + objektNr}});
    }
    // Tour, object and row id are given separately, so a row can name an object the tour has no
    // object row for, or an object that does not exist. The "Treppe" text with the activity number
    // is read back from the built lines.
    void addRowOf(int id, int tourId, int objektNr, int taetigNr, int state, int termId = 0) {
        addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, id},
                                 {u"A_TourID"_s, tourId},
                                 {u"A_ObjNr"_s, objektNr},
                                 {u"A_TaetigNr"_s, taetigNr},
                                 {u"A_State"_s, state},
                                 {u"A_Rueckstand"_s, 1},
                                 {u"A_ZusatzText"_s, u"Treppe %1"_s.arg(taetigNr)},
                                 {u"A_TermID"_s, termId}});
    }
    QList<QVariantMap> heads() { return rows(u"BerKopf.db"_s); }
    QList<QVariantMap> lines() { return rows(u"BerSatz.db"_s); }
    // Returns 0 for a table that does not exist, which is how the archive starts after SetUp;
    // otherwise it counts through the table's physical name.
    int countIn(table::Database& db, const QString& file) {
        if (!db.exists(file))
            return 0;
        return db
            .selectValue(u"SELECT COUNT(*) FROM %1"_s.arg(
                table::quoted(table::physicalName(db.tableDef(file).name))))
            .toInt();
    }
    // Dates default to March 2026, so day(31) is the month end on which interval 1 prints.
    QDate day(int d, int m = 3) { return QDate(2026, m, d); }
    // Object 10 in the mode alone, activity 7 on a list a week in March with
    // the states in turn, built into fresh reports.
    void buildWeekly(int mode, const QList<int>& states) {
        // Emptying Objekte too lets each call set object 10 in a new mode without clashing with
        // the object of the previous call.
        for (const char* file : {"BerKopf.db", "BerSatz.db", "Objekte.DB"})
            lumo().emptyTable(QString::fromLatin1(file));
        addObject(10, mode);
        int tour = 0;
        for (int state : states) {
            ++tour;
            // Lists fall on 2, 9, 16 and 23 March, one week apart, and the tour id and the row id
            // both equal the case's position.
            addList(tour, 4, day(2 + 7 * (tour - 1)), 10);
            addRowOf(tour, tour, 10, 7, state);
        }
        // Every row must be taken; the callers only pass states 2 and 4.
        EXPECT_EQ(CreateBerichte(day(31)).taken, states.size());
    }
};

TEST_F(ControlReports, CountsModeOneAndAddsLinesInModeThree) {
    addObject(10, 1);
    addObject(20, 3);
    addList(1, 4, day(2), 10);
    addObjectRow(1, 20);
    addList(2, 4, day(9), 10);
    addObjectRow(2, 20);
    // Rows 1 and 3 are object 10's activity 7 on both tours, done and then skipped; rows 2 and 4
    // are object 20's, both done.
    addRowOf(1, 1, 10, 7, 4);
    addRowOf(2, 1, 20, 7, 4);
    addRowOf(3, 2, 10, 7, 2);
    addRowOf(4, 2, 20, 7, 4);
    QList<int> progress;
    // The callback receives the running count of rows taken, once per row.
    const ReportBuildResult r = CreateBerichte(day(20), [&](int n) { progress.append(n); });
    EXPECT_EQ(r.taken, 4);
    EXPECT_EQ(progress, (QList<int>{1, 2, 3, 4}));
    const auto h = heads();
    ASSERT_EQ(h.size(), 2);
    // Object 10 (summary): one line executed twice; object 20 (complete): two lines.
    EXPECT_EQ(h[0].value("B_ObjektNr").toInt(), 10);
    EXPECT_EQ(h[0].value("B_Positionen").toInt(), 1);
    // Built on 20 March with interval 1, the report prints at the month end, 31 March, and the
    // tour range spans the first and the last list date.
    EXPECT_EQ(h[0].value("B_DruckDatum").toDate(), day(31));
    EXPECT_EQ(h[0].value("B_TourFirst").toDate(), day(2));
    EXPECT_EQ(h[0].value("B_TourLast").toDate(), day(9));
    EXPECT_FALSE(h[0].value("B_Selected").toBool());
    EXPECT_EQ(h[1].value("B_Positionen").toInt(), 2);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].value("B_WieOft").toInt(), 2);
    // The customer comes from the daily object row (900 + 10), not from the object (510).
    EXPECT_EQ(l[0].value("B_Kunde").toInt(), 910);
    EXPECT_EQ(l[0].value("B_PersNr").toInt(), 7);
    EXPECT_EQ(l[0].value("B_ZusatzText").toString(), u"Treppe 7"_s);
    EXPECT_EQ(l[0].value("B_DruckTermin").toDate(), day(31));
    EXPECT_EQ(l[1].value("B_WieOft").toInt(), 1);
    // The third line is object 20's second row, from the list of 9 March.
    EXPECT_EQ(l[2].value("B_TourDatum").toDate(), day(9));
    // Every list emptied goes.
    EXPECT_EQ(count(u"TglTaet.DB"_s), 0);
    EXPECT_EQ(count(u"TglObj.DB"_s), 0);
    EXPECT_EQ(count(u"TglTour.DB"_s), 0);
}

// The executions of one activity in one period, in the order of their days:
// the summary line is done when any of them was, so a report that leaves
// skipped activities out still shows it.
TEST_F(ControlReports, ALineCountingADoneExecutionIsDoneWhicheverCameFirst) {
    struct Case {
        int mode;
        QList<int> states;
        int lineState;
    };
    // Mode 1 lines are done (4) whether the done execution came first or last; mode 2 with only
    // skipped executions keeps state 2.
    const Case cases[] = {
        {1, {2, 4, 4}, 4},
        {1, {4, 2}, 4},
        {2, {2, 2}, 2},
        {1, {4, 4}, 4},
    };
    for (const Case& c : cases) {
        buildWeekly(c.mode, c.states);
        const auto l = lines();
        ASSERT_EQ(l.size(), 1) << c.mode;
        EXPECT_EQ(l[0].value("B_State").toInt(), c.lineState) << c.mode << " " << c.states.size();
        // B_WieOft counts every execution, done or skipped, because all of them fall into the one
        // line.
        EXPECT_EQ(l[0].value("B_WieOft").toInt(), c.states.size());
        EXPECT_EQ(heads().value(0).value("B_Positionen").toInt(), 1);
    }
}

// The counted report's lines say how often the work was done: the done and
// the skipped executions of an activity are counted apart, whichever came
// first, and the immediate completion counts into the done line only.
TEST_F(ControlReports, TheCountedModeCountsDoneAndSkippedExecutionsApart) {
    struct Case {
        QList<int> states;
        int done, skipped;
    };
    const Case cases[] = {
        {{4, 2, 4, 4}, 3, 1},
        {{2, 4}, 1, 1},
        {{2, 2, 4}, 1, 2},
        {{4, 4}, 2, 0},
    };
    for (const Case& c : cases) {
        // The trace label packs the case into one number: four states with three done reads 43.
        SCOPED_TRACE(c.states.size() * 10 + c.done);
        buildWeekly(ModeCounted, c.states);
        QMap<int, int> countByState;
        for (const QVariantMap& line : lines())
            countByState[line.value("B_State").toInt()] += line.value("B_WieOft").toInt();
        // Summing B_WieOft per state gives 3 done and 1 skipped for {4, 2, 4, 4}, whatever the
        // order of the states.
        EXPECT_EQ(countByState.value(4), c.done);
        EXPECT_EQ(countByState.value(2), c.skipped);
        // A skipped line exists only when some execution was skipped, and the head's position
        // count follows the number of lines.
        EXPECT_EQ(lines().size(), c.skipped > 0 ? 2 : 1);
        EXPECT_EQ(heads().value(0).value("B_Positionen").toInt(), lines().size());
    }

    // A run completed at once is not counted into the skipped line.
    for (const char* file : {"BerKopf.db", "BerSatz.db"})
        lumo().emptyTable(QString::fromLatin1(file));
    // Object 10 is still in the counted mode from the last case. The skipped run of 2 March is
    // built first, and then the open run of 9 March is completed.
    addList(20, 4, day(2), 10);
    addRowOf(20, 20, 10, 7, 2);
    CreateBerichte(day(31));
    addList(21, 4, day(9), 10);
    addRowOf(21, 21, 10, 7, 0);
    const QList<OpenActivity> open = OpenActivitiesBefore(day(31));
    ASSERT_EQ(open.size(), 1);
    // An empty date leaves the date to the row's own list.
    CompleteOpenActivity(open[0], QDate());
    const auto l = lines();
    ASSERT_EQ(l.size(), 2);
    // The completion lands in a separate done line with count 1, and the skipped line keeps its 1.
    EXPECT_EQ(l[0].value("B_State").toInt(), 2);
    EXPECT_EQ(l[0].value("B_WieOft").toInt(), 1);
    EXPECT_EQ(l[1].value("B_State").toInt(), 4);
    EXPECT_EQ(l[1].value("B_WieOft").toInt(), 1);
}

TEST_F(ControlReports, DropsOtherStatesKeepsOpenRowsAndMissingObjects) {
    addObject(10, 1);
    addList(1, 4, day(2), 10);
    addObjectRow(1, 99); // object 99 does not exist
    int id = 0;
    // Rows 1 to 4 carry the four states that are dropped.
    for (int state : {1, 3, 5, 6})
        addRowOf(++id, 1, 10, 10 + state, state);
    addRowOf(++id, 1, 10, 30, 0);
    addRowOf(++id, 1, 99, 31, 4);
    addRowOf(++id, 1, 10, 32, 4);
    // taken is 5: the four dropped rows plus row 7, the only one counted. The open row 5 and row 6
    // of the missing object 99 are neither dropped nor counted.
    const ReportBuildResult r = CreateBerichte(day(20));
    EXPECT_EQ(r.taken, 5);
    const auto l = lines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].value("B_TaetigNr").toInt(), 32);
    const auto h = heads();
    ASSERT_EQ(h.size(), 1);
    // With a single list the tour range starts and ends on its date.
    EXPECT_EQ(h[0].value("B_TourFirst").toDate(), day(2));
    EXPECT_EQ(h[0].value("B_TourLast").toDate(), day(2));
    QList<int> left;
    for (const QVariantMap& row : rows(u"TglTaet.DB"_s))
        left.append(row.value("A_TOTID").toInt());
    EXPECT_EQ(left, (QList<int>{5, 6}));
}

TEST_F(ControlReports, NothingToTakeStillDeletesOldFunctions) {
    addObject(10, 1);
    addList(1, 4, day(2), 10);
    addRowOf(1, 1, 10, 7, 0);
    // Three function rows: one dated 19 March, one dated 20 March and one without a date.
    addRow(u"Tglfunc.db"_s, {{u"FL_ID"_s, 1}, {u"FL_Date"_s, day(19)}});
    addRow(u"Tglfunc.db"_s, {{u"FL_ID"_s, 2}, {u"FL_Date"_s, day(20)}});
    addRow(u"Tglfunc.db"_s, {{u"FL_ID"_s, 3}});
    // The only activity row is open, so nothing is taken on 20 March.
    const ReportBuildResult r = CreateBerichte(day(20));
    EXPECT_EQ(r.taken, 0);
    // Two function rows are deleted even though no row was taken, and one remains.
    EXPECT_EQ(r.oldFunctionsDeleted, 2);
    EXPECT_EQ(r.emptyListsDeleted, 0);
    EXPECT_EQ(count(u"Tglfunc.db"_s), 1);
    // The tour keeps its open row and so stays.
    EXPECT_EQ(count(u"TglTour.DB"_s), 1);
}

TEST_F(ControlReports, TakenRowLosesItsFunctionAndItsAppointmentsLink) {
    addObject(10, 1);
    addList(1, 4, day(2), 10);
    // Row 1 links to appointment 55.
    addRowOf(1, 1, 10, 7, 4, 55);
    addRow(u"Tglfunc.db"_s, {{u"FL_ID"_s, 1},
                             {u"FL_Date"_s, day(25)},
                             {u"FL_TourNr"_s, 4},
                             {u"FL_ObjNr"_s, 10},
                             {u"FL_TaetigNr"_s, 7}});
    // Appointment 55 points back at daily tour 1 and tour number 4 and is flagged for the daily
    // list.
    addRow(u"TermObj.DB"_s, {{u"T_ID"_s, 55},
                             {u"T_Date"_s, day(1)},
                             {u"T_TglID"_s, 1},
                             {u"T_TourNr"_s, 4},
                             {u"T_Taglist"_s, true}});
    // The build as of 1 March still takes the row of the list dated 2 March.
    EXPECT_EQ(CreateBerichte(day(1)).taken, 1);
    const auto t = rows(u"TermObj.DB"_s);
    ASSERT_EQ(t.size(), 1);
    // After the row is taken, the appointment's link is cleared to 0, 0 and false, and its date
    // becomes the list's date, 2 March.
    EXPECT_EQ(t[0].value("T_TglID").toInt(), 0);
    EXPECT_EQ(t[0].value("T_TourNr").toInt(), 0);
    EXPECT_FALSE(t[0].value("T_Taglist").toBool());
    EXPECT_EQ(t[0].value("T_Date").toDate(), day(2));
}

TEST_F(ControlReports, AFailingRowStaysWholeAndARerunCountsNothingTwice) {
    addObject(10, 1);
    addList(1, 4, day(2), 10);
    addRowOf(1, 1, 10, 7, 4);
    addRowOf(2, 1, 10, 8, 4);
    addRowOf(3, 1, 10, 9, 4);
    const QString taet = table::quoted(table::physicalName(lumo().tableDef(u"TglTaet.DB"_s).name));
    // The trigger makes SQLite abort the delete of row 2 only, so the build fails partway through
    // the rows.
    lumo().execSql(u"CREATE TRIGGER refuse BEFORE DELETE ON %1 WHEN old.\"A_TOTID\" = 2 "
                   "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"_s.arg(taet));
    // The database error surfaces from CreateBerichte as DbError.
    EXPECT_THROW(CreateBerichte(day(20)), DbError);
    // The first row is taken; the failing one has neither a line nor a count.
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(heads().value(0).value("B_Positionen").toInt(), 1);
    // Rows 2 and 3 remain: neither the failing row nor the one after it was taken.
    EXPECT_EQ(count(u"TglTaet.DB"_s), 2);
    lumo().execSql(u"DROP TRIGGER refuse"_s);
    // The rerun takes only the two rows left. Row 1 was already deleted and is not counted again,
    // so every line keeps B_WieOft 1 and the head reaches 3 positions.
    EXPECT_EQ(CreateBerichte(day(20)).taken, 2);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3);
    for (const QVariantMap& line : l)
        EXPECT_EQ(line.value("B_WieOft").toInt(), 1);
    EXPECT_EQ(heads().value(0).value("B_Positionen").toInt(), 3);
}

TEST_F(ControlReports, CompletesOpenRowsIntoTheirReports) {
    // Object 10 uses interval 2, the quarter list, so a row from 15 February reports on 1 April.
    addObject(10, 1, 2);
    addObject(20, 3);
    addList(1, 4, QDate(2026, 2, 15), 10);
    addObjectRow(1, 20);
    addRowOf(1, 1, 10, 7, 0);
    addRowOf(2, 1, 20, 8, 0);
    addRowOf(3, 1, 10, 7, 4); // done: not listed
    addList(2, 4, day(20), 10);
    addRowOf(4, 2, 10, 7, 0); // today: not listed
    // Only open rows on lists before 20 March are listed, here rows 1 and 2.
    const QList<OpenActivity> open = OpenActivitiesBefore(day(20));
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0].totId, 1);
    EXPECT_EQ(open[0].interval, 2);
    // The customer is the object's 510, not the daily 910.
    EXPECT_EQ(open[0].kunde, 510);
    EXPECT_EQ(open[1].mode, 3);

    // With an empty date, the list's date, 15 February, becomes the head's tour range and the base
    // of the report date.
    const CompletedActivity first = CompleteOpenActivity(open[0], QDate());
    EXPECT_EQ(first.reportDate, QDate(2026, 4, 1));
    // The protocol line right-aligns the number to four places and then gives the list date and
    // the report date.
    EXPECT_EQ(CompletionProtocolLine(7, first),
              u"   7 erledigt am :15.02.2026 Druckdatum: 01.04.2026"_s);
    // A given date, 31 March, replaces the list date both as report date and as tour date.
    const CompletedActivity second = CompleteOpenActivity(open[1], day(31));
    EXPECT_EQ(second.reportDate, day(31));
    const auto h = heads();
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].value("B_TourFirst").toDate(), QDate(2026, 2, 15));
    EXPECT_EQ(h[0].value("B_TourLast").toDate(), QDate(2026, 2, 15));
    EXPECT_EQ(h[1].value("B_TourFirst").toDate(), day(31));
    const auto l = lines();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].value("B_State").toInt(), 4);
    EXPECT_EQ(l[0].value("B_WieOft").toInt(), 1);
    EXPECT_EQ(l[0].value("B_Kunde").toInt(), 510);
    EXPECT_EQ(l[1].value("B_TourDatum").toDate(), day(31));
    // Object 20's row was its last: the object row goes, the tour with row 3 stays.
    EXPECT_EQ(count(u"TglObj.DB"_s), 2);
    EXPECT_EQ(count(u"TglTour.DB"_s), 2);
    // Completing the same row again writes nothing.
    EXPECT_THROW(CompleteOpenActivity(open[0], QDate()), DbError);
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(ControlReports, CompletionCountsModeOneAndRemovesTheEmptiedList) {
    addObject(10, 1);
    addList(1, 4, day(2), 10);
    addRowOf(1, 1, 10, 7, 0);
    // A second list on 3 March, under another tour number, holds the same object and activity.
    addList(2, 5, day(3), 10);
    addRowOf(2, 2, 10, 7, 0);
    for (const OpenActivity& a : OpenActivitiesBefore(day(20)))
        CompleteOpenActivity(a, QDate());
    const auto l = lines();
    ASSERT_EQ(l.size(), 1);
    // Both completions fold into one mode 1 line, and its tour date moves to the later list, 3
    // March.
    EXPECT_EQ(l[0].value("B_WieOft").toInt(), 2);
    EXPECT_EQ(l[0].value("B_TourDatum").toDate(), day(3));
    EXPECT_EQ(heads().value(0).value("B_Positionen").toInt(), 1);
    // Each completion emptied its list, so the tours and object rows are gone.
    EXPECT_EQ(count(u"TglTour.DB"_s), 0);
    EXPECT_EQ(count(u"TglObj.DB"_s), 0);
}

TEST_F(ControlReports, MarkingProposalsAndModes) {
    addObject(10, 1);
    addObject(20, 2);
    addRow(u"BerKopf.db"_s,
           {{u"B_ID"_s, 1}, {u"B_ObjektNr"_s, 10}, {u"B_DruckDatum"_s, QDate(2025, 1, 31)}});
    addRow(u"BerKopf.db"_s,
           {{u"B_ID"_s, 2}, {u"B_ObjektNr"_s, 20}, {u"B_DruckDatum"_s, QDate(2026, 6, 30)}});
    QDate from, to;
    // With the print dates about a year and a half apart, the proposal runs from the earliest, 31
    // January 2025, to 30 June 2025, which covers head 1 only.
    ProposedMarkRange(from, to);
    EXPECT_EQ(from, QDate(2025, 1, 31));
    EXPECT_EQ(to, QDate(2025, 6, 30));
    EXPECT_EQ(MarkBerichteByDate(from, to), 1);
    EXPECT_EQ(CountMarkedBerichte(), 1);
    MarkAllBerichte(false);
    // Mode 2 belongs to object 20, so only head 2 is marked.
    EXPECT_EQ(MarkBerichteByModus(2), 1);
    EXPECT_TRUE(heads()[1].value("B_Selected").toBool());
    MarkAllBerichte(true);
    EXPECT_EQ(CountMarkedBerichte(), 2);
    // Counting head 1 as printed removes its mark and raises B_Gedruckt to 1.
    CountBerichtPrinted(1, true);
    EXPECT_FALSE(heads()[0].value("B_Selected").toBool());
    EXPECT_EQ(heads()[0].value("B_Gedruckt").toInt(), 1);
    // Less than a year: From = To = the earliest date.
    lumo().execSql(u"DELETE FROM \"BerKopf\" WHERE \"B_ID\" = 1"_s);
    ProposedMarkRange(from, to);
    EXPECT_EQ(from, QDate(2026, 6, 30));
    EXPECT_EQ(to, from);
}

TEST_F(ControlReports, MovesIntoAnEmptyAndAnExistingArchiveHead) {
    addObject(10, 1);
    addList(1, 4, day(2), 10);
    addRowOf(1, 1, 10, 7, 4);
    addRowOf(2, 1, 10, 8, 4);
    CreateBerichte(day(20));
    MarkAllBerichte(true);
    // The archive tables dropped in SetUp exist after the move and hold the head and both lines,
    // while both Lumo tables are emptied.
    ReportMoveResult r = MoveMarkedBerichte();
    EXPECT_EQ(r.reports, 1);
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(countIn(lumo(), u"BerKopf.db"_s), 0);
    EXPECT_EQ(countIn(lumo(), u"BerSatz.db"_s), 0);
    EXPECT_EQ(countIn(ablage(), u"BerKopf.db"_s), 1);
    EXPECT_EQ(countIn(ablage(), u"BerSatz.db"_s), 2);

    // A second report of the same object and date merges into that head.
    addList(2, 4, day(25), 10);
    addRowOf(3, 2, 10, 9, 4);
    // Built on 28 March, the new report also prints on 31 March.
    CreateBerichte(day(28));
    MarkAllBerichte(true);
    r = MoveMarkedBerichte();
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(countIn(ablage(), u"BerKopf.db"_s), 1);
    EXPECT_EQ(countIn(ablage(), u"BerSatz.db"_s), 3);
    // The merged head adds the new line to its positions, 2 + 1 = 3, moves its last tour date to
    // 25 March and stays selected.
    EXPECT_EQ(ablage().selectValue(u"SELECT \"B_Positionen\" FROM \"BerKopf\""_s).toInt(), 3);
    // Archive dates are stored values and go through fromStored to read back as a QDate.
    EXPECT_EQ(table::fromStored(table::FieldType::Date,
                                ablage().selectValue(u"SELECT \"B_TourLast\" FROM \"BerKopf\""_s))
                  .toDate(),
              day(25));
    EXPECT_TRUE(ablage().selectValue(u"SELECT \"B_Selected\" FROM \"BerKopf\""_s).toBool());
    // The moved line draws the next key after the archived ones, so B_SID reaches 3.
    EXPECT_EQ(ablage().selectValue(u"SELECT MAX(\"B_SID\") FROM \"BerSatz\""_s).toInt(), 3);

    // The archive print sets the lines' state and counts.
    const int archId = ablage().selectValue(u"SELECT \"B_ID\" FROM \"BerKopf\""_s).toInt();
    // All three archived lines take state 5, and the head counts as unmarked afterwards.
    SetArchivedBerichtPrinted(archId);
    EXPECT_EQ(
        ablage().selectValue(u"SELECT COUNT(*) FROM \"BerSatz\" WHERE \"B_State\" = 5"_s).toInt(),
        3);
    EXPECT_EQ(CountMarkedBerichte(u"AblageDB"_s), 0);
}

TEST_F(ControlReports, DeletesMarkedReportsOfExistingObjectsOnly) {
    addObject(10, 1);
    addRow(u"BerKopf.db"_s, {{u"B_ID"_s, 1},
                             {u"B_ObjektNr"_s, 10},
                             {u"B_DruckDatum"_s, day(31)},
                             {u"B_Selected"_s, true}});
    addRow(u"BerKopf.db"_s, {{u"B_ID"_s, 2},
                             {u"B_ObjektNr"_s, 99},
                             {u"B_DruckDatum"_s, day(31)},
                             {u"B_Selected"_s, true}});
    addRow(u"BerSatz.db"_s,
           {{u"B_SID"_s, 1}, {u"B_ObjektNr"_s, 10}, {u"B_DruckTermin"_s, day(31)}});
    addRow(u"BerSatz.db"_s,
           {{u"B_SID"_s, 2}, {u"B_ObjektNr"_s, 99}, {u"B_DruckTermin"_s, day(31)}});
    // Only head 1 of the existing object 10 and its line are deleted; head 2 of the missing object
    // 99 keeps its line and its mark.
    const ReportMoveResult r = DeleteMarkedBerichte();
    EXPECT_EQ(r.reports, 1);
    EXPECT_EQ(r.lines, 1);
    const auto h = heads();
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].value("B_ObjektNr").toInt(), 99);
    EXPECT_TRUE(h[0].value("B_Selected").toBool());
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(ControlReports, ArchiveDeleteUpToADateKeepsLaterHeadsWhole) {
    // The archive tables were dropped in SetUp and are created here before the raw inserts.
    CreateArchiveBerichtTables();
    auto add = [&](const QString& sql) { ablage().execSql(sql); };
    // Dates are written as ISO text straight into the archive.
    add(u"INSERT INTO \"BerKopf\"(\"B_ID\", \"B_ObjektNr\", \"B_DruckDatum\", \"B_Positionen\") VALUES(1, 10, '2025-12-31', 1)"_s);
    add(u"INSERT INTO \"BerKopf\"(\"B_ID\", \"B_ObjektNr\", \"B_DruckDatum\", \"B_Positionen\") VALUES(2, 10, '2026-01-31', 2)"_s);
    add(u"INSERT INTO \"BerSatz\"(\"B_SID\", \"B_ObjektNr\", \"B_DruckTermin\", \"B_TourDatum\") VALUES(1, 10, '2025-12-31', '2025-12-01')"_s);
    add(u"INSERT INTO \"BerSatz\"(\"B_SID\", \"B_ObjektNr\", \"B_DruckTermin\", \"B_TourDatum\") VALUES(2, 10, '2026-01-31', '2025-12-20')"_s);
    add(u"INSERT INTO \"BerSatz\"(\"B_SID\", \"B_ObjektNr\", \"B_DruckTermin\", \"B_TourDatum\") VALUES(3, 10, '2026-01-31', '2026-01-10')"_s);
    EXPECT_EQ(DeleteArchivedBerichteUpTo(QDate(2025, 12, 31)), 1);
    EXPECT_EQ(countIn(ablage(), u"BerKopf.db"_s), 1);
    EXPECT_EQ(countIn(ablage(), u"BerSatz.db"_s), 2);
    // Deleting head 2 by id also removes its two lines.
    DeleteBericht(u"AblageDB"_s, 2);
    EXPECT_EQ(countIn(ablage(), u"BerKopf.db"_s), 0);
    EXPECT_EQ(countIn(ablage(), u"BerSatz.db"_s), 0);
}

TEST_F(ControlReports, TwoWorkstationsCompletingAtOnceDrawDifferentLineKeys) {
    addObject(20, 3);
    addList(1, 4, QDate(2026, 2, 15), 20);
    addRowOf(1, 1, 20, 8, 0);
    const QList<OpenActivity> open = OpenActivitiesBefore(day(20));
    ASSERT_EQ(open.size(), 1);
    const QString file =
        lumo()
            .selectValue(u"SELECT file FROM pragma_database_list WHERE name = 'main'"_s)
            .toString();
    // The insert draws its B_SID as MAX + 1 inside its own transaction, so on the empty table it
    // takes key 1.
    const QString insert =
        u"INSERT INTO %1(\"B_SID\", \"B_ObjektNr\", \"B_TaetigNr\", \"B_WieOft\") "
        "SELECT COALESCE(MAX(\"B_SID\"), 0) + 1, 30, 9, 1 FROM %1"_s.arg(
            table::quoted(table::physicalName(lumo().tableDef(u"BerSatz.db"_s).name)));
    // The other workstation writes its line and holds its transaction a moment longer, while
    // this one completes its row: the key must be drawn after the other one committed.
    std::promise<void> written;
    QString otherError;
    std::thread other([&] {
        bool signalled = false;
        try {
            table::Connection db(file, 5000, false);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, so the completion below cannot
            // write until this transaction commits.
            db.exec(u"BEGIN IMMEDIATE"_s);
            db.exec(insert);
            signalled = true;
            // The promise is set only after the insert, so the main thread starts completing while
            // the write lock is held.
            written.set_value();
            // Holding the lock for 300 ms makes the completion wait on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            db.exec(u"COMMIT"_s);
        } catch (const std::exception& e) {
            otherError = QString::fromUtf8(e.what());
            // A failure before the signal still sets the promise, or the main thread would wait
            // forever.
            if (!signalled)
                written.set_value();
        }
    });
    written.get_future().wait();
    EXPECT_NO_THROW(CompleteOpenActivity(open[0], QDate()));
    // The thread is joined before otherError is read, because the thread writes it.
    other.join();
    EXPECT_EQ(otherError, QString());
    QList<int> keys;
    for (const QVariantMap& line : lines())
        keys.append(line.value("B_SID").toInt());
    std::sort(keys.begin(), keys.end());
    // Keys 1 and 2 show that the completion drew its key after the other commit instead of drawing
    // a second 1.
    EXPECT_EQ(keys, (QList<int>{1, 2}));
}

} // namespace
