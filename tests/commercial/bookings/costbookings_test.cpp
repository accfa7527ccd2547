/*
 * Tests for cost-sum bookings, cost entries, monthly turnover, incoming-invoice lines and order
 * deliveries, run against the booking fixture's tables. CostBookings adds readers for an article's
 * month costs and for cost-sum rows at kDay. IncomingInvoiceLines seeds invoice header 1 and
 * positions one line, so post() and remove() call BookERSatzKosten before posting or deleting that
 * line. OrderDelivery adds an order with one line and one object row on top of that. The tests
 * check row counts and sums per period in KostSumH and KostSumD, customer costs, article stock and
 * ordered quantities. They also check that a step blocked by HeldElsewhere throws and leaves every
 * value as it was.
 */
#include "commercial/bookingfixture.h"
#include "commercial/bookings/costbookings.h"
#include "core/data/datamodule.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using bookingtest::kKostartPersonal;
using bookingtest::kKostartRubrik1;
using bookingtest::kKostartWaren;
using datatest::HeldElsewhere;

// Every booking and every sum query below uses this day unless a test passes another date, so all
// expectations refer to March of its year.
const QDate kDay(2026, 3, 15);

class CostBookings : public bookingtest::Bookings {
protected:
    // The article's costs in the month of kDay.
    double articleCosts(int artikelId) {
        // Locates the article's row by article, year and month of kDay. A missing row returns -1,
        // so a test can tell "no row" apart from costs of 0.
        auto t = open(QStringLiteral("AUmsatz.DB"));
        if (!t->locate({QStringLiteral("U_ArtikelID"), QStringLiteral("U_Jahr"),
                        QStringLiteral("U_Monat")},
                       {artikelId, kDay.year(), kDay.month()}))
            return -1;
        return t->field(QStringLiteral("U_Kosten")).asFloatOr(0);
    }
    // Forwards to kostSum with kDay. periode defaults to 2; the tests pass 0, 1 and 2 where every
    // period row is checked.
    double sum(const char* file, int kostart, int objektId, const char* field, int periode = 2) {
        return kostSum(file, kostart, objektId, field, kDay, periode);
    }
};

// Which amounts of a cost type go into the stock column and to the customer.
struct KostSumCase {
    const char* name;
    int kostart;
    double bestandInRows; // of a booking of Zugang 10, Bestand 4, Erloes 1
    // Expected customerCosts(100, kDay) after the first booking: 6 for the ordinary type (Zugang
    // 10 less Bestand 4), and the full Zugang of 10 for the types that keep 0 in the stock column.
    double customerCosts;
};
// Shown by the test runner in place of the raw bytes.
void PrintTo(const KostSumCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the same booking once per cost type in the Values list below.
class KostSumCases : public CostBookings, public ::testing::WithParamInterface<KostSumCase> {};

TEST_P(KostSumCases, BookTwelveRowsAndTheCustomersCosts) {
    const KostSumCase& c = GetParam();
    // Books object 7 with Zugang 10, Bestand 4 and Erloes 1, the same numbers that bestandInRows
    // refers to.
    BookKostSum(7, c.kostart, kDay, 10, 4, 1);

    // Nine header rows are three keys (all, the cost type, object 7) times three periods. The
    // detail file has one key, cost type with object, times three periods.
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 9);
    EXPECT_EQ(rowCount(QStringLiteral("KostSumD.db")), 3);
    for (int periode : {0, 1, 2}) {
        SCOPED_TRACE(periode);
        // -1 stands for "any" in the key, so these are the grand total, the cost-type total, the
        // object total and the detail row. All four must carry the same amounts for a single
        // booking.
        const std::pair<const char*, std::pair<int, int>> rows[] = {
            {"KostSumH.db", {-1, -1}},
            {"KostSumH.db", {c.kostart, -1}},
            {"KostSumH.db", {-1, 7}},
            {"KostSumD.db", {c.kostart, 7}},
        };
        for (const auto& [file, key] : rows) {
            EXPECT_DOUBLE_EQ(sum(file, key.first, key.second, "K_Zugang", periode), 10);
            EXPECT_DOUBLE_EQ(sum(file, key.first, key.second, "K_Bestand", periode),
                             c.bestandInRows);
            EXPECT_DOUBLE_EQ(sum(file, key.first, key.second, "K_Erloes", periode), 1);
            // Compared exactly because the column holds an object marker, not an amount; a later
            // test shows it takes the last object booked rather than a sum.
            EXPECT_EQ(sum(file, key.first, key.second, "K_ObjektNr", periode), 700);
            // Each row records its own period, so a query for periode 0, 1 or 2 can only match
            // that period's row.
            EXPECT_EQ(sum(file, key.first, key.second, "K_Periode", periode), periode);
        }
    }
    // Customer 100 receives the costs of object 7's booking.
    EXPECT_DOUBLE_EQ(customerCosts(100, kDay), c.customerCosts);

    // A second booking adds to the same rows.
    BookKostSum(7, c.kostart, kDay, 5, 2, 0);
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 9);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", c.kostart, 7, "K_Zugang"), 15);
    // For the ordinary type 4 + 2 = 6 = 4 * 1.5; the other types stay at 0 * 1.5 = 0.
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", c.kostart, 7, "K_Bestand"), c.bestandInRows * 1.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, KostSumCases,
                         ::testing::Values(KostSumCase{"Ordinary", kKostartWaren, 4, 6},
                                           KostSumCase{"Overhead", kKostartPersonal, 0, 10},
                                           KostSumCase{"Section1", kKostartRubrik1, 0, 10}),
                         [](const ::testing::TestParamInfo<KostSumCase>& info) {
                             // The case name becomes the test-name suffix, so each name must be a
                             // unique identifier.
                             return std::string(info.param.name);
                         });

TEST_F(CostBookings, AnotherObjectAddsToTheSharedRowsAndGetsItsOwn) {
    // Two objects of one cost type, on 15 and 18 March.
    BookKostSum(7, kKostartWaren, kDay, 10, 0, 0);
    BookKostSum(8, kKostartWaren, kDay.addDays(3), 20, 0, 0);
    // 12 = 9 rows of the first booking + 3 object-8 rows. The total and cost-type rows are shared.
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 12);
    EXPECT_EQ(rowCount(QStringLiteral("KostSumD.db")), 6);
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, -1, "K_Zugang"), 30);
    // Periode 0 of the cost-type row holds both days' amounts, 10 + 20.
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", kKostartWaren, -1, "K_Zugang", 0), 30);
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, 7, "K_Zugang"), 10);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 8, "K_Zugang", 1), 20);
    // Existing comment stands; unlike the amounts, this column is overwritten, not added to.
    EXPECT_EQ(sum("KostSumH.db", -1, -1, "K_ObjektNr"), 800); // the last object touched
    // Another month of the year: only the month rows are new.
    BookKostSum(7, kKostartWaren, QDate(2026, 4, 1), 1, 0, 0);
    // 15 = 12 + 3 new month rows for the total, the cost type and object 7. The other period rows
    // already exist for the year.
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 15);
    // Periode 1 at March already includes April's 1, so the periode-1 row spans the year: 10 + 20
    // + 1 = 31.
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, -1, "K_Zugang", 1), 31);
}

TEST_F(CostBookings, AmountsBookedTogetherAddUpAsIfBookedOneByOne) {
    // An ordinary type and one that keeps the stock column, on one object.
    BookKostSums(7, kDay, {{kKostartWaren, 10, 4, 1}, {kKostartPersonal, 20, 8, 2}});

    // Four header keys (total, object 7, each of the two types) times three periods = 12. The
    // detail file has two type/object keys times three = 6.
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 12);
    EXPECT_EQ(rowCount(QStringLiteral("KostSumD.db")), 6);
    for (int periode : {0, 1, 2}) {
        SCOPED_TRACE(periode);
        // The totals add both types' Zugang and Erloes, but Bestand only from the ordinary type.
        // The stock-keeping type's own rows show Bestand 0 even though 8 was passed.
        const struct {
            const char* file;
            int kostart, objektId;
            double zugang, bestand, erloes;
        } rows[] = {
            {"KostSumH.db", -1, -1, 30, 4, 3},
            {"KostSumH.db", -1, 7, 30, 4, 3},
            {"KostSumH.db", kKostartWaren, -1, 10, 4, 1},
            {"KostSumH.db", kKostartPersonal, -1, 20, 0, 2},
            {"KostSumD.db", kKostartWaren, 7, 10, 4, 1},
            {"KostSumD.db", kKostartPersonal, 7, 20, 0, 2},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << r.file << " " << r.kostart << "/" << r.objektId);
            EXPECT_DOUBLE_EQ(sum(r.file, r.kostart, r.objektId, "K_Zugang", periode), r.zugang);
            EXPECT_DOUBLE_EQ(sum(r.file, r.kostart, r.objektId, "K_Bestand", periode), r.bestand);
            EXPECT_DOUBLE_EQ(sum(r.file, r.kostart, r.objektId, "K_Erloes", periode), r.erloes);
        }
    }
    // Ordinary: Zugang less Bestand; the stock-keeping type: its Zugang.
    EXPECT_DOUBLE_EQ(customerCosts(100, kDay), 6 + 20);
}

TEST_F(CostBookings, CostTypeFlagsAndTheCountedOpen) {
    EXPECT_TRUE(IsPersonalKostart(kKostartPersonal));
    EXPECT_FALSE(IsPersonalKostart(kKostartWaren));
    // A cost type with no row reads as neither flag.
    EXPECT_FALSE(IsPersonalKostart(4242));
    EXPECT_TRUE(IsRubrik1Kostart(kKostartRubrik1));
    EXPECT_FALSE(IsRubrik1Kostart(kKostartWaren));
    EXPECT_FALSE(IsRubrik1Kostart(4242));

    // Nested opens close the tables with the last close only.
    OpenKostSumTables();
    // Booking between an explicit open and close must leave both tables open, since the booking's
    // own open and close are nested inside.
    BookKostSum(7, kKostartWaren, kDay, 1, 0, 0);
    EXPECT_TRUE(dm->TabKostH().isOpen());
    EXPECT_TRUE(dm->TabKostD().isOpen());
    // One close matching the one open closes both tables.
    CloseKostSumTables();
    EXPECT_FALSE(dm->TabKostH().isOpen());
    EXPECT_FALSE(dm->TabKostD().isOpen());
    // Tables that were open before stay open, and see rows posted meanwhile.
    dm->TabKostH().open();
    // KostH was opened outside the counted open, so the booking must not close it. KostD was not
    // open and stays closed.
    BookKostSum(8, kKostartWaren, kDay, 1, 0, 0);
    EXPECT_TRUE(dm->TabKostH().isOpen());
    EXPECT_FALSE(dm->TabKostD().isOpen());
    // 12 = 9 rows of object 7 + 3 of object 8.
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 12);
}

TEST_F(CostBookings, BookingsWithinAHeldOpenShowInTheFormsTablesAndForgetTheCostTypes) {
    // A form shows the sums while a run holds them and books line by line.
    dm->TabKostH().open();
    // The counted open nests inside the form's own open of KostH.
    OpenKostSumTables();
    BookKostSum(7, kKostartWaren, kDay, 10, 4, 0);
    BookKostSum(8, kKostartWaren, kDay, 10, 4, 0);
    CloseKostSumTables();
    EXPECT_TRUE(dm->TabKostH().isOpen());
    // The form's table sees both objects' rows (9 + 3) without a refresh.
    EXPECT_EQ(dm->TabKostH().recordCount(), 12);
    // 4 + 4 from the two bookings of the ordinary type.
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, -1, "K_Bestand"), 8);

    // The cost type is read anew by the next run once the last close is done.
    auto types = open(QStringLiteral("Kostart.DB"));
    // Flips the ordinary type to the stock-keeping kind between two runs.
    ASSERT_TRUE(types->locate({QStringLiteral("A_Nr")}, {kKostartWaren}));
    types->edit();
    types->field(QStringLiteral("A_Personal")).setValue(true);
    types->post();
    // A fresh counted open after the last close must read the changed cost type.
    OpenKostSumTables();
    BookKostSum(7, kKostartWaren, kDay, 10, 4, 0);
    CloseKostSumTables();
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, -1, "K_Zugang"), 30);
    // Bestand stays 8 while Zugang grows to 30. The third booking was treated as the stock-keeping
    // type, so the cached type from the earlier run was not reused.
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, -1, "K_Bestand"), 8);
}

TEST_F(CostBookings, AFailingRowLeavesAllSumsAsTheyWere) {
    BookKostSum(7, kKostartWaren, kDay, 10, 0, 0);
    auto d = open(QStringLiteral("KostSumD.db"));
    // Finds the detail row of March by year and month, the row the next booking must update.
    ASSERT_TRUE(d->locate({QStringLiteral("K_Jahr"), QStringLiteral("K_Monat")}, {2026, 3}));
    const int monthRow = d->field(QStringLiteral("K_ID")).asInteger();
    {
        // While the row is held, the second booking of 5 must throw. The held scope ends before
        // the checks below.
        HeldElsewhere held(QStringLiteral("KostSumD.db"), QStringLiteral("K_ID"), monthRow);
        EXPECT_ANY_THROW(BookKostSum(7, kKostartWaren, kDay, 5, 0, 0));
    }
    // All three values stay at the first booking's 10, including customer costs (Zugang 10 less
    // Bestand 0). No part of the failed booking remains.
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, -1, "K_Zugang", 0), 10);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Zugang", 0), 10);
    EXPECT_DOUBLE_EQ(customerCosts(100, kDay), 10);
}

TEST_F(CostBookings, CostEntryIsRecordedAndBookedAsStock) {
    // Arguments: article number, material 1, object 7, day, quantity 3, amount 6, ordinary type,
    // and true to write a cost row. The returned id is that row's K_ID.
    const int id = AddKostenEntry(QStringLiteral("4711"), 1, 7, kDay, 3, 6, kKostartWaren, true);
    ASSERT_GT(id, 0);
    const auto kosten = [&](const char* field) {
        return valueOf(QStringLiteral("Kosten.db"), QStringLiteral("K_ID"), id,
                       QString::fromLatin1(field));
    };
    EXPECT_EQ(kosten("K_Datum").toDate(), kDay);
    EXPECT_DOUBLE_EQ(kosten("K_Menge").toDouble(), 3);
    EXPECT_DOUBLE_EQ(kosten("K_Betrag").toDouble(), 6);
    EXPECT_EQ(kosten("K_ArtNo").toString(), QStringLiteral("4711"));
    EXPECT_EQ(kosten("K_MatID").toInt(), 1);
    EXPECT_EQ(kosten("K_ObjID").toInt(), 7);
    EXPECT_EQ(kosten("K_KostArt").toInt(), kKostartWaren);
    // Booked as stock, the amount enters both Zugang and Bestand, so nothing of it reaches the
    // customer.
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 6);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Bestand"), 6);
    EXPECT_DOUBLE_EQ(customerCosts(100, kDay), 0); // goods into stock cost the customer nothing
    // The entry also adds its amount to material 1's month costs in AUmsatz.
    EXPECT_DOUBLE_EQ(articleCosts(1), 6);
    // The cost table is closed again after the entry.
    EXPECT_FALSE(dm->TabKosten().isOpen());

    // Without write only the sums move.
    EXPECT_EQ(AddKostenEntry(QString(), 0, 7, kDay, 1, 4, kKostartPersonal, false), 0);
    // With write false, the return value is 0 and no cost row is added.
    EXPECT_EQ(rowCount(QStringLiteral("Kosten.db")), 1);
    // 4 is the full amount, as the stock-keeping type charges its Zugang.
    EXPECT_DOUBLE_EQ(customerCosts(100, kDay), 4);

    // Deleting the entry reverses its cost row, article costs and cost sums.
    DeleteKostenEntry(id);
    EXPECT_EQ(rowCount(QStringLiteral("Kosten.db")), 0);
    EXPECT_DOUBLE_EQ(articleCosts(1), 0);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 0);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Bestand"), 0);
    // A missing id and id 0 are both ignored without throwing.
    DeleteKostenEntry(id); // gone: nothing happens
    DeleteKostenEntry(0);
    // Only the unwritten entry of 4 remains in the totals.
    EXPECT_DOUBLE_EQ(sum("KostSumH.db", -1, -1, "K_Zugang"), 4);
}

TEST_F(CostBookings, MonthTurnoverCreatesTheYearAndRoundsToCents) {
    const QString file = QStringLiteral("LUmsatz.db");
    // Customer 55, amount 10.004, a second amount of 3, kDay. The first booking creates all twelve
    // month rows of the year at once.
    BookMonthUmsatz(55, QStringLiteral("LumoDB"), file, 10.004, 3, true, kDay);
    EXPECT_EQ(rowCount(file), 12);
    auto t = open(file);
    ASSERT_TRUE(t->locate({QStringLiteral("U_Kunde"), QStringLiteral("U_Monat")}, {55, 3}));
    // 10.004 is stored rounded to cents as 10.00.
    EXPECT_DOUBLE_EQ(t->field(QStringLiteral("U_Betrag")).asFloat(), 10.0);
    // -9.997 rounds to -10.00, bringing March to 0. The July booking goes into a row that already
    // exists, so the count stays 12.
    BookMonthUmsatz(55, QStringLiteral("LumoDB"), file, -9.997, 0, true, kDay);
    BookMonthUmsatz(55, QStringLiteral("LumoDB"), file, 1, 0, true, QDate(2026, 7, 1));
    EXPECT_EQ(rowCount(file), 12);
    t->refresh();
    ASSERT_TRUE(t->locate({QStringLiteral("U_Kunde"), QStringLiteral("U_Monat")}, {55, 3}));
    // Compared exactly, since 10.00 - 10.00 leaves no rounding remainder.
    EXPECT_EQ(t->field(QStringLiteral("U_Betrag")).asFloat(), 0.0);
    // With costs on a customer table.
    BookMonthUmsatz(100, QStringLiteral("LumoDB"), QStringLiteral("KUmsatz.DB"), 0, 2.345, false,
                    kDay);
    // The cost amount 2.345 on the customer table appears as 2.35 in customer 100's costs.
    EXPECT_DOUBLE_EQ(customerCosts(100, kDay), 2.35);
}

// Incoming-invoice lines.
class IncomingInvoiceLines : public CostBookings {
protected:
    // Invoice header 1 gives the number ER-17 and the date kDay that the bookings copy into
    // services and cost entries.
    void SetUp() override {
        CostBookings::SetUp();
        addRow(QStringLiteral("ERkopf.DB"), {{QStringLiteral("R_ID"), 1},
                                             {QStringLiteral("R_Nr"), QStringLiteral("ER-17")},
                                             {QStringLiteral("R_DatumErstell"), kDay}});
    }
    // Every line gets S_ID 11 under header 1, so a test holds one line at a time. Positioning
    // makes it the current line that BookERSatzKosten reads.
    void addLine(const QList<std::pair<QString, QVariant>>& values) {
        QList<std::pair<QString, QVariant>> all{{QStringLiteral("S_ID"), 11},
                                                {QStringLiteral("S_Ref"), 1}};
        all.append(values);
        addRow(QStringLiteral("ERsatz.db"), all);
        positionLine(dm->TabERKopf(), dm->TabERSatz(), 1, 11);
    }
    table::Table& line() { return dm->TabERSatz(); }
    // Booking runs before the line's post, so the line's current and Old fields are still there to
    // compare.
    void post() {
        BookERSatzKosten(*dm, false);
        line().post();
    }
    // The reversal books with true before the line is deleted; it must come first, while the line
    // still exists.
    void remove() {
        BookERSatzKosten(*dm, true);
        line().deleteRecord();
    }
    // A service row of object 7 with net 50. gebucht marks whether it has been billed.
    void addService(int id, int gebucht) {
        addRow(QStringLiteral("FremdLst.db"), {{QStringLiteral("S_ID"), id},
                                               {QStringLiteral("S_ObjID"), 7},
                                               {QStringLiteral("S_Netto"), 50.0},
                                               {QStringLiteral("S_Gebucht"), gebucht}});
    }
    // A cost line of object 7 booked before: its cost entry 5 and service 9.
    void addBookedServiceLine(int gebucht) {
        // The Old fields below equal the current ones, so the line looks as if it had already been
        // booked with this service and cost entry.
        addService(9, gebucht);
        const int kostId = AddKostenEntry(QString(), 0, 7, kDay, 1, 50, kKostartWaren, true);
        addLine({{QStringLiteral("S_ObjID"), 7},
                 {QStringLiteral("S_Menge"), 1.0},
                 {QStringLiteral("S_Netto"), 50.0},
                 {QStringLiteral("S_KostArt"), kKostartWaren},
                 {QStringLiteral("S_KostID"), kostId},
                 {QStringLiteral("S_FremdID"), 9},
                 {QStringLiteral("S_OldObjID"), 7},
                 {QStringLiteral("S_OldMenge"), 1.0},
                 {QStringLiteral("S_OldNetto"), 50.0},
                 {QStringLiteral("S_OldFremdID"), 9}});
    }
    // An empty field reads 0.
    int lineInt(const char* field) {
        return line().field(QString::fromLatin1(field)).asIntegerOr(0);
    }
};

TEST_F(IncomingInvoiceLines, CostLineOfAnObjectBringsInAnExternalService) {
    addLine({{QStringLiteral("S_ObjID"), 7},
             {QStringLiteral("S_Kurztext"), QStringLiteral("Glasreinigung")},
             {QStringLiteral("S_Menge"), 2.0},
             {QStringLiteral("S_Netto"), 50.0},
             {QStringLiteral("S_KostArt"), kKostartWaren}});
    // An object line of the ordinary type creates a service row and a cost entry.
    post();

    const int fremdId = lineInt("S_FremdID");
    ASSERT_GT(fremdId, 0);
    const auto service = [&](const char* field) {
        return valueOf(QStringLiteral("FremdLst.db"), QStringLiteral("S_ID"), fremdId,
                       QString::fromLatin1(field));
    };
    // The service copies the invoice number from the header and the text, amount and object from
    // the line.
    EXPECT_EQ(service("R_Nr").toString(), QStringLiteral("ER-17"));
    EXPECT_EQ(service("S_Kurztext").toString(), QStringLiteral("Glasreinigung"));
    EXPECT_DOUBLE_EQ(service("S_Netto").toDouble(), 50);
    EXPECT_EQ(service("S_ObjID").toInt(), 7);
    const int kostId = lineInt("S_KostID");
    ASSERT_GT(kostId, 0);
    EXPECT_EQ(valueOf(QStringLiteral("Kosten.db"), QStringLiteral("K_ID"), kostId,
                      QStringLiteral("K_Datum"))
                  .toDate(),
              kDay);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 50);
    // After posting, the Old fields mirror what was booked, so the next post or delete can reverse
    // exactly that.
    EXPECT_EQ(lineInt("S_OldFremdID"), fremdId);
    EXPECT_EQ(lineInt("S_OldMwstKz"), 1); // the default VAT code for a line without one
    EXPECT_DOUBLE_EQ(line().field(QStringLiteral("S_OldNetto")).asFloat(), 50);

    // Posting again rewrites the service and replaces the cost entry.
    line().edit();
    line().field(QStringLiteral("S_Netto")).setValue(60.0);
    // Re-posting with net 60 reverses the old 50 before booking the new amount.
    post();
    EXPECT_EQ(lineInt("S_FremdID"), fremdId);
    EXPECT_DOUBLE_EQ(service("S_Netto").toDouble(), 60);
    // One cost row and a sum of 60, not 110: the old entry was replaced rather than added to.
    EXPECT_EQ(rowCount(QStringLiteral("Kosten.db")), 1);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 60);
}

TEST_F(IncomingInvoiceLines, OverheadAndCentralCostLinesBringNoService) {
    struct Case {
        int objId;
        int kostart;
    };
    // The stock-keeping type on object 7, and the ordinary type on object 0, with no object.
    for (const Case c : {Case{7, kKostartPersonal}, Case{0, kKostartWaren}}) {
        SCOPED_TRACE(c.kostart);
        addLine({{QStringLiteral("S_ObjID"), c.objId},
                 {QStringLiteral("S_Menge"), 1.0},
                 {QStringLiteral("S_Netto"), 20.0},
                 {QStringLiteral("S_KostArt"), c.kostart}});
        // Neither case creates a service, but each writes a cost entry.
        post();
        EXPECT_EQ(lineInt("S_FremdID"), 0);
        EXPECT_GT(lineInt("S_KostID"), 0);
        EXPECT_EQ(rowCount(QStringLiteral("FremdLst.db")), 0);
        EXPECT_DOUBLE_EQ(sum("KostSumD.db", c.kostart, c.objId, "K_Zugang"), 20);
        remove();
        EXPECT_EQ(rowCount(QStringLiteral("Kosten.db")), 0);
        EXPECT_DOUBLE_EQ(sum("KostSumD.db", c.kostart, c.objId, "K_Zugang"), 0);
    }
}

TEST_F(IncomingInvoiceLines, BilledServiceBlocksTheDelete) {
    addBookedServiceLine(1);
    // The billed service makes the reversal throw Abort and show this error text, before anything
    // is changed.
    EXPECT_THROW(BookERSatzKosten(*dm, true), Abort);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList{QStringLiteral("Dieser Datensatz wurde bereits in Rechnung gestellt "
                                         "und\rkann daher nicht verändert werden!")});
    // Service, cost row and sums are untouched by the refused delete.
    EXPECT_EQ(rowCount(QStringLiteral("FremdLst.db")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("Kosten.db")), 1);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 50);

    // A post that keeps the service is allowed.
    line().edit();
    line().field(QStringLiteral("S_Kurztext")).setValue(QStringLiteral("neu"));
    // The text change leaves the service as it is, so billing does not block the post.
    EXPECT_NO_THROW(post());
}

TEST_F(IncomingInvoiceLines, UnbilledServiceGoesWithTheLine) {
    addBookedServiceLine(0);
    // An unbilled service is deleted along with the line's cost entry and sums.
    remove();
    EXPECT_EQ(rowCount(QStringLiteral("FremdLst.db")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("Kosten.db")), 0);
    EXPECT_DOUBLE_EQ(sum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 0);
}

TEST_F(IncomingInvoiceLines, ArticleLineBuysIntoTheCentralStock) {
    // No object on the line, so material 1 is bought into the central article. It starts at 100
    // units worth 200, as the reversal back to those values shows.
    addLine({{QStringLiteral("S_ArtNo"), QStringLiteral("4711")},
             {QStringLiteral("S_MatID"), 1},
             {QStringLiteral("S_Menge"), 10.0},
             {QStringLiteral("S_Netto"), 30.0},
             {QStringLiteral("S_KostArt"), kKostartWaren}});
    post();
    // 100 + 10 units and 200 + 30 value.
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 110);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 230);
    // 230 / 110 = 2.0909…, kept as 2.09.
    EXPECT_DOUBLE_EQ(article(1, "A_EkPreis"), 2.09);
    EXPECT_EQ(lineInt("S_KostID"), 0); // the stock side records no cost entry
    EXPECT_EQ(rowCount(QStringLiteral("FremdLst.db")), 0);
    // The stock side adds the net 30 to Bestand under object 0.
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 0, "K_Bestand"), 30);

    // A text change books nothing.
    line().edit();
    line().field(QStringLiteral("S_Kurztext")).setValue(QStringLiteral("Reiniger 10 l"));
    // The Old fields match the amounts, so the post changes neither stock nor sums.
    post();
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 110);
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 0, "K_Bestand"), 30);

    // The reversal restores 100 units, 200 value and price 200 / 100 = 2.
    remove();
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 200);
    EXPECT_DOUBLE_EQ(article(1, "A_EkPreis"), 2);
}

TEST_F(IncomingInvoiceLines, ReversalBeyondTheObjectsStockFallsBackToTheCentralArticle) {
    // Object 7's own article 2: 4 units at price 2, value 8.
    addArticle(2, 7, QStringLiteral("4711"), 4, 2.0);
    addLine({{QStringLiteral("S_ObjID"), 7},
             {QStringLiteral("S_ArtNo"), QStringLiteral("4711")},
             {QStringLiteral("S_MatID"), 2},
             {QStringLiteral("S_Menge"), 10.0},
             {QStringLiteral("S_Netto"), 25.0},
             {QStringLiteral("S_OldObjID"), 7},
             {QStringLiteral("S_OldArtNo"), QStringLiteral("4711")},
             {QStringLiteral("S_OldMatID"), 2},
             {QStringLiteral("S_OldMenge"), 10.0},
             {QStringLiteral("S_OldNetto"), 25.0}});
    // Removing 10 units worth 25: the object gives up its 4 units and value 8. The remaining 6
    // units and 17 come from central article 1: 100 - 6 = 94 and 200 - 17 = 183.
    remove();
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 0);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagerwert"), 0);
    EXPECT_DOUBLE_EQ(article(2, "A_EkPreis"), 2); // kept when the stock is 0
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 94);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 183);
}

TEST_F(IncomingInvoiceLines, ReversingAReturnAddsToTheObjectOnly) {
    // A line that booked 3 units out of the object's stock (a return to the supplier).
    addArticle(2, 7, QStringLiteral("4711"), 4, 2.0);
    addLine({{QStringLiteral("S_ObjID"), 7},
             {QStringLiteral("S_ArtNo"), QStringLiteral("4711")},
             {QStringLiteral("S_MatID"), 2},
             {QStringLiteral("S_Menge"), -3.0},
             {QStringLiteral("S_Netto"), -6.0},
             {QStringLiteral("S_OldObjID"), 7},
             {QStringLiteral("S_OldArtNo"), QStringLiteral("4711")},
             {QStringLiteral("S_OldMatID"), 2},
             {QStringLiteral("S_OldMenge"), -3.0},
             {QStringLiteral("S_OldNetto"), -6.0}});
    // Reversing -3 units and -6 adds 3 and 6 to object 7's article (7 units, 14 value). The
    // central article stays at 100 and 200.
    remove();
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 7);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagerwert"), 14);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 200);
}

class OrderDelivery : public IncomingInvoiceLines {
protected:
    void SetUp() override {
        IncomingInvoiceLines::SetUp();
        addRow(QStringLiteral("bestkopf.db"),
               {{QStringLiteral("R_ID"), 3}, {QStringLiteral("R_Nr"), QStringLiteral("B-3")}});
        addOrderLine(30, 20, 10);
        addRow(QStringLiteral("BestObj.DB"), {{QStringLiteral("BO_ID"), 300},
                                              {QStringLiteral("BO_Ref"), 30},
                                              {QStringLiteral("BO_ObjID"), 7},
                                              {QStringLiteral("BO_ArtID"), 1},
                                              {QStringLiteral("BO_BestMenge"), 20.0},
                                              {QStringLiteral("BO_Liefermenge"), 10.0}});
        // Asserts inside a helper only end the helper; a failed locate does not stop the calling
        // test.
        setBestellt(1, 5);
    }
    void addOrderLine(int id, double menge, double geliefert) {
        addRow(QStringLiteral("bestsatz.db"), {{QStringLiteral("S_ID"), id},
                                               {QStringLiteral("S_Ref"), 3},
                                               {QStringLiteral("S_PosNr"), id},
                                               {QStringLiteral("S_Menge"), menge},
                                               {QStringLiteral("S_LieferMenge"), geliefert}});
    }
    void setBestellt(int artikelId, double menge) {
        auto t = open(QStringLiteral("Artikel.DB"));
        ASSERT_TRUE(t->locate({QStringLiteral("A_ID")}, {artikelId}));
        t->edit();
        t->field(QStringLiteral("A_Bestellt")).setValue(menge);
        t->post();
    }
    double orderLine(const char* field) {
        return valueOf(QStringLiteral("bestsatz.db"), QStringLiteral("S_ID"), 30,
                       QString::fromLatin1(field))
            .toDouble();
    }
    double orderObject(const char* field) {
        return valueOf(QStringLiteral("BestObj.DB"), QStringLiteral("BO_ID"), 300,
                       QString::fromLatin1(field))
            .toDouble();
    }
    void addOrderedArticleLine() {
        addLine({{QStringLiteral("S_ObjID"), 7},
                 {QStringLiteral("S_ArtNo"), QStringLiteral("4711")},
                 {QStringLiteral("S_MatID"), 1},
                 {QStringLiteral("S_Menge"), 8.0},
                 {QStringLiteral("S_Netto"), 16.0},
                 {QStringLiteral("S_BestKopfID"), 3},
                 {QStringLiteral("S_BestSatzID"), 30}});
    }
};

TEST_F(OrderDelivery, DeliveryIsCountedAndGivenBackOnDelete) {
    addOrderedArticleLine();
    post();
    // 10 + 8 delivered on the order line and on object 7's row.
    EXPECT_DOUBLE_EQ(orderLine("S_LieferMenge"), 18);
    EXPECT_DOUBLE_EQ(orderObject("BO_Liefermenge"), 18);
    EXPECT_DOUBLE_EQ(article(1, "A_Bestellt"), 0); // 5 - 8, never below 0
    EXPECT_EQ(lineInt("S_OldBestSatzID"), 30);

    // The delete gives back 8: delivered returns to 10, and on order becomes 0 + 8 = 8, not the
    // original 5, since the clamp lost 3.
    remove();
    EXPECT_DOUBLE_EQ(orderLine("S_LieferMenge"), 10);
    EXPECT_DOUBLE_EQ(orderObject("BO_Liefermenge"), 10);
    EXPECT_DOUBLE_EQ(article(1, "A_Bestellt"), 8);
    // The stock bought in by the line is taken out again.
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
}

TEST_F(OrderDelivery, WithoutARowForTheObjectTheLinesFirstRowIsOnOrder) {
    addLine({{QStringLiteral("S_ObjID"), 8},
             {QStringLiteral("S_ArtNo"), QStringLiteral("4711")},
             {QStringLiteral("S_MatID"), 1},
             {QStringLiteral("S_Menge"), 2.0},
             {QStringLiteral("S_Netto"), 4.0},
             {QStringLiteral("S_BestKopfID"), 3},
             {QStringLiteral("S_BestSatzID"), 30}});
    post();
    // The order line counts 10 + 2. On order drops from 5 to 3.
    EXPECT_DOUBLE_EQ(orderLine("S_LieferMenge"), 12);
    EXPECT_DOUBLE_EQ(orderObject("BO_Liefermenge"), 10); // object 8 has no row
    EXPECT_DOUBLE_EQ(article(1, "A_Bestellt"), 3);
    // The reversal finds no row of object 8 and leaves the article alone.
    remove();
    EXPECT_DOUBLE_EQ(orderLine("S_LieferMenge"), 10);
    // Not raised back to 5, since object 8 has no row to reverse through.
    EXPECT_DOUBLE_EQ(article(1, "A_Bestellt"), 3);
}

TEST_F(OrderDelivery, AFailingStepLeavesStockAndOrderUntouched) {
    addOrderedArticleLine();
    {
        // Holding object 7's row makes the booking fail partway.
        HeldElsewhere held(QStringLiteral("BestObj.DB"), QStringLiteral("BO_ID"), 300);
        EXPECT_ANY_THROW(BookERSatzKosten(*dm, false));
    }
    // Stock, order line and cost sums are unchanged, and the line is not left in edit mode.
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(orderLine("S_LieferMenge"), 10);
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 0);
    EXPECT_FALSE(line().isEditing());
}

TEST_F(OrderDelivery, ReleasingAnOrderGivesBackItsOpenQuantities) {
    addOrderLine(31, 5, 0);
    addArticle(3, 0, QStringLiteral("0815"), 0, 1.0);
    addRow(QStringLiteral("BestObj.DB"), {{QStringLiteral("BO_ID"), 310},
                                          {QStringLiteral("BO_Ref"), 31},
                                          {QStringLiteral("BO_ObjID"), 8},
                                          {QStringLiteral("BO_ArtID"), 3},
                                          {QStringLiteral("BO_BestMenge"), 5.0},
                                          {QStringLiteral("BO_Liefermenge"), 0.0}});
    setBestellt(1, 25);
    setBestellt(3, 2);
    positionLine(dm->TabBestKopf(), dm->TabBestSatz(), 3, 30);
    {
        HeldElsewhere held(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), 3);
        EXPECT_ANY_THROW(ReleaseOpenOrderQuantities(*dm, false));
    }
    // Article 1 still shows 25, so the failed release changed nothing.
    EXPECT_DOUBLE_EQ(article(1, "A_Bestellt"), 25); // all or nothing

    ReleaseOpenOrderQuantities(*dm, false);
    EXPECT_DOUBLE_EQ(article(1, "A_Bestellt"), 15);
    EXPECT_DOUBLE_EQ(article(3, "A_Bestellt"), 0); // 2 - 5, never below 0
    // true books the open quantities back: 15 + 10 = 25 and 0 + 5 = 5, not the original 2.
    ReleaseOpenOrderQuantities(*dm, true);
    EXPECT_DOUBLE_EQ(article(1, "A_Bestellt"), 25);
    EXPECT_DOUBLE_EQ(article(3, "A_Bestellt"), 5);
    EXPECT_EQ(dm->TabBestSatz().field(QStringLiteral("S_ID")).asInteger(), 30);
}

} // namespace
