#pragma once

class QString;

#include <QtGlobal>

namespace table {
class Database;
class Table;
struct TableDef;
} // namespace table

// Position numbers on a document line table (S_Ref, S_PosNr, S_PosArt,
// S_ID) whose cursor shows the lines of one document.

// Renumbers the lines of the current line's document (see
// RenumberedPosNrs); pending edits are posted first and the cursor returns
// to the line it was on. One transaction: after an error every line keeps
// its old number and a DbError names the failure.
void RenumberPositions(int from, int start, table::Table& lines);

// Rewrites every line's number in its normalized form (numbers written
// before the scaled scheme), as one transaction like RenumberPositions; the
// cursor returns to the line it was on.
void NormalizeAllPosNr(table::Table& lines);

// The level-1 base of the last line of the document headId in the line
// table of the working database (3.02 gives 3000000); 0 without lines.
int LastPosNrBaseOfDocument(const QString& lineTable, int headId);

// The order of a document's lines on its index (reference, position number
// under the index's collation, row id), as an SQL ORDER BY list: read in it,
// the engine walks the index in place instead of sorting the rows first. A
// collation orders texts only, so numbered positions keep their order.
QString DocumentLineOrderSql(const table::TableDef& def);

// The column of a line's document (S_Ref) as an SQL expression that seeks on
// the document's index: compare it with the document's key.
QString DocumentRefSql(const table::TableDef& def);

// How many lines the document headId has in the line table def of db,
// counted on the document's index.
qint64 DocumentLineCount(table::Database& db, const table::TableDef& def, int headId);
