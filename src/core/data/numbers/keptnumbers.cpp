#include "core/data/numbers/keptnumbers.h"

#include "core/data/dbhelpers.h"
#include "core/data/numericseek.h"
#include "core/data/searchcursor.h"
#include "core/values/money.h"
#include "dbstructure/tableschemas.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"LumoDB"_s;
const QString kArchive = u"AblageDB"_s;

bool archiveHolds(const QString& file) {
    static const QSet<QString> archived = [] {
        QSet<QString> keys;
        for (const dbstructure::CreationStep& step :
             dbstructure::TableSchemas::builtIn().creationOrder(dbstructure::Database::Archive))
            keys.insert(dbstructure::TableLookupKey(step.table));
        return keys;
    }();
    return archived.contains(dbstructure::TableLookupKey(file));
}

// The databases a kind's rows are looked for in: the working database, and
// the archive where papers and hours are filed.
std::vector<std::shared_ptr<table::Database>> databasesOf(const QString& file) {
    std::vector<std::shared_ptr<table::Database>> dbs{table::aliases::database(kDb)};
    if (archiveHolds(file) && table::aliases::defined(kArchive)) {
        auto archive = table::aliases::database(kArchive);
        if (archive->exists(file))
            dbs.push_back(std::move(archive));
    }
    return dbs;
}

// How the rows of a kind are asked for in one database.
struct Query {
    std::shared_ptr<table::Database> db;
    QString table;     // quoted
    QString number;    // the number in SQL
    QString condition; // "(condition)" on the row besides its number; empty: none
    // An index leads with the number: a number is sought there (a text one
    // under the index's collation, as the masters compare them).
    bool seekable = false;
    bool textual = false; // the field holds texts
    bool numeric = false; // the field holds numbers (integers, or reals read as integers)
    QString key() const {
        return db->directory() + u'|' + table + u'|' + number + u'|' + condition;
    }
    // The condition as it follows the test of the number in SQL.
    QString where() const { return condition.isEmpty() ? QString() : u" AND "_s + condition; }
};

// The index leading with the field; none when no index does.
const table::IndexDef* indexLeadingWith(const table::TableDef& def, const QString& field) {
    for (const table::IndexDef& idx : def.indexes)
        if (!idx.fields.isEmpty() && idx.fields.first().compare(field, Qt::CaseInsensitive) == 0)
            return &idx;
    return nullptr;
}

Query queryOf(const std::shared_ptr<table::Database>& db, const KeptRows& kind) {
    const table::TableDef def = db->tableDef(kind.file);
    Query q{db, table::quoted(table::physicalName(def.name)), kind.number, {}, false, false, false};
    if (!kind.where.isEmpty())
        q.condition = u'(' + kind.where + u')';
    if (!q.number.isEmpty())
        return q;
    const auto field = std::find_if(def.fields.cbegin(), def.fields.cend(), [&](const auto& f) {
        return f.name.compare(kind.field, Qt::CaseInsensitive) == 0;
    });
    if (field == def.fields.cend())
        throw DbError(u"Die Tabelle %1 hat kein Feld %2."_s.arg(kind.file, kind.field));
    q.number = table::quoted(field->name);
    const QString type = table::sqlType(field->type);
    q.numeric = type == u"INTEGER" || type == u"REAL";
    const table::IndexDef* index = indexLeadingWith(def, field->name);
    if (!index)
        return q;
    if (const auto seek = NumericSeekExpr(def, field->name)) {
        q.number = *seek;
        q.seekable = true;
    } else if (type == u"TEXT" && index->caseInsensitive) {
        q.seekable = true;
        q.textual = true;
    }
    return q;
}

bool isText(const QVariant& number) {
    return number.typeId() == QMetaType::QString;
}

// A number as the sets of read numbers hold it. Masters numbered by texts
// (articles) find them regardless of case, as their index does: "abc" is
// the number that papers name as "ABC".
QString keyOf(const QVariant& number) {
    bool isInt = false;
    const qint64 n = number.toLongLong(&isInt);
    return !isText(number) && isInt ? QString::number(n) : number.toString().toCaseFolded();
}

// The comparison of a text number as the masters' indexes make it.
QString equalTo(const QVariant& number) {
    return isText(number) ? u" = ? COLLATE DE"_s : u" = ?"_s;
}

bool namesNone(const QVariant& number) {
    if (!number.isValid() || number.isNull())
        return true;
    const QString key = keyOf(number);
    return key.isEmpty() || key == u"0"_s;
}

QSet<QString> readNumbers(const Query& q) {
    QSet<QString> numbers;
    table::StatementUse s(q.db->connection().cached(
        u"SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL%3"_s.arg(q.number, q.table, q.where())));
    while (s->step()) {
        const QVariant v = s->value(0);
        numbers.insert(v.typeId() == QMetaType::Double ? QString::number(qint64(v.toDouble()))
                                                       : keyOf(v));
    }
    return numbers;
}

// The kinds of one field of one table that differ only in their condition
// (open and settled items) as one read of the rows any of them takes: whether
// a number is carried at all needs no pass per condition.
std::vector<Query> oneReadPerField(const std::vector<Query>& queries) {
    std::vector<Query> merged;
    for (const Query& q : queries) {
        const auto same = std::find_if(merged.begin(), merged.end(), [&q](const Query& m) {
            return m.db == q.db && m.table == q.table && m.number == q.number;
        });
        if (same == merged.end())
            merged.push_back(q);
        else if (same->condition.isEmpty() || q.condition.isEmpty())
            same->condition.clear();
        else
            same->condition = u'(' + same->condition + u" OR "_s + q.condition + u')';
    }
    return merged;
}

class Carriers;

// Whether two masters' kept rows are the same kinds: what the carriers read
// depends on nothing else. Compared field by field, as a run asks for every
// record it writes.
bool sameKinds(const std::vector<KeptRows>& a, const std::vector<KeptRows>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const KeptRows& x, const KeptRows& y) {
                          return x.file == y.file && x.field == y.field && x.where == y.where &&
                                 x.number == y.number;
                      });
}

// What a run keeps of the kept rows while one lives: the kinds of each master
// with the numbers they carry, read once.
struct RunCache {
    int depth = 0;
    struct Master {
        std::vector<KeptRows> kinds;
        std::shared_ptr<Carriers> carriers;
    };
    std::vector<Master> masters; // a run writes the records of a few masters at most
    void clear() { masters.clear(); }
};
RunCache& runCache() {
    static RunCache cache;
    return cache;
}

// The kinds of one database that an index answers for a number, asked in one
// statement: a seek into each index, however many rows they hold.
struct Seek {
    std::shared_ptr<table::Database> db;
    QString sql; // empty: no kind there is seekable
};

// Answers whether rows of the kinds carry a number: kinds with an index by
// seeking, the others by a scan that stops at the first row; or, where many
// numbers are asked (readOnce), from their numbers read once (for the run
// while one lives), through the index where a kind has one.
class Carriers {
public:
    Carriers(const KeptNumbers& kept, bool readOnce) : m_readOnce(readOnce) {
        QSet<QString> seen;
        for (const KeptRows& kind : kept.rows)
            for (const auto& db : databasesOf(kind.file)) {
                Query q = queryOf(db, kind);
                const QString key = q.key();
                if (!seen.contains(key)) {
                    seen.insert(key);
                    m_queries.push_back(std::move(q));
                }
            }
        for (const bool text : {false, true})
            for (const Query& q : m_queries) {
                if (!seeks(q, text))
                    continue;
                std::vector<Seek>& seeks = m_seeks[text ? 1 : 0];
                auto same = std::find_if(seeks.begin(), seeks.end(),
                                         [&q](const Seek& s) { return s.db == q.db; });
                if (same == seeks.end())
                    same = seeks.insert(seeks.end(), Seek{q.db, u"SELECT 1 WHERE "_s});
                else
                    same->sql += u" OR "_s;
                same->sql += u"EXISTS(SELECT 1 FROM %1 WHERE %2%3%4)"_s.arg(
                    q.table, q.number, text ? u" = ?1 COLLATE DE"_s : u" = ?1"_s, q.where());
            }
    }

    bool carry(const QVariant& number) {
        if (namesNone(number))
            return false;
        if (m_readOnce)
            return carriedNumbers().carry(number);
        const bool text = isText(number);
        const auto sought = [](const std::vector<Seek>& seeks, const QVariant& value) {
            return std::any_of(seeks.cbegin(), seeks.cend(), [&value](const Seek& seek) {
                table::StatementUse s(seek.db->connection().cached(seek.sql));
                s->bind(1, value);
                return s->step();
            });
        };
        if (sought(m_seeks[text ? 1 : 0], number))
            return true;
        // A text that holds an integer number holds its digits (an
        // activity's number on a line): sought as that text.
        if (!text && sought(m_seeks[1], QString::number(number.toLongLong())))
            return true;
        for (const Query& q : m_queries)
            if (!seeks(q, text) && !(!text && seeks(q, true)) &&
                q.db->selectValue(u"SELECT 1 FROM %1 WHERE %2%3%4 LIMIT 1"_s.arg(
                                      q.table, q.number, equalTo(number), q.where()),
                                  {number})
                    .isValid())
                return true;
        return false;
    }

    QSet<QString> all() {
        QSet<QString> numbers;
        for (const Query& q : oneReadPerField(m_queries))
            numbers.unite(readNumbers(q));
        return numbers;
    }

private:
    // Whether the kind is sought for a number (a text one or not) rather
    // than read: a text compared regardless of case cannot seek the plain
    // index of numbers, nor a number the index of texts.
    static bool seeks(const Query& q, bool text) { return q.seekable && q.textual == text; }

    // Every number the kinds carry, read at the first question: numbers as
    // integers, straight from the engine, and texts as the sets compare them.
    struct Carried {
        bool read = false;
        QSet<qint64> numbers;
        QSet<QString> texts;
        bool carry(const QVariant& number) const {
            bool isInt = false;
            const qint64 n = number.toLongLong(&isInt);
            return (isInt && numbers.contains(n)) ||
                   (!texts.isEmpty() && texts.contains(keyOf(number)));
        }
    };
    const Carried& carriedNumbers() {
        if (m_carried.read)
            return m_carried;
        for (const Query& q : oneReadPerField(m_queries)) {
            if (skipAlong(q))
                continue;
            table::StatementUse s(q.db->connection().cached(
                u"SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL%3"_s.arg(q.number, q.table,
                                                                           q.where())));
            if (q.numeric) {
                while (s->step())
                    m_carried.numbers.insert(s->int64(0));
                continue;
            }
            while (s->step()) {
                const QVariant v = s->value(0);
                if (v.typeId() == QMetaType::LongLong)
                    m_carried.numbers.insert(v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    m_carried.numbers.insert(qint64(v.toDouble()));
                else
                    m_carried.texts.insert(keyOf(v));
            }
        }
        m_carried.read = true;
        return m_carried;
    }

    // The numbers of a kind read along its index from one number to the
    // next, one seek each, where the kind holds many rows per number (years
    // of turnover or daily lists): a seek costs about as much as reading a
    // few dozen rows (kSeekRows, measured). The numbers between the lowest
    // and the highest bound how many there are; false where that bound says
    // the plain read costs less, and where no index leads with the number.
    bool skipAlong(const Query& q) {
        static constexpr double kSeekRows = 32;
        if (!q.numeric || !seeks(q, false) || !q.condition.isEmpty())
            return false;
        {
            table::StatementUse range(q.db->connection().cached(
                u"SELECT (SELECT COUNT(*) FROM %2), "
                u"(SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 LIMIT 1), "
                u"(SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 DESC LIMIT 1)"_s.arg(
                    q.number, q.table)));
            if (!range->step())
                return false;
            const QVariant lowest = range->value(1);
            const QVariant highest = range->value(2);
            const auto isNumber = [](const QVariant& v) {
                return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
            };
            if (!isNumber(lowest) || !isNumber(highest))
                return false;
            const double numbers = highest.toDouble() - lowest.toDouble() + 1;
            if (double(range->int64(0)) < kSeekRows * numbers)
                return false;
        }
        table::StatementUse s(q.db->connection().cached(
            u"WITH RECURSIVE d(n) AS ("
            u"SELECT (SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 LIMIT 1) "
            u"UNION ALL SELECT (SELECT %1 FROM %2 WHERE %1 > d.n ORDER BY %1 LIMIT 1) "
            u"FROM d WHERE d.n IS NOT NULL) "
            u"SELECT n FROM d WHERE n IS NOT NULL"_s.arg(q.number, q.table)));
        while (s->step())
            m_carried.numbers.insert(s->int64(0));
        return true;
    }

    bool m_readOnce;
    std::vector<Query> m_queries;
    std::vector<Seek> m_seeks[2]; // for numbers, for texts
    Carried m_carried;
};

// A filter of the table layer selecting the rows that carry the number.
QString filterOf(const KeptRows& kind, const QVariant& number) {
    const QString value = number.typeId() == QMetaType::QString
                              ? u'\'' + number.toString().replace(u'\'', u"''"_s) + u'\''
                              : keyOf(number);
    return kind.field + u'=' + value;
}

void countKind(const KeptRows& kind, const QVariant& number, CountedRows& count) {
    for (const auto& db : databasesOf(kind.file)) {
        if (kind.only) {
            const QString alias = db == table::aliases::database(kDb) ? kDb : kArchive;
            auto rows = OpenTempTableWhere(alias, kind.file, filterOf(kind, number));
            for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
                count.count += kind.only(*rows) ? 1 : 0;
            continue;
        }
        const Query q = queryOf(db, kind);
        table::StatementUse s(
            db->connection().cached(u"SELECT COUNT(*), TOTAL(%1) FROM %2 WHERE %3%4%5"_s.arg(
                kind.amount.isEmpty() ? u"0"_s : kind.amount, q.table, q.number, equalTo(number),
                q.where())));
        s->bind(1, number);
        if (s->step()) {
            count.count += int(s->int64(0));
            count.amount += s->real(1);
        }
    }
}

int total(const QList<CountedRows>& counts) {
    int sum = 0;
    for (const CountedRows& c : counts)
        sum += c.count;
    return sum;
}

} // namespace

bool NumberKept(const KeptNumbers& kept, const QVariant& number) {
    if (kept.rows.empty() || namesNone(number))
        return false;
    // A run asks for every record it writes: every number kept rows carry is
    // read once, each kind in one pass (along its index where it has one).
    RunCache& run = runCache();
    if (run.depth > 0) {
        auto it = std::find_if(
            run.masters.begin(), run.masters.end(),
            [&kept](const RunCache::Master& m) { return sameKinds(m.kinds, kept.rows); });
        if (it == run.masters.end())
            it = run.masters.insert(run.masters.end(),
                                    {kept.rows, std::make_shared<Carriers>(kept, true)});
        return it->carriers->carry(number);
    }
    return Carriers(kept, false).carry(number);
}

QList<CountedRows> CountKept(const KeptNumbers& kept, const QVariant& number) {
    QList<CountedRows> counts;
    if (namesNone(number))
        return counts;
    for (const KeptRows& kind : kept.rows) {
        auto same = std::find_if(counts.begin(), counts.end(), [&](const CountedRows& c) {
            return c.one == kind.one && c.many == kind.many;
        });
        if (same == counts.end()) {
            counts.append({kind.one, kind.many, 0, false, 0.0});
            same = counts.end() - 1;
        }
        same->withAmount = same->withAmount || !kind.amount.isEmpty();
        countKind(kind, number, *same);
    }
    counts.removeIf([](const CountedRows& c) { return c.count == 0; });
    for (CountedRows& c : counts)
        c.amount = RoundCents(c.amount);
    return counts;
}

QList<KeptGroup> CountKeptBy(const KeptRows& kind, const QVariant& number, const QString& condition,
                             const QString& groupField) {
    QList<KeptGroup> groups;
    if (namesNone(number))
        return groups;
    const Query q = queryOf(table::aliases::database(kDb), kind);
    table::StatementUse s(q.db->connection().cached(
        u"SELECT %1, COUNT(*), TOTAL(%2) FROM %3 WHERE %4%5%6 AND (%7) GROUP BY %1"_s.arg(
            table::quoted(groupField), kind.amount.isEmpty() ? u"0"_s : kind.amount, q.table,
            q.number, equalTo(number), q.where(), condition)));
    s->bind(1, number);
    while (s->step())
        groups.append({s->value(0), int(s->int64(1)), s->real(2)});
    return groups;
}

QString CountedRowsText(const QList<CountedRows>& counts, bool withAmounts) {
    QStringList items;
    for (const CountedRows& c : counts) {
        QString item = QString::number(c.count) + u' ' + (c.count == 1 ? c.one : c.many);
        if (withAmounts && c.withAmount && c.amount != 0.0)
            item += u" über "_s + FormatMoney(0, c.amount);
        items.append(item);
    }
    return ListedText(items);
}

QString ListedText(const QStringList& items) {
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(u", "_s) + u" und "_s + items.last();
}

QString KeptOnDeleteText(const QList<CountedRows>& counts, const QVariant& number) {
    if (counts.isEmpty())
        return {};
    return u"%1 %2 die Nummer %3; sie wird nicht neu vergeben."_s.arg(
        CountedRowsText(counts, true), total(counts) == 1 ? u"behält"_s : u"behalten"_s,
        number.toString());
}

QString NumberKeptText(const KeptNumbers& kept, const QList<CountedRows>& counts,
                       const QVariant& number) {
    return u"Die Nummer %1 gehört %2: %3 %4 sie noch. Bitte wählen Sie eine andere Nummer."_s.arg(
        number.toString(), kept.former, CountedRowsText(counts, false),
        total(counts) == 1 ? u"trägt"_s : u"tragen"_s);
}

QString NumberKeptText(const KeptNumbers& kept, const QVariant& number) {
    const QList<CountedRows> counts = CountKept(kept, number);
    return counts.isEmpty() ? QString() : NumberKeptText(kept, counts, number);
}

int FirstFreeNumber(const QString& file, const QString& field, const KeptNumbers& kept,
                    int startNr) {
    auto masters = OpenSearchTable(kDb, file);
    const QStringList fields{field};
    // Few candidates are asked, each sought where an index allows.
    Carriers carriers(kept, false);
    qint64 nr = startNr;
    for (;;) {
        while (nr <= std::numeric_limits<int>::max() && masters->locate(fields, {int(nr)}))
            ++nr;
        if (nr > std::numeric_limits<int>::max())
            break;
        if (!carriers.carry(int(nr)))
            return int(nr);
        ++nr;
    }
    throw DbError(u"Der Zahlenbereich von %1 ist erschöpft."_s.arg(field));
}

QSet<QString> KeptNumberTexts(const KeptNumbers& kept) {
    return Carriers(kept, true).all();
}

RunReadsKeptNumbersOnce::RunReadsKeptNumbersOnce() {
    ++runCache().depth;
}

RunReadsKeptNumbersOnce::~RunReadsKeptNumbersOnce() {
    if (--runCache().depth == 0)
        runCache().clear();
}

void ForgetKeptNumbers() {
    runCache().clear();
}

KeptNumbers KeptAgainstRecord(const KeptNumbers& kept, qint64 key) {
    KeptNumbers against = kept;
    for (KeptRows& k : against.rows) {
        if (k.ownerKeyField.isEmpty())
            continue;
        const QString other =
            u"coalesce(%1, 0) <> %2"_s.arg(table::quoted(k.ownerKeyField)).arg(key);
        k.where = k.where.isEmpty() ? other : u"(%1) AND %2"_s.arg(k.where, other);
    }
    return against;
}
