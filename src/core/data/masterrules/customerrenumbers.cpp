#include "core/data/masterrules/customerrenumbers.h"

#include "core/data/dbhelpers.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

const QString kRecords = u"KdUmnum.DB"_s;

// Every number below is compared under the collation of the tables'
// indexes, so that the indexes find the rows.
QString physical(const QString& table) {
    return table::quoted(table::physicalName(table));
}

// A former number counts only while no customer holds it: one given to a
// customer again names his papers.
QString formerAndFree() {
    return u"NOT EXISTS (SELECT 1 FROM %1 WHERE \"K_Nr\" COLLATE DE = r.\"KU_NrAlt\")"_s.arg(
        physical(u"Kunden.DB"_s));
}

bool customerHolds(table::Database& db, int nr) {
    return db
        .selectValue(u"SELECT 1 FROM %1 WHERE \"K_Nr\" COLLATE DE = ? LIMIT 1"_s.arg(
                         physical(u"Kunden.DB"_s)),
                     {nr})
        .isValid();
}

} // namespace

void RecordCustomerNumber(const std::shared_ptr<table::Database>& db, int from, int to) {
    if (to == 0 || from == to)
        return;
    const QString records = physical(kRecords);
    const QString forget = u"DELETE FROM %1 WHERE \"KU_NrAlt\" COLLATE DE IN (?, ?)"_s.arg(records);
    if (from == 0) {
        // The number he takes names nobody else's papers. Read first: a new
        // customer takes no write lock before his own write.
        if (db->exists(kRecords) &&
            db->selectValue(u"SELECT 1 FROM %1 WHERE \"KU_NrAlt\" COLLATE DE = ?"_s.arg(records),
                            {to})
                .isValid())
            db->execSqlOn(kRecords, forget, {to, to});
        return;
    }
    if (!db->exists(kRecords))
        db->createTable(dbstructure::TableSchemas::builtIn().get(kRecords).def);
    // The number he takes names nobody else's papers, the one he leaves his.
    db->execSqlOn(kRecords, forget, {to, from});
    table::Table rows(db, kRecords);
    rows.open();
    CancelEditOnError(rows, [&] {
        rows.append();
        rows.field(u"KU_ID"_s).setValue(GetNextId(rows, u"KU_ID"_s));
        rows.field(u"KU_NrAlt"_s).setValue(from);
        rows.field(u"KU_KundenNr"_s).setValue(to);
        rows.field(u"KU_Datum"_s).setValue(QDateTime::currentDateTime());
        rows.post();
    });
}

int LivingCustomerNr(table::Database& db, int nr) {
    if (nr == 0 || !db.exists(kRecords) || customerHolds(db, nr))
        return nr;
    const QVariant living =
        db.selectValue(u"SELECT \"KU_KundenNr\" FROM %1 WHERE \"KU_NrAlt\" COLLATE DE = ?"_s.arg(
                           physical(kRecords)),
                       {nr});
    return living.isValid() ? living.toInt() : nr;
}

QList<int> FormerCustomerNrs(table::Database& db, int nr) {
    QList<int> former;
    if (nr == 0 || !db.exists(kRecords))
        return former;
    table::StatementUse s(db.connection().cached(
        u"SELECT r.\"KU_NrAlt\" FROM %1 r WHERE r.\"KU_KundenNr\" COLLATE DE = ? AND %2"_s.arg(
            physical(kRecords), formerAndFree())));
    s->bindInt64(1, nr);
    while (s->step())
        former.append(int(s->int64(0)));
    return former;
}

QHash<int, int> LivingCustomerNrs(table::Database& db) {
    QHash<int, int> living;
    if (!db.exists(kRecords))
        return living;
    table::StatementUse s(
        db.connection().cached(u"SELECT r.\"KU_NrAlt\", r.\"KU_KundenNr\" FROM %1 r WHERE %2"_s.arg(
            physical(kRecords), formerAndFree())));
    while (s->step())
        living.insert(int(s->int64(0)), int(s->int64(1)));
    return living;
}
