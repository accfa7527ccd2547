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

// Every table shown in the window that holds a record being added or
// changed, its own and its detail grids' alike, the deepest detail first;
// nothing is written into a record on the way.
QList<table::Table*> ShownPendingRows(const QWidget& window);

// Runs the settling of a window's close (what it holds is stored); true when
// the window may close: the settling went through, or it was refused (the
// message shown) and the refusal dropped what it refused, so that nothing of
// the window is pending any more (the row's master or the record itself is
// gone). A refused row still pending keeps the window open, to be mended or
// cancelled there. What a box or a grid cell still holds goes into its record
// first; a refused value keeps the window open.
bool SettledForClose(QWidget& window, const std::function<void()>& settle);

} // namespace widgets
