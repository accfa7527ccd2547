#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class TDataModule1;

namespace table {
class Table;
}

// The arithmetic of the open incoming invoices (OERkopf.DB) and the payments
// made to their suppliers (ERZahl.db, linked by the invoice's number R_Nr):
// paid and open amounts, the settled flag, the balances and the supplier's
// open amount K_Rechoffen (Liefrnt.db). A payment changes its invoice by the
// difference to the amount it last booked (OZ_OldBetrag), not by a recount.

// Balances (paid minus gross: negative is money owed to suppliers) of one
// supplier and of all open incoming invoices, each summed in cents. A
// settled invoice adds only an overpayment, never a rest left open
// (OpenItemOwed, the rule of the open items).
struct TOerSalden {
    double Lieferant = 0;
    double Gesamt = 0;
};
TOerSalden CalcOerSalden(int lieferNr);

// Books the difference into the current invoice: paid and open amounts in
// cents, settled once less than a cent is open, and the supplier's open
// amount (minus the supplier's balance), in one transaction. A negative
// difference (a payment deleted or lowered) that leaves money open opens a
// settled invoice again; reopened, when given, says whether it did. Returns
// the balances afterwards.
TOerSalden BookOerZahlung(table::Table& head, double difference, bool* reopened = nullptr);

// The supplier's open amount K_Rechoffen from the supplier's invoices as
// they are stored; a supplier not found is left.
void RecalcSupplierOpen(int lieferNr);

// The rules of the payments an open-incoming-invoice window shows: a new
// payment proposes the invoice's whole open amount; a post books the
// difference to the amount booked before, a delete takes back what it
// booked. The payment's write and its booking into the invoice and the
// supplier are one transaction: when the invoice cannot be written the
// payment is not stored either. An invoice opened again is told after the
// transaction. heads must outlive the rules.
void InstallOerPaymentRules(table::Table& payments, table::Table& heads);

// "Rechnen": every invoice the head object shows gets its paid sum from its
// payments (each rounded to cents), its open amount and settled state; then
// the open amounts of the suppliers concerned, all in one transaction.
// The head object stays on its invoice.
void RecalcOerItems(table::Table& heads);

// Deleting an open incoming invoice, and posting one (its settled flag may
// have changed), recomputes its supplier's open amount in the same
// transaction (on delete its payments and lines go first, by the data
// module).
void InstallOerAccountRules(TDataModule1& dm);

// The due date the window shows: the creation date plus the net days when the
// invoice has a creation date, else the stored due date.
QDate OerShownDueDate(const QVariant& created, const QVariant& netDays, const QVariant& stored);

// The filters of the window, by mode: 0 all, 1 open, 2 settled, 3 the
// supplier, 4 the month. The expression in the filter language (empty: no
// filter) and the caption the prints show.
struct OerFilter {
    QString expression;
    QString caption;
};
OerFilter OerFilterFor(int mode, int lieferNr, int monat, int jahr);
// Sets the filter on the head object (closed and opened again).
void ApplyOerFilter(table::Table& heads, const OerFilter& filter);

// "Auslagern": marks the invoices the head object shows and their payments,
// after clearing every earlier mark, in one transaction. Returns the count.
int MarkOerItemsForArchive(table::Table& heads);
// After the move, in one transaction: what stayed loses its marks (with its
// payments'); the payments still marked, those of the moved invoices, are
// deleted. Safe to run again.
void FinishOerArchive();
