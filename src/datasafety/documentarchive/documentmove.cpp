/*
 * Moves marked documents from the working head and line tables into the archive tables over one
 * ArchiveConnection, with one transaction per document. A static table pairs each ArchiveFamily
 * with its table names. A static registry holds the optional DocumentMoveStep of each family;
 * SetDocumentMoveStep fills it, and a move finds its step by its table names.
 * MoveSelectedDocuments derives keys, copied fields and line order from the table definitions and
 * prepares its statements before the loop. It lists the marked heads up front, then for each one
 * runs the step, takes archive keys, inserts head and lines, deletes the working rows and rewrites
 * the partner's open amount. Per-document refusals are collected in the result; any other error
 * ends the move.
 */
#include "datasafety/documentarchive/documentmove.h"

#include "core/data/masterrules/customeropen.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using table::quoted;

namespace {

// Each entry holds source head, source lines, archive head and archive lines. Most families keep
// their names in both databases; open items and open incoming invoices arrive in the invoice and
// incoming-invoice tables.
const QList<std::pair<ArchiveFamily, ArchiveTables>>& familyTables() {
    static const QList<std::pair<ArchiveFamily, ArchiveTables>> tables = {
        {ArchiveFamily::Offers,
         {u"Angkopf.DB"_s, u"AngSatz.DB"_s, u"Angkopf.DB"_s, u"AngSatz.DB"_s}},
        {ArchiveFamily::Orders,
         {u"Auftkopf.DB"_s, u"Auftsatz.DB"_s, u"Auftkopf.DB"_s, u"Auftsatz.DB"_s}},
        {ArchiveFamily::DeliveryNotes,
         {u"LSkopf.DB"_s, u"LSsatz.DB"_s, u"LSkopf.DB"_s, u"LSsatz.DB"_s}},
        {ArchiveFamily::CreditNotes,
         {u"GSkopf.DB"_s, u"GSSatz.DB"_s, u"GSkopf.DB"_s, u"GSSatz.DB"_s}},
        {ArchiveFamily::OpenItems,
         {u"OpKopf.DB"_s, u"OPSatz.db"_s, u"Rechkopf.DB"_s, u"Rechsatz.db"_s}},
        {ArchiveFamily::OpenIncomingInvoices,
         {u"OERkopf.DB"_s, u"OERsatz.db"_s, u"ERkopf.DB"_s, u"ERsatz.db"_s}},
        {ArchiveFamily::PurchaseOrders,
         {u"bestkopf.db"_s, u"bestsatz.db"_s, u"bestkopf.db"_s, u"bestsatz.db"_s}},
    };
    return tables;
}

// The installed steps by family, filled only through SetDocumentMoveStep; a family without an
// entry moves without a step.
std::map<ArchiveFamily, DocumentMoveStep>& moveSteps() {
    static std::map<ArchiveFamily, DocumentMoveStep> steps;
    return steps;
}

bool sameTable(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The step of the family whose tables these are; none for tables of no family.
const DocumentMoveStep* moveStepOf(const ArchiveTables& tables) {
    // A family is found by both head names, compared case-insensitively, so tables passed with
    // other capitalisation still get their step.
    for (const auto& [family, t] : familyTables())
        if (sameTable(t.sourceHead, tables.sourceHead) &&
            sameTable(t.archiveHead, tables.archiveHead)) {
            const auto found = moveSteps().find(family);
            return found == moveSteps().end() ? nullptr : &found->second;
        }
    return nullptr;
}

// The step refused the document: its reason, told once it is rolled back.
struct StepRefused {
    QString reason;
};

// Case-insensitive lookup of a field by name; -1 when the table has no such field.
int fieldIndex(const table::TableDef& def, const QString& name) {
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Returns the field's spelling as the definition has it, so statements use the table's own name.
const QString& requireField(const table::TableDef& def, const QString& name) {
    const int i = fieldIndex(def, name);
    if (i < 0)
        throw DbError(u"Die Tabelle %1 hat kein Feld %2."_s.arg(def.name, name));
    return def.fields[i].name;
}

// The fields copied by name: every field of the source from the second one
// on that the target has too, except those the move sets itself.
struct CopiedFields {
    QStringList source, target;
};

CopiedFields copiedFields(const table::TableDef& from, const table::TableDef& to,
                          const QStringList& setByMove) {
    CopiedFields fields;
    // Starts at 1 because field 0 is the key, which the move assigns anew.
    for (int i = 1; i < from.fields.size(); ++i) {
        const QString& name = from.fields[i].name;
        const int at = fieldIndex(to, name);
        // An index of 0 means the name matches the target's key field, which must not be
        // overwritten; -1 means the target lacks it.
        if (at <= 0 || setByMove.contains(name, Qt::CaseInsensitive))
            continue;
        fields.source.append(quoted(name));
        fields.target.append(quoted(to.fields[at].name));
    }
    return fields;
}

// The leading ", " lets the list follow the key column directly; for {a, b} it gives ", a, b", and
// an empty list adds nothing.
QString joined(const QStringList& names) {
    return names.isEmpty() ? QString() : u", "_s + names.join(u", "_s);
}

// The order of the line index S_IRef ("S_Ref;S_PosNr"), ties by key: the
// order in which the lines are numbered in the archive.
QString lineOrder(const table::TableDef& lines, const QString& ref, const QString& key) {
    // With S_IRef on "S_Ref;S_PosNr" the order becomes S_PosNr then the line key. Without that
    // index, the lines are numbered by key alone.
    QStringList order;
    for (const table::IndexDef& index : lines.indexes)
        if (index.name.compare(u"S_IRef"_s, Qt::CaseInsensitive) == 0) {
            for (const QString& f : index.fields)
                if (f.compare(ref, Qt::CaseInsensitive) != 0)
                    order.append(quoted(requireField(lines, f)));
            break;
        }
    order.append(quoted(key));
    return order.join(u", "_s);
}

// The field as the left side of an equality the engine answers from an
// index: a case-insensitive index compares in the program's collation, and
// only a comparison in the same collation may use it.
QString seekExpr(const table::TableDef& def, const QString& field) {
    // Only an index whose first field is this field counts. The first such index decides the
    // collation.
    for (const table::IndexDef& index : def.indexes)
        if (!index.fields.isEmpty() &&
            index.fields.first().compare(field, Qt::CaseInsensitive) == 0)
            return quoted(field) + (index.caseInsensitive ? u" COLLATE DE"_s : QString());
    return quoted(field);
}

// A prepared statement that is reset when its use ends, also by an error.
class Prepared {
public:
    // Resetting before each bind also clears a statement left mid-step by an earlier use that
    // threw before its own reset.
    Prepared(table::Database& db, const QString& sql) : m_s(db.connection().prepare(sql)) {}
    table::Statement& use(const QVariantList& params) {
        m_s->reset();
        m_s->bindAll(params);
        return *m_s;
    }
    // No row or a null value gives 0, so a count or a missing customer number reads as 0.
    qint64 scalar(const QVariantList& params) {
        table::Statement& s = use(params);
        const qint64 value = s.step() && !s.isNull(0) ? s.int64(0) : 0;
        s.reset();
        return value;
    }
    // Steps to the end and returns the connection's change count, which the caller compares with
    // the rows it expected.
    int run(table::Database& db, const QVariantList& params) {
        table::Statement& s = use(params);
        while (s.step()) {
        }
        s.reset();
        return db.connection().changes();
    }

private:
    std::unique_ptr<table::Statement> m_s;
};

// The first of `count` new keys of an archive table, past every key it ever
// gave; the move ends when none is left.
int takeArchiveKeys(ArchiveConnection& connection, const QString& table, int count) {
    // Only an InvalidValue error means the key range is used up; it becomes a DbError. The loop
    // does not catch DbError, so the whole move ends instead of only this document.
    try {
        return connection.takeArchiveKeys(table, count);
    } catch (const table::TableError& e) {
        if (e.kind() != table::TableError::InvalidValue)
            throw;
        throw DbError(
            u"In der Tabelle %1 der Datenablage ist kein neuer Schlüssel mehr frei."_s.arg(table));
    }
}

// Errors that belong to one document: the archive refuses its rows. Any other
// error (busy, full or damaged database) ends the move.
bool documentError(const table::TableError& e) {
    // These kinds become a not-moved entry for the document at hand; any other kind is rethrown
    // and ends the move.
    switch (e.kind()) {
    case table::TableError::KeyViolation:
    case table::TableError::InvalidValue:
    case table::TableError::RecordDeleted:
    case table::TableError::Other:
        return true;
    default:
        return false;
    }
}

// A key violation gets a fixed text, because the engine's message would not tell the user that the
// number already exists in the archive.
QString reasonOf(const table::TableError& e) {
    if (e.kind() == table::TableError::KeyViolation)
        return u"Die Nummer ist in der Datenablage bereits vorhanden."_s;
    return e.message();
}

} // namespace

// A step with an empty run function removes the family's entry, so moveStepOf finds none.
void SetDocumentMoveStep(ArchiveFamily family, DocumentMoveStep step) {
    if (step.run)
        moveSteps()[family] = std::move(step);
    else
        moveSteps().erase(family);
}

// A family that is not in the table raises a DbError.
const ArchiveTables& ArchiveTablesOf(ArchiveFamily family) {
    for (const auto& [f, tables] : familyTables())
        if (f == family)
            return tables;
    throw DbError(u"Unbekannte Belegart für die Datenablage."_s);
}

// Built once from familyTables, in its order.
const QList<ArchiveFamily>& ArchiveFamilies() {
    static const QList<ArchiveFamily> families = [] {
        QList<ArchiveFamily> list;
        for (const auto& entry : familyTables())
            list.append(entry.first);
        return list;
    }();
    return families;
}

DocumentMoveResult MoveSelectedDocuments(ArchiveConnection& connection, const ArchiveTables& tables,
                                         const DocumentMoveProgress& progress) {
    // The workingDef and archiveDef calls raise a DbError for a missing table before anything is
    // prepared or moved.
    const table::TableDef srcHead = connection.workingDef(tables.sourceHead);
    const table::TableDef srcLines = connection.workingDef(tables.sourceLines);
    const table::TableDef dstHead = connection.archiveDef(tables.archiveHead);
    const table::TableDef dstLines = connection.archiveDef(tables.archiveLines);
    const QString srcH = connection.workingTable(tables.sourceHead);
    const QString srcL = connection.workingTable(tables.sourceLines);
    const QString dstH = connection.archiveTable(tables.archiveHead);
    const QString dstL = connection.archiveTable(tables.archiveLines);

    // The first field of every head and line table is its key.
    const QString headKey = quoted(srcHead.fields.first().name);
    const QString newHeadKey = quoted(dstHead.fields.first().name);
    const QString lineKey = quoted(srcLines.fields.first().name);
    const QString newLineKey = quoted(dstLines.fields.first().name);
    const QString ref = requireField(srcLines, u"S_Ref"_s);
    const QString newRef = requireField(dstLines, u"S_Ref"_s);
    const QString selected = quoted(requireField(srcHead, u"R_Selected"_s));
    const int nrIndex = fieldIndex(srcHead, u"R_Nr"_s);
    // Without an R_Nr field the head key stands in as the document's number in the not-moved list.
    const QString number = nrIndex >= 0 ? quoted(srcHead.fields[nrIndex].name) : headKey;

    // Head fields are copied without exception; for lines, S_Ref is left out because the insert
    // sets it to the new head key.
    const CopiedFields head = copiedFields(srcHead, dstHead, {});
    const CopiedFields lines = copiedFields(srcLines, dstLines, {ref});

    table::Database& db = connection.database();
    const QString byRef = seekExpr(srcLines, ref);
    // seekExpr lets this lookup and the line delete use the line table's index on S_Ref.
    Prepared lineCount(db, u"SELECT count(*) FROM %1 WHERE %2 = ?"_s.arg(srcL, byRef));
    // Parameters: the new archive key, then the working key; inserting from a SELECT copies the
    // row inside the engine.
    Prepared insertHead(
        db, u"INSERT INTO %1(%2%3) SELECT ?%4 FROM %5 WHERE %6 = ?"_s.arg(
                dstH, newHeadKey, joined(head.target), joined(head.source), srcH, headKey));
    // Parameters: the key before the first new line key, the new head key for S_Ref, and the
    // working key. With first key 501 and 3 lines, ? is 500, and row_number 1..3 gives 501, 502
    // and 503 in line order.
    Prepared insertLines(
        db,
        u"INSERT INTO %1(%2, %3%4) SELECT ? + row_number() OVER (ORDER BY %5), ?%6 FROM %7 "
        "WHERE %8 = ?"_s.arg(dstL, newLineKey, quoted(newRef), joined(lines.target),
                             lineOrder(srcLines, ref, lineKey), joined(lines.source), srcL, byRef));
    Prepared deleteLines(db, u"DELETE FROM %1 WHERE %2 = ?"_s.arg(srcL, byRef));
    Prepared deleteHead(db, u"DELETE FROM %1 WHERE %2 = ?"_s.arg(srcH, headKey));
    // What a customer or supplier is owed changes when a document leaves.
    const int customerIndex =
        CountsInPartnerOpenAmount(tables.sourceHead) ? fieldIndex(srcHead, u"R_KundenNr"_s) : -1;
    std::optional<Prepared> customerOf;
    if (customerIndex >= 0)
        customerOf.emplace(db, u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(
                                   quoted(srcHead.fields[customerIndex].name), srcH, headKey));
    // The pointer is taken once, before the loop; a null pointer means the family has no step.
    const DocumentMoveStep* step = moveStepOf(tables);
    const auto runStep = [&](qint64 id) {
        const auto refused = [&](const QString& why) {
            return StepRefused{step->refusal.isEmpty() ? why : step->refusal + u' ' + why};
        };
        // Both error kinds turn into StepRefused, so the loop lists the document with the step's
        // refusal in front, for example "refusal reason". A TableError of a non-document kind is
        // rethrown and ends the move.
        try {
            step->run(connection.sharedDatabase(), int(id));
        } catch (const table::TableError& e) {
            if (!documentError(e))
                throw;
            throw refused(e.message());
        } catch (const DbError& e) {
            throw refused(e.message());
        }
    };

    // The marked heads as the move starts, in primary order.
    QList<std::pair<qint64, QString>> marked;
    {
        // The list is read completely and its statement reset before the first transaction. Heads
        // that the loop deletes therefore cannot change the list.
        Prepared list(db, u"SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1"_s.arg(headKey, number,
                                                                                  srcH, selected));
        // The parameter is R_Selected's stored form of true, so the comparison matches what the
        // table holds.
        const QVariant yes = table::toStored({u"R_Selected"_s, table::FieldType::Boolean}, true);
        table::Statement& s = list.use({yes});
        while (s.step())
            marked.append({s.int64(0), s.text(1)});
        s.reset();
    }

    DocumentMoveResult result;
    result.marked = int(marked.size());
    int done = 0;
    if (progress)
        progress(0, result.marked);
    // A refused document leaves its transaction uncommitted and keeps its rows and mark; the loop
    // goes on with the next head.
    for (const auto& [id, nr] : marked) {
        try {
            table::Transaction tx(db);
            if (step)
                runStep(id);
            // One new head key per document, taken inside the document's transaction.
            const int newId = takeArchiveKeys(connection, tables.archiveHead, 1);
            // Zero inserted rows means the head vanished after the list was read; it is reported
            // as RecordDeleted.
            if (insertHead.run(db, {newId, id}) != 1)
                throw table::TableError(table::TableError::RecordDeleted,
                                        u"Der Beleg ist nicht mehr vorhanden."_s);
            // The keys of the whole document are handed out as one int block, so a count beyond
            // int range ends the move.
            const qint64 count = lineCount.scalar({id});
            if (count > std::numeric_limits<int>::max())
                throw DbError(u"In der Tabelle %1 der Datenablage ist kein neuer Schlüssel mehr "
                              "frei."_s.arg(tables.archiveLines));
            // No lines: no keys are taken, and the line insert adds no rows.
            const qint64 lastLine =
                count == 0 ? 0 : takeArchiveKeys(connection, tables.archiveLines, int(count)) - 1;
            // A line count that differs from the insert's count refuses the document instead of
            // archiving it with lines missing.
            if (insertLines.run(db, {lastLine, newId, id}) != count)
                throw table::TableError(table::TableError::Other,
                                        u"Die Positionen wurden nicht vollständig übertragen."_s);
            // The customer number has to be read before the head is deleted.
            const int kunde = customerOf ? int(customerOf->scalar({id})) : 0;
            // Lines go before their head; the partner's open amount is written after both, so the
            // head no longer counts in it.
            deleteLines.run(db, {id});
            deleteHead.run(db, {id});
            // What the partner owes leaves with the document, in its transaction.
            if (customerOf)
                WritePartnerOpenAmount(connection.sharedDatabase(), tables.sourceHead, kunde);
            // A document is listed as moved only after its commit succeeds.
            tx.commit();
            result.movedIds.append(int(id));
        } catch (const table::TableError& e) {
            if (!documentError(e))
                throw;
            result.notMoved.append({nr, reasonOf(e)});
        } catch (const StepRefused& refused) {
            result.notMoved.append({nr, refused.reason});
        }
        // Counts refused documents too, so the reported progress reaches the total.
        ++done;
        if (progress)
            progress(done, result.marked);
    }
    return result;
}

// Returns an empty string when no document was left behind, so the caller can skip the box.
QString DocumentsNotMovedText(const QList<DocumentNotMoved>& notMoved) {
    if (notMoved.isEmpty())
        return {};
    // A box stays readable: the first documents, then how many more.
    constexpr int kShown = 20;
    QString text = u"Folgende Belege wurden nicht ausgelagert:"_s;
    // Lines are separated by "\r". With 25 entries, 20 lines are shown and then "… und 5 weitere".
    for (int i = 0; i < notMoved.size() && i < kShown; ++i)
        text += u"\r"_s + notMoved[i].number + u": "_s + notMoved[i].reason;
    if (notMoved.size() > kShown)
        text += u"\r… und %1 weitere"_s.arg(notMoved.size() - kShown);
    return text;
}
