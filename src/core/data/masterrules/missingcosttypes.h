#pragma once

#include <QString>
#include <QStringList>

namespace table {
class Database;
}

// Document lines, templates' lines and cost entries whose cost type no
// record holds: left by versions that took any number typed under an order's
// or an invoice's lines, or kept after their cost type was deleted. Nothing
// is changed (a booking stays as booked); the user is told once. One line
// per cost type, in the order of their numbers, naming what carries it:
// "Kostenart 99: 1 Belegzeile, 1 Kostenbuchung und 6 Kostensummen".
QStringList RowsOfMissingCostTypes(table::Database& db);

// The message naming those lines for the user.
QString MissingCostTypesText(const QStringList& rows);
