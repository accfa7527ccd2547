/*
 * Tests the import helpers that read a definition file into items and keys, cut a data line into
 * values, and turn one column's text into a field value or a refusal with its message. Each test
 * runs a table of cases through one function and compares the result. setValue reduces a
 * conversion to its value, so a skipped or refused text compares as an invalid QVariant. The
 * number and date tests hold a RegionalGuard for their whole body, because their cases are written
 * for "." as grouping and "," as the decimal mark.
 */
#include "core/regionalguard.h"
#include "datasafety/interchange/importformat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using table::FieldType;

namespace {

// The rows show the item rule: one to four characters before ":", the target up to "=", and the
// source up to ">" or to the line's end. Neither part is trimmed, so " K_Nr" keeps its blank.
TEST(ImportDefinitionReader, ItemLinesTakeTargetAndSourceAsWritten) {
    const struct {
        const char16_t* line;
        const char16_t* target; // nullptr: no item
        const char16_t* source;
    } cases[] = {
        {u"1:K_Nr=Kundennummer>Schlüssel", u"K_Nr", u"Kundennummer"},
        {u"1234:K_Nr=Kundennummer", u"K_Nr", u"Kundennummer"},    // no ">": to the end
        {u"1: K_Nr=Kundennummer >x", u" K_Nr", u"Kundennummer "}, // not trimmed
        {u"7:K_Name1=&&X>", u"K_Name1", u"&&X"},
        {u"12345:K_Nr=Kundennummer>", nullptr, nullptr}, // five characters before ":"
        {u":K_Nr=Kundennummer>", nullptr, nullptr},      // none before ":"
        {u"1:K_Nr>Kundennummer", nullptr, nullptr},      // no "="
        {u"Kommentar ohne Gleichheitszeichen", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        // Each line is parsed alone, so a rejected line must leave items empty rather than give a
        // partial item.
        const ImportDefinitionText def = ParseImportDefinition({line});
        if (!c.target) {
            EXPECT_TRUE(def.items.isEmpty()) << line.toStdString();
            continue;
        }
        // ASSERT ends the test here, so first() is never read on a list of the wrong size.
        ASSERT_EQ(def.items.size(), 1) << line.toStdString();
        EXPECT_EQ(def.items.first().target, QString::fromUtf16(c.target)) << line.toStdString();
        EXPECT_EQ(def.items.first().source, QString::fromUtf16(c.source)) << line.toStdString();
    }
}

// With no lines the defaults hold: '"' as delimiter, ';' as separator and no data file. Key case
// is ignored ("delim" works), "#9" is expected to give a tab, and the unknown key OTHER changes
// nothing.
TEST(ImportDefinitionReader, KeysSetDelimiterSeparatorAndDataFile) {
    const ImportDefinitionText defaults = ParseImportDefinition({});
    EXPECT_EQ(defaults.delimiter, QChar(u'"'));
    EXPECT_EQ(defaults.separator, QChar(u';'));
    EXPECT_TRUE(defaults.dataFile.isEmpty());

    const ImportDefinitionText def = ParseImportDefinition(
        {u"delim='"_s, u"SEPAR=#9"_s, u"SFILE=C:\\Daten\\kunden neu.asc "_s, u"OTHER=1"_s});
    EXPECT_EQ(def.delimiter, QChar(u'\''));
    EXPECT_EQ(def.separator, QChar(u'\t'));
    EXPECT_EQ(def.dataFile, u"C:\\Daten\\kunden neu.asc "_s); // taken as written

    // An empty DELIM clears the delimiter, but an empty SEPAR keeps the earlier '|'. "SEPAR=|;"
    // takes only its first character.
    const ImportDefinitionText none =
        ParseImportDefinition({u"DELIM="_s, u"SEPAR=|;"_s, u"SEPAR="_s, u"SFILE="_s});
    EXPECT_FALSE(none.delimiter.has_value());
    EXPECT_EQ(none.separator, QChar(u'|')); // an empty value changes nothing
    EXPECT_TRUE(none.dataFile.isEmpty());
}

// Values lie between separators, and a delimiter pair keeps its separators inside the value. A
// trailing separator adds no empty value: "a;b;" gives two. Doubled quotes inside are kept as
// written. An empty line gives one null value. An unclosed quote drops that value and the rest of
// the line. Without a delimiter, quotes are ordinary characters: "\"a;b\";c" gives three values.
TEST(ImportSplitter, SeparatorsInsideDelimitersBelongToTheValue) {
    const std::optional<QChar> quote = QChar(u'"');
    const struct {
        const char16_t* line;
        QChar separator;
        std::optional<QChar> delimiter;
        QStringList values;
    } cases[] = {
        {u"a;b;c", u';', quote, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a;b;", u';', quote, {u"a"_s, u"b"_s}},
        {u"\"Schulz; Hausverwaltung\";2", u';', quote, {u"Schulz; Hausverwaltung"_s, u"2"_s}},
        {u"\"Er sagte \"\"ja\"\"\";x", u';', quote, {u"Er sagte \"\"ja\"\""_s, u"x"_s}},
        {u"a;;c", u';', quote, {u"a"_s, QString(), u"c"_s}},
        {u"", u';', quote, {QString()}},
        {u"a;\"offen;b", u';', quote, {u"a"_s}}, // an open quote drops the rest
        {u"a;\"offen;", u';', quote, {u"a"_s}},
        {u"\"\";x", u';', quote, {QString(), u"x"_s}},
        {u"\"a;b\";c", u';', std::nullopt, {u"\"a"_s, u"b\""_s, u"c"_s}},
        {u"1\tMeier GmbH\t10115", u'\t', quote, {u"1"_s, u"Meier GmbH"_s, u"10115"_s}},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(SplitDelimitedLine(line, c.separator, c.delimiter), c.values)
            << line.toStdString();
    }
}

// Tests that must tell Skip from Refused call ConvertImportText directly.
QVariant setValue(FieldType type, const QString& text) {
    const ImportValue value = ConvertImportText(type, text);
    return value.kind == ImportValue::Set ? value.value : QVariant();
}

// "1234.50" reads as 123450 because "." only groups digits, while ",5" gives 0.5 and "1,5e3" gives
// 1500. Outer blanks are allowed, as " 12 " shows.
TEST(ImportConversion, NumbersFollowTheGermanSettings) {
    RegionalGuard german;
    const struct {
        const char16_t* text;
        double value;
    } floats[] = {
        {u"1.234,50", 1234.5}, {u"1234,50", 1234.5}, {u"1234.50", 123450.0}, {u" 12 ", 12.0},
        {u"-0,5", -0.5},       {u"0,1", 0.1},        {u",5", 0.5},           {u"-,5", -0.5},
        {u"12,", 12.0},        {u"1,5e3", 1500.0},   {u"+3", 3.0},
    };
    for (const auto& c : floats) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_DOUBLE_EQ(setValue(FieldType::Float, text).toDouble(), c.value)
            << text.toStdString();
        // Each float case must convert the same way as Currency.
        EXPECT_DOUBLE_EQ(setValue(FieldType::Currency, text).toDouble(), c.value);
    }
    // "1.234" is grouping, so it gives 1234. "2,5" is rounded to 3, not cut to 2. The bounds 32767
    // for Smallint and the qint32 minimum for Integer are still accepted.
    const struct {
        FieldType type;
        const char16_t* text;
        int value;
    } whole[] = {
        {FieldType::Integer, u"42", 42},
        {FieldType::Integer, u"1.234", 1234},
        {FieldType::Integer, u"2,5", 3},
        {FieldType::Smallint, u"-5", -5},
        {FieldType::Smallint, u"32767", 32767},
        {FieldType::Integer, u"-2147483648", std::numeric_limits<qint32>::min()},
    };
    for (const auto& c : whole) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(setValue(c.type, text).toInt(), c.value) << text.toStdString();
    }
}

// One past each bound (32768 or -32769 for Smallint, beyond qint32 for Integer) must be refused
// with OutOfRange, never wrapped or clamped to fit.
TEST(ImportConversion, OutOfRangeNumbersAreRefusedNotCut) {
    RegionalGuard german;
    const struct {
        FieldType type;
        const char16_t* text;
    } refused[] = {
        {FieldType::Smallint, u"70000"},      {FieldType::Smallint, u"-32769"},
        {FieldType::Smallint, u"32768"},      {FieldType::Integer, u"3000000000"},
        {FieldType::Integer, u"-2147483649"},
    };
    for (const auto& c : refused) {
        const ImportValue value = ConvertImportText(c.type, QString::fromUtf16(c.text));
        EXPECT_EQ(value.kind, ImportValue::Refused) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value.fault, ImportValue::OutOfRange);
    }
}

// A typing error must not reach a stored number or date: what is no value
// of its field is refused, never read as 0 or passed over.
TEST(ImportConversion, TextsThatAreNoValueOfTheirFieldAreRefused) {
    // Cases with a message also check ImportRefusal's wording; nullptr skips that check. "5 000"
    // is refused although " 12 " is accepted, so only outer blanks are allowed. "12abc" is
    // refused, not read as 12.
    RegionalGuard german;
    const struct {
        FieldType type;
        const char16_t* text;
        ImportValue::Fault fault;
        const char16_t* message;
    } cases[] = {
        {FieldType::Currency, u"viel", ImportValue::NotANumber, u"\"viel\" ist keine Zahl."},
        {FieldType::Currency, u"1,2,3", ImportValue::NotANumber, u"\"1,2,3\" ist keine Zahl."},
        {FieldType::Float, u"abc", ImportValue::NotANumber, nullptr},
        {FieldType::Float, u"--1", ImportValue::NotANumber, nullptr},
        {FieldType::Float, u"1-", ImportValue::NotANumber, nullptr},
        {FieldType::Float, u"5 000", ImportValue::NotANumber, nullptr},
        {FieldType::Smallint, u"x", ImportValue::NotANumber, nullptr},
        {FieldType::Integer, u"abc", ImportValue::NotANumber, nullptr},
        {FieldType::Integer, u"12abc", ImportValue::NotANumber, nullptr},
        {FieldType::Date, u"31.02.2001", ImportValue::NotADate, u"\"31.02.2001\" ist kein Datum."},
        {FieldType::Date, u"310201", ImportValue::NotADate, nullptr},
        {FieldType::Date, u"Montag", ImportValue::NotADate, nullptr},
        {FieldType::DateTime, u"gestern", ImportValue::NotADate, nullptr},
        {FieldType::DateTime, u"31.02.2001 10:00", ImportValue::NotADate, nullptr},
        {FieldType::Time, u"halb elf", ImportValue::NotATime, u"\"halb elf\" ist keine Uhrzeit."},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const ImportValue value = ConvertImportText(c.type, text);
        EXPECT_EQ(value.kind, ImportValue::Refused) << text.toStdString();
        EXPECT_EQ(value.fault, c.fault) << text.toStdString();
        if (c.message) {
            EXPECT_EQ(ImportRefusal(value.fault, text), QString::fromUtf16(c.message));
        }
    }
    // Blanks alone are an empty column: the field keeps its value.
    for (const FieldType type : {FieldType::Currency, FieldType::Integer, FieldType::Date,
                                 FieldType::Time, FieldType::DateTime})
        EXPECT_EQ(ConvertImportText(type, u"   "_s).kind, ImportValue::Skip);
    // A long value is cut in the message, which stays readable.
    EXPECT_EQ(ImportRefusal(ImportValue::NotANumber, QString(100, u'x')),
              u'"' + QString(60, u'x') + u"…\" ist keine Zahl."_s);
}

// "ja" and "x" give true, and "falsch" gives false, so the false set is wider than the three
// single characters in the test's name. Empty text gives Skip, not false.
TEST(ImportConversion, BooleansAreFalseOnlyForZeroFAndN) {
    for (const QString& text : {u"J"_s, u"Y"_s, u"T"_s, u"1"_s, u"x"_s, u"ja"_s})
        EXPECT_EQ(setValue(FieldType::Boolean, text), QVariant(true)) << text.toStdString();
    for (const QString& text : {u"N"_s, u"n"_s, u"F"_s, u"0"_s, u"falsch"_s})
        EXPECT_EQ(setValue(FieldType::Boolean, text), QVariant(false)) << text.toStdString();
    EXPECT_EQ(ConvertImportText(FieldType::Boolean, QString()).kind, ImportValue::Skip);
}

// "311201" is read as day, month, two-digit year. Two-digit years split as 45→1945 and 29→2029.
// Year 1500 is expected to become 1899. "3112" with no year takes 2000. A trailing time and a
// leading blank are ignored, and an impossible day such as 31.02 is refused.
TEST(ImportConversion, DatesWithAndWithoutSeparators) {
    RegionalGuard german;
    const struct {
        const char16_t* text;
        QDate date; // invalid: refused as no date
    } cases[] = {
        {u"311201", QDate(2001, 12, 31)},
        {u"31.12.01", QDate(2001, 12, 31)},
        {u"31.12.2001 10:30", QDate(2001, 12, 31)},
        {u"31.12.1998", QDate(1998, 12, 31)},
        {u"01.03.45", QDate(1945, 3, 1)},
        {u"01.03.29", QDate(2029, 3, 1)},
        {u"01.03.1500", QDate(1899, 3, 1)},
        {u"3112", QDate(2000, 12, 31)}, // no year
        {u" 01.03.45", QDate(1945, 3, 1)},
        {u"31.02.2001", QDate()},
        {u"310201", QDate()},
        {u"Montag", QDate()},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const ImportValue value = ConvertImportText(FieldType::Date, text);
        if (!c.date.isValid()) {
            EXPECT_EQ(value.kind, ImportValue::Refused) << text.toStdString();
            continue;
        }
        ASSERT_EQ(value.kind, ImportValue::Set) << text.toStdString();
        EXPECT_EQ(value.value.toDate(), c.date) << text.toStdString();
    }
}

// A Time field takes the time part of a date-time text. "00:00:00" gives Skip, so midnight is
// never stored as a time. A DateTime without a time gets midnight. Only FmtMemo turns "***" into a
// line break; Memo and String keep the text as written, blanks included. Graphic and AutoInc skip
// even non-empty text.
TEST(ImportConversion, TimesDateTimesMemosAndOtherTypes) {
    RegionalGuard german;
    EXPECT_EQ(setValue(FieldType::Time, u"10:30"_s).toTime(), QTime(10, 30));
    EXPECT_EQ(setValue(FieldType::Time, u"31.12.2001 10:30:15"_s).toTime(), QTime(10, 30, 15));
    EXPECT_EQ(ConvertImportText(FieldType::Time, u"00:00:00"_s).kind, ImportValue::Skip);
    EXPECT_EQ(ConvertImportText(FieldType::Time, u"halb elf"_s).kind, ImportValue::Refused);
    EXPECT_EQ(setValue(FieldType::DateTime, u"31.12.2001 10:30:15"_s).toDateTime(),
              QDateTime(QDate(2001, 12, 31), QTime(10, 30, 15)));
    EXPECT_EQ(setValue(FieldType::DateTime, u"31.12.2001"_s).toDateTime(),
              QDateTime(QDate(2001, 12, 31), QTime(0, 0)));
    EXPECT_EQ(ConvertImportText(FieldType::DateTime, u"gestern"_s).kind, ImportValue::Refused);
    EXPECT_EQ(setValue(FieldType::FmtMemo, u"Zeile 1***Zeile 2"_s).toString(),
              u"Zeile 1\nZeile 2"_s);
    EXPECT_EQ(setValue(FieldType::Memo, u"a***b"_s).toString(), u"a***b"_s);
    EXPECT_EQ(setValue(FieldType::String, u" Text "_s).toString(), u" Text "_s);
    EXPECT_EQ(ConvertImportText(FieldType::Graphic, u"x"_s).kind, ImportValue::Skip);
    EXPECT_EQ(ConvertImportText(FieldType::AutoInc, u"5"_s).kind, ImportValue::Skip);
}

} // namespace
