#pragma once

#include "core/data/recordrules.h"

#include <QSet>
#include <QString>
#include <vector>

// A supplier's papers still to be worked under his number: purchase orders
// not yet received in full, which an incoming invoice of the supplier takes
// over by his number, and incoming invoices not yet handed to payment
// monitoring, which book his turnover and journal row by it. They follow
// the supplier when he is renumbered; received orders keep the number
// printed on them.

// The steps over both, each with its message line (prefix + ":Bestellungen",
// ":Eingangsrechnungen"), carrying the account that is the supplier's number.
std::vector<CascadeStep> OpenPurchaseSteps(const QString& linePrefix);

// The keys (R_ID) of the purchase orders not yet received in full, and
// those (S_ID) of their lines, each read in one pass over the orders and
// their lines, by the same test as the steps.
QSet<int> OpenPurchaseOrderIds();
QSet<int> OpenPurchaseLineIds();
