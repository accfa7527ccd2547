#pragma once

#include <memory>

namespace table {
class Database;
}

// Repairs of a client's stored data that run whenever the client is opened
// (after an upgrade too). Each writes its rows in one transaction, names
// what it changed in one log line and finds nothing more when repeated.

// Journal rows booked to no account (R_FKontoNr null or 0: invoices of the
// recurring run handed over before they carried their customer's account)
// get the account of their customer, or of their supplier for incoming
// invoices. Rows of a partner that no longer exists stay as they are. The
// rows repaired.
int FillEmptyJournalAccounts(const std::shared_ptr<table::Database>& db);

// Staff whose switch "Lohnexport" (P_OptLohnexport) was never set get it
// on: the staff window did not show it, so every employee was left out of
// the DATEV wage file. A switch turned off by the user stays off. The staff
// switched on.
int SwitchOnWageExport(const std::shared_ptr<table::Database>& db);

// Credit notes still in the working tables whose journal row was written
// before their move into the archive (bit 2 of R_Buchung; the move was then
// cancelled or refused): the row goes unless it was exported, and the note
// loses bit 2, so that its row is written when it really moves and a note
// deleted meanwhile leaves none behind. A note whose row was exported keeps
// both, as the bookkeeper has it. The notes repaired.
int WithdrawEarlyCreditNoteJournalRows(const std::shared_ptr<table::Database>& db);
