/*
 * Rewrites and queries the S_PosNr numbers of document lines. Both rewriting functions post any
 * pending edit, remember the current S_ID and collect the new numbers in a first pass. They then
 * write only the changed rows inside one all-or-nothing change, finding each row again by S_ID,
 * and move the cursor back. The read-only helpers build SQL on the S_Ref index for the last number
 * base, the line count and the line order.
 */
#include "commercial/documents/positiontable.h"

#include "commercial/documents/documentediting.h"
#include "commercial/documents/positionnumbers.h"
#include "core/data/dbhelpers.h"
#include "core/data/numericseek.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <exception>
#include <vector>

namespace {

const QString kId = QStringLiteral("S_ID");
const QString kRef = QStringLiteral("S_Ref");
const QString kPosNr = QStringLiteral("S_PosNr");
const QString kPosArt = QStringLiteral("S_PosArt");

// Rows are found by key because each write can move them in the index order. A row deleted in the
// meantime throws RefusedInput with a message for the user.
void moveToLine(table::Table& lines, int id) {
    if (!lines.locate({kId}, {id}))
        throw RefusedInput(
            QStringLiteral("Die Position wurde von einem anderen Benutzer gelöscht."));
}

} // namespace

void RenumberPositions(int from, int start, table::Table& lines) {
    if (lines.recordCount() <= 1)
        return;
    if (lines.state() != table::TableState::Browse)
        lines.post();
    const int currentId = lines.field(kId).asInteger();
    const int ref = lines.field(kRef).asInteger();

    // Collect first: the new numbers move the rows within the index order.
    std::vector<int> ids;
    std::vector<TRenumberLine> numbered;
    for (lines.first(); !lines.eof(); lines.next()) {
        // Only lines with the current line's S_Ref are collected.
        if (lines.field(kRef).asInteger() != ref)
            continue;
        ids.push_back(lines.field(kId).asInteger());
        numbered.push_back({lines.field(kPosNr).asInteger(), lines.field(kPosArt).asIntegerOr(0)});
    }
    // ids, numbered and renumbered share one order, so index i ties all three together.
    const std::vector<int> renumbered = RenumberedPosNrs(numbered, from, start);

    // All numbers or none: a renumbering cut short would leave the lines
    // half in the old and half in the new order.
    const auto returnToLine = [&lines, currentId] {
        // The refresh reloads the rows in their new order before the line is located by key.
        lines.refresh();
        lines.locate({kId}, {currentId});
    };
    try {
        ChangeAllOrNothing(QStringLiteral("Die Positionen konnten nicht neu nummeriert werden."),
                           {&lines}, [&] {
                               for (std::size_t i = 0; i < ids.size(); ++i) {
                                   // Rows whose number stays the same are not written.
                                   if (renumbered[i] == numbered[i].PosNr)
                                       continue;
                                   moveToLine(lines, ids[i]);
                                   lines.edit();
                                   lines.field(kPosNr).setValue(renumbered[i]);
                                   lines.post();
                               }
                           });
    } catch (...) {
        // The cursor is moved back before the error is rethrown; a second error raised while doing
        // so is dropped.
        try {
            returnToLine();
        } catch (...) {
            // The error already on its way is the one the user sees.
        }
        throw;
    }
    returnToLine();
}

void NormalizeAllPosNr(table::Table& lines) {
    if (lines.isEmpty())
        return;
    if (lines.state() != table::TableState::Browse)
        lines.post();
    const int currentId = lines.field(kId).asInteger();
    std::vector<std::pair<int, int>> changes; // S_ID, new number
    // Unlike RenumberPositions, this checks every row the cursor holds, not just one S_Ref.
    for (lines.last(); !lines.bof(); lines.prior()) {
        const int posNr = lines.field(kPosNr).asInteger();
        const int normalized = NormalizePosNr(posNr);
        // Only short stored numbers change, for example 102 → 1020000.
        if (normalized != posNr)
            changes.emplace_back(lines.field(kId).asInteger(), normalized);
    }
    ChangeAllOrNothing(QStringLiteral("Die Positionen konnten nicht neu nummeriert werden."),
                       {&lines}, [&] {
                           for (const auto& [id, posNr] : changes) {
                               moveToLine(lines, id);
                               lines.edit();
                               lines.field(kPosNr).setValue(posNr);
                               lines.post();
                           }
                       });
    // Reached only when the change succeeded.
    lines.locate({kId}, {currentId});
}

int LastPosNrBaseOfDocument(const QString& lineTable, int headId) {
    // One question to the engine: no cursor of its own is opened (and
    // entered among the open tables) only to read the numbers.
    const auto db = table::aliases::database(QStringLiteral("LumoDB"));
    const table::TableDef def = db->tableDef(lineTable);
    table::StatementUse s(db->connection().cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(table::quoted(kPosNr), table::quoted(table::physicalName(def.name)),
                 DocumentRefSql(def))));
    s->bindInt64(1, headId);
    std::vector<int> posNrs;
    // Numbers are normalized before sorting, so short and long forms compare correctly. The sort
    // puts the largest last, which LastPosNrBase relies on.
    while (s->step())
        posNrs.push_back(NormalizePosNr(int(s->int64(0))));
    std::sort(posNrs.begin(), posNrs.end());
    return LastPosNrBase(posNrs);
}

QString DocumentRefSql(const table::TableDef& def) {
    // Falls back to the plain quoted S_Ref column when NumericSeekExpr gives no expression for
    // this table.
    return NumericSeekExpr(def, kRef).value_or(table::quoted(kRef));
}

qint64 DocumentLineCount(table::Database& db, const table::TableDef& def, int headId) {
    return db
        .selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                         .arg(table::quoted(table::physicalName(def.name)), DocumentRefSql(def)),
                     {headId})
        .toLongLong();
}

QString DocumentLineOrderSql(const table::TableDef& def) {
    // S_PosNr is looked up without case; a table without it is ordered by rowid alone.
    const auto posNr = std::find_if(def.fields.cbegin(), def.fields.cend(), [](const auto& f) {
        return f.name.compare(kPosNr, Qt::CaseInsensitive) == 0;
    });
    if (posNr == def.fields.cend())
        return QStringLiteral("rowid");
    QString order = table::quoted(posNr->name);
    const QString type = table::sqlType(posNr->type);
    const bool numeric = type == u"INTEGER" || type == u"REAL";
    // COLLATE DE is added only for a numeric S_PosNr with a case-insensitive index that begins
    // with S_Ref and S_PosNr, so that the ORDER BY matches that index.
    for (const table::IndexDef& idx : def.indexes)
        if (numeric && idx.caseInsensitive && idx.fields.size() >= 2 &&
            idx.fields.at(0).compare(kRef, Qt::CaseInsensitive) == 0 &&
            idx.fields.at(1).compare(kPosNr, Qt::CaseInsensitive) == 0) {
            order += QStringLiteral(" COLLATE DE");
            break;
        }
    // rowid breaks ties between lines with equal numbers.
    return order + QStringLiteral(", rowid");
}
