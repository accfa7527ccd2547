/*
 * Reads and converts one field of a table's current record. Every getter reads the table's value
 * buffer at the field's index, and setValue hands the value to the table, so a Field keeps no
 * value of its own. shownText gives the stored text form, with German numbers, dd.MM.yyyy dates
 * and True/False, and asString and text build on it. A conversion that fails raises
 * TableError::InvalidValue through notConvertible, showing the current value and naming the field.
 */
#include "platform/table/field.h"

#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QLocale>

namespace table {

namespace {

// kind is the German name of the target type, placed into the message after the value shown as
// text.
[[noreturn]] void notConvertible(const Field& f, const char* kind) {
    throw TableError(TableError::InvalidValue,
                     QStringLiteral("'%1' ist kein gültiger %2 (Feld %3).")
                         .arg(ShownValue(f.value().toString()), QLatin1String(kind), f.name()));
}

// A function-local static, built on first use and then shared by every number conversion of the
// file.
const QLocale& german() {
    static const QLocale l(QLocale::German, QLocale::Germany);
    return l;
}

} // namespace

QString shownText(FieldType type, const QVariant& v) {
    if (isNullValue(v))
        return {};
    switch (type) {
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency:
        // 'g' with 15 significant digits drops trailing zeros and uses the decimal comma, so 2.5
        // gives "2,5".
        return german().toString(v.toDouble(), 'g', 15);
    default:
        // Text fields hold their text: it is shared, not converted.
        return kindOf(v) == QMetaType::QString ? heldValue<QString>(v) : v.toString();
    }
}

Field::Field(Table& table, FieldDef def, int index, bool calculated)
    : m_table(table), m_def(std::move(def)), m_index(index), m_calculated(calculated) {}

// Read through at(): the record's values are shared with the rows read
// ahead, and reading must not copy them.
bool Field::isNull() const {
    return isNullValue(m_table.m_values.at(m_index));
}

QVariant Field::value() const {
    return m_table.m_values.at(m_index);
}

QVariant Field::valueAtEdit() const {
    return m_table.m_state == TableState::Edit ? m_table.m_oldValues.at(m_index)
                                               : m_table.m_values.at(m_index);
}

void Field::setValue(const QVariant& value) {
    m_table.setBufferValue(m_index, value);
}

QString Field::asString() const {
    return shownText(m_def.type, m_table.m_values.at(m_index));
}

int Field::asInteger() const {
    const QVariant& v = m_table.m_values.at(m_index);
    if (isNullValue(v))
        return 0;
    // An int is returned as held, without conversion.
    if (kindOf(v) == QMetaType::Int)
        return heldValue<int>(v);
    bool ok = false;
    int n = 0;
    // A double within the int range is rounded, not truncated: 2.5 gives 3 through qRound64. One
    // outside the range raises.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d < -2147483648.0 || d > 2147483647.0)
            notConvertible(*this, "Integerwert");
        return int(qRound64(d));
    }
    // Text is trimmed first, so " 42 " gives 42. Other kinds use QVariant's own conversion, and
    // any failure raises.
    n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
    if (!ok)
        notConvertible(*this, "Integerwert");
    return n;
}

double Field::asFloat() const {
    const QVariant& v = m_table.m_values.at(m_index);
    if (isNullValue(v))
        return 0.0;
    switch (kindOf(v)) {
    case QMetaType::Double:
        return heldValue<double>(v);
    case QMetaType::Int:
        return heldValue<int>(v);
    default:
        break;
    }
    bool ok = false;
    // Text is trimmed and parsed the German way, so "1,5" gives 1.5 and "1.5" raises.
    double d = v.typeId() == QMetaType::QString ? german().toDouble(v.toString().trimmed(), &ok)
                                                : v.toDouble(&ok);
    if (!ok)
        notConvertible(*this, "Gleitkommawert");
    return d;
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return false;
    // Text accepts "true" and "j" as true, and "false", "n" and blank as false, in any case.
    // Anything else raises rather than guessing.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("j"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("n") || t.isEmpty())
            return false;
        notConvertible(*this, "Wahrheitswert");
    }
    return v.toBool();
}

QDate Field::asDate() const {
    const QVariant v = value();
    // A date-time value read as a date keeps only its date part.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QTime Field::asTime() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    return v.toTime();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    // A bare date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QByteArray Field::asBytes() const {
    return value().toByteArray();
}

QString Field::text() const {
    // onGetText replaces all formatting, even for a null field.
    if (onGetText)
        return onGetText(*this);
    if (isNull())
        return {};
    switch (m_def.type) {
    case FieldType::Currency:
        // Always two decimals, so 3.5 gives "3,50", unlike asString's "3,5".
        return german().toString(value().toDouble(), 'f', 2);
    case FieldType::Time:
        return value().toTime().toString(QStringLiteral("HH:mm"));
    case FieldType::Boolean:
        return value().toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    default:
        return asString();
    }
}

} // namespace table
