/*
 * Tests the time-record service through the TimeRecords fixture. Each test posts records through
 * the fixture's cursor, then reads back the month sums in Zeitsum.DB, the cost entries in
 * Kosten.DB and the month costs in KostSumH.db through the fixture's helpers. Every test starts
 * from the fixture's employees, objects and cost types, with costs from time recording switched
 * on. Several tests use SQLite triggers to abort one statement, then check that the record, its
 * cost entry and the sums are all as they were before the failing call.
 */
#include "operations/monthsumsrepair.h"
#include "operations/monthtimesums.h"
#include "operations/timerecordservice.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"
#include "timerecordfixture.h"

#include <QDate>
#include <gtest/gtest.h>

using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace operationstest {
namespace {

// Rate and cost type of a record by employee and time type.
struct RateCase {
    const char* name;
    int persNr;
    int zeitart;
    double rate;
    int kostart;
};

// Sets up the time types and employee 7 so that each case takes its own path. Type 1 meets an own
// cost type, type 2 a factor and an explicit 0, and type 3 neither a factor nor an own cost type.
class RateAndCostType : public TimeRecords, public ::testing::WithParamInterface<RateCase> {
protected:
    void SetUp() override {
        TimeRecords::SetUp();
        // Type 3 has no factor; its cost type 501 stands for employees without one.
        setField(u"Zeitart.DB"_s, u"ZA_Type"_s, 3, u"ZA_Aufschlag"_s, QVariant());
        setField(u"Zeitart.DB"_s, u"ZA_Type"_s, 3, u"ZA_Kostart"_s, 501);
        setField(u"Zeitart.DB"_s, u"ZA_Type"_s, 2, u"ZA_Kostart"_s, 501);
        // Employee 7's first cost-type column holds 500 and the second an explicit 0, which the
        // cases for types 1 and 2 expect back unchanged. The third column is left unset, so type 3
        // falls back to the time type's 501.
        setField(u"Personal.DB"_s, u"P_Nr"_s, 7, u"P_Kostart1"_s, 500);
        setField(u"Personal.DB"_s, u"P_Nr"_s, 7, u"P_Kostart2"_s, 0);
    }
};

// Each case asks the service directly, with no record involved, so only the tables set up above
// decide the rate and the cost type.
TEST_P(RateAndCostType, FollowTheTimeTypeAndTheEmployee) {
    const RateCase& c = GetParam();
    TimeRecordService service;
    EXPECT_DOUBLE_EQ(service.CalcStundensatz(c.persNr, c.zeitart), c.rate);
    EXPECT_EQ(service.GetPersonalKostart(c.persNr, c.zeitart), c.kostart);
}

// The name field of each case becomes the parameter name in the test's name. The missing employee
// 99 gives 0 for both rate and cost type.
INSTANTIATE_TEST_SUITE_P(
    Cases, RateAndCostType,
    ::testing::Values(RateCase{"OwnCostType", 7, 1, 12.00, 500},
                      // 1.25 x 12.00; the employee's explicit 0 is kept.
                      RateCase{"FactorAndExplicitZero", 7, 2, 15.00, 0},
                      // No factor: rate 0; no own cost type: the time type's.
                      RateCase{"EmptyFactorAndTypesCostType", 7, 3, 0.00, 501},
                      // A type without row counts factor 1.0 and has no cost type.
                      RateCase{"TypeWithoutRow", 7, 9, 12.00, 0},
                      RateCase{"MissingEmployee", 99, 2, 0.00, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Type 2 is booked as overtime. 2.5 hours at the record's own rate of 12.34 cost 30.85, not the
// employee's 12.00; this goes into the first overtime columns and the totals, while normal time
// stays 0. The last check shows that no message box came up while a write transaction was open.
TEST_F(TimeRecords, OvertimeAddsItsHoursAndCostsToItsColumnsAndTheTotals) {
    post(7, kMarch10, 2.5, 12.34, 2);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdUeb1"), 2.50);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkUeb1"), 30.85);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 2.50);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkGesamt"), 30.85);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 0);
    EXPECT_EQ(watch.insideTransaction, 0);
}

// One month's wage cost is one figure on every paper: each record costs its
// hours times its rate rounded to the cent, as its cost entry books it, and
// the time entry's month sums, the monthly view, its month list, the cost
// entries and the cost sums all add those cents. Six ten-minute visits at
// 20.00 are 6 x 3.33; eight hours over six objects are 6 x 26.67.
TEST_F(TimeRecords, EveryPaperShowsTheMonthsWageCostAsItsCostEntriesBookIt) {
    // Unrounded, six times 1/6 hour at 20.00 would add to 20.00, and six times 8/6 hours to
    // 160.00. The expected 19.98 and 160.02 can only come from rounding each record's cost to the
    // cent first.
    const struct {
        const char* name;
        QDate day;
        double hours;
        double cost;
    } cases[] = {
        {"SixTenMinuteVisits", kMarch10, 1.0 / 6, 19.98},
        {"EightHoursOverSixObjects", QDate(2026, 4, 14), 8.0 / 6, 160.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor's options callback returns shownDay, so this moves the cursor's day along
        // with the case. The cursor itself is created once and kept for both cases.
        shownDay = c.day;
        for (int visit = 0; visit < 6; ++visit)
            post(7, c.day, c.hours, 20.00, 1, 10);
        const TimeViewMonth month{c.day.year(), c.day.month()};
        table::Database& lumo = *table::aliases::database(u"LumoDB"_s);
        // Kosten.DB still holds the first case's entries during the second case, so only entries
        // in the case's month are added. EXPECT_NEAR allows for the binary error of adding cents
        // as doubles.
        double booked = 0;
        auto entries = open(u"Kosten.DB"_s);
        for (entries->first(); !entries->eof(); entries->next())
            if (entries->field(u"K_Datum"_s).asDate().month() == c.day.month())
                booked += entries->field(u"K_Betrag"_s).asFloat();
        EXPECT_NEAR(booked, c.cost, 1e-9);
        // The row with cost type and object -1 holds the month's cost over all types and objects.
        EXPECT_DOUBLE_EQ(monthCosts(c.day), c.cost);
        EXPECT_DOUBLE_EQ(sum(7, c.day, "ZS_EkGesamt"), c.cost);
        EXPECT_DOUBLE_EQ(sum(7, c.day, "ZS_EkNormal"), c.cost);
        // The monthly view and the month list each compute the sums through their own function,
        // here with the employee as master, and must reach the same cents.
        const ZeitsumValues view = PanelMonthSums(lumo, TimeViewMaster::Person, 7, month);
        EXPECT_NEAR(view.totalCosts, c.cost, 1e-9);
        MonthSumTable list;
        BuildMonthList(list, lumo, lumo, TimeViewMaster::Person, month);
        ASSERT_TRUE(list.row(7));
        EXPECT_DOUBLE_EQ(list.row(7)->totalCosts, c.cost);
        EXPECT_DOUBLE_EQ(list.row(7)->costs[0], c.cost);
    }
}

// Sums stored when each record's hours were rounded first, or when the
// costs were hours times rate added unrounded, are added again from the
// records, once for every employee-month; a second run changes nothing.
TEST_F(TimeRecords, StoredMonthSumsAreAddedAgainFromTheRecords) {
    // If each visit were rounded to 0.17 hours first, the six 1/6-hour visits would give 1.02
    // hours; unrounded costs would add to 20.00. The UPDATE writes exactly those wrong figures
    // into every stored row, including employee 8's month.
    for (int visit = 0; visit < 6; ++visit)
        post(7, kMarch10, 1.0 / 6, 20.00);
    post(8, kMarch10.addMonths(1), 2, 10.00);
    auto db = table::aliases::database(u"LumoDB"_s);
    db->execSql(u"UPDATE %1 SET ZS_StdGesamt = 1.02, ZS_StdNormal = 1.02, ZS_EkGesamt = 20.00, "
                u"ZS_EkNormal = 20.00"_s.arg(table::physicalName(u"Zeitsum.DB"_s)));
    // The count is that of employee-months rebuilt: employee 7's month and employee 8's following
    // month. The second run below returns 2 again while the values stay the same.
    EXPECT_EQ(RebuildStoredMonthSums(db), 2);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 1.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 1.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkGesamt"), 19.98);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkNormal"), 19.98);
    // Employee 8's two hours at 10.00 cost 20.00, the same as the written value, so only the hours
    // show the rebuild here.
    EXPECT_DOUBLE_EQ(sum(8, kMarch10.addMonths(1), "ZS_StdGesamt"), 2.00);
    EXPECT_DOUBLE_EQ(sum(8, kMarch10.addMonths(1), "ZS_EkGesamt"), 20.00);
    EXPECT_EQ(RebuildStoredMonthSums(db), 2);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 1.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkGesamt"), 19.98);
}

// The month's sums round their totals, not each record's hours: two eighths
// of an hour are a quarter, as in the week and in the cost entries.
TEST_F(TimeRecords, EighthsOfAnHourAddUpWholeInTheSumsAsInTheWeek) {
    // One eighth of an hour shows as 0.13 in the sums. A second one raises them to 0.25, not 0.26,
    // because the unrounded 0.25 is rounded once; the cost of 1.25 per record adds exactly to
    // 2.50.
    post(7, kMarch10, 0.125, 10.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 0.13);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkNormal"), 1.25);
    post(7, kMarch10, 0.125, 10.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 0.25);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkNormal"), 2.50);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 2.50);
    const WeekDayHours hours = cursor().service().weekDayHours(7, kMarch10);
    EXPECT_DOUBLE_EQ(hours.week, 0.25);
    EXPECT_DOUBLE_EQ(hours.day, 0.25);
}

TEST_F(TimeRecords, AnUnknownTypeIsNormalTimeInTheSumsAndLeftOutOfWeekAndDay) {
    post(7, kMarch10, 3, 10.00, 1);
    post(7, kMarch10.addDays(1), 2, 10.00, 1);
    // The second record is changed to the unknown type 9 directly in the table, outside the
    // service, so the month sums are rebuilt from the records below.
    auto t = open(u"Zeiterf.DB"_s);
    for (t->first(); !t->eof(); t->next())
        if (t->field(u"Z_Stunden"_s).asFloat() == 2) {
            t->edit();
            t->field(u"Z_Art"_s).setValue(9);
            t->post();
        }
    cursor().service().RebuildMonthSums(7, kMarch10);
    // Both records count as normal time: 3 + 2 hours and 30 + 20 in costs.
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 5);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkNormal"), 50);
    // The second day has only the type-9 record, so its day is 0, and the week holds just the
    // first day's 3 hours.
    const WeekDayHours week = cursor().service().weekDayHours(7, kMarch10.addDays(1));
    EXPECT_DOUBLE_EQ(week.week, 3);
    EXPECT_DOUBLE_EQ(week.day, 0);
}

TEST_F(TimeRecords, RecordsWithoutHoursCountOnlyWithARateAndAddNothing) {
    post(7, kMarch10, 0, 0);
    // sum() returns -1 when there is no row, so the expected 0 shows that a month row exists after
    // a record with neither hours nor rate.
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 0);
    post(7, kMarch10, 0, 12.00);
    post(7, kMarch10, 1, 12.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 1);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkGesamt"), 12);
}

TEST_F(TimeRecords, WeekRunsMondayToSundayAgainstTheEmployeesLimits) {
    const QDate monday(2026, 3, 9), sunday(2026, 3, 15);
    // The Sunday before and the next Monday fall outside the week. Monday's 20 and Sunday's 21
    // make 41, above employee 7's 40 a week, and Sunday's 21 is above the 8 a day.
    post(7, monday.addDays(-1), 9, 12.00); // the Sunday before
    post(7, monday, 20, 12.00);
    post(7, sunday, 21, 12.00);
    post(7, monday.addDays(7), 5, 12.00);
    WeekDayHours hours = cursor().service().weekDayHours(7, sunday);
    EXPECT_DOUBLE_EQ(hours.week, 41);
    EXPECT_DOUBLE_EQ(hours.day, 21);
    EXPECT_TRUE(hours.weekAboveLimit());
    EXPECT_TRUE(hours.dayAboveLimit());
    // The Wednesday in between has no record, so its day is 0 and not above the limit.
    hours = cursor().service().weekDayHours(7, monday.addDays(2));
    EXPECT_DOUBLE_EQ(hours.day, 0);
    EXPECT_FALSE(hours.dayAboveLimit());
    // A limit of 0 shows any hours in red.
    post(8, monday, 0.5, 10.00);
    EXPECT_TRUE(cursor().service().weekDayHours(8, monday).weekAboveLimit());
    // The text has two decimals in a width of six: 41 gives 41.00, and 0.125 rounds up to 0.13.
    EXPECT_EQ(WeekDayHoursText(41), u" 41.00 Std"_s);
    EXPECT_EQ(WeekDayHoursText(0.125), u"  0.13 Std"_s);
}

TEST_F(TimeRecords, DeletingTheMonthsLastRecordLeavesARowOfZeros) {
    post(7, kMarch10, 2, 12.00);
    table::Table& t = cursor().table();
    // showDay fills the cursor's table with employee 7's records of that day; the assert makes
    // sure there is one to delete.
    cursor().showDay(7, kMarch10);
    ASSERT_FALSE(t.isEmpty());
    t.deleteRecord();
    // The month row stays with zeros instead of vanishing, which would make sum() give -1. The
    // cost entry and the month's cost go with the record.
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 0);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkGesamt"), 0);
    EXPECT_EQ(count(u"Kosten.DB"_s), 0);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 0);
}

TEST_F(TimeRecords, ANewRecordStartsWithTheDefaultsOfItsEmployeeAndDay) {
    setField(u"Personal.DB"_s, u"P_Nr"_s, 7, u"P_Kostart1"_s, 500);
    table::Table& t = cursor().table();
    cursor().showDay(7, kMarch10);
    // append takes the date from the shown day and starts object, cost entry and hours at 0.
    // Setting the employee and the type then fills in the rate 12.00 and the employee's first cost
    // type, 500.
    t.append();
    // The window's master link gives the employee; the rate follows him.
    t.field(u"Z_PersNr"_s).setValue(7);
    t.field(u"Z_Art"_s).setValue(1);
    EXPECT_EQ(t.field(u"Z_Datum"_s).asDate(), kMarch10);
    EXPECT_EQ(t.field(u"Z_ObjNr"_s).asInteger(), 0);
    EXPECT_EQ(t.field(u"Z_KostID"_s).asInteger(), 0);
    EXPECT_DOUBLE_EQ(t.field(u"Z_Stunden"_s).asFloat(), 0);
    EXPECT_DOUBLE_EQ(t.field(u"Z_EkPreis"_s).asFloat(), 12.00);
    EXPECT_EQ(t.field(u"Z_Kostart"_s).asInteger(), 500);
    // Changing to type 2 recomputes the rate with the type's factor: 1.25 x 12.00 = 15.00.
    t.field(u"Z_Art"_s).setValue(2);
    EXPECT_DOUBLE_EQ(t.field(u"Z_EkPreis"_s).asFloat(), 15.00);
    t.cancel();
    // Starting the record asked for the time-recording right exactly once.
    EXPECT_EQ(askedRights, QList<int>{kZeiterfRight});
}

TEST_F(TimeRecords, WithoutTheCreateRightNoRecordIsStarted) {
    // With creating refused, append throws Abort before the table enters edit mode.
    createAllowed = false;
    cursor().showDay(7, kMarch10);
    EXPECT_THROW(cursor().table().append(), Abort);
    EXPECT_FALSE(cursor().table().isEditing());
}

TEST_F(TimeRecords, UnknownObjectsAndCostTypesAreRefusedAndKeepTheOldValue) {
    table::Table& t = cursor().table();
    cursor().showDay(7, kMarch10);
    t.append();
    // Objects 10 and 11 exist but 12 does not, and the refused value leaves the field at 10.
    t.field(u"Z_ObjNr"_s).setValue(10);
    EXPECT_THROW(t.field(u"Z_ObjNr"_s).setValue(12), Abort);
    EXPECT_EQ(t.field(u"Z_ObjNr"_s).asInteger(), 10);
    // 777 is no cost type and is refused; 501 is one of the fixture's cost types and is accepted.
    EXPECT_THROW(t.field(u"Z_Kostart"_s).setValue(777), Abort);
    t.field(u"Z_Kostart"_s).setValue(501);
    // A cost type of the employee that no longer exists refuses the type.
    setField(u"Personal.DB"_s, u"P_Nr"_s, 7, u"P_Kostart4"_s, 888);
    t.field(u"Z_PersNr"_s).setValue(7);
    // Type 4 would bring employee 7's fourth cost type, 888, which has no Kostart.DB row. The type
    // change is therefore refused, and both the type and the cost type keep their values.
    EXPECT_THROW(t.field(u"Z_Art"_s).setValue(4), Abort);
    EXPECT_EQ(t.field(u"Z_Art"_s).asInteger(), 1);
    EXPECT_EQ(t.field(u"Z_Kostart"_s).asInteger(), 501);
    t.cancel();
    // Each refusal above showed one error box, in the same order.
    EXPECT_EQ(presenter.texts(Kind::Error),
              (QStringList{u"Unbekanntes Objekt!"_s,
                           u"Kostenart: Sie müssen eine gültige Nummer eingeben"_s,
                           u"Kostenart: Sie müssen eine gültige Nummer eingeben"_s}));
}

TEST_F(TimeRecords, EveryPostReplacesTheCostEntryDatedOnTheRecordsDay) {
    // The cursor's new records start on the 10th; these are for the 20th.
    const QDate other(2026, 4, 20);
    // Employee 7's entry is written first and gets K_ID 1; employee 8's gets 2. The entry takes
    // its date, object and cost type from the record, and its amount is 2 x 12.00 = 24.00.
    post(7, other, 2, 12.00, 1, 10);
    post(8, other, 1, 10.00, 1, 11);
    auto costs = open(u"Kosten.DB"_s);
    ASSERT_TRUE(costs->locate({u"K_ID"_s}, {1}));
    EXPECT_EQ(costs->field(u"K_Datum"_s).asDate(), other);
    EXPECT_DOUBLE_EQ(costs->field(u"K_Betrag"_s).asFloat(), 24.00);
    EXPECT_EQ(costs->field(u"K_ObjID"_s).asInteger(), 10);
    EXPECT_EQ(costs->field(u"K_KostArt"_s).asInteger(), 500);

    // A change of the text alone still gives a new entry in place of the old.
    table::Table& t = cursor().table();
    cursor().showDay(7, other);
    t.edit();
    t.field(u"Z_Text"_s).setValue(u"Fenster"_s);
    t.post();
    // Posting the changed text gave employee 7's record the new entry 3 and removed entry 1,
    // leaving 2 and 3. The month now holds 24.00 + 10.00 = 34.00.
    EXPECT_EQ(t.field(u"Z_KostID"_s).asInteger(), 3);
    EXPECT_EQ(column(u"Kosten.DB"_s, u"K_ID"_s), (QList<int>{2, 3}));
    EXPECT_DOUBLE_EQ(monthCosts(other), 34.00);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 0);
    // The sums are those of the record's own employee and month.
    EXPECT_DOUBLE_EQ(sum(7, other, "ZS_StdNormal"), 2);
    // -1 means employee 7 has no row at all in the shown day's month, since none of his records
    // falls there.
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), -1);
}

TEST_F(TimeRecords, WithTheSwitchOffARecordKeepsItsEntryAndItsDeleteStillRemovesIt) {
    post(7, kMarch10, 2, 12.00);
    table::Table& t = cursor().table();
    cursor().showDay(7, kMarch10);
    // The record's entry id is nonzero, because its post ran with the switch on.
    const int kostId = t.field(u"Z_KostID"_s).asInteger();
    ASSERT_NE(kostId, 0);
    // With the switch off, the edit below keeps the entry id and the single entry, yet the hours
    // sum still follows to 3.
    KostenAusZeiterfassOn = false;
    t.edit();
    t.field(u"Z_Stunden"_s).setValue(3.0);
    t.post();
    EXPECT_EQ(t.field(u"Z_KostID"_s).asInteger(), kostId);
    EXPECT_EQ(count(u"Kosten.DB"_s), 1);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 3);
    // Deleting removes the entry even with the switch off, and the month's cost drops to 0.
    t.deleteRecord();
    EXPECT_EQ(count(u"Kosten.DB"_s), 0);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 0);
}

TEST_F(TimeRecords, AFailedWriteAfterTheCostEntryChangesNothingAndKeepsTheEdit) {
    post(7, kMarch10, 2, 12.00);
    table::Table& t = cursor().table();
    cursor().showDay(7, kMarch10);
    const int kostId = t.field(u"Z_KostID"_s).asInteger();
    // The trigger aborts only the UPDATE of the time record. The checks below expect the old entry
    // id, a single entry, 24.00 and 2 hours, so nothing of the failed post remains.
    failOn(u"UPDATE ON Zeiterf"_s);
    t.edit();
    t.field(u"Z_Stunden"_s).setValue(5.0);
    EXPECT_THROW(t.post(), std::exception);
    // The table stays in edit mode with 5 hours, so the same post can be repeated.
    EXPECT_TRUE(t.isEditing());
    EXPECT_EQ(t.field(u"Z_KostID"_s).asInteger(), kostId);
    auto costs = open(u"Kosten.DB"_s);
    ASSERT_EQ(costs->recordCount(), 1);
    EXPECT_EQ(costs->field(u"K_ID"_s).asInteger(), kostId);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 24.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 2);

    // Once the cause is gone the same edit goes through.
    stopFailing();
    // Now the month has 5 hours and 5 x 12.00 = 60.00, still with one cost entry.
    t.post();
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 5);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 60.00);
    EXPECT_EQ(count(u"Kosten.DB"_s), 1);
}

TEST_F(TimeRecords, AFailedDeleteKeepsTheRecordItsEntryAndTheSums) {
    post(7, kMarch10, 2, 12.00);
    table::Table& t = cursor().table();
    cursor().showDay(7, kMarch10);
    // The trigger aborts the delete of the time record, so the record, its entry, the month's
    // 24.00 and the 2 hours all remain.
    failOn(u"DELETE ON Zeiterf"_s);
    EXPECT_THROW(t.deleteRecord(), std::exception);
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 1);
    EXPECT_EQ(count(u"Kosten.DB"_s), 1);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 24.00);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 2);
}

TEST_F(TimeRecords, ARecordMovedToAnotherMonthOrEmployeeLeavesBothSumsRight) {
    post(7, kMarch10, 2, 12.00);
    table::Table& t = cursor().table();
    cursor().showDay(7, kMarch10);
    t.edit();
    // Month and employee change in one post. Employee 7's old month row is left at 0, and employee
    // 8's new month gets the 2 hours.
    t.field(u"Z_Datum"_s).setValue(QDate(2026, 4, 1));
    t.field(u"Z_PersNr"_s).setValue(8);
    t.post();
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 0);
    EXPECT_DOUBLE_EQ(sum(8, QDate(2026, 4, 1), "ZS_StdNormal"), 2);
    // The record keeps its rate of 12.00 rather than employee 8's 10.00, so 2 x 12.00 = 24.00
    // moves to the new month.
    EXPECT_DOUBLE_EQ(monthCosts(QDate(2026, 4, 1)), 24.00);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 0);
}

TEST_F(TimeRecords, ARangeDeleteTakesEntriesAlongAndRebuildsEveryMonthItTouched) {
    post(7, kMarch10, 2, 12.00);
    post(7, QDate(2026, 3, 31), 1, 12.00);
    post(8, QDate(2026, 4, 1), 3, 10.00);
    post(8, QDate(2026, 4, 2), 4, 10.00);
    KostenAusZeiterfassOn = false; // the entries go anyway
    // Both ends of the range are inclusive: the 31st and the first of the next month go, while the
    // 10th and the 2nd stay. That leaves 2 records and their 2 entries, and employee 8's month
    // keeps 4 hours, or 4 x 10.00 = 40.00.
    cursor().service().DeleteZeiterfRange(QDate(2026, 3, 11), QDate(2026, 4, 1));
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 2);
    EXPECT_EQ(count(u"Kosten.DB"_s), 2);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 2);
    EXPECT_DOUBLE_EQ(sum(8, QDate(2026, 4, 1), "ZS_StdNormal"), 4);
    EXPECT_DOUBLE_EQ(monthCosts(QDate(2026, 4, 1)), 40.00);

    // An employee left without any record keeps a row of zeros.
    cursor().service().DeleteZeiterfRange(QDate(2026, 4, 1), QDate(2026, 4, 30));
    EXPECT_DOUBLE_EQ(sum(8, QDate(2026, 4, 1), "ZS_StdNormal"), 0);
    EXPECT_DOUBLE_EQ(sum(8, QDate(2026, 4, 1), "ZS_EkGesamt"), 0);
    // Only employee 7's entry from the 10th remains.
    EXPECT_EQ(count(u"Kosten.DB"_s), 1);
}

TEST_F(TimeRecords, ARangeDeleteThatFailsLeavesEverything) {
    post(7, kMarch10, 2, 12.00);
    post(8, kMarch10, 3, 10.00);
    // Only the delete of employee 8's record fails. Whichever record is deleted first, both
    // records, both entries and employee 7's sums end up as before.
    failOn(u"DELETE ON Zeiterf WHEN OLD.Z_PersNr = 8"_s);
    EXPECT_THROW(cursor().service().DeleteZeiterfRange(kMarch10, kMarch10), std::exception);
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 2);
    EXPECT_EQ(count(u"Kosten.DB"_s), 2);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdNormal"), 2);
}

} // namespace
} // namespace operationstest
