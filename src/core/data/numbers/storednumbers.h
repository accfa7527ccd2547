#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace table {
class Database;
class Table;
} // namespace table

// The numbers that tell a master's records apart: no two stored rows share
// one (within the rows of one value of `within`: the articles' number per
// stock list), and no row is stored without one. Texts are told apart as the
// masters' indexes tell them, regardless of case.
struct NumberedRows {
    QString file;     // "Artikel.DB"
    QString field;    // "A_ArtNo"
    QString keyField; // "A_ID"
    QString within;   // "A_ObjID"; empty: every row of the file
};

// Whether the value names no number: null, 0 or a blank text.
bool IsNoNumber(const QVariant& number);

// Whether a stored row other than the cursor's current record (told by its
// key) holds the record's number, within the record's value of `within`.
// Read through the cursor's own connection: inside its write transaction,
// what every workstation stored up to now.
bool NumberHeldByOther(const table::Table& t, const NumberedRows& rows);

// A number that several stored rows share, or the rows stored without one.
struct SharedNumber {
    QVariant within; // the rows' value of `within`; invalid for a whole file
    QString number;  // empty: the rows without a number
    int rows = 0;
};
// Every such number of the file, ordered by `within` and number.
QList<SharedNumber> SharedNumbers(table::Database& db, const NumberedRows& rows);

// The unique index of the articles' numbers per stock list, added to a
// database whose articles allow it (no number twice in one list); false,
// adding nothing, while they do not. Once there, no way of writing an
// article, rules or none, stores a number twice in one list.
bool AddUniqueArticleNumbers(table::Database& db);
