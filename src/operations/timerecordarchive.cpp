#include "operations/timerecordarchive.h"

#include "datasafety/documentarchive/archiveconnection.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kZeiterf = u"Zeiterf.DB"_s;
const QString kKosten = u"Kosten.DB"_s;
const QString kArchiveSchema = u"ablage"_s;

// A source record to move: its row, its number in the archive and the cost
// entry it names.
struct MovedRecord {
    qint64 row = 0;
    qint64 archiveId = 0;
    qint64 kostId = 0;
};

// "ablage"."Zeiterf": the archive table's name for statements; the table may
// have been created by this very transaction, which the archive's own
// connection cannot see yet.
QString archiveName(const table::TableDef& def) {
    return table::quoted(kArchiveSchema) + u'.' + table::quoted(table::physicalName(def.name));
}

QString fieldIn(const table::TableDef& def, const QString& name) {
    for (const auto& f : def.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.name;
    return {};
}

// A record's copy: "SELECT source fields... FROM source WHERE rowid = ?"
// reads the fields of the archive's after its id that the source has, by
// name, and "INSERT INTO archive(id, those fields) VALUES(?, ...)" writes
// them; the archive's other fields stay empty. One row per insert needs no
// statement journal, where an INSERT ... SELECT keeps one for every record.
struct CopyStatements {
    QString read, insert;
    int fields = 0; // read and written after the id
};

CopyStatements copyStatements(const table::TableDef& archive, const table::TableDef& source,
                              const QString& sourceName) {
    QStringList targets{table::quoted(archive.fields.first().name)};
    QStringList from;
    for (qsizetype i = 1; i < archive.fields.size(); ++i) {
        const QString field = fieldIn(source, archive.fields[i].name);
        if (field.isEmpty())
            continue;
        targets << table::quoted(archive.fields[i].name);
        from << table::quoted(field);
    }
    QStringList marks;
    for (qsizetype i = 0; i < targets.size(); ++i)
        marks << u"?"_s;
    return {u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(from.isEmpty() ? u"NULL"_s : from.join(u','),
                                                       sourceName),
            u"INSERT INTO %1(%2) VALUES(%3)"_s.arg(archiveName(archive), targets.join(u','),
                                                   marks.join(u',')),
            int(from.size())};
}

} // namespace

void CreateZeiterfArchiveTable(ArchiveConnection& connection) {
    table::Database& db = connection.database();
    if (db.existsIn(kArchiveSchema, kZeiterf))
        return;
    db.createTableIn(kArchiveSchema, connection.workingDef(kZeiterf));
}

TimeArchiveResult ArchiveZeiterf(ArchiveConnection& connection, const QDate& limit,
                                 const TimeArchiveProgress& progress) {
    table::Database& db = connection.database();
    const table::TableDef source = connection.workingDef(kZeiterf);
    const QString sourceName = connection.workingTable(kZeiterf);
    const table::FieldDef dateField{u"Z_Datum"_s, table::FieldType::Date};
    TimeArchiveResult result;

    // Read before the transaction: a table made in it has the client's layout.
    const bool existed = db.existsIn(kArchiveSchema, kZeiterf);
    const table::TableDef archive = existed ? connection.archiveDef(kZeiterf) : source;

    table::Transaction tx(db);
    connection.cacheWholeRun();
    if (!existed)
        db.createTableIn(kArchiveSchema, source);

    // The records up to the limit in date order (those without date first),
    // read before anything moves: they are numbered in that order.
    std::vector<MovedRecord> records;
    {
        const QString kostField = fieldIn(source, u"Z_KostID"_s);
        auto s = db.connection().prepare(
            u"SELECT rowid, %1 FROM %2 WHERE \"Z_Datum\" IS NULL OR \"Z_Datum\" <= ? "
            "ORDER BY \"Z_Datum\", \"Z_PersNr\", \"Z_ObjNr\", rowid"_s.arg(
                kostField.isEmpty() ? u"NULL"_s : table::quoted(kostField), sourceName));
        table::bindTyped(*s, 1, dateField, limit);
        while (s->step())
            records.push_back({s->int64(0), 0, s->isNull(1) ? 0 : s->int64(1)});
    }

    if (qint64(records.size()) > std::numeric_limits<qint32>::max())
        throw DbError(u"Die Arbeitszeiten können nicht ausgelagert werden: Die Nummern der "
                      "Datenablage sind erschöpft."_s);
    qint64 nextId = 0;
    if (!records.empty()) {
        try {
            nextId = db.takeKeysIn(kArchiveSchema, archive, int(records.size())) - 1;
        } catch (const table::TableError& e) {
            if (e.kind() != table::TableError::InvalidValue)
                throw;
            throw DbError(u"Die Arbeitszeiten können nicht ausgelagert werden: Die Nummern der "
                          "Datenablage sind erschöpft."_s);
        }
    }

    // Copied in date order, the order of the new numbers: the archive's
    // table and its date index then grow at their ends, where the order of
    // the source's rows would put every copy somewhere else in the archive.
    for (MovedRecord& r : records)
        r.archiveId = ++nextId;

    const CopyStatements sql = copyStatements(archive, source, sourceName);
    auto read = db.connection().prepare(sql.read);
    auto insert = db.connection().prepare(sql.insert);
    auto remove = db.connection().prepare(u"DELETE FROM %1 WHERE rowid = ?"_s.arg(sourceName));
    for (const MovedRecord& r : records) {
        // Read in the run's own transaction: the record is still there.
        read->bindInt64(1, r.row);
        if (!read->step())
            throw DbError(u"Die Arbeitszeit %1 ist nicht mehr vorhanden."_s.arg(r.row));
        insert->bindInt64(1, r.archiveId);
        for (int c = 0; c < sql.fields; ++c)
            insert->bindColumn(c + 2, *read, c);
        insert->step();
        insert->reset();
        read->reset();
        remove->bindInt64(1, r.row);
        remove->step();
        remove->reset();
        ++result.moved;
        if (progress)
            progress(TimeArchivePhase::Records, result.moved);
    }

    // Only the cost entries of the moved records: entries of incoming
    // invoices and material stay, and so do the cost statistics. In the
    // order of their numbers, the order of the journal's rows.
    std::vector<qint64> costIds;
    costIds.reserve(records.size());
    for (const MovedRecord& r : records)
        if (r.kostId != 0)
            costIds.push_back(r.kostId);
    std::sort(costIds.begin(), costIds.end());
    const table::TableDef kosten = connection.workingDef(kKosten);
    auto removeCost = db.connection().prepare(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(
        connection.workingTable(kKosten), table::quoted(kosten.fields.first().name)));
    for (const qint64 kostId : costIds) {
        removeCost->bindInt64(1, kostId);
        removeCost->step();
        const int changed = db.connection().changes();
        removeCost->reset();
        if (changed == 0)
            continue;
        result.costEntriesDeleted += changed;
        if (progress)
            progress(TimeArchivePhase::CostEntries, result.costEntriesDeleted);
    }
    tx.commit();
    return result;
}
