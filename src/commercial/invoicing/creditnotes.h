#pragma once

#include "core/data/runtablelocks.h"

#include <QString>
#include <functional>
#include <memory>

class TDataModule1;

namespace table {
class Database;
class Table;
} // namespace table

// Credit notes (GSkopf.DB / GSSatz.DB): the booking of a printed note against
// the customer's turnover, the object's cost statistics and the article
// turnover (all negative), and the state of R_Buchung that goes with it.

// R_Buchung bits of a credit note.
inline constexpr int kGutschriftBooked = 1;
inline constexpr int kGutschriftJournalled = 2;
inline constexpr int kGutschriftInFibu = 8;

enum class TGutschriftEffects { Book, Undo };

// Books or takes back the effects of the current credit-note head when it
// is booked (bit 1), dated by R_PlanDatum (the credited invoice's date;
// today when empty): the customer's turnover with the negative gross and
// net, per line of kind 0 the object's revenue by the line's cost type and,
// for an article line, the article turnover, each negative and rounded to
// cents. Undo books the opposite amounts. The caller holds the transaction.
void BookGutschriftEffects(table::Table& head, TGutschriftEffects mode);

// Whether the current head may be marked (MayChangePaper): a note handed
// to the accounting is refused with the Fibu error, a booked one only after
// the user agreed.
bool MayMarkGutschrift(table::Table& head);
// Sets or clears the mark of the current head (marking asks first); true
// when the mark was written.
bool SetGutschriftMark(table::Table& head, bool mark);

// Books the current note in one transaction: bit 1, R_Drucke 0 and all its
// effects, or none of them when something fails (the error goes on).
void BookGutschrift(table::Table& head);

// Books every marked note that is not booked yet, in the order of the head
// object; one whose re-booking in the editor was cut off is booked again
// from what it stores (paperrebooking.h). A note whose booking fails stays
// unbooked without any booking, is unmarked (so it is not printed unbooked)
// and is named through failedOne with "Beim Drucken der Rechnung %s ist ein
// Fehler aufgetreten!" and the reason; the walk goes on. Returns the number
// of notes booked for the first time.
int BookMarkedGutschriften(table::Table& head,
                           const std::function<void(const QString& text)>& failedOne);

// Holds what booking and printing many credit notes writes, for the whole
// run: the heads, the customers and their month turnover, the article
// turnover and the cost sums, locked for writing where no other workstation
// works in them (RunTableLocks), and the cost-sum tables kept open. Each note
// then books without entering its rows in the shared lock registry and
// without opening and counting the cost sums again. Given up when it goes.
class GutschriftRun {
public:
    GutschriftRun();
    ~GutschriftRun();
    GutschriftRun(const GutschriftRun&) = delete;
    GutschriftRun& operator=(const GutschriftRun&) = delete;

private:
    RunTableLocks m_locks;
};

// Clears the mark of every head in one transaction, but of one another
// workstation holds.
void UnmarkAllGutschriften(table::Table& head);

// Deletes the current note in one transaction, read as stored: its bookings
// taken back (booked again first where a re-booking in the editor was cut
// off), its journal row unless exported (the bookkeeper has that one),
// the head and its lines deleted with their stock. A note another
// workstation holds (RecordLocked naming it) or one gone is refused. On a
// failure nothing changes and the error goes on.
void DeleteGutschrift(table::Table& head);
// Deletes every marked note, each through DeleteGutschrift; the first
// failure ends the walk and goes on to the caller. Returns the count.
int DeleteMarkedGutschriften(table::Table& head);

// Runs edit (the credit-note editor) on the current head, booked again
// around it as EditWithRebooking says (paperrebooking.h): a booked note is
// taken back as stored with bit 1 cleared before, and booked again with
// bit 1 set after, also when the editor failed; its R_Drucke stays.
void EditWithGutschriftEffects(table::Table& head, const std::function<void()>& edit,
                               const std::function<bool(table::Table&)>& mayEdit = {});

// What belongs to a note's move into the archive, run inside the move's
// transaction on its connection (db) for the working head headId: a booked
// note gets its journal row (one the accounting has not exported yet is
// written anew; an exported one stays) and bit 2, which the archive keeps.
// A note not booked is refused. So a cancelled or refused move writes no
// journal row.
void JournalGutschriftInMove(const std::shared_ptr<table::Database>& db, int headId);
// Installs that step for every move of credit notes into the archive.
void InstallGutschriftMoveStep();
