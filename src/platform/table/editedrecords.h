#pragma once

namespace table {

class Database;

// Posts the record that any cursor of the database holds in edit or insert
// state, in the order the cursors were opened, as leaving the record would:
// a run that closes the cursors must not drop what the user typed. A post
// that fails raises a DbError naming the table (a silent refusal, whose
// reason the rules have shown, stays silent); the records posted before it
// stay posted, the others stay in edit.
void PostEditedRecords(Database& db);

} // namespace table
