/*
 * Tests TPackedDate and the free functions that convert it to and from day numbers and double
 * date-times and step it by days, months and years. P from valuestest builds the dates year first.
 * Invalid fields give 0 or a null date rather than an exception. Steps past the fields' range
 * throw DbError and leave the date unchanged, while day steps stop at fixed ends. Month and year
 * steps cut the day to the target month's length.
 */
#include "core/values/packeddate.h"
#include "core/values/packeddates.h"
#include "platform/errors.h"

#include <QDate>
#include <gtest/gtest.h>
#include <limits>

namespace {

using valuestest::P;

::testing::AssertionResult SameDate(TPackedDate actual, TPackedDate expected) {
    // Compares the whole dates and, on mismatch, prints both as day.month.year, which a raw-word
    // failure would not show.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << int(actual.Day) << "." << int(actual.Month) << "." << actual.Year << " instead of "
           << int(expected.Day) << "." << int(expected.Month) << "." << expected.Year;
}

TEST(PackedDate, StoresDayInTheHighByteAndYearInTheLowWord) {
    const TPackedDate p = P(2024, 3, 5);
    // The day 0x05 sits in the top byte, the month 0x03 below it, and the year 0x07E8 in the low
    // word.
    EXPECT_EQ(p.raw(), 0x050307E8u);
    EXPECT_EQ(TPackedDate::fromRaw(0x050307E8u), p);
    // Ordering by the raw word would put 5.3.2024 after 1.12.2030.
    EXPECT_GT(p.raw(), P(2030, 12, 1).raw());
    // A default-constructed date is the null date that the later tests use as "no date".
    EXPECT_TRUE(TPackedDate().isNull());
}

TEST(PackedDate, RoundTripsThroughDateTimeAndDayNumbers) {
    // A 13-day stride crosses every month and weekday over two centuries while keeping the loop
    // short; the first date of the loop is day number 0.
    for (QDate date(1899, 12, 30); date <= QDate(2101, 1, 1); date = date.addDays(13)) {
        const TPackedDate p = P(date.year(), date.month(), date.day());
        const qint32 dayNo = PackedToDayNo(p);
        // Day numbers count from the loop's first date, so PackedToDayNo must agree with
        // QDate::daysTo from that day.
        EXPECT_EQ(dayNo, QDate(1899, 12, 30).daysTo(date));
        EXPECT_TRUE(SameDate(DayNoToPacked(dayNo), p));
        // Adding 0.75 puts a time of day into the double; DateToPacked must drop it and give back
        // the same date.
        EXPECT_TRUE(SameDate(DateToPacked(PackedToDate(p) + 0.75), p));
    }
    EXPECT_EQ(PackedToDayNo(P(2024, 3, 5)), 45356);
}

TEST(PackedDate, UnusableValuesGiveNoDate) {
    // Each of these fails a different check: day 0, month 0, month 13, a leap day in a non-leap
    // year, the 31st of a 30-day month, a year before the earliest valid one, year 0, and the null
    // date.
    const TPackedDate unusable[] = {P(2024, 3, 0),  P(2024, 0, 5),   P(2024, 13, 1), P(2023, 2, 29),
                                    P(2024, 4, 31), P(1898, 12, 31), P(0, 1, 1),     TPackedDate()};
    for (const TPackedDate p : unusable) {
        EXPECT_FALSE(IsValidPackedDate(p)) << p.raw();
        EXPECT_EQ(PackedToDate(p), 0.0) << p.raw();
        EXPECT_EQ(PackedToDayNo(p), 0) << p.raw();
    }
    // These two valid cases mark the edges: the earliest valid year starts on its first day, and a
    // real leap day passes.
    EXPECT_TRUE(IsValidPackedDate(P(1899, 1, 1)));
    EXPECT_TRUE(IsValidPackedDate(P(2024, 2, 29)));
}

TEST(PackedDate, UndecodableDateTimeGivesZero) {
    // NaN, infinity and the two far out-of-range day counts cannot be decoded, and each must give
    // the null date.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 3.0e6, -7.0e5};
    for (double d : values)
        EXPECT_TRUE(DateToPacked(d).isNull()) << d;
}

// Each case applies one IncPackedDay. The null date steps to day number 1, and a step beyond the
// last reachable date leaves the date where it is.
TEST(PackedDate, DaySteps) {
    struct Case {
        TPackedDate start;
        TPackedDate next;
    } const cases[] = {
        {P(2024, 2, 28), P(2024, 2, 29)},
        {P(2023, 2, 28), P(2023, 3, 1)},
        {P(2024, 12, 31), P(2025, 1, 1)},
        {TPackedDate(), P(1899, 12, 31)},
        {P(2173, 10, 13), P(2173, 10, 14)},
        {P(2173, 10, 14), P(2173, 10, 14)}, // the last date a step may leave
        {P(2200, 1, 1), P(2200, 1, 1)},
    };
    for (const Case& c : cases) {
        TPackedDate p = c.start;
        IncPackedDay(p);
        EXPECT_TRUE(SameDate(p, c.next));
    }

    TPackedDate p = P(2024, 3, 1);
    DecPackedDay(p);
    EXPECT_TRUE(SameDate(p, P(2024, 2, 29)));
    p = P(1899, 12, 31);
    DecPackedDay(p);
    EXPECT_TRUE(SameDate(p, P(1899, 12, 30)));
    // DecPackedDay stops at day number 0, just as IncPackedDay stops at its upper end.
    DecPackedDay(p); // day number 0: no further
    EXPECT_TRUE(SameDate(p, P(1899, 12, 30)));
}

struct MonthCase {
    TPackedDate start;
    TPackedDate incremented;
    TPackedDate toMonthEnd;
    TPackedDate decremented;
};

// Each row holds the start, then the results of IncPackedMonth, IncPackedMonthEx with true (which
// moves to the month's last day), and DecPackedMonth. A 31st becomes the target month's last day,
// and the year-2000 and 1900 rows test the century leap rules.
TEST(PackedDate, MonthStepsKeepTheDayCutToTheMonth) {
    const MonthCase cases[] = {
        {P(2024, 1, 31), P(2024, 2, 29), P(2024, 2, 29), P(2023, 12, 31)},
        {P(2023, 1, 31), P(2023, 2, 28), P(2023, 2, 28), P(2022, 12, 31)},
        {P(2024, 12, 15), P(2025, 1, 15), P(2025, 1, 31), P(2024, 11, 15)},
        {P(2023, 2, 28), P(2023, 3, 28), P(2023, 3, 31), P(2023, 1, 28)},
        {P(2023, 3, 31), P(2023, 4, 30), P(2023, 4, 30), P(2023, 2, 28)},
        {P(2024, 1, 10), P(2024, 2, 10), P(2024, 2, 29), P(2023, 12, 10)},
        {P(2000, 3, 30), P(2000, 4, 30), P(2000, 4, 30), P(2000, 2, 29)},
        {P(1900, 3, 29), P(1900, 4, 29), P(1900, 4, 30), P(1900, 2, 28)},
    };
    for (const MonthCase& c : cases) {
        TPackedDate p = c.start;
        IncPackedMonth(p);
        EXPECT_TRUE(SameDate(p, c.incremented));
        p = c.start;
        IncPackedMonthEx(p, true);
        EXPECT_TRUE(SameDate(p, c.toMonthEnd));
        p = c.start;
        DecPackedMonth(p);
        EXPECT_TRUE(SameDate(p, c.decremented));
    }
}

TEST(PackedDate, YearStepCutsLeapDay) {
    TPackedDate p = P(2024, 2, 29);
    // The leap day moves to the 28th of the next year, since that year has no 29th; a day after
    // February keeps its day.
    IncPackedYear(p);
    EXPECT_TRUE(SameDate(p, P(2025, 2, 28)));
    p = P(2024, 3, 1);
    IncPackedYear(p);
    EXPECT_TRUE(SameDate(p, P(2025, 3, 1)));
}

TEST(PackedDate, StepsBeyondTheFieldsRaiseInsteadOfWrapping) {
    // Month 0 cannot be decremented, and the largest year cannot be stepped past. Each case throws
    // DbError, and the checks after the throws show that the date was not changed.
    TPackedDate noMonth = P(2024, 0, 5);
    EXPECT_THROW(DecPackedMonth(noMonth), DbError);
    EXPECT_TRUE(SameDate(noMonth, P(2024, 0, 5)));
    TPackedDate last = P(65535, 12, 1);
    EXPECT_THROW(IncPackedMonth(last), DbError);
    EXPECT_THROW(IncPackedYear(last), DbError);
    EXPECT_TRUE(SameDate(last, P(65535, 12, 1)));
}

TEST(DateTimeArithmetic, MonthStepsDropTheTime) {
    // The 0.5 and 0.25 time fractions are dropped: the result is the whole-day value of the
    // stepped date.
    double d = PackedToDate(P(2024, 1, 31)) + 0.5;
    IncMonthOfDate(d);
    EXPECT_EQ(d, PackedToDate(P(2024, 2, 29)));
    d = PackedToDate(P(2024, 1, 10)) + 0.25;
    DecMonthOfDate(d);
    EXPECT_EQ(d, PackedToDate(P(2023, 12, 10)));
}

TEST(DateTimeArithmetic, YearChangesGiveNoDateForAMissingLeapDay) {
    const double leapDay = PackedToDate(P(2024, 2, 29));
    EXPECT_EQ(SetYearOfDate(2028, leapDay), PackedToDate(P(2028, 2, 29)));
    EXPECT_EQ(SetYearOfDate(2023, leapDay), 0.0);
    EXPECT_EQ(IncYearOfDate(leapDay), 0.0);
    EXPECT_EQ(DecYearOfDate(leapDay), 0.0);
    const double day = PackedToDate(P(2024, 12, 31));
    EXPECT_EQ(IncYearOfDate(day), PackedToDate(P(2025, 12, 31)));
    EXPECT_EQ(DecYearOfDate(day), PackedToDate(P(2023, 12, 31)));
}

} // namespace
