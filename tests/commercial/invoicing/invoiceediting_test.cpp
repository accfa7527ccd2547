/*
 * Tests the invoice editing functions against the fixture's invoice head and line tables: creating
 * manual heads, the object and customer rules, payment terms, changing the date, copying lines
 * from orders, offers and delivery notes, renumbering, and finishing an edit. InvoiceEditingTest
 * sets the global default cost types of the sections in SetUp and restores them in TearDown. Its
 * helpers write lines through the shared line table `dm->TabRechSatz()` and read stored values
 * back by ID. Tests that hold a table or row elsewhere expect a DbError and then check that
 * nothing was left half written.
 */
#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/documentsupport.h"
#include "commercial/documents/positiontable.h"
#include "commercial/invoiceeditfixture.h"
#include "commercial/invoicing/invoiceediting.h"
#include "commercial/tablenames.h"
#include "core/data/masterrules/rubrikdefaultkostart.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <array>

using table::Table;

namespace {

// Fixture over invoicetest::InvoiceEditing. SetUp and TearDown must run as a pair, because
// RubrikDefaultKostart is global and the value saved in m_savedDefaults is the only way back to
// it.
class InvoiceEditingTest : public invoicetest::InvoiceEditing {
protected:
    void SetUp() override {
        InvoiceEditing::SetUp();
        // Saved before it is overwritten. Otherwise later tests would still see {41, 42, 43}.
        m_savedDefaults = RubrikDefaultKostart;
        // A copied line that names no account gets the first entry, 41, as the order copy expects.
        RubrikDefaultKostart = {41, 42, 43};
        // The first cost types of the sections, and one of a line's own.
        ensureCostTypes({41, 42, 43, 77});
    }
    void TearDown() override {
        RubrikDefaultKostart = m_savedDefaults;
        InvoiceEditing::TearDown();
    }
    // A line of the current invoice through the shared line object.
    int addInvoiceLine(double menge, double preis, int mwstKz = 1, int account = 0) {
        // Uses the shared line table, so the new line becomes its current record. The date change
        // test later reads S_Mwst through this same table.
        Table& lines = dm->TabRechSatz();
        lines.append();
        lines[QStringLiteral("S_Menge")] = menge;
        lines[QStringLiteral("S_EPreis")] = preis;
        lines[QStringLiteral("S_MwstKz")] = mwstKz;
        lines[QStringLiteral("S_ErloesKonto")] = account;
        // The line must be posted before the head is posted, so that the head's sums include it.
        lines.post();
        // The sums wait in the head's buffer until the head is posted.
        if (dm->TabRechKopf().isEditing())
            dm->TabRechKopf().post();
        // The ID is read after post, from the record the table has just stored.
        return lines[QStringLiteral("S_ID")].asInteger();
    }
    // Order 901 "A-1" of object 500: 10 ordered and 4 delivered, a line
    // fully delivered, a text line, an alternative and an on-demand line.
    void addOrder() {
        addSourceHead(QStringLiteral("Auftkopf.DB"), 901, QStringLiteral("A-1"), 500);
        const QString f = QStringLiteral("Auftsatz.DB");
        // Open quantity 10 - 4 = 6, which the copy takes. Afterwards the line counts all 10 as
        // delivered.
        addSourceLine(f, 901, {11, 1000000, 0, 10, 4});
        // Five ordered and five delivered leaves nothing open, so the copy skips this line.
        addSourceLine(f, 901, {12, 2000000, 0, 5, 5});
        addSourceLine(f, 901, {13, 3000000, 3, 0});
        addSourceLine(f, 901, {14, 4000000, 1, 2});
        addSourceLine(f, 901, {15, 5000000, 2, 2});
    }
    // Delivery note 801 "L-1" of object 500 with two normal lines.
    void addDeliveryNote() {
        addSourceHead(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("L-1"), 500);
        // Both lines have no delivered quantity, so a copy takes all 10 and all 3.
        addSourceLine(QStringLiteral("LSsatz.DB"), 801, {21, 1000000, 0, 10});
        addSourceLine(QStringLiteral("LSsatz.DB"), 801, {22, 2000000, 0, 3});
    }
    // Reads the stored delivered quantity of the source line with this S_ID in the given file.
    double geliefert(const QString& file, int id) {
        return valueOf(file, QStringLiteral("S_ID"), id, QStringLiteral("S_MengeGeliefert"))
            .toDouble();
    }

    // Holds the global defaults between SetUp and TearDown.
    std::array<int, 3> m_savedDefaults{};
};

// The provisional number is "*" followed by the ID padded with zeros to six digits. For example,
// ID 1 gives "*000001".
TEST_F(InvoiceEditingTest, ANewManualInvoiceCarriesAProvisionalNumberOfItsKey) {
    Table& head = dm->TabRechKopf();
    head.open();
    const QDate today(2024, 3, 9);
    // Besides the number, the head stores the print form, the date and the month taken from that
    // date. It is posted, because the head is no longer editing afterwards.
    AppendManualInvoiceHead(head, 10001, today);
    const int id = head[QStringLiteral("R_ID")].asInteger();
    EXPECT_EQ(head[QStringLiteral("R_Nr")].asString(),
              QStringLiteral("*") + QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_Creator")).toInt(), 1);
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_DatumDruck")).toDate(), today);
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_Monat")).toInt(), 3);
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_PrintFormNo")).toInt(), 10001);
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_IVname")).toString(), ManualInvoiceIvName);
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_RgState")).toInt(), 2);
    EXPECT_FALSE(head.isEditing());
}

TEST_F(InvoiceEditingTest, ObjectAndCustomerRules) {
    // With the first flag true and the second false there is no refusal, which the empty string
    // shows.
    EXPECT_EQ(InvoiceObjektRefusal(true, false), QString());
    EXPECT_EQ(InvoiceObjektRefusal(true, true), ObjektHasLinesText);
    // Whenever the first flag is false, the fixed text is returned, whatever the second flag is.
    EXPECT_EQ(InvoiceObjektRefusal(false, false), ObjektFixedText);
    EXPECT_EQ(InvoiceObjektRefusal(false, true), ObjektFixedText);
    // The has-lines text repeats the fixed text and a carriage return, then adds its own part.
    EXPECT_TRUE(ObjektHasLinesText.startsWith(ObjektFixedText + QLatin1Char('\r')));
    // Of the three cases checked, the customer is only fixed when both flags are false.
    EXPECT_TRUE(InvoiceCustomerChangeable(true, false));
    EXPECT_FALSE(InvoiceCustomerChangeable(false, false));
    EXPECT_TRUE(InvoiceCustomerChangeable(false, true));
}

// A new client's payment terms, the net and the discount ones, make an
// invoice due as their texts say, not on its own date.
TEST_F(InvoiceEditingTest, TheShippedTermsMakeAnInvoiceDueTheirDaysLater) {
    const QDate invoiceDate(2026, 3, 2);
    const int id = newInvoice(invoiceDate);
    Table& head = dm->TabRechKopf();
    const struct {
        int term;
        const char* text;
        int days;
    } cases[] = {{2, "Zahlbar innerhalb von 14 Tagen ohne Abzug", 14},
                 {4, "Zahlbar innerhalb von 30 Tagen ohne Abzug", 30},
                 {6, "Zahlbar innerhalb von  8 Tagen ohne Abzug", 8},
                 {3, "Zahlbar innerhalb von 14 Tagen, 2% Abzug", 14},
                 {5, "Zahlbar innerhalb von 30 Tagen, 3% Abzug", 30},
                 {7, "Zahlbar innerhalb von  8 Tagen, 2% Abzug", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        // The function writes the term into the head's buffer. It is posted before the stored
        // values are read.
        ASSERT_TRUE(ApplyZahlbedToKopf(c.term, head));
        head.post();
        EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_ZahlBed")).toString(),
                  QString::fromUtf8(c.text));
        EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_ZahlBedNettoTage")).toInt(), c.days);
        // For example, term 5 gives 30 days, so 2026-03-02 plus 30 days is due on 2026-04-01.
        EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_FaelligDatum")).toDate(),
                  invoiceDate.addDays(c.days));
    }
}

TEST_F(InvoiceEditingTest, ANewDateMarksTheHeadMovesTheDueDateAndTakesTheRatesOfTheNewYear) {
    const int id = newInvoice(QDate(2006, 12, 15));
    Table& head = dm->TabRechKopf();
    head.edit();
    head[QStringLiteral("R_ZahlBedNettoTage")] = 14;
    // The head is marked as booked, so that the date change below must add its own bit to the
    // mark.
    head[QStringLiteral("R_Buchung")] = InvoiceBookedBit;
    head.post();
    // The editor of a booked invoice books it again afterwards.
    const RebookingPaper rebooking(kRechkopf, id);
    addInvoiceLine(1, 100.0);
    // The date in 2006 gives a rate of 16 %.
    ASSERT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Mwst")).toDouble(), 16.0);

    // Moving the date into 2007 gives a due date of 2007-01-02 + 14 = 2007-01-16. It sets the year
    // and month and changes the rate to 19 %, so a net of 100 becomes a gross of 119.
    ChangeInvoiceDate(head, dm->TabRechSatz(), QDate(2007, 1, 2));
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_DatumDruck")).toDate(), QDate(2007, 1, 2));
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_FaelligDatum")).toDate(),
              QDate(2007, 1, 16));
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_Buchung")).toInt(),
              InvoiceBookedBit | InvoiceDateChangedBit);
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_Jahr")).toInt(), 2007);
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_Monat")).toInt(), 1);
    EXPECT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Mwst")).toDouble(), 19.0);
    EXPECT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Brutto")).toDouble(), 119.0);
    // The line is changed too, and the shared table's current record shows the new rate.
    EXPECT_DOUBLE_EQ(dm->TabRechSatz()[QStringLiteral("S_Mwst")].asFloat(), 19.0);

    // A second change keeps the marks as they are: a bit, not a sum.
    ChangeInvoiceDate(head, dm->TabRechSatz(), QDate(2006, 12, 20));
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_Buchung")).toInt(),
              InvoiceBookedBit | InvoiceDateChangedBit);
    // Back in 2006, the rate returns to 16 %, while the mark stays the same.
    EXPECT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Mwst")).toDouble(), 16.0);
}

TEST_F(InvoiceEditingTest, ADateChangeThatFailsChangesNothing) {
    const int id = newInvoice(QDate(2006, 12, 15));
    addInvoiceLine(1, 100.0);
    {
        // The lines table is locked for this block only. The change must fail on it and roll back.
        doctest::LockedElsewhere locked(kRechsatz);
        try {
            ChangeInvoiceDate(dm->TabRechKopf(), dm->TabRechSatz(), QDate(2007, 1, 2));
            FAIL() << "the locked lines must stop the change";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Das Rechnungsdatum konnte nicht geändert werden.\r")));
        }
    }
    // The date, the mark and the rate all keep their old stored values.
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_DatumDruck")).toDate(),
              QDate(2006, 12, 15));
    EXPECT_EQ(headValue(kRechkopf, id, QStringLiteral("R_Buchung")).toInt(), 0);
    EXPECT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Mwst")).toDouble(), 16.0);
    EXPECT_FALSE(dm->TabRechKopf().isEditing());
    // The shared head table's buffer holds the old date as well, not just the stored row.
    EXPECT_EQ(dm->TabRechKopf()[QStringLiteral("R_DatumDruck")].asDate(), QDate(2006, 12, 15));
}

TEST_F(InvoiceEditingTest, CopyingAnOrderTakesOpenQuantitiesDefaultAccountsAndSums) {
    addOrder();
    const int id = newInvoice();
    addInvoiceLine(1, 5.0, 1, 77); // has its own account
    EXPECT_EQ(CopyIntoInvoice(TDocSource::Auftrag, QStringLiteral("A-1"), dm->TabRechKopf(),
                              dm->TabRechSatz()),
              2);
    const auto lines = invoiceLines(id);
    ASSERT_EQ(lines.size(), 3u);
    // Copying does not change the line that already had its own account.
    EXPECT_EQ(lines[0].erloesKonto, 77);
    EXPECT_DOUBLE_EQ(lines[1].menge, 6); // 10 ordered, 4 delivered
    EXPECT_EQ(lines[1].quelle, 2);
    EXPECT_EQ(lines[1].erloesKonto, 41); // a free line: the first cost type of section 1
    EXPECT_EQ(lines[2].posArt, 3);       // the text line comes, the others stay
    EXPECT_EQ(lines[2].refId, 13);
    // 5 + 6 x 10 at 16 %.
    EXPECT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Netto")).toDouble(), 65.0);
    // The net is 5 + 6 × 10 = 65, and 65 × 1.16 = 75.4.
    EXPECT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Brutto")).toDouble(), 75.4);
    EXPECT_DOUBLE_EQ(geliefert(QStringLiteral("Auftsatz.DB"), 11), 10);
    EXPECT_FALSE(dm->TabRechSatz().isEditing());
    // The copy must not leave the sums' recalculation suspended.
    EXPECT_FALSE(dm->IsRecalcSuspended());
}

TEST_F(InvoiceEditingTest, CopiedDeliveryNotesAreMarkedOffersAndArchivedNotesAreNot) {
    addDeliveryNote();
    addSourceHead(QStringLiteral("Angkopf.DB"), 701, QStringLiteral("AN-1"), 500);
    addSourceLine(QStringLiteral("AngSatz.DB"), 701, {31, 1000000, 0, 2});
    // The archive holds a note of the same number with other lines.
    addSourceHead(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("L-1"), 500,
                  QStringLiteral("AblageDB"));
    addSourceLine(QStringLiteral("LSsatz.DB"), 801, {41, 1000000, 0, 4},
                  QStringLiteral("AblageDB"));

    const int id = newInvoice();
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    EXPECT_EQ(CopyIntoInvoice(TDocSource::Angebot, QStringLiteral("AN-1"), head, lines), 1);
    // Copying an offer does not mark the delivery note of the same object.
    EXPECT_EQ(headValue(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("R_Buchung")).toInt(), 0);

    // The archive's note is copied with its own single line of 4, and the live note gets no
    // invoice number.
    EXPECT_EQ(CopyIntoInvoice(ArchiveSource(TDocSource::Lieferschein), QStringLiteral("L-1"), head,
                              lines),
              1);
    EXPECT_DOUBLE_EQ(invoiceLines(id).back().menge, 4); // the archive's line
    EXPECT_TRUE(headValue(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("R_RechNr"))
                    .toString()
                    .isEmpty());

    // Copying the live note takes both of its lines and marks its head with the invoice ID, the
    // invoice's number and a booking date.
    EXPECT_EQ(CopyIntoInvoice(TDocSource::Lieferschein, QStringLiteral("L-1"), head, lines), 2);
    EXPECT_EQ(headValue(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("R_Buchung")).toInt(), id);
    EXPECT_EQ(headValue(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("R_RechNr")).toString(),
              QStringLiteral("*000001"));
    EXPECT_EQ(headValue(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("R_BuchDat")).toDate(),
              QDate(2006, 12, 15));
    // The whole quantity of 10 counts as delivered.
    EXPECT_DOUBLE_EQ(geliefert(QStringLiteral("LSsatz.DB"), 21), 10);
    // This makes 1 offer line, 1 archive line and 2 note lines.
    EXPECT_EQ(invoiceLines(id).size(), 4u);

    // A number with no matching note gives -1.
    EXPECT_EQ(CopyIntoInvoice(TDocSource::Lieferschein, QStringLiteral("L-9"), head, lines), -1);
    // Billed in full: nothing is left to copy, and nothing changes.
    EXPECT_EQ(CopyIntoInvoice(TDocSource::Auftrag, QStringLiteral("A-9"), head, lines), -1);
}

TEST_F(InvoiceEditingTest, ACopyThatFailsLeavesNoLinesNoBookingAndNoMark) {
    addDeliveryNote();
    const int id = newInvoice();
    {
        // The note's head is held at another workstation: the mark, the
        // last step, fails after both lines were posted and booked.
        datatest::HeldElsewhere held(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 801);
        try {
            CopyIntoInvoice(TDocSource::Lieferschein, QStringLiteral("L-1"), dm->TabRechKopf(),
                            dm->TabRechSatz());
            FAIL() << "the held head must stop the copy";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Die Positionen konnten nicht übernommen werden.\r")));
        }
    }
    // Neither the posted lines, the delivered quantities nor the head's sums survive the failure.
    EXPECT_TRUE(invoiceLines(id).empty());
    EXPECT_DOUBLE_EQ(geliefert(QStringLiteral("LSsatz.DB"), 21), 0);
    EXPECT_DOUBLE_EQ(geliefert(QStringLiteral("LSsatz.DB"), 22), 0);
    EXPECT_EQ(headValue(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("R_Buchung")).toInt(), 0);
    EXPECT_DOUBLE_EQ(headValue(kRechkopf, id, QStringLiteral("R_Netto")).toDouble(), 0.0);
    EXPECT_TRUE(dm->TabRechSatz().isEmpty());
    EXPECT_FALSE(dm->TabRechSatz().isEditing());

    // Mid-way: the second line's booking cannot write the note's lines.
    addSourceLine(QStringLiteral("LSsatz.DB"), 801, {23, 3000000, 3, 0});
    {
        // The whole note lines table is locked, so writing the delivered quantity fails during the
        // copy.
        doctest::LockedElsewhere locked(QStringLiteral("LSsatz.DB"));
        EXPECT_THROW(CopyIntoInvoice(TDocSource::Lieferschein, QStringLiteral("L-1"),
                                     dm->TabRechKopf(), dm->TabRechSatz()),
                     DbError);
    }
    EXPECT_TRUE(invoiceLines(id).empty());
    EXPECT_EQ(headValue(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("R_Buchung")).toInt(), 0);
}

TEST_F(InvoiceEditingTest, ARenumberingThatFailsKeepsEveryOldNumber) {
    const int id = newInvoice();
    for (int i = 0; i < 3; ++i)
        addInvoiceLine(1, 1.0);
    Table& lines = dm->TabRechSatz();
    lines.first();
    // The third line is held elsewhere: the renumbering cannot write it.
    lines.last();
    const int heldId = lines[QStringLiteral("S_ID")].asInteger();
    // Goes back to the first line, where the renumbering starts.
    lines.first();
    {
        datatest::HeldElsewhere held(kRechsatz, QStringLiteral("S_ID"), heldId);
        // The first two lines could be written. The check below shows they are rolled back too.
        EXPECT_THROW(RenumberPositions(0, 5, lines), DbError);
    }
    std::vector<int> numbers;
    for (const auto& l : invoiceLines(id))
        numbers.push_back(l.posNr);
    // The original numbers step by 1000000, as the helper gave them.
    EXPECT_EQ(numbers, (std::vector<int>{1000000, 2000000, 3000000}));
    EXPECT_FALSE(lines.isEditing());

    // With nothing held, the lines are renumbered from 5000000 upward, in steps of 1000000.
    RenumberPositions(0, 5, lines);
    numbers.clear();
    for (const auto& l : invoiceLines(id))
        numbers.push_back(l.posNr);
    EXPECT_EQ(numbers, (std::vector<int>{5000000, 6000000, 7000000}));
}

TEST_F(InvoiceEditingTest, ANewDocumentWithoutLinesIsDeletedAtTheEndOneWithALineStays) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    lines.open();
    head.open();
    AppendManualInvoiceHead(head, 0, QDate(2024, 1, 2));
    const int empty = head[QStringLiteral("R_ID")].asInteger();
    // With the flag true, a head that has no lines is deleted, and the call returns true.
    EXPECT_TRUE(FinishDocumentEditing(head, lines, true));
    EXPECT_EQ(rows(kRechkopf, QStringLiteral("R_ID"), empty), 0);

    AppendManualInvoiceHead(head, 0, QDate(2024, 1, 2));
    const int kept = head[QStringLiteral("R_ID")].asInteger();
    lines.append();
    lines[QStringLiteral("S_Menge")] = 2.0; // still pending: the end posts it
    // The pending line is posted first. Because the head now has a line, it is kept and the call
    // returns false.
    EXPECT_FALSE(FinishDocumentEditing(head, lines, true));
    EXPECT_EQ(rows(kRechsatz, QStringLiteral("S_Ref"), kept), 1);
    // The kept head still carries its provisional "*" and six digits number.
    EXPECT_TRUE(headValue(kRechkopf, kept, QStringLiteral("R_Nr"))
                    .toString()
                    .contains(QRegularExpression(QStringLiteral("^\\*\\d{6}$"))));

    // An existing document without lines is never deleted.
    head.edit();
    // This head edit is pending while the only line is deleted.
    head[QStringLiteral("R_Beschreibung")] = QStringLiteral("offen");
    lines.first();
    lines.deleteRecord();
    // With the flag false, the head is kept without lines, and its pending edit is stored.
    EXPECT_FALSE(FinishDocumentEditing(head, lines, false));
    EXPECT_EQ(headValue(kRechkopf, kept, QStringLiteral("R_Beschreibung")).toString(),
              QStringLiteral("offen"));
}

} // namespace

namespace {

TEST_F(InvoiceEditingTest, TheEndStillDeletesAnEmptyNewDocumentWhenItsPendingLineFails) {
    Table& head = dm->TabRechKopf();
    Table& lines = dm->TabRechSatz();
    lines.open();
    head.open();
    AppendManualInvoiceHead(head, 0, QDate(2024, 1, 2));
    const int id = head[QStringLiteral("R_ID")].asInteger();
    lines.append();
    {
        // Posting the pending line fails on the lock, and the call passes the DbError on.
        doctest::LockedElsewhere locked(kRechsatz);
        EXPECT_THROW(FinishDocumentEditing(head, lines, true), DbError);
    }
    // The head is still deleted even though the call threw, and no line is left in edit.
    EXPECT_EQ(rows(kRechkopf, QStringLiteral("R_ID"), id), 0);
    EXPECT_FALSE(lines.isEditing());
}

// A delivery note's lines come into an invoice with the revenue account that
// the same activity or article gives a line typed into the invoice: its cost
// type, or the first cost type of its section when it names none.
TEST_F(InvoiceEditingTest, DeliveryNoteLinesCarryTheAccountsOfTheirActivitiesAndArticles) {
    const auto sources = addAccountSources();
    addSourceHead(QStringLiteral("LSkopf.DB"), 801, QStringLiteral("L-1"), 500);
    // Braced initialisers run from left to right. So the first line gets ID 21 and position
    // 21000000, and each line after goes up by 1 and by 1000000.
    int id = 20;
    for (const AccountSource& s : sources)
        addSourceLine(QStringLiteral("LSsatz.DB"), 801,
                      {++id, id * 1000000, 0, 2.0, 0.0, s.posTyp, s.matId});
    const int invoice = newInvoice();
    Table& lines = dm->TabRechSatz();
    // One line is copied for each source, in the same order, so the i-th copy matches the i-th
    // source.
    ASSERT_EQ(
        CopyIntoInvoice(TDocSource::Lieferschein, QStringLiteral("L-1"), dm->TabRechKopf(), lines),
        int(sources.size()));
    const auto copied = invoiceLines(invoice);
    ASSERT_EQ(copied.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        const AccountSource& s = sources[i];
        SCOPED_TRACE(s.what);
        EXPECT_EQ(copied[i].erloesKonto, s.account);
        lines.append();
        // A line typed in fills itself from the activity when posTyp is 1, and from the article
        // otherwise.
        ASSERT_TRUE(s.posTyp == 1 ? FillLineFromTaetigkeit(lines, s.matId)
                                  : FillLineFromArtikel(lines, s.matId));
        EXPECT_EQ(lines[QStringLiteral("S_ErloesKonto")].asInteger(), s.account)
            << "a line typed into the invoice";
        // Cancelling the appended line means each check starts from the same stored lines.
        lines.cancel();
    }
}

} // namespace
