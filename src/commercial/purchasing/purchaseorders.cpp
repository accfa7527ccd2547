/*
 * Runs the purchasing side of stock orders. A bulk run reads articles, turnover and supplier data
 * into memory, then rewrites the proposal list and its per-stock rows through prepared inserts
 * that bypass record rules. The proposals of one supplier are then turned into an order head,
 * order lines and per-stock order rows, and each proposal is deleted as its line is written.
 * Further functions move an order through its print states, archive or delete orders while
 * subtracting their open quantities from the articles' A_Bestellt, and fill, spread and sum the
 * stock rows of a single order line. Writes go through the module's cursors or temporary tables on
 * one database and are grouped in transactions.
 */
#include "commercial/purchasing/purchaseorders.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/vatlookups.h"
#include "commercial/documents/vatrates.h"
#include "commercial/purchasing/besttools.h"
#include "commercial/purchasing/purchasingrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/dockinds.h"
#include "core/data/lookups/lookups.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/docnumbers.h"
#include "core/data/worktables/printforms.h"
#include "core/values/datetimevalue.h"
#include "core/values/money.h"
#include "core/values/orderquantity.h"
#include "datasafety/documentarchive/documentmove.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/query.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using table::Table;

namespace {

// Alias of the database that every temporary table and transaction here opens.
const QString kDb = u"LumoDB"_s;

// The alias must resolve to a database, because the result is dereferenced directly.
table::Database& lumo() {
    return *table::aliases::database(kDb);
}

// Sets a module flag for a scope and clears it on every way out.
class FlagScope {
public:
    FlagScope(TDataModule1& dm, void (TDataModule1::*set)(bool)) : m_dm(dm), m_set(set) {
        (m_dm.*m_set)(true);
    }
    ~FlagScope() { (m_dm.*m_set)(false); }
    // Copying is disabled so that the flag is cleared exactly once, by the one owner.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    TDataModule1& m_dm;
    void (TDataModule1::*m_set)(bool);
};

// An article row as the proposals read it.
struct ArticleRow {
    int id = 0;
    int objId = 0;
    bool stockKept = false;
    int modus = 0;
    double lager = 0, vormerkung = 0, bestellt = 0, soll = 0, bestBestand = 0, preis1 = 0;
    int hauptLiefId = 0;
    double ekPreis = 0;
    QString bezeichnung;
};

// Appends rows to a table through one prepared statement: a run that writes
// thousands of rows of its own (no record rules apply to them) costs little
// more than the inserts. Cursors learn of the rows when the writer ends.
class RowInserter {
public:
    // Prepares a single INSERT that names every column of the table definition in order, with one
    // placeholder each, and maps lower-cased field names to their positions for column().
    RowInserter(table::Database& db, const QString& tableName)
        : m_db(db), m_physical(table::physicalName(tableName)), m_def(db.tableDef(tableName)),
          m_values(m_def.fields.size()) {
        QStringList columns, marks;
        for (const table::FieldDef& f : m_def.fields) {
            columns << table::quoted(f.name);
            marks << u"?"_s;
        }
        m_insert = db.connection().prepare(u"INSERT INTO %1(%2) VALUES(%3)"_s.arg(
            table::quoted(m_physical), columns.join(u','), marks.join(u',')));
        for (qsizetype i = 0; i < m_def.fields.size(); ++i)
            m_index.insert(m_def.fields[i].name.toLower(), int(i));
    }
    // In CreateOrderProposals the inserters are declared after the transaction, so they are
    // destroyed before it, and these notices come before its commit or unwinding.
    ~RowInserter() {
        m_db.noteTableWritten(m_physical);
        m_db.invalidateCursors();
    }
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // The column of a field, looked up once before a run.
    int column(const QString& field) const {
        const auto it = m_index.constFind(field.toLower());
        if (it == m_index.constEnd())
            throw DbError(u"Das Feld %1 fehlt in %2."_s.arg(field, m_def.name));
        return *it;
    }
    // Values are held until append(); set returns the inserter so that calls can be chained.
    RowInserter& set(int column, const QVariant& value) {
        m_values[column] = value;
        return *this;
    }
    // A value set since the last append is converted to the field's type and bound; an unset slot
    // is bound as NULL. Each slot is cleared after binding, so a column not set for the next row
    // becomes NULL rather than keeping the previous value.
    void append() {
        table::Statement& s = *m_insert;
        for (qsizetype i = 0; i < m_def.fields.size(); ++i) {
            if (m_values[i].isValid())
                table::bindTyped(s, int(i) + 1, m_def.fields[i],
                                 table::toTyped(m_def.fields[i], m_values[i]));
            else
                s.bindNull(int(i) + 1);
            m_values[i] = QVariant();
        }
        // step runs the insert and reset readies the same statement for the next row.
        s.step();
        s.reset();
    }

private:
    table::Database& m_db;
    QString m_physical;
    table::TableDef m_def;
    QVariantList m_values;
    QHash<QString, int> m_index;
    std::unique_ptr<table::Statement> m_insert;
};

// Aggregate order: modus, soll, lager, vormerkung, bestellt.
StockFigures figuresOf(const ArticleRow& a) {
    return {a.modus, a.soll, a.lager, a.vormerkung, a.bestellt};
}

// One stock row the run will write: vorschlag keeps the computed proposal, while menge starts
// equal to it and may later be replaced by the spread quantity.
struct PlannedStockRow {
    const ArticleRow* article = nullptr;
    QChar modus;
    double tagbedarf = 0.0;
    double vorschlag = 0.0;
    double menge = 0.0;
};

// The daily need is passed as a callable over the turnover table; SpreadBestLineOverStocks uses
// this variant.
StockProposal proposalOf(const ArticleRow& a, int lieferTage, Table& turnover, const QDate& today) {
    return ProposeForStock(figuresOf(a), lieferTage,
                           [&] { return CalcTagesbedarf(turnover, a.id, a.preis1, today); });
}

// Reads a whole selection at once; the run's lookups come from memory, so
// that its cost grows with the articles alone.
std::unique_ptr<table::Query> select(const QString& sql) {
    auto q = std::make_unique<table::Query>(table::aliases::database(kDb), sql);
    q->open();
    return q;
}

// Groups every article row under its article number, in read order; the central row has A_ObjID 0
// and the other rows carry an object id. QMap keeps the numbers sorted.
QMap<QString, std::vector<ArticleRow>> readArticlesByNumber() {
    // Read cell by cell: the run reads every article row, so the reading must
    // cost little next to the writing.
    table::Database& db = lumo();
    const QString tableName = u"Artikel.DB"_s;
    const table::TableDef def = db.tableDef(tableName);
    const QStringList names = {
        u"A_ID"_s,           u"A_ArtNo"_s,          u"A_ObjID"_s,      u"A_Bestandsfuehrung"_s,
        u"A_BestellModus"_s, u"A_Lagermenge"_s,     u"A_Vormerkung"_s, u"A_Bestellt"_s,
        u"A_SollBestand"_s,  u"A_BestellBestand"_s, u"A_Preis1"_s,     u"A_HauptLiefID"_s,
        u"A_EkPreis"_s,      u"A_Bezeich1"_s};
    std::vector<table::FieldDef> fields;
    QStringList columns;
    // Each wanted field is resolved case-insensitively in the definition; its real spelling goes
    // into the SELECT and its definition is kept for typed reads, so a column's index equals its
    // position in names.
    for (const QString& name : names) {
        const auto it = std::find_if(def.fields.begin(), def.fields.end(), [&](const auto& f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == def.fields.end())
            throw DbError(u"Das Feld %1 fehlt in %2."_s.arg(name, tableName));
        fields.push_back(*it);
        columns << table::quoted(it->name);
    }
    auto stmt = db.connection().prepare(u"SELECT %1 FROM %2"_s.arg(
        columns.join(u','), table::quoted(table::physicalName(tableName))));
    auto value = [&](int c) { return table::readTyped(*stmt, c, fields[size_t(c)].type); };
    QMap<QString, std::vector<ArticleRow>> byNumber;
    // Integer columns are read directly, the others through readTyped by their field type; indices
    // follow names, with 1 being the article number used as the key.
    while (stmt->step()) {
        ArticleRow a;
        a.id = int(stmt->int64(0));
        a.objId = int(stmt->int64(2));
        a.stockKept = value(3).toBool();
        a.modus = int(stmt->int64(4));
        a.lager = value(5).toDouble();
        a.vormerkung = value(6).toDouble();
        a.bestellt = value(7).toDouble();
        a.soll = value(8).toDouble();
        a.bestBestand = value(9).toDouble();
        a.preis1 = value(10).toDouble();
        a.hauptLiefId = int(stmt->int64(11));
        a.ekPreis = value(12).toDouble();
        a.bezeichnung = stmt->text(13);
        byNumber[stmt->text(1)].push_back(a);
    }
    return byNumber;
}

// The positive turnover of every article: its sum and the earliest month.
struct Turnover {
    double sum = 0.0;
    QDate start;
};
// Only positive amounts are summed per article; the earliest month comes back as 100·Y + M and is
// split back into year Y and month M, day 1.
QHash<int, Turnover> readTurnover() {
    QHash<int, Turnover> byArticle;
    auto q = select(u"SELECT U_ArtikelID, SUM(U_Betrag), MIN(U_Jahr * 100 + U_Monat) "
                    u"FROM AUmsatz WHERE U_Betrag > 0 GROUP BY U_ArtikelID"_s);
    for (q->first(); !q->eof(); q->next()) {
        Turnover& t = byArticle[q->value(0).toInt()];
        t.sum = q->value(1).toDouble();
        const int first = q->value(2).toInt();
        t.start = QDate(first / 100, first % 100, 1);
    }
    return byArticle;
}

// Daily need in units is the turnover amount divided by the days since the first month and by the
// sales price; 3000 over 100 days at a price of 10 gives 3 per day.
double tagesbedarfOf(const QHash<int, Turnover>& turnover, const ArticleRow& a,
                     const QDate& today) {
    const auto it = turnover.constFind(a.id);
    // An article with no turnover, or with a sum that rounds to zero or less, gets a need of 0.
    if (it == turnover.constEnd() || RoundCents(it->sum) <= 0.0)
        return 0.0;
    // A start that is missing or not before today is set to today, which gives zero days and thus
    // 0; a non-positive price also gives 0 and so avoids a division by zero.
    const QDate start = it->start.isValid() && it->start < today ? it->start : today;
    const qint64 days = start.daysTo(today);
    if (days <= 0 || a.preis1 <= 0.0)
        return 0.0;
    return it->sum / (double(days) * a.preis1);
}

struct SupplierArticle {
    int id = 0;
    TLiefArtBestellDaten daten;
};
// Keyed by supplier id and article number; the values are the order data later used for delivery
// days, packs, minimum and price.
QHash<QPair<int, QString>, SupplierArticle> readSupplierArticles() {
    QHash<QPair<int, QString>, SupplierArticle> all;
    auto q = select(u"SELECT A_ID, A_LieferantID, A_ArtNo, A_LiefArtNo, A_Bezeich1, A_EkPreis, "
                    u"A_VerpackMenge, A_BestellmengeMin, A_Liefertage FROM Liefart"_s);
    for (q->first(); !q->eof(); q->next()) {
        const QPair<int, QString> key(q->value(1).toInt(), q->value(2).toString());
        if (all.contains(key))
            continue; // the first, as a search would find it
        SupplierArticle s;
        s.id = q->value(0).toInt();
        s.daten.liefArtNo = q->value(3).toString();
        s.daten.bezeichnung = q->value(4).toString();
        s.daten.ekPreis = q->value(5).toDouble();
        s.daten.packMenge = q->value(6).toDouble();
        s.daten.minMenge = q->value(7).toDouble();
        s.daten.lieferTage = q->value(8).toInt();
        all.insert(key, s);
    }
    return all;
}

// Maps supplier id K_ID to supplier number K_Nr; ids that are not found later read as 0.
QHash<int, int> readSupplierNumbers() {
    QHash<int, int> numbers;
    auto q = select(u"SELECT K_ID, K_Nr FROM Liefrnt"_s);
    for (q->first(); !q->eof(); q->next())
        numbers.insert(q->value(0).toInt(), q->value(1).toInt());
    return numbers;
}

// In-memory variant for the bulk run: the daily need comes from the preloaded turnover map.
StockProposal proposalOf(const ArticleRow& a, int lieferTage, const QHash<int, Turnover>& turnover,
                         const QDate& today) {
    return ProposeForStock(figuresOf(a), lieferTage,
                           [&] { return tagesbedarfOf(turnover, a, today); });
}

// Enters edit mode only if the cursor is not already editing, so a pending edit is kept.
void editCurrent(Table& t) {
    if (!t.isEditing())
        t.edit();
}

} // namespace

// Loads all data first, then in one transaction empties both proposal tables and refills them: one
// list row per article number that has a stock-kept central row and at least one positive
// proposal, and one stock row per proposing article row. The result counts list rows and stock
// rows and names the numbers with repeated ids.
ProposalRunResult CreateOrderProposals(TDataModule1& dm, const QDate& today,
                                       const std::function<void()>& progress) {
    ProposalRunResult result;
    const auto byNumber = readArticlesByNumber();
    const QHash<int, Turnover> turnover = readTurnover();
    const auto supplierArticles = readSupplierArticles();
    const QHash<int, int> supplierNumbers = readSupplierNumbers();
    // The shared objects show the old list until the new one is committed.
    Table& shared = dm.TabBvListe();
    // A pending edit on the shared list is posted before its table is emptied underneath it.
    if (shared.isOpen() && shared.isEditing())
        shared.post();
    {
        table::Transaction tx(lumo());
        lumo().emptyTable(u"BVObjekt.DB"_s);
        lumo().emptyTable(u"BVliste.db"_s);
        RowInserter bv(lumo(), u"BVliste.db"_s);
        RowInserter bo(lumo(), u"BVObjekt.DB"_s);
        // All column positions are resolved before the loop, so a missing field throws before any
        // row is appended.
        const int cBV_ID = bv.column(u"BV_ID"_s);
        const int cBV_ArtNr = bv.column(u"BV_ArtNr"_s);
        const int cBV_ArtID = bv.column(u"BV_ArtID"_s);
        const int cBV_LiefNr = bv.column(u"BV_LiefNr"_s);
        const int cBV_LiefArtNr = bv.column(u"BV_LiefArtNr"_s);
        const int cBV_LiefArtID = bv.column(u"BV_LiefArtID"_s);
        const int cBV_LiefArtBezeich = bv.column(u"BV_LiefArtBezeich"_s);
        const int cBV_Liefertage = bv.column(u"BV_Liefertage"_s);
        const int cBV_Lieferpreis = bv.column(u"BV_Lieferpreis"_s);
        const int cBV_VerpackMenge = bv.column(u"BV_VerpackMenge"_s);
        const int cBV_MinBestMenge = bv.column(u"BV_MinBestMenge"_s);
        const int cBV_Istbestand = bv.column(u"BV_Istbestand"_s);
        const int cBV_Bestellt = bv.column(u"BV_Bestellt"_s);
        const int cBV_Vorschlag = bv.column(u"BV_Vorschlag"_s);
        const int cBV_BestellMenge = bv.column(u"BV_BestellMenge"_s);
        const int cBV_BestellWert = bv.column(u"BV_BestellWert"_s);
        const int cBV_BestellNr = bv.column(u"BV_BestellNr"_s);
        const int cBV_Selected = bv.column(u"BV_Selected"_s);
        const int cBO_ID = bo.column(u"BO_ID"_s);
        const int cBO_ArtNr = bo.column(u"BO_ArtNr"_s);
        const int cBO_ArtID = bo.column(u"BO_ArtID"_s);
        const int cBO_ObjID = bo.column(u"BO_ObjID"_s);
        const int cBO_Istbestand = bo.column(u"BO_Istbestand"_s);
        const int cBO_BestBestand = bo.column(u"BO_BestBestand"_s);
        const int cBO_Sollbestand = bo.column(u"BO_Sollbestand"_s);
        const int cBO_Vormerkung = bo.column(u"BO_Vormerkung"_s);
        const int cBO_Tagbedarf = bo.column(u"BO_Tagbedarf"_s);
        const int cBO_Vorschlag = bo.column(u"BO_Vorschlag"_s);
        const int cBO_BestMenge = bo.column(u"BO_BestMenge"_s);
        const int cBO_BestModus = bo.column(u"BO_BestModus"_s);
        // Ids start at 1 in this run because both tables were just emptied; QMap order makes them
        // follow ascending article numbers.
        int bvId = 0;
        int boId = 0;
        for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
            const std::vector<ArticleRow>& rows = it.value();
            // Only a number with a central row (A_ObjID 0) that keeps stock is considered; that
            // row's main supplier decides the supplier and price data for all rows of the number.
            const auto general = std::find_if(rows.begin(), rows.end(), [](const ArticleRow& a) {
                return a.objId == 0 && a.stockKept;
            });
            if (general == rows.end())
                continue;
            // progress is called once per candidate number, before it is known whether the number
            // yields a proposal.
            if (progress)
                progress();
            const QString& artNo = it.key();
            const int liefId = general->hauptLiefId;
            const int liefNr = supplierNumbers.value(liefId, 0);
            // The supplier's own article data is used if it exists; otherwise price and
            // description come from the central article, and delivery days, pack and minimum
            // quantities keep TLiefArtBestellDaten's defaults.
            const auto own = supplierArticles.constFind({liefId, artNo});
            TLiefArtBestellDaten daten;
            if (own != supplierArticles.constEnd()) {
                daten = own->daten;
            } else {
                daten.ekPreis = general->ekPreis;
                daten.bezeichnung = general->bezeichnung;
            }

            std::vector<PlannedStockRow> planned;
            QSet<int> taken;
            const ArticleRow* central = nullptr;
            bool centralAdded = false;
            double sum = 0.0, istbestand = 0.0, bestellt = 0.0;
            // Adds each article id once; a repeated id records the number in duplicates and is
            // skipped, so the sum, stock and ordered totals count every row only once.
            auto add = [&](const ArticleRow& a, const StockProposal& p) {
                if (taken.contains(a.id)) {
                    result.duplicates.append(artNo);
                    return;
                }
                taken.insert(a.id);
                planned.push_back({&a, p.modus, p.tagbedarf, p.vorschlag, p.vorschlag});
                sum += p.vorschlag;
                istbestand += a.lager;
                bestellt += a.bestellt;
                if (a.objId == 0)
                    centralAdded = true;
            };
            // central ends up as the last row with A_ObjID 0; every row's proposal uses the
            // supplier's delivery days.
            for (const ArticleRow& a : rows) {
                if (a.objId == 0)
                    central = &a;
                const StockProposal p = proposalOf(a, daten.lieferTage, turnover, today);
                if (p.vorschlag > 0.0)
                    add(a, p);
            }
            // A number where no row proposes anything writes no list row.
            if (planned.empty())
                continue;
            // With a positive sum and no central row among the planned ones, the central row is
            // added with proposal 0 and modus 'S' so that the spread can place the surplus on it.
            if (sum > 0.0 && !centralAdded && central)
                add(*central, StockProposal{u'S', 0.0, 0.0});

            // The final pass: packs and minimum, the surplus on the central row.
            const double menge = CalcBestellMenge(daten.minMenge, daten.packMenge, sum);
            // Rows are redistributed only when CalcBestellMenge changes the total; each entry
            // tells SpreadStockQuantities whether its row is central, and the results map back to
            // planned by index.
            if (menge != sum) {
                std::vector<StockQuantity> quantities;
                for (const PlannedStockRow& row : planned)
                    quantities.push_back({row.article->objId == 0, row.menge});
                const std::vector<double> spread = SpreadStockQuantities(quantities, menge);
                for (size_t i = 0; i < spread.size(); ++i)
                    planned[i].menge = spread[i];
            }

            // The article id is the first planned row's, which is the central row only if it
            // proposed something and came first in read order. Proposal and order quantity both
            // start at the final quantity, the value is price times quantity rounded to cents, and
            // the row starts with no order number and not selected.
            bv.set(cBV_ID, ++bvId)
                .set(cBV_ArtNr, artNo)
                .set(cBV_ArtID, planned.front().article->id)
                .set(cBV_LiefNr, liefNr)
                .set(cBV_LiefArtNr, daten.liefArtNo)
                .set(cBV_LiefArtID, own != supplierArticles.constEnd() ? own->id : 0)
                .set(cBV_LiefArtBezeich, daten.bezeichnung)
                .set(cBV_Liefertage, daten.lieferTage)
                .set(cBV_Lieferpreis, daten.ekPreis)
                .set(cBV_VerpackMenge, daten.packMenge)
                .set(cBV_MinBestMenge, daten.minMenge)
                .set(cBV_Istbestand, istbestand)
                .set(cBV_Bestellt, bestellt)
                .set(cBV_Vorschlag, menge)
                .set(cBV_BestellMenge, menge)
                .set(cBV_BestellWert, RoundCents(daten.ekPreis * menge))
                .set(cBV_BestellNr, QString())
                .set(cBV_Selected, false);
            bv.append();
            ++result.proposals;
            // One stock row per planned row, with its own proposal and its possibly spread
            // quantity; the modus character is stored as a one-letter string.
            for (const PlannedStockRow& row : planned) {
                const ArticleRow& a = *row.article;
                bo.set(cBO_ID, ++boId)
                    .set(cBO_ArtNr, artNo)
                    .set(cBO_ArtID, a.id)
                    .set(cBO_ObjID, a.objId)
                    .set(cBO_Istbestand, a.lager)
                    .set(cBO_BestBestand, a.bestBestand)
                    .set(cBO_Sollbestand, a.soll)
                    .set(cBO_Vormerkung, a.vormerkung)
                    .set(cBO_Tagbedarf, row.tagbedarf)
                    .set(cBO_Vorschlag, row.vorschlag)
                    .set(cBO_BestMenge, row.menge)
                    .set(cBO_BestModus, QString(row.modus));
                bo.append();
                ++result.stockRows;
            }
        }
        tx.commit();
    }
    // The module's cursors are refreshed after the commit so that they show the new list.
    RefreshIfActive(shared);
    RefreshIfActive(dm.TabBvObj());
    return result;
}

// Appends and posts an order head with the next free order number for today's year and month, zero
// totals and an empty address, then fills address and accounts from the supplier with number
// liefNr if it exists. On any failure inside, the edit is cancelled, the number is handed back
// with PutBackBestellungNr and the exception is rethrown.
void CreateBestellungHead(TDataModule1& dm, int liefNr, int printForm, const QDate& today) {
    Table& head = dm.TabBestKopf();
    const int year = today.year();
    const int month = today.month();
    const int nr = NextFreeDocNr(TDocKind::Bestellung, year, month);
    try {
        head.append();
        head.field(u"R_Nr"_s).setValue(FormatDocNr(TDocKind::Bestellung, nr, year, month, false));
        head.field(u"R_Creator"_s).setValue(0);
        head.field(u"R_RgState"_s).setValue(0);
        head.field(u"R_Jahr"_s).setValue(year);
        head.field(u"R_Monat"_s).setValue(month);
        head.field(u"R_DatumErstell"_s).setValue(today);
        head.field(u"R_DatumDruck"_s).setValue(today);
        head.field(u"R_Drucke"_s).setValue(0);
        head.field(u"R_PrintFormNo"_s).setValue(printForm);
        head.field(u"R_Selected"_s).setValue(false);
        head.field(u"R_KFID"_s).setValue(0);
        head.field(u"R_KopfText"_s).setValue(QString());
        head.field(u"R_FussText"_s).setValue(QString());
        head.field(u"R_Anzpos"_s).setValue(0);
        // Totals and address fields are cleared first, so they hold defined values when the
        // supplier is 0 or not found.
        for (const char* f : {"R_Netto", "R_Brutto", "R_Mwst", "R_Mwst1", "R_Mwst2"})
            head.field(QString::fromLatin1(f)).setValue(0.0);
        for (const char* f :
             {"R_LMatch", "R_Lname1", "R_Lname2", "R_Lname3", "R_LStrasse", "R_LPlz", "R_LOrt"})
            head.field(QString::fromLatin1(f)).setValue(QString());
        head.field(u"R_LiefNr"_s).setValue(liefNr);
        head.field(u"R_FKontoNr"_s).setValue(0);
        // A supplier number of 0, or one that is not found, leaves the address empty and the
        // finance account 0.
        if (liefNr != 0) {
            auto suppliers = OpenTempTable(kDb, u"Liefrnt.db"_s);
            if (suppliers->locate({u"K_Nr"_s}, {liefNr})) {
                const QList<std::pair<const char*, const char*>> address = {
                    {"R_LMatch", "K_Match"},    {"R_Lname1", "K_Name1"}, {"R_Lname2", "K_Name2"},
                    {"R_Lname3", "K_Name3"},    {"R_LPlz", "K_Plz"},     {"R_LOrt", "K_Ort"},
                    {"R_LStrasse", "K_Strasse"}};
                for (const auto& [to, from] : address)
                    head.field(QString::fromLatin1(to))
                        .setValue(FieldText(*suppliers, QString::fromLatin1(from)));
                // The head keeps the firm's customer number at the supplier as a
                // number; a text that is none stays out rather than failing the order.
                bool numeric = false;
                const int eigene =
                    FieldText(*suppliers, u"K_EigeneKdNr"_s).trimmed().toInt(&numeric);
                if (numeric)
                    head.field(u"R_EigeneKdNr"_s).setValue(eigene);
                const int fibu = int(std::lround(FieldFloat(*suppliers, u"K_Fibukonto"_s)));
                // A supplier whose account rounds to 0 gets its supplier number as the account;
                // 70010.0 gives 70010, and 0.4 rounds to 0 and falls back to liefNr.
                head.field(u"R_FKontoNr"_s).setValue(fibu != 0 ? fibu : liefNr);
            }
        }
        head.post();
    } catch (...) {
        if (head.isEditing())
            head.cancel();
        PutBackBestellungNr();
        throw;
    }
}

// Turns each proposal of one supplier into a line of a new order, each in its own transaction,
// copies the stock rows and deletes the proposal. Failures are collected per article and the loop
// goes on. An order left without lines is deleted and its number handed back.
OrderFromProposalsResult OrderProposalsOfSupplier(TDataModule1& dm, int liefNr,
                                                  const QDate& today) {
    OrderFromProposalsResult result;
    Table& head = dm.TabBestKopf();
    Table& lines = dm.TabBestSatz();
    Table& orderStock = dm.TabBestObj();
    const int liefId = liefNr ? GetLieferantIdByNr(liefNr) : 0;
    // An order goes to a supplier: rows without one (or whose supplier is
    // gone) stay proposals, each named, and no order addressed to nobody is made.
    if (liefId == 0) {
        const QString reason =
            liefNr == 0 ? u"kein Lieferant gewählt (Doppelklick auf „Lief.-Nr.“ wählt einen)"_s
                        : u"der Lieferant %1 ist nicht vorhanden"_s.arg(liefNr);
        Table& proposals = dm.TabBvListe();
        OpenForCall openProposals(proposals);
        // Every proposal carrying the given supplier number is reported with the reason, and
        // nothing is written.
        for (proposals.first(); !proposals.eof() && !proposals.isEmpty(); proposals.next())
            if (FieldInt(proposals, u"BV_LiefNr"_s) == liefNr)
                result.failed.append(FieldText(proposals, u"BV_ArtNr"_s) + u": "_s + reason);
        return result;
    }
    OpenForCall openHead(head);
    OpenForCall openLines(lines);
    OpenForCall openStock(orderStock);
    // The head is created first because its R_ID links every line written below.
    CreateBestellungHead(dm, liefNr, FirstUserPrintForm(76000), today);
    const int kopfId = FieldInt(head, u"R_ID"_s);
    result.orderNr = FieldText(head, u"R_Nr"_s);

    Table& proposals = dm.TabBvListe();
    Table& proposalStock = dm.TabBvObj();
    OpenForCall openProposals(proposals);
    auto articles = OpenTempTable(kDb, u"Artikel.DB"_s);
    // The default rate is looked up once; any other tax code is looked up per line.
    const double defaultRate = GetVatRateAt(DefaultMwstKz, DateTimeOfDate(today));
    proposals.first();
    // The cursor moves on in three ways: next() for other suppliers, the deletion after a success,
    // and next() from the restored bookmark after a failure.
    while (!proposals.eof() && !proposals.isEmpty()) {
        if (FieldInt(proposals, u"BV_LiefNr"_s) != liefNr) {
            proposals.next();
            continue;
        }
        const QString artNr = FieldText(proposals, u"BV_ArtNr"_s);
        // The bookmark lets a failed proposal be found again after the refresh, so the loop passes
        // it instead of retrying it forever.
        const table::Bookmark before = proposals.bookmark();
        try {
            table::Transaction tx(lumo());
            const int artId = FieldInt(proposals, u"BV_ArtID"_s);
            QString unit;
            int mwstKz = DefaultMwstKz;
            int kostart = 0;
            // If the article is not found, the unit stays empty, the tax code stays at the default
            // and the cost type at 0.
            if (articles->locate({u"A_ID"_s}, {artId})) {
                unit = GetVeLangText(FieldInt(*articles, u"A_VerpackEinheit"_s));
                mwstKz = FieldInt(*articles, u"A_Mwst"_s);
                kostart = FieldInt(*articles, u"A_Kostart"_s);
            }
            // The short text comes from the central article row of that number.
            const QString kurztext = LocateFieldValue(dm.TabArtLU(), {u"A_ArtNo"_s, u"A_ObjID"_s},
                                                      {artNr, 0}, u"A_Bezeich1"_s, true)
                                         .toString();
            const double rate =
                mwstKz == DefaultMwstKz ? defaultRate : GetVatRateAt(mwstKz, DateTimeOfDate(today));
            lines.append();
            lines.field(u"S_Ref"_s).setValue(kopfId);
            lines.field(u"S_ArtNr"_s).setValue(artNr);
            lines.field(u"S_MatID"_s).setValue(artId);
            lines.field(u"S_LArtNr"_s).setValue(FieldText(proposals, u"BV_LiefArtNr"_s));
            lines.field(u"S_LArtID"_s).setValue(FieldInt(proposals, u"BV_LiefArtID"_s));
            lines.field(u"S_MengBez"_s).setValue(unit);
            lines.field(u"S_MwstKz"_s).setValue(mwstKz);
            lines.field(u"S_Mwst"_s).setValue(rate);
            lines.field(u"S_KostenKonto"_s).setValue(kostart);
            lines.field(u"S_LieferMenge"_s).setValue(0.0);
            lines.field(u"S_Kurztext"_s).setValue(kurztext);
            lines.field(u"S_Text"_s).setValue(GetLiefArtBeschreibung(liefId, artNr, kurztext));
            lines.field(u"S_EPreis"_s).setValue(FieldFloat(proposals, u"BV_Lieferpreis"_s));
            lines.field(u"S_Menge"_s).setValue(FieldFloat(proposals, u"BV_BestellMenge"_s));
            lines.post();
            // The posted line's S_ID is the reference for its stock rows.
            const int satzId = FieldInt(lines, u"S_ID"_s);
            {
                // Order stock rows are inserted only while the module flag is raised; FlagScope
                // lowers it when the block ends, on success or exception.
                FlagScope allowed(dm, &TDataModule1::SetBestObjInsertAllowed);
                OpenForCall openProposalStock(proposalStock);
                // Copies every row the proposal-stock cursor shows, field by field under the same
                // names; the delivered quantity starts at 0 and the row unselected.
                for (proposalStock.first(); !proposalStock.eof() && !proposalStock.isEmpty();
                     proposalStock.next()) {
                    orderStock.append();
                    orderStock.field(u"BO_Ref"_s).setValue(satzId);
                    for (const char* f :
                         {"BO_ArtNr", "BO_ArtID", "BO_ObjID", "BO_Istbestand", "BO_BestBestand",
                          "BO_Sollbestand", "BO_Vormerkung", "BO_Tagbedarf", "BO_Vorschlag",
                          "BO_BestMenge", "BO_BestModus"}) {
                        const QString name = QString::fromLatin1(f);
                        orderStock.field(name).setValue(proposalStock.field(name).value());
                    }
                    orderStock.field(u"BO_Liefermenge"_s).setValue(0.0);
                    orderStock.field(u"BO_Selected"_s).setValue(false);
                    orderStock.post();
                }
                openProposalStock.close();
            }
            // The proposal is deleted before the commit, in the same transaction as its line and
            // stock rows.
            proposals.deleteRecord();
            tx.commit();
            ++result.lines;
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            // A DbError gives its own message; any other std::exception gives its what() text.
            const auto* db = dynamic_cast<const DbError*>(&e);
            const QString error = db ? db->message() : QString::fromUtf8(e.what());
            for (Table* t : {&lines, &orderStock, &proposals})
                if (t->isOpen() && t->isEditing())
                    t->cancel();
            result.failed.append(artNr + u": "_s + error);
            proposals.refresh();
            // If the bookmark no longer holds, next() moves on from wherever the refresh left the
            // cursor.
            if (proposals.bookmarkValid(before))
                proposals.gotoBookmark(before);
            proposals.next();
            continue;
        }
        // The deletion moved the cursor on to the next row already.
    }
    openProposals.close();
    head.refresh();
    // An order with no line is deleted and its number handed back, so a run in which every line
    // fails leaves no empty order; the cleared orderNr shows this to the caller.
    if (head.locate({u"R_ID"_s}, {kopfId}) && result.lines == 0) {
        head.deleteRecord();
        PutBackBestellungNr();
        result.orderNr.clear();
    }
    openStock.close();
    openLines.close();
    openHead.close();
    return result;
}

// Only an order in state 0 gets its print date set; the edit runs inside CancelEditOnError.
void DateOpenOrderForPrint(TDataModule1& dm, const QDate& today) {
    Table& head = dm.TabBestKopf();
    if (FieldInt(head, u"R_RgState"_s) != 0)
        return;
    CancelEditOnError(head, [&] {
        editCurrent(head);
        head.field(u"R_DatumDruck"_s).setValue(today);
        head.post();
    });
}

// Moves an order from state 0 to 1 on its first print and then calls ReleaseOpenOrderQuantities
// with true; an order in any other state is left alone.
void PlaceOrderOnFirstPrint(TDataModule1& dm) {
    Table& head = dm.TabBestKopf();
    if (FieldInt(head, u"R_RgState"_s) != 0)
        return;
    CancelEditOnError(head, [&] {
        editCurrent(head);
        head.field(u"R_RgState"_s).setValue(1);
        head.post();
    });
    ReleaseOpenOrderQuantities(dm, true);
}

// Posts a pending edit, then in one transaction raises the print count, clears the selection and
// places the order if it is still in state 0.
void MarkOrderPrinted(TDataModule1& dm) {
    Table& head = dm.TabBestKopf();
    if (head.isEditing())
        head.post();
    table::Transaction tx(lumo());
    CancelEditOnError(head, [&] {
        head.edit();
        head.field(u"R_Drucke"_s).setValue(FieldInt(head, u"R_Drucke"_s) + 1);
        head.field(u"R_Selected"_s).setValue(false);
        head.post();
    });
    PlaceOrderOnFirstPrint(dm);
    tx.commit();
}

// Only an order in state 1 calls the release, with false.
void ReleaseIfPrinted(TDataModule1& dm) {
    if (FieldInt(dm.TabBestKopf(), u"R_RgState"_s) == 1)
        ReleaseOpenOrderQuantities(dm, false);
}

// The release runs first, while the head is still current, and both steps share one transaction.
void DeletePurchaseOrder(TDataModule1& dm) {
    table::Transaction tx(lumo());
    ReleaseIfPrinted(dm);
    dm.TabBestKopf().deleteRecord();
    tx.commit();
}

// Among the selected orders, counts those in state 1 and unselects the others, so only printed
// orders stay marked; returns the printed count.
int PrepareOrdersForArchive(TDataModule1& dm) {
    Table& head = dm.TabBestKopf();
    if (head.isOpen() && head.isEditing())
        head.post();
    std::vector<int> open;
    int printed = 0;
    {
        auto heads = OpenTempTableWhere(kDb, u"bestkopf.db"_s, u"R_Selected=True"_s);
        for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next()) {
            // Each row's selection is checked again before it is counted.
            if (!heads->field(u"R_Selected"_s).asBooleanOr(false))
                continue;
            if (FieldInt(*heads, u"R_RgState"_s) == 1)
                ++printed;
            else
                open.push_back(FieldInt(*heads, u"R_ID"_s));
        }
    }
    // Unselecting happens in a second pass on a fresh table, after the filtered table has been
    // closed.
    if (!open.empty()) {
        auto heads = OpenTempTable(kDb, u"bestkopf.db"_s);
        table::Transaction tx(lumo());
        for (const int id : open)
            if (heads->locate({u"R_ID"_s}, {id})) {
                heads->edit();
                heads->field(u"R_Selected"_s).setValue(false);
                heads->post();
            }
        tx.commit();
    }
    RefreshIfActive(head);
    return printed;
}

// Archive move step for one order: each stock row's open quantity, ordered minus delivered, is
// subtracted from the article's A_Bestellt but not below 0, and the row is deleted. A missing
// order, or one not in state 1, throws DbError. Ordered 10 and delivered 4 subtracts 6, and an
// A_Bestellt of 5 then becomes 0.
void ReleaseOrderInMove(const std::shared_ptr<table::Database>& db, int headId) {
    Table head(db, u"bestkopf.db"_s);
    head.openForSearch();
    if (!head.locate({u"R_ID"_s}, {headId}))
        throw DbError(u"Die Bestellung ist nicht mehr vorhanden."_s);
    // Only a printed order counts as on order; an open one is not archived.
    if (FieldInt(head, u"R_RgState"_s) != 1)
        throw DbError(u"Die Bestellung wurde noch nicht gedruckt!"_s);
    std::vector<int> lineIds;
    {
        Table lines(db, u"bestsatz.db"_s);
        lines.setIndexName(u"S_IRef"_s);
        lines.open();
        lines.setRange({headId}, {headId});
        for (lines.first(); !lines.eof() && !lines.isEmpty(); lines.next())
            lineIds.push_back(FieldInt(lines, u"S_ID"_s));
    }
    Table stock(db, u"BestObj.DB"_s);
    stock.setIndexName(u"BO_IRef"_s);
    stock.open();
    Table articles(db, u"Artikel.DB"_s);
    articles.openForSearch();
    for (const int lineId : lineIds) {
        stock.setRange({lineId}, {lineId});
        // There is no next(): deleting the row moves the cursor on to the next one in range.
        for (stock.first(); !stock.eof() && !stock.isEmpty();) {
            const double open =
                FieldFloat(stock, u"BO_BestMenge"_s) - FieldFloat(stock, u"BO_Liefermenge"_s);
            if (open != 0.0 && articles.locate({u"A_ID"_s}, {FieldInt(stock, u"BO_ArtID"_s)})) {
                articles.edit();
                articles.field(u"A_Bestellt"_s)
                    .setValue(std::max(0.0, FieldFloat(articles, u"A_Bestellt"_s) - open));
                articles.post();
            }
            stock.deleteRecord();
        }
    }
}

// Registers ReleaseOrderInMove as the move step for the purchase order family, with the first
// member left empty.
void InstallPurchaseOrderMoveStep() {
    SetDocumentMoveStep(ArchiveFamily::PurchaseOrders, {QString(), ReleaseOrderInMove});
}

namespace {

// Earlier versions marked the stock rows of the orders to be archived and
// gave back their quantities only after the archive window closed; a program
// ended in between left marked rows of orders gone into the archive, still
// counted as on order. They are given back and deleted now; the marks of
// rows whose order stayed are cleared. One transaction.
void releaseLeftOverArchiveMarks() {
    // Rows whose order line still exists are only unmarked; rows whose line is gone subtract their
    // open quantity from A_Bestellt, not below 0, and are deleted.
    struct MarkedRow {
        int id, ref, artId;
        double open;
    };
    std::vector<MarkedRow> rows;
    {
        auto marked = OpenTempTableWhere(kDb, u"BestObj.DB"_s, u"BO_Selected=True"_s);
        for (marked->first(); !marked->eof() && !marked->isEmpty(); marked->next())
            if (marked->field(u"BO_Selected"_s).asBooleanOr(false))
                rows.push_back({FieldInt(*marked, u"BO_ID"_s), FieldInt(*marked, u"BO_Ref"_s),
                                FieldInt(*marked, u"BO_ArtID"_s),
                                FieldFloat(*marked, u"BO_BestMenge"_s) -
                                    FieldFloat(*marked, u"BO_Liefermenge"_s)});
    }
    if (rows.empty())
        return;
    auto stock = OpenTempTable(kDb, u"BestObj.DB"_s);
    auto lines = OpenTempTable(kDb, u"bestsatz.db"_s);
    auto articles = OpenTempTable(kDb, u"Artikel.DB"_s);
    table::Transaction tx(lumo());
    for (const MarkedRow& row : rows) {
        // A row deleted in the meantime is skipped.
        if (!stock->locate({u"BO_ID"_s}, {row.id}))
            continue;
        if (lines->locate({u"S_ID"_s}, {row.ref})) {
            stock->edit();
            stock->field(u"BO_Selected"_s).setValue(false);
            stock->post();
            continue;
        }
        if (row.open != 0.0 && articles->locate({u"A_ID"_s}, {row.artId})) {
            articles->edit();
            articles->field(u"A_Bestellt"_s)
                .setValue(std::max(0.0, FieldFloat(*articles, u"A_Bestellt"_s) - row.open));
            articles->post();
        }
        stock->deleteRecord();
    }
    tx.commit();
}

} // namespace

// First resolves leftover marked stock rows, then unselects every order head that is still
// selected, and finally refreshes the module's order and article cursors.
void FinishOrdersArchive(TDataModule1& dm) {
    releaseLeftOverArchiveMarks();
    // The orders that stayed (the dialog was cancelled or the archive refused
    // them) are unmarked; what moved took its stock rows along.
    std::vector<int> stillMarked;
    {
        auto heads = OpenTempTableWhere(kDb, u"bestkopf.db"_s, u"R_Selected=True"_s);
        for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next())
            if (heads->field(u"R_Selected"_s).asBooleanOr(false))
                stillMarked.push_back(FieldInt(*heads, u"R_ID"_s));
    }
    if (!stillMarked.empty()) {
        auto heads = OpenTempTable(kDb, u"bestkopf.db"_s);
        table::Transaction tx(lumo());
        for (const int id : stillMarked)
            if (heads->locate({u"R_ID"_s}, {id})) {
                heads->edit();
                heads->field(u"R_Selected"_s).setValue(false);
                heads->post();
            }
        tx.commit();
    }
    RefreshIfActive(dm.TabBestKopf());
    RefreshIfActive(dm.TabBestSatz());
    RefreshIfActive(dm.TabBestObj());
    RefreshIfActive(dm.TabArtLU());
}

// The \r breaks the message before the request.
QString UnpricedOrderLineText(const QString& artNo) {
    return u"Für den Artikel %1 ist kein Einkaufspreis hinterlegt.\rBitte tragen Sie den "
           u"Einzelpreis der Bestellung selbst ein."_s.arg(artNo);
}

// Fills the current order line from the article with id artikelId. If liefId is set and the
// supplier has its own article, its texts, supplier number, id and price override those values.
// Returns Missing without touching the line if the article is gone; otherwise it returns Priced or
// Unpriced, depending on whether a non-zero price was found.
TBestLineArticle SetBestLineArticle(TDataModule1& dm, int artikelId, int liefId) {
    auto articles = OpenTempTable(kDb, u"Artikel.DB"_s);
    if (!articles->locate({u"A_ID"_s}, {artikelId}))
        return TBestLineArticle::Missing;
    double price = 0.0;
    Table& a = *articles;
    Table& line = dm.TabBestSatz();
    const QString artNo = FieldText(a, u"A_ArtNo"_s);
    CancelEditOnError(line, [&] {
        EnsureEditOrInsert(line);
        const QString bezeich = FieldText(a, u"A_Bezeich1"_s);
        const QString beschreibung = FieldText(a, u"A_Beschreibung"_s);
        line.field(u"S_ArtNr"_s).setValue(artNo);
        line.field(u"S_MatID"_s).setValue(artikelId);
        line.field(u"S_LArtNr"_s).setValue(QString());
        line.field(u"S_LArtID"_s).setValue(0);
        line.field(u"S_KostenKonto"_s).setValue(FieldInt(a, u"A_Kostart"_s));
        line.field(u"S_Kurztext"_s).setValue(bezeich);
        // An empty description falls back to the short text.
        line.field(u"S_Text"_s).setValue(beschreibung.isEmpty() ? bezeich : beschreibung);
        line.field(u"S_MengBez"_s).setValue(GetVeLangText(FieldInt(a, u"A_VerpackEinheit"_s)));
        const table::Field& mwst = a.field(u"A_Mwst"_s);
        line.field(u"S_MwstKz"_s).setValue(mwst.isNull() ? DefaultMwstKz : mwst.asInteger());
        price = FieldFloat(a, u"A_EkPreis"_s);
        if (liefId != 0) {
            auto own = OpenTempTable(kDb, u"Liefart.db"_s);
            if (own->locate({u"A_LieferantID"_s, u"A_ArtNo"_s}, {liefId, artNo})) {
                // Supplier texts replace the article texts only when they are non-empty, and a
                // zero supplier price keeps the article price.
                if (const QString t = FieldText(*own, u"A_Bezeich1"_s); !t.isEmpty())
                    line.field(u"S_Kurztext"_s).setValue(t);
                if (const QString t = FieldText(*own, u"A_Beschreibung"_s); !t.isEmpty())
                    line.field(u"S_Text"_s).setValue(t);
                line.field(u"S_LArtNr"_s).setValue(FieldText(*own, u"A_LiefArtNo"_s));
                line.field(u"S_LArtID"_s).setValue(FieldInt(*own, u"A_ID"_s));
                if (const double ek = FieldFloat(*own, u"A_EkPreis"_s); ek != 0.0)
                    price = ek;
            }
        }
        // A zero price clears S_EPreis rather than storing 0.
        if (price != 0.0)
            line.field(u"S_EPreis"_s).setValue(price);
        else
            line.field(u"S_EPreis"_s).clear();
        line.post();
    });
    return price != 0.0 ? TBestLineArticle::Priced : TBestLineArticle::Unpriced;
}

// Rebuilds the current line's stock rows in one transaction. The existing rows are deleted, then
// one row is written per article row of exactly this number: the central row in every case, other
// rows only with a positive proposal. The line quantity is set to the rounded sum when that sum
// has changed.
void SpreadBestLineOverStocks(TDataModule1& dm, int liefId, const QDate& today) {
    Table& line = dm.TabBestSatz();
    // The line is posted first so that S_ID and S_ArtNr are read from stored values.
    if (line.isEditing())
        line.post();
    const QString artNo = FieldText(line, u"S_ArtNr"_s);
    const int satzId = FieldInt(line, u"S_ID"_s);
    Table& stock = dm.TabBestObj();
    OpenForCall openStock(stock);
    const int lieferTage = GetLiefArtBestellDaten(liefId, artNo).lieferTage;
    auto articles = OpenTempTable(kDb, u"Artikel.DB"_s, u"A_IArtNo"_s);
    articles->setRange({artNo}, {artNo});
    auto turnover = OpenTurnoverByArticle();
    {
        table::Transaction tx(lumo());
        stock.refresh();
        // There is no next(): each delete moves the cursor on.
        for (stock.first(); !stock.eof() && !stock.isEmpty();)
            stock.deleteRecord();
        double sum = 0.0;
        bool inserted = false;
        FlagScope allowed(dm, &TDataModule1::SetBestObjInsertAllowed);
        for (articles->first(); !articles->eof() && !articles->isEmpty(); articles->next()) {
            // The index ignores case; the stocks are those of exactly this number.
            if (FieldText(*articles, u"A_ArtNo"_s) != artNo)
                continue;
            const bool central = FieldInt(*articles, u"A_ObjID"_s) == 0;
            ArticleRow a;
            a.id = FieldInt(*articles, u"A_ID"_s);
            a.modus = FieldInt(*articles, u"A_BestellModus"_s);
            a.lager = FieldFloat(*articles, u"A_Lagermenge"_s);
            a.vormerkung = FieldFloat(*articles, u"A_Vormerkung"_s);
            a.bestellt = FieldFloat(*articles, u"A_Bestellt"_s);
            a.soll = FieldFloat(*articles, u"A_SollBestand"_s);
            a.preis1 = FieldFloat(*articles, u"A_Preis1"_s);
            const StockProposal p = proposalOf(a, lieferTage, *turnover, today);
            // Non-central rows without a positive proposal are skipped; the central row is written
            // even with a proposal of 0.
            if (!central && p.vorschlag <= 0.0)
                continue;
            stock.append();
            stock.field(u"BO_Ref"_s).setValue(satzId);
            FillStockRow(stock, *articles, p);
            stock.field(u"BO_Liefermenge"_s).setValue(0.0);
            stock.field(u"BO_Selected"_s).setValue(false);
            stock.post();
            // The sum is rounded to cents at every step, in the same way as SumStockRowsIntoLine.
            sum = RoundCents(sum + p.vorschlag);
            inserted = true;
        }
        // S_Oldmenge holds the last sum written, so the line is rewritten only when rows were
        // inserted and the sum differs.
        if (inserted && sum != FieldFloat(line, u"S_Oldmenge"_s)) {
            line.edit();
            // The quantity is the stock rows' sum already: nothing to spread.
            line.field(u"S_Oldmenge"_s).setValue(sum);
            line.field(u"S_Menge"_s).setValue(sum);
            line.post();
        }
        tx.commit();
    }
    stock.refresh();
    openStock.close();
}

// Adds up BO_BestMenge over all rows in the stock cursor, rounding at every step, and writes the
// result to S_Menge and S_Oldmenge when it differs from S_Oldmenge; rows of 2.5, 1.25 and 0 give
// 3.75. The cursor position is restored afterwards.
void SumStockRowsIntoLine(TDataModule1& dm) {
    Table& stock = dm.TabBestObj();
    Table& line = dm.TabBestSatz();
    // Nothing happens with a closed stock cursor, an empty line table, or no stock rows after
    // posting.
    if (!stock.isOpen() || line.isEmpty())
        return;
    if (stock.isEditing())
        stock.post();
    if (stock.isEmpty())
        return;
    double sum = 0.0;
    const table::Bookmark mark = stock.bookmark();
    for (stock.first(); !stock.eof(); stock.next())
        sum = RoundCents(sum + FieldFloat(stock, u"BO_BestMenge"_s));
    if (stock.bookmarkValid(mark))
        stock.gotoBookmark(mark);
    if (sum == FieldFloat(line, u"S_Oldmenge"_s))
        return;
    CancelEditOnError(line, [&] {
        EnsureEditOrInsert(line);
        line.field(u"S_Oldmenge"_s).setValue(sum);
        line.field(u"S_Menge"_s).setValue(sum);
        line.post();
    });
}

// Definition of the work table that FillSelectableObjects fills; its string sizes limit the texts
// copied there.
table::TableDef SelectableObjectsDef() {
    using table::FieldType;
    table::TableDef def;
    def.fields = {{u"O_ID"_s, FieldType::Integer},         {u"O_Nr"_s, FieldType::Integer},
                  {u"O_Match"_s, FieldType::String, 40},   {u"O_Name1"_s, FieldType::String, 40},
                  {u"O_Name2"_s, FieldType::String, 40},   {u"O_Name3"_s, FieldType::String, 40},
                  {u"O_Strasse"_s, FieldType::String, 40}, {u"O_Plz"_s, FieldType::String, 6},
                  {u"O_Ort"_s, FieldType::String, 30},     {u"O_Telefon"_s, FieldType::String, 22},
                  {u"O_Kunde"_s, FieldType::Integer},      {u"O_Aktiv"_s, FieldType::Boolean}};
    def.indexes = {{u"O_INr"_s, {u"O_Nr"_s}, true, true},
                   {u"O_IMatch"_s, {u"O_Match"_s}},
                   {u"O_IName1"_s, {u"O_Name1"_s}},
                   {u"O_IStrasse"_s, {u"O_Strasse"_s}},
                   {u"O_IPlzOrt"_s, {u"O_Plz"_s, u"O_Ort"_s}},
                   {u"O_IOrt"_s, {u"O_Ort"_s}},
                   {u"O_IKunde"_s, {u"O_Kunde"_s, u"O_Nr"_s}}};
    return def;
}

// Appends to workTable each object that has an article row of exactly the line's number and no
// stock row on this line yet, copying the fields that have the same name; returns the number
// added.
int FillSelectableObjects(TDataModule1& dm, const QString& workTable) {
    Table& line = dm.TabBestSatz();
    const QString artNo = FieldText(line, u"S_ArtNr"_s);
    QSet<int> taken;
    auto stock = OpenTempTable(kDb, u"BestObj.DB"_s, u"BO_IRef"_s);
    const int satzId = FieldInt(line, u"S_ID"_s);
    stock->setRange({satzId}, {satzId});
    for (stock->first(); !stock->eof() && !stock->isEmpty(); stock->next())
        taken.insert(FieldInt(*stock, u"BO_ObjID"_s));
    auto articles = OpenTempTable(kDb, u"Artikel.DB"_s, u"A_IArtNo"_s);
    articles->setRange({artNo}, {artNo});
    auto objects = OpenTempTable(kDb, u"Objekte.DB"_s);
    auto work = OpenTempTable(kDb, workTable);
    int count = 0;
    for (articles->first(); !articles->eof() && !articles->isEmpty(); articles->next()) {
        const int objId = FieldInt(*articles, u"A_ObjID"_s);
        // Skips the central row, number variants that differ only in case, objects already taken
        // (including repeats within this loop) and ids missing from the objects table.
        if (objId == 0 || FieldText(*articles, u"A_ArtNo"_s) != artNo || taken.contains(objId) ||
            !objects->locate({u"O_ID"_s}, {objId}))
            continue;
        taken.insert(objId);
        work->append();
        for (int i = 0; i < work->fieldCount(); ++i) {
            table::Field& to = work->field(i);
            table::Field* from = objects->findField(to.name());
            // Fields the objects table lacks, or holds as null, keep the work table's default.
            if (!from || from->isNull())
                continue;
            // The work table's texts are as long as the picker shows them.
            if (to.type() == table::FieldType::String && to.size() > 0)
                to.setValue(from->asString().left(to.size()));
            else
                to.setValue(from->value());
        }
        work->post();
        ++count;
    }
    return count;
}

// Adds a stock row with mode 'M' and zero quantities for the object with number objektNr to the
// current line. The stock figures come from that object's article row with this number; without
// such a row, artId is 0 and the figures stay unset.
void AddManualStockRow(TDataModule1& dm, int objektNr) {
    Table& line = dm.TabBestSatz();
    const QString artNo = FieldText(line, u"S_ArtNr"_s);
    const int objId = GetObjektIdByNr(objektNr);
    const int artId = GetArtikelIdByArtNo(objId, artNo);
    Table& stock = dm.TabBestObj();
    OpenForCall openStock(stock);
    // The module flag is raised so that the insert is allowed, and lowered when the function ends.
    FlagScope allowed(dm, &TDataModule1::SetBestObjInsertAllowed);
    CancelEditOnError(stock, [&] {
        stock.append();
        stock.field(u"BO_Ref"_s).setValue(FieldInt(line, u"S_ID"_s));
        stock.field(u"BO_ObjID"_s).setValue(objId);
        stock.field(u"BO_ArtNr"_s).setValue(artNo);
        stock.field(u"BO_ArtID"_s).setValue(artId);
        stock.field(u"BO_BestModus"_s).setValue(u"M"_s);
        for (const char* f : {"BO_Tagbedarf", "BO_Vorschlag", "BO_BestMenge", "BO_Liefermenge"})
            stock.field(QString::fromLatin1(f)).setValue(0.0);
        stock.field(u"BO_Selected"_s).setValue(false);
        auto articles = OpenTempTable(kDb, u"Artikel.DB"_s);
        if (artId != 0 && articles->locate({u"A_ID"_s}, {artId})) {
            stock.field(u"BO_Istbestand"_s).setValue(FieldFloat(*articles, u"A_Lagermenge"_s));
            stock.field(u"BO_BestBestand"_s).setValue(FieldFloat(*articles, u"A_BestellBestand"_s));
            stock.field(u"BO_Sollbestand"_s).setValue(FieldFloat(*articles, u"A_SollBestand"_s));
            stock.field(u"BO_Vormerkung"_s).setValue(FieldFloat(*articles, u"A_Vormerkung"_s));
        }
        stock.post();
    });
}
