#pragma once

#include <QString>
#include <functional>

namespace table {
class Table;
}

// A delivery note names the invoice that billed it last by the invoice's
// number (R_RechNr), the one thing that names that invoice alone wherever it
// goes: invoice table, open items, archive. R_Buchung only marks the note
// billed: the key it holds is the one the invoice had when it billed the
// note, and an invoice's key is given again once the invoice has left the
// invoice table (the hand-over), so no link is ever followed by it.

// Runs fn on each delivery note of object objektNr in the database of alias
// that names the invoice numbered invoiceNr (blanks around either number do
// not count; an empty number names none). The cursor stands on the note; fn
// may edit and post it.
void ForEachDeliveryNoteOfInvoice(const QString& alias, int objektNr, const QString& invoiceNr,
                                  const std::function<void(table::Table& note)>& fn);

// Runs fn once on each delivery note of object objektNr in the database of
// noteAlias that a line of the invoice invoiceId (its lines in lineTable of
// lineAlias) bills, whatever invoice the note names now: a note billed in
// part names only the invoice that billed it last. A line taken from a note
// names the note's number (S_Quelle 4, S_QuellNr); a line handed over to open
// items keeps only the key of the note's line (S_RefID), which counts where
// that line belongs to a note of the object, names the same article or
// service (by number, S_SrcNr, or by key, S_MatID: a printed note keeps the
// number of a record renumbered since) and has been billed.
void ForEachDeliveryNoteBilledByLines(const QString& noteAlias, int objektNr,
                                      const QString& lineAlias, const QString& lineTable,
                                      int invoiceId,
                                      const std::function<void(table::Table& note)>& fn);

// The invoice numbered oldNr is numbered newNr now (the invoice run's final
// number, a number changed by hand): the delivery notes of object objektNr
// in the working database that named it name newNr. How many.
int RenameDeliveryNoteInvoice(int objektNr, const QString& oldNr, const QString& newNr);
