#pragma once

#include "core/data/recordrules.h"

#include <QSet>
#include <QString>
#include <vector>

// The papers not printed yet of an object or a customer: the heads of
// invoices, credit notes, offers, orders and delivery notes that name it by
// its number and have not gone out. Only they follow it when it is
// renumbered; printed and booked papers keep the number printed on them.

// A step per head table over numberField (R_ObjektNr, R_KundenNr) that
// touches only unprinted heads, each with its message line (prefix +
// ":Rechnungen" ...). A delivery note billed by an invoice goes where that
// invoice goes, so that the invoice's booking and prints still find it; its
// step comes before the invoices'.
std::vector<CascadeStep> UnprintedPaperSteps(const char* numberField, CascadeAction action,
                                             const QString& linePrefix);

// The object's papers as rows that keep its number when it is deleted, the
// unprinted ones named apart from the others ("ungedruckte Belege",
// "gedruckte Belege"), by the same tests as the renumber's steps.
std::vector<KeptRows> ObjectPaperKinds();

// The keys (R_ID) of the papers of headFile (one of the head tables above)
// not printed yet, read in one pass over them (and over the invoices for
// the delivery notes), by the same tests as the steps.
QSet<int> UnprintedPaperIds(const QString& headFile);
