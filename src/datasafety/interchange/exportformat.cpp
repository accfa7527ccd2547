/*
 * Reads an export definition's lines into settings and items, and turns records of a table into
 * text lines. ParseExportDefinition builds an ExportDefinitionText. ExportLineBuilder resolves
 * each item once against the table into a Step, a field, a condition or a keyword. line() walks
 * those steps for the current record, keeping a stack of IFVAL/IFNUL conditions. Values are
 * formatted by FormatExportValue, which picks a picture rule by field type. The builder holds a
 * reference to the definition and pointers to the table's fields, so both must outlive it.
 */
#include "datasafety/interchange/exportformat.h"

#include "core/settings/regionalsettings.h"
#include "core/values/conversions.h"
#include "core/values/datetimeformat.h"
#include "datasafety/interchange/importformat.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;
using table::FieldType;

// For an item line, the name runs from after the first ":" to the next "=", the param to the next
// ">", and the format is the rest. For example, "1:Kunde=KDNR>000000" gives name "Kunde", param
// "KDNR" and format "000000". Without ">" the param stays empty and the item is dropped.
ExportDefinitionText ParseExportDefinition(const QStringList& lines) {
    ExportDefinitionText def;
    for (const QString& line : lines) {
        if (IsDefinitionItemLine(line)) {
            const qsizetype colon = line.indexOf(u':');
            const qsizetype equals = line.indexOf(u'=', colon + 1);
            if (equals < 0)
                continue;
            ExportItem item;
            item.name = line.mid(colon + 1, equals - colon - 1).trimmed();
            const qsizetype greater = line.indexOf(u'>', equals + 1);
            if (greater >= 0) {
                item.param = line.mid(equals + 1, greater - equals - 1).trimmed();
                item.format = line.mid(greater + 1).trimmed();
            }
            if (!item.name.isEmpty() && !item.param.isEmpty())
                def.items.append(item);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        // Only the key is upper-cased, so keys match in any case. Keys are not trimmed ("DELIM ="
        // matches nothing), and unknown keys are ignored.
        const QString key = line.left(equals).toUpper();
        const QString value = line.mid(equals + 1);
        if (key == u"DELIM"_s) {
            // An empty DELIM turns delimiters off, while an empty SEPAR keeps the default ";".
            def.delimiter = value.isEmpty() ? std::nullopt : std::optional<QChar>(value.front());
        } else if (key == u"SEPAR"_s) {
            if (!value.isEmpty())
                def.separator = value.front();
        } else if (key == u"SFILE"_s) {
            if (!value.trimmed().isEmpty())
                def.outputFile = value.trimmed();
        } else if (key == u"NOHEADER"_s) {
            // Only "TRUE", in any case, suppresses the header. Any other non-empty value turns it
            // on, and an empty one leaves the default.
            if (!value.isEmpty())
                def.writeHeader = value.toUpper() != u"TRUE"_s;
        }
    }
    return def;
}

TDateTime FieldDateTime(const table::Field& field) {
    if (field.isNull())
        return EmptyDate;
    switch (field.type()) {
    case FieldType::Date:
        return DateTimeOfDate(field.asDate());
    case FieldType::Time:
        // A time becomes a fraction of a day: 06:00 is 21600000 / 86400000 = 0.25.
        return field.asTime().msecsSinceStartOfDay() / 86400000.0;
    case FieldType::DateTime: {
        const QDateTime moment = field.asDateTime();
        return DateTimeOfMoment(moment.date(), moment.time());
    }
    default:
        return EmptyDate;
    }
}

// d and t are the 1-based positions of the first regional decimal and thousands separator in the
// picture, 0 when absent, and decimals are the characters after the later one. With "," as decimal
// and "." as thousands, "#.###,00" has n=8, t=2, d=6, giving 2 decimals, grouped. "0000,00" gives
// 2 decimals, fixed. A picture with neither separator gives later=0 and decimals=n, which is reset
// to 0.
QString FormatExportFloat(double value, const QString& picture) {
    const RegionalSettings& regional = Regional();
    const int n = int(picture.size());
    const int d = int(picture.indexOf(regional.decimalSeparator)) + 1;
    const int t = int(picture.indexOf(regional.thousandSeparator)) + 1;
    const int later = std::max(d, t);
    int earlier = d > 0 && t > 0 ? std::min(d, t) : 0;
    int decimals = n - later;
    if (decimals < 1 || decimals > n - 1)
        decimals = 0;
    // Both separators present, but the later one at the end. "#.###," (n=6, t=2, d=6) gives
    // decimals 0 and then 6 - 2 = 4, written without grouping.
    if (d > 0 && t > 0 && decimals == 0) {
        decimals = n - earlier;
        earlier = 0;
    }
    const QString text = earlier != 0 && decimals != 0 ? FloatToStrGrouped(n, decimals, value)
                                                       : FloatToStrFix(n, decimals, value);
    return text.trimmed();
}

namespace {

bool isWhole(FieldType type) {
    return type == FieldType::Smallint || type == FieldType::Integer || type == FieldType::AutoInc;
}

bool isDateKind(FieldType type) {
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// With no picture, removing the regional date separator from the dd/mm/yy output leaves six
// digits, ddmmyy.
QString formatDate(TDateTime value, const QString& picture) {
    if (picture.isEmpty()) {
        QString text = FormatDateTime(u"dd/mm/yy"_s, value);
        text.remove(Regional().dateSeparator);
        return text;
    }
    return FormatDateTime(picture, value);
}

// The picture "Ja/Nein": the text before the "/" for true, after it for false.
std::optional<QString> booleanText(bool value, const QString& picture) {
    // The slash must exist and not be last. "Ja/" gives nullopt, so the caller falls back to
    // "true"/"false". "/Nein" is accepted and gives an empty text for true.
    const qsizetype slash = picture.indexOf(u'/');
    if (slash < 0 || slash >= picture.size() - 1)
        return std::nullopt;
    return value ? picture.left(slash) : picture.mid(slash + 1);
}

} // namespace

// Only the picture's length counts. "L####" pads "ab" to "ab   ", and "XXX" cuts "abcdef" to
// "abc".
QString PicturedText(const QString& text, const QString& picture) {
    if (picture.isEmpty())
        return text;
    const int n = int(picture.size());
    if (picture.front() == u'L')
        return PadRight(text, n);
    if (picture.front() == u'R')
        return PadLeft(text, n);
    return text.left(n);
}

QString FormatExportValue(const table::Field& field, const QString& picture) {
    const FieldType type = field.type();
    if (type == FieldType::String)
        return PicturedText(field.asString(), picture);
    if (isWhole(type)) {
        const qint64 value = field.asInteger();
        // A picture starting with "0" pads with zeros to its length, so "0000" is meant to write
        // 42 as "0042".
        if (!picture.isEmpty() && picture.front() == u'0')
            return IntToStrZero(value, int(picture.size()));
        return QString::number(value);
    }
    if (type == FieldType::Boolean) {
        const bool value = field.asBoolean();
        if (const auto text = booleanText(value, picture))
            return *text;
        return value ? u"true"_s : u"false"_s;
    }
    if (type == FieldType::Float || type == FieldType::Currency) {
        if (picture.isEmpty())
            return FloatToStrFix(16, 2, field.asFloat()).trimmed();
        return FormatExportFloat(field.asFloat(), picture);
    }
    if (isDateKind(type))
        return formatDate(FieldDateTime(field), picture);
    // Types not handled above, such as memos, give an empty text.
    return {};
}

// A table field of the item's name wins over a keyword, so a field named CONST is exported as a
// field. Keywords match in any case. A name that is neither stays Kind::Nothing and writes
// nothing, though header() still lists its param.
ExportLineBuilder::ExportLineBuilder(const ExportDefinitionText& definition, table::Table& table)
    : m_def(definition),
      m_delimiter(definition.delimiter ? QString(*definition.delimiter) : QString()),
      m_separator(definition.separator) {
    for (const ExportItem& item : definition.items) {
        Step step;
        step.item = item;
        const QString keyword = item.name.toUpper();
        if (const table::Field* field = table.findField(item.name)) {
            step.kind = Kind::Field;
            step.field = field;
        } else if (keyword == u"IFVAL"_s || keyword == u"IFNUL"_s) {
            step.kind = keyword == u"IFVAL"_s ? Kind::IfVal : Kind::IfNul;
            // IFVAL and IFNUL test the field named by the param. If no field has that name, field
            // stays null and skips() always skips.
            step.field = table.findField(item.param);
        } else if (keyword == u"ENDIF"_s) {
            step.kind = Kind::EndIf;
        } else if (keyword == u"CTRL"_s) {
            step.kind = Kind::Ctrl;
        } else if (keyword == u"CONST"_s) {
            step.kind = Kind::Const;
        } else if (keyword == u"VAR"_s) {
            step.kind = Kind::Var;
            const QStringList names = item.param.toUpper().split(u'|');
            const QStringList pictures = item.format.split(u'|');
            for (qsizetype i = 0; i < names.size(); ++i)
                step.parts.emplace_back(table.findField(names.at(i)), pictures.value(i));
        } else if (keyword == u"EXPR"_s) {
            step.kind = Kind::Expr;
            // Only "Date#Days" computes; an arithmetic sign before it gives nothing.
            const QString& expr = item.param;
            const bool arithmetic = expr.contains(u'+') || expr.contains(u'-') ||
                                    expr.contains(u'*') || expr.contains(u'/');
            const qsizetype hash = expr.indexOf(u'#');
            // An EXPR needs a Date or DateTime field and a whole-number days field. Otherwise
            // field and days stay null and the line gets an empty value between delimiters.
            if (!arithmetic && hash >= 0) {
                const table::Field* date = table.findField(expr.left(hash).trimmed());
                const table::Field* days = table.findField(expr.mid(hash + 1).trimmed());
                if (date && days && isWhole(days->type()) &&
                    (date->type() == FieldType::Date || date->type() == FieldType::DateTime)) {
                    step.field = date;
                    step.days = days;
                }
            }
        }
        m_steps.push_back(std::move(step));
    }
}

// Gives distinct field names in step order, including tested, VAR and days fields. exportrun uses
// it both to reject a definition and to limit which fields are read.
QStringList ExportLineBuilder::fieldNames() const {
    QStringList names;
    auto add = [&](const table::Field* field) {
        if (field && !names.contains(field->name()))
            names.append(field->name());
    };
    for (const Step& step : m_steps) {
        add(step.field);
        add(step.days);
        for (const auto& part : step.parts)
            add(part.first);
    }
    return names;
}

QString ExportLineBuilder::header() const {
    QString line;
    // Every item, keywords included, gives a heading from its param. Only a param of "&CRLF", in
    // any case, is left out.
    for (const ExportItem& item : m_def.items)
        if (item.param.toUpper() != u"&CRLF"_s)
            line += m_delimiter + item.param + m_delimiter + m_separator;
    return line;
}

// A value counts as empty when null, an empty string, numerically zero or false. A non-null date
// counts as a value. IFVAL skips when empty, IFNUL when not.
bool ExportLineBuilder::skips(const Step& step) const {
    if (!step.field)
        return true;
    const table::Field& f = *step.field;
    bool empty = true;
    if (!f.isNull()) {
        const FieldType type = f.type();
        if (type == FieldType::String)
            empty = f.asString().isEmpty();
        else if (isWhole(type))
            empty = f.asInteger() == 0;
        else if (type == FieldType::Float || type == FieldType::Currency)
            empty = f.asFloat() == 0.0;
        else if (type == FieldType::Boolean)
            empty = !f.asBoolean();
    }
    return step.kind == Kind::IfVal ? empty : !empty;
}

QString ExportLineBuilder::expression(const Step& step) const {
    if (!step.field || !step.days)
        return {};
    // The days are added as whole days to the date value, for example 45000.0 + 30 = 45030.0,
    // formatted by the item's format. A null days field counts as 0.
    const TDateTime date = FieldDateTime(*step.field) + step.days->asIntegerOr(0);
    return formatDate(date, step.item.format);
}

// Inside a skipped part, each nested IFVAL/IFNUL pushes true, so its ENDIF pops only that level.
// pop then sets skipping from the new top. For example, IFVAL A (empty), IFNUL B, ENDIF, ENDIF
// skips until the second ENDIF empties the stack. An ENDIF with no open IF pops nothing and ends
// any skip.
QString ExportLineBuilder::line() {
    QString line;
    std::vector<bool> conditions;
    bool skipping = false;
    const auto pop = [&] {
        if (!conditions.empty())
            conditions.pop_back();
        skipping = !conditions.empty() && conditions.back();
    };
    for (const Step& step : m_steps) {
        if (skipping) {
            if (step.kind == Kind::EndIf)
                pop();
            else if (step.kind == Kind::IfVal || step.kind == Kind::IfNul)
                conditions.push_back(true);
            continue;
        }
        switch (step.kind) {
        case Kind::Field:
            line += m_delimiter;
            if (!step.field->isNull())
                line += FormatExportValue(*step.field, step.item.format);
            line += m_delimiter + m_separator;
            break;
        case Kind::IfVal:
        case Kind::IfNul:
            skipping = skips(step);
            conditions.push_back(skipping);
            break;
        case Kind::Ctrl:
            // A line break replaces the last separator before it, so each written line ends
            // without one. chop(1) works because the separator is a single QChar.
            if (step.item.format.toUpper() == u"&CRLF"_s) {
                if (line.endsWith(m_separator))
                    line.chop(1);
                line += u"\r\n"_s;
            }
            break;
        case Kind::Const:
            // CONST writes its format with no delimiters around it.
            line += step.item.format + m_separator;
            break;
        case Kind::Var: {
            QString joined;
            // VAR values are joined without a separator inside one pair of delimiters. Null or
            // unknown fields add nothing.
            for (const auto& [field, picture] : step.parts)
                if (field && !field->isNull())
                    joined += FormatExportValue(*field, picture);
            line += m_delimiter + joined + m_delimiter + m_separator;
            break;
        }
        case Kind::Expr:
            line += m_delimiter + expression(step) + m_delimiter + m_separator;
            break;
        case Kind::EndIf:
            pop();
            break;
        case Kind::Nothing:
            break;
        }
    }
    if (line.endsWith(m_separator))
        line.chop(1);
    return line;
}
