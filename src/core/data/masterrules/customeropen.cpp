#include "core/data/masterrules/customeropen.h"

#include "core/data/dbhelpers.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/data/masterrules/customerrenumbers.h"
#include "core/messages/syslog.h"
#include "core/values/money.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QStringList>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

// What one row of a table adds to its partner's open amount, from the row
// read by a statement selecting the columns named.
struct DebtSource {
    QString table;
    QString columns;
    std::function<double(const table::Statement&)> owed;
};

double itemOwedRow(const table::Statement& row) {
    return ItemOwed(row.real(0), row.real(1), !row.isNull(2) && row.int64(2) != 0);
}

const QString kItemColumns = u"\"R_Brutto\", \"O_ZahlSumme\", \"O_Erledigt\""_s;
const QString kBookedColumns = u"\"R_Buchung\", \"R_Brutto\""_s;

// A paper whose bookings are taken back for a re-booking counts as they do:
// not at all until they are booked again.
double bookedGross(const table::Statement& row) {
    return PaperBookingsStand(int(row.int64(0))) ? RoundCents(row.real(1)) : 0.0;
}

// The partners' table and the documents that count for them.
struct Partners {
    QString table;
    QString logName; // the log line's word for them
    QList<DebtSource> sources;
    // Papers printed under a number a customer has left since count for him.
    bool formerNumbersCount = false;
};

const Partners& customers() {
    static const Partners p{u"Kunden.DB"_s,
                            u"Kunden"_s,
                            {{u"OpKopf.DB"_s, kItemColumns, itemOwedRow},
                             {u"Rechkopf.DB"_s, kBookedColumns, bookedGross},
                             {u"Gskopf.DB"_s, kBookedColumns,
                              [](const table::Statement& row) { return -bookedGross(row); }}},
                            true};
    return p;
}

const Partners& suppliers() {
    static const Partners p{
        u"Liefrnt.DB"_s, u"Lieferanten"_s, {{u"OERkopf.DB"_s, kItemColumns, itemOwedRow}}};
    return p;
}

const Partners* partnersOf(const QString& headTable) {
    for (const Partners* p : {&customers(), &suppliers()})
        for (const DebtSource& source : p->sources)
            if (source.table.compare(headTable, Qt::CaseInsensitive) == 0)
                return p;
    return nullptr;
}

bool sameCents(double a, double b) {
    return RoundCents(a) == RoundCents(b);
}

// The engine compares table names without regard to case: the name as the
// program writes it serves, without reading the stored definition each time.
QString physicalOf(const QString& table) {
    return table::quoted(table::physicalName(table));
}

// Entering a payment asks this for one partner each time: read through the
// number's index, only the columns needed, with no cursor opened and
// registered for it.
double openAmountOf(const Partners& partners, const std::shared_ptr<table::Database>& db, int nr) {
    QList<int> numbers{nr};
    if (partners.formerNumbersCount)
        numbers += FormerCustomerNrs(*db, nr);
    double total = 0;
    for (const DebtSource& source : partners.sources) {
        if (!db->exists(source.table))
            continue;
        table::StatementUse rows(
            db->connection().cached(u"SELECT %1 FROM %2 WHERE \"R_KundenNr\" COLLATE DE = ?"_s.arg(
                source.columns, physicalOf(source.table))));
        for (int number : std::as_const(numbers)) {
            rows->reset();
            rows->bindInt64(1, number);
            while (rows->step())
                total = RoundCents(total + source.owed(*rows));
        }
    }
    return total;
}

QHash<int, double> openAmountsOf(const Partners& partners,
                                 const std::shared_ptr<table::Database>& db) {
    QHash<int, double> amounts;
    const QHash<int, int> living =
        partners.formerNumbersCount ? LivingCustomerNrs(*db) : QHash<int, int>();
    for (const DebtSource& source : partners.sources) {
        if (!db->exists(source.table))
            continue;
        // The partner's number follows the columns the source reads.
        table::StatementUse rows(
            db->connection().cached(u"SELECT %1, \"R_KundenNr\" FROM %2 ORDER BY rowid"_s.arg(
                source.columns, physicalOf(source.table))));
        const int nrColumn = rows->columnCount() - 1;
        while (rows->step()) {
            const int printed = int(rows->int64(nrColumn));
            const int nr = living.value(printed, printed);
            amounts[nr] = RoundCents(amounts.value(nr) + source.owed(*rows));
        }
    }
    return amounts;
}

int recompute(const Partners& partners, const std::shared_ptr<table::Database>& db) {
    if (!db->exists(partners.table))
        return 0;
    const QHash<int, double> amounts = openAmountsOf(partners, db);
    // The partners whose stored amount is wrong, read first; then one prepared
    // statement writes them: a repair over every partner costs what the
    // changed rows cost, not a record lock each.
    QList<std::tuple<qint64, int, double>> wrong; // row, partner, amount
    {
        Table rows(db, partners.table);
        rows.open();
        for (rows.first(); !rows.eof() && !rows.isEmpty(); rows.next()) {
            const int nr = FieldInt(rows, u"K_Nr"_s);
            const double open = amounts.value(nr);
            if (!sameCents(rows.field(u"K_Rechoffen"_s).asFloatOr(0), open))
                wrong.append({rows.bookmark().rowId, nr, open});
        }
    }
    if (wrong.isEmpty())
        return 0;
    const QString update =
        u"UPDATE %1 SET \"K_Rechoffen\" = ? WHERE rowid = ?"_s.arg(physicalOf(partners.table));
    QStringList changed;
    table::Transaction tx(*db);
    for (const auto& [row, nr, open] : std::as_const(wrong)) {
        db->execSqlOn(partners.table, update, {open, row});
        changed << QString::number(nr);
    }
    tx.commit();
    WriteLog(
        u"%1 %2: offene Rechnungen neu berechnet"_s.arg(partners.logName, changed.join(u", "_s)));
    return int(changed.size());
}

} // namespace

bool ItemOpenAmountCounts(double open, bool settled) {
    return !settled || RoundCents(open) < 0;
}

double ItemOwed(double gross, double paid, bool settled) {
    const double open = RoundCents(gross - paid);
    return ItemOpenAmountCounts(open, settled) ? open : 0.0;
}

double OpenItemOwed(Table& item) {
    return ItemOwed(FieldFloat(item, u"R_Brutto"_s), FieldFloat(item, u"O_ZahlSumme"_s),
                    GetFieldBoolOrDefault(item.findField(u"O_Erledigt"_s), false));
}

double CustomerOpenAmount(int kundenNr) {
    return CustomerOpenAmount(table::aliases::database(u"LumoDB"_s), kundenNr);
}

double CustomerOpenAmount(const std::shared_ptr<table::Database>& db, int kundenNr) {
    return openAmountOf(customers(), db, kundenNr);
}

QHash<int, double> CustomerOpenAmounts(const std::shared_ptr<table::Database>& db) {
    return openAmountsOf(customers(), db);
}

bool CountsInPartnerOpenAmount(const QString& headTable) {
    return partnersOf(headTable) != nullptr;
}

void WritePartnerOpenAmount(const std::shared_ptr<table::Database>& db, const QString& headTable,
                            int partnerNr) {
    const Partners* partners = partnersOf(headTable);
    if (!partners || !db->exists(partners->table))
        return;
    if (partners->formerNumbersCount)
        partnerNr = LivingCustomerNr(*db, partnerNr);
    const QString physical = physicalOf(partners->table);
    qint64 row = 0;
    double stored = 0;
    {
        table::StatementUse s(db->connection().cached(
            u"SELECT rowid, \"K_Rechoffen\" FROM %1 WHERE \"K_Nr\" COLLATE DE = ? LIMIT 1"_s.arg(
                physical)));
        s->bindInt64(1, partnerNr);
        if (!s->step())
            return;
        row = s->int64(0);
        stored = s->real(1);
    }
    // Only this computed column is written, not the partner's record: a user
    // editing the partner meanwhile neither holds up the payment nor writes
    // the amount back, as his post stores only the fields he changed.
    const double open = openAmountOf(*partners, db, partnerNr);
    if (!sameCents(stored, open))
        db->execSqlOn(partners->table,
                      u"UPDATE %1 SET \"K_Rechoffen\" = ? WHERE rowid = ?"_s.arg(physical),
                      {open, row});
}

int RecomputeCustomerOpenAmounts(const std::shared_ptr<table::Database>& db) {
    return recompute(customers(), db);
}

int RecomputeSupplierOpenAmounts(const std::shared_ptr<table::Database>& db) {
    return recompute(suppliers(), db);
}
