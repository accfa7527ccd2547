#pragma once

#include <QString>
#include <vector>

struct NumberedTableRules;

namespace table {
class Table;
}

// The question before a record of a shared table object is deleted names,
// with their counts, the rows that go with the record, those whose
// reference is set to 0, and those that keep its number: for good, or
// until the delete of the record they also belong to takes them along
// ("1 Termin von Objekt 5 behält die Nummer 1, bis das Objekt gelöscht wird.").
// All of it comes from the rules' cascades and kept rows, for every table alike.

struct DeleteEffects {
    std::vector<int> onDelete; // the rows of each step of the rules' onDelete
    QString lines;             // the question's lines; empty: no row names the record
    // Rows of the cascade or rows that keep the number name the record: the
    // rules ask before a delete that comes without the window's question
    // (rows that go after every delete, documents and address links, alone
    // do not make them ask).
    bool asks = false;
};
// Counted for the current record of t.
DeleteEffects CountDeleteEffects(const NumberedTableRules& r, table::Table& t);

// The delete guard of a window for the current record of t: the delete right
// of functionNr, then the question (the guard's own unless given), followed
// by the lines of what the delete does; raises the silent abort unless both
// allow it. A Yes is remembered for the record, so that its rules do not ask
// the same question again.
void ConfirmRecordDelete(table::Table& t, int functionNr, const QString& question = {});
// Whether the guard was answered with Yes for the record t is deleting with
// these very lines; what was remembered is forgotten either way.
bool TakeConfirmedDelete(const NumberedTableRules& r, table::Table& t, const QString& lines);
