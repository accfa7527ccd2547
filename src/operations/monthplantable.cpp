/*
 * Builds the month plan work table. Its layout has an ID, a tour number, a tour name and 31
 * integer day fields, indexed on the tour number. MonthPlanRows turns either of two entry kinds
 * into rows. FillMonthPlanTable writes each row through one prepared INSERT inside a transaction,
 * with P_ID set to the row's position.
 */
#include "operations/monthplantable.h"

#include "core/data/worktables/worktable.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/tabledef.h"
#include "platform/table/values.h"

using namespace Qt::StringLiterals;

namespace {

// P_ID, P_TourNo, P_TourName and a field per day.
constexpr int kFields = 3 + 31;

QString dayField(int day) {
    // The day gets two digits with a leading zero, so day 5 gives P_F05.
    return u"P_F%1"_s.arg(day, 2, 10, QChar(u'0'));
}

} // namespace

table::TableDef MonthPlanTableDef() {
    using table::FieldType;
    table::TableDef def;
    def.fields = {{u"P_ID"_s, FieldType::Integer},
                  {u"P_TourNo"_s, FieldType::Integer},
                  {u"P_TourName"_s, FieldType::String, 40}};
    for (int d = 1; d <= 31; ++d)
        def.fields.append({dayField(d), FieldType::Integer});
    def.indexes = {{u"SORT"_s, {u"P_TourNo"_s}, true, false, false}};
    return def;
}

QList<MonthPlanRow> MonthPlanRows(const QList<MonthEntry>& entries) {
    QList<MonthPlanRow> rows;
    for (const MonthEntry& e : entries)
        rows.append({e.nr, e.text, e.days});
    return rows;
}

QList<MonthPlanRow> MonthPlanRows(const QList<MonthActivityEntry>& entries) {
    QList<MonthPlanRow> rows;
    for (const MonthActivityEntry& e : entries) {
        MonthPlanRow row{e.nr, e.text, {}};
        for (int d = 1; d <= 31; ++d)
            row.days[d] = e.letters[d].unicode();
        rows.append(row);
    }
    return rows;
}

void FillMonthPlanTable(const WorkTable& work, const QList<MonthPlanRow>& rows) {
    const std::shared_ptr<table::Database> db = table::aliases::database(work.databaseName());
    // The run's own table, read by nothing before the print: the rows go in
    // through one prepared insert, without a cursor and its events.
    const auto insert = db->connection().prepare(u"INSERT INTO %1 VALUES(?%2)"_s.arg(
        table::quoted(table::physicalName(work.name())), u",?"_s.repeated(kFields - 1)));
    // The placeholders are one "?" followed by 33 times ",?", one per field in layout order, and
    // the whole fill is a single transaction.
    table::Transaction tx(*db);
    for (int i = 0; i < rows.size(); ++i) {
        // P_ID is the row's index counted from 0, so the rows keep the order of the list.
        insert->bindInt64(1, i);
        insert->bindInt64(2, rows[i].nr);
        // Cut to the 40 characters of P_TourName.
        insert->bindText(3, QStringView(rows[i].text).left(40));
        for (int d = 1; d <= 31; ++d)
            insert->bindInt64(3 + d, rows[i].days[d]);
        insert->step();
        // Reset lets the same statement run for the next row.
        insert->reset();
    }
    tx.commit();
}
