#pragma once
// Inside the table layer: the records deleted through this program that a
// pending row of another cursor names. Such a row is refused at its post
// even when a record given the same value meanwhile would let it pass the
// check for its master: that record is not the one the row was typed for.

namespace table {

class Table;

// The pending row of `t` was given a value in field `index`: remembers which
// record of an owner naming a chosen record it finds.
void NoteChosenRecord(Table& t, int index);
// `written` was stored here: the pending rows that chose it take it as it is now.
void NoteWrittenForPendingRows(Table& written);
// Called with the deleted record still in the buffer of `deleted`.
void NoteDeletedForPendingRows(Table& deleted);
// When the pending row of `t` still names a record deleted meanwhile, or its
// value no longer finds the record it found when set: raises NoMaster.
void RefuseRowNamingGoneMaster(Table& t);
// The pending row of `t` is stored, dropped or begins anew.
void ForgetGoneMasters(const Table& t);

} // namespace table
