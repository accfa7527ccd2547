#pragma once

#include "platform/table/heldvalue.h"
#include "platform/table/tabledef.h"

#include <QString>
#include <QVariant>
#include <cmath>

namespace table {

// Turns a value given by a caller (any QVariant: numbers, text such as
// "dd.mm.yyyy" for dates, QDate ...) into the stored form of the field's type.
// Raises a TableError (InvalidValue) naming the field when it does not fit.
QVariant toStored(const FieldDef& field, const QVariant& value);

// The typed value a field takes for a caller's value: the same as
// fromStored(type, toStored(field, value)), without the detour through text.
QVariant toTyped(const FieldDef& field, const QVariant& value);

// Whether the value is of the field's typed kind already (as a cursor reads
// it, within the field's size and range), so that toTyped gives it back as
// it is. Inline: a run filling records asks it for every field.
inline bool isTypedFor(const FieldDef& field, const QVariant& value) {
    const int kind = kindOf(value);
    switch (field.type) {
    case FieldType::String:
        return kind == QMetaType::QString &&
               (field.size <= 0 || heldValue<QString>(value).size() <= field.size);
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return kind == QMetaType::QString;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return kind == QMetaType::Int;
    case FieldType::Smallint: {
        if (kind != QMetaType::Int)
            return false;
        const int n = heldValue<int>(value);
        return n >= -32768 && n <= 32767;
    }
    case FieldType::Float:
    case FieldType::Currency:
        return kind == QMetaType::Double && std::isfinite(heldValue<double>(value));
    case FieldType::Boolean:
        return kind == QMetaType::Bool;
    default:
        return false;
    }
}

// The typed value of a stored one: QString, int, double, bool, QDate, QTime,
// QDateTime or QByteArray; null stays an invalid QVariant.
QVariant fromStored(FieldType type, const QVariant& stored);

// The typed value of a result column, read without an intermediate variant.
class Cell;
class Statement;
QVariant readTyped(const Cell& cell, FieldType type);
// The same into a slot, made in place: for runs reading row after row.
void readTypedInto(QVariant& slot, const Cell& cell, FieldType type);
QVariant readTyped(const Statement& statement, int column, FieldType type);

// A typed value as text, as Field::asString shows it: dates "dd.MM.yyyy",
// Booleans "True"/"False", floats in German notation; null gives "".
QString shownText(FieldType type, const QVariant& typed);

// Binds a typed value (as toTyped gives it) in its stored form.
void bindTyped(Statement& statement, int index, const FieldDef& field, const QVariant& typed);

// The SQLite column type of a field type.
QString sqlType(FieldType type);

// The table name without a ".DB" extension: the physical table name.
QString physicalName(const QString& tableName);
// The same name as a view of the given text: cursors compare table names at
// every open and post, and a copy of each name would cost more than the test.
QStringView physicalNameView(QStringView tableName);
// Whether two table names (with or without ".DB", in any case) name one table.
bool samePhysicalTable(QStringView a, QStringView b);

// The name prefix of the layer's and the program's own bookkeeping tables
// (definitions, key marks, run notes): written by statements only and shown
// by no cursor, they are nobody's data, and no workstation can hold a table
// lock on one.
inline constexpr QLatin1String kBookkeepingPrefix("_domvera_");
inline bool isBookkeepingTable(QStringView physical) {
    return physical.startsWith(kBookkeepingPrefix, Qt::CaseInsensitive);
}

// A double-quoted SQL identifier.
QString quoted(const QString& identifier);

} // namespace table
