/*
 * Rebuilds the stored month sums for every employee and month that has time records. It gathers
 * the distinct pairs of employee number and first day of month from Zeiterf, skipping rows without
 * a date or an employee. It then calls RebuildMonthSums for each pair in one transaction and logs
 * the count.
 */
#include "operations/monthsumsrepair.h"

#include "core/data/dbhelpers.h"
#include "core/messages/countedtext.h"
#include "core/messages/syslog.h"
#include "operations/timerecordservice.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

int RebuildStoredMonthSums(const std::shared_ptr<table::Database>& db) {
    if (!db->exists(u"Zeiterf.DB"_s) || !db->exists(u"Zeitsum.DB"_s))
        return 0;
    // Employee and first of the month of every record.
    std::set<std::pair<int, QDate>> months;
    {
        // Read-only and scoped, so the table is closed before the transaction starts.
        table::Table records(db, u"Zeiterf.DB"_s);
        records.setReadOnly(true);
        records.open();
        for (records.first(); !records.eof() && !records.isEmpty(); records.next()) {
            const table::Field& day = records.field(u"Z_Datum"_s);
            const int persNr = FieldInt(records, u"Z_PersNr"_s);
            if (day.isNull() || persNr == 0)
                continue;
            const QDate date = day.asDate();
            // The set drops duplicates, so twenty records of one employee in one month give one
            // pair.
            if (date.isValid())
                months.emplace(persNr, QDate(date.year(), date.month(), 1));
        }
    }
    // Without any pairs, no transaction is opened and nothing is logged.
    if (months.empty())
        return 0;
    TimeRecordService service(db);
    table::Transaction tx(*db);
    for (const auto& [persNr, month] : months)
        service.RebuildMonthSums(persNr, month);
    tx.commit();
    WriteLog(CountedText(int(months.size()),
                         u"Monatssummen der Arbeitszeit: %1 Monate neu addiert"_s,
                         u"Monatssummen der Arbeitszeit: 1 Monat neu addiert"_s));
    return int(months.size());
}
