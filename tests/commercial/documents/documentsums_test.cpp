/*
 * Checks the document arithmetic on TDocumentLine values held in memory. DocumentVatDate picks the
 * date whose rates apply, and CalcDocumentLine prices one line and rounds it to cents.
 * RecalcDocument sums lines per tax code into a TDocumentSums and writes subtotal and repriced
 * values back into the vector it is given. ApplyPosArtDefaults resets a line when its kind
 * changes, and the offer path fills the calculation fields. Normal and lineOfKind build lines from
 * a stored net and rate, so several assertions read the lines after the call to see what it
 * changed.
 */
#include "commercial/dates.h"
#include "commercial/documents/documentsums.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testdates::D;

// Indexed by MwstKz: code 0 is tax-free, code 1 holds the rate that goes from 16 to 19 %, and code
// 2 holds 7 %. RecalcDocument takes each bucket's head VAT from this table.
const std::array<double, 3> kRates2006{0.0, 16.0, 7.0};
const std::array<double, 3> kRates2007{0.0, 19.0, 7.0};

// Leaves Menge and EPreis unset, so only the stored Netto and Mwst feed the sums. A nullopt code
// stands for a line without a code.
TDocumentLine Normal(double net, std::optional<int> code, double rate) {
    TDocumentLine line;
    line.PosArt = PosArtNormal;
    line.MwstKz = code;
    line.Netto = net;
    line.Mwst = rate;
    return line;
}

// Gives every kind code 1 and 16 %, so a test can tell whether RecalcDocument skips the line or
// counts it. The net defaults to 0, as a fresh subtotal has.
TDocumentLine lineOfKind(int posArt, double net = 0.0) {
    TDocumentLine line;
    line.PosArt = posArt;
    line.MwstKz = 1;
    line.Netto = net;
    line.Mwst = 16.0;
    return line;
}

// A print date before 2000-01-01 counts as not printed. With 1999-12-31 and a creation date of
// 2006-12-20, the creation date is chosen, while 2000-01-01 itself is taken. With neither date,
// the given today is used.
TEST(DocumentSums, VatDateFallsBackToCreationUntilPrinted) {
    const TDateTime today = D(2026, 12, 10);
    struct Case {
        TDateTime druck;
        TDateTime erstell;
        TDateTime expected;
    };
    const Case cases[] = {
        {EmptyDate, D(2006, 12, 20), D(2006, 12, 20)},
        {D(1999, 12, 31), D(2006, 12, 20), D(2006, 12, 20)},
        {D(2000, 1, 1), D(2006, 12, 20), D(2000, 1, 1)},
        {D(2007, 1, 3), D(2006, 12, 20), D(2007, 1, 3)},
        {EmptyDate, EmptyDate, today},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.druck << " / " << c.erstell);
        EXPECT_DOUBLE_EQ(DocumentVatDate(c.druck, c.erstell, today), c.expected);
    }
}

// Net is Menge times EPreis rounded to cents, VAT is the rounded net times the rate, and gross is
// their sum. For example, 2.5 x 0.25 = 0.625 gives 0.63, then 0.63 x 7 % = 0.0441 gives 0.04, for
// a gross of 0.67. Negative amounts round away from zero, so -6.25 x 7 % = -0.4375 gives -0.44.
TEST(DocumentSums, LineAmountsRoundNetAndVatToCents) {
    struct Case {
        double menge;
        double preis;
        double rate;
        double net;
        double vat;
        double gross;
    };
    const Case cases[] = {
        // 1.005 is held as 1.00499..., still rounded up.
        {3.0, 0.335, 19.0, 1.01, 0.19, 1.20}, {1.0, 100.05, 16.0, 100.05, 16.01, 116.06},
        {2.5, 0.25, 7.0, 0.63, 0.04, 0.67},   {-1.0, 6.25, 7.0, -6.25, -0.44, -6.69},
        {4.0, 12.5, 0.0, 50.0, 0.0, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menge << " x " << c.preis << " at " << c.rate);
        TDocumentLine line;
        line.Menge = c.menge;
        line.EPreis = c.preis;
        CalcDocumentLine(line, c.rate);
        EXPECT_DOUBLE_EQ(line.Netto, c.net);
        EXPECT_DOUBLE_EQ(line.Mwst, c.rate);
        EXPECT_DOUBLE_EQ(line.MwstBetrag, c.vat);
        EXPECT_DOUBLE_EQ(line.Brutto, c.gross);
    }
}

// The head does not add the line VAT amounts (3 x 0.02 = 0.06). Instead it rounds 0.30 x 16 % =
// 0.048 once per code.
TEST(DocumentSums, HeadVatIsTakenPerCodeOnTheNetSum) {
    // Three lines of 0.10 at 16 %: each line shows 0.02, the head 0.05.
    std::vector<TDocumentLine> lines(3, Normal(0.10, 1, 16.0));
    for (TDocumentLine& line : lines) {
        line.Menge = 1;
        line.EPreis = 0.10;
        CalcDocumentLine(line, 16.0);
        EXPECT_DOUBLE_EQ(line.MwstBetrag, 0.02);
    }
    const TDocumentSums sums = RecalcDocument(lines, kRates2006, false, false);
    EXPECT_DOUBLE_EQ(sums.NettoPerCode[1], 0.30);
    EXPECT_DOUBLE_EQ(sums.MwstPerCode[1], 0.05);
    EXPECT_DOUBLE_EQ(sums.Netto, 0.30);
    EXPECT_DOUBLE_EQ(sums.Mwst, 0.05);
    EXPECT_DOUBLE_EQ(sums.Brutto, 0.35);
}

TEST(DocumentSums, MixedCodesAndKindsFillTheirBuckets) {
    std::vector<TDocumentLine> lines = {
        Normal(100.00, 0, 0.0),
        Normal(10.05, 1, 19.0),
        Normal(20.00, std::nullopt, 19.0), // no code: the default code
        Normal(6.25, 2, 7.0),
        Normal(1.00, 7, 0.0), // unknown code: tax-free bucket
        lineOfKind(PosArtAlternativ, 500.0),
        lineOfKind(PosArtBedarf, 600.0),
        lineOfKind(PosArtTextLine, 700.0), // a former normal line keeps its net
        lineOfKind(PosArtNeueSeite, 800.0),
    };
    const TDocumentSums sums = RecalcDocument(lines, kRates2007, false, false);
    // Code 0 holds 100.00 plus the code-7 line's 1.00. Code 1 holds 10.05 plus the uncoded 20.00,
    // so the default code checked here is code 1.
    EXPECT_DOUBLE_EQ(sums.NettoPerCode[0], 101.00);
    EXPECT_DOUBLE_EQ(sums.NettoPerCode[1], 30.05);
    EXPECT_DOUBLE_EQ(sums.NettoPerCode[2], 6.25);
    EXPECT_DOUBLE_EQ(sums.MwstPerCode[0], 0.0);
    EXPECT_DOUBLE_EQ(sums.MwstPerCode[1], 5.71); // 5.7095
    EXPECT_DOUBLE_EQ(sums.MwstPerCode[2], 0.44); // 0.4375
    // Head net is 101.00 + 30.05 + 6.25 = 137.30. Head VAT adds the rounded bucket amounts, 5.71 +
    // 0.44 = 6.15.
    EXPECT_DOUBLE_EQ(sums.Netto, 137.30);
    EXPECT_DOUBLE_EQ(sums.Mwst, 6.15);
    EXPECT_DOUBLE_EQ(sums.Brutto, 143.45);
    // Skipped kinds keep their own amounts.
    EXPECT_DOUBLE_EQ(lines[5].Netto, 500.0);
    EXPECT_DOUBLE_EQ(lines[7].Netto, 700.0);
}

// Runs two calls on the same lines. With the third argument false, each line keeps its stored rate
// and VAT amount. With true, every priced line is repriced at the kRates2007 rate of its code
// while its Netto stays.
TEST(DocumentSums, RatesFollowTheDocumentDateOnlyWhenAsked) {
    // Priced in 2006, the document date moves into 2007.
    std::vector<TDocumentLine> lines = {Normal(100.0, 1, 16.0), Normal(50.0, 2, 7.0),
                                        lineOfKind(PosArtZwisumme)};
    // Normal sets no VAT amount, so 16.0 is placed here to show whether the first call overwrites
    // it.
    lines[0].MwstBetrag = 16.0;
    const TDocumentSums kept = RecalcDocument(lines, kRates2007, false, false);
    EXPECT_DOUBLE_EQ(lines[0].Mwst, 16.0);
    EXPECT_DOUBLE_EQ(lines[0].MwstBetrag, 16.0);
    // The head always takes the rates of the document date; the subtotal the
    // lines' stored ones.
    EXPECT_DOUBLE_EQ(kept.Mwst, 22.50);
    EXPECT_DOUBLE_EQ(lines[2].MwstBetrag, 19.50);

    const TDocumentSums moved = RecalcDocument(lines, kRates2007, true, false);
    EXPECT_DOUBLE_EQ(lines[0].Mwst, 19.0);
    EXPECT_DOUBLE_EQ(lines[0].MwstBetrag, 19.0);
    EXPECT_DOUBLE_EQ(lines[0].Brutto, 119.0);
    EXPECT_DOUBLE_EQ(lines[1].Brutto, 53.5);
    EXPECT_DOUBLE_EQ(lines[2].MwstBetrag, 22.50);
    EXPECT_DOUBLE_EQ(lines[2].Brutto, 172.50);
    EXPECT_DOUBLE_EQ(moved.Brutto, 172.50);
}

// A subtotal overwrites the 99.0 it held with the priced lines since the previous subtotal,
// leaving out the alternative line's 9.0.
TEST(DocumentSums, SubtotalsRunSinceThePreviousSubtotal) {
    std::vector<TDocumentLine> lines = {
        Normal(0.10, 1, 16.0),
        Normal(0.10, 1, 16.0),
        lineOfKind(PosArtAlternativ, 9.0),
        lineOfKind(PosArtZwisumme, 99.0),
        lineOfKind(PosArtZwisumme, 99.0),
        Normal(2.00, 0, 0.0),
        lineOfKind(PosArtZwisumme),
    };
    // The returned head sums are not used here; only the subtotal lines written back into the
    // vector are checked.
    RecalcDocument(lines, kRates2006, false, false);
    // The subtotal VAT is summed unrounded: 0.032 shows 0.03, not 0.04.
    EXPECT_DOUBLE_EQ(lines[3].Netto, 0.20);
    EXPECT_DOUBLE_EQ(lines[3].MwstBetrag, 0.03);
    EXPECT_DOUBLE_EQ(lines[3].Brutto, 0.23);
    // A subtotal right after a subtotal shows 0.
    EXPECT_DOUBLE_EQ(lines[4].Netto, 0.0);
    EXPECT_DOUBLE_EQ(lines[4].Brutto, 0.0);
    // The last subtotal covers only the tax-free 2.00 line after the two subtotals, so its VAT is
    // 0.
    EXPECT_DOUBLE_EQ(lines[6].Netto, 2.00);
    EXPECT_DOUBLE_EQ(lines[6].MwstBetrag, 0.0);
}

// For text, subtotal and new-page kinds, the line's Menge, EPreis, Mwst and code are set to 0 (the
// code is 0, not empty), while Netto stays at 20.0. A subtotal with an empty Kurztext gets the
// text Zwischensumme but keeps a text already given. Alternative and normal kinds change none of
// these fields.
TEST(DocumentSums, KindChangeClearsAmountsOfNonPricedLines) {
    struct Case {
        int kind;
        const char* text;
        bool cleared;
        const char* expectedText;
    };
    const Case cases[] = {
        {PosArtTextLine, "Hinweis", true, "Hinweis"},
        {PosArtZwisumme, "", true, "Zwischensumme"},
        {PosArtZwisumme, "Summe Bau", true, "Summe Bau"},
        {PosArtNeueSeite, "", true, ""},
        {PosArtAlternativ, "", false, ""},
        {PosArtNormal, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TDocumentLine line = Normal(20.0, 2, 7.0);
        line.Menge = 2;
        line.EPreis = 10;
        line.Kurztext = QString::fromUtf8(c.text);
        ApplyPosArtDefaults(line, c.kind);
        EXPECT_EQ(line.Menge, c.cleared ? 0.0 : 2.0);
        EXPECT_EQ(line.EPreis, c.cleared ? 0.0 : 10.0);
        EXPECT_EQ(line.Mwst, c.cleared ? 0.0 : 7.0);
        EXPECT_EQ(line.MwstKz, c.cleared ? 0 : 2);
        EXPECT_DOUBLE_EQ(line.Netto, 20.0);
        EXPECT_EQ(line.Kurztext, QString::fromUtf8(c.expectedText));
    }
    // IsCalculatedPosArt counts Bedarf lines as calculated but not subtotals.
    EXPECT_TRUE(IsCalculatedPosArt(PosArtBedarf));
    EXPECT_FALSE(IsCalculatedPosArt(PosArtZwisumme));
}

// Uses Menge 2, EPreis 10, BasisPreis 3, BasisMinuten 15 and 4 Einsaetze against TOfferCalc{25,
// 12}. Intervallpreis is 2 x 10 = 20 and Gesamtpreis 240 is 20 x 12. GesamtKosten is 2 x 3 x 4 =
// 24, which is 24 / 12 = 2 per interval. Gesamtzeit is 2 x 15 x 4 = 120, which is 120 / 12 = 10
// per interval.
TEST(DocumentSums, OfferCalculation) {
    TDocumentLine line;
    line.Menge = 2;
    line.EPreis = 10.0;
    line.BasisPreis = 3.0;
    line.BasisMinuten = 15.0;
    line.Einsaetze = 4;
    const TOfferCalc offer{25.0, 12.0};
    CalcDocumentLine(line, 19.0, &offer);
    EXPECT_DOUBLE_EQ(line.Intervallpreis, 20.0);
    EXPECT_DOUBLE_EQ(line.Gesamtpreis, 240.0);
    EXPECT_DOUBLE_EQ(line.GesamtKosten, 24.0);
    EXPECT_DOUBLE_EQ(line.IntervallKosten, 2.0);
    EXPECT_DOUBLE_EQ(line.Gesamtzeit, 120.0);
    EXPECT_DOUBLE_EQ(line.IntervallZeit, 10.0);

    // Zero instalments and operations count as one; a markup of -100 %
    // must not produce a division by zero.
    TDocumentLine plain = line;
    plain.Einsaetze = 0;
    for (double markup : {0.0, -100.0}) {
        SCOPED_TRACE(markup);
        const TOfferCalc zero{markup, 0.0};
        CalcDocumentLine(plain, 19.0, &zero);
        // Cost is 2 x 3 = 6 and time is 2 x 15 = 30, each equal to its per-interval value. Both
        // markups yield the same figures.
        EXPECT_DOUBLE_EQ(plain.Gesamtpreis, 20.0);
        EXPECT_DOUBLE_EQ(plain.GesamtKosten, 6.0);
        EXPECT_DOUBLE_EQ(plain.IntervallKosten, 6.0);
        EXPECT_DOUBLE_EQ(plain.Gesamtzeit, 30.0);
        EXPECT_DOUBLE_EQ(plain.IntervallZeit, 30.0);
    }

    // Head totals, subtotal of the offer values, and the profit.
    TDocumentLine second = line;
    // Set after the calculation, so RecalcDocument has to take 0.333 as stored. The subtotal adds
    // it unrounded to 2.333, while the head rounds its cost to 2.33.
    second.IntervallKosten = 0.333;
    std::vector<TDocumentLine> lines = {line, second, lineOfKind(PosArtZwisumme)};
    lines[0].MwstKz = 1;
    lines[1].MwstKz = 1;
    const TDocumentSums sums = RecalcDocument(lines, kRates2007, false, true);
    EXPECT_DOUBLE_EQ(lines[2].Gesamtpreis, 480.0);
    EXPECT_DOUBLE_EQ(lines[2].IntervallKosten, 2.333);
    // Head totals add both lines: 20 + 20 = 40, 240 + 240 = 480, costs 24 + 24 = 48, and times 10
    // + 10 and 120 + 120. Profit is price less cost, so 480 - 48 = 432.
    EXPECT_DOUBLE_EQ(sums.CalcBetragInt, 40.0);
    EXPECT_DOUBLE_EQ(sums.CalcBetragEinsatz, 480.0);
    EXPECT_DOUBLE_EQ(sums.KostenIntervall, 2.33);
    EXPECT_DOUBLE_EQ(sums.KostenEinsatz, 48.0);
    EXPECT_DOUBLE_EQ(sums.GewinnIntervall, 40.0 - 2.33);
    EXPECT_DOUBLE_EQ(sums.GewinnEinsatz, 432.0);
    EXPECT_DOUBLE_EQ(sums.CalczeitInt, 20.0);
    EXPECT_DOUBLE_EQ(sums.CalczeitEinsatz, 240.0);

    // Outside offers the calculation totals stay 0.
    const TDocumentSums notOffer = RecalcDocument(lines, kRates2007, false, false);
    EXPECT_DOUBLE_EQ(notOffer.CalcBetragEinsatz, 0.0);
}

} // namespace
