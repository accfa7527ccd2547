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
