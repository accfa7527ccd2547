/*
 * Drives incoming invoice editing through the DocumentRules fixture. The tests cover taking a
 * printed purchase order over into invoice lines, how those lines book back delivered quantities,
 * quantities on order and stock, rollback of a failed take-over, and order lines whose cost type
 * does not exist. They also cover assigning a supplier with its payment term, the rules linking
 * object, article and overhead cost type on a line, and drawing and returning the invoice number.
 * SetUp writes all master and order data, refreshes the module's active tables and leaves a
 * current invoice head of supplier 20 without lines. Edits go through the module's head and lines
 * tables, while checks read stored values through separate tables or SQL.
 */
#include "commercial/documentrulesfixture.h"
#include "commercial/documents/documentediting.h"
#include "commercial/purchasing/incominginvoiceediting.h"
#include "core/data/numbers/counters.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>

using table::Table;

namespace {

// Database alias given to OpenTempTableWhere and table::aliases::database for direct reads and
// SQL.
const QString kLumo = QStringLiteral("LumoDB");

// Two suppliers (20 with a term of 14 days net, 21 without), the cost types
// 40 (goods) and 41 (overhead), article "P1" kept centrally (id 8) and by
// object 5 (id 9), and supplier 20's printed order 3: line 30 of 10 units
// of "P1" at 2.50 spread as 6 on object 5 and 4 central, and line 31 of 2
// trips at 50.00 at the half VAT rate without stock rows. An incoming
// invoice of supplier 20 is current.
class IncomingInvoiceEditing : public doctest::DocumentRules {
protected:
    void SetUp() override {
        DocumentRules::SetUp();
        addRow(QStringLiteral("Zahlbed.DB"),
               {{QStringLiteral("Z_ID"), 33},
                {QStringLiteral("Z_Text"), QStringLiteral("14 netto")},
                {QStringLiteral("Z_NettoTage"), 14}});
        addRow(QStringLiteral("Liefrnt.db"), {{QStringLiteral("K_ID"), 20},
                                              {QStringLiteral("K_Nr"), 20},
                                              {QStringLiteral("K_Match"), QStringLiteral("NORD")},
                                              {QStringLiteral("K_Rechbed"), 33}});
        addRow(QStringLiteral("Liefrnt.db"), {{QStringLiteral("K_ID"), 21},
                                              {QStringLiteral("K_Nr"), 21},
                                              {QStringLiteral("K_Match"), QStringLiteral("SUED")},
                                              {QStringLiteral("K_Fibukonto"), 70021.0}});
        addRow(QStringLiteral("Kostart.DB"), {{QStringLiteral("A_ID"), 40},
                                              {QStringLiteral("A_Nr"), 40},
                                              {QStringLiteral("A_Personal"), false}});
        addRow(QStringLiteral("Kostart.DB"), {{QStringLiteral("A_ID"), 41},
                                              {QStringLiteral("A_Nr"), 41},
                                              {QStringLiteral("A_Personal"), true}});
        addArticle(8, 0, 3.0);
        addArticle(9, 5, 8.0);
        addRow(QStringLiteral("bestkopf.db"), {{QStringLiteral("R_ID"), 3},
                                               {QStringLiteral("R_Nr"), QStringLiteral("B-3")},
                                               {QStringLiteral("R_LiefNr"), 20},
                                               {QStringLiteral("R_RgState"), 1},
                                               {QStringLiteral("R_FibuKonto2"), 4711}});
        addOrderLine(30, QStringLiteral("P1"), 10, 2.5, 1);
        addOrderLine(31, QString(), 2, 50, 2);
        addStockRow(300, 5, 9, 6);
        addStockRow(301, 0, 8, 4);
        // The rows above are in the database; refreshing each active module table makes them
        // visible to the module before the invoice head is created.
        for (Table* t : dm->tables())
            RefreshIfActive(*t);
        // The head is created for the module's head and lines tables; R_KundenNr 20 makes it an
        // invoice of supplier 20, the supplier of order 3.
        newHead(head(), lines());
        head().edit();
        head().field(QStringLiteral("R_KundenNr")).setValue(20);
        head().post();
    }
    Table& head() { return dm->TabERKopf(); }
    Table& lines() { return dm->TabERSatz(); }
    // Both article rows share number P1 and differ in object and quantity on order (3 central, 8
    // for object 5); each starts with 5 in stock.
    void addArticle(int id, int objId, double bestellt) {
        addRow(QStringLiteral("Artikel.DB"),
               {{QStringLiteral("A_ID"), id},
                {QStringLiteral("A_ObjID"), objId},
                {QStringLiteral("A_ArtNo"), QStringLiteral("P1")},
                {QStringLiteral("A_Bezeich1"), QStringLiteral("Putzmittel")},
                {QStringLiteral("A_Bestandsfuehrung"), true},
                {QStringLiteral("A_Lagermenge"), 5.0},
                {QStringLiteral("A_Lagerwert"), 10.0},
                {QStringLiteral("A_Kostart"), 40},
                {QStringLiteral("A_Mwst"), 1},
                {QStringLiteral("A_Bestellt"), bestellt}});
    }
    // Every line belongs to order 3 through S_Ref and uses its id as position number. It also gets
    // the supplier number N-<id> and the short text Pos <id>, which the take-over test reads back,
    // and starts with nothing delivered.
    void addOrderLine(int id, const QString& artNo, double menge, double ePreis, int mwstKz) {
        addRow(QStringLiteral("bestsatz.db"),
               {{QStringLiteral("S_ID"), id},
                {QStringLiteral("S_Ref"), 3},
                {QStringLiteral("S_PosNr"), id},
                {QStringLiteral("S_ArtNr"), artNo},
                {QStringLiteral("S_LArtNr"), QStringLiteral("N-%1").arg(id)},
                {QStringLiteral("S_Kurztext"), QStringLiteral("Pos %1").arg(id)},
                {QStringLiteral("S_MengBez"), QStringLiteral("Stück")},
                {QStringLiteral("S_Menge"), menge},
                {QStringLiteral("S_LieferMenge"), 0.0},
                {QStringLiteral("S_EPreis"), ePreis},
                {QStringLiteral("S_MwstKz"), mwstKz},
                {QStringLiteral("S_KostenKonto"), 40}});
    }
    void addStockRow(int id, int objId, int artId, double menge) {
        addRow(QStringLiteral("BestObj.DB"), {{QStringLiteral("BO_ID"), id},
                                              {QStringLiteral("BO_Ref"), 30},
                                              {QStringLiteral("BO_ObjID"), objId},
                                              {QStringLiteral("BO_ArtID"), artId},
                                              {QStringLiteral("BO_ArtNr"), QStringLiteral("P1")},
                                              {QStringLiteral("BO_BestMenge"), menge},
                                              {QStringLiteral("BO_Liefermenge"), 0.0}});
    }
    // Reads one field of the row with the given key through the fixture's valueOf, converted to a
    // number.
    double value(const char* file, const char* key, int id, const char* field) {
        return valueOf(QString::fromLatin1(file), QString::fromLatin1(key), id,
                       QString::fromLatin1(field))
            .toDouble();
    }
    double delivered(int satzId) { return value("bestsatz.db", "S_ID", satzId, "S_LieferMenge"); }
    double stockDelivered(int boId) { return value("BestObj.DB", "BO_ID", boId, "BO_Liefermenge"); }
    double onOrder(int artId) { return value("Artikel.DB", "A_ID", artId, "A_Bestellt"); }
    double inStock(int artId) { return value("Artikel.DB", "A_ID", artId, "A_Lagermenge"); }
    // The invoice's lines as "object/article/cost type/quantity/net/VAT code".
    QStringList invoiceLines() {
        // A separate table of ERsatz.db, filtered on the current head's R_ID, is read, so the text
        // shows what was stored rather than the module's cursor.
        QStringList result;
        auto t = OpenTempTableWhere(
            kLumo, QStringLiteral("ERsatz.db"),
            QStringLiteral("S_Ref=%1").arg(head().field(QStringLiteral("R_ID")).asInteger()));
        for (t->first(); !t->isEmpty() && !t->eof(); t->next())
            result.append(QStringLiteral("%1/%2/%3/%4/%5/%6")
                              .arg(FieldInt(*t, QStringLiteral("S_ObjID")))
                              .arg(FieldText(*t, QStringLiteral("S_ArtNo")))
                              .arg(FieldInt(*t, QStringLiteral("S_KostArt")))
                              .arg(FieldFloat(*t, QStringLiteral("S_Menge")))
                              .arg(FieldFloat(*t, QStringLiteral("S_Netto")))
                              .arg(FieldInt(*t, QStringLiteral("S_MwstKz"))));
        return result;
    }
    bool locateLine(int objId, const QString& artNo) {
        // This moves the module's own lines table, so on success the following field reads and
        // deleteRecord act on the line found; on failure the cursor ends at eof.
        for (lines().first(); !lines().eof(); lines().next())
            if (FieldInt(lines(), QStringLiteral("S_ObjID")) == objId &&
                FieldText(lines(), QStringLiteral("S_ArtNo")) == artNo)
                return true;
        return false;
    }
};

TEST_F(IncomingInvoiceEditing, AnOrderLineSpreadOverTwoStocksComesOverAsTwoDeliveredLines) {
    EXPECT_EQ(TakeOverPurchaseOrder(head(), lines(), 3), 3);
    // The stock rows in their index order: the central stock first.
    EXPECT_EQ(invoiceLines().join(u' ').toStdString(),
              "0/P1/40/4/10/1 5/P1/40/6/15/1 0//40/2/100/2");
    // Each net is quantity times unit price: 4 × 2.50 = 10, 6 × 2.50 = 15, 2 × 50.00 = 100. Both
    // order lines count as fully delivered.
    EXPECT_DOUBLE_EQ(delivered(30), 10);
    EXPECT_DOUBLE_EQ(delivered(31), 2);
    EXPECT_DOUBLE_EQ(stockDelivered(300), 6);
    EXPECT_DOUBLE_EQ(stockDelivered(301), 4);
    // The quantity on order of each article row drops by what its stock row delivered.
    EXPECT_DOUBLE_EQ(onOrder(9), 2); // 8 - 6
    EXPECT_DOUBLE_EQ(onOrder(8), 0); // 3 - 4, never below 0
    // Each line names its order line, came from an order and knows its article row.
    ASSERT_TRUE(locateLine(5, QStringLiteral("P1")));
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_MatID")), 9);
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_Origin")), 14);
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_BestKopfID")), 3);
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_BestSatzID")), 30);
    EXPECT_EQ(FieldText(lines(), QStringLiteral("S_LiefArtNr")), QStringLiteral("N-30"));
    EXPECT_EQ(FieldText(lines(), QStringLiteral("S_Kurztext")), QStringLiteral("Pos 30"));
    EXPECT_DOUBLE_EQ(FieldFloat(lines(), QStringLiteral("S_EPreis")), 2.5);
    // The invoice takes the order's cost account and its sums: 25.00 at 19 %, 100.00 at 7 %.
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_FibuKonto2")), 4711);
    // 25.00 × 1.19 = 29.75 plus 100.00 × 1.07 = 107.00 gives 136.75.
    EXPECT_DOUBLE_EQ(num(head(), "R_Brutto"), 136.75);

    // Deleting the object's line gives its 6 back to the order and the article.
    ASSERT_TRUE(locateLine(5, QStringLiteral("P1")));
    lines().deleteRecord();
    // Only the deleted line's share is reversed: the order line keeps the central 4, and the
    // central stock row stays delivered.
    EXPECT_DOUBLE_EQ(delivered(30), 4);
    EXPECT_DOUBLE_EQ(stockDelivered(300), 0);
    EXPECT_DOUBLE_EQ(onOrder(9), 8);
    EXPECT_DOUBLE_EQ(stockDelivered(301), 4);
}

TEST_F(IncomingInvoiceEditing, ASecondTakeOverBringsOnlyWhatIsStillOpen) {
    // The first take-over delivers everything, so the second finds nothing open, returns 0 and
    // adds no lines.
    ASSERT_EQ(TakeOverPurchaseOrder(head(), lines(), 3), 3);
    EXPECT_EQ(TakeOverPurchaseOrder(head(), lines(), 3), 0) << "fully delivered";
    EXPECT_EQ(invoiceLines().size(), 3);
    // Three more were ordered for the object since.
    auto t = open(QStringLiteral("BestObj.DB"));
    ASSERT_TRUE(t->locate({QStringLiteral("BO_ID")}, {300}));
    t->edit();
    t->field(QStringLiteral("BO_BestMenge")).setValue(9.0);
    t->post();
    // Only the difference comes over: 3 × 2.50 = 7.50 on object 5, and the order line's delivered
    // count grows from 10 to 13.
    EXPECT_EQ(TakeOverPurchaseOrder(head(), lines(), 3), 1);
    EXPECT_EQ(invoiceLines().last().toStdString(), "5/P1/40/3/7.5/1");
    EXPECT_DOUBLE_EQ(delivered(30), 13);
    EXPECT_DOUBLE_EQ(stockDelivered(300), 9);
}

TEST_F(IncomingInvoiceEditing, ATakeOverThatFailsOnOneLineLeavesNothingBehind) {
    // The central article row's stock is recorded first so the rollback check can compare against
    // it.
    const double centralStock = inStock(8);
    {
        // While stock row 301 is held through HeldElsewhere, the take-over must throw DbError; the
        // scope releases the hold before the checks.
        datatest::HeldElsewhere held(QStringLiteral("BestObj.DB"), QStringLiteral("BO_ID"), 301);
        EXPECT_THROW(TakeOverPurchaseOrder(head(), lines(), 3), DbError);
    }
    // Nothing of the partial work survives: no lines, no delivered quantities, article 9 still 8
    // on order and 5 in stock, and the head without the order's cost account.
    EXPECT_TRUE(invoiceLines().isEmpty());
    EXPECT_DOUBLE_EQ(delivered(30), 0);
    EXPECT_DOUBLE_EQ(stockDelivered(300), 0);
    EXPECT_DOUBLE_EQ(onOrder(9), 8);
    EXPECT_DOUBLE_EQ(inStock(9), 5);
    EXPECT_DOUBLE_EQ(inStock(8), centralStock);
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_FibuKonto2")), 0);
    EXPECT_FALSE(lines().isEditing());
    // A missing order changes nothing.
    EXPECT_EQ(TakeOverPurchaseOrder(head(), lines(), 99), -1);
    EXPECT_TRUE(invoiceLines().isEmpty());
    // Afterwards the take-over goes through.
    EXPECT_EQ(TakeOverPurchaseOrder(head(), lines(), 3), 3);
}

// An order line naming a cost type that does not exist (deleted since the
// order was printed, or typed into an earlier version) comes over without a
// cost type, and the take-over names it: neither the number nor a booking
// on it goes on. Its quantity is delivered as any other line's.
TEST_F(IncomingInvoiceEditing, AnOrderLinesCostTypeThatDoesNotExistIsNeitherTakenOverNorBooked) {
    // The cost type is changed by SQL on the physical table, bypassing the module, so the order
    // line names 99, which Kostart.DB does not hold.
    auto db = table::aliases::database(kLumo);
    db->execSql(QStringLiteral("UPDATE %1 SET S_KostenKonto = 99 WHERE S_ID = 31")
                    .arg(table::quoted(table::physicalName(QStringLiteral("bestsatz.db")))));
    QStringList withoutCostType;
    // The optional list receives one text for each line whose cost type was dropped.
    EXPECT_EQ(TakeOverPurchaseOrder(head(), lines(), 3, &withoutCostType), 3);
    EXPECT_EQ(withoutCostType, QStringList{QStringLiteral("„Pos 31“ (Kostenart 99)")});
    EXPECT_EQ(invoiceLines().join(u' ').toStdString(),
              "0/P1/40/4/10/1 5/P1/40/6/15/1 0//0/2/100/2");
    EXPECT_DOUBLE_EQ(delivered(31), 2);
    // Counts the rows of Kosten.DB that match a condition, read straight from the database.
    const auto costs = [&](const QString& where) {
        return db
            ->selectValue(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                    .arg(table::quoted(table::physicalName(QStringLiteral("Kosten.DB"))), where))
            .toInt();
    };
    EXPECT_EQ(costs(QStringLiteral("K_KostArt = 0 AND K_Betrag = 100")), 1);
    EXPECT_EQ(costs(QStringLiteral("K_KostArt = 99")), 0);
}

TEST_F(IncomingInvoiceEditing, AReturnOfAnObjectArticleSetToZeroGoesBackToTheObjectOnly) {
    // A manual return line posts quantity −2 for P1 on object 5. The object's article row drops
    // from 5 to 3, while the central row, id 8, keeps 5.
    lines().append();
    lines().field(QStringLiteral("S_ObjID")).setValue(5);
    lines().field(QStringLiteral("S_ArtNo")).setValue(QStringLiteral("P1"));
    lines().field(QStringLiteral("S_Menge")).setValue(-2.0);
    lines().field(QStringLiteral("S_Netto")).setValue(-4.0);
    lines().post();
    ASSERT_DOUBLE_EQ(inStock(9), 3);
    ASSERT_DOUBLE_EQ(inStock(8), 5);
    // Editing the quantity to 0 undoes the earlier −2, so the object's stock is 5 again; the
    // central row never moves.
    lines().edit();
    lines().field(QStringLiteral("S_Menge")).setValue(0.0);
    lines().field(QStringLiteral("S_Netto")).setValue(0.0);
    lines().post();
    EXPECT_DOUBLE_EQ(inStock(9), 5);
    EXPECT_DOUBLE_EQ(inStock(8), 5);
}

TEST_F(IncomingInvoiceEditing, TheSupplierBringsItsTermOrClearsIt) {
    head().edit();
    // The due date checked below is 2 March plus the term's 14 net days, 16 March.
    head().field(QStringLiteral("R_DatumDruck")).setValue(QDate(2026, 3, 2));
    head().post();
    // Supplier 20 brings its term 33 with ID, net days and due date, and the head ends up posted.
    ASSERT_TRUE(AssignIncomingInvoiceSupplier(head(), 20));
    EXPECT_EQ(FieldText(head(), QStringLiteral("R_KMatch")), QStringLiteral("NORD"));
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_FKontoNr")), 20); // no account: the number
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_ZahlBedID")), 33);
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_ZahlBedNettoTage")), 14);
    EXPECT_EQ(head().field(QStringLiteral("R_FaelligDatum")).asDate(), QDate(2026, 3, 16));
    EXPECT_FALSE(head().isEditing());

    // Supplier 21 has account 70021 and no term, so the term ID and text are cleared.
    ASSERT_TRUE(AssignIncomingInvoiceSupplier(head(), 21));
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_KundenNr")), 21);
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_FKontoNr")), 70021);
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_ZahlBedID")), 0);
    EXPECT_TRUE(FieldText(head(), QStringLiteral("R_ZahlBed")).isEmpty());

    // An unknown supplier is refused, and the head keeps supplier 21.
    EXPECT_FALSE(AssignIncomingInvoiceSupplier(head(), 99));
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_KundenNr")), 21);
}

TEST_F(IncomingInvoiceEditing, ObjectArticleAndOverheadRefuseEachOther) {
    // "A7" is kept centrally only.
    lines().append();
    lines().field(QStringLiteral("S_ObjID")).setValue(5);
    EXPECT_FALSE(SetIncomingLineArticle(lines(), QStringLiteral("A7")));
    EXPECT_TRUE(FieldText(lines(), QStringLiteral("S_ArtNo")).isEmpty());
    EXPECT_TRUE(SetIncomingLineArticle(lines(), QStringLiteral("P1")));
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_MatID")), 9);
    // Moved to the central stock the line takes the central row of its article.
    EXPECT_EQ(SetIncomingLineObjekt(lines(), 0), QString());
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_MatID")), 8);
    // Centrally A7 is accepted; moving the line back to object 5 is then refused and S_ObjID stays
    // 0.
    EXPECT_TRUE(SetIncomingLineArticle(lines(), QStringLiteral("A7")));
    EXPECT_EQ(SetIncomingLineObjekt(lines(), 5), ErArticleNotOfObjectText);
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_ObjID")), 0);
    // cancel drops the unposted line, so the next block starts from a fresh append.
    lines().cancel();

    // An overhead line gets no object; a line with an object no overhead type.
    lines().append();
    // With overhead type 41 set, an object is refused and S_ObjID stays 0. Once goods type 40 is
    // set the object is allowed, and switching back to 41 is refused, leaving 40.
    EXPECT_EQ(SetIncomingLineKostart(lines(), 41), QString());
    EXPECT_EQ(SetIncomingLineObjekt(lines(), 5), ErOverheadNoObjectText);
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_ObjID")), 0);
    EXPECT_EQ(SetIncomingLineKostart(lines(), 40), QString());
    EXPECT_EQ(SetIncomingLineObjekt(lines(), 5), QString());
    EXPECT_EQ(SetIncomingLineKostart(lines(), 41), ErObjectNoOverheadText);
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_KostArt")), 40);
    lines().post();

    // Taking the object away also drops the line's external service (after
    // the question of the external services).
    EXPECT_NE(FieldInt(lines(), QStringLiteral("S_FremdID")), 0);
    // The answer true goes to the question ClearIncomingLineObjekt asks; the line is then stored
    // with both object and external service cleared.
    presenter.answers = {true};
    ClearIncomingLineObjekt(lines());
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_ObjID")), 0);
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_FremdID")), 0);
    EXPECT_FALSE(lines().isEditing());
    // Clearing the cost type leaves S_KostArt at 0.
    ClearIncomingLineKostart(lines());
    EXPECT_EQ(FieldInt(lines(), QStringLiteral("S_KostArt")), 0);
}

TEST_F(IncomingInvoiceEditing, ANewInvoiceDrawsItsNumberAndAnEmptyOneGivesItBack) {
    // counterValue reads the Firmen.DB field named by CounterFieldOf(10) from the first row, or 0
    // when it is unset.
    const QString counter = CounterFieldOf(10);
    auto counterValue = [&] {
        auto firm = open(QStringLiteral("Firmen.DB"));
        firm->first();
        return firm->field(counter).asIntegerOr(0);
    };
    const int before = counterValue();
    // Appending the head draws the next number, advancing the counter by one. It also sets the
    // entry date and the year taken from it, and leaves the supplier at 0.
    AppendIncomingInvoiceHead(head(), 0, QDate(2026, 3, 2));
    EXPECT_EQ(counterValue(), before + 1);
    EXPECT_FALSE(FieldText(head(), QStringLiteral("R_Nr")).isEmpty());
    EXPECT_EQ(head().field(QStringLiteral("R_DatumEingang")).asDate(), QDate(2026, 3, 2));
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_Jahr")), 2026);
    EXPECT_EQ(FieldInt(head(), QStringLiteral("R_KundenNr")), 0);
    // Finishing a head that has no lines hands its number back through PutBackEingangsrechnungNr,
    // so the counter returns to its earlier value.
    EXPECT_TRUE(FinishDocumentEditing(head(), lines(), true, &PutBackEingangsrechnungNr));
    EXPECT_EQ(counterValue(), before);
}

} // namespace
