#pragma once

#include <QString>

namespace table {
class Table;
}

// The rules of the payment table an open-items window shows (OPZahl.db
// linked to the items by OZ_RgNo = R_Nr): a new payment proposes the item's
// whole open amount; every post and every delete of a payment and the
// recalculation of its item and customer that follows are one transaction.
// A recalculation that fails undoes the payment's write, and its error goes
// to the caller. items must outlive payments' rules (the window's lifetime).
// A payment without an amount (empty or 0,00) is never stored. A payment
// deleted or lowered that leaves money open on a settled item opens it again
// (RecalcOpItemAfterPayment), which is told once the transaction has ended.
void InstallPaymentRules(table::Table& payments, table::Table& items);

// The refusal of a payment row whose "Zahlbetrag" is empty or 0,00.
QString PaymentWithoutAmountText();
void RefusePaymentWithoutAmount(table::Table& payment);

class TDataModule1;

// Deleting an open item, and posting one (its settled flag may have changed),
// and recomputing its customer's open amount are one transaction (on delete
// the item's payments and lines go first, by the data module).
void InstallOpenItemAccountRules(TDataModule1& dm);
