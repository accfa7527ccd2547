/*
 * Checks the hand-over of booked invoices to the open-item tables. TransferBookedInvoicesUpTo
 * marks and moves every booked invoice dated up to a limit; MarkBookedInvoicesUpTo and
 * TransferInvoicesToOP split the same work into marking and moving; TransferCurrentInvoice moves
 * the invoice at the cursor. A moved invoice leaves Rechkopf, its Rechsatz lines and its booked
 * Fremdlst rows. It appears as an OpKopf row with OPSatz lines plus a raliste row. Tables locked
 * elsewhere show that a failing invoice is rolled back whole, and the presenter's texts show the
 * closing that names invoices left after the limit.
 */
#include "commercial/invoicerunfixture.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/optransfer.h"
#include "datasafety/automaticbackupscope.h"

namespace {

using namespace invoiceruntest;

// Takes invoices 1 (10.03.) and 2 (20.03.) but leaves invoice 4 (05.04.); invoice 3 is out as
// unbooked.
const QDate kLimit(2026, 3, 31);

// Booked invoices 1 ("RE-00001", 10.03.) with three lines and an external
// service, 2 ("RE-00002", 20.03.) and 4 ("RE-00004", 05.04.); invoice 3 is
// not booked (01.03.).
class OpTransfer : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        addInvoice({.id = 1, .marked = false, .buchung = 1, .nr = QStringLiteral("RE-00001")});
        addLine(1, 1, 0, 0, 3);   // a text line
        addLine(2, 1, 100, 40);   // an article line
        addLine(3, 1, 100, 0, 5); // a subtotal
        // Fremdlst rows tie to an invoice through S_Gebucht: this one is invoice 1's, and the
        // next, with 0, is expected to stay.
        addRow(QStringLiteral("Fremdlst.db"),
               {{QStringLiteral("S_ID"), 1}, {QStringLiteral("S_Gebucht"), 1}});
        addRow(QStringLiteral("Fremdlst.db"),
               {{QStringLiteral("S_ID"), 2}, {QStringLiteral("S_Gebucht"), 0}});
        addInvoice({.id = 2,
                    .objekt = 600,
                    .kunde = 200,
                    .datum = {2026, 3, 20},
                    .marked = false,
                    .buchung = 1,
                    .nr = QStringLiteral("RE-00002")});
        // Marked but unbooked: the run must unmark it without moving it.
        addInvoice({.id = 3, .datum = {2026, 3, 1}, .marked = true});
        addInvoice({.id = 4,
                    .datum = {2026, 4, 5},
                    .marked = false,
                    .buchung = 1,
                    .nr = QStringLiteral("RE-00004")});
        setCompanyField(QStringLiteral("F_AutoSichernOP"), false);
        refreshAll();
        dm->TabRechKopf().setIndexName(QStringLiteral("R_IObjektNr"));
    }
    int rows(const char* file) { return open(QString::fromLatin1(file))->recordCount(); }
    bool invoiceExists(int id) {
        return exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), id);
    }
    QVariant item(const QString& nr, const char* field) {
        auto t = open(QStringLiteral("OpKopf.DB"));
        // A missing row yields a marker string, so field checks fail visibly instead of reading
        // another row.
        if (!t->locate({QStringLiteral("R_Nr")}, {nr}))
            return QStringLiteral("<kein Satz>");
        return t->field(QString::fromLatin1(field)).value();
    }
    QString closing(int n) {
        // One invoice reads in the singular; 0, and anything above 1, in the plural.
        return n == 1 ? QStringLiteral("Es wurde 1 Rechnung\rin die OP-Verwaltung überstellt.")
                      : QStringLiteral("Es wurden %1 Rechnungen\rin die OP-Verwaltung überstellt.")
                            .arg(n);
    }
    // The closing of a hand-over up to kLimit, which leaves invoice 4 behind.
    QString closingUpToTheLimit(int n) {
        return closing(n) + QStringLiteral("\r\r1 gedruckte Rechnung ist nach dem 31.03.2026 "
                                           "datiert und wurde daher nicht übergeben:\rRE-00004 "
                                           "(05.04.2026).");
    }
};

TEST_F(OpTransfer, BookedInvoicesUpToTheLimitBecomeOpenItemsAndJournalRows) {
    // Yes to the hand-over question, and no to the backup offered after it.
    presenter.answers = {true, false};
    // Notes, at each info box, whether OpKopf is held; {false} means the closing showed with the
    // table free.
    TableLockAtBoxes closing(presenter, Kind::Info, QStringLiteral("OpKopf"));
    TransferBookedInvoicesUpTo(*dm, kLimit);
    EXPECT_EQ(closing.held, QList<bool>{false});

    EXPECT_EQ(presenter.texts(Kind::Question).first(),
              QStringLiteral("Es wurden 2 Datensätze gefunden.\rMöchten Sie diese Rechnung(en) in "
                             "die OP-Verwaltung übergeben?"));
    EXPECT_FALSE(invoiceExists(1));
    EXPECT_FALSE(invoiceExists(2));
    EXPECT_TRUE(invoiceExists(3)) << "not booked";
    EXPECT_FALSE(invoice(3, "R_Selected").toBool());
    EXPECT_TRUE(invoiceExists(4)) << "after the limit";
    // Invoice 1's three lines are gone. Only the Fremdlst row with S_Gebucht 0 stays, and raliste
    // and OpKopf get one row each for invoices 1 and 2.
    EXPECT_EQ(rows("Rechsatz.db"), 0);
    EXPECT_EQ(rows("Fremdlst.db"), 1);
    EXPECT_EQ(rows("raliste.db"), 2);
    EXPECT_EQ(rows("OpKopf.DB"), 2);

    const QString nr = QStringLiteral("RE-00001");
    // The open amount is the whole total, and nothing is paid yet.
    EXPECT_DOUBLE_EQ(item(nr, "O_OffenSumme").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(item(nr, "O_ZahlSumme").toDouble(), 0.0);
    EXPECT_FALSE(item(nr, "O_Erledigt").toBool());
    EXPECT_EQ(item(nr, "O_Mahnungen").toInt(), 0);
    EXPECT_FALSE(item(nr, "R_Selected").toBool());
    EXPECT_EQ(item(nr, "R_DatumDruck").toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(item(nr, "R_KundenNr").toInt(), 100);
    auto lines = open(QStringLiteral("OPSatz.db"));
    QList<int> posNrs;
    // isEmpty guards an OPSatz with no rows, where first() leaves nothing to read.
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
        EXPECT_EQ(lines->field(QStringLiteral("S_Ref")).asInteger(), item(nr, "R_ID").toInt());
        posNrs.append(lines->field(QStringLiteral("S_PosNr")).asInteger());
    }
    // Invoice 1's three lines come over as positions 100, 200 and 300, each referring to its new
    // OpKopf row.
    EXPECT_EQ(posNrs, (QList<int>{100, 200, 300}));
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{closingUpToTheLimit(2)});
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 2) << "the backup was offered";
    EXPECT_TRUE(backups.isEmpty());
}

TEST_F(OpTransfer, ANumberInTheJournalStaysAndTheOthersGo) {
    // Invoice 2's number is in the journal already, so it must be refused and stay in Rechkopf.
    addRow(QStringLiteral("raliste.db"), {{QStringLiteral("R_ID"), 1},
                                          {QStringLiteral("R_Nr"), QStringLiteral("RE-00002")},
                                          {QStringLiteral("R_Satzart"), 0}});
    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, kLimit);
    EXPECT_FALSE(invoiceExists(1));
    EXPECT_TRUE(invoiceExists(2));
    EXPECT_FALSE(invoice(2, "R_Selected").toBool());
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Rechnung RE-00002 wurde bereits an OP übergeben!")});
    // Only invoice 1 is counted in the closing.
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{closingUpToTheLimit(1)});
}

TEST_F(OpTransfer, AFailureInAnyStepLeavesNothingHalfDone) {
    const struct {
        const char* locked;
        const char* message;
    } cases[] = {
        {"OpKopf.DB", "Rechnung RE-00001 kann nicht an OP übergeben werden!\r"},
        {"OPSatz.db", "Rechnung RE-00001 kann nicht an OP übergeben werden!\r"},
        {"raliste.db", "Rechnung RE-00001 kann nicht in die RA-Liste übertragen werden!"},
        {"Fremdlst.db", "Rechnung RE-00001 kann nicht an OP übergeben werden!\r"},
    };
    // Each pass locks one target table. Nothing of invoice 1 may remain in any target afterwards,
    // and its mark is cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locked);
        presenter.boxes.clear();
        presenter.answers = {true, false};
        // 15.03. takes invoice 1 only; it is marked again on every pass because the failed run
        // clears the mark.
        const QList<int> ids = MarkBookedInvoicesUpTo(*dm, QDate(2026, 3, 15));
        ASSERT_EQ(ids, QList<int>{1});
        {
            LockedElsewhere locked(QString::fromLatin1(c.locked));
            EXPECT_EQ(TransferInvoicesToOP(*dm, ids), 0);
        }
        EXPECT_TRUE(invoiceExists(1));
        EXPECT_FALSE(invoice(1, "R_Selected").toBool());
        EXPECT_EQ(rows("Rechsatz.db"), 3);
        EXPECT_EQ(rows("Fremdlst.db"), 2);
        EXPECT_EQ(rows("OpKopf.DB"), 0);
        EXPECT_EQ(rows("OPSatz.db"), 0);
        EXPECT_EQ(rows("raliste.db"), 0);
        const QStringList errors = presenter.texts(Kind::Error);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.last().startsWith(QString::fromUtf8(c.message)))
            << errors.last().toStdString();
        // Zero moved still reads in the plural.
        EXPECT_EQ(presenter.texts(Kind::Info), QStringList{closing(0)});
    }
}

// The run writes all invoices through the same cursors: one that failed
// and was rolled back leaves them fit for the next, which moves whole.
TEST_F(OpTransfer, AnInvoiceAfterAFailedOneMovesWithItsOwnRowsOnly) {
    // Invoice 2 gets one line of 50 and a booked external service row of its own.
    addLine(4, 2, 50);
    addRow(QStringLiteral("Fremdlst.db"),
           {{QStringLiteral("S_ID"), 3}, {QStringLiteral("S_Gebucht"), 2}});
    // Invoice 1's external service is being edited at another workstation.
    LockedElsewhere elsewhere(QStringLiteral("Fremdlst.db"));
    // Releases the table lock so only invoice 1's edited record stays blocked, which lets invoice
    // 2's row be deleted.
    elsewhere.t->unlockTable();
    ASSERT_TRUE(elsewhere.t->locate({QStringLiteral("S_ID")}, {1}));
    elsewhere.t->edit();

    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, kLimit);
    // The edit is dropped only after the run, so it blocked invoice 1's row throughout.
    elsewhere.t->cancel();
    elsewhere.t->lockTable(); // as the guard expects to find it

    EXPECT_TRUE(invoiceExists(1));
    EXPECT_FALSE(invoiceExists(2));
    EXPECT_EQ(rows("Rechsatz.db"), 3) << "invoice 1's lines stay";
    EXPECT_EQ(rows("Fremdlst.db"), 2) << "only invoice 2's external service goes";
    EXPECT_EQ(rows("OpKopf.DB"), 1);
    EXPECT_EQ(rows("raliste.db"), 1);
    auto itemLines = open(QStringLiteral("OPSatz.db"));
    ASSERT_EQ(itemLines->recordCount(), 1);
    itemLines->first();
    EXPECT_EQ(itemLines->field(QStringLiteral("S_Ref")).asInteger(),
              item(QStringLiteral("RE-00002"), "R_ID").toInt());
    // The only item line is invoice 2's, so the failed invoice 1 left no row behind in the shared
    // cursors.
    EXPECT_DOUBLE_EQ(itemLines->field(QStringLiteral("S_Netto")).asFloat(), 50.0);
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(
        QStringLiteral("Rechnung RE-00001 kann nicht an OP übergeben werden!\r")))
        << errors.first().toStdString();
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{closingUpToTheLimit(1)});
}

TEST_F(OpTransfer, AnInvoiceMarkedElsewhereMeanwhileIsNeitherMovedNorDeleted) {
    // Marks invoices 1 and 2 and returns their ids.
    const QList<int> ids = MarkBookedInvoicesUpTo(*dm, kLimit);
    EXPECT_EQ(ids, (QList<int>{1, 2}));
    auto other = open(QStringLiteral("Rechkopf.DB"));
    // Another cursor marks 3 and 4 after the ids were taken.
    for (int id : {3, 4}) {
        ASSERT_TRUE(other->locate({QStringLiteral("R_ID")}, {id}));
        other->edit();
        other->field(QStringLiteral("R_Selected")).setValue(true);
        other->post();
    }
    presenter.answers = {true, false};
    // The transfer works from the given ids: the later marks add no invoice, and invoice 4 keeps
    // its mark.
    EXPECT_EQ(TransferInvoicesToOP(*dm, ids), 2);
    EXPECT_TRUE(invoiceExists(3));
    EXPECT_TRUE(invoiceExists(4));
    EXPECT_TRUE(invoice(4, "R_Selected").toBool());
}

// A recurring run dates its invoices at the end of the period, after the
// day proposed for the hand-over: the message counts the printed invoices
// after the limit and names the date that takes them all in.
TEST_F(OpTransfer, PrintedInvoicesAfterTheLimitAreCountedWithTheDateThatTakesThemIn) {
    const struct {
        QDate limit;
        int count;
        QString text;
    } cases[] = {
        {QDate(2026, 3, 19), 2,
         QStringLiteral("2 gedruckte Rechnungen sind nach dem 19.03.2026 datiert und wurden daher "
                        "nicht übergeben:\rRE-00002 (20.03.2026), RE-00004 (05.04.2026).\rUm alle "
                        "zu übergeben, geben Sie bei \"An "
                        "OP-Verwaltung übergeben bis einschl.\" den 05.04.2026 oder ein "
                        "späteres Datum ein.")},
        {QDate(2026, 4, 4), 1,
         QStringLiteral(
             "1 gedruckte Rechnung ist nach dem 04.04.2026 datiert und wurde daher "
             "nicht übergeben:\rRE-00004 (05.04.2026).\rUm sie zu übergeben, geben Sie bei \"An "
             "OP-Verwaltung übergeben bis einschl.\" den 05.04.2026 oder ein "
             "späteres Datum ein.")},
        {QDate(2026, 4, 5), 0, QStringLiteral("Es wurden keine gedruckten Rechnungen gefunden!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit.toString().toStdString());
        // For 19.03., invoices 2 (20.03.) and 4 (05.04.) lie after the limit, and the proposal is
        // the latest date, 05.04. The limit is inclusive, so 05.04. leaves none.
        const TBookedAfterLimit after = BookedInvoicesAfter(c.limit);
        EXPECT_EQ(after.count, c.count) << "the unbooked invoice 3 never counts";
        EXPECT_EQ(NoBookedInvoicesText(c.limit, after), c.text);
    }
}

// Many invoices after the limit: the closing names the first ten by date,
// then how many more.
TEST_F(OpTransfer, TheClosingNamesTheInvoicesLeftBehindTheFirstTenAndHowManyMore) {
    // Twelve more invoices, dated 20.04. back to 09.04.; with invoice 4 that makes 13 after the
    // limit.
    for (int i = 0; i < 12; ++i)
        addInvoice({.id = 20 + i,
                    .datum = QDate(2026, 4, 20).addDays(-i),
                    .marked = false,
                    .buchung = 1,
                    .nr = QStringLiteral("RE-%1").arg(200 + i)});
    refreshAll();
    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, kLimit);
    QStringList named{QStringLiteral("RE-00004 (05.04.2026)")};
    // By date: invoice 4, then i = 11 (09.04.) up to i = 3 (17.04.), ten names in all; i = 2, 1
    // and 0 make the 3 more.
    for (int i = 11; i > 2; --i)
        named << QStringLiteral("RE-%1 (%2)")
                     .arg(200 + i)
                     .arg(QDate(2026, 4, 20).addDays(-i).toString(u"dd.MM.yyyy"));
    // A line break follows the fifth name.
    const QString expected = closing(2) +
                             QStringLiteral("\r\r13 gedruckte Rechnungen sind nach dem 31.03.2026 "
                                            "datiert und wurden daher nicht übergeben:\r") +
                             named.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(",\r") +
                             named.mid(5).join(QStringLiteral(", ")) +
                             QStringLiteral(" und 3 weitere.");
    // Joined with | so an extra info box would show up in the comparison.
    EXPECT_EQ(presenter.texts(Kind::Info).join(u'|').toStdString(), expected.toStdString());
}

TEST_F(OpTransfer, NoMatchDeclineAndThePopUpForOneInvoice) {
    // Before the earliest booked date nothing is found: the run shows the after-limit text as an
    // error and marks nothing.
    TransferBookedInvoicesUpTo(*dm, QDate(2026, 3, 9));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral(
                  "3 gedruckte Rechnungen sind nach dem 09.03.2026 datiert und wurden daher nicht "
                  "übergeben:\rRE-00001 (10.03.2026), RE-00002 (20.03.2026), RE-00004 "
                  "(05.04.2026).\rUm alle zu übergeben, geben Sie bei \"An OP-Verwaltung übergeben "
                  "bis einschl.\" den 05.04.2026 oder ein späteres Datum ein.")});
    EXPECT_EQ(CountMarkedInvoices(), 0);

    // No to the hand-over question.
    presenter.answers = {false};
    TransferBookedInvoicesUpTo(*dm, kLimit);
    EXPECT_EQ(CountMarkedInvoices(), 0) << "No unmarks every invoice";
    EXPECT_TRUE(invoiceExists(1));

    table::Table& head = dm->TabRechKopf();
    ASSERT_TRUE(LocateInvoice(head, 3));
    // Invoice 3 is unbooked, so it is refused.
    TransferCurrentInvoice(*dm);
    EXPECT_EQ(presenter.texts(Kind::Error).last(),
              QStringLiteral("Die gewählte Rechnung wurde noch nicht gedruckt!"));
    ASSERT_TRUE(LocateInvoice(head, 4));
    // Invoice 4 lies after kLimit, yet the current invoice moves alone, whatever its date; invoice
    // 1 stays.
    presenter.answers = {true, true, false};
    TransferCurrentInvoice(*dm);
    EXPECT_FALSE(invoiceExists(4));
    EXPECT_TRUE(invoiceExists(1));
    EXPECT_EQ(presenter.texts(Kind::Info).last(), closing(1));
}

// Passes every box on to the fixture's presenter and notes whether a write
// transaction of the client's database was open while it showed.
class TransactionWatch : public MessagePresenter {
public:
    // Installs itself as the presenter and keeps the one it replaced; the destructor puts that one
    // back.
    explicit TransactionWatch(MessagePresenter& next)
        : m_next(next), m_previous(SetMessagePresenter(this)) {}
    ~TransactionWatch() override { SetMessagePresenter(m_previous); }
    bool show(Kind kind, const QString& text, int x, int y) override {
        // Depth 0 means no write transaction was open when the box showed.
        depths.append(table::aliases::database(QStringLiteral("LumoDB"))->transactionDepth());
        return m_next.show(kind, text, x, y);
    }
    QList<int> depths;

private:
    MessagePresenter& m_next;
    MessagePresenter* m_previous;
};

TEST_F(OpTransfer, AJournalRefusalIsToldOnlyAfterTheInvoiceWasRolledBack) {
    presenter.answers = {true, false};
    const QList<int> ids = MarkBookedInvoicesUpTo(*dm, QDate(2026, 3, 15));
    ASSERT_EQ(ids, QList<int>{1});
    TransactionWatch watch(presenter);
    {
        LockedElsewhere locked(QStringLiteral("raliste.db"));
        // raliste, locked elsewhere, refuses the journal row for invoice 1.
        EXPECT_EQ(TransferInvoicesToOP(*dm, ids), 0);
    }
    const QStringList errors = presenter.texts(Kind::Error);
    // The journal's own error comes first, then the invoice's.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Fehler beim Eintrag in die RA-Liste!\r")))
        << errors[0].toStdString();
    EXPECT_EQ(errors[1],
              QStringLiteral("Rechnung RE-00001 kann nicht in die RA-Liste übertragen werden!"));
    // Every box showed at depth 0, after the rollback.
    EXPECT_EQ(watch.depths, QList<int>(watch.depths.size(), 0));
    EXPECT_EQ(rows("OpKopf.DB"), 0);
    EXPECT_TRUE(invoiceExists(1));
}

// With the program's own backup accepted, the archive is written and the
// hand-over leaves the same data as when the backup is declined.
class OpTransferBackup : public OpTransfer, public ::testing::WithParamInterface<bool> {};

TEST_P(OpTransferBackup, TheOfferedBackupLeavesTheSameData) {
    backuptest::AutomaticBackupScope backup;
    // The second answer, the parameter, takes or declines the backup.
    presenter.answers = {true, GetParam(), false};
    TransferBookedInvoicesUpTo(*dm, kLimit);
    EXPECT_FALSE(invoiceExists(1));
    EXPECT_FALSE(invoiceExists(2));
    EXPECT_TRUE(invoiceExists(3));
    EXPECT_TRUE(invoiceExists(4));
    EXPECT_EQ(rows("raliste.db"), 2);
    EXPECT_EQ(rows("OpKopf.DB"), 2);
    EXPECT_DOUBLE_EQ(item(QStringLiteral("RE-00001"), "O_OffenSumme").toDouble(), 119.0);
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{closingUpToTheLimit(2)});
    // One archive only when the backup was taken, its comment carrying today's date.
    EXPECT_EQ(backup.archives().size(), GetParam() ? 1 : 0);
    EXPECT_EQ(backup.comments,
              GetParam() ? QStringList{QStringLiteral("Autosicherung vor OP-Übergabe am ") +
                                       QDate::currentDate().toString(u"dd.MM.yyyy")}
                         : QStringList{});
}

// Runs the test once declining and once taking the backup.
INSTANTIATE_TEST_SUITE_P(Answers, OpTransferBackup, ::testing::Bool());

} // namespace
