/*
 * Checks how credit notes are booked into turnover and stock, taken back around an edit, deleted,
 * and moved into the archive together with their journal rows, starting from the CreditNotes
 * fixture's note 1 and whatever notes a test adds. Each test calls the list functions on the head
 * table heads() and reads the outcome back through effects(), note() and the invoice-run helpers
 * such as customer(), monthTurnover() and objectRevenue(). Failures arrive either through a
 * callback that collects texts or as a thrown DbError. HeldElsewhere and LockedElsewhere hold a
 * record or a table at another workstation until their block ends. CreditNoteJournal adds readers
 * for raliste.db and the archive so that the move and delete tests can compare journal rows as
 * text.
 */
#include "commercial/creditnotefixture.h"
#include "commercial/documents/documentlists.h"
#include "commercial/invoicing/creditnotes.h"
#include "commercial/invoicing/raliste.h"
#include "core/data/datamodule.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/documentmove.h"

#include <optional>

namespace {

using namespace invoiceruntest;
using creditnotetest::CreditNotes;
using creditnotetest::kVom;

TEST_F(CreditNotes, BookingPutsTheNegativeAmountsAtTheCreditedInvoicesDate) {
    QStringList failures;
    // The return value is the number of notes booked; the callback collects one text per failed
    // note.
    EXPECT_EQ(BookMarkedGutschriften(heads(), [&](const QString& t) { failures << t; }), 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(effects(), kBooked);
    // R_Buchung records the booking, while the print count R_Drucke stays 0.
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
    EXPECT_EQ(note(1, "R_Drucke").toInt(), 0);
    // Nothing lands in the month the note was written.
    EXPECT_DOUBLE_EQ(objectRevenue(5, QDate(2026, 4, 2)), 0);
}

TEST_F(CreditNotes, TheLinesShownFollowTheCurrentNoteAfterBookingAndUnmarking) {
    addNote({.id = 2});
    addGsLine(21, 2, 100, 0, 0, 1, 8400);
    refreshAll();
    // Walks the line table from first to end; the isEmpty check also ends the loop when there are
    // no lines.
    auto shownRefs = [&] {
        QList<int> refs;
        table::Table& lines = dm->TabGsSatz();
        for (lines.first(); !lines.eof() && !lines.isEmpty(); lines.next())
            refs.append(lines.field(QStringLiteral("S_Ref")).asInteger());
        return refs;
    };
    // The current head must be id and every shown line must reference it; the list must not be
    // empty, so a missing detail does not pass.
    const auto expectFollowing = [&](int id) {
        EXPECT_EQ(heads().field(QStringLiteral("R_ID")).asInteger(), id);
        const QList<int> refs = shownRefs();
        EXPECT_FALSE(refs.isEmpty());
        for (int ref : refs)
            EXPECT_EQ(ref, id);
    };
    at(1);
    expectFollowing(1);
    // Booking both notes returns 2 and leaves note 2 current, with the lines following it.
    EXPECT_EQ(BookMarkedGutschriften(heads(), {}), 2);
    expectFollowing(2);
    at(1);
    // After unmarking, note 2 is current again even though at(1) had moved to note 1, and no ids
    // remain marked.
    UnmarkAllGutschriften(heads());
    expectFollowing(2);
    EXPECT_EQ(MarkedDocumentIds(heads()), QList<int>{});
}

TEST_F(CreditNotes, ABookedNoteIsNotBookedAgain) {
    BookMarkedGutschriften(heads(), {});
    at(1);
    // Marking the booked note again does not book it twice: the count is 0 and the effects are
    // unchanged.
    WriteDocumentMark(heads(), true);
    EXPECT_EQ(BookMarkedGutschriften(heads(), {}), 0);
    EXPECT_EQ(effects(), kBooked);
}

TEST_F(CreditNotes, AnUnbookedNoteHasNoEffectsToBookOrTakeBack) {
    at(1);
    // Booking and then undoing the effects of an unbooked note leaves no effects at all.
    BookGutschriftEffects(heads(), TGutschriftEffects::Book);
    BookGutschriftEffects(heads(), TGutschriftEffects::Undo);
    EXPECT_EQ(effects(), Effects{});
}

TEST_F(CreditNotes, AFailureLeavesThatNoteUnbookedUnmarkedAndTheOthersBooked) {
    addCustomer(3, 300);
    for (int id = 2; id <= 5; ++id) {
        // Notes 2 to 5 are added, and only note 3 belongs to customer 300, whose record is held
        // elsewhere during the booking.
        addNote({.id = id, .kunde = id == 3 ? 300 : 100});
        addGsLine(id * 10 + 1, id, 100, 0, 0, 1, 8400);
    }
    refreshAll();
    QStringList failures;
    {
        datatest::HeldElsewhere held(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr"), 300);
        // Four of the five notes book: 1, 2, 4 and 5.
        EXPECT_EQ(BookMarkedGutschriften(heads(), [&](const QString& t) { failures << t; }), 4);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(
        QStringLiteral("Beim Drucken der Rechnung GS-3 ist ein Fehler aufgetreten!\r")))
        << failures[0].toStdString();
    EXPECT_EQ(note(3, "R_Buchung").toInt(), 0);
    EXPECT_FALSE(note(3, "R_Selected").toBool());
    EXPECT_DOUBLE_EQ(monthTurnover("KUmsatz.DB", "U_Kunde", 300, kVom), 0);
    // Customer 300's total is never written, so it may be null or 0.
    EXPECT_TRUE(customer(300, "K_UmsGesamt").isNull() ||
                customer(300, "K_UmsGesamt").toDouble() == 0);
    for (int id : {1, 2, 4, 5}) {
        EXPECT_EQ(note(id, "R_Buchung").toInt(), kGutschriftBooked) << id;
        EXPECT_TRUE(note(id, "R_Selected").toBool()) << id;
    }
    // Each booked note counts −116 against customer 100, so four give −464.
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), -116 * 4);
}

// A line of the note held in edit at another workstation would be stored
// into it after the booking: the note is named and stays unbooked until
// the line is stored there.
TEST_F(CreditNotes, ANoteWhoseLineIsHeldElsewhereIsNotBooked) {
    QStringList failures;
    {
        datatest::HeldElsewhere held(QStringLiteral("GSSatz.DB"), QStringLiteral("S_ID"), 12);
        EXPECT_EQ(BookMarkedGutschriften(heads(), [&](const QString& t) { failures << t; }), 0);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(
        QStringLiteral("Beim Drucken der Rechnung GS-1 ist ein Fehler aufgetreten!\rEine "
                       "Position der Gutschrift GS-1 wird an einem anderen Arbeitsplatz "
                       "bearbeitet;")))
        << failures[0].toStdString();
    EXPECT_EQ(note(1, "R_Buchung").toInt(), 0);
    EXPECT_FALSE(note(1, "R_Selected").toBool());
    EXPECT_EQ(effects(), Effects{});
    at(1);
    WriteDocumentMark(heads(), true);
    // Once the hold ends and the note is marked again, it books normally.
    EXPECT_EQ(BookMarkedGutschriften(heads(), {}), 1);
    EXPECT_EQ(effects(), kBooked);
}

TEST_F(CreditNotes, EditingABookedNoteMovesItsBookingToTheNewCustomer) {
    BookMarkedGutschriften(heads(), {});
    at(1);
    // The note's booking is taken back before the callback runs and is booked again afterwards, so
    // the changes made inside it decide where the turnover goes.
    EditWithGutschriftEffects(heads(), [&] {
        // While the editor is open the note is out of the statistics: not
        // booked, marked as taken back.
        EXPECT_EQ(effects(), (Effects{0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(note(1, "R_Buchung").toInt(), kPaperTakenBackBit);
        auto h = open(QStringLiteral("GSkopf.DB"));
        h->locate({QStringLiteral("R_ID")}, {1});
        h->edit();
        h->field(QStringLiteral("R_KundenNr")).setValue(200);
        h->field(QStringLiteral("R_Drucke")).setValue(3);
        h->post();
    });
    // Customer 100 is cleared and customer 200 receives −116, and the print count written during
    // the edit is kept.
    EXPECT_DOUBLE_EQ(customer(100, "K_UmsGesamt").toDouble(), 0);
    EXPECT_DOUBLE_EQ(customer(200, "K_UmsGesamt").toDouble(), -116);
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
    EXPECT_EQ(note(1, "R_Drucke").toInt(), 3);
}

TEST_F(CreditNotes, AnEditorErrorStillBooksTheNoteAgain) {
    BookMarkedGutschriften(heads(), {});
    at(1);
    // The callback's exception reaches the caller, yet the booking is restored.
    EXPECT_THROW(EditWithGutschriftEffects(heads(), [] { throw DbError(QStringLiteral("weg")); }),
                 DbError);
    EXPECT_EQ(effects(), kBooked);
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
}

TEST_F(CreditNotes, DeletingABookedNoteTakesBackTurnoverAndStock) {
    BookMarkedGutschriften(heads(), {});
    ASSERT_EQ(effects(), kBooked);
    EXPECT_EQ(DeleteMarkedGutschriften(heads()), 1);
    EXPECT_EQ(effects(), Effects{});
    EXPECT_FALSE(exists(QStringLiteral("GSkopf.DB"), QStringLiteral("R_ID"), 1));
    EXPECT_FALSE(exists(QStringLiteral("GSSatz.DB"), QStringLiteral("S_ID"), 11));
    // The credited goods had come back into stock; deleting takes them out again.
    EXPECT_DOUBLE_EQ(
        valueOf(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), 40, "A_Lagermenge")
            .toDouble(),
        10);
}

TEST_F(CreditNotes, AFailedDeleteChangesNothing) {
    BookMarkedGutschriften(heads(), {});
    {
        LockedElsewhere locked(QStringLiteral("GSSatz.DB"));
        // With GSSatz.DB locked, the delete throws and neither the booking nor the head changes.
        EXPECT_THROW(DeleteMarkedGutschriften(heads()), DbError);
    }
    EXPECT_EQ(effects(), kBooked);
    EXPECT_TRUE(exists(QStringLiteral("GSkopf.DB"), QStringLiteral("R_ID"), 1));
}

// The journal as "number kind gross exportiert|offen".
class CreditNoteJournal : public CreditNotes {
protected:
    // QString::arg on a double prints 116.0 as 116, which is why the expected rows read "116".
    QStringList journal() {
        QStringList rows;
        auto t = open(QStringLiteral("raliste.db"));
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(t->field(QStringLiteral("R_Nr")).asString())
                        .arg(t->field(QStringLiteral("R_Satzart")).asInteger())
                        .arg(t->field(QStringLiteral("R_Brutto")).asFloatOr(0))
                        .arg(t->field(QStringLiteral("R_Exported")).asBooleanOr(false)
                                 ? QStringLiteral("exportiert")
                                 : QStringLiteral("offen"));
        return rows;
    }
    // A row of 50.00, not what the note says.
    void addJournalRow(int id, const QString& nr, bool exported) {
        addRow(QStringLiteral("raliste.db"), {{QStringLiteral("R_ID"), id},
                                              {QStringLiteral("R_Nr"), nr},
                                              {QStringLiteral("R_Satzart"), kRaSatzartGutschrift},
                                              {QStringLiteral("R_Brutto"), 50.0},
                                              {QStringLiteral("R_Exported"), exported}});
    }
    // Sorts a copy, so comparisons do not depend on the journal's row order.
    static QStringList sorted(QStringList rows) {
        rows.sort();
        return rows;
    }
    // The archive connection closes at the end of its block, before the tables are refreshed.
    DocumentMoveResult moveMarked() {
        DocumentMoveResult result;
        {
            ArchiveConnection connection;
            result = MoveSelectedDocuments(connection, ArchiveTablesOf(ArchiveFamily::CreditNotes));
        }
        refreshAll();
        return result;
    }
    // Looks the number up in the archive's GSkopf.DB and returns an invalid QVariant when it is
    // not there.
    QVariant archived(const QString& nr, const char* field) {
        auto t = open(QStringLiteral("GSkopf.DB"), QStringLiteral("AblageDB"));
        if (!t->locate({QStringLiteral("R_Nr")}, {nr}))
            return {};
        return t->field(QString::fromLatin1(field)).value();
    }
};

TEST_F(CreditNoteJournal, AMovedNoteTakesItsJournalRowAndBitTwoIntoTheArchive) {
    BookMarkedGutschriften(heads(), {});
    const DocumentMoveResult moved = moveMarked();
    EXPECT_EQ(moved.movedIds, QList<int>{1});
    EXPECT_TRUE(moved.notMoved.isEmpty());
    // The moved note leaves one journal row: kind 2, gross 116, not yet exported.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("GS-1 2 116 offen")});
    // The archived head carries the journalled bit in addition to the booked bit.
    EXPECT_EQ(archived(QStringLiteral("GS-1"), "R_Buchung").toInt(),
              kGutschriftBooked | kGutschriftJournalled);
    EXPECT_FALSE(exists(QStringLiteral("GSkopf.DB"), QStringLiteral("R_ID"), 1));
}

// A note the archive refuses and one that was never printed stay where they
// are without a journal row: the row is written only by the move itself.
TEST_F(CreditNoteJournal, ANoteThatStaysGetsNoJournalRow) {
    BookMarkedGutschriften(heads(), {});
    addNote({.id = 2});
    // The archive already holds a GS-1 under key 9, so note 1 is refused.
    addRow(QStringLiteral("GSkopf.DB"),
           {{QStringLiteral("R_ID"), 9}, {QStringLiteral("R_Nr"), QStringLiteral("GS-1")}},
           QStringLiteral("AblageDB"));
    const DocumentMoveResult moved = moveMarked();
    EXPECT_TRUE(moved.movedIds.isEmpty());
    ASSERT_EQ(moved.notMoved.size(), 2);
    // The refusals come in note order: GS-1 first, then note 2, which was never printed.
    EXPECT_EQ(moved.notMoved[0].number, QStringLiteral("GS-1"));
    EXPECT_EQ(moved.notMoved[1].reason,
              QStringLiteral("Fehler beim Eintrag in die RA-Liste! Die Gutschrift wurde noch "
                             "nicht gedruckt!"));
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
    EXPECT_EQ(note(2, "R_Buchung").toInt(), 0);
}

// A row from before (written when the archive was only offered) that the
// bookkeeper does not have is written anew from the note as it goes; an
// exported one stays as it is, with no second row beside it.
TEST_F(CreditNoteJournal, AnEarlierRowIsWrittenAnewUnlessItWasExported) {
    addNote({.id = 2});
    BookMarkedGutschriften(heads(), {});
    // Row 41 has 50 against the note's 116, so its being rewritten shows up as "116 offen".
    addJournalRow(41, QStringLiteral("GS-1"), false);
    addJournalRow(42, QStringLiteral("GS-2"), true);
    EXPECT_EQ(moveMarked().movedIds, (QList<int>{1, 2}));
    EXPECT_EQ(sorted(journal()), (QStringList{QStringLiteral("GS-1 2 116 offen"),
                                              QStringLiteral("GS-2 2 50 exportiert")}));
}

// A deleted note's row goes with it unless the bookkeeper has it already;
// another number's row stays.
TEST_F(CreditNoteJournal, ADeletedNoteTakesItsUnexportedJournalRowAlong) {
    addNote({.id = 2});
    BookMarkedGutschriften(heads(), {});
    addJournalRow(41, QStringLiteral("GS-1"), false);
    addJournalRow(42, QStringLiteral("GS-2"), true);
    addJournalRow(43, QStringLiteral("GS-3"), false);
    // Both notes are deleted; GS-1's unexported row goes with them, while GS-2's exported row and
    // GS-3's row stay.
    EXPECT_EQ(DeleteMarkedGutschriften(heads()), 2);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("GS-2 2 50 exportiert"),
                                      QStringLiteral("GS-3 2 50 offen")}));
}

} // namespace
