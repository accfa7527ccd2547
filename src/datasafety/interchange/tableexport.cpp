/*
 * Turns table records into lines of a delimited text file, driven by an export definition: a head
 * record names the source table, filter, output file, separator and quote character, and line
 * records list the fields and pictures in column order. RunTableExport reads the head and lines,
 * checks the table, output name, filter and fields before writing anything, then formats each
 * record's fields with FormatTableExportValue and commits the file through TextFileWriter. Every
 * outcome is reported to the user here through message boxes. The smaller functions give labels,
 * type numbers and default names for the definition editor, and MoveExportLine reorders line
 * records by swapping their ES_Sort values.
 */
#include "datasafety/interchange/tableexport.h"

#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "core/settings/regionalsettings.h"
#include "core/values/conversions.h"
#include "core/values/datetimeformat.h"
#include "datasafety/exportfailurelog.h"
#include "datasafety/filesetreplacement.h"
#include "datasafety/interchange/exportformat.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/interchange/textfilewriter.h"
#include "platform/richtext/rtf.h"
#include "platform/sql/filterexpr.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDir>
#include <vector>

using namespace Qt::StringLiterals;
using table::FieldType;

// Date and DateTime share one label, as do the three integer types; Time, and any type not listed,
// falls through to "nicht erlaubt".
QString ExportTypeName(FieldType type) {
    switch (type) {
    case FieldType::String:
        return u"Text"_s;
    case FieldType::Date:
    case FieldType::DateTime:
        return u"Datum"_s;
    case FieldType::Memo:
        return u"- Memo"_s;
    case FieldType::FmtMemo:
        return u"- RTF"_s;
    case FieldType::Graphic:
        return u"* Grafik"_s;
    case FieldType::Boolean:
        return u"Logisch"_s;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return u"Ganzzahl"_s;
    case FieldType::Currency:
        return u"Währung"_s;
    case FieldType::Float:
        return u"Kommazahl"_s;
    case FieldType::Time:
        break;
    }
    return u"nicht erlaubt"_s;
}

// Any type without a case gets 0.
int ExportTypeNumber(FieldType type) {
    // The numbering of the stored definitions of earlier versions.
    switch (type) {
    case FieldType::String:
        return 1;
    case FieldType::Smallint:
        return 2;
    case FieldType::Integer:
        return 3;
    case FieldType::Boolean:
        return 5;
    case FieldType::Float:
        return 6;
    case FieldType::Currency:
        return 7;
    case FieldType::Date:
        return 9;
    case FieldType::Time:
        return 10;
    case FieldType::DateTime:
        return 11;
    case FieldType::AutoInc:
        return 14;
    case FieldType::Memo:
        return 16;
    case FieldType::Graphic:
        return 17;
    case FieldType::FmtMemo:
        return 18;
    }
    return 0;
}

// n is the picture's length and becomes the width; d and t are the 1-based positions of the
// regional decimal and thousands separators, 0 when absent. For example, with ',' as the decimal
// separator and '.' for thousands, "9.999,99" gives n=8, t=2, d=6, so the grouped form is used
// with decimalsAfter(6)=2 decimals.
QString FormatTableExportFloat(double value, const QString& picture) {
    const RegionalSettings& regional = Regional();
    if (picture.isEmpty())
        return FloatToStrLocal(4, 2, value);
    const int n = int(picture.size());
    const int d = int(picture.indexOf(regional.decimalSeparator)) + 1;
    const int t = int(picture.indexOf(regional.thousandSeparator)) + 1;
    // Counts the characters after a separator's position; a result outside 1..n-1 (separator last,
    // or position 0) yields no decimals.
    const auto decimalsAfter = [n](int position) {
        const int decimals = n - position;
        return decimals >= 1 && decimals <= n - 1 ? decimals : 0;
    };
    QString text;
    if (d > 0 && t > 0)
        text = FloatToStrGrouped(n, decimalsAfter(std::max(d, t)), value);
    else if (d > 0)
        text = FloatToStrLocal(n, decimalsAfter(d), value);
    else
        text = FloatToStrFix(n, t > 0 ? decimalsAfter(t) : 0, value);
    // An '@' anywhere in the picture drops the padding the width adds.
    return picture.contains(u'@') ? text.trimmed() : text;
}

namespace {

// Reduces a stored RTF value to its plain text and joins its lines with spaces, so that a
// formatted memo never breaks the record's output line. The stored text is handed over as Latin-1
// bytes.
QString plainLine(const QString& stored) {
    QString text = richtext::plainTextOfRtf(stored.toLatin1());
    text.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line.remove(u'\r');
    return lines.join(u' ');
}

// Without a picture the pattern follows the field type. A picture containing '/' is used as the
// format itself. Any other picture only chooses between the compact "ddmmyy" and "ddmmyyyy" forms,
// by whether it contains "yyyy" in any case.
QString dateValue(const table::Field& field, const QString& picture) {
    const TDateTime value = FieldDateTime(field);
    if (picture.isEmpty()) {
        switch (field.type()) {
        case FieldType::Time:
            return FormatDateTime(u"hh:nn:ss"_s, value);
        case FieldType::DateTime:
            return FormatDateTime(u"dd/mm/yyyy hh:nn:ss"_s, value);
        default:
            return FormatDateTime(u"dd/mm/yyyy"_s, value);
        }
    }
    if (picture.contains(u'/'))
        return FormatDateTime(picture, value);
    const bool fourDigits = picture.contains(u"yyyy"_s, Qt::CaseInsensitive);
    // An empty date is written as zeros of the same width as a filled one, e.g. "00000000" for a
    // four-digit-year picture.
    if (value == EmptyDate)
        return fourDigits ? u"00000000"_s : u"000000"_s;
    return FormatDateTime(fourDigits ? u"ddmmyyyy"_s : u"ddmmyy"_s, value);
}

} // namespace

// Only text and memo values are wrapped in the delimiter; numbers, booleans and dates are written
// bare, and a graphic field yields an empty string.
QString FormatTableExportValue(const table::Field& field, const QString& picture,
                               const QString& delimiter) {
    const int n = int(picture.size());
    switch (field.type()) {
    case FieldType::String:
    case FieldType::Memo:
        return delimiter + PicturedText(field.asString(), picture) + delimiter;
    case FieldType::FmtMemo:
        return delimiter + plainLine(field.asString()) + delimiter;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qint64 value = field.asIntegerOr(0);
        if (picture.isEmpty())
            return QString::number(value);
        // A picture starting with '0' selects the zero-filling conversion; either way the
        // picture's length is the width.
        const QString text =
            picture.front() == u'0' ? IntToStrZero(value, n) : IntToStrWidth(value, n);
        return picture.contains(u'@') ? text.trimmed() : text;
    }
    case FieldType::Boolean: {
        const bool value = field.asBooleanOr(false);
        if (picture.isEmpty())
            return BoolToJN(value);
        // A picture such as "J/N" gives its text before the slash for true and after it for false.
        // A slash in last place, or none, falls back to "true"/"false".
        const qsizetype slash = picture.indexOf(u'/');
        if (slash >= 0 && slash < picture.size() - 1)
            return value ? picture.left(slash) : picture.mid(slash + 1);
        return value ? u"true"_s : u"false"_s;
    }
    case FieldType::Float:
    case FieldType::Currency:
        return FormatTableExportFloat(field.asFloatOr(0.0), picture);
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return dateValue(field, picture);
    case FieldType::Graphic:
        break;
    }
    return {};
}

// Only a database named "LumoDB", compared case-insensitively, is marked " (Beweg) "; any other
// gets " (Ablag) ", e.g. "Export (Beweg) KUNDEN.DB".
QString NewExportDescription(const QString& databaseName, const QString& tableName) {
    const bool working = databaseName.compare(u"LumoDB"_s, Qt::CaseInsensitive) == 0;
    return u"Export"_s + (working ? u" (Beweg) "_s : u" (Ablag) "_s) + tableName;
}

// Strips the last extension and appends ".TXT": "KUNDEN.DB" becomes "KUNDEN.TXT", and a name
// without a dot is kept whole. The folder is joined as given, so it must end with a separator.
QString NewExportFileName(const QString& importExportDir, const QString& tableName) {
    const qsizetype dot = tableName.lastIndexOf(u'.');
    return importExportDir + (dot < 0 ? tableName : tableName.left(dot)) + u".TXT"_s;
}

namespace {

// The head record's settings, read once before the head table is closed.
struct Head {
    QString description;
    QString separator;
    QString delimiter;
    QString output;
    QString databaseName;
    QString tableName;
    QString filter;
    bool headline = false;
};

// One export column: the source field's name and its picture.
struct Line {
    QString fieldName;
    QString picture;
};

} // namespace

// Returns true only when at least one record was written and the file committed. Every error, and
// an export with no records, returns false after its message.
bool RunTableExport(const QString& databaseName, const QString& headTableName,
                    const QString& lineTableName, int definitionId,
                    const std::function<void()>& poll) {
    ExportFailureLog failureLog(u"Allgemeiner Datenexport"_s);
    const std::shared_ptr<table::Database> db = table::aliases::database(databaseName);
    Head head;
    {
        table::Table heads(db, headTableName);
        heads.open();
        // The head is found by its id; without one no lines are read at all.
        if (!heads.locate({u"EK_ID"_s}, {definitionId})) {
            ShowError(u"Tabelle nicht gefunden!"_s);
            return false;
        }
        head.description = heads.field(u"EK_Bezeich"_s).asString().trimmed();
        head.separator = heads.field(u"EK_Separ"_s).asString();
        head.delimiter = heads.field(u"EK_Delim"_s).asString();
        head.output = heads.field(u"EK_ExpName"_s).asString();
        head.databaseName = heads.field(u"EK_Databasename"_s).asString();
        head.tableName = heads.field(u"EK_Tablename"_s).asString();
        head.filter = heads.field(u"EK_SourceFilter"_s).asString().trimmed();
        head.headline = heads.field(u"EK_Headline"_s).asBooleanOr(false);
    }
    if (!head.description.isEmpty())
        failureLog.setWhat(u"Allgemeiner Datenexport „%1“"_s.arg(head.description));
    std::vector<Line> lines;
    {
        table::Table rows(db, lineTableName);
        // The I_Ref index, ranged on the definition id, keeps only this definition's lines and
        // gives their order, which is the column order.
        rows.setIndexName(u"I_Ref"_s);
        rows.open();
        rows.setRange({definitionId}, {definitionId});
        for (rows.first(); !rows.eof(); rows.next())
            lines.push_back(
                {rows.field(u"ES_FieldName"_s).asString(), rows.field(u"ES_Format"_s).asString()});
    }
    if (head.tableName.isEmpty()) {
        ShowError(u"Tabelle nicht gefunden!"_s);
        return false;
    }
    if (head.output.trimmed().isEmpty()) {
        ShowError(u"Für diese Exportdefinition ist kein Ausgabename angegeben!"_s);
        return false;
    }
    // An empty database name in the head means the definitions' own database.
    const auto source =
        table::aliases::database(head.databaseName.isEmpty() ? databaseName : head.databaseName);
    if (!source->exists(head.tableName)) {
        ShowError(u"Die Tabelle %1 wurde nicht gefunden!"_s.arg(head.tableName));
        return false;
    }
    table::Table records(source, head.tableName);
    std::vector<const table::Field*> fields;
    {
        const table::TableDef def = source->tableDef(head.tableName);
        // Checked before anything is written: a filter that does not parse
        // or names a field the table lacks, and lines naming such a field.
        if (!head.filter.isEmpty()) {
            try {
                // Parsing and binding throw DbError on a syntax error or a field the table lacks;
                // names are bound case-sensitively.
                sqltext::FilterExpr::parse(head.filter)
                    .bind(sqltext::fieldsOf(def), Qt::CaseSensitive);
            } catch (const DbError& error) {
                ShowError(u"Die Filter-Anweisung \"%1\" ist ungültig:\r%2\r\rEs wurde nichts "
                          u"exportiert."_s.arg(head.filter, error.message()));
                return false;
            }
            records.setFilter(head.filter);
            records.setFiltered(true);
        }
        records.open();
        for (const Line& line : lines) {
            const table::Field* field = records.findField(line.fieldName);
            // Calculated fields are refused like missing ones. The pointers stay tied to
            // `records`, and fields[i] always belongs to lines[i].
            if (!field || field->isCalculated()) {
                ShowError(u"Das Feld \"%1\" ist in der Tabelle %2 nicht vorhanden!\r\rEs wurde "
                          u"nichts exportiert."_s.arg(line.fieldName, head.tableName));
                return false;
            }
            fields.push_back(field);
        }
    }
    // Only the first character of each setting counts; an empty separator defaults to ';', and an
    // empty delimiter writes text unquoted.
    const QString separator = head.separator.isEmpty() ? u";"_s : head.separator.left(1);
    const QString delimiter = head.delimiter.left(1);

    const ExportContents contents(
        head.description.isEmpty() ? QString() : u"Exportdefinition „%1“"_s.arg(head.description));
    TextFileWriter file(head.output);
    if (!file.open()) {
        // One message: the folder's refusal, or this one.
        if (!file.failureReported())
            ShowError(
                file.withFailureReason(u"Kann Datei "_s + head.output + u" nicht erzeugen!"_s));
        return false;
    }
    bool ok = true;
    // The headline quotes each field name with the delimiter; the trailing separator is cut off,
    // as in the records.
    if (head.headline) {
        QString text;
        for (const Line& line : lines)
            text += delimiter + line.fieldName + delimiter + separator;
        if (text.endsWith(separator))
            text.chop(separator.size());
        ok = file.writeHeaderLine(text);
    }
    int count = 0;
    // The first failed write ends the loop; count holds only lines actually written.
    for (records.first(); ok && !records.eof(); records.next()) {
        QString text;
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += FormatTableExportValue(*fields[i], lines[i].picture, delimiter) + separator;
        if (text.endsWith(separator))
            text.chop(separator.size());
        ok = file.writeLine(text);
        if (ok)
            ++count;
        // Called after each record so the caller can keep its window responsive; it may be empty.
        if (poll)
            poll();
    }
    // The file is committed only when every line was written; count==0 tells it that the export is
    // empty.
    if (!ok || !file.commit(count == 0)) {
        // As every export says it: the file, and the system's reason (a full disk).
        ShowError(
            file.withFailureReason(u"Kann nicht in Datei "_s + head.output + u" schreiben!"_s));
        return false;
    }
    if (count == 0) {
        // The file was replaced all the same: the program reading it must
        // not take the previous records twice; the previous one is kept.
        const QString name = QDir::toNativeSeparators(head.output);
        const QString nothing = NothingExportedText(name);
        ShowInfo((file.replaced() ? nothing : WithoutEarlierFile(nothing, name)) +
                 KeptAsideText(file.keptAside()));
        return false;
    }
    ShowInfo(u"Der Datenexport wurde ausgeführt.\r"_s +
             CountedText(count, u"Es wurden %1 Datensätze exportiert"_s,
                         u"Es wurde %1 Datensatz exportiert"_s) +
             KeptAsideText(file.keptAside()));
    return true;
}

// Moves the current line one place up or down in the table's current order by swapping ES_Sort
// with its neighbour. It returns false, with the cursor back on the line, when the table is empty
// or the line is already first or last.
bool MoveExportLine(table::Table& lines, bool up) {
    if (lines.isEmpty())
        return false;
    const table::Bookmark moved = lines.bookmark();
    const int own = lines.field(u"ES_Sort"_s).asIntegerOr(0);
    if (up)
        lines.prior();
    else
        lines.next();
    if ((up && lines.bof()) || (!up && lines.eof())) {
        lines.gotoBookmark(moved);
        return false;
    }
    const int other = lines.field(u"ES_Sort"_s).asIntegerOr(0);
    const table::Bookmark neighbour = lines.bookmark();
    // The three posts form one unit; the neighbour first takes -1, so at no step do the two rows
    // hold the same ES_Sort. Moving 3 down past 4: neighbour to -1, line to 4, neighbour to 3.
    table::Transaction tx(*lines.database());
    lines.edit();
    lines.field(u"ES_Sort"_s).setValue(-1);
    lines.post();
    lines.gotoBookmark(moved);
    lines.edit();
    lines.field(u"ES_Sort"_s).setValue(other);
    lines.post();
    lines.gotoBookmark(neighbour);
    lines.edit();
    lines.field(u"ES_Sort"_s).setValue(own);
    lines.post();
    tx.commit();
    // The cursor ends on the moved line, wherever its new value puts it.
    lines.gotoBookmark(moved);
    return true;
}
