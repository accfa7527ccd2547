/*
 * Tests the delivery note functions through a fixture that seeds an order line, an appointment and
 * a daily object, and that creates notes either the way the program does (newNote) or by writing
 * rows straight into the files (addNote). The tests cover how a new note is filled and how an
 * order line is copied into it. They also cover how deleting a note gives back stock, the order's
 * delivered quantity and the links, and how a failure undoes all of it. The rest cover the locks a
 * deletion run holds, open-quantity sums, the stored print date and how a print run ends. newNote
 * leaves dm->TabLSKopf on the new note, and the copy, question and delete calls act on that
 * current record.
 */
#include "commercial/documents/deliverynotes.h"
#include "commercial/documents/documentlists.h"
#include "commercial/invoiceeditfixture.h"
#include "commercial/tablenames.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

// Delivery notes on object 500 (customer 100) with the central article 7
// (10 in stock), an order "AU-1" of that object whose article line of 10 has
// 4 delivered, and appointment 7.
class DeliveryNotes : public invoicetest::InvoiceEditing {
protected:
    void SetUp() override {
        InvoiceEditing::SetUp();
        addSourceHead(u"Auftkopf.DB"_s, 30, u"AU-1"_s, 500);
        addSourceLine(u"Auftsatz.DB"_s, 30, {31, 1000000, 0, 10, 4, 0, 7});
        addRow(u"TermObj.DB"_s, {{u"T_ID"_s, 7}, {u"T_LsID"_s, 0}});
        // Rows were written through separate handles, so the data module's tables are refreshed to
        // see them.
        for (Table* t : dm->tables())
            RefreshIfActive(*t);
    }

    // A new note of object 500 as an appointment makes it.
    int newNote(int lsTyp = 2, int creatorId = 7, bool autoInvoice = true) {
        Table& head = dm->TabLSKopf();
        if (!head.isOpen())
            head.open();
        // Lines get this index before the note is appended.
        dm->TabLSSatz().setIndexName(u"S_IRef"_s);
        TNewDeliveryNote values;
        values.objektNr = 500;
        values.autoInvoice = autoInvoice;
        values.lsTyp = lsTyp;
        values.creatorId = creatorId;
        // The date passed here is the one stored as R_DatumDruck, as the first test checks.
        AppendDeliveryNoteHead(head, values, QDate(2026, 5, 4));
        // Fills object 500 and, from it, customer 100 into the new head.
        AssignDeliveryNoteObjekt(head, 500, 0);
        // The head stays on the new record, and the callers' later calls depend on that.
        return FieldInt(head, u"R_ID"_s);
    }
    // Every article's stock together (an object's own copy included).
    double totalStock() {
        auto t = open(u"Artikel.DB"_s);
        double sum = 0;
        // Stops on eof or on an empty table, so a table with no rows sums to 0.
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            sum += FieldFloat(*t, u"A_Lagermenge"_s);
        return sum;
    }
    double orderDelivered() {
        return valueOf(u"Auftsatz.DB"_s, u"S_ID"_s, 31, u"S_MengeGeliefert"_s).toDouble();
    }
    int appointmentLink() { return valueOf(u"TermObj.DB"_s, u"T_ID"_s, 7, u"T_LsID"_s).toInt(); }
    // Writes the note's id into appointment 7; a deletion must set it back to 0.
    void linkAppointment(int lsId) {
        auto t = open(u"TermObj.DB"_s);
        t->locate({u"T_ID"_s}, {7});
        t->edit();
        t->field(u"T_LsID"_s).setValue(lsId);
        t->post();
    }
    // A note written straight into its files with (quantity, billed) lines.
    void addNote(int id, const QList<std::pair<double, double>>& lines) {
        // Bypasses the program's note creation, so no object, stock or order is touched.
        addRow(kLSkopf, {{u"R_ID"_s, id}, {u"R_Nr"_s, u"LS%1"_s.arg(id)}});
        int n = 0;
        for (const auto& [menge, billed] : lines) {
            ++n;
            // Ids are id*100+n: note 901 with two lines gets S_IDs 90101 and 90102 at positions
            // 1000000 and 2000000; billed goes into S_MengeGeliefert.
            addRow(kLSsatz, {{u"S_ID"_s, id * 100 + n},
                             {u"S_Ref"_s, id},
                             {u"S_PosNr"_s, n * 1000000},
                             {u"S_Menge"_s, menge},
                             {u"S_MengeGeliefert"_s, billed}});
        }
    }
};

TEST_F(DeliveryNotes, ANewNoteIsOnePostWithTheCallersValuesAndItsObject) {
    const int id = newNote();
    EXPECT_EQ(headValue(kLSkopf, id, u"R_LsTyp"_s).toInt(), 2);
    EXPECT_EQ(headValue(kLSkopf, id, u"R_CreatorID"_s).toInt(), 7);
    EXPECT_TRUE(headValue(kLSkopf, id, u"R_AutoLS"_s).toBool());
    EXPECT_EQ(headValue(kLSkopf, id, u"R_Creator"_s).toInt(), 1);
    EXPECT_EQ(headValue(kLSkopf, id, u"R_ObjektNr"_s).toInt(), 500);
    EXPECT_EQ(headValue(kLSkopf, id, u"R_KundenNr"_s).toInt(), 100);
    EXPECT_EQ(headValue(kLSkopf, id, u"R_DatumDruck"_s).toDate(), QDate(2026, 5, 4));
    EXPECT_FALSE(headValue(kLSkopf, id, u"R_Nr"_s).toString().isEmpty());
}

TEST_F(DeliveryNotes, AnOrderLineCopiesItsOpenQuantityAndDeletingTheNoteGivesEverythingBack) {
    const double stock = totalStock();
    const int id = newNote();
    Table& head = dm->TabLSKopf();
    Table& lines = dm->TabLSSatz();
    // Returns the number of lines copied; the line takes the open 6 (10 ordered minus 4
    // delivered), the order counts all 10 as delivered and stock drops by 6.
    ASSERT_EQ(CopyIntoDeliveryNote(TDocSource::Auftrag, u"AU-1"_s, head, lines), 1);
    EXPECT_DOUBLE_EQ(FieldFloat(lines, u"S_Menge"_s), 6.0);
    EXPECT_DOUBLE_EQ(FieldFloat(lines, u"S_MengeGeliefert"_s), 0.0);
    EXPECT_DOUBLE_EQ(orderDelivered(), 10.0);
    EXPECT_DOUBLE_EQ(totalStock(), stock - 6.0);
    EXPECT_GT(FieldFloat(head, u"R_Netto"_s), 0.0);
    linkAppointment(id);

    // The default note bills automatically and is linked to appointment 7, so both reasons appear,
    // in this order, before the final question.
    const QString question = DeliveryNoteDeletionQuestion(head);
    EXPECT_EQ(question,
              u"Lieferschein %1 :\rDieser Lieferschein soll autmatisch in Rechnung "
              u"gestellt werden!\rDer Lieferschein wurde von der Terminverwaltung "
              u"erstellt!\rMöchten Sie den Datensatz löschen?"_s.arg(FieldText(head, u"R_Nr"_s)));
    // Undoes the copy: the link goes back to 0, the order to 4 delivered, stock to its old sum,
    // and head and lines are gone.
    DeleteDeliveryNote(head, lines);
    EXPECT_EQ(appointmentLink(), 0);
    EXPECT_DOUBLE_EQ(orderDelivered(), 4.0);
    EXPECT_DOUBLE_EQ(totalStock(), stock);
    EXPECT_EQ(rows(kLSkopf, u"R_ID"_s, id), 0);
    EXPECT_EQ(rows(kLSsatz, u"S_Ref"_s, id), 0);
}

TEST_F(DeliveryNotes, AFailureAfterTheUnlinkChangesNothing) {
    const int id = newNote();
    Table& head = dm->TabLSKopf();
    Table& lines = dm->TabLSSatz();
    ASSERT_EQ(CopyIntoDeliveryNote(TDocSource::Auftrag, u"AU-1"_s, head, lines), 1);
    // Measured after the copy, so an unchanged sum after the failed delete means the stock given
    // back was rolled back as well.
    const double stock = totalStock();
    linkAppointment(id);
    // The head's own delete fails; the unlink and give-backs that come before it must not stay.
    head.beforeDelete += [](Table&) { throw DbError(u"Platte voll"_s); };

    try {
        DeleteDeliveryNote(head, lines);
        FAIL() << "the deletion went through";
    } catch (const DbError& e) {
        // The rethrown message is the fixed failure text, a carriage return, then the original
        // message.
        EXPECT_EQ(e.message(), DeliveryNoteDeleteFailedText + u"\rPlatte voll"_s);
    }
    EXPECT_EQ(appointmentLink(), id);
    EXPECT_DOUBLE_EQ(orderDelivered(), 10.0);
    EXPECT_DOUBLE_EQ(totalStock(), stock);
    EXPECT_EQ(rows(kLSkopf, u"R_ID"_s, id), 1);
    EXPECT_EQ(rows(kLSsatz, u"S_Ref"_s, id), 1);
}

TEST_F(DeliveryNotes, OnlyNotesOfOtherModulesThatBillOrLinkAskTheirOwnQuestion) {
    // In these cases lsTyp 0 never asks; with creator 12 the sentence follows lsTyp (1 daily list,
    // 3 appointments), and lsTyp 1 with neither reason asks nothing.
    const struct {
        int lsTyp;
        int creatorId;
        bool autoInvoice;
        QString expected; // after "Lieferschein <nr> :"; empty: no question
    } cases[] = {
        {0, 0, true, {}},
        {0, 5, false, {}},
        {1, 0, false, {}},
        {1, 0, true, u"\rDieser Lieferschein soll autmatisch in Rechnung gestellt werden!"_s},
        {1, 12, false, u"\rDer Lieferschein wurde von der Tageslisten-Rückerfassung erstellt!"_s},
        {3, 12, false, u"\rDer Lieferschein wurde von der Terminverwaltung erstellt!"_s},
    };
    for (const auto& c : cases) {
        // Each call appends a note and leaves the head on it, so the question below is about that
        // note.
        newNote(c.lsTyp, c.creatorId, c.autoInvoice);
        Table& head = dm->TabLSKopf();
        const QString question = DeliveryNoteDeletionQuestion(head);
        if (c.expected.isEmpty())
            EXPECT_TRUE(question.isEmpty()) << c.lsTyp << " " << c.creatorId;
        else
            EXPECT_EQ(question, u"Lieferschein "_s + FieldText(head, u"R_Nr"_s) + u" :"_s +
                                    c.expected + u"\rMöchten Sie den Datensatz löschen?"_s);
    }
}

TEST_F(DeliveryNotes, ADailyListNoteUnlinksItsDailyObject) {
    // Daily object 12 gets linked to a note made as the daily list makes it (lsTyp 1, creator 12).
    addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 12}, {u"A_LsID"_s, 0}});
    const int id = newNote(1, 12, false);
    auto daily = open(u"TglObj.DB"_s);
    daily->locate({u"A_TOID"_s}, {12});
    daily->edit();
    daily->field(u"A_LsID"_s).setValue(id);
    daily->post();
    // Releases the separate handle before the deletion writes the same table.
    daily.reset();
    DeleteDeliveryNote(dm->TabLSKopf(), dm->TabLSSatz());
    // The deletion cleared the daily object's link, not just the appointment's.
    EXPECT_EQ(valueOf(u"TglObj.DB"_s, u"A_TOID"_s, 12, u"A_LsID"_s).toInt(), 0);
    EXPECT_EQ(rows(kLSkopf, u"R_ID"_s, id), 0);
}

// A run of deletions holds the tables it writes: another workstation cannot
// write them until the run ends, and one whose record another workstation
// holds in edit stays with the record locks of its rows.
TEST_F(DeliveryNotes, ARunOfDeletionsKeepsOtherWorkstationsOffItsTablesUntilItEnds) {
    addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 12}, {u"A_LsID"_s, 0}});
    const double stock = totalStock();
    const int id = newNote();
    Table& head = dm->TabLSKopf();
    Table& lines = dm->TabLSSatz();
    ASSERT_EQ(CopyIntoDeliveryNote(TDocSource::Auftrag, u"AU-1"_s, head, lines), 1);
    linkAppointment(id);
    // Record 12 of TglObj.DB is held in edit on a second connection; the appointments table opened
    // on that connection stands for the other workstation.
    datatest::HeldElsewhere daily(u"TglObj.DB"_s, u"A_TOID"_s, 12);
    Table appointments(daily.db, u"TermObj.DB"_s);
    appointments.open();
    ASSERT_TRUE(appointments.locate({u"T_ID"_s}, {7}));
    {
        // While this object lives, the run holds the tables it writes.
        const DeliveryNoteDeletionRun run;
        try {
            // Must throw RecordLocked, since the run holds TermObj.DB.
            appointments.edit();
            FAIL() << "the appointment could be edited during the run";
        } catch (const table::TableError& e) {
            EXPECT_EQ(e.kind(), table::TableError::RecordLocked);
        }
        ASSERT_TRUE(head.locate({u"R_ID"_s}, {id}));
        DeleteDeliveryNote(head, lines);
    }
    EXPECT_EQ(appointmentLink(), 0);
    EXPECT_DOUBLE_EQ(orderDelivered(), 4.0);
    EXPECT_DOUBLE_EQ(totalStock(), stock);
    EXPECT_EQ(rows(kLSkopf, u"R_ID"_s, id), 0);
    // After the run the other workstation refreshes and can edit again; cancel leaves the record
    // as it was.
    appointments.refresh();
    ASSERT_TRUE(appointments.locate({u"T_ID"_s}, {7}));
    appointments.edit();
    appointments.cancel();
}

TEST_F(DeliveryNotes, OpenQuantitiesDecideTheSelectionsAndTheArchiveCheck) {
    const struct {
        QList<std::pair<double, double>> lines;
        double openSum;
        double firstOpen;
    } cases[] = {
        {{{5, 5}, {3, 2}}, 1.0, 1.0},
        {{{5, 5}, {3, 3}}, 0.0, 0.0},
        // No line above 0.01: the last line's remainder decides.
        {{{5, 5}, {3, 2.995}}, 0.0, 0.005},
        {{{3, 2.995}, {5, 5}}, 0.0, 0.0},
        {{{2, 1}, {5, 3}}, 3.0, 1.0},
        {{}, 0.0, 0.0},
    };
    // Each case gets its own note id, 901 upward.
    int id = 900;
    for (const auto& c : cases) {
        addNote(++id, c.lines);
        // In these cases only remainders above 0.01 count: 3 - 2.995 = 0.005 adds nothing to the
        // sum, but as the last line it still decides FirstOpenRemainder; the tolerance absorbs the
        // float subtraction.
        EXPECT_NEAR(OpenQuantitySum(id), c.openSum, 1e-9) << id;
        EXPECT_NEAR(FirstOpenRemainder(id), c.firstOpen, 1e-9) << id;
    }
}

// The paper shows the date the note stores, and a first print stores the
// date it prints: the date the user entered, or today where none was entered
// (a new note starts with its creation date); a note an invoice bills
// already, and any reprint, keep theirs, as the papers naming it read it.
TEST_F(DeliveryNotes, ThePaperAndTheStoredDateAreOne) {
    const QDate today = QDate::currentDate();
    const QDate made(2027, 1, 26), entered(2027, 1, 20), earlier(2020, 1, 2);
    const struct {
        const char* name;
        QVariant datumDruck, datumErstell;
        int drucke;
        QString rechNr;
        QDate expected;
    } cases[] = {
        {"entered before the print", entered, made, 0, {}, entered},
        {"no date", {}, made, 0, {}, today},
        {"still the creation date", made, made, 0, {}, today},
        {"billed with its creation date", made, made, 0, u"AR0008"_s, made},
        {"billed without a date", {}, made, 0, u"*000001"_s, made},
        {"a reprint", earlier, made, 1, {}, earlier},
    };
    Table& head = dm->TabLSKopf();
    head.open();
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh note per case with one unbilled line of 1.
        addNote(++id, {{1, 0}});
        {
            auto t = open(kLSkopf);
            t->locate({u"R_ID"_s}, {id});
            t->edit();
            // Marked notes are the ones PrintMarkedDocuments prints.
            t->field(u"R_Selected"_s).setValue(true);
            t->field(u"R_DatumDruck"_s).setValue(c.datumDruck);
            t->field(u"R_DatumErstell"_s).setValue(c.datumErstell);
            t->field(u"R_Drucke"_s).setValue(c.drucke);
            t->field(u"R_RechNr"_s).setValue(c.rechNr);
            t->post();
        }
        head.refresh();
        QDate onPaper;
        // Reads the stored date at print time, so it proves the date was fixed before the paper
        // was made.
        const auto print = [&](int printed, int) {
            onPaper = headValue(kLSkopf, printed, u"R_DatumDruck"_s).toDate();
        };
        // The fix hook gets today's date; done counts the notes printed, here 1.
        EXPECT_EQ(PrintMarkedDocuments(head, print, {},
                                       [&](Table& h) { FixDeliveryNotePrintDate(h, today); })
                      .done,
                  1);
        EXPECT_EQ(onPaper, c.expected);
        EXPECT_EQ(headValue(kLSkopf, id, u"R_DatumDruck"_s).toDate(), c.expected);
        // A print counts up R_Drucke and clears the mark.
        EXPECT_EQ(headValue(kLSkopf, id, u"R_Drucke"_s).toInt(), c.drucke + 1);
        EXPECT_FALSE(headValue(kLSkopf, id, u"R_Selected"_s).toBool());
        // Printed again, it keeps what the first print stored.
        {
            auto t = open(kLSkopf);
            t->locate({u"R_ID"_s}, {id});
            t->edit();
            t->field(u"R_Selected"_s).setValue(true);
            t->post();
        }
        head.refresh();
        // The second print passes today+3; since R_Drucke is now at least 1, the stored date must
        // not move.
        PrintMarkedDocuments(head, print, {},
                             [&](Table& h) { FixDeliveryNotePrintDate(h, today.addDays(3)); });
        EXPECT_EQ(onPaper, c.expected);
        EXPECT_EQ(headValue(kLSkopf, id, u"R_DatumDruck"_s).toDate(), c.expected);
    }
}

// A print that ends silently (a cancelled file choice) ends the run: no
// failure is reported, that note and the ones after it stay marked and
// uncounted, the ones before stay printed.
TEST_F(DeliveryNotes, ASilentlyEndedPrintEndsTheRunWithoutAReport) {
    // Three marked notes, ids 1 to 3, each with one line.
    for (int id : {1, 2, 3}) {
        addNote(id, {{1, 0}});
        auto t = open(kLSkopf);
        t->locate({u"R_ID"_s}, {id});
        t->edit();
        t->field(u"R_Selected"_s).setValue(true);
        t->post();
    }
    Table& head = dm->TabLSKopf();
    head.open();
    head.refresh();
    QList<int> asked;
    int failures = 0;
    const TMarkedRunOutcome outcome = PrintMarkedDocuments(
        head,
        [&](int id, int) {
            asked.append(id);
            if (id == 2)
                throw Abort{};
        },
        [&](const QString&) { ++failures; });
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(outcome.failed.isEmpty());
    EXPECT_EQ(failures, 0);
    // Note 3 is never asked, so the run stops at the note that aborted.
    EXPECT_EQ(asked, (QList<int>{1, 2}));
    // Note 1, printed before the abort, stays printed and unmarked.
    EXPECT_FALSE(headValue(kLSkopf, 1, u"R_Selected"_s).toBool());
    for (int id : {2, 3}) {
        EXPECT_TRUE(headValue(kLSkopf, id, u"R_Selected"_s).toBool()) << id;
        EXPECT_EQ(headValue(kLSkopf, id, u"R_Drucke"_s).toInt(), 0) << id;
    }
}

} // namespace
