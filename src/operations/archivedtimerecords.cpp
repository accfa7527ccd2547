/*
 * Checks whether the archive database AblageDB holds any time record, testing in turn for its
 * database file, a Zeiterf.DB table and one row, and proposes the limit up to which time records
 * are archived.
 */
#include "operations/archivedtimerecords.h"

#include "platform/table/database.h"
#include "platform/table/values.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

bool ArchivedZeiterfExist() {
    const QString zeiterf = u"Zeiterf.DB"_s;
    const QString dir = table::aliases::directory(u"AblageDB"_s);
    if (!QFileInfo::exists(table::Database::fileIn(dir)))
        return false;
    table::Database& archive = *table::aliases::database(u"AblageDB"_s);
    if (!archive.exists(zeiterf))
        return false;
    return archive
        .selectValue(u"SELECT 1 FROM %1 LIMIT 1"_s.arg(
            table::quoted(table::physicalName(archive.tableDef(zeiterf).name))))
        .isValid();
}

// The last day of the month two months back: any day of March gives the last day of January.
QDate ProposedZeiterfArchiveLimit(const QDate& today) {
    const QDate back = today.addMonths(-2);
    return QDate(back.year(), back.month(), back.daysInMonth());
}
