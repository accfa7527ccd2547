#pragma once

#include <QHash>
#include <QString>
#include <memory>

namespace table {
class Database;
class Table;
} // namespace table

// What a customer still owes on invoices, K_Rechoffen of Kunden.DB: what
// every open item still owes (OpenItemOwed), plus the gross of every booked
// invoice not yet handed over to the open items, less the gross of every
// booked credit note still in its working table; a paper whose bookings are
// taken back while it is booked again around its editor counts once they
// are booked again (PaperBookingsStand). What the firm still owes a
// supplier, K_Rechoffen of Liefrnt.DB, is the same of its open incoming
// invoices. A document moved to the archive counts nowhere; one printed
// under a number its customer has left since counts for him
// (customerrenumbers.h).

// Whether an item's open amount (gross minus paid) still counts: always
// while the item is open; once it is settled ("Erledigt / Restbetrag
// erlassen") only an overpayment, which stays the partner's credit, while a
// rest left open was waived and is owed by nobody.
bool ItemOpenAmountCounts(double open, bool settled);

// What an open item (a row of OpKopf.DB) or an open incoming invoice (a row
// of OERkopf.DB) still owes: R_Brutto minus O_ZahlSumme in cents where it
// counts (ItemOpenAmountCounts), else 0; negative for an overpayment. The
// balances of the items are its negative.
double OpenItemOwed(table::Table& item);
// The same from the item's gross, paid sum and settled mark.
double ItemOwed(double gross, double paid, bool settled);

// The open amount of one customer from the client's tables (alias LumoDB,
// or the database given).
double CustomerOpenAmount(int kundenNr);
double CustomerOpenAmount(const std::shared_ptr<table::Database>& db, int kundenNr);

// The open amounts of every customer that owes or is owed anything.
QHash<int, double> CustomerOpenAmounts(const std::shared_ptr<table::Database>& db);

// Whether the documents of a head table (open items, invoices, credit
// notes; open incoming invoices) count in what their partner (customer;
// supplier) owes or is owed.
bool CountsInPartnerOpenAmount(const QString& headTable);

// Brings K_Rechoffen of the partner that the documents of headTable count
// for (CountsInPartnerOpenAmount) to what they say now, when it differs; a
// partner not found is left. For a change of the documents in the caller's
// transaction.
void WritePartnerOpenAmount(const std::shared_ptr<table::Database>& db, const QString& headTable,
                            int partnerNr);

// Bring K_Rechoffen of every customer, or of every supplier, to its open
// amount, in one transaction; one log line names those whose amount
// changed. Repeated, they find nothing more. Return the number changed.
int RecomputeCustomerOpenAmounts(const std::shared_ptr<table::Database>& db);
int RecomputeSupplierOpenAmounts(const std::shared_ptr<table::Database>& db);
