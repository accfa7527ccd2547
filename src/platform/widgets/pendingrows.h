#pragma once

#include <QList>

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

} // namespace widgets
