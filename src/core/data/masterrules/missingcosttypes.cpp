#include "core/data/masterrules/missingcosttypes.h"

#include "core/data/numbers/keptnumbers.h"
#include "core/data/recordrules.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/values.h"

#include <map>

using namespace Qt::StringLiterals;

namespace {

// More lines than a message box shows well are counted instead.
constexpr int kShownLines = 20;

// What carries a cost type: the rows the cost types' rules keep after a
// delete (papers' lines, cost entries and sums, hours, external services),
// and the templates' lines, which only an earlier version left with one
// that does not exist.
std::vector<KeptRows> carriers() {
    std::vector<KeptRows> kinds = TableRulesOf(u"TabKostart"_s).kept.rows;
    kinds.push_back({u"RgvSatz.DB"_s, u"S_ErloesKonto"_s, u"Vorlagenzeile"_s, u"Vorlagenzeilen"_s});
    return kinds;
}

void addCounted(QList<CountedRows>& counts, const KeptRows& kind, int rows) {
    for (CountedRows& c : counts)
        if (c.one == kind.one && c.many == kind.many) {
            c.count += rows;
            return;
        }
    counts.append({kind.one, kind.many, rows});
}

} // namespace

QStringList RowsOfMissingCostTypes(table::Database& db) {
    const table::TableDef costTypes = db.tableDef(u"Kostart.DB"_s);
    // Cost types are numbered from 1; 0 names none and -1 all (the sums).
    std::map<qint64, QList<CountedRows>> byNumber;
    for (const KeptRows& kind : carriers()) {
        if (!db.exists(kind.file))
            continue;
        const QString field = table::quoted(kind.field);
        table::StatementUse s(db.connection().cached(
            u"SELECT %1, COUNT(*) FROM %2 WHERE %1 > 0 AND %1 NOT IN "
            u"(SELECT %3 FROM %4 WHERE %3 IS NOT NULL) GROUP BY %1"_s.arg(
                field, table::quoted(table::physicalName(db.tableDef(kind.file).name)),
                table::quoted(u"A_Nr"_s), table::quoted(table::physicalName(costTypes.name)))));
        while (s->step())
            addCounted(byNumber[s->int64(0)], kind, int(s->int64(1)));
    }
    QStringList rows;
    for (const auto& [number, counts] : byNumber)
        rows << u"Kostenart %1: %2"_s.arg(number).arg(CountedRowsText(counts, false));
    return rows;
}

QString MissingCostTypesText(const QStringList& rows) {
    QStringList shown = rows;
    if (shown.size() > kShownLines) {
        const qsizetype more = shown.size() - (kShownLines - 1);
        shown.resize(kShownLines - 1);
        shown << u"… und %1 weitere"_s.arg(more);
    }
    return u"Diese Einträge tragen eine Kostenart, die es nicht gibt:\r"_s + shown.join(u'\r') +
           u"\r\rDomvera ändert daran nichts: Gebuchtes bleibt, wie es gebucht wurde, und "
           u"Listen und Statistiken führen diese Beträge unter keiner vorhandenen Kostenart. "
           u"Geben Sie Belegzeilen, die Sie noch bearbeiten können, eine vorhandene Kostenart; "
           u"eine Kostenart, die es nicht gibt, nimmt Domvera nicht mehr an."_s;
}
