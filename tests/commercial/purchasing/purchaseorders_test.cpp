/*
 * Tests purchasing: the proposal run that computes reorder quantities per stock, ordering one
 * supplier's proposals into an order, and printing, deleting and archiving orders. Each of these
 * operations is checked for how it changes an article's quantity on order, A_Bestellt; editing
 * order lines is covered too. The fixture seeds two suppliers, two objects, articles kept per
 * stock (object id 0 being the central stock), supplier articles with pack sizes and prices, and
 * monthly turnover. failOn installs a trigger that aborts matching inserts, so a test can simulate
 * a failed write. The helpers open fresh table instances to read back what was stored.
 */
#include "commercial/commercialrulesfixture.h"
#include "commercial/purchasing/purchaseorders.h"
#include "commercial/purchasing/purchasingrules.h"
#include "core/data/dbhelpers.h"
#include "core/data/worktables/worktable.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/documentmove.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace Qt::Literals::StringLiterals;
using table::Table;

// One fixed date is passed to every run; it falls in the same year as the seeded turnover.
const QDate kToday(2025, 3, 15);

// Two suppliers, stock-kept articles with object rows and turnover.
class PurchaseOrders : public commercialtest::CommercialRules {
protected:
    void SetUp() override {
        CommercialRules::SetUp();
        addRow(u"Liefrnt.db"_s, {{u"K_ID"_s, 1},
                                 {u"K_Nr"_s, 70001},
                                 {u"K_Match"_s, u"GROSSHANDEL"_s},
                                 {u"K_Name1"_s, u"Großhandel Nord"_s},
                                 {u"K_Ort"_s, u"Kiel"_s},
                                 {u"K_EigeneKdNr"_s, u"4711"_s},
                                 {u"K_Fibukonto"_s, 0.0}});
        addRow(u"Liefrnt.db"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 70002}, {u"K_Match"_s, u"SÜD"_s}});
        // The two objects whose stocks hold articles.
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 11}, {u"O_Nr"_s, 311}, {u"O_Match"_s, u"HAUS"_s}});
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 12}, {u"O_Nr"_s, 312}, {u"O_Match"_s, u"HOF"_s}});
        // A1: the central stock and two objects need 8, 4 and 3.
        article(1, u"A1"_s, 0, {{u"A_SollBestand"_s, 10.0}, {u"A_Lagermenge"_s, 2.0}});
        article(2, u"A1"_s, 11, {{u"A_SollBestand"_s, 4.0}});
        article(3, u"A1"_s, 12, {{u"A_SollBestand"_s, 3.0}});
        // The arguments are id, supplier id, article number, pack size, purchase price and
        // delivery days. A1 comes from supplier 1 in packs of 1 at a price of 2.
        liefArt(1, 1, u"A1"_s, 1.0, 2.0, 0);
        // A2: only an object needs it; packs of 6.
        article(4, u"A2"_s, 0, {});
        article(5, u"A2"_s, 11, {{u"A_SollBestand"_s, 7.0}});
        // A2 comes in packs of 6 at a price of 1.
        liefArt(2, 1, u"A2"_s, 6.0, 1.0, 0);
        // A3 needs nothing, A4 keeps no stock, A5 has no main supplier.
        article(6, u"A3"_s, 0, {{u"A_SollBestand"_s, 5.0}, {u"A_Lagermenge"_s, 5.0}});
        article(7, u"A4"_s, 0, {{u"A_SollBestand"_s, 5.0}, {u"A_Bestandsfuehrung"_s, false}});
        // A main supplier id of 0 leaves A5 without a supplier, so its proposal carries supplier
        // number 0.
        article(8, u"A5"_s, 0, {{u"A_SollBestand"_s, 1.0}, {u"A_HauptLiefID"_s, 0}});
        // A6: demand calculation over 10 delivery days, packs of 6.
        article(9, u"A6"_s, 0,
                {{u"A_BestellModus"_s, 1},
                 {u"A_Lagermenge"_s, 4.0},
                 {u"A_Vormerkung"_s, 2.0},
                 {u"A_Bestellt"_s, 3.0},
                 {u"A_Preis1"_s, 5.0}});
        // A6 comes in packs of 6 at a price of 3, with 10 delivery days.
        liefArt(3, 1, u"A6"_s, 6.0, 3.0, 10);
        // The 450 used in the proposal test is the sum of these first two months; the negative
        // third month does not enter it.
        turnover(9, 1, 300.0);
        turnover(9, 2, 150.0);
        turnover(9, 3, -20.0);
    }
    // Builds a default article row: stock kept, order mode 0, main supplier 1, VAT code 1 and a
    // description "Artikel <number>".
    void article(int id, const QString& artNo, int objId,
                 QList<std::pair<QString, QVariant>> extra) {
        QList<std::pair<QString, QVariant>> values = {
            {u"A_ID"_s, id},
            {u"A_ArtNo"_s, artNo},
            {u"A_ObjID"_s, objId},
            {u"A_Bestandsfuehrung"_s, true},
            {u"A_BestellModus"_s, 0},
            {u"A_HauptLiefID"_s, 1},
            {u"A_Bezeich1"_s, QString(u"Artikel "_s + artNo)},
            {u"A_Mwst"_s, 1}};
        // Each extra value replaces the default of the same field name; a field with no default is
        // appended.
        for (const auto& [field, value] : extra) {
            bool replaced = false;
            for (auto& v : values)
                if (v.first == field) {
                    v.second = value;
                    replaced = true;
                }
            if (!replaced)
                values.append({field, value});
        }
        addRow(u"Artikel.DB"_s, values);
    }
    void liefArt(int id, int liefId, const QString& artNo, double pack, double preis, int tage) {
        addRow(u"Liefart.db"_s, {{u"A_ID"_s, id},
                                 {u"A_LieferantID"_s, liefId},
                                 {u"A_ArtNo"_s, artNo},
                                 {u"A_LiefArtNo"_s, QString(u"L-"_s + artNo)},
                                 {u"A_VerpackMenge"_s, pack},
                                 {u"A_EkPreis"_s, preis},
                                 {u"A_Liefertage"_s, tage}});
    }
    void turnover(int artId, int month, double betrag) {
        // Turnover ids count up from m_turnoverId, so every call adds a distinct row.
        addRow(u"AUmsatz.DB"_s, {{u"U_ID"_s, ++m_turnoverId},
                                 {u"U_ArtikelID"_s, artId},
                                 {u"U_Jahr"_s, 2025},
                                 {u"U_Monat"_s, month},
                                 {u"U_Betrag"_s, betrag}});
    }
    void failOn(const QString& table, const QString& when) {
        // The trigger is always named test_fail, so only one can exist at a time. Tests drop it by
        // that name before a retry is meant to succeed.
        table::aliases::database(datatest::kDb)
            ->execSql(u"CREATE TRIGGER test_fail BEFORE INSERT ON \"%1\" WHEN %2 "
                      u"BEGIN SELECT RAISE(ABORT, 'Testfehler'); END"_s.arg(
                          table::physicalName(table), when));
    }
    // field of the proposal row of an article number
    QVariant proposal(const QString& artNo, const QString& field) {
        auto t = open(u"BVliste.db"_s);
        // An invalid QVariant means the article has no proposal row, which the tests check with
        // isValid().
        return t->locate({u"BV_ArtNr"_s}, {artNo}) ? t->field(field).value() : QVariant();
    }
    // BO_BestMenge (or another field) of a table's stock rows of one article, by object.
    std::map<int, double> stock(const QString& table, const QString& artNo,
                                const QString& field = u"BO_BestMenge"_s) {
        std::map<int, double> rows;
        auto t = open(table);
        // The isEmpty check ends the loop at once on an empty table. A later row with the same
        // object id overwrites the earlier one in the map.
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            if (t->field(u"BO_ArtNr"_s).asString() == artNo)
                rows[t->field(u"BO_ObjID"_s).asInteger()] = t->field(field).asFloat();
        return rows;
    }
    double bestellt(int artId) {
        auto t = open(u"Artikel.DB"_s);
        EXPECT_TRUE(t->locate({u"A_ID"_s}, {artId}));
        return t->field(u"A_Bestellt"_s).asFloat();
    }
    int count(const QString& table) { return open(table)->recordCount(); }
    void setBestellt(int artId, double value) {
        auto a = open(u"Artikel.DB"_s);
        ASSERT_TRUE(a->locate({u"A_ID"_s}, {artId}));
        a->edit();
        a->field(u"A_Bestellt"_s).setValue(value);
        a->post();
    }
    // Sorted, so the comparisons do not depend on the order the table returns.
    QList<int> stockIds() {
        QList<int> ids;
        auto t = open(u"BestObj.DB"_s);
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            ids << t->field(u"BO_ID"_s).asInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A printed-or-open order of A1 with stock rows 5 (central) and 2 (object 11).
    void addOrder(int id, int state, bool marked, double delivered = 0.0) {
        addRow(u"bestkopf.db"_s, {{u"R_ID"_s, id},
                                  {u"R_Nr"_s, u"B-%1"_s.arg(id)},
                                  {u"R_RgState"_s, state},
                                  {u"R_Drucke"_s, state},
                                  {u"R_Selected"_s, marked}});
        addRow(u"bestsatz.db"_s, {{u"S_ID"_s, id}, {u"S_Ref"_s, id}, {u"S_ArtNr"_s, u"A1"_s}});
        addRow(u"BestObj.DB"_s, {{u"BO_ID"_s, id * 10},
                                 {u"BO_Ref"_s, id},
                                 {u"BO_ArtNr"_s, u"A1"_s},
                                 {u"BO_ArtID"_s, 1},
                                 {u"BO_ObjID"_s, 0},
                                 {u"BO_BestMenge"_s, 5.0},
                                 {u"BO_Liefermenge"_s, delivered},
                                 {u"BO_Selected"_s, false}});
        addRow(u"BestObj.DB"_s, {{u"BO_ID"_s, id * 10 + 1},
                                 {u"BO_Ref"_s, id},
                                 {u"BO_ArtNr"_s, u"A1"_s},
                                 {u"BO_ArtID"_s, 2},
                                 {u"BO_ObjID"_s, 11},
                                 {u"BO_BestMenge"_s, 2.0},
                                 {u"BO_Selected"_s, false}});
    }
    // The functions under test receive only dm, so they act on the current record of the shared
    // tables. This helper positions the shared head and opens the shared lines as well.
    Table& orderHead(int id) {
        Table& head = shared(dm->TabBestKopf());
        shared(dm->TabBestSatz());
        EXPECT_TRUE(head.locate({u"R_ID"_s}, {id}));
        return head;
    }

private:
    int m_turnoverId = 0;
};

// Expected A1: central 10 − 2 in stock = 8, plus 4 and 3 at the objects, 15 in all at price 2 =
// 30. A2: the object needs 7, which packs of 6 round up to 12, and the surplus of 5 goes to a
// central row whose own proposal stays 0.
TEST_F(PurchaseOrders, ProposalsPerStockWithPacksMinimumAndTheSurplusOnTheCentralRow) {
    const ProposalRunResult run = CreateOrderProposals(*dm, kToday);
    EXPECT_TRUE(run.duplicates.isEmpty());
    EXPECT_EQ(run.proposals, 4); // A1, A2, A5, A6; A3 needs nothing, A4 keeps no stock
    EXPECT_FALSE(proposal(u"A3"_s, u"BV_ID"_s).isValid());
    EXPECT_FALSE(proposal(u"A4"_s, u"BV_ID"_s).isValid());

    EXPECT_EQ(stock(u"BVObjekt.DB"_s, u"A1"_s), (std::map<int, double>{{0, 8}, {11, 4}, {12, 3}}));
    EXPECT_EQ(proposal(u"A1"_s, u"BV_BestellMenge"_s).toDouble(), 15.0);
    EXPECT_EQ(proposal(u"A1"_s, u"BV_BestellWert"_s).toDouble(), 30.0);
    EXPECT_EQ(proposal(u"A1"_s, u"BV_LiefNr"_s).toInt(), 70001);
    EXPECT_EQ(proposal(u"A1"_s, u"BV_Istbestand"_s).toDouble(), 2.0);

    // Needed only at the object: a central row with proposal 0 takes the pack surplus.
    EXPECT_EQ(stock(u"BVObjekt.DB"_s, u"A2"_s), (std::map<int, double>{{0, 5}, {11, 7}}));
    EXPECT_EQ(stock(u"BVObjekt.DB"_s, u"A2"_s, u"BO_Vorschlag"_s),
              (std::map<int, double>{{0, 0}, {11, 7}}));
    EXPECT_EQ(proposal(u"A2"_s, u"BV_Vorschlag"_s).toDouble(), 12.0);

    EXPECT_EQ(proposal(u"A5"_s, u"BV_LiefNr"_s).toInt(), 0);

    // 10 days x 450 / (73 x 5) + 2 reserved - 3 ordered - 4 in stock = 7.33, at packs of 6: 12.
    const auto a6 = stock(u"BVObjekt.DB"_s, u"A6"_s, u"BO_Vorschlag"_s);
    // The unrounded proposal 12.33 − 5 = 7.33 is kept in BO_Vorschlag. The daily demand 450 / (73
    // × 5) is about 1.2329. The ordered quantity is rounded up to two packs of 6, 12, worth 12 × 3
    // = 36.
    EXPECT_NEAR(a6.at(0), 10 * 450.0 / (73 * 5.0) - 5.0, 1e-9);
    EXPECT_NEAR(stock(u"BVObjekt.DB"_s, u"A6"_s, u"BO_Tagbedarf"_s).at(0), 1.2329, 1e-4);
    EXPECT_EQ(stock(u"BVObjekt.DB"_s, u"A6"_s).at(0), 12.0);
    EXPECT_EQ(proposal(u"A6"_s, u"BV_BestellMenge"_s).toDouble(), 12.0);
    EXPECT_EQ(proposal(u"A6"_s, u"BV_BestellWert"_s).toDouble(), 36.0);
    EXPECT_EQ(proposal(u"A6"_s, u"BV_Liefertage"_s).toInt(), 10);
}

// The first run leaves 4 proposals. The trigger then fails the A6 insert of the second run, which
// must leave that list and its stock rows whole. The run after the trigger is dropped replaces the
// rows rather than adding to them, so the counts stay equal.
TEST_F(PurchaseOrders, AFailedRunKeepsThePreviousListAndARepeatReplacesIt) {
    CreateOrderProposals(*dm, kToday);
    const int rows = count(u"BVObjekt.DB"_s);
    failOn(u"BVliste.db"_s, u"NEW.BV_ArtNr = 'A6'"_s);
    EXPECT_THROW(CreateOrderProposals(*dm, kToday), DbError);
    EXPECT_EQ(count(u"BVliste.db"_s), 4);
    EXPECT_EQ(count(u"BVObjekt.DB"_s), rows);
    table::aliases::database(datatest::kDb)->execSql(u"DROP TRIGGER test_fail"_s);
    CreateOrderProposals(*dm, kToday);
    EXPECT_EQ(count(u"BVliste.db"_s), 4);
    EXPECT_EQ(count(u"BVObjekt.DB"_s), rows);
}

TEST_F(PurchaseOrders, OrderingTakesExactlyTheSuppliersRowsWithTheirStockRows) {
    CreateOrderProposals(*dm, kToday);
    // Supplier 70001 has A1, A2 and A6, giving three lines under one new head.
    const OrderFromProposalsResult r = OrderProposalsOfSupplier(*dm, 70001, kToday);
    EXPECT_EQ(r.lines, 3);
    EXPECT_TRUE(r.failed.isEmpty());
    auto head = open(u"bestkopf.db"_s);
    ASSERT_EQ(head->recordCount(), 1);
    EXPECT_EQ(head->field(u"R_Nr"_s).asString(), r.orderNr);
    EXPECT_EQ(head->field(u"R_LiefNr"_s).asInteger(), 70001);
    EXPECT_EQ(head->field(u"R_Lname1"_s).asString(), u"Großhandel Nord"_s);
    EXPECT_EQ(head->field(u"R_EigeneKdNr"_s).asInteger(), 4711);
    // The supplier's ledger account is 0, so R_FKontoNr takes the supplier number 70001 instead.
    EXPECT_EQ(head->field(u"R_FKontoNr"_s).asInteger(), 70001); // no ledger account: the number
    EXPECT_EQ(head->field(u"R_RgState"_s).asInteger(), 0);
    // Only the supplier-less row stays.
    EXPECT_EQ(count(u"BVliste.db"_s), 1);
    EXPECT_TRUE(proposal(u"A5"_s, u"BV_ID"_s).isValid());
    EXPECT_EQ(stock(u"BestObj.DB"_s, u"A2"_s), (std::map<int, double>{{0, 5}, {11, 7}}));
    auto lines = open(u"bestsatz.db"_s);
    ASSERT_TRUE(lines->locate({u"S_ArtNr"_s}, {u"A1"_s}));
    EXPECT_EQ(lines->field(u"S_Menge"_s).asFloat(), 15.0);
    EXPECT_EQ(lines->field(u"S_EPreis"_s).asFloat(), 2.0);
    EXPECT_EQ(lines->field(u"S_LArtNr"_s).asString(), u"L-A1"_s);
    EXPECT_EQ(lines->field(u"S_Kurztext"_s).asString(), u"Artikel A1"_s);
    EXPECT_EQ(lines->field(u"S_Netto"_s).asFloat(), 30.0);
    // Spreading the posted line changed none of the copied stock rows.
    EXPECT_EQ(stock(u"BestObj.DB"_s, u"A1"_s), (std::map<int, double>{{0, 8}, {11, 4}, {12, 3}}));
}

// A row without a supplier, or with one deleted since, makes no order
// addressed to nobody: it stays a proposal and is named with the reason.
TEST_F(PurchaseOrders, RowsWithoutAStoredSupplierStayProposalsAndAreNamed) {
    CreateOrderProposals(*dm, kToday);
    // Ordering supplier number 0 picks up A5's row, which has no supplier. No head is written and
    // no number is drawn; the row is only named as failed.
    const OrderFromProposalsResult none = OrderProposalsOfSupplier(*dm, 0, kToday);
    EXPECT_TRUE(none.orderNr.isEmpty());
    EXPECT_EQ(none.lines, 0);
    ASSERT_EQ(none.failed.size(), 1);
    EXPECT_TRUE(none.failed[0].startsWith(u"A5: kein Lieferant gewählt"_s))
        << none.failed[0].toStdString();
    EXPECT_EQ(count(u"bestkopf.db"_s), 0);
    EXPECT_EQ(count(u"BVliste.db"_s), 4);

    // Once supplier 70001 is deleted, each of its three rows fails with the missing-supplier
    // reason, and all four proposals remain.
    table::aliases::database(datatest::kDb)
        ->execSql(u"DELETE FROM %1 WHERE K_Nr = 70001"_s.arg(table::physicalName(u"Liefrnt.DB"_s)));
    const OrderFromProposalsResult gone = OrderProposalsOfSupplier(*dm, 70001, kToday);
    EXPECT_EQ(gone.failed.size(), 3);
    EXPECT_TRUE(gone.failed[0].endsWith(u"der Lieferant 70001 ist nicht vorhanden"_s))
        << gone.failed[0].toStdString();
    EXPECT_EQ(count(u"bestkopf.db"_s), 0);
    EXPECT_EQ(count(u"BVliste.db"_s), 4);
}

// Only the A2 line insert fails. A1 and A6 become lines and leave the list, while A2 keeps its
// proposal and proposal stock rows and gets no order stock rows.
TEST_F(PurchaseOrders, ALineThatFailsKeepsItsProposalAndIsNamed) {
    CreateOrderProposals(*dm, kToday);
    failOn(u"bestsatz.db"_s, u"NEW.S_ArtNr = 'A2'"_s); // the second of three lines
    const OrderFromProposalsResult r = OrderProposalsOfSupplier(*dm, 70001, kToday);
    EXPECT_EQ(r.lines, 2);
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_TRUE(r.failed[0].startsWith(u"A2: "_s)) << r.failed[0].toStdString();
    EXPECT_TRUE(r.failed[0].contains(u"Testfehler"_s));
    EXPECT_TRUE(proposal(u"A2"_s, u"BV_ID"_s).isValid());
    EXPECT_EQ(stock(u"BVObjekt.DB"_s, u"A2"_s), (std::map<int, double>{{0, 5}, {11, 7}}));
    EXPECT_TRUE(stock(u"BestObj.DB"_s, u"A2"_s).empty());
    EXPECT_EQ(count(u"bestsatz.db"_s), 2);
    EXPECT_FALSE(proposal(u"A6"_s, u"BV_ID"_s).isValid());
}

TEST_F(PurchaseOrders, AnOrderWithoutAnyLineIsDeletedAndItsNumberGivenBack) {
    CreateOrderProposals(*dm, kToday);
    // The condition "1" fails every line insert. The head that was made is deleted again, no order
    // number is returned and all proposals stay.
    failOn(u"bestsatz.db"_s, u"1"_s);
    const OrderFromProposalsResult r = OrderProposalsOfSupplier(*dm, 70001, kToday);
    EXPECT_EQ(r.lines, 0);
    EXPECT_EQ(r.failed.size(), 3);
    EXPECT_TRUE(r.orderNr.isEmpty());
    EXPECT_EQ(count(u"bestkopf.db"_s), 0);
    EXPECT_EQ(count(u"BVliste.db"_s), 4);
    table::aliases::database(datatest::kDb)->execSql(u"DROP TRIGGER test_fail"_s);
    // The same number is drawn again.
    const OrderFromProposalsResult again = OrderProposalsOfSupplier(*dm, 70002, kToday);
    const OrderFromProposalsResult first = OrderProposalsOfSupplier(*dm, 70001, kToday);
    EXPECT_TRUE(again.orderNr.isEmpty()); // supplier 2 has no proposals
    EXPECT_FALSE(first.orderNr.isEmpty());
}

// The first print raises A_Bestellt by what is still open on each stock row: 5 − 1 = 4 for article
// 1 and 2 for article 2. The second print only counts R_Drucke up to 2. The order ends in state 1
// and unmarked.
TEST_F(PurchaseOrders, PrintingTwiceRaisesTheQuantityOnOrderOnceAndCountsBoth) {
    addOrder(1, 0, true, 1.0);
    Table& head = orderHead(1);
    MarkOrderPrinted(*dm);
    ASSERT_TRUE(head.locate({u"R_ID"_s}, {1}));
    MarkOrderPrinted(*dm);
    auto h = open(u"bestkopf.db"_s);
    EXPECT_EQ(h->field(u"R_Drucke"_s).asInteger(), 2);
    EXPECT_EQ(h->field(u"R_RgState"_s).asInteger(), 1);
    EXPECT_FALSE(h->field(u"R_Selected"_s).asBoolean());
    EXPECT_EQ(bestellt(1), 4.0); // 5 ordered, 1 delivered
    EXPECT_EQ(bestellt(2), 2.0);
}

// A_Bestellt starts at 10 for article 1. Deleting an open order (state 0) gives nothing back.
// Deleting a printed order subtracts its central 5, leaving 5. Each pass deletes order 1, so the
// next pass can add it again.
TEST_F(PurchaseOrders, DeletingGivesBackOnlyWhatAPrintedOrderHasOnOrder) {
    struct Case {
        int state;
        double expected;
    };
    for (const Case c : {Case{0, 10.0}, Case{1, 5.0}}) {
        SCOPED_TRACE(c.state);
        addOrder(1, c.state, false);
        {
            auto a = open(u"Artikel.DB"_s);
            ASSERT_TRUE(a->locate({u"A_ID"_s}, {1}));
            a->edit();
            a->field(u"A_Bestellt"_s).setValue(10.0);
            a->post();
        }
        orderHead(1);
        DeletePurchaseOrder(*dm);
        EXPECT_EQ(bestellt(1), c.expected);
        EXPECT_EQ(count(u"bestkopf.db"_s), 0);
        EXPECT_EQ(count(u"bestsatz.db"_s), 0);
        EXPECT_EQ(count(u"BestObj.DB"_s), 0);
    }
}

// What a printed order still has on order leaves with the order, in the
// order's own move: an order whose move fails keeps its stock rows and its
// quantities on order whole, and a later move gives them back exactly once.
TEST_F(PurchaseOrders, ArchivingGivesBackWhatEachMovedOrderHadOnOrderExactlyOnce) {
    addOrder(1, 1, true, 1.0); // printed, 1 of the central 5 delivered: 4 and 2 open
    addOrder(2, 1, true);      // printed; its first move fails
    addOrder(3, 0, true);      // open: not archived
    addOrder(4, 1, false);     // printed, not marked
    setBestellt(1, 20.0);
    setBestellt(2, 10.0);
    table::aliases::database(datatest::kDb)
        ->execSql(u"CREATE TRIGGER test_fail BEFORE DELETE ON \"%1\" WHEN OLD.BO_ID = 21 "
                  u"BEGIN SELECT RAISE(ABORT, 'Testfehler'); END"_s.arg(
                      table::physicalName(u"BestObj.DB"_s)));
    // PrepareOrdersForArchive runs first, then the move of the marked orders, then
    // FinishOrdersArchive. The connection's scope ends before Finish is called.
    const auto archive = [&] {
        PrepareOrdersForArchive(*dm);
        DocumentMoveResult result;
        {
            ArchiveConnection connection;
            result =
                MoveSelectedDocuments(connection, ArchiveTablesOf(ArchiveFamily::PurchaseOrders));
        }
        FinishOrdersArchive(*dm);
        return result;
    };

    // The trigger blocks deleting row 21, so order 2 fails to move. Order 3 is open and order 4 is
    // unmarked, so only order 1 moves. Trace: article 1 drops 20 − 4 = 16 and article 2 drops 10 −
    // 2 = 8. Order 2's rows and quantities stay whole, and every remaining head loses its mark.
    const DocumentMoveResult first = archive();
    EXPECT_EQ(first.movedIds, QList<int>{1});
    ASSERT_EQ(first.notMoved.size(), 1);
    EXPECT_EQ(first.notMoved[0].number, u"B-2"_s);
    EXPECT_EQ(bestellt(1), 16.0);
    EXPECT_EQ(bestellt(2), 8.0);
    EXPECT_EQ(stockIds(), (QList<int>{20, 21, 30, 31, 40, 41}));
    EXPECT_EQ(count(u"bestkopf.db"_s), 3);
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"bestkopf.db"_s, u"R_Selected=true"_s), 0);

    table::aliases::database(datatest::kDb)->execSql(u"DROP TRIGGER test_fail"_s);
    {
        auto heads = open(u"bestkopf.db"_s);
        ASSERT_TRUE(heads->locate({u"R_ID"_s}, {2}));
        heads->edit();
        heads->field(u"R_Selected"_s).setValue(true);
        heads->post();
    }
    // Order 2 is marked again, and this time its move succeeds: article 1 goes from 16 − 5 = 11
    // and article 2 from 8 − 2 = 6. The archive now holds both moved heads.
    const DocumentMoveResult second = archive();
    EXPECT_EQ(second.movedIds, QList<int>{2});
    EXPECT_TRUE(second.notMoved.isEmpty());
    EXPECT_EQ(bestellt(1), 11.0);
    EXPECT_EQ(bestellt(2), 6.0);
    EXPECT_EQ(stockIds(), (QList<int>{30, 31, 40, 41}));
    EXPECT_EQ(open(u"bestkopf.db"_s, u"AblageDB"_s)->recordCount(), 2);
}

TEST_F(PurchaseOrders, ACancelledArchiveDialogChangesNothing) {
    addOrder(1, 1, true);
    {
        auto a = open(u"Artikel.DB"_s);
        ASSERT_TRUE(a->locate({u"A_ID"_s}, {1}));
        a->edit();
        a->field(u"A_Bestellt"_s).setValue(20.0);
        a->post();
    }
    // Preparing and then finishing without any move leaves quantities, stock rows and heads as
    // they were.
    PrepareOrdersForArchive(*dm);
    FinishOrdersArchive(*dm);
    EXPECT_EQ(bestellt(1), 20.0);
    EXPECT_EQ(count(u"BestObj.DB"_s), 2);
    EXPECT_EQ(count(u"bestkopf.db"_s), 1);
}

// An archive of an earlier version ended before its window closed: the
// marked stock rows of the order gone into the archive still count as on
// order. The next "Ablage" settles them once; a marked row of an order that
// stayed only loses its mark.
TEST_F(PurchaseOrders, StockRowsLeftMarkedByAnEarlierArchiveAreSettledOnce) {
    // Deleting order 1's line makes it look already archived, and rows 10 and 20 are marked. Row
    // 10 is settled: 20 − (5 − 1) = 16, and the row is deleted. Row 20 belongs to order 2, which
    // still has its line, so it only loses its mark. The second pass must change nothing more.
    addOrder(1, 1, false, 1.0); // gone into the archive: its line is no more
    addOrder(2, 1, false);      // stayed
    setBestellt(1, 20.0);
    table::aliases::database(datatest::kDb)
        ->execSql(
            u"DELETE FROM \"%1\" WHERE S_Ref = 1"_s.arg(table::physicalName(u"bestsatz.db"_s)));
    table::aliases::database(datatest::kDb)
        ->execSql(u"UPDATE \"%1\" SET BO_Selected = 1 WHERE BO_ID IN (10, 20)"_s.arg(
            table::physicalName(u"BestObj.DB"_s)));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        FinishOrdersArchive(*dm);
        EXPECT_EQ(bestellt(1), 16.0) << "5 ordered, 1 delivered";
        EXPECT_EQ(bestellt(2), 0.0);
        EXPECT_EQ(stockIds(), (QList<int>{11, 20, 21}))
            << "the unmarked row of the gone order is not the archive's to settle";
        EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"BestObj.DB"_s, u"BO_Selected=true"_s), 0);
    }
}

TEST_F(PurchaseOrders, AnEditedLineTakesTheArticleAndSpreadsOverItsStocks) {
    addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"B-1"_s}});
    Table& head = orderHead(1);
    Table& line = shared(dm->TabBestSatz());
    shared(dm->TabBestObj());
    line.append();
    line.post();
    // A1 from supplier 1: its own texts and price, a central and two object rows.
    ASSERT_EQ(SetBestLineArticle(*dm, 1, 1), TBestLineArticle::Priced);
    SpreadBestLineOverStocks(*dm, 1, kToday);
    EXPECT_EQ(line.field(u"S_LArtNr"_s).asString(), u"L-A1"_s);
    EXPECT_EQ(line.field(u"S_EPreis"_s).asFloat(), 2.0);
    EXPECT_EQ(line.field(u"S_Menge"_s).asFloat(), 15.0);
    EXPECT_EQ(stock(u"BestObj.DB"_s, u"A1"_s), (std::map<int, double>{{0, 8}, {11, 4}, {12, 3}}));
    // Lowering the quantity empties the central row and cuts the objects.
    line.edit();
    line.field(u"S_Menge"_s).setValue(5.0);
    line.post();
    EXPECT_EQ(stock(u"BestObj.DB"_s, u"A1"_s),
              (std::map<int, double>{{0, 0}, {11, 2.86}, {12, 2.14}}));
    // A3 has no object rows: only the central row, with its proposal 0.
    ASSERT_EQ(SetBestLineArticle(*dm, 6, 1), TBestLineArticle::Unpriced);
    SpreadBestLineOverStocks(*dm, 1, kToday);
    EXPECT_TRUE(stock(u"BestObj.DB"_s, u"A1"_s).empty());
    EXPECT_EQ(stock(u"BestObj.DB"_s, u"A3"_s), (std::map<int, double>{{0, 0}}));
    EXPECT_EQ(SetBestLineArticle(*dm, 999, 1), TBestLineArticle::Missing);
    (void)head;
}

// The supplier reads what the firm pays and the article's own VAT rate, never
// the firm's selling price; without any purchase price the price stays empty
// for the user to fill.
TEST_F(PurchaseOrders, AnOrderLineTakesThePurchasePriceAndTheArticlesVatCode) {
    // B1 and B2 are 7 % articles sold at 8,50; B1 costs the firm 5,10, B2 has
    // no purchase price; B3 has no VAT code; B4 has the supplier's own price.
    article(21, u"B1"_s, 0, {{u"A_Preis1"_s, 8.5}, {u"A_EkPreis"_s, 5.1}, {u"A_Mwst"_s, 2}});
    article(22, u"B2"_s, 0, {{u"A_Preis1"_s, 8.5}, {u"A_Mwst"_s, 2}});
    article(23, u"B3"_s, 0,
            {{u"A_Preis1"_s, 8.5}, {u"A_EkPreis"_s, 3.0}, {u"A_Mwst"_s, QVariant()}});
    article(24, u"B4"_s, 0, {{u"A_Preis1"_s, 8.5}, {u"A_EkPreis"_s, 5.1}, {u"A_Mwst"_s, 2}});
    liefArt(24, 1, u"B4"_s, 1.0, 4.2, 0);
    addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"B-1"_s}});
    orderHead(1);
    Table& line = shared(dm->TabBestSatz());
    shared(dm->TabBestObj());
    // B3 has no VAT code and gets 19 %. B4 takes the supplier's 4.2 over the article's own 5.1. B2
    // stays unpriced with a null price, and its net reads as 2 × 0.
    const struct {
        int artikelId;
        TBestLineArticle result;
        QVariant price;
        double rate;
    } cases[] = {{21, TBestLineArticle::Priced, 5.1, 7.0},
                 {22, TBestLineArticle::Unpriced, QVariant(), 7.0},
                 {23, TBestLineArticle::Priced, 3.0, 19.0},
                 {24, TBestLineArticle::Priced, 4.2, 7.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.artikelId);
        line.append();
        line.field(u"S_Menge"_s).setValue(2.0);
        line.post();
        EXPECT_EQ(SetBestLineArticle(*dm, c.artikelId, 1), c.result);
        EXPECT_EQ(line.field(u"S_EPreis"_s).isNull(), c.price.isNull());
        if (!c.price.isNull()) {
            EXPECT_DOUBLE_EQ(line.field(u"S_EPreis"_s).asFloat(), c.price.toDouble());
        }
        EXPECT_DOUBLE_EQ(line.field(u"S_Mwst"_s).asFloat(), c.rate);
        EXPECT_DOUBLE_EQ(line.field(u"S_Netto"_s).asFloat(), 2 * c.price.toDouble());
    }
    // The message uses \r to break between its two sentences.
    EXPECT_EQ(UnpricedOrderLineText(u"B2"_s),
              u"Für den Artikel B2 ist kein Einkaufspreis hinterlegt.\rBitte tragen Sie den "
              u"Einzelpreis der Bestellung selbst ein."_s);
}

TEST_F(PurchaseOrders, ObjectsOfferedForAManualRowAreThoseWithoutOne) {
    addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"B-1"_s}});
    orderHead(1);
    Table& line = shared(dm->TabBestSatz());
    shared(dm->TabBestObj());
    line.append();
    line.field(u"S_ArtNr"_s).setValue(u"A1"_s);
    line.post();
    {
        // A1 is kept at objects 11 and 12 and the line has no stock rows yet, so both are offered.
        // The block ends this work table before the next one with the same definition is made.
        WorkTable work(datatest::kDb, SelectableObjectsDef());
        EXPECT_EQ(FillSelectableObjects(*dm, work.name()), 2);
    }
    // After a manual row for object number 311 (id 11) with its target 4, only object 312 is still
    // offered.
    AddManualStockRow(*dm, 311);
    EXPECT_EQ(stock(u"BestObj.DB"_s, u"A1"_s, u"BO_Sollbestand"_s),
              (std::map<int, double>{{11, 4}}));
    WorkTable work(datatest::kDb, SelectableObjectsDef());
    EXPECT_EQ(FillSelectableObjects(*dm, work.name()), 1);
    auto offered = open(work.name());
    EXPECT_EQ(offered->field(u"O_Nr"_s).asInteger(), 312);
}

// The bool marks the central row, and the current total is 4 + 3 + 1 = 8. Raising it to 10 adds
// the 2 to the central row, giving 3. Lowering it to 5 empties the central row and scales the
// others by 5/7. An unchanged total returns an empty result, and so does an increase with no
// central row.
TEST(StockSpreading, IncreaseToTheCentralRowDecreaseInProportion) {
    const std::vector<StockQuantity> rows = {{false, 4.0}, {false, 3.0}, {true, 1.0}};
    EXPECT_EQ(SpreadStockQuantities(rows, 10.0), (std::vector<double>{4.0, 3.0, 3.0}));
    EXPECT_EQ(SpreadStockQuantities(rows, 5.0), (std::vector<double>{2.86, 2.14, 0.0}));
    EXPECT_TRUE(SpreadStockQuantities(rows, 8.0).empty());
    // No central row: an increase stays unbooked.
    EXPECT_TRUE(SpreadStockQuantities({{false, 4.0}}, 6.0).empty());
}

} // namespace
