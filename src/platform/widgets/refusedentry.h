#pragma once
// A refused entry: a value typed into a record, or the record's post, that
// its rules refused. The record stays in edit state to be corrected, and the
// ways to drop it (Esc, "Abbrechen") must drop it, not offer it to be stored
// once more.

class QWidget;

namespace table {
class Table;
}

namespace widgets {

// From now on a refusal of the table's post is noted; the data sources do
// it for every table they show.
void TrackRefusedEntries(table::Table& t);
void NoteEntryRefused(table::Table& t);
// Whether the table's pending entry was refused since it began; false once
// it is stored, dropped or begun anew.
bool EntryRefused(const table::Table& t);

// What the boxes of the window hold typed and not taken (a refused value
// among it) goes; they show their fields again.
void DiscardTypedInput(QWidget& window);

} // namespace widgets
