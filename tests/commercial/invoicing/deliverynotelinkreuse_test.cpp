#include "commercial/documents/documentnumberchange.h"
#include "commercial/documents/documentrules.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoicebulkedit.h"
#include "commercial/invoicing/invoiceediting.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "commercial/recurringbillingfixture.h"
#include "core/data/documentrules/deliverynotelinks.h"
#include "datasafety/autobackup.h"

namespace {

using namespace recurringtest;
using table::Table;

// In a file from before the keys were never given twice, the first invoice
// after a hand-over that emptied the invoice table gets the key of one
// handed over. The delivery notes billed before keep naming their own
// invoice, whatever invoice takes the key and whatever happens to it.
// Invoice numbers "AR" and four digits from 8 on.
class DeliveryNoteLinkReuse : public RecurringBilling {
protected:
    void SetUp() override {
        RecurringBilling::SetUp();
        setCompanyField(QStringLiteral("F_FormatNrRg"), QStringLiteral("AR0000"));
        setCompanyField(QStringLiteral("F_NextNrRg"), 8);
        setCompanyField(QStringLiteral("F_AutoSichernOP"), false);
        m_savedBackup = AutoBackupServiceRegistry();
        AutoBackupServiceRegistry() = {[] { return true; }, [](const QString&) {}};
        OpenRechnungTables(*dm, false);
        dm->TabRechSatz().setIndexName(QStringLiteral("S_IRef"));
    }
    void TearDown() override {
        CloseRechnungTables(*dm);
        AutoBackupServiceRegistry() = m_savedBackup;
        RecurringBilling::TearDown();
    }

    // A manual invoice of object 500 as the editor leaves it: its key and
    // provisional number.
    int newManualInvoice(const QDate& date) {
        Table& head = dm->TabRechKopf();
        AppendManualInvoiceHead(head, 0, date);
        head.edit();
        head[QStringLiteral("R_ObjektNr")] = 500;
        head[QStringLiteral("R_KundenNr")] = 100;
        head[QStringLiteral("R_DatumDruck")] = date;
        head.post();
        return FieldInt(head, QStringLiteral("R_ID"));
    }
    // Note LS2 (20.01.2027, 50.00) copied into a manual invoice of
    // 31.01.2027 with "Lieferschein übernehmen"; the invoice's key.
    int newManualInvoiceOfNote2() {
        addNote(2, 500, d(20, 1, 2027), false);
        addNoteLine(21, 2, 1, 0, 50.0);
        const int id = newManualInvoice(d(31, 1, 2027));
        EXPECT_EQ(CopyIntoInvoice(TDocSource::Lieferschein, QStringLiteral("LS2"),
                                  dm->TabRechKopf(), dm->TabRechSatz()),
                  1);
        return id;
    }
    // The invoice run over every invoice.
    void bookAll() {
        markAll(true);
        presenter.answers = {true, false};
        ASSERT_TRUE(BookMarkedInvoices(*dm, {}));
    }
    void handOverAll() {
        QList<int> ids;
        {
            auto t = open(QStringLiteral("Rechkopf.DB"));
            for (t->first(); !t->eof() && !t->isEmpty(); t->next())
                ids << FieldInt(*t, QStringLiteral("R_ID"));
        }
        presenter.answers = {true, false};
        ASSERT_EQ(TransferInvoicesToOP(*dm, ids), ids.size());
        ASSERT_EQ(rowCount(QStringLiteral("Rechkopf.DB")), 0);
        // Such a file knew no more of the invoices' keys than the rows it held.
        table::aliases::database(datatest::kDb)
            ->execSql(QStringLiteral("DELETE FROM _domvera_keymarks WHERE name = 'Rechkopf'"));
    }
    void markAll(bool mark) {
        auto t = open(QStringLiteral("Rechkopf.DB"));
        for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
            t->edit();
            t->field(QStringLiteral("R_Selected")).setValue(mark);
            t->post();
        }
        for (Table* table : dm->tables())
            RefreshUnlessEditing(*table);
    }
    QString noteNr(int id) { return noteField(id, "R_RechNr").toString(); }
    // The notes the invoice's paper names: those that name its number.
    QStringList notesOf(int invoiceId) {
        QStringList notes;
        ForEachDeliveryNoteOfInvoice(
            datatest::kDb, 500, invoiceField(invoiceId, "R_Nr").toString(),
            [&](Table& note) { notes << FieldText(note, QStringLiteral("R_Nr")); });
        return notes;
    }

    AutoBackupService m_savedBackup;
};

TEST_F(DeliveryNoteLinkReuse, AManualInvoiceOfAKeyGivenAgainLeavesTheBilledNoteAlone) {
    const int first = newManualInvoiceOfNote2();
    EXPECT_EQ(noteNr(2), QStringLiteral("*%1").arg(first, 6, 10, QLatin1Char('0')));
    bookAll();
    EXPECT_EQ(invoiceField(first, "R_Nr").toString(), QStringLiteral("AR0008"));
    EXPECT_EQ(noteNr(2), QStringLiteral("AR0008"));
    EXPECT_EQ(noteField(2, "R_BuchDat").toDate(), d(31, 1, 2027));
    handOverAll();

    const int again = newManualInvoice(d(20, 2, 2027));
    ASSERT_EQ(again, first) << "the key of the invoice handed over is given again";
    EXPECT_EQ(notesOf(again), QStringList{}) << "provisional";
    bookAll();
    EXPECT_EQ(invoiceField(again, "R_Nr").toString(), QStringLiteral("AR0009"));
    EXPECT_EQ(notesOf(again), QStringList{});
    EXPECT_EQ(noteNr(2), QStringLiteral("AR0008"));
    EXPECT_EQ(noteField(2, "R_BuchDat").toDate(), d(31, 1, 2027));

    // Deleting the new invoice frees only what it billed.
    markAll(true);
    presenter.answers = {true, false};
    DeleteMarkedInvoices(*dm);
    EXPECT_EQ(rowCount(QStringLiteral("Rechkopf.DB")), 0);
    EXPECT_EQ(noteNr(2), QStringLiteral("AR0008"));
    EXPECT_NE(noteField(2, "R_Buchung").toInt(), 0);
}

TEST_F(DeliveryNoteLinkReuse, ARecurringInvoiceOfAKeyGivenAgainBillsOnlyItsOwnNotes) {
    addTemplate(1, 500, {{QStringLiteral("R_AutoLS"), true}});
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addNote(1, 500, d(20, 3));
    addNoteLine(11, 1, 2, 0, 4.0);
    ASSERT_EQ(runMarch(), 1);
    const int march = invoiceIdOf(500, d(25, 3));
    bookAll();
    EXPECT_EQ(noteNr(1), QStringLiteral("AR0008"));
    EXPECT_EQ(notesOf(march), QStringList{QStringLiteral("LS1")});
    handOverAll();

    addNote(3, 500, d(20, 4));
    addNoteLine(31, 3, 1, 0, 9.0);
    ASSERT_EQ(run(d(1, 4), d(30, 4)), 1);
    const int april = invoiceIdOf(500, d(25, 4));
    ASSERT_EQ(april, march) << "the key of the invoice handed over is given again";
    EXPECT_EQ(notesOf(april), QStringList{QStringLiteral("LS3")});
    bookAll();
    EXPECT_EQ(invoiceField(april, "R_Nr").toString(), QStringLiteral("AR0009"));
    EXPECT_EQ(noteNr(1), QStringLiteral("AR0008"));
    EXPECT_EQ(noteNr(3), QStringLiteral("AR0009"));
    EXPECT_EQ(notesOf(april), QStringList{QStringLiteral("LS3")});
}

// The invoice's number changed by hand takes its notes along.
TEST_F(DeliveryNoteLinkReuse, ANumberChangedByHandTakesTheNotesAlong) {
    const int id = newManualInvoiceOfNote2();
    bookAll();
    Table& head = dm->TabRechKopf();
    ASSERT_TRUE(LocateInvoice(head, id));
    ASSERT_TRUE(WriteDocumentNumber(TDocKind::Rechnung, head, QStringLiteral("AR0100")));
    EXPECT_EQ(noteNr(2), QStringLiteral("AR0100"));
}

} // namespace
