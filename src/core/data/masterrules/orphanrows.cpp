/*
 * Finds and deletes rows that name an object, tour, address, staff member, supplier, customer or
 * activity that no longer exists. For the chosen owner it takes the Delete steps of that master's
 * cascades and reads the masters' numbers and keys once. In one transaction it then deletes each
 * row that names, directly or through its parent row, a number or key no master holds. The removed
 * rows are counted per file and master number, and those counts feed both the log and the user's
 * message. RowsOwnerOfTable maps a master's file back to its owner.
 */
#include "core/data/masterrules/orphanrows.h"

#include "core/data/recordrules.h"
#include "core/messages/syslog.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QMap>
#include <QSet>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A master, its rows and how the user is told about them.
struct Owner {
    // The owner looked up by ownerOf and returned by RowsOwnerOfTable.
    RowsOwner which;
    // Only rules whose table object equals this name give the removing steps.
    QString tableObject; // its delete cascades name the rows
    // The masters are read from this file. RowsOwnerOfTable matches it case-insensitively.
    QString file;
    // Both fields are read from every master. A step's byKey chooses which of the two sets its
    // rows are checked against.
    QString numberField;
    QString keyField;
    QString nobody; // "keinem Objekt"
    QString ofOne;  // "des Objekts"
    QString word;   // "Objekt", in the log
    // What the rows of a table are to the user; a table not named here is
    // named by its file.
    QList<std::pair<QString, QString>> names;
};

const QList<Owner>& owners() {
    // Built on the first call. Supplier and customer share field names but are told apart by file.
    static const QList<Owner> all = {
        {RowsOwner::Object,
         u"TabObjekt"_s,
         u"Objekte.DB"_s,
         u"O_Nr"_s,
         u"O_ID"_s,
         u"keinem Objekt"_s,
         u"des Objekts"_s,
         u"Objekt"_s,
         {
             {u"ObjTaet.db"_s, u"Tätigkeiten"_s},
             {u"OMieter.DB"_s, u"Mieter"_s},
             {u"ObjektND.DB"_s, u"Notdienste"_s},
             {u"ORgDef.db"_s, u"Standardrechnungen"_s},
             {u"TourObj.db"_s, u"Touren"_s},
             {u"TglFTerm.DB"_s, u"Fixtermine"_s},
             {u"TermObj.DB"_s, u"Objekt-Termine"_s},
             {u"TglObj.DB"_s, u"Tageslisten-Objekte"_s},
             {u"TglTaet.DB"_s, u"Tageslisten-Tätigkeiten"_s},
             {u"Artikel.DB"_s, u"Lagerartikel"_s},
             {u"RgvSatz.DB"_s, u"Vorlagenzeilen"_s},
             {u"Rgvkopf.DB"_s, u"Rechnungsvorlagen"_s},
             {u"Rechplan.DB"_s, u"Zeilen der Rechnungsvorschau"_s},
             {u"ObjDV.db"_s, u"Dokumente"_s},
             {u"TglFunc.DB"_s, u"Tageslisten-Funktionen"_s},
         }},
        {RowsOwner::Tour,
         u"TabTour"_s,
         u"Touren.DB"_s,
         u"TO_Nr"_s,
         u"TO_ID"_s,
         u"keiner Tour"_s,
         u"der Tour"_s,
         u"Tour"_s,
         {
             {u"TourObj.db"_s, u"Objekte"_s},
             {u"TourPers.DB"_s, u"Mitarbeiter"_s},
             {u"TglFTerm.DB"_s, u"Fixtermine"_s},
         }},
        {RowsOwner::Address,
         u"TabAdress"_s,
         u"Adress.DB"_s,
         u"A_Nr"_s,
         u"A_ID"_s,
         u"keiner Adresse"_s,
         u"der Adresse"_s,
         u"Adresse"_s,
         {
             {u"Aansp.DB"_s, u"Ansprechpartner"_s},
             {u"AdrJour.DB"_s, u"Journaleinträge"_s},
             {u"AdrProto.DB"_s, u"Protokolleinträge"_s},
         }},
        {RowsOwner::Staff,
         u"TabPersonal"_s,
         u"Personal.DB"_s,
         u"P_Nr"_s,
         u"P_ID"_s,
         u"keinem Mitarbeiter"_s,
         u"des Mitarbeiters"_s,
         u"Mitarbeiter"_s,
         {
             {u"TourPers.DB"_s, u"Touren"_s},
             {u"PersDV.DB"_s, u"Dokumente"_s},
         }},
        {RowsOwner::Supplier,
         u"TabLieferant"_s,
         u"Liefrnt.DB"_s,
         u"K_Nr"_s,
         u"K_ID"_s,
         u"keinem Lieferanten"_s,
         u"des Lieferanten"_s,
         u"Lieferant"_s,
         {
             {u"Liefart.DB"_s, u"Sortiment"_s},
         }},
        {RowsOwner::Customer,
         u"TabKunden"_s,
         u"Kunden.DB"_s,
         u"K_Nr"_s,
         u"K_ID"_s,
         u"keinem Kunden"_s,
         u"des Kunden"_s,
         u"Kunde"_s,
         {
             {u"KundDV.DB"_s, u"Dokumente"_s},
         }},
        {RowsOwner::Activity,
         u"TabTaetig"_s,
         u"Taetig.DB"_s,
         u"T_Nr"_s,
         u"T_ID"_s,
         u"keiner Tätigkeit"_s,
         u"der Tätigkeit"_s,
         u"Tätigkeit"_s,
         {
             {u"ObjTaet.db"_s, u"Objekt-Tätigkeiten"_s},
             {u"TglFTerm.DB"_s, u"Fixtermine"_s},
         }},
    };
    return all;
}

const Owner& ownerOf(RowsOwner which) {
    // Linear search. A RowsOwner missing from the list throws DbError instead of returning.
    for (const Owner& owner : owners())
        if (owner.which == which)
            return owner;
    throw DbError(u"Für diese Stammdatei werden keine abhängigen Einträge geprüft."_s);
}

// The steps of the master's delete cascades that remove rows by its number
// or key. Rows that go through a shared object's own delete rules (a tour's
// daily lists) are the days' record and stay; references that a delete
// clears are no rows of the master's.
std::vector<CascadeStep> removingSteps(const Owner& owner) {
    // Collects the Delete steps of both onDelete and alwaysOnDelete from every rule set of the
    // owner's table object, in both families. Steps with any other action are skipped.
    std::vector<CascadeStep> steps;
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family)
            if (r.tableObject == owner.tableObject)
                for (const auto* cascade : {&r.onDelete, &r.alwaysOnDelete})
                    for (const CascadeStep& step : *cascade)
                        if (step.action == CascadeAction::Delete)
                            steps.push_back(step);
    return steps;
}

// The numbers and the keys the masters have.
std::pair<QSet<int>, QSet<int>> masterValues(const std::shared_ptr<table::Database>& db,
                                             const Owner& owner) {
    // A null number or key goes in as 0. That is harmless because rows naming 0 are never removed.
    QSet<int> numbers, keys;
    table::Table masters(db, owner.file);
    // Only the two fields are read from the masters.
    masters.setReadFields({owner.numberField, owner.keyField});
    masters.open();
    const table::Field& nr = masters.field(owner.numberField);
    const table::Field& key = masters.field(owner.keyField);
    for (masters.first(); !masters.eof() && !masters.isEmpty(); masters.next()) {
        numbers.insert(nr.asIntegerOr(0));
        keys.insert(key.asIntegerOr(0));
    }
    return {numbers, keys};
}

QString nameOf(const Owner& owner, const QString& file) {
    // Case-insensitive. An empty result makes the message show the bare file name.
    for (const auto& [name, what] : owner.names)
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return what;
    return {};
}

// "Objekt 30" or, for rows that hold the key, "Objekt mit der internen Nummer 7".
QString masterText(const QString& master, const OrphanRows& group) {
    // Group 7 by key gives "Objekt mit der internen Nummer 7"; by number, "Objekt 7".
    return group.byKey ? u"%1 mit der internen Nummer %2"_s.arg(master).arg(group.masterNr)
                       : u"%1 %2"_s.arg(master).arg(group.masterNr);
}

} // namespace

QList<OrphanRows> RemoveOrphanRows(const std::shared_ptr<table::Database>& db, RowsOwner which) {
    // An unknown owner throws here, before anything is read or a transaction begins.
    const Owner& owner = ownerOf(which);
    // Read once before the transaction; every step tests against the same two sets.
    const auto [numbers, keys] = masterValues(db, owner);
    QList<OrphanRows> removed;
    // The deletes of every step share this one transaction, committed only after the last step.
    table::Transaction tx(*db);
    for (const CascadeStep& step : removingSteps(owner)) {
        // A step whose file, or via file, this database lacks is skipped and counts nothing.
        if (!db->exists(step.file) || (!step.viaFile.isEmpty() && !db->exists(step.viaFile)))
            continue;
        const QSet<int>& masters = step.byKey ? keys : numbers;
        // Rows through other rows (a template's lines) go with those rows
        // that name no master: counted under the master number they name.
        QMap<int, int> viaMaster;
        // Maps each parent row's key to the master number it names, only where that number is
        // nonzero and held by no master. Example: a template with key 12 naming missing object 30
        // gives viaMaster[12] = 30.
        if (!step.viaFile.isEmpty()) {
            table::Table via(db, step.viaFile);
            via.open();
            table::Field& named = via.field(step.viaField);
            table::Field& key = via.field(step.viaKey);
            for (via.first(); !via.eof() && !via.isEmpty(); via.next())
                if (const int nr = named.asIntegerOr(0); nr != 0 && !masters.contains(nr))
                    viaMaster.insert(key.asIntegerOr(0), nr);
        }
        table::Table rows(db, step.file);
        rows.open();
        table::Field& field = rows.field(step.field);
        QList<table::Bookmark> marks;
        QMap<int, int> counts;
        for (rows.first(); !rows.eof() && !rows.isEmpty(); rows.next()) {
            int nr = field.asIntegerOr(0);
            // For via steps the field holds the parent's key. A parent naming an existing master,
            // or none, maps to 0, and the row stays.
            if (!step.viaFile.isEmpty())
                nr = viaMaster.value(nr, 0);
            // Direct rows go when their nonzero number is missing; via rows were already filtered
            // when mapped. A line under template 12 gets nr 30 and is counted under object 30.
            if (nr != 0 && (!step.viaFile.isEmpty() || !masters.contains(nr))) {
                // Bookmarks are gathered first and the rows deleted after the scan, so the scan
                // never runs over a table it is changing.
                marks.append(rows.bookmark());
                ++counts[nr];
            }
        }
        for (const table::Bookmark& mark : std::as_const(marks)) {
            rows.gotoBookmark(mark);
            rows.deleteRecord();
        }
        // One group per master number per step, in ascending number order from the QMap. Two steps
        // over one file give separate groups.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            removed.append({step.file, nameOf(owner, step.file), it.key(), step.byKey, it.value()});
    }
    tx.commit();
    // The log is written only after the commit, one line per group.
    for (const OrphanRows& group : std::as_const(removed))
        WriteLog(u"Einträge ohne %1 entfernt: %2, %3, %4"_s
                     .arg(owner.word, group.file, masterText(owner.word, group))
                     .arg(group.count));
    return removed;
}

QString RemovedOrphanRowsText(RowsOwner which, const QList<OrphanRows>& removed) {
    // An empty list gives an empty text, so a caller can tell that nothing was removed.
    if (removed.isEmpty())
        return {};
    const Owner& owner = ownerOf(which);
    QStringList lines{
        u"Diese Einträge gehörten zu %1 mehr und wurden entfernt:"_s.arg(owner.nobody)};
    for (const OrphanRows& group : removed) {
        // A named table shows as "Tätigkeiten (ObjTaet.db)", an unnamed one as its file alone.
        const QString table =
            group.what.isEmpty() ? group.file : group.what + u" ("_s + group.file + u')';
        // Example: "Tätigkeiten (ObjTaet.db) des Objekts 30: 3 Einträge"; a count of 1 gives "1
        // Eintrag".
        lines << u"%1 %2: %3"_s.arg(table, masterText(owner.ofOne, group),
                                    group.count == 1 ? u"1 Eintrag"_s
                                                     : u"%1 Einträge"_s.arg(group.count));
    }
    return lines.join(u'\r');
}

std::optional<RowsOwner> RowsOwnerOfTable(const QString& file) {
    // Case-insensitive. nullopt for any file that is not one of the listed masters' files.
    for (const Owner& owner : owners())
        if (owner.file.compare(file, Qt::CaseInsensitive) == 0)
            return owner.which;
    return std::nullopt;
}
