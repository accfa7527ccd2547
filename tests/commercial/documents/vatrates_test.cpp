/*
 * Checks the VAT-rate lookups against rate rows built in memory, so no table is read. The lookups
 * cover the rate of a code at a date, the rates of codes 0 to 2 at once, the full rate, the
 * matching row with its texts, the code that carries a given rate, and the VAT on an amount. Each
 * test builds its rows from StandardRows and traces dates on both sides of the change from 16 % to
 * 19 %.
 */
#include "commercial/dates.h"
#include "commercial/documents/vatrates.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using testdates::D;

// The rates as a new client starts with them: the full rate changes from
// 16 % to 19 % on 01.01.2007.
std::vector<TVatRateRow> StandardRows() {
    // Fields in order: key, code, short text, long text, rate, first day and last day of validity.
    // Code 1 has two rows whose periods meet without a gap, so every date from 2000 through 2100
    // finds exactly one full rate.
    return {
        {1, 0, QStringLiteral("Mwst-frei"), QStringLiteral("Keine"), 0.0, D(2000, 1, 1),
         D(2100, 12, 31)},
        {2, 1, QStringLiteral("Mwst 16 %"), QStringLiteral("voll"), 16.0, D(2000, 1, 1),
         D(2006, 12, 31)},
        {3, 2, QStringLiteral("Mwst 7 %"), QStringLiteral("halb"), 7.0, D(2000, 1, 1),
         D(2100, 12, 31)},
        {4, 1, QStringLiteral("Mwst 19 %"), QStringLiteral("voll"), 19.0, D(2007, 1, 1),
         D(2100, 12, 31)},
    };
}

TEST(VatRates, RatePerCodeAcrossTheRateChange) {
    struct Case {
        int code;
        TDateTime date;
        double rate;
    };
    // Code 1 on 31.12.2006 falls in the 16 % row and one day later in the 19 % row. Dates before
    // 2000 or after 2100 match no row of any code, and these cases all expect 16 there, even for
    // code 0, whose rows say 0.
    const Case cases[] = {
        {1, D(2006, 12, 31), 16.0},
        {1, D(2007, 1, 1), 19.0},
        {1, D(2000, 1, 1), 16.0},
        {2, D(2006, 12, 31), 7.0},
        {2, D(2007, 1, 1), 7.0},
        {0, D(2007, 1, 1), 0.0},
        // Outside every period the fallback applies, to code 0 as well.
        {0, D(1999, 12, 31), 16.0},
        {1, D(1999, 12, 31), 16.0},
        {2, D(2101, 1, 1), 16.0},
        // An unknown code has no rows.
        {3, D(2007, 1, 1), 16.0},
    };
    const auto rows = StandardRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " date " << c.date);
        EXPECT_DOUBLE_EQ(GetVatRateAt(rows, c.code, c.date), c.rate);
    }
    // The array is indexed by code, so only index 1 moves from 16 to 19 across the change while
    // codes 0 and 2 keep their rates.
    const auto before = VatRatesAt(rows, D(2006, 6, 1));
    const auto after = VatRatesAt(rows, D(2007, 6, 1));
    EXPECT_EQ(before, (std::array<double, 3>{0.0, 16.0, 7.0}));
    EXPECT_EQ(after, (std::array<double, 3>{0.0, 19.0, 7.0}));
    EXPECT_DOUBLE_EQ(DefaultVatRate(rows, D(2026, 12, 10)), 19.0);
    // With no rows at all the full rate is FallbackVatRate itself.
    EXPECT_DOUBLE_EQ(DefaultVatRate({}, D(2026, 12, 10)), FallbackVatRate);
}

TEST(VatRates, LookupGivesTextsAndOverlapsGoToTheSmallerId) {
    auto rows = StandardRows();
    // Listed first but with the larger key: the older row must still win.
    rows.insert(rows.begin(), {9, 2, QStringLiteral("Neu"), QStringLiteral("neu"), 5.0,
                               D(2020, 1, 1), EmptyDate});
    // Row 3 and the inserted row 9 both cover code 2 on 01.01.2021. The result must be row 3's 7 %
    // and its texts, although row 9 comes first in the vector.
    const TVatLookup hit = LookupVatRate(rows, 2, D(2021, 1, 1));
    EXPECT_TRUE(hit.Found);
    EXPECT_DOUBLE_EQ(hit.Rate, 7.0);
    EXPECT_EQ(hit.Kurz, QStringLiteral("Mwst 7 %"));
    EXPECT_EQ(hit.Lang, QStringLiteral("halb"));
    // After the older row ends, the open-ended newer row takes over.
    EXPECT_DOUBLE_EQ(GetVatRateAt(rows, 2, D(2150, 1, 1)), 5.0);

    // A miss still carries a usable rate: Found is false, Rate is the 16 fallback and the texts
    // stay empty.
    const TVatLookup miss = LookupVatRate(rows, 1, D(1990, 1, 1));
    EXPECT_FALSE(miss.Found);
    EXPECT_DOUBLE_EQ(miss.Rate, 16.0);
    EXPECT_TRUE(miss.Kurz.isEmpty());
}

TEST(VatRates, CodeOfRate) {
    const auto rows = StandardRows();
    EXPECT_EQ(VatCodeOfRate(rows, 19.0, D(2008, 1, 1)), 1);
    // 16 % was valid for code 1 only until 2006, so in 2008 no code carries it and 0 comes back.
    EXPECT_EQ(VatCodeOfRate(rows, 16.0, D(2008, 1, 1)), 0);
    EXPECT_EQ(VatCodeOfRate(rows, 16.0, D(2005, 1, 1)), 1);
    // A rate that is 0.0005 off still counts as code 2's 7 %.
    EXPECT_EQ(VatCodeOfRate(rows, 7.0005, D(2008, 1, 1)), 2);
    // Without a full-rate row the fallback is compared.
    EXPECT_EQ(VatCodeOfRate({}, 16.0, D(2008, 1, 1)), 1);
}

TEST(VatRates, VatAmountRoundsHalfAwayFromZero) {
    struct Case {
        double amount;
        double rate;
        double vat;
    };
    // Rounding is to the cent and half away from zero. For example, 100.05 × 16 % = 16.008 gives
    // 16.01, 0.5 × 19 % = 0.095 gives 0.10, and the negative amount mirrors the positive one.
    const Case cases[] = {
        {100.05, 16.0, 16.01}, {0.10, 16.0, 0.02},  {0.30, 16.0, 0.05}, {0.5, 19.0, 0.10},
        {6.25, 7.0, 0.44},     {-6.25, 7.0, -0.44}, {123.45, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " at " << c.rate);
        EXPECT_DOUBLE_EQ(CalcVatAmount(c.amount, c.rate), c.vat);
    }
}

} // namespace
