#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace table {

class Database;

// Rows of one table that belong to a record of another table of the same
// database: the rows of an object's activities to the object, the lines of
// an invoice to its head. Whoever writes through a cursor, such a row is
// never stored, added or changed, while no record of its master holds the
// value it names (null and 0 name none); and a new master record never takes
// over rows left under its value: they are removed with its first post.
struct RowOwner {
    QString detail; // table name, with or without ".DB", any case
    QString detailField;
    QString master;
    QString masterField;
    // The text of the refusal for a row naming `value`, which no master has.
    std::function<QString(const QVariant& value)> refusal;
    // Told after a new master's first post removed `count` rows left under
    // its value; may be empty.
    std::function<void(const QString& detail, const QVariant& value, int count)> removed;
};

// Adds an owner; one of the same detail field and master is replaced.
void addRowOwner(RowOwner owner);
// Removes every owner (tests, and a program that installs them again).
void clearRowOwners();
const std::vector<RowOwner>& rowOwners();
// Changes with every change of the owners: cursors take them anew.
quint64 rowOwnersGeneration();

} // namespace table
