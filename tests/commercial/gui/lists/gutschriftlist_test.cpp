// The credit-note list through its window: the booking print, the test
// print, the marking rules and the refusals of "&Ablage"; the booking itself
// is tested without a window.
#include "commercial/creditnotefixture.h"
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/gutschriftlist.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/invoicing/creditnotes.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/gui/rightsgate.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "masterdata/dialogs/tf_raperiod.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"
#include "support/pdffileanswers.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using creditnotetest::CreditNotes;
using invoiceruntest::Kind;

// Lets a test run with a user who holds only `mask` on right 25. The rights text below names it
// „Gutschriften“. The previous user is restored on destruction.
class RightsOf25 {
public:
    explicit RightsOf25(int mask) : m_saved(CurrentUser) {
        CurrentUser = TUserRec();
        CurrentUser.rights.set(25, mask);
    }
    ~RightsOf25() { CurrentUser = m_saved; }

private:
    TUserRec m_saved;
};

// Fixture for the credit-note list window, built on the CreditNotes data fixture. Report output is
// recorded instead of printed.
class GutschriftList : public CreditNotes {
protected:
    void SetUp() override {
        CreditNotes::SetUp();
        // Every report that goes out is recorded by its class name and preview flag. The previous
        // output is kept and put back in TearDown.
        m_previousOutput = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            titles.append(rep.def().className);
            previews.append(preview);
        });
        // Printing is set up only after the recording output is in place.
        InitPrinting();
        dm->TabPosArt().open();
    }
    void TearDown() override {
        // The window is destroyed before TabPosArt is closed and the report output restored.
        form.reset();
        dm->TabPosArt().close();
        SetReportOutput(m_previousOutput);
        CreditNotes::TearDown();
    }
    // Sets the rights, calls refreshAll, then builds and shows a new list window.
    TF_DocList& openList(int rights = rbAllRights) {
        user.emplace(rights);
        refreshAll();
        form = std::make_unique<TF_DocList>(GutschriftListDeclaration());
        form->show();
        return *form;
    }
    void click(const char* name) { form->button(QString::fromLatin1(name))->click(); }

    std::optional<RightsOf25> user;
    std::unique_ptr<TF_DocList> form;
    QStringList titles;
    QList<bool> previews;

private:
    ReportOutput m_previousOutput;
};

// Note 1 comes from the base fixture. This test adds note 2 for customer 200.
TEST_F(GutschriftList, PrintingBooksPrintsOnceAndUnmarksWithoutACountMessage) {
    addNote({.id = 2, .kunde = 200});
    openList();
    // The first answer confirms the print question for both notes.
    presenter.answers = {true, false};
    click("btnDrucken");
    EXPECT_EQ(presenter.texts(Kind::Question).first(),
              u"Sie haben 2 Gutschrift(en) gewählt.\rMöchten Sie diese Gutschrift(en) wirklich "
              u"drucken?"_s);
    for (int id : {1, 2}) {
        EXPECT_EQ(note(id, "R_Buchung").toInt(), kGutschriftBooked) << id;
        EXPECT_EQ(note(id, "R_Drucke").toInt(), 1) << id;
        EXPECT_FALSE(note(id, "R_Selected").toBool()) << id;
    }
    // Both notes are booked once; `effects()` must equal the fixture's booked state.
    EXPECT_EQ(effects(), kBooked);
    // Customer 200 is the customer of note 2. Booking the credit note leaves a negative total
    // turnover.
    EXPECT_DOUBLE_EQ(customer(200, "K_UmsGesamt").toDouble(), -116);
    // Two outputs, one per note, and neither is a preview.
    EXPECT_EQ(previews, (QList<bool>{false, false}));
    for (const QString& info : presenter.texts(Kind::Info))
        EXPECT_FALSE(info.startsWith(u"Es wurden"_s)) << info.toStdString();
    EXPECT_FALSE(form->head().markMode());

    // A reprint, marked after the question, books nothing again.
    presenter.answers = {true, true, false};
    click("btnWaehlen");
    QTest::keyClick(&form->headGrid(), Qt::Key_J);
    click("btnDrucken");
    EXPECT_EQ(effects(), kBooked);
    EXPECT_EQ(note(1, "R_Drucke").toInt() + note(2, "R_Drucke").toInt(), 3);
}

// "Drucken" books the marked notes before it prints them. When the print
// goes into a PDF file and the user cancels the file dialog, he is told
// which notes are booked but not printed; the run unmarks them as it
// unmarks every note, and once marked again they print without being booked
// again.
TEST_F(GutschriftList, ACancelledPdfFileDialogNamesTheNotesBookedButNotPrinted) {
    addNote({.id = 2, .kunde = 200});
    SetReportOutput(nullptr); // the engine's own print
    // Answers the PDF file dialog. With no answer set yet, the first run's dialog is cancelled.
    printtest::PdfFileAnswers pdf;
    openList();
    presenter.answers = {true, false};
    click("btnDrucken");
    EXPECT_EQ(pdf.asked.size(), 1) << "asked once for the run";
    QStringList numbers;
    for (int id : {1, 2}) {
        EXPECT_EQ(note(id, "R_Buchung").toInt(), kGutschriftBooked) << id;
        // Nothing went out, so the print counts stay 0 although both notes are booked.
        EXPECT_EQ(note(id, "R_Drucke").toInt(), 0) << id;
        EXPECT_FALSE(note(id, "R_Selected").toBool()) << id;
        numbers << note(id, "R_Nr").toString();
    }
    // The message names the notes by number, in id order, joined by ", ".
    EXPECT_EQ(presenter.texts(Kind::Info).last(),
              u"Die Gutschriften "_s + numbers.join(u", "_s) +
                  u" sind verbucht, aber nicht gedruckt.\rMarkieren Sie sie und drucken Sie sie "
                  u"bitte mit \"Drucken\" erneut."_s);
    EXPECT_EQ(effects(), kBooked);

    QTemporaryDir dir;
    pdf.answer = dir.filePath(u"gutschriften.pdf"_s);
    pdf.asked.clear();
    presenter.boxes.clear();
    // Two yeses for the booked notes' mark questions, then a yes to the print question.
    presenter.answers = {true, true, true, false};
    click("btnWaehlen");
    // Both notes marked again, each after "Trotzdem markieren?".
    QTest::keyClick(&form->headGrid(), Qt::Key_Up);
    QTest::keyClick(&form->headGrid(), Qt::Key_J);
    QTest::keyClick(&form->headGrid(), Qt::Key_J);
    ASSERT_TRUE(note(1, "R_Selected").toBool() && note(2, "R_Selected").toBool());
    click("btnDrucken");
    EXPECT_EQ(pdf.asked.size(), 1);
    // This time the dialog gets a path, and the PDF file is written with content.
    EXPECT_TRUE(QFileInfo(pdf.answer).size() > 0);
    for (int id : {1, 2}) {
        EXPECT_EQ(note(id, "R_Drucke").toInt(), 1) << id;
        EXPECT_FALSE(note(id, "R_Selected").toBool()) << id;
    }
    // Reprinting does not book the notes a second time.
    EXPECT_EQ(effects(), kBooked) << "nothing booked twice";
    for (const QString& info : presenter.texts(Kind::Info))
        EXPECT_FALSE(info.contains(u"nicht gedruckt"_s)) << info.toStdString();
}

TEST_F(GutschriftList, PrintingWithNothingMarkedTellsAndStaysInMarkMode) {
    // All marks are removed, so the print finds nothing to print.
    UnmarkAllGutschriften(heads());
    openList();
    click("btnDrucken");
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Es sind keine Sätze markiert!"_s});
    // Unlike the offer list's delete, printing with nothing marked leaves mark mode on.
    EXPECT_TRUE(form->head().markMode());
    EXPECT_EQ(note(1, "R_Buchung").toInt(), 0);
}

TEST_F(GutschriftList, ATestPrintBooksNothingAndKeepsTheCounter) {
    openList();
    presenter.answers = {true};
    click("btnTestdruck");
    // Only the start of the test-print question is checked.
    EXPECT_TRUE(presenter.texts(Kind::Question).first().startsWith(u"Probeausdruck:\r\r"_s));
    EXPECT_EQ(previews, QList<bool>{false});
    EXPECT_EQ(note(1, "R_Buchung").toInt(), 0);
    EXPECT_EQ(note(1, "R_Drucke").toInt(), 0);
    EXPECT_FALSE(note(1, "R_Selected").toBool());
    // A default Effects means no booking effect of any kind.
    EXPECT_EQ(effects(), CreditNotes::Effects{});
    EXPECT_EQ(presenter.texts(Kind::Info).last(), u"Es wurde 1 Datensatz gedruckt."_s);
}

TEST_F(GutschriftList, ATestPrintThatDidNotGoOutKeepsTheMarkAndIsNotCounted) {
    addNote({.id = 2, .kunde = 200});
    // Every output throws ReportPrintCancelled, as if the print did not go out.
    SetReportOutput([this](report::Report&, bool preview, QWidget*) {
        previews.append(preview);
        throw ReportPrintCancelled{};
    });
    openList();
    presenter.answers = {true};
    click("btnTestdruck");
    // Only one output was tried, so the run stopped after the first note.
    EXPECT_EQ(previews, QList<bool>{false}) << "the run ends at the first note";
    // No note counts as printed, so both keep their marks.
    for (int id : {1, 2})
        EXPECT_TRUE(note(id, "R_Selected").toBool()) << id;
    EXPECT_EQ(presenter.texts(Kind::Info).last(), u"Es wurden 0 Datensätze gedruckt."_s);
}

TEST_F(GutschriftList, MarkingRefusesNotesInTheAccountingAndAsksForBookedOnes) {
    UnmarkAllGutschriften(heads());
    // Note 2 is booked and already in the accounting; note 3 is booked only and lies in object
    // 600.
    addNote({.id = 2, .marked = false, .buchung = kGutschriftInFibu | kGutschriftBooked});
    addNote({.id = 3, .objekt = 600, .marked = false, .buchung = kGutschriftBooked});
    openList();
    click("btnWaehlen");
    widgets::DataGrid& g = form->headGrid();
    // Sorted by object: 1 and 2 (object 500), then 3.
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Up);
    // toggleMark acts on the head table's current record, so each note is located first.
    ASSERT_TRUE(heads().locate({u"R_ID"_s}, {1}));
    // Note 1 is not booked and is marked without a question.
    form->head().toggleMark();
    ASSERT_TRUE(heads().locate({u"R_ID"_s}, {2}));
    // Note 2 is refused with an error and never reaches a question.
    form->head().toggleMark();
    EXPECT_TRUE(presenter.texts(Kind::Error)
                    .first()
                    .startsWith(u"Diese Rechnung wurde bereits an die Fibu übergeben!"_s));
    // No to note 3's question, so it stays unmarked.
    presenter.answers = {false};
    ASSERT_TRUE(heads().locate({u"R_ID"_s}, {3}));
    form->head().toggleMark();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Diese Gutschrift wurde bereits abgeschlossen!\rTrotzdem markieren?"_s});
    EXPECT_TRUE(note(1, "R_Selected").toBool());
    EXPECT_FALSE(note(2, "R_Selected").toBool());
    EXPECT_FALSE(note(3, "R_Selected").toBool());
}

// "Editor" on a booked note asks to edit it, and No leaves it booked.
TEST_F(GutschriftList, TheEditorAsksToEditABookedNote) {
    // Books note 1, which the fixture leaves marked.
    BookMarkedGutschriften(heads(), {});
    openList();
    presenter.answers = {false};
    click("btnEditor");
    EXPECT_EQ(
        presenter.texts(Kind::Question),
        QStringList{u"Diese Gutschrift wurde bereits abgeschlossen!\rTrotzdem bearbeiten?"_s});
    // Answering no leaves the booking effects as they were.
    EXPECT_EQ(effects(), kBooked);
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
}

TEST_F(GutschriftList, ArchivingRefusesANoteNotPrintedYet) {
    openList();
    // Yes to the move question; note 1 is unprinted and is refused afterwards.
    presenter.answers = {true};
    click("btnAblage");
    EXPECT_EQ(
        presenter.texts(Kind::Question),
        QStringList{u"Möchten Sie die markierte Gutschrift in die Datenablage überstellen?"_s});
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Die gewählte Gutschrift wurde noch nicht gedruckt!"_s});
    // The refused note loses its mark and stays unbooked.
    EXPECT_FALSE(note(1, "R_Selected").toBool());
    EXPECT_EQ(note(1, "R_Buchung").toInt(), 0);
}

// "Ablage" marks the note and opens "Daten auslagern"; the journal row is
// the move's: a window closed with "Abbrechen" leaves none, and the note
// that stays loses its mark.
TEST_F(GutschriftList, ArchivingCancelledInTheMoveWindowWritesNoJournalRow) {
    BookMarkedGutschriften(heads(), {});
    UnmarkAllGutschriften(heads());
    openList();
    int opened = 0;
    // Replaces the move window. It counts its openings and checks, at that moment, that note 1 is
    // marked and the journal is still empty.
    SetArchiveDocumentsOpener([&](const ArchiveTables& tables) {
        ++opened;
        EXPECT_EQ(tables.sourceHead, ArchiveTablesOf(ArchiveFamily::CreditNotes).sourceHead);
        EXPECT_TRUE(note(1, "R_Selected").toBool());
        EXPECT_EQ(open(u"raliste.db"_s)->recordCount(), 0);
    });
    // The default opener is restored even if an assertion ends the test early.
    const auto restore = qScopeGuard([] { SetArchiveDocumentsOpener({}); });
    presenter.answers = {true};
    click("btnAblage");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    // Closing without a move leaves the journal empty.
    EXPECT_EQ(open(u"raliste.db"_s)->recordCount(), 0);
    EXPECT_FALSE(note(1, "R_Selected").toBool());
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
}

TEST_F(GutschriftList, ArchivingMovesTheNoteWithItsJournalRow) {
    BookMarkedGutschriften(heads(), {});
    UnmarkAllGutschriften(heads());
    openList();
    // This opener moves the marked documents at once on a connection of its own.
    SetArchiveDocumentsOpener([](const ArchiveTables& tables) {
        ArchiveConnection connection;
        MoveSelectedDocuments(connection, tables);
    });
    const auto restore = qScopeGuard([] { SetArchiveDocumentsOpener({}); });
    presenter.answers = {true};
    click("btnAblage");
    // The note leaves the credit-note heads, and one journal row is written for it.
    EXPECT_FALSE(exists(u"GSkopf.DB"_s, u"R_ID"_s, 1));
    auto journal = open(u"raliste.db"_s);
    ASSERT_EQ(journal->recordCount(), 1);
    journal->first();
    EXPECT_EQ(journal->field(u"R_Nr"_s).asString(), u"GS-1"_s);
    EXPECT_EQ(journal->field(u"R_Satzart"_s).asInteger(), 2);
}

// "RA-Liste" marks the journal's rows of its period for the print: a user
// without the journal's right ("exportieren") sees it greyed with the right
// named, and reaching it anyway is refused before the period is asked; with
// the right the period comes.
TEST_F(GutschriftList, TheRaListeRefusesBeforeItsPeriodWithoutTheRight) {
    // A journal row dated today, the kind of row the RA-Liste marks.
    addRow(u"raliste.db"_s, {{u"R_ID"_s, 1},
                             {u"R_Nr"_s, u"GS-1"_s},
                             {u"R_Satzart"_s, 2},
                             {u"R_DatumDruck"_s, QDate::currentDate()}});
    // The refusal contains \r line breaks; the tooltip shows the same text with \n.
    const QString refusal = u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 25 "
                            u"„Gutschriften“, Recht „exportieren“"_s;
    // First every right but export, then only view and export.
    for (const int rights : {rbAllRights & ~rbExport, rbView | rbExport}) {
        SCOPED_TRACE(rights);
        presenter.boxes.clear();
        openList(rights);
        const bool may = (rights & rbExport) != 0;
        QPushButton* button = form->button(u"btnRaListe"_s);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->isEnabled(), may);
        if (!may) {
            EXPECT_EQ(button->toolTip(), QString(refusal).replace(u'\r', u'\n'));
        }
        int asked = 0;
        // QPointer becomes null once the timer is gone, and deleting null does nothing. So the
        // cleanup works whether or not the period window came.
        const QPointer<QTimer> waiter =
            rgedittest::WhenModal<TF_RaPeriod>([&asked](TF_RaPeriod& period) {
                ++asked;
                period.reject();
            });
        // The entry is reached through the rights gate, which bypasses the greyed button.
        const auto entries = RightsGate::of(*form).entries();
        const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                        [](const auto& e) { return e.name == u"RA-Liste"_s; });
        ASSERT_NE(entry, entries.cend());
        entry->reach();
        // The period window is asked for only when the right is present.
        EXPECT_EQ(asked, may ? 1 : 0);
        // Without the right the refusal comes as an info message; with it, no message comes.
        EXPECT_EQ(presenter.texts(Kind::Info), may ? QStringList() : QStringList{refusal});
        delete waiter.data();
        form.reset();
    }
}

TEST_F(GutschriftList, BruttoGivesWayToWahlWhileMarkingAndRowsShowTheirState) {
    // Notes 2 to 4 get other objects, so the object sort puts them in rows 1 to 3.
    addNote({.id = 2, .objekt = 600, .buchung = kGutschriftBooked | kGutschriftJournalled});
    addNote({.id = 3, .objekt = 700, .buchung = kGutschriftBooked});
    // In an editor, its bookings taken back: the booked note it is.
    addNote({.id = 4, .objekt = 800, .buchung = kPaperTakenBackBit});
    openList();
    // The mark mode lasts for the program run.
    form->head().setMarkMode(false);
    widgets::DataGrid& g = form->headGrid();
    const int brutto = g.gridModel().columnOf(u"R_Brutto"_s);
    const int mark = g.gridModel().columnOf(u"R_Selected"_s);
    EXPECT_FALSE(g.isColumnHidden(brutto));
    EXPECT_TRUE(g.isColumnHidden(mark));
    click("btnWaehlen");
    EXPECT_TRUE(g.isColumnHidden(brutto));
    EXPECT_FALSE(g.isColumnHidden(mark));
    // Reads the background brush of column 0 of a row.
    auto colour = [&](int row) {
        return g.gridModel().data(g.gridModel().index(row, 0), Qt::BackgroundRole).value<QBrush>();
    };
    // Sorted by object number: 500, 600, 700, 800.
    EXPECT_EQ(colour(0).style(), Qt::NoBrush);
    EXPECT_EQ(colour(1).color(), QColor(0x88, 0x88, 0x88));
    // The booked note and the note whose bookings were taken back share one colour.
    EXPECT_EQ(colour(2).color(), QColor(0x7C, 0x76, 0xFC));
    EXPECT_EQ(colour(3).color(), QColor(0x7C, 0x76, 0xFC));
}

} // namespace
