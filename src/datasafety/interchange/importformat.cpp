/*
 * Reads import definitions and the delimited data files they describe, and turns one column's text
 * into a value for a field of a given type. ParseImportDefinition sorts definition lines into
 * items and the DELIM, SEPAR and SFILE settings, and SplitDelimitedLine cuts each data line into
 * values. ConvertImportText then picks a reader by field type and answers Set, Skip or Refused; a
 * refusal carries a Fault that ImportRefusal puts into words. Numbers, dates and times use the
 * separators Regional() returns at the time of each call.
 */
#include "datasafety/interchange/importformat.h"

#include "core/settings/regionalsettings.h"
#include "platform/errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using table::FieldType;

// The colon's zero-based index 1 to 4 is character position 2 to 5: "1:Name=Kunde" is an item,
// while ":X" and "12345:X" are not.
bool IsDefinitionItemLine(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    return colon >= 1 && colon <= 4;
}

ImportDefinitionText ParseImportDefinition(const QStringList& lines) {
    ImportDefinitionText def;
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (IsDefinitionItemLine(line)) {
            const qsizetype colon = line.indexOf(u':');
            // This also holds when there is no "=" (equals is -1), so "1:Nr" is dropped rather
            // than read as a setting.
            if (equals < colon)
                continue;
            // The source ends at the first ">" after the "=", and the rest is comment:
            // "3:Ort=Stadt>Wohnort" gives target "Ort" and source "Stadt".
            const qsizetype greater = line.indexOf(u'>', equals + 1);
            const qsizetype end = greater < 0 ? line.size() : greater;
            def.items.append(
                {line.mid(colon + 1, equals - colon - 1), line.mid(equals + 1, end - equals - 1)});
            continue;
        }
        if (equals < 0)
            continue;
        // Keys match in any case ("separ" works), and the value is kept untrimmed.
        const QString key = line.left(equals).toUpper();
        const QString value = line.mid(equals + 1);
        if (key == u"DELIM"_s) {
            def.delimiter = value.isEmpty() ? std::nullopt : std::optional<QChar>(value.front());
        } else if (key == u"SEPAR"_s) {
            if (value.isEmpty())
                continue;
            // "#" followed by a decimal code: "#9" gives code 9. A lone "#" fails toInt and leaves
            // the separator unchanged, so "#" itself can never become the separator.
            if (value.front() == u'#') {
                bool ok = false;
                const int code = value.mid(1).trimmed().toInt(&ok);
                // A code that names no character leaves the separator as it was.
                if (ok && code > 0 && code <= 0xFFFF)
                    def.separator = QChar(char16_t(code));
            } else {
                def.separator = value.front();
            }
        } else if (key == u"SFILE"_s) {
            if (!value.isEmpty())
                def.dataFile = value;
        }
    }
    return def;
}

QStringList SplitDelimitedLine(const QString& line, QChar separator,
                               std::optional<QChar> delimiter) {
    const QChar* const text = line.constData();
    const qsizetype size = line.size();
    // A line not closed by a separator is read as if it were.
    const bool closed = line.endsWith(separator);
    const bool delimited = delimiter.has_value();
    const QChar quote = delimiter.value_or(QChar());
    QStringList values;
    values.reserve(line.count(separator) + (closed ? 0 : 1));
    qsizetype start = 0;
    // Trace with ";": "a;b" gives [a, b], "a;" gives [a], "a;;" gives [a, ""], and an empty line
    // gives one empty value.
    while (start < size || (start == size && !closed)) {
        bool quoted = false;
        qsizetype end = start;
        for (; end < size; ++end) {
            const QChar c = text[end];
            if (delimited && c == quote)
                quoted = !quoted;
            else if (c == separator && !quoted)
                break;
        }
        // Past the end only the added separator can close the value.
        if (end == size && (closed || quoted))
            break;
        qsizetype first = start, last = end;
        if (delimited) {
            // Only one delimiter comes off each end: "x;y" gives x;y, and "" gives an empty value.
            if (first < last && text[first] == quote)
                ++first;
            if (first < last && text[last - 1] == quote)
                --last;
        }
        values.append(QString(text + first, last - first));
        start = end + 1;
    }
    return values;
}

namespace {

// A number of digits with a leading minus and one decimal separator at most,
// thousands separators between (the common case of an amount column), read
// without a string of its own; nullopt for anything else.
std::optional<double> plainDecimal(QStringView text, QChar thousands, QChar decimal) {
    // Longer texts go to the slower reader in ImportNumber rather than being refused.
    constexpr qsizetype kLongest = 40;
    char digits[kLongest];
    qsizetype n = 0;
    bool point = false, digit = false;
    for (const QChar c : text) {
        // Thousands separators are skipped wherever they stand, so "1.2.3" with "." as thousands
        // reads as 123.
        if (c == thousands)
            continue;
        if (n == kLongest)
            return std::nullopt;
        if (c >= u'0' && c <= u'9') {
            digits[n++] = char(c.unicode());
            digit = true;
        } else if (c == u'-' && n == 0) {
            digits[n++] = '-';
        } else if (c == decimal && !point) {
            digits[n++] = '.';
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Turns away texts without a digit and those ending in, or starting with, the decimal point,
    // such as "5," or ",5" and "-,5" (decimal ","). With "." for thousands and "," for decimal,
    // "1.234,50" becomes "1234.50", which reads as 1234.5.
    if (!digit || digits[n - 1] == '.' || (n > 1 && digits[0] == '-' && digits[1] == '.') ||
        digits[0] == '.')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + n, value);
    if (error != std::errc() || end != digits + n)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ImportNumber(const QString& text) {
    const RegionalSettings& regional = Regional();
    if (const auto plain = plainDecimal(QStringView(text).trimmed(), regional.thousandSeparator,
                                        regional.decimalSeparator))
        return plain;
    // Takes what the scan turns away, such as a leading plus or an exponent. Only the first
    // decimal separator becomes ".", and infinities and NaN are refused.
    QString t = text.trimmed();
    t.remove(regional.thousandSeparator);
    const qsizetype point = t.indexOf(regional.decimalSeparator);
    if (point >= 0)
        t[point] = u'.';
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// A whole number as ImportNumber reads it, rounded; plain digits (the common
// case of a number column) are read without the float conversion.
std::optional<double> wholeNumber(const QString& text) {
    const QStringView t = QStringView(text).trimmed();
    const qsizetype sign = !t.isEmpty() && t.front() == u'-' ? 1 : 0;
    // At most 15 characters (a minus counts), so every such value is held exactly by a double.
    if (t.size() > sign && t.size() <= 15 &&
        std::all_of(t.begin() + sign, t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return double(t.toLongLong());
    const std::optional<double> number = ImportNumber(text);
    if (!number)
        return std::nullopt;
    // Anything else is read as a decimal and rounded half away from zero: "2,5" gives 3 and "-2,5"
    // gives -3.
    return std::round(*number);
}

// A part that is no number becomes 0, which makes the QDate built from it invalid when it is the
// day or month.
int numberOrZero(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// 0–29 map to 20xx and 30–99 to 19xx, so "5" becomes 2005 and "75" becomes 1975. Years 100–1898
// become 1899, and all other values pass unchanged.
int fullYear(int year) {
    if (year >= 0 && year <= 29)
        return year + 2000;
    if (year >= 30 && year <= 99)
        return year + 1900;
    if (year >= 100 && year <= 1898)
        return 1899;
    return year;
}

QDate importDate(const QString& text) {
    // Only the text before the first blank counts, so a time after the date is ignored.
    const QString date = text.trimmed().section(u' ', 0, 0);
    const QChar separator = Regional().dateSeparator;
    int day = 0, month = 0, year = 0;
    // A missing or empty year part reads as 0 and so as 2000: with "." as separator, "1.5" becomes
    // 1 May 2000.
    if (date.contains(separator)) {
        const QStringList parts = date.split(separator);
        day = numberOrZero(parts.value(0));
        month = numberOrZero(parts.value(1));
        year = numberOrZero(parts.value(2));
    } else {
        // Without a separator the positions are fixed: "311224" gives 31.12.2024, and "3112" gives
        // 31.12.2000.
        day = numberOrZero(date.left(2));
        month = numberOrZero(date.mid(2, 2));
        year = numberOrZero(date.mid(4));
    }
    return QDate(fullYear(year), month, day);
}

// Hours, minutes and optional seconds at the regional time separator.
QTime importTime(const QString& text) {
    const QStringList parts = text.trimmed().split(Regional().timeSeparator);
    // "12:30" gives 12:30:00; "12" alone or four parts give an invalid time.
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    return QTime(values[0], values[1], values[2]);
}

QDateTime importDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    // The date must contain the regional separator, so the fixed-position form "311224" is no
    // date-time.
    if (!datePart.contains(Regional().dateSeparator))
        return {};
    const QDate date = importDate(datePart);
    if (!date.isValid())
        return {};
    // A date alone is taken as midnight, and a time that cannot be read spoils the whole value.
    if (blank < 0)
        return QDateTime(date, QTime(0, 0));
    const QTime time = importTime(trimmed.mid(blank + 1));
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

ImportValue set(QVariant value) {
    return {ImportValue::Set, std::move(value)};
}

ImportValue refused(ImportValue::Fault fault) {
    return {ImportValue::Refused, QVariant(), fault};
}

} // namespace

// The first switch handles types for which blanks are a value (strings) or which are never set
// from text (AutoInc, Graphic).
ImportValue ConvertImportText(FieldType type, const QString& text) {
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return set(text);
    case FieldType::FmtMemo: {
        QString plain = text;
        // "a***b" becomes "a" and "b" on two lines.
        plain.replace(u"***"_s, u"\n"_s);
        return set(plain);
    }
    case FieldType::Boolean: {
        if (text.isEmpty())
            return {};
        const QChar first = text.front().toUpper();
        // Case does not matter: "nein" and "falsch" give false, while "ja" and "1" give true.
        return set(!(first == u'0' || first == u'F' || first == u'N'));
    }
    case FieldType::AutoInc:
    case FieldType::Graphic:
        return {};
    default:
        break;
    }
    // A column of blanks is as empty as an empty one: the field keeps its value.
    if (text.trimmed().isEmpty())
        return {};
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer: {
        const std::optional<double> number = wholeNumber(text);
        if (!number)
            return refused(ImportValue::NotANumber);
        // The field's own range, so that nothing is stored but what was read.
        const double low = type == FieldType::Smallint ? std::numeric_limits<qint16>::min()
                                                       : std::numeric_limits<qint32>::min();
        const double high = type == FieldType::Smallint ? std::numeric_limits<qint16>::max()
                                                        : std::numeric_limits<qint32>::max();
        if (*number < low || *number > high)
            return refused(ImportValue::OutOfRange);
        return set(int(*number));
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const std::optional<double> number = ImportNumber(text);
        return number ? set(*number) : refused(ImportValue::NotANumber);
    }
    case FieldType::Date: {
        const QDate date = importDate(text);
        return date.isValid() ? set(date) : refused(ImportValue::NotADate);
    }
    case FieldType::Time: {
        QString part = text;
        const qsizetype blank = text.indexOf(u' ');
        // A blank that is not the last character marks a date and time, of which only the time is
        // read: "01.01.2024 08:15" gives 08:15. A trailing blank leaves the text whole for
        // importTime to trim.
        if (blank >= 0 && blank < text.size() - 1)
            part = text.mid(blank + 1);
        const QTime time = importTime(part);
        if (!time.isValid())
            return refused(ImportValue::NotATime);
        // Midnight is how an empty time column of another program reads.
        if (time == QTime(0, 0))
            return {};
        return set(time);
    }
    case FieldType::DateTime: {
        const QDateTime moment = importDateTime(text);
        return moment.isValid() ? set(moment) : refused(ImportValue::NotADate);
    }
    default:
        // Field types without a reader here keep their value.
        return {};
    }
}

QString ImportRefusal(ImportValue::Fault fault, const QString& text) {
    const QString shown = ShownValue(text);
    switch (fault) {
    case ImportValue::OutOfRange:
        return u"Der Wert \"%1\" liegt außerhalb des zulässigen Bereichs."_s.arg(shown);
    case ImportValue::NotANumber:
        return u"\"%1\" ist keine Zahl."_s.arg(shown);
    case ImportValue::NotADate:
        return u"\"%1\" ist kein Datum."_s.arg(shown);
    case ImportValue::NotATime:
        return u"\"%1\" ist keine Uhrzeit."_s.arg(shown);
    case ImportValue::NoFault:
        break;
    }
    // NoFault, and any fault without a sentence of its own, falls to this general sentence.
    return u"\"%1\" ist kein zulässiger Wert."_s.arg(shown);
}
