/*
 * Tests that a booked invoice or credit note, while a second workstation holds its record, is
 * refused by every action on this workstation that would edit, print, re-date, delete, mark or
 * hand it over, and that the refusal names that workstation. SetUp adds invoice 1 with one line
 * and books the marked invoices and credit notes. expectRefused then takes the hold once and runs
 * each door in turn. After each door it checks that the bookings are unchanged and marks the paper
 * again from the holding workstation.
 */
#include "commercial/creditnotefixture.h"
#include "commercial/documents/documentlists.h"
#include "commercial/invoicing/creditnotes.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoicebulkedit.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoiceprintrun.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "platform/table/recordhold.h"

#include <algorithm>
#include <functional>

namespace {

using namespace creditnotetest;

// One action to try: a label for the trace, the action itself, and the text expected right before
// kHeldAtBuero2 in its refusal.
struct Door {
    const char* name;
    std::function<void()> run;
    QString refusal; // what stands before the words that name workstation 2
};

// Workstation 2 ("BUERO2") has the paper in its editor (it holds the
// paper's head). Every door of this workstation that would change, book
// again or print the paper is refused naming workstation 2, and the paper
// and its bookings stay as they are.
class HeldPapers : public CreditNotes {
protected:
    void SetUp() override {
        CreditNotes::SetUp();
        // Invoice 1 at object 600 of customer 200, apart from the credit note's.
        addInvoice({.id = 1, .objekt = 600, .kunde = 200});
        addLine(1, 1, 100);
        // Reloads the tables after the invoice is added, so the booking run below sees invoice 1
        // and its line.
        refreshAll();
        presenter.answers = {true, false};
        // The invoices are booked before the credit notes, so every door below meets papers that
        // are already booked.
        ASSERT_TRUE(BookMarkedInvoices(*dm, {}));
        BookMarkedGutschriften(heads(), {});
        refreshAll();
    }
    // Runs each door on the paper held at workstation 2; check looks at the
    // paper and its bookings afterwards.
    void expectRefused(const QString& headFile, const QList<Door>& doors,
                       const std::function<void()>& check) {
        SecondWorkstation second;
        const auto paper = second.paper(headFile, 1);
        // Taken once before the loop, so every door runs while workstation 2 holds the paper.
        const table::RecordHold editorAtSecond(*paper);
        for (const Door& door : doors) {
            SCOPED_TRACE(door.name);
            // Boxes and answers are reset per door, so the collected texts come only from this
            // door and each door gets the same answers.
            presenter.boxes.clear();
            presenter.answers = {true, false};
            QStringList texts;
            // A door may refuse by throwing DbError or by showing a message box, so both are
            // gathered into texts.
            try {
                door.run();
            } catch (const DbError& e) {
                texts.append(e.message());
            }
            for (const auto& box : presenter.boxes)
                texts.append(box.text);
            // For a door whose refusal is empty, such as the credit note's Löschen, only the
            // workstation text itself has to appear.
            const QString refused = door.refusal + kHeldAtBuero2;
            // contains over any text, so other messages may show as well; on failure every text
            // collected is printed.
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
                return t.contains(refused);
            })) << texts.join(u" | ").toStdString();
            refreshAll();
            check();
            // Marked again for the next door, at workstation 2, which may.
            paper->edit();
            paper->field(QStringLiteral("R_Selected")).setValue(true);
            paper->post();
            // Reloads so this workstation sees the restored mark before the next door reads the
            // marked papers.
            refreshAll();
        }
    }
};

TEST_F(HeldPapers, EveryDoorOfABookedInvoiceHeldElsewhereIsRefusedNamingThatWorkstation) {
    table::Table& head = dm->TabRechKopf();
    QList<int> printed;
    TInvoiceRunHooks hooks;
    // Records every invoice the print run would hand to the printer; the list must stay empty.
    hooks.printInvoice = [&](int id, bool, const QString&) {
        printed.append(id);
        return true;
    };
    // Set only if the editor's body runs, which a refused edit must prevent.
    bool edited = false;
    const QList<Door> doors = {
        {"Editor",
         [&] {
             ASSERT_TRUE(LocateInvoice(head, 1));
             EditWithInvoiceEffects(head, [&] { edited = true; });
         },
         QStringLiteral("Die Rechnung RE-00001 kann jetzt nicht bearbeitet werden.\r")},
        {"Drucken", [&] { PrintMarkedInvoices(*dm, hooks); },
         QStringLiteral("Die Rechnung RE-00001 kann jetzt nicht gedruckt werden.\r")},
        {"Testdruck", [&] { TestPrintMarkedInvoices(*dm, hooks); },
         QStringLiteral("Die Rechnung RE-00001 kann jetzt nicht gedruckt werden.\r")},
        {"Rg-Datum", [&] { SetMarkedInvoicesDate(*dm, QDate(2026, 5, 4)); },
         QStringLiteral("Die Rechnung RE-00001 konnte nicht geändert werden.\r")},
        {"Löschen", [&] { DeleteMarkedInvoices(*dm); },
         QStringLiteral("Die Rechnung RE-00001 konnte nicht gelöscht werden.\r")},
        {"OP-Überg.", [&] { TransferBookedInvoicesUpTo(*dm, QDate(2026, 12, 31)); },
         QStringLiteral("Rechnung RE-00001 kann nicht an OP übergeben werden!\r")},
        {"OP-Übergabe im Kontextmenü",
         [&] {
             ASSERT_TRUE(LocateInvoice(head, 1));
             TransferCurrentInvoice(*dm);
         },
         QStringLiteral("Die Rechnung RE-00001 kann jetzt nicht an OP übergeben werden.\r")},
    };
    // These are the values the booking in SetUp left; each door is checked against them, including
    // number, print date and a print count of 0.
    expectRefused(QStringLiteral("Rechkopf.DB"), doors, [&] {
        EXPECT_DOUBLE_EQ(customer(200, "K_UmsGesamt").toDouble(), 119);
        EXPECT_DOUBLE_EQ(customer(200, "K_Rechoffen").toDouble(), 119);
        EXPECT_DOUBLE_EQ(monthTurnover("KUmsatz.DB", "U_Kunde", 200, kMarch), 100);
        EXPECT_DOUBLE_EQ(objectRevenue(6, kMarch), 100);
        EXPECT_EQ(invoice(1, "R_Nr").toString(), QStringLiteral("RE-00001"));
        EXPECT_EQ(invoice(1, "R_DatumDruck").toDate(), kMarch);
        EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 0);
    });
    EXPECT_FALSE(edited);
    EXPECT_TRUE(printed.isEmpty());
    // No open item exists afterwards, so neither of the two transfer doors got as far as writing
    // one.
    EXPECT_EQ(open(QStringLiteral("OpKopf.DB"))->recordCount(), 0);
}

// The closing message of a print names an invoice held elsewhere once, with
// that reason; it is not also said to be booked and not printed, which would
// ask for a print again at once.
TEST_F(HeldPapers, PrintNamesAnInvoiceHeldElsewhereOnlyAsHeld) {
    TInvoiceRunHooks hooks;
    hooks.printInvoice = [](int, bool, const QString&) { return true; };
    SecondWorkstation second;
    const auto paper = second.paper(QStringLiteral("Rechkopf.DB"), 1);
    // The hold is taken before printing, so the run meets invoice 1 as held.
    const table::RecordHold editorAtSecond(*paper);
    presenter.boxes.clear();
    PrintMarkedInvoices(*dm, hooks);
    QStringList texts;
    for (const auto& box : presenter.boxes)
        texts.append(box.text);
    const QString all = texts.join(u" | ");
    EXPECT_TRUE(all.contains(QStringLiteral("Die Rechnung RE-00001 kann jetzt nicht gedruckt "
                                            "werden.\r") +
                             kHeldAtBuero2))
        << all.toStdString();
    // Guards against the invoice also being reported as booked but not printed.
    EXPECT_FALSE(all.contains(QStringLiteral("verbucht, aber nicht gedruckt")))
        << all.toStdString();
    refreshAll();
    // The refused invoice keeps its mark, so a later print run still picks it up.
    EXPECT_TRUE(invoice(1, "R_Selected").toBool());
}

// Marking a booked paper asks whether it shall be marked all the same: one
// that another workstation holds is refused before that question.
TEST_F(HeldPapers, MarkingAPaperHeldElsewhereIsRefusedBeforeTheQuestion) {
    // One case per kind of paper; each pairs its head file with the marking call and its refusal
    // text.
    const struct {
        const char* headFile;
        std::function<void()> mark;
        QString refusal;
    } papers[] = {
        {"Rechkopf.DB",
         [&] {
             ASSERT_TRUE(LocateInvoice(dm->TabRechKopf(), 1));
             SetInvoiceMark(dm->TabRechKopf(), true);
         },
         QStringLiteral("Die Rechnung RE-00001 kann jetzt nicht markiert werden.\r")},
        {"GSkopf.DB",
         [&] {
             at(1);
             SetGutschriftMark(heads(), true);
         },
         QStringLiteral("Die Gutschrift GS-1 kann jetzt nicht markiert werden.\r")},
    };
    for (const auto& p : papers) {
        SCOPED_TRACE(p.headFile);
        SecondWorkstation second;
        const auto paper = second.paper(QString::fromLatin1(p.headFile), 1);
        // Workstation 2 clears the mark before it takes the hold, so the call below tries to set a
        // mark that is really off.
        paper->edit();
        paper->field(QStringLiteral("R_Selected")).setValue(false);
        paper->post();
        const table::RecordHold editorAtSecond(*paper);
        refreshAll();
        presenter.boxes.clear();
        // The queued answer is yes, so if the question came first the mark would go through; the
        // refusal must come earlier.
        presenter.answers = {true};
        try {
            p.mark();
            // Reached only if marking returned without throwing.
            ADD_FAILURE() << "marked while held elsewhere";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QString(p.refusal + kHeldAtBuero2));
        }
        // No question was shown at all, so the refusal came before it.
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty())
            << presenter.texts(Kind::Question).join(u" | ").toStdString();
    }
}

TEST_F(HeldPapers, EveryDoorOfABookedCreditNoteHeldElsewhereIsRefusedNamingThatWorkstation) {
    QList<int> printed;
    bool edited = false;
    const QList<Door> doors = {
        {"Editor",
         [&] {
             at(1);
             EditWithGutschriftEffects(heads(), [&] { edited = true; });
         },
         QStringLiteral("Die Gutschrift GS-1 kann jetzt nicht bearbeitet werden.\r")},
        {"Drucken",
         [&] {
             // The credit-note print refuses with its general print-failure text followed by the
             // workstation text.
             PrintMarkedDocuments(
                 heads(), [&](int id, int) { printed.append(id); }, ShowPrintFailure);
         },
         QStringLiteral("Beim Drucken ist ein Fehler aufgetreten!\r")},
        {"Löschen", [&] { DeleteMarkedGutschriften(heads()); }, QString()},
    };
    expectRefused(QStringLiteral("GSkopf.DB"), doors, [&] {
        // The credit note's effects and booking state stay booked, and its print count stays 0.
        EXPECT_EQ(effects(), kBooked);
        EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
        EXPECT_EQ(note(1, "R_Drucke").toInt(), 0);
    });
    EXPECT_FALSE(edited);
    EXPECT_TRUE(printed.isEmpty());
}

} // namespace
