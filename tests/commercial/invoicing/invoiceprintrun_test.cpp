/*
 * Drives the invoice print runs PrintMarkedInvoices, TestPrintMarkedInvoices and
 * BookAndPrintMarkedInvoices against the fixture's tables. Every outside effect goes through a
 * TInvoiceRunHooks whose callbacks the fixture fills: the print hook records each copy, and the
 * pause hook records each wait. Fields of the fixture decide when a print throws, comes back
 * incomplete or is cancelled in a pause. Each test then reads back, per invoice, R_Drucke (copies
 * counted) and R_Selected (still marked), and the texts the presenter showed. A test's rows must
 * therefore be in place before refreshAll and the run.
 */
#include "commercial/documents/documentlists.h"
#include "commercial/invoicerunfixture.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoiceprintrun.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"

namespace {

using namespace invoiceruntest;

// One call of the print hook: the invoice id, whether the test print masked it, and the layout it
// was given. The defaulted == lets whole QLists of calls be compared in EXPECT_EQ.
struct Printed {
    int id;
    bool masked;
    QString layout;
    bool operator==(const Printed&) const = default;
};

// Object 500 asks for 2 copies, object 600 for none of its own (1); the
// print pause is 5 seconds. The hooks record what the run printed, paused
// and showed; cancelAfterPause presses "Druck abbrechen" in that pause.
class InvoicePrintRun : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        auto o = open(QStringLiteral("Objekte.DB"));
        ASSERT_TRUE(o->locate({QStringLiteral("O_Nr")}, {500}));
        o->edit();
        // Invoices added without .objekt follow this count in the tests below, so they print twice
        // unless a test changes it.
        o->field(QStringLiteral("O_KopienRG")).setValue(2);
        o->post();
        // The company's print pause; every recorded pause is expected to carry these 5 seconds.
        setCompanyField(QStringLiteral("F_Printwait"), 5);
        hooks.printInvoice = [this](int id, bool masked, const QString& layout) {
            // The failing id is checked before the counter moves, so a throwing invoice uses up no
            // print number that incompletePrint counts.
            if (id == failingId)
                throw DbError(QStringLiteral("Druckformular fehlt"));
            // The counter is 1-based and runs across every call in a test. With incompletePrint =
            // 2, the second copy comes back false and unrecorded; later runs in the same test
            // never reach 2 again.
            if (++prints == incompletePrint)
                return false;
            printed.append({id, masked, layout});
            return true;
        };
        hooks.pause = [this](int seconds, bool cancellable) {
            pauses.append({seconds, cancellable});
            // pauses.size() is 1 after the first pause, so cancelAfterPause = 1 cancels right
            // after the first copy; the default -1 never matches.
            if (pauses.size() == cancelAfterPause)
                cancel = true;
        };
        // The run asks this after a pause and learns of the cancel set there.
        hooks.cancelled = [this] { return cancel; };
        hooks.showCounter = [this](const QString& t) { counters.append(t); };
        hooks.showCopy = [this](const QString& t) { copies.append(t); };
    }
    // The client has no invoice form of its own: the shipped layout, never
    // a layout file "ORM00000.QFD" that cannot exist.
    QString defaultLayout() {
        // Fails the calling test if a default form of kind 2 exists. The empty string returned is
        // what the print hook is then expected to receive as its layout.
        EXPECT_EQ(DefaultPrintFormOfKind(2), 0);
        return QString();
    }

    // What the run says of the booked invoices it left unprinted.
    static QString bookedNotPrinted(const QString& numbers) {
        // \r separates lines in the presenter's texts; callers pass the invoice numbers already
        // joined by ", ".
        return QStringLiteral("Die Rechnungen %1 sind verbucht, aber nicht gedruckt.\rSie bleiben "
                              "markiert: drucken Sie sie bitte mit \"Drucken\" erneut.")
            .arg(numbers);
    }

    // Filled in SetUp; a test may swap single callbacks, such as finishOutput or printInvoice,
    // before its run.
    TInvoiceRunHooks hooks;
    QList<Printed> printed;
    QList<std::pair<int, bool>> pauses;
    QStringList counters, copies;
    // -1 in this field and failingId leaves the failure they steer switched off.
    int cancelAfterPause = -1;
    int failingId = -1;
    int prints = 0;
    int incompletePrint = -1; // the print that does not go out whole
    bool cancel = false;
};

TEST_F(InvoicePrintRun, EachInvoiceGetsItsCopiesCountedAndPausedAndIsUnmarked) {
    // Invoice 1 has no .objekt, so it follows object 500's two copies.
    addInvoice({.id = 1, .buchung = 1, .nr = QStringLiteral("RE-00001")});
    // A template V1 for object 600 with 0 copies. Invoice 2 is tied to it through R_ANr below and
    // is expected to print once, by its object's count.
    addRow(QStringLiteral("Rgvkopf.db"), {{QStringLiteral("R_ID"), 1},
                                          {QStringLiteral("R_Nr"), QStringLiteral("V1")},
                                          {QStringLiteral("R_ObjektNr"), 600},
                                          {QStringLiteral("R_Drucke"), 0}});
    addInvoice({.id = 2, .objekt = 600, .buchung = 1, .nr = QStringLiteral("RE-00002")});
    {
        auto h = open(QStringLiteral("Rechkopf.DB"));
        ASSERT_TRUE(h->locate({QStringLiteral("R_ID")}, {2}));
        h->edit();
        h->field(QStringLiteral("R_ANr")).setValue(QStringLiteral("V1"));
        h->post();
    }
    addInvoice({.id = 3, .objekt = 600, .buchung = 1, .nr = QStringLiteral("RE-00003")});
    auto h = open(QStringLiteral("Rechkopf.DB"));
    ASSERT_TRUE(h->locate({QStringLiteral("R_ID")}, {3}));
    h->edit();
    // Invoice 3 was printed three times before and carries its own form 10007. It prints once with
    // that layout, and its count goes from 3 to 4.
    h->field(QStringLiteral("R_Drucke")).setValue(3);
    h->field(QStringLiteral("R_PrintFormNo")).setValue(10007);
    h->post();
    // The client's invoice forms: 10001 its standard, 10007 the third's own.
    for (const int form : {10001, 10007})
        addRow(QStringLiteral("QrFrmDef.DB"), {{QStringLiteral("QF_ID"), form},
                                               {QStringLiteral("Q_FormType"), 10000},
                                               {QStringLiteral("Q_Protect"), false}});
    refreshAll();
    // Sorting by object number puts invoice 1 first, which fixes the order of printed, copies and
    // pauses.
    dm->TabRechKopf().setIndexName(QStringLiteral("R_IObjektNr"));

    PrintMarkedInvoices(*dm, hooks);

    // Four copies in all: two for invoice 1 and one each for 2 and 3. Invoices 1 and 2 use the
    // client's standard form 10001.
    EXPECT_EQ(printed, (QList<Printed>{{1, false, LayoutFilePath(10001)},
                                       {1, false, LayoutFilePath(10001)},
                                       {2, false, LayoutFilePath(10001)},
                                       {3, false, LayoutFilePath(10007)}}));
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 2);
    EXPECT_EQ(invoice(2, "R_Drucke").toInt(), 1)
        << "the template's 0 copies: the object's count, once where it has none";
    EXPECT_EQ(invoice(3, "R_Drucke").toInt(), 4) << "a booked invoice printed again";
    for (int id : {1, 2, 3})
        EXPECT_FALSE(invoice(id, "R_Selected").toBool()) << id;
    // One cancellable pause after each copy, four in all.
    EXPECT_EQ(pauses, (QList<std::pair<int, bool>>{{5, true}, {5, true}, {5, true}, {5, true}}));
    EXPECT_EQ(copies, (QStringList{QStringLiteral("Kopie 1 von 2 wird gedruckt"),
                                   QStringLiteral("Kopie 2 von 2 wird gedruckt"),
                                   QStringLiteral("Kopie 1 von 1 wird gedruckt"),
                                   QStringLiteral("Kopie 1 von 1 wird gedruckt")}));
    // The counter starts at 0 before the first invoice and ends at the number of invoices,
    // whatever their copies.
    EXPECT_EQ(counters.first(), QStringLiteral("0 von 3 Rechnungen gedruckt"));
    EXPECT_EQ(counters.last(), QStringLiteral("3 von 3 Rechnungen gedruckt"));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 3 Datensätze gedruckt.")});
}

TEST_F(InvoicePrintRun, CancellingInThePauseAfterTheFirstOfTwoCopiesKeepsTheInvoiceMarked) {
    addInvoice({.id = 1, .buchung = 1, .nr = QStringLiteral("RE-00001")});
    addInvoice(
        {.id = 2, .objekt = 600, .kunde = 200, .buchung = 1, .nr = QStringLiteral("RE-00002")});
    refreshAll();
    dm->TabRechKopf().setIndexName(QStringLiteral("R_IObjektNr"));
    // The first pause comes after invoice 1's first copy; cancelling there leaves its second copy
    // unprinted.
    cancelAfterPause = 1;
    PrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(printed.size(), 1);
    // The copy that went out is counted, yet the invoice stays marked because it did not get all
    // its copies.
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 1);
    EXPECT_TRUE(invoice(1, "R_Selected").toBool());
    EXPECT_TRUE(invoice(2, "R_Selected").toBool()) << "the run stopped";
    // Neither invoice counts as printed, and both are named as booked but not printed.
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 0 Datensätze gedruckt.\r") +
                          bookedNotPrinted(QStringLiteral("RE-00001, RE-00002"))});
}

// An invoice that asks for no copy is not printed: it is named, stays marked
// and is not counted; one printed copy reads in the singular.
TEST_F(InvoicePrintRun, AnInvoiceWithNoCopiesIsNamedLeftMarkedAndNotCounted) {
    {
        auto o = open(QStringLiteral("Objekte.DB"));
        ASSERT_TRUE(o->locate({QStringLiteral("O_Nr")}, {500}));
        o->edit();
        // Invoices of object 500 now ask for no copy, which here is invoice 1.
        o->field(QStringLiteral("O_KopienRG")).setValue(0);
        o->post();
    }
    addInvoice({.id = 1, .buchung = 1, .nr = QStringLiteral("RE2126-")});
    addInvoice(
        {.id = 2, .objekt = 600, .kunde = 200, .buchung = 1, .nr = QStringLiteral("RE2226-")});
    refreshAll();
    dm->TabRechKopf().setIndexName(QStringLiteral("R_IObjektNr"));

    PrintMarkedInvoices(*dm, hooks);

    // Only invoice 2 reaches the print hook, with the empty default layout.
    EXPECT_EQ(printed, (QList<Printed>{{2, false, defaultLayout()}}));
    EXPECT_TRUE(invoice(1, "R_Selected").toBool());
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 0);
    EXPECT_FALSE(invoice(2, "R_Selected").toBool());
    EXPECT_EQ(counters.first(), QStringLiteral("0 von 2 Rechnungen gedruckt"));
    // The skipped invoice is in the counter's total but not in its printed count.
    EXPECT_EQ(counters.last(), QStringLiteral("1 von 2 Rechnungen gedruckt"));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurde 1 Datensatz gedruckt.\rRechnung RE2126- hat 0 "
                                         "Exemplare und wurde nicht gedruckt.")});
}

// A copy that did not go out whole (a print cancelled while it printed) is
// not counted: the invoice stays marked, and the run ends there.
TEST_F(InvoicePrintRun, ACopyThatDidNotCompleteIsNotCountedAndEndsTheRun) {
    addInvoice({.id = 1, .buchung = 1, .nr = QStringLiteral("RE-00001")});
    addInvoice(
        {.id = 2, .objekt = 600, .kunde = 200, .buchung = 1, .nr = QStringLiteral("RE-00002")});
    refreshAll();
    dm->TabRechKopf().setIndexName(QStringLiteral("R_IObjektNr"));
    // The second call of the print hook is invoice 1's second copy, and it returns false.
    incompletePrint = 2;
    PrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 1) << "only the copy that went out";
    EXPECT_TRUE(invoice(1, "R_Selected").toBool());
    EXPECT_TRUE(invoice(2, "R_Selected").toBool()) << "the run ended";
    // The run stopped before invoice 2, so nothing is counted for it.
    EXPECT_EQ(invoice(2, "R_Drucke").toInt(), 0);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 0 Datensätze gedruckt.\r") +
                          bookedNotPrinted(QStringLiteral("RE-00001, RE-00002"))});

    // One invoice marked: the counter and the message read in the singular.
    RunInvoiceMarkCommand(*dm, TInvoiceMarkCommand::AllOff);
    // With every mark cleared, the new invoice 3 is the only marked one. The hook's counter is
    // already past 2, so its copy goes out.
    addInvoice({.id = 3, .objekt = 600, .buchung = 1, .nr = QStringLiteral("RE-00003")});
    refreshAll();
    // Counters and boxes are cleared so the checks below see this run only.
    counters.clear();
    presenter.boxes.clear();
    PrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(counters, (QStringList{QStringLiteral("0 von 1 Rechnung gedruckt"),
                                     QStringLiteral("1 von 1 Rechnung gedruckt")}));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurde 1 Datensatz gedruckt.")});
}

TEST_F(InvoicePrintRun, APrintErrorEndsTheRunAfterWhatWasPrinted) {
    addInvoice({.id = 1, .objekt = 600, .buchung = 1, .nr = QStringLiteral("RE-00001")});
    addInvoice(
        {.id = 2, .objekt = 600, .kunde = 200, .buchung = 1, .nr = QStringLiteral("RE-00002")});
    refreshAll();
    table::Table& head = dm->TabRechKopf();
    head.setIndexName(QStringLiteral("R_IDatumNr"));
    // Invoice 2 throws in the print hook; with the index by date, invoice 1 is printed before it.
    failingId = 2;
    // The DbError leaves the run, but what was printed before it stays counted and unmarked.
    EXPECT_THROW(PrintMarkedInvoices(*dm, hooks), DbError);
    EXPECT_FALSE(invoice(1, "R_Selected").toBool());
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 1);
    EXPECT_TRUE(invoice(2, "R_Selected").toBool());
    EXPECT_EQ(invoice(2, "R_Drucke").toInt(), 0);
    // The run sorts its own way; the caller's index must be back even after the throw.
    EXPECT_EQ(head.indexName(), QStringLiteral("R_IDatumNr"));
}

// The run says what it printed only once its output is complete: an output
// that cannot be written is the run's error, and nothing is said printed.
TEST_F(InvoicePrintRun, TheRunReportsWhatItPrintedOnlyAfterItsOutputIsComplete) {
    addInvoice({.id = 1, .objekt = 600, .buchung = 1, .nr = QStringLiteral("RE-00001")});
    refreshAll();
    QStringList order;
    // finishOutput is called once, when the output is complete, and no info box may have shown
    // before it.
    hooks.finishOutput = [&] {
        order.append(QStringLiteral("complete"));
        EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty()) << "nothing said before";
    };
    PrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(order, QStringList{QStringLiteral("complete")});
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurde 1 Datensatz gedruckt.")});

    presenter.boxes.clear();
    // Re-marks the invoice so the failing runs below have something to print.
    RunInvoiceMarkCommand(*dm, TInvoiceMarkCommand::AllOn);
    hooks.finishOutput = [] { throw DbError(QStringLiteral("nicht geschrieben")); };
    for (const bool test : {false, true}) {
        // One yes for a run that asks before it prints.
        presenter.answers = {true};
        if (test)
            EXPECT_THROW(TestPrintMarkedInvoices(*dm, hooks), DbError);
        else
            EXPECT_THROW(PrintMarkedInvoices(*dm, hooks), DbError);
        // A failed output leaves no info box, in either run.
        EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty()) << test;
        // Marks again so the next pass starts the same way.
        RunInvoiceMarkCommand(*dm, TInvoiceMarkCommand::AllOn);
    }
}

TEST_F(InvoicePrintRun, DruckenBooksThenPrintsAndTheTestPrintMasksAndBooksNothing) {
    // Invoices without .buchung and .nr are not booked yet.
    addInvoice({.id = 1, .objekt = 600});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200});
    refreshAll();
    // The first yes confirms the test print, whose question is checked below.
    presenter.answers = {true, false};
    TestPrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(presenter.texts(Kind::Question).first(),
              QStringLiteral("Probeausdruck:\r\rSie haben 2 Rechnungen gewählt.\rMöchten Sie "
                             "diese Rechnung(en) wirklich drucken?"));
    // The test print masks each copy and uses the default layout.
    EXPECT_EQ(printed, (QList<Printed>{{1, true, defaultLayout()}, {2, true, defaultLayout()}}));
    // Its pauses are not cancellable.
    EXPECT_EQ(pauses, (QList<std::pair<int, bool>>{{5, false}, {5, false}}));
    for (int id : {1, 2}) {
        EXPECT_FALSE(invoice(id, "R_Selected").toBool());
        // The test print leaves the unbooked number: '*' and the id in six digits, so id 2 reads
        // *000002.
        EXPECT_EQ(invoice(id, "R_Nr").toString(),
                  QStringLiteral("*%1").arg(id, 6, 10, QLatin1Char('0')));
        // No copy is counted for a test print.
        EXPECT_TRUE(invoice(id, "R_Drucke").isNull());
    }
    EXPECT_EQ(counter(), 1);

    printed.clear();
    // The test print unmarked both invoices, so this run finds nothing.
    PrintMarkedInvoices(*dm, hooks);
    EXPECT_TRUE(printed.isEmpty()) << "nothing marked";

    RunInvoiceMarkCommand(*dm, TInvoiceMarkCommand::AllOn);
    presenter.answers = {true, false};
    // Booking gives the final numbers, from RE-00001 on, before the print.
    BookAndPrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00001"));
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 1);
    EXPECT_FALSE(invoice(2, "R_Selected").toBool());
}

// "Drucken" books the marked invoices before it prints them. A print that
// ends silently (the PDF file dialog cancelled) ends the run, and the user
// is told which invoices are now booked but not printed, by their final
// numbers; they stay marked with nothing counted. One invoice reads in the
// singular.
TEST_F(InvoicePrintRun, APrintEndedSilentlyNamesTheInvoicesBookedButNotPrinted) {
    const struct {
        const char* name;
        int endAtPrint; // the print that ends silently
        QList<int> ids;
        QString info;
        QList<int> stillMarked;
    } cases[] = {
        {"at the first print",
         1,
         {1, 2},
         QStringLiteral("Es wurden 0 Datensätze gedruckt.\r") +
             bookedNotPrinted(QStringLiteral("RE-00001, RE-00002")),
         {1, 2}},
        {"after the first invoice",
         2,
         {1, 2},
         QStringLiteral("Es wurde 1 Datensatz gedruckt.\rDie Rechnung RE-00002 ist verbucht, aber "
                        "nicht gedruckt.\rSie bleibt markiert: drucken Sie sie bitte mit "
                        "\"Drucken\" erneut."),
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Every invoice header goes, so each case starts from an empty table. Deleting the
            // first row until isEmpty does not depend on where the cursor lands after a delete.
            auto heads = open(QStringLiteral("Rechkopf.DB"));
            while (!heads->isEmpty()) {
                heads->first();
                heads->deleteRecord();
            }
        }
        for (int id : c.ids)
            addInvoice({.id = id, .objekt = 600});
        refreshAll();
        dm->TabRechKopf().setIndexName(QStringLiteral("R_IObjektNr"));
        // Restarts numbering so each case books RE-00001 and RE-00002.
        setCompanyField(QStringLiteral("F_NextNrRg"), 1);
        int prints = 0;
        // Each case installs its own hook with a local counter, so each case counts its prints
        // from 1.
        hooks.printInvoice = [&](int, bool, const QString&) {
            if (++prints == c.endAtPrint)
                throw Abort{};
            return true;
        };
        presenter.boxes.clear();
        presenter.answers = {true, false};
        BookAndPrintMarkedInvoices(*dm, hooks);
        EXPECT_EQ(presenter.texts(Kind::Info), QStringList{c.info});
        for (int id : c.ids) {
            EXPECT_EQ(invoice(id, "R_Nr").toString(), QStringLiteral("RE-0000%1").arg(id));
            EXPECT_EQ(invoice(id, "R_Selected").toBool(), c.stillMarked.contains(id)) << id;
            // Unprinted invoices keep R_Drucke 0; printed ones have 1, since object 600 asks for
            // one copy.
            EXPECT_EQ(invoice(id, "R_Drucke").toInt(), c.stillMarked.contains(id) ? 0 : 1) << id;
        }
    }
}

// An invoice without address would go out to nobody: the run names it and
// goes on only when the user agrees; "Nein" books and prints nothing.
TEST_F(InvoicePrintRun, InvoicesWithoutAddressArePrintedOnlyAfterTheQuestion) {
    addInvoice({.id = 1, .objekt = 600});
    // An empty and a blank-only address both count as none; both are named in the question.
    addInvoice({.id = 2, .objekt = 600, .anschrift = QString()});
    addInvoice({.id = 3, .objekt = 600, .anschrift = QStringLiteral("   ")});
    refreshAll();
    const QString question = QStringLiteral("Diese Belege haben keine Anschrift: *000002, "
                                            "*000003.\rTrotzdem drucken?");
    // No to the address question: the run stops before booking.
    presenter.answers = {false};
    BookAndPrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("*000001")) << "nothing booked";

    // The test print asks its own question first, then the address question, which is answered no.
    presenter.answers = {true, false};
    TestPrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(presenter.texts(Kind::Question).last(), question);
    EXPECT_TRUE(printed.isEmpty());

    presenter.answers = {true, true, false};
    // Here the first yes answers the address question, so all three invoices print.
    BookAndPrintMarkedInvoices(*dm, hooks);
    EXPECT_EQ(printed.size(), 3);
    EXPECT_EQ(invoice(2, "R_Drucke").toInt(), 1);

    // One invoice is named alone.
    EXPECT_TRUE(MayPrintWithoutAddress({}));
    presenter.answers = {false};
    EXPECT_FALSE(MayPrintWithoutAddress({QStringLiteral("RE-00009")}));
    EXPECT_EQ(presenter.texts(Kind::Question).last(),
              QStringLiteral("Beleg RE-00009 hat keine Anschrift.\rTrotzdem drucken?"));
}

// An invoice whose print form was deleted since prints with the client's
// standard invoice form.
TEST_F(InvoicePrintRun, AnInvoiceWhoseFormWasDeletedPrintsWithTheStandardForm) {
    // 10003 is the only invoice form defined here, so it stands as the client's standard.
    addRow(QStringLiteral("QrFrmDef.DB"), {{QStringLiteral("QF_ID"), 10003},
                                           {QStringLiteral("Q_FormType"), 10000},
                                           {QStringLiteral("Q_Protect"), false}});
    addInvoice({.id = 1, .objekt = 600});
    auto h = open(QStringLiteral("Rechkopf.DB"));
    ASSERT_TRUE(h->locate({QStringLiteral("R_ID")}, {1}));
    const struct {
        int stored;
        int form;
    } cases[] = {{10003, 10003}, {10007, 10003}, {12001, 10003}, {0, 10003}};
    for (const auto& c : cases) {
        // The same record is edited for each case, and InvoicePrintForm reads the stored number
        // from the cursor h.
        h->edit();
        h->field(QStringLiteral("R_PrintFormNo")).setValue(c.stored);
        h->post();
        EXPECT_EQ(InvoicePrintForm(*h), c.form) << c.stored;
    }
}

} // namespace
