#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace table {

class Field;

// A field whose value names a record of another table of the same database
// (the customer of an object, the cost type of an article) without the row
// belonging to that record. Whoever writes through a cursor, a new row, or a
// row whose value was changed, is stored only while a record of the master
// holds the value; null, 0 and an empty text name none. A value the row kept
// as it was read is not asked again: rows left from earlier versions stay
// editable. A refused row stays in edit, to be corrected.
struct RowReference {
    QString table; // table name, with or without ".DB", any case
    QString field;
    QString master;
    QString masterField;
    // The refusal of a value that no master record holds: the texts before
    // and after the field's name (TableError::refusedValue), so that a window
    // names the field by its caption and an import by its column.
    std::function<std::pair<QString, QString>(const QVariant& value)> refusal;
};

// Adds a reference; one of the same table and field is replaced.
void addRowReference(RowReference reference);
// Removes every reference (tests, and a program that installs them again).
void clearRowReferences();
const std::vector<RowReference>& rowReferences();
// Changes with every change of the references: cursors take them anew.
quint64 rowReferencesGeneration();

// Raises the reference's refusal when the field's value names a record the
// master lacks: for a value as it is typed, whether or not the reference is
// one of those every store checks. Called as the value is validated
// (Field::onValidate): the record keeps the value it had, as the refusal
// says (TableError::keepsValue).
void RequireReferencedRecord(const RowReference& reference, const Field& field);

} // namespace table
