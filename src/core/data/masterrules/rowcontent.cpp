/*
 * Rows are reordered by moving the contents of their stored fields, not their keys.
 * StoredRowContent reads the non-calculated fields from `first` on, ReplaceRowContent writes such
 * a list back in the same order, and ExchangeRowWithNeighbour uses the two to swap two adjacent
 * rows in one transaction, finding each row again by its key.
 */
#include "core/data/masterrules/rowcontent.h"

#include "core/data/dbhelpers.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/field.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

QVariantList StoredRowContent(table::Table& rows, int first) {
    QVariantList values;
    for (int i = first; i < rows.fieldCount(); ++i)
        if (!rows.field(i).isCalculated())
            values.append(rows.field(i).value());
    return values;
}

// `values` must come from StoredRowContent on the same table: entries are taken in field order,
// skipping calculated fields exactly as the read did.
void ReplaceRowContent(table::Table& rows, int first, const QVariantList& values) {
    CancelEditOnError(rows, [&] {
        rows.edit();
        qsizetype next = 0;
        for (int i = first; i < rows.fieldCount(); ++i)
            if (!rows.field(i).isCalculated())
                rows.field(i).setValue(values.at(next++));
        rows.post();
    });
}

bool ExchangeRowWithNeighbour(table::Table& rows, int first, bool up) {
    if (!rows.isOpen())
        return false;
    // A pending edit is posted first, so the content read and moved includes it.
    if (rows.isEditing())
        rows.post();
    const int recNo = rows.recNo();
    // recNo counts from 1: with 5 rows, up is refused on row 1 and down on row 5.
    if (up ? recNo < 2 : recNo >= rows.recordCount())
        return false;
    const QString keyField = rows.field(0).name();
    const QVariant ownKey = rows.field(0).value();
    QVariant otherKey;
    try {
        table::Transaction tx(*rows.database());
        const QVariantList own = StoredRowContent(rows, first);
        if (up)
            rows.prior();
        else
            rows.next();
        otherKey = rows.field(0).value();
        const QVariantList other = StoredRowContent(rows, first);
        ReplaceRowContent(rows, first, own);
        // Writing into the neighbour moved the cursor there, so the original row is found again by
        // its unchanged key.
        if (!rows.locate({keyField}, {ownKey}))
            throw RefusedInput(u"Die Zeile wurde inzwischen gelöscht."_s);
        ReplaceRowContent(rows, first, other);
        tx.commit();
    } catch (...) {
        // On any failure the cursor goes back to the original row before the error is rethrown.
        rows.locate({keyField}, {ownKey});
        throw;
    }
    // The moved content now sits under the neighbour's key, so the cursor follows it there.
    rows.locate({keyField}, {otherKey});
    return true;
}
