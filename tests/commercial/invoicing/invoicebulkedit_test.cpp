/*
 * Tests the bulk commands on marked invoices: deleting, changing the date, setting the period text
 * and marking. The fixture builds four invoices in different states and books invoice 1's effects
 * directly through BookInvoiceEffects, without numbering, so deleting and redating have turnover
 * to reverse or move. Each test runs one command against dm with queued presenter answers. It then
 * reads back heads, lines, delivery notes, turnover tables and the texts shown. The invoice handed
 * to the accounting is expected to stay as it was under every command.
 */
#include "commercial/invoicerunfixture.h"
#include "commercial/invoicing/invoicebulkedit.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "datasafety/automaticbackupscope.h"

namespace {

using namespace invoiceruntest;

// The new date for the date-change test: it moves the turnover out of March.
const QDate kMay(2026, 5, 4);

// Invoice 1 booked as "RE-00001" with its effects (customer 100, one line
// of 100.00 net, delivery note 11 linked), invoice 2 unbooked with delivery
// note 12 linked, invoice 3 handed to the accounting, invoice 4 unmarked.
class InvoiceBulkEdit : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        addInvoice({.id = 1, .buchung = 1, .nr = "RE-00001"});
        addLine(1, 1, 100);
        addInvoice({.id = 2});
        addLine(2, 2, 50);
        addInvoice({.id = 3, .buchung = 9, .nr = "RE-00009"});
        addInvoice({.id = 4, .marked = false});
        addDeliveryNote(11, 1, QStringLiteral("RE-00001"));
        addDeliveryNote(12, 2, QStringLiteral("*000002"));
        refreshAll();
        table::Table& head = dm->TabRechKopf();
        ASSERT_TRUE(LocateInvoice(head, 1));
        // Posts only invoice 1's customer, monthly and object turnover; its number was written
        // directly as RE-00001.
        BookInvoiceEffects(head, TInvoiceEffects::Book);
        refreshAll();
    }
    // Linked as billing writes it: the invoice's key and its number.
    void addDeliveryNote(int id, int invoiceId, const QString& invoiceNr) {
        addRow(QStringLiteral("LSkopf.DB"),
               {{QStringLiteral("R_ID"), id},
                {QStringLiteral("R_Nr"), QStringLiteral("LS%1").arg(id)},
                {QStringLiteral("R_ObjektNr"), 500},
                {QStringLiteral("R_Buchung"), invoiceId},
                {QStringLiteral("R_RechNr"), invoiceNr}});
    }
    // Reads one field of delivery note id from LSkopf.DB.
    QVariant note(int id, const char* field) {
        return valueOf(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), id, field);
    }
    // Monthly turnover of customer 100 in the month of d.
    double customerMonth(const QDate& d) { return monthTurnover("KUmsatz.DB", "U_Kunde", 100, d); }
};

TEST_F(InvoiceBulkEdit, DeletingReversesTheEffectsFreesTheDeliveryNotesAndSparesTheAccounting) {
    EXPECT_DOUBLE_EQ(customerMonth(kMarch), 100.0);
    EXPECT_EQ(note(11, "R_RechNr").toString(), QStringLiteral("RE-00001"));
    // The first answer confirms the deletion; the second declines the backup question checked
    // below.
    presenter.answers = {true, false};
    DeleteMarkedInvoices(*dm);

    EXPECT_FALSE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 1));
    EXPECT_FALSE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 2));
    // The accounting invoice survives and stays marked. Unmarked invoice 4 is untouched.
    EXPECT_TRUE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 3));
    EXPECT_TRUE(invoice(3, "R_Selected").toBool());
    EXPECT_TRUE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 4));
    // The lines of both deleted invoices go with their heads.
    EXPECT_EQ(open(QStringLiteral("Rechsatz.db"))->recordCount(), 0);
    EXPECT_DOUBLE_EQ(customerMonth(kMarch), 0.0);
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(objectRevenue(5, kMarch), 0.0);
    // Both notes are freed: key and number are cleared, whether the invoice was booked or not.
    for (int id : {11, 12}) {
        EXPECT_EQ(note(id, "R_Buchung").toInt(), 0) << id;
        EXPECT_TRUE(note(id, "R_RechNr").isNull()) << id;
    }
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Rechnung RE-00009:\r") + FibuHandedOverText()});
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 2 Datensätze gelöscht.")});
    EXPECT_EQ(presenter.texts(Kind::Question)[1],
              QStringLiteral("Sie sollten vor der Löschen der Rechnungen eine Datensicherung "
                             "vornehmen!\rMöchten Sie jetzt die Daten sichern?"));
}

TEST_F(InvoiceBulkEdit, AnInvoiceWhoseReversalFailsStaysWholeAndIsNamed) {
    presenter.answers = {true, false};
    {
        // With KUmsatz.DB locked, reversing invoice 1's turnover fails. Invoice 2 has no effects
        // to reverse and is still deleted.
        LockedElsewhere locked(QStringLiteral("KUmsatz.DB"));
        DeleteMarkedInvoices(*dm);
    }
    // Invoice 1 stays whole: head, line, note link and every turnover are kept.
    EXPECT_TRUE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 1));
    EXPECT_TRUE(exists(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"), 1));
    EXPECT_EQ(note(11, "R_Buchung").toInt(), 1);
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(objectRevenue(5, kMarch), 100.0);
    EXPECT_FALSE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 2));
    const QStringList errors = presenter.texts(Kind::Error);
    // Two errors are shown; the first names RE-00001.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Die Rechnung RE-00001 konnte nicht gelöscht werden.\r")));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurde 1 Datensatz gelöscht.")});
}

TEST_F(InvoiceBulkEdit, ANewDateMovesTheEffectsOfABookedInvoiceAndKeepsItsNumber) {
    // The date goes to marked invoices 1 and 2 and unmarks them. Accounting invoice 3 keeps its
    // date and mark.
    SetMarkedInvoicesDate(*dm, kMay);
    for (int id : {1, 2}) {
        EXPECT_EQ(invoice(id, "R_DatumDruck").toDate(), kMay) << id;
        EXPECT_FALSE(invoice(id, "R_Selected").toBool()) << id;
    }
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00001"));
    EXPECT_EQ(invoice(3, "R_DatumDruck").toDate(), kMarch);
    EXPECT_TRUE(invoice(3, "R_Selected").toBool());
    // The booked turnover moves from March to May, while the customer total stays 119.
    EXPECT_DOUBLE_EQ(customerMonth(kMarch), 0.0);
    EXPECT_DOUBLE_EQ(customerMonth(kMay), 100.0);
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(objectRevenue(5, kMarch), 0.0);
    EXPECT_DOUBLE_EQ(objectRevenue(5, kMay), 100.0);
    EXPECT_EQ(note(11, "R_Buchung").toInt(), 1);
    // The billed note's booking date follows its invoice. Unbooked invoice 2's note keeps only its
    // key.
    EXPECT_EQ(note(11, "R_BuchDat").toDate(), kMay);
    EXPECT_EQ(note(12, "R_Buchung").toInt(), 2);
    // The head table's index is the same afterwards.
    EXPECT_EQ(dm->TabRechKopf().indexName(), QStringLiteral("R_IObjektNr"));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 2 Datensätze bearbeitet.")});
}

TEST_F(InvoiceBulkEdit, ThePeriodTextGoesToTheMarkedInvoicesOutsideTheAccounting) {
    table::Table& head = dm->TabRechKopf();
    ASSERT_TRUE(LocateInvoice(head, 4));
    // Unmarked invoice 4 has no period text, so nothing is proposed.
    EXPECT_EQ(ProposedPeriodText(head), QString());
    SetMarkedInvoicesPeriodText(*dm, QStringLiteral("Januar bis März 2026"));
    for (int id : {1, 2})
        EXPECT_EQ(invoice(id, "R_ZeitraumTxt").toString(), QStringLiteral("Januar bis März 2026"));
    // The accounting invoice and the unmarked invoice get no text.
    EXPECT_TRUE(invoice(3, "R_ZeitraumTxt").isNull());
    EXPECT_TRUE(invoice(4, "R_ZeitraumTxt").isNull());
    // Writing the text unmarks the invoice, as writing a new date does.
    EXPECT_FALSE(invoice(1, "R_Selected").toBool());
    ASSERT_TRUE(LocateInvoice(head, 1));
    EXPECT_EQ(ProposedPeriodText(head), QStringLiteral("Januar bis März 2026"));
    // A text of 81 characters is too long for the field and throws DbError.
    EXPECT_THROW(SetMarkedInvoicesPeriodText(*dm, QString(81, QLatin1Char('x'))), DbError);
}

TEST_F(InvoiceBulkEdit, MarkingAsksForBookedInvoicesAndRefusesTheAccounting) {
    table::Table& head = dm->TabRechKopf();
    RunInvoiceMarkCommand(*dm, TInvoiceMarkCommand::AllOff);
    // After AllOff, counting tells the user that nothing is marked.
    EXPECT_EQ(CountMarkedInvoicesOrTell(), 0);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es sind keine Sätze markiert!")});

    ASSERT_TRUE(LocateInvoice(head, 3));
    // The accounting invoice refuses the mark with an error and asks nothing.
    EXPECT_FALSE(ToggleInvoiceMark(head));
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{FibuHandedOverText()});
    ASSERT_TRUE(LocateInvoice(head, 1));
    // A booked invoice asks first: no leaves it unmarked, yes marks it.
    presenter.answers = {false};
    EXPECT_FALSE(ToggleInvoiceMark(head));
    presenter.answers = {true};
    EXPECT_TRUE(ToggleInvoiceMark(head));
    EXPECT_EQ(presenter.texts(Kind::Question).last(),
              QStringLiteral("Diese Rechnung wurde bereits abgeschlossen!\rTrotzdem markieren?"));
    EXPECT_TRUE(ToggleInvoiceMark(head)) << "unmarking asks nothing";
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 2);
    // Marking and then unmarking invoice 1 leaves no invoice marked.
    EXPECT_EQ(CountMarkedInvoices(), 0);
}

TEST_F(InvoiceBulkEdit, MarkCommandsSelectManualOrRecurringInvoicesOfEveryState) {
    // Invoice 5 has an interval, so the Recurring commands reach it; invoices 1 to 4, the
    // accounting one included, answer to the Manual commands.
    addInvoice({.id = 5, .marked = false, .intervall = 3});
    const struct {
        TInvoiceMarkCommand command;
        QList<int> marked;
    } steps[] = {{TInvoiceMarkCommand::AllOn, {1, 2, 3, 4, 5}},
                 {TInvoiceMarkCommand::ManualOff, {5}},
                 {TInvoiceMarkCommand::ManualOn, {1, 2, 3, 4, 5}},
                 {TInvoiceMarkCommand::RecurringOff, {1, 2, 3, 4}},
                 {TInvoiceMarkCommand::AllOff, {}},
                 {TInvoiceMarkCommand::RecurringOn, {5}}};
    for (const auto& step : steps) {
        RunInvoiceMarkCommand(*dm, step.command);
        table::Table& head = dm->TabRechKopf();
        // With no index set, the marked keys are compared in the order of the ascending lists.
        head.setIndexName({});
        QList<int> marked = MarkedInvoiceIds(head);
        EXPECT_EQ(marked, step.marked) << int(step.command);
    }
}

// With the program's own backup accepted, the archive is written and the
// deletion leaves the same data as when the backup is declined.
class InvoiceDeletionBackup : public InvoiceBulkEdit, public ::testing::WithParamInterface<bool> {};

TEST_P(InvoiceDeletionBackup, TheOfferedBackupLeavesTheSameData) {
    backuptest::AutomaticBackupScope backup;
    // The middle answer is the parameter: it accepts or declines the offered backup before the
    // deletion.
    presenter.answers = {true, GetParam(), false};
    DeleteMarkedInvoices(*dm);
    EXPECT_FALSE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 1));
    EXPECT_FALSE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 2));
    EXPECT_TRUE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 3));
    EXPECT_TRUE(exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 4));
    EXPECT_DOUBLE_EQ(customerMonth(kMarch), 0.0);
    EXPECT_EQ(note(11, "R_Buchung").toInt(), 0);
    EXPECT_EQ(backup.archives().size(), GetParam() ? 1 : 0);
    // One backup dialog and one archive only when the backup is accepted. The deleted data is the
    // same either way.
    EXPECT_EQ(backup.dialogs, GetParam() ? 1 : 0);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 2 Datensätze gelöscht.")});
}

INSTANTIATE_TEST_SUITE_P(Answers, InvoiceDeletionBackup, ::testing::Bool());

} // namespace
