/*
 * Tests booking marked invoices through BookMarkedInvoices, using the InvoiceRun fixture. In each
 * test, rows are added, the tables are refreshed and the presenter's answers are queued before
 * book() is called. The results are then read back from the tables: invoice numbers, booking and
 * mark fields, customer, article and object turnover, linked delivery notes, the number counter
 * and the texts the presenter showed. Failing effects are simulated by tables locked elsewhere or
 * rows held in another workstation's editor. The invoices use the fixture's March 2026 date unless
 * a test sets another.
 */
#include "commercial/invoicerunfixture.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "datasafety/automaticbackupscope.h"

namespace {

using namespace invoiceruntest;

class InvoiceBooking : public InvoiceRun {
protected:
    // The hooks set only showCounter, so every counter text of a test collects in counterTexts,
    // across all its runs. The result is BookMarkedInvoices' own: false when the print question is
    // declined.
    bool book() {
        TInvoiceRunHooks hooks;
        hooks.showCounter = [this](const QString& text) { counterTexts.append(text); };
        return BookMarkedInvoices(*dm, hooks);
    }
    QStringList counterTexts;
};

// The order of numbering follows the index set on the head table. With R_IObjektNr, invoice 1
// (object 500) comes first. With R_IDatumNr, invoice 2 (customer 100) comes first and takes
// RE-00001.
TEST_F(InvoiceBooking, NumbersFollowTheObjectOrderOrElseTheCustomerOrder) {
    const struct {
        const char* index;
        const char* firstNr;  // of invoice 1 (object 500, customer 200)
        const char* secondNr; // of invoice 2 (object 600, customer 100)
    } cases[] = {{"R_IObjektNr", "RE-00001", "RE-00002"}, {"R_IDatumNr", "RE-00002", "RE-00001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case empties the heads and resets the next number to 1, so both cases number from
        // RE-00001.
        DeleteRecordsFiltered(datatest::kDb, QStringLiteral("Rechkopf.DB"), {});
        setCompanyField(QStringLiteral("F_NextNrRg"), 1);
        addInvoice({.id = 1, .objekt = 500, .kunde = 200});
        addInvoice({.id = 2, .objekt = 600, .kunde = 100});
        table::Table& head = dm->TabRechKopf();
        head.setIndexName(QString::fromLatin1(c.index));
        head.refresh();
        presenter.answers = {true, false};
        ASSERT_TRUE(book());
        EXPECT_EQ(invoice(1, "R_Nr").toString(), QString::fromLatin1(c.firstNr));
        EXPECT_EQ(invoice(2, "R_Nr").toString(), QString::fromLatin1(c.secondNr));
        // Booking must leave the index the list was showing.
        EXPECT_EQ(head.indexName(), QString::fromLatin1(c.index));
        // The counter holds the next number to give: two invoices numbered from 1 leave it at 3.
        EXPECT_EQ(counter(), 3);
    }
}

TEST_F(InvoiceBooking, BookingWritesTheNumberStateAndEveryEffect) {
    addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), 40},
                                          {QStringLiteral("A_ObjID"), 0},
                                          {QStringLiteral("A_ArtNo"), QStringLiteral("A40")}});
    // The gross 119.004 reaches the customer as 119.0, and the 60.004 line reaches the article as
    // 60.0, so booked amounts are rounded to cents.
    addInvoice({.id = 1, .netto = 100, .brutto = 119.004});
    addLine(1, 1, 60.004, 40);
    addLine(2, 1, 40, 0, 0, 1); // a service line: no article turnover
    addLine(3, 1, 99, 0, 3);    // a text line: nothing
    // Already booked with its own number: it keeps RE-00077 and adds nothing to customer 200.
    addInvoice({.id = 2, .objekt = 600, .kunde = 200, .buchung = 1, .nr = "RE-00077"});
    addInvoice({.id = 3, .marked = false});
    // These notes are linked to invoices 1 and 3 by key in R_Buchung and by each invoice's
    // provisional number.
    addRow(QStringLiteral("LSkopf.DB"), {{QStringLiteral("R_ID"), 11},
                                         {QStringLiteral("R_Nr"), QStringLiteral("LS1")},
                                         {QStringLiteral("R_ObjektNr"), 500},
                                         {QStringLiteral("R_Buchung"), 1},
                                         {QStringLiteral("R_RechNr"), QStringLiteral("*000001")}});
    addRow(QStringLiteral("LSkopf.DB"), {{QStringLiteral("R_ID"), 12},
                                         {QStringLiteral("R_Nr"), QStringLiteral("LS2")},
                                         {QStringLiteral("R_ObjektNr"), 500},
                                         {QStringLiteral("R_Buchung"), 3},
                                         {QStringLiteral("R_RechNr"), QStringLiteral("*000003")}});
    refreshAll();
    // The second yes accepts the backup, which appears in backups with today's date.
    presenter.answers = {true, true};
    ASSERT_TRUE(book());

    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00001"));
    EXPECT_EQ(invoice(1, "R_Buchung").toInt(), 1);
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 0);
    EXPECT_TRUE(invoice(1, "R_Selected").toBool()) << "printing unmarks, not booking";
    EXPECT_EQ(invoice(2, "R_Nr").toString(), QStringLiteral("RE-00077"));
    EXPECT_EQ(invoice(3, "R_Nr").toString(), QStringLiteral("*000003"));
    // Only invoice 1 is counted: booked invoice 2 and unmarked invoice 3 are skipped.
    EXPECT_EQ(counterTexts, QStringList{QStringLiteral("  1 Rechnung verbucht.")});
    EXPECT_EQ(backups, QStringList{QStringLiteral("Autosicherung vor Rechnungsdruck am ") +
                                   QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))});

    const QDate march(2026, 3, 10);
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 119.0);
    EXPECT_TRUE(customer(200, "K_UmsGesamt").isNull()) << "a booked invoice is not booked again";
    // Monthly customer turnover and object revenue take the net 100, while K_UmsGesamt and
    // K_Rechoffen take the gross 119.
    EXPECT_DOUBLE_EQ(monthTurnover("KUmsatz.DB", "U_Kunde", 100, march), 100.0);
    EXPECT_DOUBLE_EQ(monthTurnover("AUmsatz.DB", "U_ArtikelID", 40, march), 60.0);
    EXPECT_DOUBLE_EQ(objectRevenue(5, march), 100.0);
    // The billed note takes the real number and the invoice's date as its booking date.
    EXPECT_EQ(valueOf(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 11, "R_RechNr"),
              QStringLiteral("RE-00001"));
    EXPECT_EQ(
        valueOf(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 11, "R_BuchDat").toDate(),
        march);
    EXPECT_EQ(valueOf(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 12, "R_RechNr"),
              QStringLiteral("*000003"))
        << "the note of an invoice not booked keeps its provisional number";
    EXPECT_TRUE(
        valueOf(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 12, "R_BuchDat").isNull());
}

TEST_F(InvoiceBooking, AFailingEffectRollsBackThatInvoiceWithItsNumberAndTheRunGoesOn) {
    addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), 40},
                                          {QStringLiteral("A_ObjID"), 0},
                                          {QStringLiteral("A_ArtNo"), QStringLiteral("A40")}});
    addInvoice({.id = 1, .kunde = 100});
    addInvoice({.id = 2, .kunde = 200});
    // Only invoice 2's line names article 40, so only its booking touches the locked AUmsatz.DB.
    // Invoice 1's line has no article.
    addLine(1, 2, 100, 40);
    addLine(2, 1, 100);
    addInvoice({.id = 3, .kunde = 200, .datum = QDate(2026, 3, 11)});
    refreshAll();
    dm->TabRechKopf().setIndexName(QStringLiteral("R_IObjektNr"));
    presenter.answers = {true, false};
    {
        LockedElsewhere locked(QStringLiteral("AUmsatz.DB"));
        ASSERT_TRUE(book());
    }
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00001"));
    // The failed invoice keeps its provisional number, stays unbooked and is unmarked. Invoice 3
    // then gets RE-00002.
    EXPECT_EQ(invoice(2, "R_Nr").toString(), QStringLiteral("*000002"));
    EXPECT_EQ(invoice(2, "R_Buchung").toInt(), 0);
    EXPECT_FALSE(invoice(2, "R_Selected").toBool());
    EXPECT_EQ(invoice(3, "R_Nr").toString(), QStringLiteral("RE-00002"))
        << "the number of the failed invoice was given back";
    // Two numbers were given from 1, so the counter stands at 3.
    EXPECT_EQ(counter(), 3);
    // Invoice 3 alone reached customer 200: the failed one took its turnover back.
    EXPECT_DOUBLE_EQ(customer(200, "K_UmsGesamt").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(objectRevenue(5, QDate(2026, 3, 10)), 100.0);
    // Exactly one error, naming the failed invoice by its provisional number.
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Beim Drucken der Rechnung *000002 ist ein Fehler aufgetreten!\r")))
        << errors[0].toStdString();
}

// Workstation 2 holds a line of the invoice in its editor when workstation 1
// prints: the others are booked and printed, this one is named, left
// unbooked and unmarked, and once the line is stored there it is booked at
// what it holds: printed, booked and open amounts are one figure.
TEST_F(InvoiceBooking, AnInvoiceWhoseLineIsHeldElsewhereIsBookedOnlyOnceTheLineIsStored) {
    addInvoice({.id = 1, .netto = 50, .brutto = 59.5});
    addLine(11, 1, 50);
    addInvoice({.id = 2, .objekt = 600, .kunde = 200});
    addLine(21, 2, 100);
    refreshAll();
    presenter.answers = {true, false};
    {
        datatest::HeldElsewhere held(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"), 11);
        ASSERT_TRUE(book());
        // Stored there, the line's quantity 2 sums its invoice anew.
        held.row->field(QStringLiteral("S_Netto")).setValue(100.0);
        held.row->post();
        // The other workstation's own connection stores the new head sums, 100 net and 119 gross.
        table::Table head(held.db, QStringLiteral("Rechkopf.DB"));
        head.open();
        ASSERT_TRUE(head.locate({QStringLiteral("R_ID")}, {1}));
        head.edit();
        head.field(QStringLiteral("R_Netto")).setValue(100.0);
        head.field(QStringLiteral("R_Brutto")).setValue(119.0);
        head.post();
    }
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("*000001"));
    EXPECT_EQ(invoice(1, "R_Buchung").toInt(), 0);
    EXPECT_FALSE(invoice(1, "R_Selected").toBool()) << "not printed unbooked";
    EXPECT_EQ(invoice(2, "R_Nr").toString(), QStringLiteral("RE-00001"));
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Beim Drucken der Rechnung *000001 ist ein Fehler aufgetreten!\rEine "
                       "Position der Rechnung *000001 wird an einem anderen Arbeitsplatz "
                       "bearbeitet; die Rechnung wird erst gebucht und gedruckt, wenn die "
                       "Position dort gespeichert oder verworfen ist.\rDer Datensatz ist von "
                       "Benutzer \"andere\"")))
        << errors[0].toStdString();
    // Nothing reached customer 100 while the line was held.
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 0.0);

    // Invoice 1 is marked again and booked at the stored 119.00. It takes the next number,
    // RE-00002, and its turnover matches the printed amount.
    table::Table& head = dm->TabRechKopf();
    head.refresh();
    ASSERT_TRUE(LocateInvoice(head, 1));
    WriteInvoiceMark(head, true);
    presenter.answers = {true, false};
    ASSERT_TRUE(book());
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00002"));
    EXPECT_DOUBLE_EQ(invoice(1, "R_Brutto").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(objectRevenue(5, kMarch), 100.0);
}

// The lines under the invoice list do not follow the run from head to head;
// afterwards they show the lines of the head the list stands on.
TEST_F(InvoiceBooking, LinesShownUnderTheHeadsFollowOnceTheRunIsDone) {
    for (int id = 1; id <= 6; ++id) {
        // Odd keys go to object 500 and customer 100, even keys to object 600 and customer 200,
        // one line each.
        addInvoice({.id = id, .objekt = id % 2 ? 500 : 600, .kunde = id % 2 ? 100 : 200});
        addLine(id, id, 10.0 * id);
    }
    refreshAll();
    table::Table& head = dm->TabRechKopf();
    auto lines = open(QStringLiteral("Rechsatz.db"));
    // The lines follow the head as a detail table, joined from R_ID to S_Ref. follows counts every
    // scroll of the lines.
    lines->setMaster(&head, {QStringLiteral("R_ID")}, {QStringLiteral("S_Ref")});
    int follows = 0;
    lines->afterScroll += [&](table::Table&) { ++follows; };
    presenter.answers = {true, false};
    ASSERT_TRUE(book());
    EXPECT_EQ(counter(), 7);
    // Six invoices may scroll the lines at most three times, so the detail is not moved for each
    // head.
    EXPECT_LE(follows, 3) << "not once per invoice";
    // After the run, the lines show the single line of the head the list stands on.
    EXPECT_EQ(FieldInt(*lines, QStringLiteral("S_Ref")), FieldInt(head, QStringLiteral("R_ID")));
    EXPECT_EQ(lines->recordCount(), 1);
}

TEST_F(InvoiceBooking, DecliningChangesNothingAndTheCompanySwitchBacksUpUnasked) {
    addInvoice({.id = 1});
    refreshAll();
    // A single no to the print question: book() returns false and the invoice keeps *000001.
    presenter.answers = {false};
    EXPECT_FALSE(book());
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("*000001"));
    ASSERT_EQ(presenter.texts(Kind::Question).size(), 1);
    EXPECT_EQ(presenter.texts(Kind::Question)[0],
              QStringLiteral("Sie haben 1 Rechnung gewählt.\rMöchten Sie diese Rechnung "
                             "wirklich drucken?"));

    // With F_AutoSichernRechDruck on, the backup is taken without asking, so one yes suffices and
    // only the two print questions are counted.
    setCompanyField(QStringLiteral("F_AutoSichernRechDruck"), true);
    presenter.answers = {true};
    EXPECT_TRUE(book());
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 2) << "no backup question";
    EXPECT_EQ(backups.size(), 1);
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00001"));
}

TEST_F(InvoiceBooking, AnInvoiceInTheAccountingKeepsItsNumberAndIsNamed) {
    // Invoice 1 sits in the accounting: booking leaves its number and R_Buchung 8 alone and names
    // it in one error, but it stays marked.
    addInvoice({.id = 1, .buchung = 8, .nr = "*000001"});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200});
    refreshAll();
    presenter.answers = {true, false};
    TableLockAtBoxes closing(presenter, Kind::Error, QStringLiteral("Rechkopf"));
    EXPECT_TRUE(book());
    EXPECT_EQ(closing.held, QList<bool>{false});
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("*000001"));
    EXPECT_EQ(invoice(1, "R_Buchung").toInt(), 8);
    EXPECT_TRUE(invoice(1, "R_Selected").toBool()) << "it is printed all the same";
    EXPECT_EQ(invoice(2, "R_Nr").toString(), QStringLiteral("RE-00001"));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Rechnung *000001:\r") + FibuHandedOverText()});
    // Only invoice 2 took a number, so the counter stands at 2.
    EXPECT_EQ(counter(), 2);
}

// With the program's own backup accepted, the archive is written and the
// booking leaves the same data as when the backup is declined.
class InvoiceBookingBackup : public InvoiceBooking, public ::testing::WithParamInterface<bool> {};

TEST_P(InvoiceBookingBackup, TheOfferedBackupLeavesTheSameData) {
    // The scope records archives, dialogs and backup comments, so the parameter's effect can be
    // checked.
    backuptest::AutomaticBackupScope backup;
    setCompanyField(QStringLiteral("F_AutoSichernRechDruck"), false);
    addInvoice({.id = 1});
    refreshAll();
    // The middle answer is the parameter: it accepts or declines the backup offered when
    // F_AutoSichernRechDruck is off.
    presenter.answers = {true, GetParam(), false};
    ASSERT_TRUE(book());
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00001"));
    EXPECT_EQ(invoice(1, "R_Buchung").toInt(), 1);
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 119.0);
    EXPECT_EQ(counter(), 2);
    // Either answer must leave the same booked data; only the archive and its comment differ.
    EXPECT_EQ(backup.archives().size(), GetParam() ? 1 : 0);
    EXPECT_EQ(backup.comments,
              GetParam() ? QStringList{QStringLiteral("Autosicherung vor Rechnungsdruck am ") +
                                       QDate::currentDate().toString(u"dd.MM.yyyy")}
                         : QStringList{});
    EXPECT_TRUE(dm->TabRechKopf().isOpen());
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, InvoiceBookingBackup, ::testing::Bool());

} // namespace
