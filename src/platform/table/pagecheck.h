#pragma once

#include <QString>

namespace table {

class Connection;

// The engine's page-by-page check (its quick_check) of a database file that
// no other connection changes while it runs (a restored file before it is
// put in place, a backup's private copy), spread over `threads` connections
// of their own. Its findings are those of one quick_check over the whole
// file: each table is checked with its indexes by itself, the schema with the
// list of free pages, and a count of every page's users finds the pages two
// trees share or none uses, which only the check of the whole file would
// see otherwise; the fields of the file's header that the whole check
// compares (incremental vacuum without a pointer map) are compared as well. Where such a count
// cannot be made (a file that keeps a pointer map or an unmerged log beside it, a single thread),
// the whole file is checked at once. `db` is the caller's connection to the file; the check uses it
// as one of its own. Returns the first problem found, empty when the file passed; raises TableError
// as a connection does (Damaged for pages the engine refuses).
QString CheckUnsharedDatabasePages(Connection& db, int threads);

// The threads a check of an unshared file uses on this machine.
int PageCheckThreads();

} // namespace table
