#pragma once

#include <QHash>
#include <QList>
#include <memory>

namespace table {
class Database;
}

// Papers printed under a number their customer has left since (a renumber
// after the print) keep that number, as they went out; what is booked from
// them afterwards (the hand-over to the open items, a credit note, a
// re-booking, what he owes) is his. The customers' renumber record
// (KdUmnum.DB) says whose: for every number a customer left and no
// customer holds since, the number he holds now. It follows him through
// later renumbers and goes when he is deleted. A database of an earlier
// version gets the table with the first renumber; until then it has none.

// Records, in the caller's transaction, that a customer is stored under
// `to`: `from` is the number he held before, 0 for a new customer (or one
// whose number another still holds), whose number then names nobody else's
// papers any more.
void RecordCustomerNumber(const std::shared_ptr<table::Database>& db, int from, int to);

// The customer a paper's customer number names now: the number itself while
// a customer holds it, else the number of the customer who left it; else the
// number as it stands (no customer, or one deleted since).
int LivingCustomerNr(table::Database& db, int nr);

// The numbers the customer left that no customer holds now.
QList<int> FormerCustomerNrs(table::Database& db, int nr);

// Every former number that no customer holds now, with the number of the
// customer who left it: for runs over many papers.
QHash<int, int> LivingCustomerNrs(table::Database& db);
