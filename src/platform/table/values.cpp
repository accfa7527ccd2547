/*
 * Converts caller-supplied QVariants into the forms each field type keeps in SQLite, and converts
 * stored and column values back into typed QVariants. Stored forms are codec text for dates and
 * times, 64-bit integers for whole numbers and Booleans, doubles for Float and Currency, and byte
 * arrays for Graphic. toStored checks and converts each value, raising a TableError that names the
 * field when a value does not fit. toTyped builds the typed value a cursor holds, partly by
 * running toStored and then fromStored. readTypedInto and bindTyped move typed values to and from
 * statements, and bindTyped hands any value its fast paths cannot bind to toStored. Small helpers
 * give SQL column types, table names without ".db", and quoted identifiers.
 */
#include "platform/table/values.h"

#include "platform/table/backend.h"
#include "platform/table/datetimecodec.h"
#include "platform/table/tableerror.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace table {

namespace {

// Raises a refused-value error that quotes the value as text and names the field; being noreturn,
// it can end value-returning paths such as the last line of toStored.
[[noreturn]] void invalid(const FieldDef& field, const QVariant& value) {
    throw TableError::refusedValue(u'\'' + ShownValue(value.toString()) +
                                       QStringLiteral("' ist kein gültiger Wert für das Feld "),
                                   field.name, QStringLiteral("."));
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// Whole number of any accepted kind, or a raise. A double must be finite, integral and within
// 9e15, which is below 2^53, so the cast is exact: 3.0 gives 3, and 3.5 raises.
qint64 toWhole(const FieldDef& field, const QVariant& value) {
    bool ok = false;
    qint64 n = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            invalid(field, value);
        return qint64(d);
    }
    case QMetaType::QString:
        // Text is trimmed and read as a plain decimal, so " 12 " gives 12 while "12,0" leaves ok
        // false and raises.
        n = value.toString().trimmed().toLongLong(&ok);
        break;
    case QMetaType::ULongLong:
        // Checked before toLongLong so an unsigned value above the qint64 maximum is refused
        // rather than converted.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            invalid(field, value);
        n = value.toLongLong(&ok);
        break;
    default:
        n = value.toLongLong(&ok);
    }
    if (!ok)
        invalid(field, value);
    return n;
}

// Text is read in German notation first, so "1,5" gives 1.5; text the German reading refuses is
// tried in C notation. Any result that is not finite raises.
double toReal(const FieldDef& field, const QVariant& value) {
    bool ok = false;
    double d = 0;
    if (isText(value)) {
        const QString t = value.toString().trimmed();
        d = QLocale(QLocale::German, QLocale::Germany).toDouble(t, &ok);
        if (!ok)
            d = QLocale::c().toDouble(t, &ok);
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        invalid(field, value);
    return d;
}

// Formats are tried in order and the first valid one wins. "d.M.yyyy" takes "1.2.2024", and an
// invalid QDate comes back when no format matches.
QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy"}) {
        QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) {
            // Two-digit years read as 1900–1999 and are moved below 2050: "01.02.49" gives 2049,
            // while "01.02.50" stays 1950.
            if (QLatin1String(format) == QLatin1String("dd.MM.yy") && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

QTime parseTime(const QString& text) {
    const QString t = text.trimmed();
    // "H:mm" comes last to take a single-digit hour such as "9:05".
    for (const char* format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

QDateTime parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                               "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    // Text that is only a date becomes that date at midnight.
    const QDate d = parseDate(t);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// The date, time or date-time a caller's value stands for; raises when none.
QDate dateOf(const FieldDef& field, const QVariant& value) {
    QDate d;
    if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else if (isText(value))
        d = parseDate(value.toString());
    // Kinds not handled above, such as numbers, leave d invalid and so raise.
    if (!d.isValid())
        invalid(field, value);
    return d;
}

// Like dateOf, but a QDate is not accepted, since it carries no time.
QTime timeOf(const FieldDef& field, const QVariant& value) {
    QTime t;
    if (value.typeId() == QMetaType::QTime)
        t = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        t = value.toDateTime().time();
    else if (isText(value))
        t = parseTime(value.toString());
    if (!t.isValid())
        invalid(field, value);
    return t;
}

// A QDate counts as its midnight; numbers and other kinds raise.
QDateTime dateTimeOf(const FieldDef& field, const QVariant& value) {
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (isText(value))
        dt = parseDateTime(value.toString());
    if (!dt.isValid())
        invalid(field, value);
    return dt;
}

bool isTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo || type == FieldType::FmtMemo;
}

// A value that clears the field: null, or an empty text for a non-text field,
// as an emptied edit box gives it.
bool clears(const FieldDef& field, const QVariant& value) {
    // Example: "  " for an Integer field clears it, while for a String field it stays as text and
    // is stored.
    return !value.isValid() || value.isNull() ||
           (!isTextType(field.type) && isText(value) && value.toString().trimmed().isEmpty());
}

} // namespace

QVariant toStored(const FieldDef& field, const QVariant& value) {
    // A value as a cursor holds it (a key written, a record copied) has its
    // stored form at hand.
    if (!isNullValue(value) && isTypedFor(field, value)) {
        switch (field.type) {
        case FieldType::Smallint:
        case FieldType::Integer:
        case FieldType::AutoInc:
            // isTypedFor has already checked the int against the field's range, so only widening
            // to the stored qint64 is left.
            return qint64(heldValue<int>(value));
        case FieldType::Boolean:
            return qint64(heldValue<bool>(value) ? 1 : 0);
        default: // text and numbers are stored as they are held
            return value;
        }
    }
    // Runs before the type switch, so empty text never reaches the number or date parsers.
    if (clears(field, value))
        return {};
    switch (field.type) {
    case FieldType::String: {
        const QString s = value.toString();
        // The size counts QString units; a size of 0 or less sets no limit.
        if (field.size > 0 && s.size() > field.size)
            throw TableError::refusedValue(
                QStringLiteral("Der Text ist zu lang für das Feld "), field.name,
                QStringLiteral(" (höchstens %1 Zeichen).").arg(field.size));
        return s;
    }
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return value.toString();
    case FieldType::Smallint: {
        // Example: "40000" passes toWhole as 40000 and is refused here, while "-5" is stored as
        // -5.
        const qint64 n = toWhole(field, value);
        if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            throw TableError::refusedValue(
                QStringLiteral("Der Wert %1 liegt außerhalb des Bereichs von ").arg(n), field.name,
                QStringLiteral(" (-32768 bis 32767)."));
        return n;
    }
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qint64 n = toWhole(field, value);
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw TableError::refusedValue(
                QStringLiteral("Der Wert %1 liegt außerhalb des Bereichs von ").arg(n), field.name,
                QStringLiteral("."));
        return n;
    }
    // Both types are stored as doubles with no rounding.
    case FieldType::Float:
    case FieldType::Currency:
        return toReal(field, value);
    case FieldType::Boolean:
        if (isText(value)) {
            // Accepted text is case-insensitive after trimming: "J" gives 1, " n " gives 0, and
            // "yes" raises.
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("j") || t == QLatin1String("1"))
                return qint64(1);
            if (t == QLatin1String("false") || t == QLatin1String("n") || t == QLatin1String("0"))
                return qint64(0);
            invalid(field, value);
        }
        // Non-text values go through QVariant::toBool, so a nonzero number gives 1.
        return qint64(value.toBool() ? 1 : 0);
    // Date kinds are stored as codec text, so that SQLite holds them in TEXT columns as sqlType
    // gives them.
    case FieldType::Date:
        return codec::dateText(dateOf(field, value));
    case FieldType::Time:
        return codec::timeText(timeOf(field, value));
    case FieldType::DateTime:
        return codec::dateTimeText(dateTimeOf(field, value));
    case FieldType::Graphic:
        return value.toByteArray();
    }
    // Reached only for a field type outside the switch above.
    invalid(field, value);
}

QVariant toTyped(const FieldDef& field, const QVariant& value) {
    // A value already of the field's typed kind (a record copied field by
    // field, an import's converted value) is checked, not converted twice.
    if (isTypedFor(field, value))
        return value;
    if (clears(field, value))
        return {};
    // A whole number (a rule's default of 0 or 1) is exact as a double.
    if ((field.type == FieldType::Float || field.type == FieldType::Currency) &&
        value.typeId() == QMetaType::Int)
        return double(heldValue<int>(value));
    switch (field.type) {
    case FieldType::Date: {
        const QDate d = dateOf(field, value);
        char text[codec::kDateTimeLength];
        // When writeDate yields a nonzero length the QDate is returned as it is; otherwise the
        // result is whatever reading its stored text gives.
        return codec::writeDate(d, text) ? QVariant(d) : fromStored(field.type, codec::dateText(d));
    }
    case FieldType::Time:
        return timeOf(field, value); // the stored form keeps every millisecond
    case FieldType::DateTime: {
        const QDateTime dt = dateTimeOf(field, value);
        char text[codec::kDateTimeLength];
        // Read back as the stored text would be: the wall-clock time in local time.
        return codec::writeDateTime(dt.date(), dt.time(), text)
                   ? QVariant(codec::localDateTime(dt.date(), dt.time()))
                   : fromStored(field.type, codec::dateTimeText(dt));
    }
    default:
        // Other types take the checked conversion, so they raise the same errors; "42" for an
        // Integer field becomes qint64 42 and then int 42.
        return fromStored(field.type, toStored(field, value));
    }
}

// A null cell clears the slot. Each type then reads the cell's native form, and whole numbers are
// narrowed to int, which toStored's 32-bit range check allows.
void readTypedInto(QVariant& slot, const Cell& cell, FieldType type) {
    if (cell.isNull()) {
        clearValue(slot);
        return;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FmtMemo:
        emplaceValue(slot, cell.text());
        return;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
        emplaceValue(slot, int(cell.int64()));
        return;
    case FieldType::Float:
    case FieldType::Currency:
        emplaceValue(slot, cell.real());
        return;
    case FieldType::Boolean:
        emplaceValue(slot, cell.int64() != 0);
        return;
    case FieldType::Date: {
        // Date kinds are decoded straight from the cell's UTF-8 bytes, with no QString in between.
        const QByteArrayView text = cell.utf8();
        emplaceValue(slot, codec::readDate(text.data(), text.size()));
        return;
    }
    case FieldType::Time: {
        const QByteArrayView text = cell.utf8();
        emplaceValue(slot, codec::readTime(text.data(), text.size()));
        return;
    }
    case FieldType::DateTime: {
        const QByteArrayView text = cell.utf8();
        emplaceValue(slot, codec::readDateTime(text.data(), text.size()));
        return;
    }
    default:
        // Graphic, and any other type, goes through the cell's variant and fromStored.
        emplaceValue(slot, fromStored(type, cell.value()));
        return;
    }
}

QVariant readTyped(const Cell& cell, FieldType type) {
    QVariant value;
    readTypedInto(value, cell, type);
    return value;
}

QVariant readTyped(const Statement& st, int column, FieldType type) {
    return readTyped(st.cell(column), type);
}

// Expects a value as toTyped gives it, because the fast paths do not repeat checks such as a
// String field's size.
void bindTyped(Statement& st, int index, const FieldDef& field, const QVariant& typed) {
    if (isNullValue(typed)) {
        st.bindNull(index);
        return;
    }
    const int kind = kindOf(typed);
    char text[codec::kDateTimeLength];
    // length stays 0 when the held kind does not match the field type, when a QDateTime is
    // invalid, and for Graphic; all of these fall to toStored.
    int length = 0;
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FmtMemo:
        if (kind == QMetaType::QString) {
            st.bindText(index, heldValue<QString>(typed));
            return;
        }
        break;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean:
        if (kind == QMetaType::Int) {
            st.bindInt64(index, heldValue<int>(typed));
            return;
        }
        if (kind == QMetaType::Bool) {
            st.bindInt64(index, heldValue<bool>(typed) ? 1 : 0);
            return;
        }
        break;
    case FieldType::Float:
    case FieldType::Currency:
        if (kind == QMetaType::Double) {
            st.bindDouble(index, heldValue<double>(typed));
            return;
        }
        break;
    case FieldType::Date:
        if (kind == QMetaType::QDate)
            length = codec::writeDate(heldValue<QDate>(typed), text);
        break;
    case FieldType::Time:
        if (kind == QMetaType::QTime)
            length = codec::writeTime(heldValue<QTime>(typed), text);
        break;
    case FieldType::DateTime:
        if (kind == QMetaType::QDateTime) {
            const QDateTime& dt = heldValue<QDateTime>(typed);
            if (dt.isValid())
                length = codec::writeDateTime(dt.date(), dt.time(), text);
        }
        break;
    case FieldType::Graphic:
        break;
    }
    if (length > 0)
        st.bindText(index, text, length);
    else // anything unusual takes the checked way, which raises for a bad value
        st.bind(index, toStored(field, typed));
}

QVariant fromStored(FieldType type, const QVariant& stored) {
    // Both an invalid and a null variant give an invalid QVariant, as readTypedInto gives for a
    // null cell.
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return stored.toString();
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return stored.toInt();
    case FieldType::Float:
    case FieldType::Currency:
        return stored.toDouble();
    case FieldType::Boolean:
        // Any nonzero stored integer reads as true.
        return stored.toLongLong() != 0;
    case FieldType::Date:
        return codec::readDate(stored.toString());
    case FieldType::Time:
        return codec::readTime(stored.toString());
    case FieldType::DateTime:
        return codec::readDateTime(stored.toString());
    case FieldType::Graphic:
        return stored.toByteArray();
    }
    // Reached only for a type outside the switch, which passes the stored value through unchanged.
    return stored;
}

QString sqlType(FieldType type) {
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FmtMemo:
    // Date kinds are TEXT because their stored form is codec text.
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return QStringLiteral("TEXT");
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("REAL");
    case FieldType::Graphic:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

// Trims the name and drops one trailing ".db" in any case: " Kunden.DB " gives "Kunden", and
// "a.db.db" gives "a.db".
QStringView physicalNameView(QStringView tableName) {
    QStringView name = tableName.trimmed();
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        name.chop(3);
    return name;
}

QString physicalName(const QString& tableName) {
    const QStringView name = physicalNameView(tableName);
    // When nothing was trimmed or chopped, the view covers the whole name, so the given QString is
    // returned without a new copy.
    return name.size() == tableName.size() ? tableName : name.toString();
}

bool samePhysicalTable(QStringView a, QStringView b) {
    // Compares case-insensitively after stripping, so "kunden" and "KUNDEN.db" name one table.
    return physicalNameView(a).compare(physicalNameView(b), Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& identifier) {
    QString q = identifier;
    // Embedded double quotes are doubled, so the identifier a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace table
