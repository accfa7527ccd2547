#include "core/data/numbers/docnumbers.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/nrmask.h"
#include "core/values/conversions.h"
#include "platform/sql/germancollation.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QFile>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>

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

// The archive is a file of its own, read through a connection of its own,
// where each lookup takes the file's lock anew; a run draws a number per
// document. Its numbers are read once and again whenever the file changed
// since (a move into the archive, here or at another workstation, writes it).
class ArchivedNumbers {
public:
    // Empty when the file cannot be told apart from a changed one.
    std::optional<bool> contains(const QString& tableName, const QString& nrText) {
        auto db = table::aliases::database(kAblage);
        const QString file = db->fileName();
        const std::optional<Stamp> now = stampOf(file);
        if (!now)
            return std::nullopt;
        Snapshot& s = m_snapshots[{file, tableName.toLower()}];
        if (!s.stamp || *s.stamp != *now) {
            // Stamped before reading: a change while reading is seen next time.
            s.numbers = readNumbers(*db, tableName);
            s.stamp = now;
        }
        return s.numbers.count(nrText.toUtf8()) > 0;
    }

private:
    struct Stamp {
        qint64 seconds, nanoseconds, size;
        quint64 inode;
        bool operator==(const Stamp&) const = default;
    };
    // Compared as the heads' number index compares them.
    struct GermanLess {
        bool operator()(const QByteArray& a, const QByteArray& b) const {
            static const sqltext::GermanCollation collation;
            return collation.compareUtf8(a.constData(), a.size(), b.constData(), b.size()) < 0;
        }
    };
    using Numbers = std::set<QByteArray, GermanLess>;
    struct Snapshot {
        std::optional<Stamp> stamp;
        Numbers numbers;
    };

    static std::optional<Stamp> stampOf(const QString& file) {
        struct stat st {};
        if (file.isEmpty() || ::stat(QFile::encodeName(file).constData(), &st) != 0)
            return std::nullopt;
        return Stamp{qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_size),
                     quint64(st.st_ino)};
    }
    static Numbers readNumbers(table::Database& db, const QString& tableName) {
        Numbers numbers;
        if (!db.exists(tableName))
            return numbers;
        auto s = db.connection().prepare(
            QStringLiteral("SELECT \"R_Nr\" FROM %1 WHERE \"R_Nr\" IS NOT NULL")
                .arg(table::quoted(table::physicalName(db.tableDef(tableName).name))));
        while (s->step())
            numbers.insert(s->text(0).toUtf8());
        return numbers;
    }

    std::map<std::pair<QString, QString>, Snapshot> m_snapshots;
};

bool inLaterTable(TDocKind kind, const QString& nrText) {
    static ArchivedNumbers archived;
    for (const LaterTable& later : laterTables(kind)) {
        if (&later.database == &kAblage)
            if (const std::optional<bool> found = archived.contains(later.table, nrText)) {
                if (*found)
                    return true;
                continue;
            }
        if (table::aliases::database(later.database)->exists(later.table) &&
            DocNrExists(nrText, later.database, later.table))
            return true;
    }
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
