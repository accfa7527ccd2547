/*
 * Tests the rules that decide when an activity falls due: how the next date steps for weekly,
 * monthly and quarterly intervals, the seven-day window the due test looks at, fixed dates
 * answered through a lookup, and the weekday, service and season filters. Each test builds an
 * activity with planningtest::activity and a DueContext from context(). That context fixes tour 4,
 * the weekday of the tested day, a service pattern and the shared interval table kIntervals. Dates
 * are compared as text so that failures print readable days.
 */
#include "commercial/planningvalues.h"
#include "commercial/scheduling/activitydue.h"
#include "commercial/scheduling/servicematch.h"
#include "platform/errors.h"

#include <QDate>
#include <gtest/gtest.h>

using planningtest::activity;
using testdates::D;

namespace {

// Formats a date as dd.MM.yyyy, or "leer" for EmptyDate, so failed comparisons show readable days
// instead of raw TDateTime numbers.
std::string text(TDateTime t) {
    return t == EmptyDate ? "leer" : DateOfDateTime(t).toString(u"dd.MM.yyyy").toStdString();
}

// The default execution intervals of a new client.
const TLuIntervall kIntervals = {{1, 1},   {2, 2},   {3, 3},   {4, 4},   {12, 5},
                                 {9, 6},   {13, 7},  {10, 8},  {14, 9},  {15, 10},
                                 {16, 11}, {11, 12}, {8, -1},  {20, -2}, {5, -3},
                                 {19, -4}, {6, -6},  {7, -12}, {17, 0},  {99, 400000000}};
// These are the keys into kIntervals that the cases below use. Key 1 maps to 1 and key 2 to 2
// (weekly, every second week), key 8 to -1 (monthly), key 5 to -3 (quarterly) and key 17 to 0
// (fixed dates). Key 42 has no entry.
constexpr int kEveryWeek = 1, kEverySecondWeek = 2, kMonthly = 8, kQuarterly = 5, kFixed = 17;

// Tour 4 with every service, tested on the weekday of the day.
DueContext context(TDateTime day, const QString& pattern = QStringLiteral("*")) {
    DueContext c;
    c.tourNr = 4;
    // Qt numbers Monday as 1 through Sunday as 7, the numbering that weekday texts such as "135"
    // are tested against.
    c.weekday = DateOfDateTime(day).dayOfWeek();
    c.servicePattern = pattern;
    c.fillDate = day;
    // Points at the static table, so the context stays valid after this function returns.
    c.intervals = &kIntervals;
    return c;
}

bool due(const ObjectActivity& a, TDateTime day, const DueContext& c) {
    return IsActivityDue(a, day, c).due;
}

// A monthly start on the 31st lands on each month end, but a day cut short by a shorter month
// stays cut: from 30 January the dates are 28 February, then 28 March. A start on 28 February is
// not treated as a month end, so April gives the 28th. Every second week from Monday 6 January,
// asked on the 14th, answers the 20th.
TEST(NextActivityDate, StepsByWeeksAndByMonthsKeepingMonthEnds) {
    struct Case {
        const char* name;
        int modus;
        TDateTime start;
        TDateTime day;
        TDateTime next;
    };
    const Case cases[] = {
        {"start on the day", kEveryWeek, D(2025, 1, 6), D(2025, 1, 6), D(2025, 1, 6)},
        {"start after the day, any interval", kFixed, D(2025, 1, 9), D(2025, 1, 6), D(2025, 1, 9)},
        {"weekly", kEveryWeek, D(2025, 1, 6), D(2025, 1, 14), D(2025, 1, 20)},
        {"every second week", kEverySecondWeek, D(2025, 1, 6), D(2025, 1, 14), D(2025, 1, 20)},
        {"every second week, on a visit", kEverySecondWeek, D(2025, 1, 6), D(2025, 2, 3),
         D(2025, 2, 3)},
        {"unknown interval counts weekly", 42, D(2025, 1, 6), D(2025, 1, 8), D(2025, 1, 13)},
        {"monthly from a month end: February", kMonthly, D(2025, 1, 31), D(2025, 2, 1),
         D(2025, 2, 28)},
        {"monthly from a month end: March", kMonthly, D(2025, 1, 31), D(2025, 3, 1),
         D(2025, 3, 31)},
        {"monthly from a month end: April", kMonthly, D(2025, 1, 31), D(2025, 4, 1),
         D(2025, 4, 30)},
        {"monthly from the 30th: cut to February", kMonthly, D(2025, 1, 30), D(2025, 2, 1),
         D(2025, 2, 28)},
        {"monthly from the 30th: the cut stays", kMonthly, D(2025, 1, 30), D(2025, 3, 1),
         D(2025, 3, 28)},
        {"28 February is no month end", kMonthly, D(2025, 2, 28), D(2025, 4, 1), D(2025, 4, 28)},
        {"leap February from a month end", kMonthly, D(2024, 1, 31), D(2024, 2, 2), D(2024, 2, 29)},
        {"quarterly from a month end, stepped month by month", kQuarterly, D(2024, 11, 30),
         D(2024, 12, 1), D(2025, 2, 28)},
        {"quarterly from a month end, next quarter", kQuarterly, D(2024, 11, 30), D(2025, 3, 1),
         D(2025, 5, 31)},
        {"quarterly from the 29th keeps the cut", kQuarterly, D(2024, 11, 29), D(2025, 3, 1),
         D(2025, 5, 28)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(NextActivityDate(activity(c.modus, c.start), c.day, context(c.day))),
                  text(c.next))
            << c.name;
    }
}

TEST(NextActivityDate, FixedDatesAnswerOnlyForTheDayItself) {
    QList<TDateTime> asked;
    DueContext c = context(D(2025, 3, 15));
    c.fixedDate = [&asked](int tour, int objekt, int taetig, TDateTime day) {
        EXPECT_EQ(tour, 4);
        EXPECT_EQ(objekt, 7);
        EXPECT_EQ(taetig, 3);
        asked.append(day);
        return day == D(2025, 3, 15);
    };
    const ObjectActivity a = activity(kFixed, D(2025, 1, 1));
    EXPECT_EQ(NextActivityDate(a, D(2025, 3, 15), c), D(2025, 3, 15));
    EXPECT_EQ(NextActivityDate(a, D(2025, 3, 14), c), EmptyDate);
    // Each call asks exactly once, for the asked day itself. NextActivityDate does not search
    // later days for a marked one, so an unmarked day yields EmptyDate.
    EXPECT_EQ(asked, (QList<TDateTime>{D(2025, 3, 15), D(2025, 3, 14)}));
}

// Key 99 maps to 400000000 weeks. Seven days each makes 2,800,000,000 days, more than the
// 2,147,483,647 an int holds, so the step must raise DbError.
TEST(NextActivityDate, SevenTimesTheWeeksRaisesOnOverflow) {
    EXPECT_THROW(
        NextActivityDate(activity(99, D(2025, 1, 1)), D(2025, 2, 1), context(D(2025, 2, 1))),
        DbError);
}

// A NextDateCarry passed through consecutive days may reuse its previous answer. Over 800 days
// from starts on a 31st, a 30th, 29 August and 28 February, each carried answer must equal a fresh
// one. This holds for monthly, quarterly, keys 20 (-2) and 6 (-6), and every second week.
// ASSERT_EQ stops at the first mismatch.
TEST(NextActivityDate, ACarriedDateGivesWhatSteppingFromTheStartGives) {
    for (TDateTime start : {D(2023, 1, 31), D(2023, 1, 30), D(2023, 8, 29), D(2023, 2, 28)}) {
        for (int modus : {kMonthly, kQuarterly, 20, 6, kEverySecondWeek}) {
            const ObjectActivity a = activity(modus, start);
            NextDateCarry carry;
            for (TDateTime day = start; day < start + 800; day += 1) {
                const DueContext c = context(day);
                ASSERT_EQ(text(NextActivityDate(a, day, c, &carry)),
                          text(NextActivityDate(a, day, c)))
                    << text(start) << " " << modus << " " << text(day);
            }
        }
    }
}

// The window runs over the seven days from the asked day. Asked on 14 January, it reaches the 20th
// and holds a visit. From 31 December it reaches the start on 6 January, while from 30 December it
// stops on the 5th.
TEST(IsActivityDue, EverySecondWeekIsDueInEveryOtherWindow) {
    const ObjectActivity a = activity(kEverySecondWeek, D(2025, 1, 6));
    struct Case {
        TDateTime day;
        bool due;
    };
    const Case cases[] = {{D(2025, 1, 6), true},   {D(2025, 1, 13), false}, {D(2025, 1, 20), true},
                          {D(2025, 1, 27), false}, {D(2025, 2, 3), true},   {D(2025, 1, 14), true},
                          {D(2024, 12, 31), true}, {D(2024, 12, 30), false}};
    for (const Case& c : cases)
        EXPECT_EQ(due(a, c.day, context(c.day)), c.due) << text(c.day);
}

TEST(IsActivityDue, AMonthlyActivityIsDueInTheWindowsHoldingItsDates) {
    const ObjectActivity a = activity(kMonthly, D(2025, 1, 31));
    for (TDateTime day = D(2025, 2, 1); day <= D(2025, 5, 31); day += 1) {
        const QDate date = DateOfDateTime(day);
        const QDate monthEnd(date.year(), date.month(), date.daysInMonth());
        // Due exactly when this month's end lies in the window. In February 2025 the 22nd (6 days
        // before the 28th) is due and the 21st (7 days before) is not.
        const bool expected = date.daysTo(monthEnd) < 7;
        EXPECT_EQ(due(a, day, context(day)), expected) << text(day);
    }
}

// A start date within day..day+6 makes the activity due for every interval, even kFixed without a
// fixed-date lookup and the unknown key 42.
TEST(IsActivityDue, AStartDateInsideTheWindowIsDueWhateverTheInterval) {
    const TDateTime day = D(2025, 3, 10);
    for (int modus : {kEveryWeek, kEverySecondWeek, kMonthly, kFixed, 42}) {
        EXPECT_TRUE(due(activity(modus, day), day, context(day))) << modus;
        EXPECT_TRUE(due(activity(modus, day + 6), day, context(day))) << modus;
        EXPECT_FALSE(due(activity(modus, day + 7), day, context(day))) << modus;
        EXPECT_FALSE(due(activity(modus, day + 30), day, context(day))) << modus;
    }
}

// Unlike a start date, a fixed date counts only on the asked day itself. A mark on the next day
// does not count, although it lies inside the window.
TEST(IsActivityDue, FixedDatesAreDueOnlyOnAMarkedDay) {
    const ObjectActivity a = activity(kFixed, D(2025, 1, 1));
    struct Case {
        const char* name;
        QList<TDateTime> marks;
        bool due;
    };
    const Case cases[] = {
        {"marked on the day", {D(2025, 3, 15)}, true},
        {"marked on the next day only", {D(2025, 3, 16)}, false},
        {"no fixed-date row", {}, false},
    };
    for (const Case& c : cases) {
        DueContext ctx = context(D(2025, 3, 15));
        ctx.fixedDate = [&c](int, int, int, TDateTime day) { return c.marks.contains(day); };
        EXPECT_EQ(due(a, D(2025, 3, 15), ctx), c.due) << c.name;
    }
}

TEST(IsActivityDue, WeekdayServiceAndSeasonMustFit) {
    const TDateTime monday = D(2025, 3, 10);
    struct Case {
        const char* name;
        const char* wtag;
        const char* service;
        const char* pattern;
        int weekday;
        bool due;
    };
    // An empty, blank or "*" weekday text accepts any weekday. A service passes when the tour
    // pattern is empty or blank, contains it, or holds a "*" anywhere. A "*" or blank service
    // passes any pattern.
    const Case cases[] = {
        {"weekday in the pattern", "135", "", "*", 1, true},
        {"weekday not in the pattern", "135", "", "*", 2, false},
        {"empty weekday pattern", "", "", "*", 2, true},
        {"star weekday pattern", "*", "", "*", 6, true},
        {"blank weekday pattern", "  ", "", "*", 6, true},
        {"service not in the tour's pattern", "", "A", "BC", 1, false},
        {"service in the pattern", "", "A", "AB", 1, true},
        {"pattern of every service", "", "A", "*", 1, true},
        {"pattern holding a star", "", "A", "B*", 1, true},
        {"empty pattern counts as every service", "", "A", "", 1, true},
        {"blank pattern counts as every service", "", "A", "   ", 1, true},
        {"service star", "", "*", "BC", 1, true},
        {"blank service", "", " ", "BC", 1, true},
    };
    for (const Case& c : cases) {
        ObjectActivity a = activity(kEveryWeek, monday);
        a.wtag = QString::fromLatin1(c.wtag);
        a.serviceId = QString::fromLatin1(c.service);
        DueContext ctx = context(monday, QString::fromLatin1(c.pattern));
        // Set after context() so the case's weekday is tested while the day stays Monday 10 March
        // 2025; the weekday comes from the context, not from the date.
        ctx.weekday = c.weekday;
        EXPECT_EQ(due(a, monday, ctx), c.due) << c.name;
    }

    // Seasons are given in 2000 and tested in 2025, so only day and month count. The winter season
    // runs from November across the year end into February.
    ObjectActivity summer = activity(kEveryWeek, D(2024, 1, 1));
    summer.saisonVon = D(2000, 4, 1);
    summer.saisonBis = D(2000, 10, 31);
    EXPECT_FALSE(due(summer, D(2025, 12, 8), context(D(2025, 12, 8))));
    EXPECT_TRUE(due(summer, D(2025, 6, 2), context(D(2025, 6, 2))));
    ObjectActivity winter = activity(kEveryWeek, D(2024, 1, 1));
    winter.saisonVon = D(2000, 11, 1);
    winter.saisonBis = D(2001, 2, 28);
    EXPECT_TRUE(due(winter, D(2025, 1, 13), context(D(2025, 1, 13))));
    EXPECT_FALSE(due(winter, D(2025, 6, 2), context(D(2025, 6, 2))));
}

TEST(IsActivityDue, AnActivityWithoutStartDateGetsTheFillDateOnlyWhenItPassesTheTests) {
    const TDateTime day = D(2025, 3, 10);
    ObjectActivity a = activity(kEverySecondWeek, EmptyDate);
    DueContext c = context(day);
    c.fillDate = D(2025, 3, 3);
    // Without a start date, the fill date of 3 March is offered as startToStore. Once the caller
    // stores it, the answer keeps its due flag and offers nothing more.
    const DueAnswer first = IsActivityDue(a, day, c);
    EXPECT_EQ(text(first.startToStore), text(D(2025, 3, 3)));
    a.startDatum = first.startToStore;
    const DueAnswer second = IsActivityDue(a, day, c);
    EXPECT_EQ(second.due, first.due);
    EXPECT_EQ(second.startToStore, EmptyDate);

    ObjectActivity wrongDay = activity(kEveryWeek, EmptyDate);
    wrongDay.wtag = QStringLiteral("5");
    EXPECT_EQ(IsActivityDue(wrongDay, day, context(day)).startToStore, EmptyDate);

    // A fill date a week on or more leaves the activity not due yet.
    c.fillDate = day + 7;
    // The fill date of 17 March lies outside the window of 10 to 16 March, so the activity is not
    // due, yet that start is still offered.
    const DueAnswer later = IsActivityDue(activity(kEveryWeek, EmptyDate), day, c);
    EXPECT_FALSE(later.due);
    EXPECT_EQ(later.startToStore, day + 7);
}

// MatchTourDay answers 0 for a fit, -1 for a weekday misfit and -2 for a service misfit. Weekday 0
// misfits even with an empty weekday text, and spaces around wtag and service are ignored. Here a
// star inside "C*" is no wildcard, so "Z" misfits.
TEST(MatchTourDay, TellsWeekdayAndServiceMisfitsApart) {
    struct Case {
        int weekday;
        const char* pattern;
        const char* wtag;
        const char* service;
        int result;
    };
    const Case cases[] = {
        {3, "AB", "135", "A", 0},   {2, "AB", "135", "A", -1}, {2, "AB", "", "C", -2},
        {2, "", "*", "C", 0},       {7, "C*", "7", "Z", -2},   {0, "*", "", "", -1},
        {4, "AB", " 4 ", " B ", 0}, {7, "C*", "7", "C", 0},    {5, "AB", "5", "*", 0},
        {5, "AB", "5", "*B", -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchTourDay(c.weekday, QString::fromLatin1(c.pattern),
                               QString::fromLatin1(c.wtag), QString::fromLatin1(c.service)),
                  c.result)
            << c.weekday << " " << c.pattern << " " << c.wtag << " " << c.service;
    // MatchServicePattern takes the pattern first and passes a null pattern or a null service;
    // ServiceFitsPattern takes the service first.
    EXPECT_TRUE(MatchServicePattern(QString(), QStringLiteral("A")));
    EXPECT_FALSE(MatchServicePattern(QStringLiteral("BC"), QStringLiteral("A")));
    EXPECT_TRUE(MatchServicePattern(QStringLiteral("BC"), QString()));
    EXPECT_TRUE(MatchServicePattern(QStringLiteral(" * "), QStringLiteral("Z")));
    // Only a pattern that is "*" stands for every service; the due rule
    // lets any pattern holding "*" pass.
    EXPECT_FALSE(MatchServicePattern(QStringLiteral("AB*"), QStringLiteral("C")));
    EXPECT_TRUE(ServiceFitsPattern(QStringLiteral("C"), QStringLiteral("AB*")));
}

} // namespace
