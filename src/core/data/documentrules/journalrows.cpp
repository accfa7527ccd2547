/*
 * Deletes a document's journal rows that are not yet exported. It narrows an indexed range to the
 * number and record kind, and keeps any exported rows.
 */
#include "core/data/documentrules/journalrows.h"

#include "platform/table/table.h"

#include <QVariant>

using namespace Qt::StringLiterals;

bool DropUnexportedRaListRow(const std::shared_ptr<table::Database>& db, const QString& nr,
                             int satzart) {
    table::Table journal(db, u"raliste.db"_s);
    // The number's rows alone: the journal grows by a row per document.
    journal.setIndexName(u"R_INr"_s);
    journal.openForSearch();
    const QVariantList key{nr, satzart};
    journal.setRange(key, key);
    bool exportedStays = false;
    // There is no next() after a delete: the loop relies on deleteRecord leaving the cursor on the
    // following row. Only kept exported rows are stepped past, and isEmpty ends the loop once the
    // range runs dry.
    for (journal.first(); !journal.eof() && !journal.isEmpty();) {
        if (journal.field(u"R_Exported"_s).asBooleanOr(false)) {
            exportedStays = true;
            journal.next();
            continue;
        }
        journal.deleteRecord();
    }
    return exportedStays;
}
