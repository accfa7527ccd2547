/*
 * Tests the date, numbering and text helpers of recurring billing by calling them directly, with
 * no database. ShiftDateKeepMonthEnd moves a date forward by whole years. NextBillingPeriod takes
 * a definition's periods, which are laid out in a reference year, moves them forward by years and
 * finds the earliest planned date inside a range. TGeneratedPosNrs hands out position numbers for
 * template and delivery lines. The RecurringMemo functions build the fixed-pitch lines of the
 * run's memo.
 */
#include "commercial/billing/billingperiods.h"
#include "commercial/billing/defrgmodel.h"
#include "commercial/billing/generatedposnrs.h"
#include "commercial/billing/recurringmemo.h"
#include "commercial/dates.h"

#include <gtest/gtest.h>

namespace {

using testdates::dmy;

TEST(ShiftDateKeepMonthEnd, MovesForwardKeepingMonthEnds) {
    struct Case {
        int years;
        QDate from;
        QDate expected;
    };
    // A month's last day stays the last day, so 28.02.2023 becomes 29.02.2024 while 27.02.2023
    // stays the 27th. Zero or negative years leave the date as it is, and an invalid date stays
    // invalid.
    const Case cases[] = {
        {1, dmy(28, 2, 2023), dmy(29, 2, 2024)}, // the month's last day stays the last
        {1, dmy(29, 2, 2024), dmy(28, 2, 2025)},
        {4, dmy(29, 2, 2020), dmy(29, 2, 2024)}, // cut on the way, the last day again at the end
        {3, dmy(29, 2, 2020), dmy(28, 2, 2023)},
        {2, dmy(28, 2, 2022), dmy(29, 2, 2024)},
        {1, dmy(27, 2, 2023), dmy(27, 2, 2024)},
        {23, dmy(31, 1, 2002), dmy(31, 1, 2025)},
        {22, dmy(30, 4, 2002), dmy(30, 4, 2024)},
        {3, dmy(15, 3, 2002), dmy(15, 3, 2005)},
        {0, dmy(28, 2, 2023), dmy(28, 2, 2023)},
        {-4, dmy(28, 2, 2023), dmy(28, 2, 2023)}, // never back
        {5, QDate(), QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftDateKeepMonthEnd(c.years, c.from), c.expected)
            << c.years << " " << c.from.toString(u"dd.MM.yyyy").toStdString();
}

// Builds a reference year of twelve monthly periods, numbered by month, in the order number,
// start, end, bill date, creation date. Each runs from the 1st to the last day, with the bill date
// on the last day. The creation day is cut to the month's length, so createDay 31 gives
// 28.02.2002.
QList<TRgPeriod> monthly(int createDay, int year = 2002) {
    QList<TRgPeriod> periods;
    for (int m = 1; m <= 12; ++m) {
        const QDate start(year, m, 1);
        const QDate end = start.addDays(start.daysInMonth() - 1);
        const int day = std::min(createDay, start.daysInMonth());
        periods.append({m, start, end, end, QDate(year, m, day)});
    }
    return periods;
}

TEST(NextBillingPeriod, FindsTheEarliestMovedPeriodInTheRange) {
    struct Case {
        const char* name;
        QList<TRgPeriod> periods;
        QDate from, to, notBefore;
        QDate plan; // invalid: nothing found
    };
    // A January period whose creation date is invalid; the case using it expects it is never
    // found.
    TRgPeriod noCreation = monthly(25)[0];
    noCreation.CreateDate = QDate();
    // The creation date decides the plan date; for example, 'across New Year, month ends' finds
    // 31.12.2024 before 31.01.2025. Periods of a later reference year (2026) are never moved back
    // into 2025. notBefore skips earlier plans, so 1.6 gives the 25.6 plan.
    const Case cases[] = {
        {"one month", monthly(25), dmy(1, 3, 2025), dmy(31, 3, 2025), {}, dmy(25, 3, 2025)},
        {"not in the range", monthly(25), dmy(1, 3, 2025), dmy(24, 3, 2025), {}, {}},
        {"on the start", monthly(25), dmy(25, 3, 2025), dmy(25, 3, 2025), {}, dmy(25, 3, 2025)},
        {"before Rg.nicht vor", monthly(25), dmy(1, 1, 2025), dmy(31, 12, 2025), dmy(1, 6, 2025),
         dmy(25, 6, 2025)},
        {"on Rg.nicht vor", monthly(25), dmy(1, 1, 2025), dmy(31, 12, 2025), dmy(25, 6, 2025),
         dmy(25, 6, 2025)},
        {"across New Year, 28th",
         monthly(28),
         dmy(29, 12, 2024),
         dmy(31, 1, 2025),
         {},
         dmy(28, 1, 2025)},
        {"across New Year, month ends",
         monthly(31),
         dmy(15, 12, 2024),
         dmy(31, 1, 2025),
         {},
         dmy(31, 12, 2024)},
        {"a reference year after the range stays",
         monthly(25, 2026),
         dmy(1, 1, 2025),
         dmy(31, 12, 2025),
         {},
         {}},
        {"a reference year inside the range",
         monthly(25, 2026),
         dmy(1, 12, 2025),
         dmy(31, 1, 2026),
         {},
         dmy(25, 1, 2026)},
        {"month end into a leap year",
         monthly(31),
         dmy(1, 2, 2024),
         dmy(29, 2, 2024),
         {},
         dmy(29, 2, 2024)},
        {"no creation date is never found",
         {noCreation},
         dmy(1, 1, 2024),
         dmy(31, 12, 2024),
         {},
         {}},
        {"a reversed range finds nothing", monthly(25), dmy(31, 3, 2025), dmy(1, 3, 2025), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = NextBillingPeriod(c.periods, c.from, c.to, c.notBefore);
        // An empty result must go with an invalid expected plan, and a found period with a valid
        // one.
        ASSERT_EQ(found.has_value(), c.plan.isValid());
        if (found) {
            EXPECT_EQ(found->PlanDate, c.plan);
        }
    }
}

// The creation date moves by 22 years, from 28.12.2002 to 28.12.2024. The bill date and the range
// move by the same 22 years, into 2025, even though the plan stays in 2024.
TEST(NextBillingPeriod, MovesAllFourDatesTogether) {
    // A yearly invoice made at the end of the first reference year for the second one.
    const QList<TRgPeriod> yearly{
        {1, dmy(1, 1, 2003), dmy(31, 12, 2003), dmy(1, 1, 2003), dmy(28, 12, 2002)}};
    const auto found = NextBillingPeriod(yearly, dmy(1, 12, 2024), dmy(31, 12, 2024), {});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->PlanDate, dmy(28, 12, 2024));
    EXPECT_EQ(found->BillDate, dmy(1, 1, 2025));
    EXPECT_EQ(found->RangeStart, dmy(1, 1, 2025));
    EXPECT_EQ(found->RangeEnd, dmy(31, 12, 2025));
    EXPECT_EQ(found->Text(), QStringLiteral("01.01.2025 - 31.12.2025"));

    // February's period created on 31 January: its end moves to a leap year's end.
    const QList<TRgPeriod> february{
        {1, dmy(1, 2, 2002), dmy(28, 2, 2002), dmy(28, 2, 2002), dmy(31, 1, 2002)}};
    // The January plan moves by 22 years, into 2024. The range end, 28.02.2002, is a month's last
    // day, so it becomes 29.02.2024, and so does the bill date.
    const auto leap = NextBillingPeriod(february, dmy(1, 1, 2024), dmy(31, 1, 2024), {});
    ASSERT_TRUE(leap);
    EXPECT_EQ(leap->RangeEnd, dmy(29, 2, 2024));
    EXPECT_EQ(leap->BillDate, dmy(29, 2, 2024));
}

TEST(NextBillingPeriod, WalksARangeAcrossNewYearInDateOrder) {
    for (int createDay : {28, 31}) {
        SCOPED_TRACE(createDay);
        QList<QDate> plans;
        QDate from = dmy(15, 12, 2024);
        // Each round searches again from the day after the last plan found, so the loop stops once
        // nothing is left in the range. The expected list proves December comes before January for
        // both creation days.
        while (const auto p = NextBillingPeriod(monthly(createDay), from, dmy(31, 1, 2025), {})) {
            plans.append(p->PlanDate);
            from = p->PlanDate.addDays(1);
        }
        EXPECT_EQ(plans, (QList<QDate>{dmy(createDay, 12, 2024), dmy(createDay, 1, 2025)}));
    }
}

// Template numbers at or below 99 are scaled by a million. A template number not above the one
// before, or zero, is appended at the next million. A delivery line follows the last number at its
// level, in steps of 10000: 7010000 is followed by 7020000.
TEST(GeneratedPosNrs, TemplateNumbersStayAndDeliveryLinesFollow) {
    TGeneratedPosNrs numbers(1);
    EXPECT_EQ(numbers.TemplateLine(1000000), 1000000);
    EXPECT_EQ(numbers.TemplateLine(2), 2000000) << "normalised";
    EXPECT_EQ(numbers.TemplateLine(2000000), 3000000) << "not above the line before: appended";
    EXPECT_EQ(numbers.TemplateLine(0), 4000000) << "no number: appended";
    EXPECT_EQ(numbers.TemplateLine(7010000), 7010000);
    EXPECT_EQ(numbers.DeliveryLine(), 7020000) << "appended at the level of the line before";
    EXPECT_EQ(numbers.DeliveryLine(), 7030000);
}

// Delivery lines start at the constructor's number times a million, and at 1000000 when that
// number is zero or negative. Past 99000000 they go on at the level below (99010000). Once
// 99999999 has been used, both kinds of line return -1.
TEST(GeneratedPosNrs, DeliveryLinesGoOneLevelDownPast99AndStartAtTheFirstNumber) {
    TGeneratedPosNrs numbers(98);
    EXPECT_EQ(numbers.DeliveryLine(), 98000000);
    EXPECT_EQ(numbers.DeliveryLine(), 99000000);
    EXPECT_EQ(numbers.DeliveryLine(), 99010000) << "past 99 one level down, never back to 1";
    EXPECT_EQ(numbers.DeliveryLine(), 99020000);
    for (int first : {0, -5}) {
        TGeneratedPosNrs fromOne(first);
        EXPECT_EQ(fromOne.DeliveryLine(), 1000000);
    }
    TGeneratedPosNrs full(1);
    EXPECT_EQ(full.TemplateLine(99999999), 99999999);
    EXPECT_EQ(full.DeliveryLine(), -1) << "no number left";
    EXPECT_EQ(full.TemplateLine(5), -1);
}

TEST(RecurringMemo, LinesAreFormattedForAFixedPitchMemo) {
    // Columns: the object number is right-aligned in five characters, and a longer one, such as
    // 123456, pushes the rest along. The form name is padded to thirteen characters or cut at
    // thirteen with no space after it. Amounts use German separators and a euro sign.
    EXPECT_EQ(RecurringMemoHeader(),
              QStringLiteral("ObjNr Formular     Rg-Datum   Plandatum        Betrag Zeitraumtext"));
    const QString start =
        RecurringMemoLineStart(42, QStringLiteral("RV42_01"), dmy(31, 3, 2025), dmy(25, 3, 2025));
    EXPECT_EQ(start, QStringLiteral("   42 RV42_01      31.03.2025 25.03.2025 "));
    EXPECT_EQ(RecurringMemoLineStart(123456, QStringLiteral("EINE_SEHR_LANGE_NUMMER"),
                                     dmy(1, 1, 2025), dmy(1, 1, 2025)),
              QStringLiteral("123456 EINE_SEHR_LAN01.01.2025 01.01.2025 "));
    EXPECT_EQ(RecurringMemoMade(119.0, QStringLiteral("01.03.2025 - 31.03.2025")),
              QStringLiteral("    119,00 € 01.03.2025 - 31.03.2025"));
    EXPECT_EQ(RecurringMemoExists(1234.5), QStringLiteral("  1.234,50 € (bereits vorhanden)"));
    EXPECT_EQ(RecurringMemoEmpty(0.0), QStringLiteral("      0,00 € (leer, nicht erstellt)"));
    EXPECT_EQ(RecurringMemoPlanTotal(238.0),
              QStringLiteral("238,00 € (Gesamt-Bruttosumme)").rightJustified(74));
    EXPECT_EQ(RecurringCountText(7), QStringLiteral("  7 Rechnungen erstellt."));
    EXPECT_EQ(RecurringSummaryText(1234), QStringLiteral("1234 Rechnungen erstellt."));
    // The columns line up under the header.
    EXPECT_EQ(RecurringMemoHeader().indexOf(QStringLiteral("Betrag")) + 6,
              QString(start + RecurringMemoAmount(1.0)).size());
}

} // namespace
