/*
 * Tests the offer price sheet. The fixture adds service 4 to Taetig.DB and opens a new offer head.
 * Each test then sets the head's markup (R_CalcAufschlag) and instalments (R_CalcRaten), appends
 * and posts lines, and reads back the fields the sheet derives. A line carries a sale base price,
 * a cost base price and an interval whose yearly uses scale its unit price; head totals,
 * OfferCosts and a later recalculation are checked on the same tables. Filling lines from articles
 * and services, the print-group mapping and the copying of short text are tested here too.
 */
#include "commercial/documentrulesfixture.h"
#include "commercial/documents/offercalc.h"
#include "commercial/documents/offerrules.h"

#include <cmath>

using table::Table;
using namespace Qt::StringLiterals;

namespace {

// One offer whose lines the sheet prices; the intervals are the shipped
// rows of CalcIV.db (1 "jede Woche" 52, 3 "jede 3. Woche" 17.33, 7 "einmal
// pro Jahr" 1), and the service 4 costs 12.50 a unit of 30 minutes.
class OfferCalc : public doctest::DocumentRules {
protected:
    // Service 4 is added here so that FillCalcLineFromTaetigkeit finds it; its T_Nr 40, T_Match
    // and T_BasisEinheit reappear as S_SrcNr, S_Kurztext and S_MengBez in
    // AServiceBringsItsTextsPricesAndMinutes.
    void SetUp() override {
        DocumentRules::SetUp();
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 4},
                                {u"T_Nr"_s, 40},
                                {u"T_Match"_s, u"Glasreinigung"_s},
                                {u"T_BasisEinheit"_s, u"m²"_s},
                                {u"T_TextTour"_s, u"Glasflächen innen und außen"_s},
                                {u"T_BasisPreis"_s, 12.5},
                                {u"T_BasisMinuten"_s, 30.0}});
        // The offer's id is kept for OfferCosts, which takes the id rather than the open tables.
        id = newHead(head(), lines());
    }
    Table& head() { return dm->TabAngKopf(); }
    Table& lines() { return dm->TabAngSatz(); }
    // Edits and posts the head in one step; each table case calls it before adding its line, so
    // that line is priced under these values.
    void setHead(double aufschlag, int raten) {
        head().edit();
        head().field(u"R_CalcAufschlag"_s).setValue(aufschlag);
        head().field(u"R_CalcRaten"_s).setValue(raten);
        head().post();
    }
    // A line of quantity 2 at the base sale price and interval.
    void addPriced(double basis, int interval) {
        lines().append();
        lines().field(u"S_Menge"_s).setValue(2);
        lines().field(u"S_Intervall"_s).setValue(interval);
        lines().field(u"S_BasisVkpreis"_s).setValue(basis);
        // The cost price is half the sale price, so OfferCosts expects 5 and 1.5 where the sale
        // prices are 10 and 3.
        lines().field(u"S_BasisPreis"_s).setValue(basis / 2);
        lines().post();
    }
    // Stays 0 until SetUp stores what newHead returns.
    int id = 0;
};

// Case two traced: a 20 % markup on 10 gives 12, and 52 weekly uses give 624 a year. Split over 12
// instalments that is 52 per unit, and 2 units over 12 instalments, 52 * 2 * 12 = 1248, is the
// yearly sale price again. Every third week counts 17 whole uses, not 17.33, and an unknown
// interval leaves S_Einsaetze at 0 yet prices the line as one use.
TEST_F(OfferCalc, UnitPricesFollowMarkupUsesAndInstalments) {
    const struct {
        const char* name;
        double aufschlag;
        int raten;
        int interval;
        double basis;
        double einsaetze;
        double ePreis;
    } cases[] = {
        {"no markup, once a year, one instalment", 0, 1, 7, 10, 1, 10},
        {"weekly with 20 % over 12 instalments", 20, 12, 1, 10, 52, 10 * 1.2 * 52 / 12},
        {"every third week counts 17", 0, 1, 3, 10, 17, 170},
        {"an unknown interval counts once", 0, 1, 99, 10, 0, 10},
    };
    // All cases run on one offer, so lines pile up; the checks read the line just appended and
    // posted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setHead(c.aufschlag, c.raten);
        addPriced(c.basis, c.interval);
        // Compared exactly, since the count is a whole number per interval, 17 for every third
        // week.
        EXPECT_DOUBLE_EQ(num(lines(), "S_Einsaetze"), c.einsaetze);
        EXPECT_NEAR(num(lines(), "S_EPreis"), c.ePreis, 1e-9);
        EXPECT_NEAR(num(lines(), "S_GesamtPreis"), c.ePreis * 2 * c.raten, 0.005);
    }
}

// Two units at 10 weekly and two at 3 every third week give 1040 + 102 = 1142 a year at one
// instalment.
TEST_F(OfferCalc, RaisingTheInstalmentsKeepsTheYearAndSplitsIt) {
    addPriced(10, 1);
    addPriced(3, 3);
    const double year = num(head(), "R_CalcBetragEinsatz");
    const double minutesBefore = num(head(), "R_CalczeitEinsatz");
    ASSERT_NEAR(year, 2 * 10 * 52 + 2 * 3 * 17, 0.005);
    lines().first();
    const double firstPrice = num(lines(), "S_EPreis");
    head().edit();
    // Only the head changes here; the lines are not edited, so the new unit prices follow from the
    // head edit alone.
    head().field(u"R_CalcRaten"_s).setValue(12);
    head().post();
    lines().first();
    EXPECT_NEAR(num(lines(), "S_EPreis"), firstPrice / 12, 1e-9);
    EXPECT_NEAR(num(head(), "R_CalcBetragEinsatz"), year, 0.005);
    // R_CalcBetragInt is the amount per instalment, 1142 / 12 ≈ 95.17, while the year and the
    // minutes per use stay as they were.
    EXPECT_NEAR(num(head(), "R_CalcBetragInt"), year / 12, 0.005);
    EXPECT_DOUBLE_EQ(num(head(), "R_CalczeitEinsatz"), minutesBefore);
    // OfferCosts sums the S_BasisPreis values, half of each sale price: 2 * 5 * 52 + 2 * 1.5 * 17
    // = 571, split by the same 12 instalments.
    const TOfferCosts costs = OfferCosts(id);
    EXPECT_NEAR(costs.year, 2 * 5 * 52 + 2 * 1.5 * 17, 0.005);
    EXPECT_NEAR(costs.instalment, costs.year / 12, 0.005);
}

// A typed unit price runs the pricing backwards: base = 100 * 12 instalments / (1.2 markup * 52
// uses) ≈ 19.23.
TEST_F(OfferCalc, ATypedUnitPriceSetsTheBasePrice) {
    setHead(20, 12);
    addPriced(10, 1);
    lines().edit();
    lines().field(u"S_EPreis"_s).setValue(100.0);
    lines().post();
    EXPECT_NEAR(num(lines(), "S_BasisVkpreis"), 100.0 * 12 / (1.2 * 52), 1e-9);
}

// Older data may hold a unit price without a base price: the sheet derives
// the price from the base, so it becomes 0.
TEST_F(OfferCalc, ALineWithoutBasePriceLosesItsUnitPriceOnRecalculation) {
    addPriced(0, 7);
    // With recalculation suspended, the posted 44 stands although a base of 0 would not give it;
    // RecalcAngebotPreise then recomputes from the base.
    dm->SetRecalcSuspended(true);
    lines().edit();
    lines().field(u"S_EPreis"_s).setValue(44.0);
    lines().post();
    dm->SetRecalcSuspended(false);
    RecalcAngebotPreise(*dm);
    EXPECT_DOUBLE_EQ(num(lines(), "S_EPreis"), 0.0);
    // The head's net follows the reset line, so no old amount is left in R_Netto.
    EXPECT_DOUBLE_EQ(num(head(), "R_Netto"), 0.0);
}

TEST_F(OfferCalc, AnArticleBringsCostAndSalePriceAndLeavesTheVatCode) {
    auto articles = open(u"Artikel.DB"_s);
    articles->locate({u"A_ID"_s}, {7});
    articles->edit();
    articles->field(u"A_Preis1"_s).setValue(3.5);
    articles->post();
    lines().append();
    lines().field(u"S_Text"_s).setValue(u"bleibt"_s);
    lines().field(u"S_MwstKz"_s).setValue(2);
    // Article 7 comes from the fixture's data and its price 3.5 from this test. The fill sets
    // origin 3, position type 0 and source number "A7", replaces the typed S_Text, and keeps the
    // S_MwstKz set before it.
    ASSERT_TRUE(FillCalcLineFromArtikel(lines(), 7));
    lines().post();
    EXPECT_EQ(lines().field(u"S_Origin"_s).asInteger(), 3);
    EXPECT_EQ(lines().field(u"S_PosTyp"_s).asInteger(), 0);
    EXPECT_EQ(lines().field(u"S_SrcNr"_s).asString(), u"A7"_s);
    EXPECT_EQ(lines().field(u"S_Text"_s).asString(), u"Reiniger 5 l"_s);
    EXPECT_DOUBLE_EQ(num(lines(), "S_BasisPreis"), 2.0);
    EXPECT_DOUBLE_EQ(num(lines(), "S_BasisVkpreis"), 3.5);
    EXPECT_DOUBLE_EQ(num(lines(), "S_EPreis"), 3.5);
    EXPECT_EQ(lines().field(u"S_MwstKz"_s).asInteger(), 2);
    // The start ids are read back from the line: 7 for the article, and 0 for a service, since the
    // line has none.
    EXPECT_EQ(CalcArtikelStartId(lines()), 7);
    EXPECT_EQ(CalcTaetigStartId(lines()), 0);
    // An unknown article returns false and leaves the table out of edit mode.
    EXPECT_FALSE(FillCalcLineFromArtikel(lines(), 8));
    EXPECT_FALSE(lines().isEditing());
}

// Service 4 at a 10 % markup and quantity 4 gives a unit price of 12.5 * 1.1 = 13.75 and a total
// time of 4 * 30 = 120 minutes. S_SrcNr is T_Nr 40, not the id 4.
TEST_F(OfferCalc, AServiceBringsItsTextsPricesAndMinutes) {
    setHead(10, 1);
    lines().append();
    lines().field(u"S_MwstKz"_s).setValue(0);
    lines().field(u"S_Menge"_s).setValue(4);
    ASSERT_TRUE(FillCalcLineFromTaetigkeit(lines(), 4));
    lines().post();
    EXPECT_EQ(lines().field(u"S_Origin"_s).asInteger(), 8);
    EXPECT_EQ(lines().field(u"S_PosTyp"_s).asInteger(), 1);
    EXPECT_EQ(lines().field(u"S_SrcNr"_s).asString(), u"40"_s);
    EXPECT_EQ(lines().field(u"S_MengBez"_s).asString(), u"m²"_s);
    EXPECT_EQ(lines().field(u"S_Kurztext"_s).asString(), u"Glasreinigung"_s);
    EXPECT_DOUBLE_EQ(num(lines(), "S_BasisMinuten"), 30.0);
    EXPECT_NEAR(num(lines(), "S_EPreis"), 12.5 * 1.1, 1e-9);
    EXPECT_NEAR(num(lines(), "S_Gesamtzeit"), 120.0, 1e-9);
    EXPECT_EQ(lines().field(u"S_MwstKz"_s).asInteger(), 0);
    EXPECT_EQ(CalcTaetigStartId(lines()), 4);
    EXPECT_FALSE(FillCalcLineFromTaetigkeit(lines(), 5));
}

TEST(OfferCalcPrints, AChosenFormPrintsByItsGroup) {
    const std::pair<int, int> cases[] = {{39000, 39000}, {39007, 39000}, {39500, 39500},
                                         {39512, 39500}, {39100, 0},     {12000, 0},
                                         {0, 0}};
    // Forms 39000 to 39007 print as group 39000, and 39500 and 39512 as 39500; 39100, 12000 and 0
    // belong to no group and yield 0.
    for (const auto& [form, group] : cases)
        EXPECT_EQ(CalcPrintGroup(form), group) << form;
    // Numbers print as eight digits with leading zeros.
    EXPECT_EQ(CalcNumberText(42), u"00000042"_s);
}

} // namespace

// A line typed by hand, a text line above all, prints its text: a short text
// typed into a line without text becomes its text, and a correction of the
// short text corrects that copy.
TEST_F(OfferCalc, AShortTextFillsAnEmptyLineText) {
    lines().append();
    lines().field(u"S_PosArt"_s).setValue(3);
    // The new kind posts the line with the document's sums.
    if (!lines().isEditing())
        lines().edit();
    lines().field(u"S_Kurztext"_s).setValue(u"Arbeiten werktags, Müll inklusive"_s);
    EXPECT_EQ(lines().field(u"S_Text"_s).asString(), u"Arbeiten werktags, Müll inklusive"_s);
    lines().field(u"S_Kurztext"_s).setValue(u"Arbeiten werktags, Müll extra"_s);
    EXPECT_EQ(lines().field(u"S_Text"_s).asString(), u"Arbeiten werktags, Müll extra"_s);
    lines().post();
    EXPECT_EQ(lines().field(u"S_Text"_s).asString(), u"Arbeiten werktags, Müll extra"_s);
}
