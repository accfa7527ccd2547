/*
 * Tests how invoice, delivery-note and credit-note lines book goods, costs and source quantities.
 * Each test writes a head and a line straight into the files as the editor stores them, places the
 * data module's shared cursors on them with positionLine, and then calls the booking function for
 * that kind of paper: forward when a line is posted or changed, in reverse before it is deleted.
 * The helpers map a Doc to its files, cursors and booking function, so a parameterised case can
 * run one test body against each kind of document. The expectations assume the central article 1,
 * number "4711", starts at 100 units worth 200.
 */
#include "commercial/bookingfixture.h"
#include "commercial/bookings/costbookings.h"
#include "commercial/bookings/linebookings.h"
#include "core/data/datamodule.h"
#include "platform/table/table.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using bookingtest::kKostartWaren;
using datatest::HeldElsewhere;

// The three kinds of paper the tests drive; the case names below call them invoice, delivery note
// and credit note.
enum class Doc { Rech, LS, Gs };

// The file names of one kind's heads and lines, used to write rows and to label traces.
struct DocTables {
    const char* headFile;
    const char* lineFile;
};

// The trailing return is reached only for a value outside the three enumerators and gives null
// names.
DocTables tablesOf(Doc doc) {
    switch (doc) {
    case Doc::Rech:
        return {"Rechkopf.DB", "Rechsatz.db"};
    case Doc::LS:
        return {"LSkopf.DB", "LSsatz.DB"};
    case Doc::Gs:
        return {"GSkopf.DB", "GSSatz.DB"};
    }
    return {};
}

// Brace lists fill the fields in this order, so {0, 0, 5, 1, 0} is position type 0, source 0,
// quantity 5 of article 1, no source line.
struct LineSpec {
    int posTyp = 0;
    int quelle = 0;
    double menge = 0;
    int matId = 0;
    int refId = 0;
};

// Binds the document helpers to the data module's shared cursors, which are the objects the
// booking functions read, rather than to tables opened on their own.
class LineBookings : public bookingtest::Bookings {
protected:
    table::Table& head(Doc doc) {
        switch (doc) {
        case Doc::Rech:
            return dm->TabRechKopf();
        case Doc::LS:
            return dm->TabLSKopf();
        case Doc::Gs:
            return dm->TabGsKopf();
        }
        return dm->TabRechKopf();
    }
    table::Table& lines(Doc doc) {
        switch (doc) {
        case Doc::Rech:
            return dm->TabRechSatz();
        case Doc::LS:
            return dm->TabLSSatz();
        case Doc::Gs:
            return dm->TabGsSatz();
        }
        return dm->TabRechSatz();
    }
    void book(Doc doc, bool reverse) {
        switch (doc) {
        case Doc::Rech:
            BookRechSatz(*dm, reverse);
            break;
        case Doc::LS:
            BookLSSatz(*dm, reverse);
            break;
        case Doc::Gs:
            BookGsSatz(*dm, reverse);
            break;
        }
    }
    // The head number is "D" followed by the id, so head 1 gets "D1". The tests pass object number
    // 700 and then find the object's copy under object id 7.
    void addHead(Doc doc, int id, int objektNr) {
        addRow(QString::fromLatin1(tablesOf(doc).headFile),
               {{QStringLiteral("R_ID"), id},
                {QStringLiteral("R_Nr"), QStringLiteral("D%1").arg(id)},
                {QStringLiteral("R_ObjektNr"), objektNr}});
    }
    // A new line as the editor stores it: nothing remembered yet.
    void addLine(Doc doc, int id, int headId, const LineSpec& s,
                 const QList<std::pair<QString, QVariant>>& extra = {}) {
        QList<std::pair<QString, QVariant>> values{
            {QStringLiteral("S_ID"), id},           {QStringLiteral("S_Ref"), headId},
            {QStringLiteral("S_PosNr"), id * 1000}, {QStringLiteral("S_PosTyp"), s.posTyp},
            {QStringLiteral("S_Quelle"), s.quelle}, {QStringLiteral("S_Menge"), s.menge},
            {QStringLiteral("S_MatID"), s.matId},   {QStringLiteral("S_RefID"), s.refId}};
        values.append(extra);
        addRow(QString::fromLatin1(tablesOf(doc).lineFile), values);
    }
    // Books the stored line as its post does and posts it.
    table::Table& postNew(Doc doc, int headId, int lineId) {
        // The booking functions take only the data module, so the current head and line have to be
        // positioned before book runs.
        table::Table& l = positionLine(head(doc), lines(doc), headId, lineId);
        book(doc, false);
        // A booking that changes the line, for example to store the copy's id or the remembered
        // quantity, leaves it in edit. An unchanged line stays in browse, so post is called only
        // when needed.
        if (l.isEditing())
            l.post();
        return l;
    }
    void changeMenge(Doc doc, double menge) {
        table::Table& l = lines(doc);
        // The booking runs while the new quantity is still being edited and before post, so it can
        // compare it with the quantity the line remembers.
        l.edit();
        l.field(QStringLiteral("S_Menge")).setValue(menge);
        book(doc, false);
        l.post();
    }
    void deleteLine(Doc doc) {
        // The reverse booking must run while the cursor still shows the line; once the record is
        // deleted its quantity and article are gone.
        book(doc, true);
        lines(doc).deleteRecord();
    }
    double lineValue(Doc doc, const char* field) {
        // An empty field reads as 0.
        return lines(doc).field(QString::fromLatin1(field)).asFloatOr(0);
    }
};

// A line for 5 units of the central article on object 700 has to pass through object 7's copy of
// the article, and the copy is created during the booking.
TEST_F(LineBookings, InvoiceLineMovesGoodsThroughTheObjectsOwnCopy) {
    addHead(Doc::Rech, 1, 700);
    addLine(Doc::Rech, 11, 1, {0, 0, 5, 1, 0});

    table::Table& line = postNew(Doc::Rech, 1, 11);
    // The copy is looked up by object 7 and article number "4711"; it gets a new id, so it is
    // above the central article's id 1.
    const int copy = articleOf(7, QStringLiteral("4711"));
    ASSERT_GT(copy, 1);
    EXPECT_EQ(line.field(QStringLiteral("S_MatID")).asInteger(), copy);
    // The line remembers the stock that gave the goods.
    EXPECT_EQ(line.field(QStringLiteral("S_OldMatID")).asInteger(), 1);
    EXPECT_DOUBLE_EQ(lineValue(Doc::Rech, "S_OldMenge"), 5);
    // The central stock gave 5 units to the copy, which used them.
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 95);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 190);
    EXPECT_DOUBLE_EQ(article(1, "A_EinMengeTotal"), 0);
    EXPECT_DOUBLE_EQ(article(copy, "A_Lagermenge"), 0);
    EXPECT_DOUBLE_EQ(article(copy, "A_Lagerwert"), 0);
    EXPECT_DOUBLE_EQ(article(copy, "A_EinMengeTotal"), 5);
    EXPECT_DOUBLE_EQ(article(copy, "A_EinWertTotal"), 10);
    EXPECT_DOUBLE_EQ(article(copy, "A_EkPreis"), 2);
    // The transfer books in and out at the object; only the use costs the customer.
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 10);
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 7, "K_Bestand"), 0);
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 0, "K_Bestand"), -10);
    EXPECT_DOUBLE_EQ(customerCosts(100), 10);

    // Raising the quantity to 7 books only the difference of 2: central 95 → 93, copy use 5 → 7,
    // customer costs 10 → 14. The line now remembers 7.
    changeMenge(Doc::Rech, 7);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 93);
    EXPECT_DOUBLE_EQ(article(copy, "A_Lagermenge"), 0);
    EXPECT_DOUBLE_EQ(article(copy, "A_EinMengeTotal"), 7);
    EXPECT_DOUBLE_EQ(lineValue(Doc::Rech, "S_OldMenge"), 7);
    EXPECT_DOUBLE_EQ(customerCosts(100), 14);

    // The goods go back the way they came: through the copy into the central stock.
    deleteLine(Doc::Rech);
    // The reverse booking restores every figure to its value before the line was posted.
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 200);
    EXPECT_DOUBLE_EQ(article(copy, "A_Lagermenge"), 0);
    EXPECT_DOUBLE_EQ(article(copy, "A_Lagerwert"), 0);
    EXPECT_DOUBLE_EQ(article(copy, "A_EinMengeTotal"), 0);
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 7, "K_Zugang"), 0);
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 0, "K_Bestand"), 0);
    EXPECT_DOUBLE_EQ(customerCosts(100), 0);
}

TEST_F(LineBookings, AnUnchangedLineBooksNothing) {
    for (Doc doc : {Doc::Rech, Doc::LS, Doc::Gs}) {
        SCOPED_TRACE(tablesOf(doc).lineFile);
        addHead(doc, 1, 700);
        addLine(doc, 11, 1, {0, 0, 5, 1, 0});
        table::Table& line = postNew(doc, 1, 11);
        const double central = article(1, "A_Lagermenge");
        const int sums = rowCount(QStringLiteral("KostSumH.db"));
        const double costs = customerCosts(100);

        // Booking again with nothing changed must leave the line in browse and add no KostSumH
        // rows.
        book(doc, false);
        EXPECT_EQ(line.state(), table::TableState::Browse);
        EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), central);
        EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), sums);
        EXPECT_DOUBLE_EQ(customerCosts(100), costs);
    }
}

// The copy at object 7 holds only 3 units and the line wants 5, so all 5 come from the central
// stock through the copy: central 100 → 95, the copy keeps its 3 and uses 5.
TEST_F(LineBookings, CopyThatCannotGiveAllLeavesTheLineToTheCentralStock) {
    addArticle(2, 7, QStringLiteral("4711"), 3, 2.0);
    addHead(Doc::LS, 1, 700);
    addLine(Doc::LS, 11, 1, {0, 0, 5, 1, 0});

    table::Table& line = postNew(Doc::LS, 1, 11);
    // The line now names the copy, although it was written with article 1.
    EXPECT_EQ(line.field(QStringLiteral("S_MatID")).asInteger(), 2);
    // The line remembers the stock that gave the goods.
    EXPECT_EQ(line.field(QStringLiteral("S_OldMatID")).asInteger(), 1);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 95);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 3);
    EXPECT_DOUBLE_EQ(article(2, "A_EinMengeTotal"), 5);
}

// A line that names the object's own copy of an article takes the goods out
// of that copy when it holds them all, else all of them out of the central
// stock through the copy; either way they go back where they came from.
struct ObjectCopyCase {
    // The name labels the case in test output and in the generated test name.
    const char* name;
    Doc doc;
    // The copy's stock before the line is posted, and the line's quantity.
    double copyStock, menge;
    double central, copy; // stock afterwards
};
// gtest prints a case through this overload, so failure messages show its name instead of its raw
// bytes.
void PrintTo(const ObjectCopyCase& c, std::ostream* os) {
    *os << c.name;
}

class ObjectCopyLines : public LineBookings,
                        public ::testing::WithParamInterface<ObjectCopyCase> {};

// The line names copy 2 directly. With the cases below, a copy holding 3 gives 1 unit itself
// (central stays 100, copy 2). A copy holding 1 that is asked for 3 gives nothing, and central
// drops 100 → 97 while the copy keeps 1.
TEST_P(ObjectCopyLines, TakeFromOneStockAndGiveBackToIt) {
    const ObjectCopyCase& c = GetParam();
    addArticle(2, 7, QStringLiteral("4711"), c.copyStock, 2.0);
    addHead(c.doc, 1, 700);
    addLine(c.doc, 11, 1, {0, 0, c.menge, 2, 0});

    table::Table& line = postNew(c.doc, 1, 11);
    EXPECT_EQ(line.field(QStringLiteral("S_MatID")).asInteger(), 2);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), c.central);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), c.copy);
    // The use is the copy's, whoever supplied the goods.
    EXPECT_DOUBLE_EQ(article(1, "A_EinMengeTotal"), 0);
    // The copy's use equals the line's quantity whichever stock supplied the goods.
    EXPECT_DOUBLE_EQ(article(2, "A_EinMengeTotal"), c.menge);

    // Deleting returns the goods to the stock that gave them, so both stocks go back to their
    // starting values.
    deleteLine(c.doc);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), c.copyStock);
    EXPECT_DOUBLE_EQ(article(2, "A_EinMengeTotal"), 0);
}

// The name generator turns each case's name into its test name, so the names must be unique and
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectCopyLines,
    ::testing::Values(ObjectCopyCase{"DeliveryNoteCopyEmpty", Doc::LS, 0, 1, 99, 0},
                      ObjectCopyCase{"DeliveryNoteCopyShort", Doc::LS, 1, 3, 97, 1},
                      ObjectCopyCase{"DeliveryNoteCopyEnough", Doc::LS, 3, 1, 100, 2},
                      ObjectCopyCase{"InvoiceCopyEmpty", Doc::Rech, 0, 1, 99, 0},
                      ObjectCopyCase{"InvoiceCopyShort", Doc::Rech, 1, 5, 95, 1},
                      ObjectCopyCase{"InvoiceCopyEnough", Doc::Rech, 3, 1, 100, 2}),
    [](const ::testing::TestParamInfo<ObjectCopyCase>& info) {
        return std::string(info.param.name);
    });

// A printed paper keeps the article number printed on its line when the
// article is renumbered; booked again, the line takes the goods as its key
// says: the object's copy it names, short of goods, gets them from the
// central article whose number the copy holds now, not from the number
// printed, which names no article any more.
TEST_F(LineBookings, ALineWhoseNumberStayedBehindBooksTheArticleItsKeyNames) {
    {
        // Renames the central article to "4712" through a cursor of its own. The scope closes that
        // cursor before the line is booked.
        auto central = open(QStringLiteral("Artikel.DB"));
        ASSERT_TRUE(central->locate({QStringLiteral("A_ID")}, {1}));
        central->edit();
        central->field(QStringLiteral("A_ArtNo")).setValue(QStringLiteral("4712"));
        central->post();
    }
    // Copy 2 holds 1 unit and carries the new number "4712". The line asks for 5 and still prints
    // the old number "4711".
    addArticle(2, 7, QStringLiteral("4712"), 1, 2.0);
    addHead(Doc::Rech, 1, 700);
    addLine(Doc::Rech, 11, 1, {0, 0, 5, 2, 0},
            {{QStringLiteral("S_SrcNr"), QStringLiteral("4711")}});

    postNew(Doc::Rech, 1, 11);
    // The copy cannot give 5, so the central article the copy's number names gives them: 100 → 95,
    // while the copy keeps its 1 unit.
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 95);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 1);
    EXPECT_DOUBLE_EQ(article(2, "A_EinMengeTotal"), 5);
    deleteLine(Doc::Rech);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 1);
}

// The delivery-note line of 10 is written as already booked against copy 2, with 4 units already
// delivered on. Deleting it gives back only 10 − 4 = 6 units to the copy. The copy started at 0,
// and its use total was never booked up, so it falls to -6. The central stock is untouched.
TEST_F(LineBookings, DeletedDeliveryNoteLineGivesBackOnlyTheUninvoicedPart) {
    addArticle(2, 7, QStringLiteral("4711"), 0, 2.0);
    addHead(Doc::LS, 1, 700);
    addLine(Doc::LS, 11, 1, {0, 0, 10, 2, 0},
            {{QStringLiteral("S_MengeGeliefert"), 4.0},
             {QStringLiteral("S_OldMenge"), 10.0},
             {QStringLiteral("S_OldMatID"), 2},
             {QStringLiteral("S_OldPosTyp"), 0},
             {QStringLiteral("S_OldQuelle"), 0}});
    // The line is only positioned, not booked: the S_Old values stand in for the booking it
    // already had.
    positionLine(head(Doc::LS), lines(Doc::LS), 1, 11);

    deleteLine(Doc::LS);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 6);
    EXPECT_DOUBLE_EQ(article(2, "A_EinMengeTotal"), -6);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
}

// A credit note for 2 units takes them back into the central stock: 100 → 102 units and 200 → 204
// in value, with a use total of -2.
TEST_F(LineBookings, CreditNoteTakesGoodsBackIntoStock) {
    addHead(Doc::Gs, 1, 700);
    addLine(Doc::Gs, 11, 1, {0, 0, 2, 1, 0});

    postNew(Doc::Gs, 1, 11);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 102);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 204);
    EXPECT_DOUBLE_EQ(article(1, "A_EinMengeTotal"), -2);
    EXPECT_EQ(articleOf(7, QStringLiteral("4711")), 0); // no object copy for a return

    deleteLine(Doc::Gs);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(1, "A_EinMengeTotal"), 0);
}

// Article 3 belongs to object 0, and its last argument turns stock keeping off, as the test name
// says. With no object on the head, 5 units at 2.00 change only the use totals, to 5 and 10; the
// stock fields keep 100 and 200.
TEST_F(LineBookings, WithoutStockKeepingOnlyTheRunningTotalsChange) {
    addArticle(3, 0, QStringLiteral("0815"), 100, 2.0, false);
    addHead(Doc::Rech, 1, 0); // no object receives the goods
    addLine(Doc::Rech, 11, 1, {0, 0, 5, 3, 0});

    postNew(Doc::Rech, 1, 11);
    EXPECT_DOUBLE_EQ(article(3, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(3, "A_Lagerwert"), 200);
    EXPECT_DOUBLE_EQ(article(3, "A_EinMengeTotal"), 5);
    EXPECT_DOUBLE_EQ(article(3, "A_EinWertTotal"), 10);
}

// A line copied from a source document marks that source as delivered or billed.
struct SourceCase {
    // The name labels the case in test output and in the generated test name.
    const char* name;
    Doc doc;
    // The line's position type and source code. The cases show source 4 reading from the
    // delivery-note lines, source 2 from the order lines, and source 0 with type 2 from the
    // external-service list.
    int posTyp;
    int quelle;
    // The source file and the field in it that the line is expected to adjust.
    const char* sourceFile;
    const char* sourceField;
    double afterInsert, afterChange, afterDelete; // line of 4, changed to 6, deleted
    // Whether the line also takes goods from the central stock, 100 → 96.
    bool movesStock;
};
// Shown by the test runner in place of the raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name;
}

class SourceLines : public LineBookings, public ::testing::WithParamInterface<SourceCase> {
protected:
    // Every source row uses id 50, so a line whose S_RefID is 50 reaches whichever file its source
    // code selects. The order and delivery-note heads share id 5. Each source line has 10 ordered
    // and 0 delivered. The external service, 30.00 at object 7, is not yet booked.
    void SetUp() override {
        LineBookings::SetUp();
        // The order and the delivery note whose lines are the sources.
        for (const char* head : {"Auftkopf.DB", "LSkopf.DB"})
            addRow(QString::fromLatin1(head), {{QStringLiteral("R_ID"), 5}});
        addRow(QStringLiteral("Auftsatz.DB"), {{QStringLiteral("S_ID"), 50},
                                               {QStringLiteral("S_Ref"), 5},
                                               {QStringLiteral("S_Menge"), 10.0},
                                               {QStringLiteral("S_MengeGeliefert"), 0.0}});
        addRow(QStringLiteral("LSsatz.DB"), {{QStringLiteral("S_ID"), 50},
                                             {QStringLiteral("S_Ref"), 5},
                                             {QStringLiteral("S_Menge"), 10.0},
                                             {QStringLiteral("S_MengeGeliefert"), 0.0}});
        addRow(QStringLiteral("FremdLst.db"), {{QStringLiteral("S_ID"), 50},
                                               {QStringLiteral("S_ObjID"), 7},
                                               {QStringLiteral("S_Netto"), 30.0},
                                               {QStringLiteral("S_KostArt"), kKostartWaren},
                                               {QStringLiteral("S_Gebucht"), 0}});
    }
    // Reads the case's field from source row 50 of the case's file.
    double source() {
        const SourceCase& c = GetParam();
        return valueOf(QString::fromLatin1(c.sourceFile), QStringLiteral("S_ID"), 50,
                       QString::fromLatin1(c.sourceField))
            .toDouble();
    }
};

TEST_P(SourceLines, FollowTheLinesQuantity) {
    const SourceCase& c = GetParam();
    addHead(c.doc, 1, 700);
    // Only article lines (type 0) name article 1; every other type names no article.
    addLine(c.doc, 11, 1, {c.posTyp, c.quelle, 4, c.posTyp == 0 ? 1 : 0, 50});

    postNew(c.doc, 1, 11);
    EXPECT_DOUBLE_EQ(source(), c.afterInsert);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), c.movesStock ? 96 : 100);
    changeMenge(c.doc, 6);
    EXPECT_DOUBLE_EQ(source(), c.afterChange);
    deleteLine(c.doc);
    EXPECT_DOUBLE_EQ(source(), c.afterDelete);
}

// For quantity sources, the delivered figure follows the line: 4 after the post, 6 after the
// change, 0 after the delete. An external service is marked booked (1) while the line exists and
// is cleared on delete. InvoiceFromOrder is the only case that moves stock.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceLines,
    ::testing::Values(SourceCase{"InvoiceFromDeliveryNote", Doc::Rech, 0, 4, "LSsatz.DB",
                                 "S_MengeGeliefert", 4, 6, 0, false},
                      SourceCase{"InvoiceFromOrder", Doc::Rech, 0, 2, "Auftsatz.DB",
                                 "S_MengeGeliefert", 4, 6, 0, true},
                      SourceCase{"InvoiceFreeLineFromOrder", Doc::Rech, 4, 2, "Auftsatz.DB",
                                 "S_MengeGeliefert", 4, 6, 0, false},
                      SourceCase{"InvoiceServiceFromDeliveryNote", Doc::Rech, 2, 4, "LSsatz.DB",
                                 "S_MengeGeliefert", 4, 6, 0, false},
                      SourceCase{"InvoiceExternalService", Doc::Rech, 2, 0, "FremdLst.db",
                                 "S_Gebucht", 1, 1, 0, false},
                      SourceCase{"DeliveryNoteFromOrder", Doc::LS, 1, 2, "Auftsatz.DB",
                                 "S_MengeGeliefert", 4, 6, 0, false},
                      SourceCase{"DeliveryNoteExternalService", Doc::LS, 2, 0, "FremdLst.db",
                                 "S_Gebucht", 1, 1, 0, false},
                      // Delivery-note lines are not adjusted from another delivery note.
                      SourceCase{"DeliveryNoteFromDeliveryNote", Doc::LS, 4, 4, "LSsatz.DB",
                                 "S_MengeGeliefert", 0, 0, 0, false},
                      // Credit notes take goods back but leave their sources alone.
                      SourceCase{"CreditNoteFromOrder", Doc::Gs, 4, 2, "Auftsatz.DB",
                                 "S_MengeGeliefert", 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// An external-service line (type 2, source 0, source row 50) books the service's 30.00 out of
// object 7's cost stock and charges it to customer 100. Deleting the line releases the service and
// reverses the sums.
TEST_F(LineBookings, ExternalServiceIsBookedOutOfTheCostsAndBackOnRelease) {
    addRow(QStringLiteral("FremdLst.db"), {{QStringLiteral("S_ID"), 50},
                                           {QStringLiteral("S_ObjID"), 7},
                                           {QStringLiteral("S_Netto"), 30.0},
                                           {QStringLiteral("S_KostArt"), kKostartWaren},
                                           {QStringLiteral("S_Gebucht"), 0}});
    addHead(Doc::Rech, 1, 700);
    addLine(Doc::Rech, 11, 1, {2, 0, 1, 0, 50});

    postNew(Doc::Rech, 1, 11);
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 7, "K_Bestand"), -30);
    // The KostSumH figure for the current date with -1 for cost type and object; the sum expected
    // there is the same -30.
    EXPECT_DOUBLE_EQ(kostSum("KostSumH.db", -1, -1, "K_Bestand", QDate::currentDate(), 0), -30);
    EXPECT_DOUBLE_EQ(customerCosts(100), 30);
    // The external-service table is opened for the booking only and is closed again afterwards.
    EXPECT_FALSE(dm->TabFremdLeist().isOpen()); // opened for the booking only

    deleteLine(Doc::Rech);
    EXPECT_EQ(valueOf(QStringLiteral("FremdLst.db"), QStringLiteral("S_ID"), 50,
                      QStringLiteral("S_Gebucht"))
                  .toInt(),
              0);
    EXPECT_DOUBLE_EQ(kostSum("KostSumD.db", kKostartWaren, 7, "K_Bestand"), 0);
    EXPECT_DOUBLE_EQ(customerCosts(100), 0);
}

// Copy 2 exists with no stock, so the booking has to take 5 units from the central stock and write
// them into the copy.
TEST_F(LineBookings, AFailedStepLeavesNothingBooked) {
    addArticle(2, 7, QStringLiteral("4711"), 0, 2.0);
    addHead(Doc::Rech, 1, 700);
    addLine(Doc::Rech, 11, 1, {0, 0, 5, 1, 0});
    table::Table& line = positionLine(head(Doc::Rech), lines(Doc::Rech), 1, 11);
    {
        // The central stock gives its goods, but the object's copy cannot take them.
        HeldElsewhere held(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), 2);
        EXPECT_ANY_THROW(BookRechSatz(*dm, false));
    }
    // Nothing from the failed booking remains: the central stock is still 100, no KostSumH or
    // AUmsatz rows exist, the line still names article 1 and is not in edit.
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 0);
    EXPECT_EQ(rowCount(QStringLiteral("KostSumH.db")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("AUmsatz.DB")), 0);
    EXPECT_EQ(line.field(QStringLiteral("S_MatID")).asInteger(), 1);
    EXPECT_FALSE(line.isEditing());

    // Once the copy is free the same line books in full.
    BookRechSatz(*dm, false);
    line.post();
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 95);
    EXPECT_EQ(line.field(QStringLiteral("S_MatID")).asInteger(), 2);
}

TEST_F(LineBookings, ObjectCopyIsACopyOfTheCentralArticleWithoutStock) {
    // Makes or finds the copy of central article 1 at object 7 and returns its id.
    const int copy = CreateObjektArtikel(*dm, 1, 7);
    ASSERT_GT(copy, 1);
    // The copy takes the central article's description and price, belongs to object 7, starts with
    // no stock and gets the goods cost type.
    EXPECT_EQ(valueOf(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), copy,
                      QStringLiteral("A_Bezeich1"))
                  .toString(),
              QStringLiteral("Reiniger"));
    EXPECT_EQ(article(copy, "A_ObjID"), 7);
    EXPECT_DOUBLE_EQ(article(copy, "A_EkPreis"), 2);
    EXPECT_DOUBLE_EQ(article(copy, "A_Lagermenge"), 0);
    EXPECT_EQ(article(copy, "A_Kostart"), kKostartWaren);
    // A second call finds the copy; unknown ids give 0.
    EXPECT_EQ(CreateObjektArtikel(*dm, 1, 7), copy);
    EXPECT_EQ(CreateObjektArtikel(*dm, 99, 7), 0);
    EXPECT_EQ(CreateObjektArtikel(*dm, 1, 0), 0);
    EXPECT_EQ(dm->ArtikelObjId(), 0);
}

TEST_F(LineBookings, ObjectCopyNeedsTheArticleCreateRight) {
    // Without the right to create articles the call throws and no copy exists afterwards.
    createAllowed = false;
    EXPECT_ANY_THROW(CreateObjektArtikel(*dm, 1, 7));
    EXPECT_EQ(articleOf(7, QStringLiteral("4711")), 0);
    EXPECT_EQ(dm->ArtikelObjId(), 0);
}

TEST_F(LineBookings, TransferNeedsBothArticles) {
    // The arguments are the article number, the giving object (0), the receiving object (7) and
    // the quantity. Without a copy at object 7 nothing moves.
    TransferArtikelBestand(*dm, QStringLiteral("4711"), 0, 7, 5); // no copy at object 7
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 100);
    addArticle(2, 7, QStringLiteral("4711"), 0, 3.0);
    TransferArtikelBestand(*dm, QStringLiteral("4711"), 0, 7, 5);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagermenge"), 95);
    EXPECT_DOUBLE_EQ(article(1, "A_Lagerwert"), 190);
    EXPECT_DOUBLE_EQ(article(2, "A_Lagermenge"), 5);
    // The copy values the 5 units at its own price of 3.00, giving 15, while the central stock
    // loses 5 × 2.00 = 10, down to 190. A transfer books no use.
    EXPECT_DOUBLE_EQ(article(2, "A_Lagerwert"), 15); // at the copy's own price
    EXPECT_DOUBLE_EQ(article(1, "A_EinMengeTotal"), 0);
    // The cost entries of a transfer are not recorded in the journal.
    EXPECT_EQ(rowCount(QStringLiteral("Kosten.db")), 0);
    // Both calls return false: one names an unknown article (99), the other passes a last argument
    // of 0.
    EXPECT_FALSE(BookArtikelBestand(*dm, 99, false, 1));
    EXPECT_FALSE(BookArtikelBestand(*dm, 1, false, 0));
}

} // namespace
