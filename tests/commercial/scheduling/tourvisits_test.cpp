/*
 * Tests how tour visits and activity occurrences are counted over a date range. CountTourVisits is
 * checked on plain lists of tour weekdays and on the tours an object has in the database.
 * CountActivityOccurrences is checked on activity rows with plan tours and on activity and object
 * numbers read from tables. PlannedActivityDays lists the visit dates that the counts must agree
 * with. An activity without a start date is given the period's first day, which is passed to a
 * callback and written back to its row.
 */
#include "commercial/commercialrulesfixture.h"
#include "commercial/planningvalues.h"
#include "commercial/scheduling/terminvorschau.h"
#include "commercial/scheduling/tourvisits.h"
#include "commercial/tourrows.h"

#include <QDate>

using planningtest::activity;
using testdates::D;

namespace {

// The interval table that every occurrence count and PlannedActivityDays call in this file
// receives.
const TLuIntervall kVisitIntervals = {{1, 1}, {2, 2}, {8, -1}, {17, 0}};

// March 2025 starts on a Saturday and has five Saturdays, Sundays and Mondays.
TEST(TourVisits, AWeekdayTourCountsOnlyTheDaysOfItsWeekday) {
    struct Case {
        const char* name;
        QList<int> weekdays;
        TDateTime from, to;
        int visits;
    };
    // Worked through with March 2025: Mondays fall on 3, 10, 17, 24 and 31 and Tuesdays on 4, 11,
    // 18 and 25, so the two tours give 9. From 1 to 6 March the days run Saturday to Thursday, so
    // weekday 4 is hit once on the last day, weekday 6 once on the first and weekday 5 never.
    // Weekday 0 adds one visit for the end day, but a reversed range counts nothing.
    const Case cases[] = {
        {"five Mondays", {1}, D(2025, 3, 1), D(2025, 3, 31), 5},
        {"four Tuesdays", {2}, D(2025, 3, 1), D(2025, 3, 31), 4},
        {"two tours", {1, 2}, D(2025, 3, 1), D(2025, 3, 31), 9},
        {"no Friday in the range", {5}, D(2025, 3, 1), D(2025, 3, 6), 0},
        {"the last day is the weekday", {4}, D(2025, 3, 1), D(2025, 3, 6), 1},
        {"one day on the weekday", {6}, D(2025, 3, 1), D(2025, 3, 1), 1},
        {"a tour without weekday counts the end day", {0}, D(2025, 3, 1), D(2025, 3, 31), 1},
        {"a range ending before it begins", {0, 1}, D(2025, 3, 5), D(2025, 3, 1), 0},
        {"no tour", {}, D(2025, 3, 1), D(2025, 3, 31), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountTourVisits(c.weekdays, c.from, c.to), c.visits) << c.name;
}

TEST(TourVisits, OccurrencesAreCountedOnTheVisitDaysOfToursWithAWeekday) {
    // The second value is the tour's weekday, 1 for Monday; the tour with 0 is the one without
    // weekday, which adds no occurrences.
    const QList<PlanTour> monday{{4, 1, EmptyDate, QStringLiteral("AB")}};
    const QList<PlanTour> mondayAndWithout{{4, 1, EmptyDate, QStringLiteral("AB")},
                                           {5, 0, EmptyDate, QStringLiteral("*")}};
    struct Case {
        const char* name;
        ObjectActivity activity;
        QList<PlanTour> tours;
        int count;
    };
    // Traced against March 2025: every second week from Monday 3 March hits 3, 17 and 31. A start
    // on Tuesday 18 March already counts Monday 17 of its week, then 24 and 31, giving 3. A
    // service the tour does not carry counts 0.
    const Case cases[] = {
        {"weekly on five Mondays", activity(1, D(2025, 1, 6)), monday, 5},
        {"a tour without weekday adds nothing", activity(1, D(2025, 1, 6)), mondayAndWithout, 5},
        {"every second week", activity(2, D(2025, 3, 3)), monday, 3},
        {"monthly", activity(8, D(2025, 1, 31)), monday, 1},
        {"service the tour does not do", activity(1, D(2025, 1, 6), "C"), monday, 0},
        {"starting in the middle of the month", activity(1, D(2025, 3, 18)), monday, 3},
    };
    for (const Case& c : cases) {
        QList<ObjectActivity> rows{c.activity};
        EXPECT_EQ(CountActivityOccurrences(rows, c.tours, D(2025, 3, 1), D(2025, 3, 31),
                                           kVisitIntervals, {}, {}),
                  c.count)
            << c.name;
    }
}

// A bill counts exactly the visits the plan has for the activity in the
// period, as the appointment preview shows them on the period's first day:
// the Monday whose seven days hold the first date (a Wednesday) is the visit
// that does it.
TEST(TourVisits, OccurrencesAreTheVisitsThePlanHasInThePeriod) {
    const PlanTour monday{4, 1, D(2026, 11, 30), QStringLiteral("*")};
    struct Case {
        const char* name;
        ObjectActivity activity;
        QDate from, to;
        QList<QDate> visits;
    };
    // The first visit is the Monday whose week holds the start. A start on Wednesday 16 December
    // 2026 gives Monday 14 December, which lies before the start itself, then 21 and 28; every
    // second week gives only 14 and 28.
    const Case cases[] = {
        {"weekly from a Wednesday, its first month",
         activity(1, D(2026, 12, 16)),
         {2026, 12, 1},
         {2026, 12, 31},
         {{2026, 12, 14}, {2026, 12, 21}, {2026, 12, 28}}},
        {"weekly from a Wednesday, the next month",
         activity(1, D(2026, 12, 16)),
         {2027, 1, 1},
         {2027, 1, 31},
         {{2027, 1, 4}, {2027, 1, 11}, {2027, 1, 18}, {2027, 1, 25}}},
        {"every second week from a Wednesday",
         activity(2, D(2026, 12, 16)),
         {2026, 12, 1},
         {2026, 12, 31},
         {{2026, 12, 14}, {2026, 12, 28}}},
        {"monthly from a Wednesday",
         activity(8, D(2026, 12, 16)),
         {2027, 1, 1},
         {2027, 1, 31},
         {{2027, 1, 11}}},
        {"weekly from the tour's Monday",
         activity(1, D(2026, 12, 21)),
         {2026, 12, 1},
         {2026, 12, 31},
         {{2026, 12, 21}, {2026, 12, 28}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PlannedActivityDays is given only the period's first day, so days past c.to are dropped
        // before comparing. The count over the same period must equal the number of days kept.
        QList<QDate> planned;
        for (const QDate& day :
             PlannedActivityDays(c.activity, {{monday, true}}, kVisitIntervals, {}, c.from))
            if (day <= c.to)
                planned.append(day);
        EXPECT_EQ(planned, c.visits);
        QList<ObjectActivity> rows{c.activity};
        EXPECT_EQ(CountActivityOccurrences(rows, {monday}, DateTimeOfDate(c.from),
                                           DateTimeOfDate(c.to), kVisitIntervals, {}, {}),
                  c.visits.size());
    }
}

TEST(TourVisits, AnActivityWithoutStartDateStartsOnTheFirstDayOfThePeriod) {
    QList<ObjectActivity> rows{activity(2, EmptyDate)};
    // Collects each call of the callback: the row index and the start date chosen for that row.
    QList<std::pair<int, TDateTime>> stored;
    const QList<PlanTour> monday{{4, 1, EmptyDate, QString()}};
    // From Saturday 1 March: the start date is 1 March, so the two-week
    // rhythm (1, 15, 29 March) hits the windows of Mondays 10 and 24 March.
    EXPECT_EQ(CountActivityOccurrences(rows, monday, D(2025, 3, 1), D(2025, 3, 31), kVisitIntervals,
                                       {},
                                       [&](int i, TDateTime start) {
                                           stored.append({i, start});
                                       }),
              2);
    // One call, for row 0, with the period's first day; the row in the list passed in carries that
    // date afterwards too.
    EXPECT_EQ(stored, (QList<std::pair<int, TDateTime>>{{0, D(2025, 3, 1)}}));
    EXPECT_EQ(rows[0].startDatum, D(2025, 3, 1));
}

class TourVisitTables : public commercialtest::CommercialRules {
protected:
    // Empties Touren.db, TourObj.db and ObjTaet.db after the base setup, so each test counts only
    // the tours, tour objects and activity rows it adds itself.
    void SetUp() override {
        CommercialRules::SetUp();
        for (const char* file : {"Touren.db", "TourObj.db", "ObjTaet.db"})
            table::aliases::database(datatest::kDb)->emptyTable(QString::fromLatin1(file));
    }
};

TEST_F(TourVisitTables, CountsTheToursThatHaveTheObject) {
    using namespace tourtest;
    // The objects and the activities the rows are of.
    for (int nr : {7, 8})
        addRow(QStringLiteral("Objekte.DB"),
               {{QStringLiteral("O_ID"), nr}, {QStringLiteral("O_Nr"), nr}});
    for (int nr : {3, 4})
        addRow(QStringLiteral("Taetig.DB"),
               {{QStringLiteral("T_ID"), nr}, {QStringLiteral("T_Nr"), nr}});
    addTour(1, 1);
    addTour(2, 2);
    addTour(3, 0);
    addTour(4, 5);
    addTourObject(1, 1, 7);
    addTourObject(2, 2, 7);
    addTourObject(3, 3, 7);
    addTourObject(4, 4, 8);
    // Five Mondays, four Tuesdays and the end day of the tour without weekday.
    EXPECT_EQ(CountTourVisits(7, D(2025, 3, 1), D(2025, 3, 31)), 10);
    // Object 9 has neither an object row nor a tour object row, so it counts nothing.
    EXPECT_EQ(CountTourVisits(9, D(2025, 3, 1), D(2025, 3, 31)), 0);

    addActivity(1, 7, 3, 1, QDate(2025, 1, 6));
    addActivity(2, 7, 3, 2, QVariant());
    // Rows 3 and 4 each differ from the counted pair in one of the two numbers, so only rows 1 and
    // 2 make up the 13.
    addActivity(3, 7, 4, 1, QDate(2025, 1, 6));
    addActivity(4, 8, 3, 1, QDate(2025, 1, 6));
    // Weekly: 5 Mondays + 4 Tuesdays; the two-week row starts on 1 March
    // (1, 15, 29 March): Mondays 10 and 24, Tuesdays 11 and 25.
    EXPECT_EQ(CountActivityOccurrences(3, 7, D(2025, 3, 1), D(2025, 3, 31), kVisitIntervals), 13);
    auto rows = open(QStringLiteral("ObjTaet.db"));
    // The row stored without a start date, TS_ID 2, now holds the period's first day in the table
    // as well.
    ASSERT_TRUE(rows->locate({QStringLiteral("TS_ID")}, {2}));
    EXPECT_EQ(rows->field(QStringLiteral("TS_StartDatum")).asDate(), QDate(2025, 3, 1));
}

} // namespace
