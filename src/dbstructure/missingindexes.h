#pragma once

#include "dbstructure/tableschema.h"

namespace table {
class Database;
}

namespace dbstructure {

class TableSchemas;

// Gives the tables of a database made by an earlier version the secondary
// indexes their current definition has and the file lacks, without
// rebuilding the others: each table in a transaction of its own, its stored
// definition naming the new indexes. Unique indexes are left out, as the
// rows stored before may break them; so are tables the file lacks. A file
// that cannot be written now (write-protected, busy at another workstation)
// stays as it is and gets them at a later opening. Returns the indexes added.
int AddMissingIndexes(table::Database& db, Database which);
int AddMissingIndexes(table::Database& db, Database which, const TableSchemas& schemas);

} // namespace dbstructure
