#pragma once

#include <memory>

namespace table {
class Database;
}

// The start-up repair of the delivery-note links that invoice keys given again
// wrote before notes named their invoice by number alone
// (deliverynotelinks.h): each delivery note of db with a number in R_RechNr is
// checked against the lines of the invoice of that number, in the invoice
// table, the open items of db and the invoices of archive (may be null). A
// line copied from a delivery note names it by number (S_Quelle 4, S_QuellNr);
// an open item's line, which has no source code, by the key of one of the
// note's lines (S_RefID) on the note's object, which keeps a link the note
// has, and with that line's article or service number (S_SrcNr) as well before
// a note is linked to it. A note whose invoice does not bill it is linked to
// the invoice that billed it last (latest date) or, when none does, loses its
// link; a final number found nowhere stays, as the invoice may be kept
// elsewhere. A note with a key alone (R_Buchung) gets the number of the
// invoice that bills it. Each change is named in the log; all in one
// transaction; the notes repaired. The notes are walked only when the engine
// finds a number that needs it (a note's invoice of the working database
// without a line keyed to it, a provisional number of no invoice): a key alone
// is filled in then too.
int RepairDeliveryNoteInvoiceLinks(const std::shared_ptr<table::Database>& db,
                                   const std::shared_ptr<table::Database>& archive);
