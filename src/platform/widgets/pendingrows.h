#pragma once

#include <QList>
#include <functional>

class QWidget;

namespace table {
class Table;
}

namespace widgets {

// The tables shown in a window, other than `own`, that follow a master and
// hold a row being added or changed (a detail grid's pending row); what a
// grid cell of the window still holds goes into its record first.
QList<table::Table*> PendingDetailRows(QWidget& window, const table::Table* own = nullptr);
// Stores them from their top master down: a new master before its rows, a
// stored one after them. Raises when a store is refused; a row refused
// because its master is gone has been dropped.
void StorePendingRows(const QList<table::Table*>& tables);
void DropPendingRows(const QList<table::Table*>& tables);
// A new row nothing was typed into, or whose only input was refused and put
// back, holds nothing of the user's: it goes, unless rows begun under it are
// pending. Returns the tables still holding a row being added or changed.
QList<table::Table*> DropUntouchedRows(const QList<table::Table*>& tables);

// Every table shown in the window that holds a record being added or
// changed, its own and its detail grids' alike, the deepest detail first;
// nothing is written into a record on the way.
QList<table::Table*> ShownPendingRows(const QWidget& window);

// From now on the values a new record of the table starts with (its rules'
// defaults) are kept until the next one; the data sources do it for every
// table they show.
void TrackNewRows(table::Table& t);
// Whether the table holds a record being added that nothing was written into
// since its rules gave it its first values: no row the user began.
bool UntouchedNewRow(table::Table& t);

// Runs the settling of a window's close (what it holds is stored); true when
// the window may close: the settling went through, or it was refused (the
// message shown) and the refusal dropped what it refused, so that nothing of
// the window is pending any more (the row's master or the record itself is
// gone). A refused row still pending keeps the window open, to be mended or
// cancelled there. What a box or a grid cell still holds goes into its record
// first; a refused value keeps the window open.
bool SettledForClose(QWidget& window, const std::function<void()>& settle);

// A window whose own close settles the rows it shows (it asks about them
// first, keeps a row only by its OK, or has rules of its own for a row)
// says so once; ReadyToClose then leaves the rows to it.
void SettlesOwnRows(QWidget& window);

// The closing rule of every window, run before it closes whichever way the
// user closes it (the close box, Esc, "Schließen", the program's end, a
// client switch): the editors it opened over its fields end and what a box
// or grid cell holds typed goes into its record (TakeInputBeforeClosing);
// then, unless the window settles them itself, every row its grids hold
// being added or changed is stored as "Übernehmen" stores it, a new row
// nothing was typed into dropped. False when something was refused (told once) or an
// editor was kept open: the window stays open with what was typed.
bool ReadyToClose(QWidget& window);

} // namespace widgets
