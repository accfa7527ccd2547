#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace table {
class Database;
class Table;
} // namespace table

// What a customer still owes on invoices, K_Rechoffen of Kunden.DB: the open
// amount of every open item not yet settled, plus the gross of every booked
// invoice not yet handed over to the open items, less the gross of every
// booked credit note still in its working table. A settled item owes nothing,
// also when a rest was waived (its own open amount still shows the waiver),
// and a document moved to the archive counts nowhere.

// What the open item (a row of OpKopf.DB) adds to its customer's debt:
// R_Brutto minus O_ZahlSumme, or 0 once it is settled. The balances of the
// open items are its negative.
double OpenItemOwed(table::Table& item);

// The open amount of one customer from the client's tables (alias LumoDB).
double CustomerOpenAmount(int kundenNr);

// The open amounts of every customer that owes or is owed anything.
QHash<int, double> CustomerOpenAmounts(const std::shared_ptr<table::Database>& db);

// Whether the documents of a head table (open items, invoices, credit
// notes) count in what their customer owes.
bool CountsInCustomerOpenAmount(const QString& headTable);

// Brings K_Rechoffen of every customer (or of those named) to its open
// amount, in one transaction; one log line names the customers whose amount
// changed. Repeated, it finds nothing more. Returns the number changed.
int RecomputeCustomerOpenAmounts(const std::shared_ptr<table::Database>& db,
                                 const std::optional<QSet<int>>& only = std::nullopt);
