/*
 * Asks SQL questions over a table's number field: whether another row holds a record's number,
 * which numbers several rows share, and which rows have none. It also adds the unique index over
 * article numbers per list. NumberSql turns a table definition and a NumberedRows into SQL pieces.
 * NumberHeldByOther caches its finished query in a static hash and binds the current record's
 * values. SharedNumbers runs two grouped queries and merges them. AddUniqueArticleNumbers builds
 * the index from the same pieces, so the index compares numbers exactly as the questions do.
 */
#include "core/data/numbers/storednumbers.h"

#include "core/data/numericseek.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The name is matched regardless of case. A missing field throws DbError naming the table and
// field, before any SQL is built.
const table::FieldDef& fieldOf(const table::TableDef& def, const QString& name) {
    const auto it = std::find_if(def.fields.cbegin(), def.fields.cend(), [&](const auto& f) {
        return f.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == def.fields.cend())
        throw DbError(u"Die Tabelle %1 hat kein Feld %2."_s.arg(def.name, name));
    return *it;
}

// A field counts as text when its SQL type is TEXT.
bool isText(const table::FieldDef& f) {
    return table::sqlType(f.type) == u"TEXT";
}

// The parts of the questions over one file's numbers, in SQL.
struct NumberSql {
    QString table;  // quoted
    QString number; // the number as compared: texts regardless of case
    QString none;   // true for a row without a number
    QString within; // the value the numbers are unique within; NULL for none
    QString key;

    NumberSql(const table::TableDef& def, const NumberedRows& rows) {
        table = table::quoted(table::physicalName(def.name));
        const table::FieldDef& f = fieldOf(def, rows.field);
        const QString field = table::quoted(f.name);
        // A number compares as its index does, so that the index answers.
        number =
            isText(f) ? field + u" COLLATE DE"_s : NumericSeekExpr(def, f.name).value_or(field);
        // This matches IsNoNumber: a blank or null text counts as no number, and so does a null or
        // 0 numeric value.
        none = isText(f) ? u"trim(coalesce(%1, '')) = ''"_s.arg(field)
                         : u"coalesce(%1, 0) = 0"_s.arg(field);
        // With no within field the literal NULL takes its place, so GROUP BY NULL puts every row
        // of the file into one group.
        within = rows.within.isEmpty()
                     ? u"NULL"_s
                     : u"coalesce(%1, 0)"_s.arg(table::quoted(fieldOf(def, rows.within).name));
        key = u"coalesce(%1, 0)"_s.arg(table::quoted(fieldOf(def, rows.keyField).name));
    }
};

} // namespace

// A string is judged only by its trimmed emptiness, so the text "0" is a number. A non-string that
// does not convert to double also counts as a number.
bool IsNoNumber(const QVariant& number) {
    if (!number.isValid() || number.isNull())
        return true;
    if (number.typeId() == QMetaType::QString)
        return number.toString().trimmed().isEmpty();
    bool isNumber = false;
    const double value = number.toDouble(&isNumber);
    return isNumber && value == 0;
}

bool NumberHeldByOther(const table::Table& t, const NumberedRows& rows) {
    // The cursor's fields are read through the non-const table.
    auto& cursor = const_cast<table::Table&>(t);
    const QVariant number = cursor.field(rows.field).value();
    if (IsNoNumber(number))
        return false;
    // Asked for every record a run writes: the question is made once.
    static QHash<QString, QString> questions;
    // The query depends only on these four names, so it is built once for each combination and
    // reused from then on.
    const QString asked =
        t.definition().name + u'|' + rows.field + u'|' + rows.keyField + u'|' + rows.within;
    auto question = questions.find(asked);
    if (question == questions.end()) {
        const NumberSql sql(t.definition(), rows);
        question = questions.insert(
            asked,
            u"SELECT 1 FROM %1 WHERE %2 = ?%3 AND %4 <> ? LIMIT 1"_s.arg(
                sql.table, sql.number,
                rows.within.isEmpty() ? QString() : u" AND "_s + sql.within + u" = ?"_s, sql.key));
    }
    // Values must be appended in the order of the placeholders: number, then within if set, then
    // key.
    QVariantList values{number};
    if (!rows.within.isEmpty())
        values.append(cursor.field(rows.within).asIntegerOr(0));
    values.append(cursor.field(rows.keyField).asIntegerOr(0));
    // A valid value means at least one other row matched.
    return t.database()->selectValue(*question, values).isValid();
}

QList<SharedNumber> SharedNumbers(table::Database& db, const NumberedRows& rows) {
    const NumberSql sql(db.tableDef(rows.file), rows);
    QList<SharedNumber> shared;
    // Column 0 is within, column 1 is the number and column 2 is the count. A column is only read
    // when it applies.
    const auto read = [&](const QString& query, bool withNumber) {
        table::StatementUse s(db.connection().cached(query));
        while (s->step()) {
            SharedNumber n;
            if (!rows.within.isEmpty())
                n.within = s->value(0);
            if (withNumber)
                n.number = s->value(1).toString();
            n.rows = int(s->int64(2));
            shared.append(n);
        }
    };
    // Groups the rows that have a number by list and number, and keeps only the groups with more
    // than one row. min() chooses one spelling among case variants.
    read(u"SELECT %1, min(%2), COUNT(*) FROM %3 WHERE NOT (%4) GROUP BY %1, %2 "
         u"HAVING COUNT(*) > 1"_s.arg(sql.within, sql.number, sql.table, sql.none),
         true);
    // One entry per list, counting the rows that have no number. A list with no such rows produces
    // no group.
    read(u"SELECT %1, NULL, COUNT(*) FROM %2 WHERE %3 GROUP BY %1"_s.arg(sql.within, sql.table,
                                                                         sql.none),
         false);
    // A stable sort by within keeps each list's shared numbers ahead of its no-number entry.
    // Without a within field, every within converts to 0, so the query order stays as it was.
    std::stable_sort(shared.begin(), shared.end(),
                     [](const SharedNumber& a, const SharedNumber& b) {
                         return a.within.toLongLong() < b.within.toLongLong();
                     });
    return shared;
}

bool AddUniqueArticleNumbers(table::Database& db) {
    const NumberedRows articles{u"Artikel.DB"_s, u"A_ArtNo"_s, u"A_ID"_s, u"A_ObjID"_s};
    const table::TableDef def = db.tableDef(articles.file);
    const QString index = table::physicalName(def.name) + u"_A_IArtNoLager"_s;
    // If the index exists already the function returns true, so later calls add nothing.
    if (db.selectValue(u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"_s, {index})
            .isValid())
        return true;
    const NumberSql sql(def, articles);
    try {
        table::Transaction tx(db);
        // The index covers the same within and collated number expressions that the questions use,
        // so it refuses case variants of a number within one list.
        db.connection().exec(u"CREATE UNIQUE INDEX %1 ON %2(%3, %4)"_s.arg(
            table::quoted(index), sql.table, sql.within, sql.number));
        tx.commit();
    } catch (const table::TableError& e) {
        // Two articles of one list share a number: the index waits until
        // they are told apart.
        if (e.kind() != table::TableError::KeyViolation)
            throw;
        // Only a key violation, meaning duplicates in a list, gives false. Every other error is
        // rethrown.
        return false;
    }
    return true;
}
