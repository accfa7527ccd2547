#pragma once

#include <QString>

namespace table {
class Database;
}

// Numbers that several stored records of a master share, and records stored
// without one, as every numbered master of the record rules holds them (the
// articles per stock list): left by versions that checked a number only
// where it was typed. They are not repaired, since which record keeps a
// number is for the user to decide. The text names them all for the user to
// renumber; empty when there are none.
QString SharedNumbersText(table::Database& db);

// What the records of a numbered master's table object are to the user in
// that text ("Kunden"); empty for another object.
QString NumberedMastersName(const QString& tableObject);
