/*
 * Decides whether a row of the VAT rate table may be deleted by looking for stored documents that
 * were priced with it. For each document kind it queries the head and line tables of the working
 * database and, when they are present, of the archive. It counts the heads whose VAT date lies
 * within the row's validity and that have a calculated line with the row's code.
 * DocumentsCoveredByVatRate merges these counts per kind and keeps a few numbers to name;
 * VatRateInUseText turns them into the German refusal. CheckVatRateDelete reads the stored row,
 * refuses the first three keys outright, and otherwise throws that refusal whenever any document
 * is found.
 */
#include "core/data/masterrules/vatrateuse.h"

#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/datetimecodec.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// How many numbers of one kind the refusal names.
constexpr int kNamedNumbers = 3;

// head and lines are the table names; one and many are the singular and plural used in the
// refusal.
struct DocumentKind {
    QString head, lines;
    QString one, many;
    QString where; // on the head "h"; empty: none
};

// Built once, on first use. The open-item tables appear twice with complementary conditions on
// O_Erledigt, where a null counts as open, so each item is counted under exactly one of the two
// names.
const std::vector<DocumentKind>& documentKinds() {
    static const std::vector<DocumentKind> kinds = [] {
        std::vector<DocumentKind> k = {
            {u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"Rechnung"_s, u"Rechnungen"_s, {}},
            {u"Gskopf.DB"_s, u"GsSatz.DB"_s, u"Gutschrift"_s, u"Gutschriften"_s, {}},
            {u"Angkopf.DB"_s, u"AngSatz.DB"_s, u"Angebot"_s, u"Angebote"_s, {}},
            {u"Auftkopf.DB"_s, u"AuftSatz.DB"_s, u"Auftrag"_s, u"Aufträge"_s, {}},
            {u"LSkopf.DB"_s, u"LSsatz.DB"_s, u"Lieferschein"_s, u"Lieferscheine"_s, {}},
            {u"ERKopf.DB"_s, u"ERSatz.DB"_s, u"Eingangsrechnung"_s, u"Eingangsrechnungen"_s, {}},
            {u"Bestkopf.DB"_s, u"BestSatz.DB"_s, u"Bestellung"_s, u"Bestellungen"_s, {}},
        };
        // Open items of invoices and of incoming invoices, settled or not.
        for (const auto& [head, lines] : {std::pair{u"OpKopf.DB"_s, u"OpSatz.DB"_s},
                                          std::pair{u"OERkopf.DB"_s, u"OERsatz.DB"_s}}) {
            k.push_back({head, lines, u"offener Posten"_s, u"offene Posten"_s,
                         u"coalesce(h.\"O_Erledigt\", 0) = 0"_s});
            k.push_back({head, lines, u"erledigter Posten"_s, u"erledigte Posten"_s,
                         u"h.\"O_Erledigt\" <> 0"_s});
        }
        return k;
    }();
    return kinds;
}

// The working database, and the archive where documents are filed.
std::vector<std::shared_ptr<table::Database>> databasesOf(const DocumentKind& kind) {
    // The archive joins only when its alias is defined and it holds both tables of the kind, so
    // the query never names a table the archive lacks.
    std::vector<std::shared_ptr<table::Database>> dbs{table::aliases::database(u"LumoDB"_s)};
    if (table::aliases::defined(u"AblageDB"_s)) {
        auto archive = table::aliases::database(u"AblageDB"_s);
        if (archive->exists(kind.head) && archive->exists(kind.lines))
            dbs.push_back(std::move(archive));
    }
    return dbs;
}

bool hasField(const table::TableDef& def, const QString& name) {
    return std::ranges::any_of(def.fields, [&name](const auto& f) {
        return f.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// An invalid bound becomes a text that lies outside any real date, which leaves the BETWEEN open
// on that side.
QString dateText(QDate date, const QString& open) {
    return date.isValid() ? table::codec::dateText(date) : open;
}

// The numbers of the kind's documents the row covers, in one database.
QStringList coveredNumbers(table::Database& db, const DocumentKind& kind, int code, QDate from,
                           QDate to, QDate today) {
    const table::TableDef lineDef = db.tableDef(kind.lines);
    // Text, subtotal and page-break lines carry no rate of their own.
    const QString calculated = hasField(lineDef, u"S_PosArt"_s)
                                   ? u" AND coalesce(s.\"S_PosArt\", 0) NOT IN (3, 4, 5)"_s
                                   : QString();
    // A document's rates are those of its print date; one never printed
    // (no date, or one before 2000) takes them at its creation date.
    const QString sql =
        u"SELECT h.\"R_Nr\" FROM %1 h WHERE (CASE WHEN h.\"R_DatumDruck\" >= '2000-01-01' THEN "
        u"h.\"R_DatumDruck\" ELSE coalesce(h.\"R_DatumErstell\", ?3) END) BETWEEN ?1 AND ?2 "
        u"AND EXISTS (SELECT 1 FROM %2 s WHERE s.\"S_Ref\" = h.\"R_ID\" AND "
        u"coalesce(s.\"S_MwstKz\", 1) = ?4%3)%4 ORDER BY h.\"R_ID\""_s.arg(
            table::quoted(table::physicalName(db.tableDef(kind.head).name)),
            table::quoted(table::physicalName(lineDef.name)), calculated,
            kind.where.isEmpty() ? QString() : u" AND ("_s + kind.where + u')');
    // The four placeholders are filled as follows: ?1 and ?2 are the validity bounds, ?3 is today,
    // and ?4 is the rate code.
    table::StatementUse s(db.connection().cached(sql));
    s->bind(1, dateText(from, u"0000-00-00"_s));
    s->bind(2, dateText(to, u"9999-12-31"_s));
    // A head with neither a print date from 2000 on nor a creation date is dated today.
    s->bind(3, table::codec::dateText(today));
    // A line whose S_MwstKz is null counts as code 1, so a row with code 1 also covers such lines.
    s->bind(4, code);
    QStringList numbers;
    while (s->step())
        numbers.append(s->isNull(0) ? QString() : s->text(0).trimmed());
    return numbers;
}

// Joins the parts as "A", "A und B" or "A, B und C". An empty list gives an empty text.
QString listed(const QStringList& items) {
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(u", "_s) + u" und "_s + items.last();
}

// For count 5 with the numbers R1, R2 and R3 this gives "5 Rechnungen (R1, R2, R3 und 2 weitere)";
// with no named numbers it gives only "5 Rechnungen".
QString kindText(const DocumentsOfKind& d) {
    QString text = QString::number(d.count) + u' ' + (d.count == 1 ? d.one : d.many);
    if (d.numbers.isEmpty())
        return text;
    text += u" ("_s + d.numbers.join(u", "_s);
    if (const qsizetype more = d.count - d.numbers.size(); more > 0)
        text += u" und %1 weitere"_s.arg(more);
    return text + u')';
}

} // namespace

QList<DocumentsOfKind> DocumentsCoveredByVatRate(int code, QDate from, QDate to, QDate today) {
    QList<DocumentsOfKind> found;
    for (const DocumentKind& kind : documentKinds()) {
        for (const auto& db : databasesOf(kind)) {
            const QStringList numbers = coveredNumbers(*db, kind, code, from, to, today);
            if (numbers.isEmpty())
                continue;
            // Kinds are merged by their singular name. The working database and the archive
            // therefore add up under one entry, while open and settled items stay apart.
            auto same = std::ranges::find_if(
                found, [&kind](const DocumentsOfKind& d) { return d.one == kind.one; });
            if (same == found.end()) {
                found.append({kind.one, kind.many, 0, {}});
                same = found.end() - 1;
            }
            same->count += int(numbers.size());
            // At most kNamedNumbers distinct, non-empty numbers are kept. The working database's
            // come before the archive's, and each set is in key order.
            for (const QString& nr : numbers)
                if (same->numbers.size() < kNamedNumbers && !nr.isEmpty() &&
                    !same->numbers.contains(nr))
                    same->numbers.append(nr);
        }
    }
    return found;
}

QString VatRateInUseText(const QList<DocumentsOfKind>& documents) {
    if (documents.isEmpty())
        return {};
    QStringList kinds;
    int total = 0;
    for (const DocumentsOfKind& d : documents) {
        kinds.append(kindText(d));
        // The verb agrees with the total over all kinds: one document gives "ist", while "1
        // Rechnung und 2 Angebote" gives "sind".
        total += d.count;
    }
    return u"Dieser Mehrwertsteuereintrag kann nicht gelöscht werden: %1 %2 mit ihm berechnet.\r\r"
           u"Beenden Sie stattdessen seine Gültigkeit: Tragen Sie unter „Gueltig bis“ den letzten "
           u"Tag ein, an dem er gelten soll, und legen Sie für die Zeit danach einen neuen Eintrag "
           u"an."_s.arg(listed(kinds), total == 1 ? u"ist"_s : u"sind"_s);
}

void CheckVatRateDelete(table::Table& rates) {
    const table::Field* key = rates.findField(u"Mwst_ID"_s);
    // A missing or null key reads as 0, which the check below refuses as well.
    const int id = key && !key->isNull() ? key->asInteger() : 0;
    // The three rates delivered with the database stay.
    if (id < 4)
        throw RefusedInput(
            u"Dieser Mehrwertsteuereintrag kann nicht gelöscht werden!\r\rVerwenden Sie "
            u"die Datumsfelder, um nicht benötigte\rEinträge zu deaktivieren."_s);
    // The row as stored decides, not what an edit not yet taken over shows.
    int code = 0;
    QDate from, to;
    {
        table::StatementUse s(rates.database()->connection().cached(
            u"SELECT \"Mwst_Nr\", \"Mwst_GueltigVon\", \"Mwst_GueltigBis\" FROM %1 WHERE "
            u"\"Mwst_ID\" = ?"_s.arg(table::quoted(table::physicalName(rates.tableName())))));
        s->bind(1, id);
        // When no stored row has this key, for example a row not posted yet, there is nothing to
        // check and the function returns without refusing.
        if (!s->step())
            return;
        const auto dateAt = [&s](int column) {
            return s->isNull(column) ? QDate() : table::codec::readDate(s->text(column));
        };
        // A null code reads as 0. A null date becomes an invalid QDate, which the search treats as
        // an open bound.
        code = s->isNull(0) ? 0 : int(s->int64(0));
        from = dateAt(1);
        to = dateAt(2);
    }
    const QString inUse =
        VatRateInUseText(DocumentsCoveredByVatRate(code, from, to, QDate::currentDate()));
    if (!inUse.isEmpty())
        throw RefusedInput(inUse);
}
