/*
 * Tests the rules attached to document head and line tables: defaults and position numbers of new
 * lines, quantity caps, amount and sum recalculation, stock bookings and their undo after failed
 * posts or deletes, deletion of a head's lines with the head, due dates, counted opening of the
 * invoice tables, external-service deletes, and copying a short text into the long text. The tests
 * act only through table calls such as append, setValue, post and deleteRecord. Results are
 * observed through the presenter's recorded messages and boxes, direct file reads with rows and
 * valueOf, and stock(). A refusing rule throws Abort and records a message of Kind::Error or
 * Kind::Question. dm->SetInitNewRecord(true) marks the values set next as stored rather than
 * typed, which skips the checks and the immediate text copy.
 */
#include "commercial/documentrulesfixture.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/documentrules.h"
#include "core/files/programdirs.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/session.h"

using table::Table;

namespace {

using Kind = MessagePresenter::Kind;

// An empty subclass of the fixture. InvoiceBookings derives from it to add a posted-ready invoice
// head.
class DocumentRulesTest : public doctest::DocumentRules {};

// Names a line table, its head table, and the S_Origin that a new line in it is expected to carry;
// 0 where a test does not check the origin.
struct LineKind {
    const char* line;
    const char* head;
    int origin;
};

// Position numbers are stored scaled: the first level counts in units of 1000000 and is shown as
// "1", "2" and so on. Each new line at the end takes the next whole step, 1000000 then 2000000.
// Tax key 1 maps to 19 %, and after the defaults are set the init flag is cleared again.
TEST_F(DocumentRulesTest, NewLinesGetKeyPositionNumberAndTheirTablesDefaults) {
    const LineKind kinds[] = {
        {"TabRechSatz", "TabRechKopf", 14}, {"TabGsSatz", "TabGsKopf", 14},
        {"TabLSSatz", "TabLSKopf", 11},     {"TabAuftSatz", "TabAuftKopf", 0},
        {"TabAngSatz", "TabAngKopf", 0},
    };
    for (const LineKind& kind : kinds) {
        SCOPED_TRACE(kind.line);
        Table& lines = dm->table(QLatin1String(kind.line));
        newHead(dm->table(QLatin1String(kind.head)), lines);
        lines.append();
        EXPECT_GT(lines.field(QStringLiteral("S_ID")).asInteger(), 0);
        EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).asInteger(), 1000000);
        EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).text(), QStringLiteral("1"));
        EXPECT_EQ(lines.field(QStringLiteral("S_Origin")).asInteger(), kind.origin);
        EXPECT_EQ(lines.field(QStringLiteral("S_MwstKz")).asInteger(), 1);
        EXPECT_DOUBLE_EQ(num(lines, "S_Mwst"), 19.0);
        EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 1.0);
        EXPECT_EQ(lines.field(QStringLiteral("S_PosTyp")).asInteger(), 4);
        EXPECT_FALSE(dm->IsInitNewRecord());
        // Only line tables that have S_QuellNr carry the booked-state fields. A new line there
        // records "nothing booked yet" as old type 4 with old quantity 0, which is what later
        // bookings compare against.
        if (lines.findField(QStringLiteral("S_QuellNr"))) {
            // Invoice-kind lines start with nothing booked and a typed source.
            EXPECT_EQ(lines.field(QStringLiteral("S_QuellNr")).asString(),
                      QStringLiteral("manuell"));
            EXPECT_EQ(lines.field(QStringLiteral("S_OldPosTyp")).asInteger(), 4);
            EXPECT_DOUBLE_EQ(num(lines, "S_OldMenge"), 0.0);
        }
        lines.post();
        lines.append();
        EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).asInteger(), 2000000);
        lines.cancel();
    }
}

// After the data module re-points its tables at DataDir, the invoice line table still gets the
// same origin and position-number defaults, so the rules are not lost with the old tables.
TEST_F(DocumentRulesTest, RulesFollowTheTablesOfANewClient) {
    dm->SetupLumoAlias(DataDir);
    Table& lines = dm->TabRechSatz();
    newHead(dm->TabRechKopf(), lines);
    lines.append();
    EXPECT_EQ(lines.field(QStringLiteral("S_Origin")).asInteger(), 14);
    EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).asInteger(), 1000000);
    lines.cancel();
}

// The hooks receive the table name joined to the field name. Invoice lines ask for the quantity
// column twice, after the new record and after its post; delivery-note lines ask only once.
TEST_F(DocumentRulesTest, EditorsGetTheFocusOnTheQuantityColumn) {
    QStringList focused;
    auto record = [&focused](const QString& field) { focused << field; };
    DocumentFormHooksRegistry().FocusRgEditColumn = record;
    DocumentFormHooksRegistry().FocusLSEditColumn = record;
    Table& lines = dm->TabRechSatz();
    newHead(dm->TabRechKopf(), lines);
    addLine(lines, 1, 5);
    // After the new record and after the post.
    EXPECT_EQ(focused, QStringList({"TabRechSatzS_Menge", "TabRechSatzS_Menge"}));
    focused.clear();
    Table& ls = dm->TabLSSatz();
    newHead(dm->TabLSKopf(), ls);
    addLine(ls, 1, 5);
    EXPECT_EQ(focused, QStringList({"TabLSSatzS_Menge"}));
}

// A single line holds 1000000 and the insert key asks for a line before it, but there is no number
// left below. The insert throws Abort, posts one error message, clears the init flag, opens no
// record and keeps the count at 1.
TEST_F(DocumentRulesTest, NoFreePositionNumberRefusesTheInsert) {
    Table& lines = dm->TabRechSatz();
    newHead(dm->TabRechKopf(), lines);
    addLine(lines, 1, 5);
    SetLastLineKey(InsertLineKey);
    EXPECT_THROW(lines.insert(), Abort);
    // The message says what to do instead.
    ASSERT_EQ(presenter.texts(Kind::Error).size(), 1);
    const QString message = presenter.texts(Kind::Error).first();
    EXPECT_TRUE(message.startsWith(u"Für die Einfügeposition stehen keine freien "
                                   u"Positionsnummern mehr zur Verfügung!\r"))
        << message.toStdString();
    for (const char* help :
         {"Pfeiltaste nach unten in der letzten Zeile", "Doppelklick unter die letzte Zeile",
          "„Neu nummerieren alles“", "Anfangswert 2"})
        EXPECT_TRUE(message.contains(QString::fromUtf8(help))) << help;
    EXPECT_FALSE(dm->IsInitNewRecord());
    EXPECT_FALSE(lines.isEditing());
    EXPECT_EQ(lines.recordCount(), 1);

    // A purchase order's lines show no position column to renumber in: its
    // message advises only the line at the end.
    Table& orderLines = dm->TabBestSatz();
    newHead(dm->TabBestKopf(), orderLines);
    addLine(orderLines, 1, 5);
    SetLastLineKey(InsertLineKey);
    EXPECT_THROW(orderLines.insert(), Abort);
    ASSERT_EQ(presenter.texts(Kind::Error).size(), 2);
    const QString orderMessage = presenter.texts(Kind::Error).last();
    EXPECT_TRUE(orderMessage.contains(QStringLiteral("Pfeiltaste nach unten in der letzten Zeile")))
        << orderMessage.toStdString();
    EXPECT_FALSE(orderMessage.contains(QStringLiteral("nummerieren")))
        << orderMessage.toStdString();
}

// With lines at 1000000 and 2000000, inserting before the second uses the next level down under 1:
// 1000000 + 10000 = 1010000, shown as 1.01.
TEST_F(DocumentRulesTest, InsertBeforeASecondLineGoesOneLevelDeeper) {
    Table& lines = dm->TabRechSatz();
    newHead(dm->TabRechKopf(), lines);
    addLine(lines, 1, 5);
    addLine(lines, 1, 5);
    lines.last();
    SetLastLineKey(InsertLineKey);
    lines.insert();
    EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).asInteger(), 1010000);
    lines.cancel();
}

// A typed 102 reads as 1.02: 1 × 1000000 + 2 × 10000 = 1020000, which is displayed dotted.
TEST_F(DocumentRulesTest, TypedPositionNumberIsNormalisedAndShownDotted) {
    Table& lines = dm->TabRechSatz();
    newHead(dm->TabRechKopf(), lines);
    lines.append();
    lines.field(QStringLiteral("S_PosNr")).setValue(102);
    EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).asInteger(), 1020000);
    EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).text(), QStringLiteral("1.02"));
    lines.cancel();
}

TEST_F(DocumentRulesTest, LineAmountsAndDocumentSumsFollowTheLines) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    newHead(head, lines);
    lines.append();
    lines.field(QStringLiteral("S_Menge")).setValue(3);
    lines.field(QStringLiteral("S_EPreis")).setValue(10);
    EXPECT_DOUBLE_EQ(num(lines, "S_Netto"), 30.0);
    EXPECT_DOUBLE_EQ(num(lines, "S_MwstBetrag"), 5.7);
    EXPECT_DOUBLE_EQ(num(lines, "S_Brutto"), 35.7);
    lines.field(QStringLiteral("S_MwstKz")).setValue(2);
    EXPECT_DOUBLE_EQ(num(lines, "S_Mwst"), 7.0);
    EXPECT_DOUBLE_EQ(num(lines, "S_MwstBetrag"), 2.1);
    lines.post();
    EXPECT_DOUBLE_EQ(num(head, "R_Netto"), 30.0);
    EXPECT_DOUBLE_EQ(num(head, "R_Mwst2"), 2.1);
    EXPECT_DOUBLE_EQ(num(head, "R_Brutto"), 32.1);
    // The added line brings 5 net, making 35. Deleting the first line leaves only that one: 5 net
    // and 5 × 19 % = 0.95 under key 1.
    addLine(lines, 1, 5);
    EXPECT_DOUBLE_EQ(num(head, "R_Netto"), 35.0);
    lines.first();
    lines.deleteRecord();
    EXPECT_DOUBLE_EQ(num(head, "R_Netto"), 5.0);
    EXPECT_DOUBLE_EQ(num(head, "R_Mwst1"), 0.95);
}

// The first line brings 2 × 10 = 20. Turning the new line into kind 4 zeroes its quantity and tax
// key, names it "Zwischensumme", posts it at once and recalculates. The head stays at 20, so the
// subtotal adds nothing itself.
TEST_F(DocumentRulesTest, SubtotalLineLosesItsAmountsAndTakesTheRunningSum) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    newHead(head, lines);
    addLine(lines, 2, 10);
    lines.append();
    lines.field(QStringLiteral("S_Menge")).setValue(4);
    lines.field(QStringLiteral("S_PosArt")).setValue(4);
    EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 0.0);
    EXPECT_EQ(lines.field(QStringLiteral("S_Kurztext")).asString(),
              QStringLiteral("Zwischensumme"));
    EXPECT_EQ(lines.field(QStringLiteral("S_MwstKz")).asInteger(), 0);
    // The kind's change posted the line and recalculated the document.
    EXPECT_FALSE(lines.isEditing());
    EXPECT_DOUBLE_EQ(num(head, "R_Netto"), 20.0);
    // Only after a refresh does the stored subtotal line show its S_Netto: 20, the sum of the
    // lines above it.
    lines.refresh();
    lines.last();
    EXPECT_DOUBLE_EQ(num(lines, "S_Netto"), 20.0);
}

TEST_F(DocumentRulesTest, InvoiceQuantityIsCappedToWhatTheOrderLineHasLeft) {
    addRow(QStringLiteral("Auftsatz.DB"), {{QStringLiteral("S_ID"), 50},
                                           {QStringLiteral("S_Ref"), 99},
                                           {QStringLiteral("S_Menge"), 10.0},
                                           {QStringLiteral("S_MengeGeliefert"), 8.0}});
    Table& lines = dm->TabRechSatz();
    const int headId = newHead(dm->TabRechKopf(), lines);
    addRow(QStringLiteral("Rechsatz.db"), {{QStringLiteral("S_ID"), 70},
                                           {QStringLiteral("S_Ref"), headId},
                                           {QStringLiteral("S_PosNr"), 1000000},
                                           {QStringLiteral("S_PosArt"), 0},
                                           {QStringLiteral("S_PosTyp"), 4},
                                           {QStringLiteral("S_OldPosTyp"), 4},
                                           {QStringLiteral("S_Quelle"), 2},
                                           {QStringLiteral("S_RefID"), 50},
                                           {QStringLiteral("S_Menge"), 2.0},
                                           {QStringLiteral("S_OldMenge"), 2.0}});
    lines.refresh();
    ASSERT_TRUE(lines.locate({QStringLiteral("S_ID")}, {70}));
    lines.edit();
    EXPECT_THROW(lines.field(QStringLiteral("S_Menge")).setValue(5), Abort);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList({"Die berechnete Menge ist zu hoch\rEs können nur noch 4,00 Einheiten "
                           "berechnet werden!"}));
    EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 2.0);
    // What is left may be billed.
    lines.field(QStringLiteral("S_Menge")).setValue(4);
    EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 4.0);
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    lines.cancel();
}

// Three of the delivery note's five units are already invoiced. Lowering to 2 throws Abort and
// keeps 5, while 3 is the lowest value accepted.
TEST_F(DocumentRulesTest, QuantityCapsOnlyApplyToTypedChanges) {
    Table& lines = dm->TabLSSatz();
    const int headId = newHead(dm->TabLSKopf(), lines);
    addRow(QStringLiteral("LSsatz.DB"), {{QStringLiteral("S_ID"), 80},
                                         {QStringLiteral("S_Ref"), headId},
                                         {QStringLiteral("S_PosNr"), 1000000},
                                         {QStringLiteral("S_PosTyp"), 4},
                                         {QStringLiteral("S_OldPosTyp"), 4},
                                         {QStringLiteral("S_Menge"), 5.0},
                                         {QStringLiteral("S_MengeGeliefert"), 3.0}});
    lines.refresh();
    ASSERT_TRUE(lines.locate({QStringLiteral("S_ID")}, {80}));
    lines.edit();
    EXPECT_THROW(lines.field(QStringLiteral("S_Menge")).setValue(2), Abort);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList({"Die eingegebene Menge ist zu niedrig\rEs wurden bereits 3,00 "
                           "Einheiten in Rechnung gestellt!"}));
    EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 5.0);
    lines.field(QStringLiteral("S_Menge")).setValue(3);
    EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 3.0);
    // While a new record is filled nothing is checked.
    dm->SetInitNewRecord(true);
    lines.field(QStringLiteral("S_Menge")).setValue(1);
    dm->SetInitNewRecord(false);
    EXPECT_DOUBLE_EQ(num(lines, "S_Menge"), 1.0);
    lines.cancel();
}

// Two heads are created. Deleting the second removes its two lines and the head row but leaves the
// first head's line. Although a line has 3 delivered, stock() stays at its starting 10, so no line
// booking runs during this delete.
TEST_F(DocumentRulesTest, OrderHeadDeleteRemovesItsLinesWithoutLineRules) {
    Table& head = dm->TabAuftKopf();
    Table& lines = dm->TabAuftSatz();
    const int other = newHead(head, lines);
    addLine(lines, 1, 1);
    const int id = newHead(head, lines);
    addLine(lines, 4, 1);
    addLine(lines, 2, 1);
    lines.first();
    lines.edit();
    lines.field(QStringLiteral("S_MengeGeliefert")).setValue(3.0);
    lines.post();
    head.post();
    ASSERT_EQ(rows(QStringLiteral("Auftsatz.DB"), QStringLiteral("S_Ref"), id), 2);
    head.deleteRecord();
    EXPECT_EQ(rows(QStringLiteral("Auftsatz.DB"), QStringLiteral("S_Ref"), id), 0);
    EXPECT_EQ(rows(QStringLiteral("Auftsatz.DB"), QStringLiteral("S_Ref"), other), 1);
    EXPECT_EQ(rows(QStringLiteral("Auftkopf.DB"), QStringLiteral("R_ID"), id), 0);
    EXPECT_DOUBLE_EQ(stock(), 10.0);
}

// An article line of the current invoice: stock leaves when it is posted.
class InvoiceBookings : public DocumentRulesTest {
protected:
    void SetUp() override {
        DocumentRulesTest::SetUp();
        headId = newHead(dm->TabRechKopf(), dm->TabRechSatz());
    }
    // Starts an article line (type 0, article 7, number A7) priced at 4 and leaves it unposted, so
    // each test decides how the post goes.
    void startArticleLine(double menge) {
        Table& lines = dm->TabRechSatz();
        lines.append();
        lines.field(QStringLiteral("S_PosTyp")).setValue(0);
        lines.field(QStringLiteral("S_MatID")).setValue(7);
        lines.field(QStringLiteral("S_SrcNr")).setValue(QStringLiteral("A7"));
        lines.field(QStringLiteral("S_Menge")).setValue(menge);
        lines.field(QStringLiteral("S_EPreis")).setValue(4.0);
    }
    int headId = 0;
};

// Lines of 3 and 2 bring stock from 10 down to 5. The head delete reverses both bookings and
// removes the lines and the head.
TEST_F(InvoiceBookings, HeadDeleteReversesEveryLinesBooking) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    lines.post();
    startArticleLine(2);
    lines.post();
    head.post();
    ASSERT_DOUBLE_EQ(stock(), 5.0);
    head.deleteRecord();
    EXPECT_DOUBLE_EQ(stock(), 10.0);
    EXPECT_EQ(rows(QStringLiteral("Rechsatz.db"), QStringLiteral("S_Ref"), headId), 0);
    EXPECT_EQ(rows(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), headId), 0);
}

// Because one line is held, the delete fails as a whole: stock stays 5, and the first line and the
// head remain. After a refresh the same delete succeeds and gives back all 5.
TEST_F(InvoiceBookings, HeadDeleteThatFailsKeepsLinesAndBookings) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    lines.post();
    const int first = lines.field(QStringLiteral("S_ID")).asInteger();
    startArticleLine(2);
    lines.post();
    const int second = lines.field(QStringLiteral("S_ID")).asInteger();
    head.post();
    {
        // The second line is held at another workstation: its delete fails.
        datatest::HeldElsewhere held(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"), second);
        EXPECT_ANY_THROW(head.deleteRecord());
    }
    EXPECT_DOUBLE_EQ(stock(), 5.0);
    EXPECT_EQ(rows(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"), first), 1);
    EXPECT_EQ(rows(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), headId), 1);
    head.refresh();
    lines.refresh();
    head.deleteRecord();
    EXPECT_DOUBLE_EQ(stock(), 10.0);
}

TEST_F(InvoiceBookings, FailedPostUndoesItsBookingsAndTheRetryBooksOnce) {
    addRow(QStringLiteral("Auftkopf.DB"), {{QStringLiteral("R_ID"), 99}}); // the order
    addRow(QStringLiteral("Auftsatz.DB"), {{QStringLiteral("S_ID"), 50},
                                           {QStringLiteral("S_Ref"), 99},
                                           {QStringLiteral("S_Menge"), 100.0},
                                           {QStringLiteral("S_MengeGeliefert"), 0.0}});
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    lines.field(QStringLiteral("S_Quelle")).setValue(2);
    lines.field(QStringLiteral("S_RefID")).setValue(50);
    {
        // The order line is written after the stock: held, the post fails late.
        datatest::HeldElsewhere held(QStringLiteral("Auftsatz.DB"), QStringLiteral("S_ID"), 50);
        EXPECT_ANY_THROW(lines.post());
    }
    // After the failed post the stock booking is undone, the old values are back at "nothing
    // booked", no line is stored, and the record is still being edited, ready for a retry.
    EXPECT_TRUE(lines.isEditing());
    EXPECT_DOUBLE_EQ(stock(), 10.0);
    EXPECT_DOUBLE_EQ(num(lines, "S_OldMenge"), 0.0);
    EXPECT_EQ(lines.field(QStringLiteral("S_OldPosTyp")).asInteger(), 4);
    EXPECT_EQ(rows(QStringLiteral("Rechsatz.db"), QStringLiteral("S_Ref"), headId), 0);
    // The retry books once: stock 10 − 3 = 7, the order line has 3 delivered, and the stored line
    // records old quantity 3.
    lines.post();
    EXPECT_DOUBLE_EQ(stock(), 7.0);
    EXPECT_DOUBLE_EQ(valueOf(QStringLiteral("Auftsatz.DB"), QStringLiteral("S_ID"), 50,
                             QStringLiteral("S_MengeGeliefert"))
                         .toDouble(),
                     3.0);
    EXPECT_DOUBLE_EQ(valueOf(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"),
                             lines.field(QStringLiteral("S_ID")).asInteger(),
                             QStringLiteral("S_OldMenge"))
                         .toDouble(),
                     3.0);
}

TEST_F(InvoiceBookings, ALaterRefusalBeforeTheWriteUndoesTheBookingsAtOnce) {
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    bool refuse = true;
    // This handler refuses after the rules have booked. The refusal must leave no open transaction
    // (depth 0), stock at 10 and the line in edit.
    lines.beforePost += [&refuse](Table&) {
        if (refuse)
            throw Abort{};
    };
    EXPECT_THROW(lines.post(), Abort);
    EXPECT_EQ(table::aliases::database(datatest::kDb)->transactionDepth(), 0);
    EXPECT_TRUE(lines.isEditing());
    EXPECT_DOUBLE_EQ(stock(), 10.0);
    EXPECT_DOUBLE_EQ(num(lines, "S_OldMenge"), 0.0);
    refuse = false;
    lines.post();
    EXPECT_DOUBLE_EQ(stock(), 7.0);
}

// A lock on the whole line file makes the line write fail after the bookings. The stock and all
// three old values must be rolled back so that the retry books exactly 3.
TEST_F(InvoiceBookings, LineWriteThatFailsAfterTheBookingsUndoesThem) {
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    {
        doctest::LockedElsewhere locked(QStringLiteral("Rechsatz.db"));
        EXPECT_ANY_THROW(lines.post());
    }
    EXPECT_TRUE(lines.isEditing());
    EXPECT_DOUBLE_EQ(stock(), 10.0);
    EXPECT_DOUBLE_EQ(num(lines, "S_OldMenge"), 0.0);
    EXPECT_EQ(lines.field(QStringLiteral("S_OldPosTyp")).asInteger(), 4);
    EXPECT_EQ(lines.field(QStringLiteral("S_OldMatID")).asInteger(), 0);
    lines.post();
    EXPECT_DOUBLE_EQ(stock(), 7.0);
    EXPECT_DOUBLE_EQ(valueOf(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"),
                             lines.field(QStringLiteral("S_ID")).asInteger(),
                             QStringLiteral("S_OldMenge"))
                         .toDouble(),
                     3.0);
}

// Another row takes the key the new line got. The post retries with key + 1, shows no box and
// books the stock only once, giving 7.
TEST_F(InvoiceBookings, KeyTakenMeanwhileIsRetriedWithAFreshKeyAndBooksOnce) {
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    const int key = lines.field(QStringLiteral("S_ID")).asInteger();
    addRow(QStringLiteral("Rechsatz.db"),
           {{QStringLiteral("S_ID"), key}, {QStringLiteral("S_Ref"), 999}});
    lines.post();
    EXPECT_EQ(lines.field(QStringLiteral("S_ID")).asInteger(), key + 1);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_DOUBLE_EQ(stock(), 7.0);
}

// Row 90 is written directly with old type 4 (nothing booked) and 2 units of article 7. The first
// run books only those 2 (7 − 2 = 5), and the second run finds nothing left to book. The head sum
// is 3 × 4 + 2 × 1 = 14.
TEST_F(InvoiceBookings, BookAllRechSatzBooksNothingTwice) {
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    lines.post();
    // A line written in code, without the rules: nothing booked yet.
    addRow(QStringLiteral("Rechsatz.db"), {{QStringLiteral("S_ID"), 90},
                                           {QStringLiteral("S_Ref"), headId},
                                           {QStringLiteral("S_PosNr"), 2000000},
                                           {QStringLiteral("S_PosArt"), 0},
                                           {QStringLiteral("S_PosTyp"), 0},
                                           {QStringLiteral("S_OldPosTyp"), 4},
                                           {QStringLiteral("S_MatID"), 7},
                                           {QStringLiteral("S_SrcNr"), QStringLiteral("A7")},
                                           {QStringLiteral("S_Menge"), 2.0},
                                           {QStringLiteral("S_EPreis"), 1.0}});
    lines.refresh();
    BookAllRechSatz(*dm);
    EXPECT_DOUBLE_EQ(stock(), 5.0);
    BookAllRechSatz(*dm);
    EXPECT_DOUBLE_EQ(stock(), 5.0);
    EXPECT_DOUBLE_EQ(num(dm->TabRechKopf(), "R_Netto"), 14.0);
}

// A new delivery-note head has no object. 501 is refused with Abort and a message, and the value
// stays 0; 500 is accepted.
TEST_F(DocumentRulesTest, DeliveryNoteHeadChecksItsObjectNumber) {
    Table& head = dm->TabLSKopf();
    newHead(head, dm->TabLSSatz());
    EXPECT_EQ(head.field(QStringLiteral("R_ObjektNr")).asInteger(), 0);
    head.edit();
    EXPECT_THROW(head.field(QStringLiteral("R_ObjektNr")).setValue(501), Abort);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList({"Sie müssen eine gültige Objektnummer eingeben!"}));
    EXPECT_EQ(head.field(QStringLiteral("R_ObjektNr")).asInteger(), 0);
    head.field(QStringLiteral("R_ObjektNr")).setValue(500);
    EXPECT_EQ(head.field(QStringLiteral("R_ObjektNr")).asInteger(), 500);
    head.post();
}

// Both head tables recalculate the due date whenever the print date or the net days change.
// February 2026 has 28 days, so 14 days after the 20th is the 6th of March and 30 days is the
// 22nd.
TEST_F(DocumentRulesTest, DueDateIsPrintDatePlusNetDays) {
    for (const char* name : {"TabRechKopf", "TabERKopf"}) {
        SCOPED_TRACE(name);
        Table& head = dm->table(QLatin1String(name));
        if (!head.isOpen())
            head.open();
        head.append();
        head.field(QStringLiteral("R_ZahlBedNettoTage")).setValue(14);
        head.field(QStringLiteral("R_DatumDruck")).setValue(QDate(2026, 2, 20));
        EXPECT_EQ(head.field(QStringLiteral("R_FaelligDatum")).asDate(), QDate(2026, 3, 6));
        head.field(QStringLiteral("R_ZahlBedNettoTage")).setValue(30);
        EXPECT_EQ(head.field(QStringLiteral("R_FaelligDatum")).asDate(), QDate(2026, 3, 22));
        head.post();
    }
}

// Opens and closes are counted: after two opens the first close keeps the tables open and the
// second closes both.
TEST_F(DocumentRulesTest, InvoiceTablesOpenCountedAndCloseWithTheLastCaller) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    OpenRechnungTables(*dm, false);
    OpenRechnungTables(*dm, true);
    EXPECT_TRUE(head.isOpen());
    EXPECT_TRUE(lines.isOpen());
    CloseRechnungTables(*dm);
    EXPECT_TRUE(head.isOpen());
    CloseRechnungTables(*dm);
    EXPECT_FALSE(head.isOpen());
    EXPECT_FALSE(lines.isOpen());
    // A first open with the write lock keeps other workstations from writing.
    auto other = std::make_shared<table::Session>(NetDir, QStringLiteral("andere"));
    auto db = table::Database::open(DataDir);
    db->setSession(other);
    table::Table elsewhere(db, QStringLiteral("Rechkopf.DB"));
    elsewhere.open();
    OpenRechnungTables(*dm, true);
    EXPECT_ANY_THROW(elsewhere.appendRecord({1001}));
    EXPECT_FALSE(elsewhere.isEditing());
    CloseRechnungTables(*dm);
    elsewhere.appendRecord({1002});
    OpenRechnungTables(*dm, false);
    elsewhere.appendRecord({1003});
    CloseRechnungTables(*dm);
    EXPECT_FALSE(head.isOpen());
}

// New external services get origin 13, start unbilled and use a 19 % tax rate. Deleting an
// unbilled one asks a question: a "no" throws Abort and keeps the record, a "yes" deletes it.
TEST_F(DocumentRulesTest, ExternalServiceAsksBeforeAnUnbilledOneIsDeleted) {
    ASSERT_TRUE(OpenFremdLeist(*dm));
    Table& services = dm->TabFremdLeist();
    services.append();
    EXPECT_EQ(services.field(QStringLiteral("S_Origin")).asInteger(), 13);
    EXPECT_EQ(services.field(QStringLiteral("S_Gebucht")).asInteger(), 0);
    EXPECT_DOUBLE_EQ(num(services, "S_Mwst"), 19.0);
    services.post();
    presenter.answers = {false};
    EXPECT_THROW(services.deleteRecord(), Abort);
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList({"Der Satz wurde noch nicht in eine Rechnung übernommen?\rTrotzdem "
                           "löschen?"}));
    EXPECT_EQ(services.recordCount(), 1);
    presenter.answers = {true};
    services.deleteRecord();
    EXPECT_EQ(services.recordCount(), 0);
    // A billed one goes without a question.
    services.append();
    services.field(QStringLiteral("S_Gebucht")).setValue(1);
    services.post();
    presenter.boxes.clear();
    services.deleteRecord();
    EXPECT_TRUE(presenter.boxes.isEmpty());
    CloseFremdLeist(*dm);
    EXPECT_FALSE(services.isOpen());
}

} // namespace

namespace {

// With the line table closed, the head delete still removes the lines and gives back the stock.
// Afterwards the line table is left closed, as it was before.
TEST_F(InvoiceBookings, HeadDeleteOpensItsClosedLineObject) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    lines.post();
    head.post();
    lines.close();
    head.deleteRecord();
    EXPECT_DOUBLE_EQ(stock(), 10.0);
    EXPECT_EQ(rows(QStringLiteral("Rechsatz.db"), QStringLiteral("S_Ref"), headId), 0);
    EXPECT_FALSE(lines.isOpen());
}

// Holding article 7 makes the stock booking of the delete fail. The line stays stored, is not left
// editing, and stock stays 7. After a refresh the delete gives back 3, returning stock to 10.
TEST_F(InvoiceBookings, LineDeleteWhoseBookingFailsKeepsLineAndStock) {
    Table& lines = dm->TabRechSatz();
    startArticleLine(3);
    lines.post();
    const int id = lines.field(QStringLiteral("S_ID")).asInteger();
    {
        datatest::HeldElsewhere held(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), 7);
        EXPECT_ANY_THROW(lines.deleteRecord());
    }
    EXPECT_FALSE(lines.isEditing());
    EXPECT_EQ(rows(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"), id), 1);
    EXPECT_DOUBLE_EQ(stock(), 7.0);
    lines.refresh();
    ASSERT_TRUE(lines.locate({QStringLiteral("S_ID")}, {id}));
    lines.deleteRecord();
    EXPECT_DOUBLE_EQ(stock(), 10.0);
}

TEST_F(DocumentRulesTest, DeliveryNoteLineDeleteGivesBackOnlyWhatWasNotInvoiced) {
    Table& head = dm->TabLSKopf();
    Table& lines = dm->TabLSSatz();
    newHead(head, lines);
    head.edit();
    head.field(QStringLiteral("R_ObjektNr")).setValue(500);
    head.post();
    lines.append();
    lines.field(QStringLiteral("S_PosTyp")).setValue(0);
    lines.field(QStringLiteral("S_MatID")).setValue(7);
    lines.field(QStringLiteral("S_SrcNr")).setValue(QStringLiteral("A7"));
    lines.field(QStringLiteral("S_Menge")).setValue(5);
    lines.post();
    const int id = lines.field(QStringLiteral("S_ID")).asInteger();
    // Read after the post, S_MatID may name an article other than the central 7. objectStock
    // tracks that article's A_Lagermenge.
    const int objectArticle = lines.field(QStringLiteral("S_MatID")).asInteger();
    const auto objectStock = [&] {
        return valueOf(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), objectArticle,
                       QStringLiteral("A_Lagermenge"))
            .toDouble();
    };
    ASSERT_DOUBLE_EQ(objectStock(), 0.0);
    {
        // Three of the five were invoiced meanwhile.
        auto stored = open(QStringLiteral("LSsatz.DB"));
        ASSERT_TRUE(stored->locate({QStringLiteral("S_ID")}, {id}));
        stored->edit();
        stored->field(QStringLiteral("S_MengeGeliefert")).setValue(3.0);
        stored->post();
    }
    lines.refresh();
    ASSERT_TRUE(lines.locate({QStringLiteral("S_ID")}, {id}));
    // Of the 5 units, 3 were invoiced and 2 are given back. Central stock goes 10 − 5 + 2 = 7,
    // while the object's article stays at 0.
    lines.deleteRecord();
    // The two go back the way they came: through the object's copy to the central stock.
    EXPECT_DOUBLE_EQ(objectStock(), 0.0);
    EXPECT_DOUBLE_EQ(stock(), 7.0);
}

// The line table is closed before the delete, yet the head's line row must still be removed.
TEST_F(DocumentRulesTest, OrderHeadLeavesNoLinesBehindWhenItsLineObjectIsClosed) {
    Table& head = dm->TabAuftKopf();
    Table& lines = dm->TabAuftSatz();
    const int id = newHead(head, lines);
    addLine(lines, 1, 1);
    head.post();
    lines.close();
    head.deleteRecord();
    EXPECT_EQ(rows(QStringLiteral("Auftsatz.DB"), QStringLiteral("S_Ref"), id), 0);
}

// A typed net amount is overwritten by quantity × price: 2 × 7.5 = 15. The head's gross is 15 ×
// 1.19 = 17.85.
TEST_F(DocumentRulesTest, CreditNoteTypedNetAmountIsComputedAgain) {
    Table& head = dm->TabGsKopf();
    Table& lines = dm->TabGsSatz();
    newHead(head, lines);
    lines.append();
    lines.field(QStringLiteral("S_Menge")).setValue(2);
    lines.field(QStringLiteral("S_EPreis")).setValue(7.5);
    lines.field(QStringLiteral("S_Netto")).setValue(99);
    EXPECT_DOUBLE_EQ(num(lines, "S_Netto"), 15.0);
    lines.post();
    EXPECT_DOUBLE_EQ(num(head, "R_Brutto"), 17.85);
}

} // namespace

namespace {

// A line typed by hand with only a short text (a free line whose text went
// into "Kurztext" under the grid) prints that text: it fills the empty long
// text at once when typed, and before the post when stored values went in
// (a copy). While the long text is that copy it follows every correction of
// the short text, in the same edit and in a later one; a long text of its own
// is never overwritten.
TEST_F(DocumentRulesTest, AShortTextFillsAndCorrectsTheLongTextWhileItIsItsCopy) {
    // All seven line kinds. The origin column is unused here, so it is 0 throughout.
    const LineKind kinds[] = {
        {"TabRechSatz", "TabRechKopf", 0}, {"TabGsSatz", "TabGsKopf", 0},
        {"TabLSSatz", "TabLSKopf", 0},     {"TabAuftSatz", "TabAuftKopf", 0},
        {"TabAngSatz", "TabAngKopf", 0},   {"TabBestSatz", "TabBestKopf", 0},
        {"TabERSatz", "TabERKopf", 0},
    };
    const QString typed = QStringLiteral("Sonderreinigung Tiefgarage");
    // Only the first 40 characters of this text are typed below.
    const QString corrected = QStringLiteral("Sonderreinigung Tiefgarage (Wasserschaden)");
    for (const LineKind& kind : kinds) {
        SCOPED_TRACE(kind.line);
        Table& lines = dm->table(QLatin1String(kind.line));
        newHead(dm->table(QLatin1String(kind.head)), lines);
        auto text = [&] { return lines.field(QStringLiteral("S_Text")).asString(); };
        auto stored = [&] {
            return valueOf(lines.tableName(), QStringLiteral("S_ID"),
                           FieldInt(lines, QStringLiteral("S_ID")), QStringLiteral("S_Text"))
                .toString();
        };
        auto typeShort = [&](const QString& value) {
            lines.field(QStringLiteral("S_Kurztext")).setValue(value);
        };

        lines.append();
        typeShort(typed);
        EXPECT_EQ(text(), typed) << "typed: at once";
        typeShort(corrected.left(40));
        EXPECT_EQ(text(), corrected.left(40)) << "the copy follows in the same edit";
        lines.post();
        EXPECT_EQ(stored(), corrected.left(40));
        lines.edit();
        typeShort(typed);
        EXPECT_EQ(text(), typed) << "and in a later edit";
        lines.post();
        EXPECT_EQ(stored(), typed);

        // This line goes through stored values: under the init flag the long text stays empty
        // until the post fills it. The later typed correction still reaches the long text, because
        // it is still the copy.
        lines.append();
        dm->SetInitNewRecord(true);
        lines.field(QStringLiteral("S_Kurztext")).setValue(typed);
        dm->SetInitNewRecord(false);
        EXPECT_TRUE(text().isEmpty()) << "stored values wait for the post";
        lines.post();
        EXPECT_EQ(text(), typed) << "filled before the post";
        lines.edit();
        typeShort(corrected.left(40));
        lines.post();
        EXPECT_EQ(stored(), corrected.left(40)) << "a copied line's copy follows too";

        // A long text set before the short text is the line's own. Neither a later correction nor
        // an emptied short text replaces it.
        lines.append();
        lines.field(QStringLiteral("S_Text")).setValue(QStringLiteral("Eigener Langtext"));
        typeShort(typed);
        lines.post();
        EXPECT_EQ(text(), QStringLiteral("Eigener Langtext"));
        lines.edit();
        typeShort(corrected.left(40));
        typeShort(QString());
        lines.post();
        EXPECT_EQ(stored(), QStringLiteral("Eigener Langtext")) << "its own text stays";
    }
}

// An article picked for a line brings the text its customer reads: the
// description the firm wrote, and where the article has only the one made
// of its names on storing, its short description rather than its search key
// and maker.
TEST_F(DocumentRulesTest, AnArticleLineTakesTheDescriptionNotTheSearchKeyAndMaker) {
    // For case 21 the description is the three names joined with ", ", so the line takes the third
    // name instead. Case 22's own description is taken as it stands. Both keep the first name as
    // the short text.
    const struct {
        int id;
        const char* description;
        const char* text;
    } cases[] = {
        {21, "GLAS, Kärcher, Glasreiniger 1 l", "Glasreiniger 1 l"},
        {22, "Glasreiniger mit Alkohol", "Glasreiniger mit Alkohol"},
    };
    Table& lines = dm->TabRechSatz();
    newHead(dm->TabRechKopf(), lines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        addRow(QStringLiteral("Artikel.DB"),
               {{QStringLiteral("A_ID"), c.id},
                {QStringLiteral("A_ObjID"), 0},
                {QStringLiteral("A_ArtNo"), QStringLiteral("A%1").arg(c.id)},
                {QStringLiteral("A_Bezeich1"), QStringLiteral("GLAS")},
                {QStringLiteral("A_Bezeich2"), QString::fromUtf8("Kärcher")},
                {QStringLiteral("A_Bezeich3"), QStringLiteral("Glasreiniger 1 l")},
                {QStringLiteral("A_Beschreibung"), QString::fromUtf8(c.description)}});
        lines.append();
        ASSERT_TRUE(FillLineFromArtikel(lines, c.id));
        EXPECT_EQ(lines.field(QStringLiteral("S_Text")).asString(), QString::fromUtf8(c.text));
        EXPECT_EQ(lines.field(QStringLiteral("S_Kurztext")).asString(), QStringLiteral("GLAS"));
        lines.post();
    }
}

} // namespace
