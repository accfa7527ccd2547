/*
 * Converts query literals and field values into the forms the tables store: ISO-style text for
 * dates and times, 64-bit integers or doubles for numbers, and 0 or 1 for booleans. The typed
 * literalToStorage checks the literal's kind against the field, parses German date and time input
 * and throws DbError when the two do not fit. The untyped overload converts a literal without a
 * field, and valueToStorage converts a QVariant for a given field type. StorageComparer orders
 * such stored values the way the engine does, using numbers first, then text in German or byte
 * order.
 */
#include "platform/sql/storagevalue.h"

#include "platform/errors.h"
#include "platform/sql/germancollation.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace sqltext {

using table::FieldType;

namespace {

// Fixed-width, zero-padded forms, so for four-digit years byte order of the stored text is
// chronological order.
const char* const kDateFormat = "yyyy-MM-dd";
const char* const kTimeFormat = "HH:mm:ss.zzz";
const char* const kDateTimeFormat = "yyyy-MM-ddTHH:mm:ss.zzz";

// Always throws; the switch cases below rely on that instead of returning or breaking after it, so
// the Boolean case never falls into the Date case.
[[noreturn]] void mismatch(const Literal& literal, const QString& fieldName) {
    throw DbError(QStringLiteral("Der Wert '%1' passt nicht zum Feld %2.")
                      .arg(ShownValue(literal.text), fieldName));
}

// Accepts day.month.year with one- or two-digit day and month and a four-digit year, blanks around
// it trimmed. The captures are in day, month, year order and are handed to QDate reversed. A day
// the month does not have makes QDate invalid and yields nothing.
std::optional<QDate> parseGermanDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Accepts H:MM, optionally with seconds and then a fraction of up to three digits after '.' or
// ','. A missing seconds capture converts to 0; an hour above 23 makes the time invalid.
std::optional<QTime> parseTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,3}))?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString ms = m.captured(4);
    // The fraction is right-padded to milliseconds: "7" becomes 700 and "05" becomes 50, so
    // "8:00:01,7" is 08:00:01.700.
    while (!ms.isEmpty() && ms.size() < 3)
        ms += u'0';
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                     ms.toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Only plain decimal notation passes: an optional minus sign, digits and an optional fraction,
// with no plus sign or exponent. String literals are accepted as well, so '42' matches an integer
// field.
QVariant numberToStorage(const Literal& literal, bool integral, const QString& fieldName) {
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    const QString text = literal.text.trimmed();
    const auto match = number.match(text);
    if (!match.hasMatch())
        mismatch(literal, fieldName);
    // A decimal literal stays REAL even for an integer field, as SQLite compares it.
    if (integral && !match.hasCaptured(1)) {
        // toLongLong fails on overflow, for example for 9223372036854775808, and that is reported
        // as too large rather than stored as a double.
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok)
            throw DbError(
                QStringLiteral("Die Zahl %1 ist zu groß für das Feld %2.").arg(text, fieldName));
        return value;
    }
    // For Float and Currency even "5" becomes the double 5.0.
    return text.toDouble();
}

} // namespace

bool isTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

QVariant literalToStorage(const Literal& literal, FieldType type, const QString& fieldName) {
    // A NULL literal matches every field type, including the ones rejected at the end.
    if (literal.kind == LiteralKind::Null)
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return literal.text;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (literal.kind != LiteralKind::Number && literal.kind != LiteralKind::String)
            mismatch(literal, fieldName);
        return numberToStorage(literal, true, fieldName);
    case FieldType::Float:
    case FieldType::Currency:
        if (literal.kind != LiteralKind::Number && literal.kind != LiteralKind::String)
            mismatch(literal, fieldName);
        return numberToStorage(literal, false, fieldName);
    case FieldType::Boolean: {
        // Number or String literals "0" and "1" give that integer. Boolean or String literals
        // spelling true or false, in any case, give 1 or 0. Anything else, such as the number 2,
        // is a mismatch.
        const QString t = literal.text.trimmed();
        if (literal.kind == LiteralKind::Number || literal.kind == LiteralKind::String) {
            if (t == u"0" || t == u"1")
                return t.toInt();
        }
        if (literal.kind == LiteralKind::Boolean || literal.kind == LiteralKind::String) {
            if (t.compare(u"true", Qt::CaseInsensitive) == 0)
                return 1;
            if (t.compare(u"false", Qt::CaseInsensitive) == 0)
                return 0;
        }
        mismatch(literal, fieldName);
    }
    case FieldType::Date: {
        if (literal.kind != LiteralKind::Date && literal.kind != LiteralKind::String)
            mismatch(literal, fieldName);
        const auto date = parseGermanDate(literal.text);
        if (!date)
            throw DbError(
                QStringLiteral("'%1' ist kein gültiges Datum (TT.MM.JJJJ) für das Feld %2.")
                    .arg(ShownValue(literal.text), fieldName));
        return date->toString(QLatin1String(kDateFormat));
    }
    case FieldType::Time: {
        // Only String literals are parsed here; a Date literal is rejected for a time field.
        const auto time =
            literal.kind == LiteralKind::String ? parseTime(literal.text) : std::nullopt;
        if (!time)
            throw DbError(
                QStringLiteral("'%1' ist keine gültige Uhrzeit (HH:MM:SS) für das Feld %2.")
                    .arg(ShownValue(literal.text), fieldName));
        return time->toString(QLatin1String(kTimeFormat));
    }
    case FieldType::DateTime: {
        if (literal.kind == LiteralKind::Date || literal.kind == LiteralKind::String) {
            const QString t = literal.text.trimmed();
            // The date is split from the time at the first blank. Text without a blank is a date
            // alone and gets midnight.
            const qsizetype blank = t.indexOf(u' ');
            const auto date = parseGermanDate(blank < 0 ? t : t.left(blank));
            const auto time =
                blank < 0 ? std::optional<QTime>(QTime(0, 0)) : parseTime(t.mid(blank + 1));
            if (date && time)
                return QDateTime(*date, *time).toString(QLatin1String(kDateTimeFormat));
        }
        throw DbError(QStringLiteral(
                          "'%1' ist kein gültiger Zeitpunkt (TT.MM.JJJJ HH:MM:SS) für das Feld %2.")
                          .arg(ShownValue(literal.text), fieldName));
    }
    // These field types have no literal form and reach the throw after the switch.
    case FieldType::FmtMemo:
    case FieldType::Graphic:
        break;
    }
    throw DbError(QStringLiteral("Das Feld %1 kann nicht verglichen werden.").arg(fieldName));
}

// Without a field type, a Number is an integer unless it contains '.', and an integer too large
// for qlonglong throws. String and Date literals stay as written, without being reformatted.
QVariant literalToStorage(const Literal& literal) {
    switch (literal.kind) {
    case LiteralKind::Null:
        return {};
    case LiteralKind::Boolean:
        return literal.text.compare(u"true", Qt::CaseInsensitive) == 0 ? 1 : 0;
    case LiteralKind::Number: {
        bool ok = false;
        if (!literal.text.contains(u'.')) {
            const qlonglong v = literal.text.toLongLong(&ok);
            if (ok)
                return v;
            throw DbError(QStringLiteral("Die Zahl %1 ist zu groß.").arg(literal.text));
        }
        return literal.text.toDouble();
    }
    case LiteralKind::String:
    case LiteralKind::Date:
        break;
    }
    return literal.text;
}

// Nothing is parsed here. Text handed to a Date, Time or DateTime field is stored as it comes, and
// only the matching Qt types are reformatted. A QDateTime for a Date field loses its time.
QVariant valueToStorage(const QVariant& value, FieldType type) {
    if (!value.isValid() || value.isNull())
        return {};
    const int id = value.metaType().id();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return value.toString();
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // Floating values kept for integer fields stay doubles, as at the decimal rule above.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return value.toDouble();
        return value.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        return value.toDouble();
    case FieldType::Boolean:
        // Text counts as true only for "true", in any case, or for exactly "1"; every other text
        // gives 0.
        if (id == QMetaType::QString)
            return value.toString().compare(u"true", Qt::CaseInsensitive) == 0 ||
                           value.toString() == u"1"
                       ? 1
                       : 0;
        return value.toBool() ? 1 : 0;
    case FieldType::Date:
        if (id == QMetaType::QDate)
            return value.toDate().toString(QLatin1String(kDateFormat));
        if (id == QMetaType::QDateTime)
            return value.toDateTime().date().toString(QLatin1String(kDateFormat));
        return value.toString();
    case FieldType::Time:
        if (id == QMetaType::QTime)
            return value.toTime().toString(QLatin1String(kTimeFormat));
        return value.toString();
    case FieldType::DateTime:
        if (id == QMetaType::QDateTime)
            return value.toDateTime().toString(QLatin1String(kDateTimeFormat));
        return value.toString();
    case FieldType::Graphic:
        return value.toByteArray();
    }
    return value;
}

// Created only for case-insensitive comparers; a null m_collation selects UTF-8 byte order.
struct StorageComparer::Collation {
    GermanCollation german;
};

StorageComparer::StorageComparer(bool caseInsensitive) {
    if (caseInsensitive)
        m_collation = std::make_unique<Collation>();
}
StorageComparer::~StorageComparer() = default;
// Moves transfer the collation pointer, and no copy operations are declared here.
StorageComparer::StorageComparer(StorageComparer&&) noexcept = default;
StorageComparer& StorageComparer::operator=(StorageComparer&&) noexcept = default;

// Bool, Int, UInt, LongLong and ULongLong count as integers. Two integers are compared exactly as
// qlonglong, which avoids the precision a double loses above 2^53. A Double on either side
// compares both values as doubles.
int StorageComparer::compare(const QVariant& a, const QVariant& b) const {
    auto isNumber = [](const QVariant& v) {
        const int id = v.metaType().id();
        return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double ||
               id == QMetaType::Bool || id == QMetaType::UInt || id == QMetaType::ULongLong;
    };
    const bool na = isNumber(a);
    const bool nb = isNumber(b);
    if (na && nb) {
        const bool ia = a.metaType().id() != QMetaType::Double;
        const bool ib = b.metaType().id() != QMetaType::Double;
        if (ia && ib) {
            const qlonglong x = a.toLongLong();
            const qlonglong y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (na != nb)
        return na ? -1 : 1; // SQLite orders numbers before text
    // Everything that is not a number, including null values, is compared by its text.
    const QString sa = a.toString();
    const QString sb = b.toString();
    if (m_collation)
        return m_collation->german.compare(sa, sb);
    // Byte order of UTF-8 is the order of Unicode code points.
    const int r = sa.toUtf8().compare(sb.toUtf8());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace sqltext
