#pragma once

#include <QString>
#include <functional>

struct BookedPaperKind;

namespace table {
class Table;
}

// A booked invoice or credit note is booked again around its editor
// ("Editor" in its list): its bookings (the customer's turnover and open
// amount, the object's revenue, the articles' turnover) are taken back, the
// editor runs, and they are booked again from what it stored. From the
// transaction that takes them back to the one that books them again the
// paper carries kPaperTakenBackBit of R_Buchung (paperbookingstate.h). One
// that carries it while no workstation books it again lost its re-booking
// to the end of the program there (killed, a power cut) and stands without
// its bookings: whoever takes hold of it next books them again from what
// it stores first and then goes on (Editor, print, hand-over, "Rg-Datum",
// "Zeitraum", delete, "Ablage"), and so does the next start, for every such
// paper that no live workstation holds.

// Runs edit (the paper's editor) on the current head of head (an invoice
// or credit note of kind), which this workstation holds meanwhile
// (HeldPaper; a paper another one holds is refused with DbError naming it)
// and reads again as stored first; a re-booking of it cut off before is
// booked again then. mayEdit, when given, is asked next and false ends it.
// A booked paper has its stored bookings taken back first (an invoice's
// delivery notes stay linked to it; a credit note stands unbooked
// meanwhile) and booked again afterwards at what the editor left, each in a
// transaction of its own; meanwhile its lines may be stored here
// (RebookingPaper). The booking runs again on every path, also after an
// error of the editor, whose error then goes on to the caller; when the
// booking itself fails, that is the error the caller gets, and the paper
// keeps its mark for the next one to book it again.
void EditWithRebooking(table::Table& head, const BookedPaperKind& kind,
                       const std::function<void()>& edit,
                       const std::function<bool(table::Table&)>& mayEdit);

// Inside the caller's transaction, on the current head (Rechkopf.DB or
// GSkopf.DB) as stored: when the paper's re-booking was cut off (it carries
// the mark, no other workstation holds it and this one does not book it
// again), its bookings are booked again from what it stores, with its
// booked bit, and the mark is cleared; true when it was. The log names it.
bool BookAgainWhenCutOff(table::Table& head);

// The same in a transaction of its own, for the current paper of head that
// the caller holds (HeldPaper) and has read as stored; nothing is written
// for one without the mark; true when it was booked again. A failure is
// raised as DbError naming the paper (NotBookedAgainText), the head read
// again.
bool BookAgainWhenCutOffNow(table::Table& head);

// "Die Buchungen der Rechnung AR0002 konnten nicht wieder eingetragen
// werden!" and the reason.
QString NotBookedAgainText(const BookedPaperKind& kind, const QString& nr, const QString& reason);

// At the start of the program and after a client switch, with the client's
// tables open: every invoice and credit note whose re-booking was cut off
// and that no live workstation holds is booked again, each in a transaction
// of its own. The message naming them ("Die Bearbeitung der Rechnung AR0002
// im Editor wurde unterbrochen; ihre Buchungen wurden nach dem gespeicherten
// Stand wieder eingetragen.") and those that failed with the reason, each
// sentence also in the log; empty when there were none.
QString BookAgainCutOffRebookings();
// The same, shown in an information box when there is something to tell.
void TellCutOffRebookings();
