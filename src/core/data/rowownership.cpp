/*
 * Turns what the data module already declares about dependent rows into row owners for the table
 * layer, and can sweep rows whose master is gone. declaredOwners reads the delete cascades of the
 * numbered table rules and the single-field shared links, and ownerOf builds each owner with a
 * refusal message and a removal log. Both are worded through MasterRecordText. InstallRowOwners
 * defers the registration to the module's table setup. RemoveRowsWithoutMaster then walks every
 * registered owner and deletes the detail rows whose value matches no master row.
 */
#include "core/data/rowownership.h"

#include "core/data/datamodule.h"
#include "core/data/recordrules.h"
#include "core/data/tablelinks.h"
#include "core/messages/syslog.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/backend.h"
#include "platform/table/chosenrecords.h"
#include "platform/table/database.h"
#include "platform/table/rowowners.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QHash>
#include <QMap>

using namespace Qt::StringLiterals;

namespace {

// What a master record is to the user, by its file.
QString masterWord(const QString& file) {
    static const QHash<QString, QString> words = {
        {u"objekte"_s, u"Objekt"_s},
        {u"touren"_s, u"Tour"_s},
        {u"kunden"_s, u"Kunde"_s},
        {u"personal"_s, u"Mitarbeiter"_s},
        {u"liefrnt"_s, u"Lieferant"_s},
        {u"adress"_s, u"Adresse"_s},
        {u"taetig"_s, u"Tätigkeit"_s},
        {u"notdnst"_s, u"Notdienst"_s},
        {u"kostart"_s, u"Kostenart"_s},
        {u"artikel"_s, u"Artikel"_s},
        {u"rechkopf"_s, u"Rechnung"_s},
        {u"angkopf"_s, u"Angebot"_s},
        {u"auftkopf"_s, u"Auftrag"_s},
        {u"lskopf"_s, u"Lieferschein"_s},
        {u"gskopf"_s, u"Gutschrift"_s},
        {u"erkopf"_s, u"Eingangsrechnung"_s},
        {u"opkopf"_s, u"Offener Posten"_s},
        {u"oerkopf"_s, u"Offene Eingangsrechnung"_s},
        {u"bestkopf"_s, u"Bestellung"_s},
        {u"rgvkopf"_s, u"Rechnungsvorlage"_s},
        {u"bestsatz"_s, u"Bestellposition"_s},
        {u"tgltour"_s, u"Tagesliste"_s},
        {u"tglobj"_s, u"Tageslisten-Objekt"_s},
        {u"ivdefh"_s, u"Intervalldefinition"_s},
    };
    // The lookup is case-insensitive on the physical name; a file not in the table gets its
    // physical name unchanged as the word.
    const QString key = table::physicalName(file).toLower();
    return words.value(key, table::physicalName(file));
}

// Takes the first field of the built-in schema as the key; gives false for a file with no built-in
// schema or no fields, and compares the field name case-insensitively.
bool isKeyOf(const QString& file, const QString& field) {
    const dbstructure::TableSchema* schema = dbstructure::TableSchemas::builtIn().find(file);
    return schema && !schema->def.fields.isEmpty() &&
           schema->def.fields.first().name.compare(field, Qt::CaseInsensitive) == 0;
}

// How a row relates to the record it names: it belongs to its master (an
// object's activity row to the object), or it names a record chosen for it
// (the activity itself).
enum class Relation { BelongsTo, Chosen };

table::RowOwner ownerOf(const QString& detail, const QString& detailField, const QString& master,
                        const QString& masterField, Relation relation = Relation::BelongsTo) {
    // Decided once when the owner is built and captured below, so the messages say "mit der
    // internen Nummer" only for owners that name the master's key field.
    const bool byKey = isKeyOf(master, masterField);
    table::RowOwner owner{detail, detailField, master, masterField, {}, {}};
    // The lambdas capture by value because the owner is handed to the table layer and called long
    // after this function returns.
    owner.refusal = [master, byKey, relation](const QVariant& value) {
        const QString record = MasterRecordText(master, byKey, value);
        return relation == Relation::Chosen
                   ? u"Der Eintrag wurde nicht gespeichert: Der gewählte Datensatz (%1) ist nicht "
                     u"mehr vorhanden."_s.arg(record)
                   : u"Der Eintrag wurde nicht gespeichert: Der Datensatz, zu dem er gehört (%1), "
                     u"ist nicht mehr vorhanden."_s.arg(record);
    };
    // Logs the detail file, the master record and how many of its old rows were dropped.
    owner.removed = [master, byKey](const QString& file, const QVariant& value, int count) {
        WriteLog(u"Neuer Datensatz übernimmt keine alten Einträge: %1, %2, %3 entfernt"_s
                     .arg(file, MasterRecordText(master, byKey, value))
                     .arg(count));
    };
    return owner;
}

// Rows that a detail grid shows under another master were chosen for it
// (the emergency services of an object, removed with a deleted service).
Relation relationOf(const CascadeStep& step, const QString& masterObject) {
    // Chosen only when the step names a refresh object that has a shared link whose master
    // differs, ignoring case, from the cascade's own master object. An empty refresh or an unknown
    // link gives BelongsTo.
    SharedTableLink link;
    return !step.refresh.isEmpty() && FindSharedTableLink(step.refresh, link) &&
                   link.master.compare(masterObject, Qt::CaseInsensitive) != 0
               ? Relation::Chosen
               : Relation::BelongsTo;
}

struct DeclaredOwner {
    table::RowOwner owner;
    Relation relation;
};

// Gathers owners from two sources, cascade steps first, then shared links; each entry keeps its
// relation so that setup can register it the right way.
QList<DeclaredOwner> declaredOwners(TDataModule1& dm) {
    QList<DeclaredOwner> owners;
    // Rows a master's delete removes with it.
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family) {
            table::Table* master = dm.findTable(r.tableObject);
            if (!master)
                continue;
            // Both cascade lists are scanned. A step counts only if it deletes, goes through no
            // other file and is held to the master. It names the key field when byKey is set, else
            // the number field.
            for (const auto* cascade : {&r.onDelete, &r.alwaysOnDelete})
                for (const CascadeStep& step : *cascade)
                    // Rows through another table's rows belong to those rows, not to the master.
                    if (step.action == CascadeAction::Delete && step.viaFile.isEmpty() &&
                        step.heldToMaster) {
                        const Relation relation = relationOf(step, r.tableObject);
                        owners.append({ownerOf(step.file, step.field, master->tableName(),
                                               step.byKey ? r.keyField : r.numberField, relation),
                                       relation});
                    }
        }
    // Rows linked to one record of their master by its key.
    for (const auto& [detailObject, link] : SharedTableLinks()) {
        if (link.masterFields.size() != 1)
            continue;
        table::Table* detail = dm.findTable(detailObject);
        table::Table* master = dm.findTable(link.master);
        if (!detail || !master || !isKeyOf(master->tableName(), link.masterFields.first()))
            continue;
        owners.append({ownerOf(detail->tableName(), link.detailFields.first(), master->tableName(),
                               link.masterFields.first()),
                       Relation::BelongsTo});
    }
    return owners;
}

} // namespace

QString MasterRecordText(const QString& file, bool byKey, const QVariant& value) {
    const QString word = masterWord(file);
    const QString shown = value.toString();
    return byKey ? u"%1 mit der internen Nummer %2"_s.arg(word, shown)
                 : u"%1 %2"_s.arg(word, shown);
}

void AddRowOwner(const QString& detail, const QString& detailField, const QString& master,
                 const QString& masterField) {
    table::addRowOwner(ownerOf(detail, detailField, master, masterField));
}

void InstallRowOwners(TDataModule1& dm) {
    // Registration runs inside the module's table setup, so findTable resolves the tables of the
    // module passed in at that time. Chosen owners go to the chosen-record list, all others to the
    // plain row owners.
    dm.AddTableSetup([](TDataModule1& module) {
        for (DeclaredOwner& declared : declaredOwners(module))
            if (declared.relation == Relation::Chosen)
                table::addChosenRecordOwner(std::move(declared.owner));
            else
                table::addRowOwner(std::move(declared.owner));
    });
}

QList<RowsWithoutMaster> RemoveRowsWithoutMaster(const std::shared_ptr<table::Database>& db) {
    QList<RowsWithoutMaster> removed;
    for (const table::RowOwner& owner : table::rowOwners()) {
        // An owner whose detail or master table is absent from this database is skipped rather
        // than queried.
        if (!db->exists(owner.detail) || !db->exists(owner.master))
            continue;
        const QString detail = table::quoted(table::physicalName(owner.detail));
        const QString field = table::quoted(owner.detailField);
        // NULL, 0 and '' count as naming no master and are never removed. For example, a detail
        // value 5 with no master row whose field equals 5 matches. The subquery refers to the
        // detail table by its quoted name.
        const QString condition =
            u"%1 IS NOT NULL AND %1 <> 0 AND %1 <> '' AND NOT EXISTS (SELECT 1 FROM %2 m WHERE "
            u"m.%3 = %4.%1)"_s.arg(field, table::quoted(table::physicalName(owner.master)),
                                   table::quoted(owner.masterField), detail);
        const bool byKey = isKeyOf(owner.master, owner.masterField);
        QMap<QString, int> counts;
        {
            // The rows are counted per value before deleting them so that each master can be
            // reported; the block ends the statement before the DELETE runs.
            table::StatementUse s(
                db->connection().cached(u"SELECT %1, COUNT(*) FROM %2 WHERE %3 GROUP BY %1"_s.arg(
                    field, detail, condition)));
            while (s->step())
                counts.insert(s->text(0), int(s->int64(1)));
        }
        if (counts.isEmpty())
            continue;
        // Reuses the counting condition, so it removes the rows just counted.
        db->execSqlOn(owner.detail, u"DELETE FROM %1 WHERE %2"_s.arg(detail, condition));
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const QString master = MasterRecordText(owner.master, byKey, it.key());
            removed.append({owner.detail, master, it.value()});
            WriteLog(u"Einträge ohne Stammsatz entfernt: %1, %2, %3"_s.arg(owner.detail, master)
                         .arg(it.value()));
        }
    }
    // One entry per owner and missing master value, each also written to the log.
    return removed;
}
