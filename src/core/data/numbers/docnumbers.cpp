#include "core/data/numbers/docnumbers.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/nrmask.h"
#include "core/values/conversions.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <algorithm>

namespace {

const QString kLumo = QStringLiteral("LumoDB");
const QString kAblage = QStringLiteral("AblageDB");
const QString kJournal = QStringLiteral("raliste.db");

table::Table& companyTable() {
    return DataModule1().TabFirmen();
}

bool hasJournalCheck(TDocKind kind) {
    const TDocKind k = NormalizedDocKind(kind);
    return k == TDocKind::Rechnung || k == TDocKind::Gutschrift || k == TDocKind::Eingangsrechnung;
}

// Where a document's number stays after it left its head table: the open
// items it was handed over to and the archive they move on to. Open items
// typed in or taken over from an earlier program carry numbers that no
// journal row knows.
struct LaterTable {
    const QString& database;
    QString table;
};

QList<LaterTable> laterTables(TDocKind kind) {
    if (kind == TDocKind::Rechnung)
        return {{kLumo, QStringLiteral("OpKopf.DB")}, {kAblage, QStringLiteral("Rechkopf.DB")}};
    if (kind == TDocKind::Eingangsrechnung)
        return {{kLumo, QStringLiteral("OERkopf.DB")}, {kAblage, QStringLiteral("ERkopf.DB")}};
    return {};
}

bool inLaterTable(TDocKind kind, const QString& nrText) {
    for (const LaterTable& later : laterTables(kind))
        if (table::aliases::database(later.database)->exists(later.table) &&
            DocNrExists(nrText, later.database, later.table))
            return true;
    return false;
}

int laterTablesCount(TDocKind kind) {
    int count = 0;
    for (const LaterTable& later : laterTables(kind)) {
        auto db = table::aliases::database(later.database);
        if (!db->exists(later.table))
            continue;
        table::Table t(db, later.table);
        t.open();
        count += t.recordCount();
    }
    return count;
}

int journalCount() {
    table::Table t(table::aliases::database(kLumo), kJournal);
    t.open();
    return t.recordCount();
}

} // namespace

QString GetNrMask(table::Table& company, TDocKind kind) {
    return company.field(QString::fromLatin1(GetDocKindInfo(kind).maskField)).asStringOr(QString());
}

QString FormatNrByMask(TDocKind kind, qint64 nr, int year, int month) {
    return FormatNrByMask(GetNrMask(companyTable(), kind), nr, year, month);
}

QString FormatDocNr(table::Table& company, TDocKind kind, qint64 nr, int year, int month,
                    bool provisional) {
    if (kind == TDocKind::Rechnung && provisional)
        return u'*' + IntToStrZero(nr, 6);
    return FormatNrByMask(GetNrMask(company, kind), nr, year, month);
}

QString FormatDocNr(TDocKind kind, qint64 nr, int year, int month, bool provisional) {
    if (kind == TDocKind::Rechnung && provisional)
        return u'*' + IntToStrZero(nr, 6);
    return FormatDocNr(companyTable(), kind, nr, year, month, false);
}

int ParseDocNr(table::Table& company, TDocKind kind, const QString& nrText) {
    return ParseNrByMask(GetNrMask(company, kind), nrText);
}

int ParseDocNr(TDocKind kind, const QString& nrText) {
    return ParseDocNr(companyTable(), kind, nrText);
}

bool IsNrInRaListe(TDocKind kind, const QString& nrText) {
    // Sought in the journal's number index under its comparison, as a range
    // of it would find the rows: a run asks for every number it draws.
    return table::aliases::database(kLumo)
        ->selectValue(QStringLiteral("SELECT 1 FROM %1 WHERE \"R_Nr\" COLLATE DE = ? AND "
                                     "\"R_Satzart\" COLLATE DE = ? LIMIT 1")
                          .arg(table::quoted(table::physicalName(kJournal))),
                      {nrText, RaListeSatzart(kind)})
        .isValid();
}

bool DocNrExists(const QString& nrText, const QString& databaseName, const QString& tableName) {
    // Compared as the heads' number index compares them, which refuses a
    // second head whose number differs only in case: a number it would
    // refuse is taken, and it is found there at once, not row by row.
    auto db = table::aliases::database(databaseName);
    const table::TableDef def = db->tableDef(tableName);
    const bool indexed = std::any_of(def.indexes.cbegin(), def.indexes.cend(), [](const auto& idx) {
        return idx.caseInsensitive && !idx.fields.isEmpty() &&
               idx.fields.first().compare(u"R_Nr", Qt::CaseInsensitive) == 0;
    });
    return db
        ->selectValue(QStringLiteral("SELECT 1 FROM %1 WHERE \"R_Nr\"%2 = ? LIMIT 1")
                          .arg(table::quoted(table::physicalName(def.name)),
                               indexed ? QStringLiteral(" COLLATE DE") : QString()),
                      {nrText})
        .isValid();
}

bool DocNrExistsInDb(const QString& nrText, const QString& databaseName, const QString& tableName) {
    return DocNrExists(nrText, databaseName, tableName);
}

bool IsDocNrUsed(TDocKind kind, const QString& nrText, const QString& tableName, int ownId) {
    const bool inHeads = ownId > 0 ? NrUsedByOtherRecord(kLumo, tableName, QStringLiteral("R_Nr"),
                                                         QStringLiteral("R_ID"), nrText, ownId)
                                   : DocNrExistsInDb(nrText, kLumo, tableName);
    if (inHeads || inLaterTable(kind, nrText))
        return true;
    if (kind == TDocKind::Rechnung)
        return IsNrInRaListe(TDocKind::Rechnung, nrText);
    // Not every head table has a counterpart in the archive.
    return table::aliases::database(kAblage)->exists(tableName) &&
           DocNrExistsInDb(nrText, kAblage, tableName);
}

int NextFreeDocNr(table::Table& company, TDocKind kind, int year, int month) {
    const DocKindInfo& info = GetDocKindInfo(kind);
    const QString head = QString::fromLatin1(info.headTable);
    const bool checkJournal = hasJournalCheck(kind);
    const TDocKind normalized = NormalizedDocKind(kind);
    int limit = -1;
    for (int drawn = 0;; ++drawn) {
        const int nr = TakeNextNr(company, info.counterCode);
        const QString text = FormatDocNr(company, kind, nr, year, month, false);
        const bool used = DocNrExists(text, kLumo, head) ||
                          (checkJournal && IsNrInRaListe(kind, text)) ||
                          inLaterTable(normalized, text);
        if (!used)
            return nr;
        // Each used text belongs to one document, so once more numbers were
        // drawn than documents exist the mask must be mapping numbers together.
        if (limit < 0) {
            table::Table t(table::aliases::database(kLumo), head);
            t.open();
            limit = t.recordCount() + (checkJournal ? journalCount() : 0) +
                    laterTablesCount(normalized) + 1;
        }
        if (drawn + 1 >= limit)
            throw DbError(QStringLiteral("Es konnte keine freie Belegnummer gefunden werden.\r"
                                         "Bitte prüfen Sie das Nummernformat in den Firmendaten."));
    }
}

int NextFreeDocNr(TDocKind kind, int year, int month) {
    return NextFreeDocNr(companyTable(), kind, year, month);
}
