#include "core/data/masterrules/customeropen.h"

#include "core/data/dbhelpers.h"
#include "core/messages/syslog.h"
#include "core/values/money.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QStringList>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

constexpr int kBookedBit = 1;

bool booked(Table& head) {
    return (FieldInt(head, u"R_Buchung"_s) & kBookedBit) != 0;
}

// What one row of a table adds to its partner's open amount.
struct DebtSource {
    QString table;
    std::function<double(Table&)> owed;
};

// The partners' table and the documents that count for them.
struct Partners {
    QString table;
    QString logName; // the log line's word for them
    QList<DebtSource> sources;
};

const Partners& customers() {
    static const Partners p{
        u"Kunden.DB"_s,
        u"Kunden"_s,
        {{u"OpKopf.DB"_s, [](Table& t) { return OpenItemOwed(t); }},
         {u"Rechkopf.DB"_s,
          [](Table& t) { return booked(t) ? RoundCents(FieldFloat(t, u"R_Brutto"_s)) : 0.0; }},
         {u"Gskopf.DB"_s,
          [](Table& t) { return booked(t) ? -RoundCents(FieldFloat(t, u"R_Brutto"_s)) : 0.0; }}}};
    return p;
}

const Partners& suppliers() {
    static const Partners p{u"Liefrnt.DB"_s,
                            u"Lieferanten"_s,
                            {{u"OERkopf.DB"_s, [](Table& t) { return OpenItemOwed(t); }}}};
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

double openAmountOf(const Partners& partners, const std::shared_ptr<table::Database>& db, int nr) {
    double total = 0;
    for (const DebtSource& source : partners.sources) {
        if (!db->exists(source.table))
            continue;
        Table rows(db, source.table);
        rows.setFilter(u"R_KundenNr="_s + QString::number(nr));
        rows.setFiltered(true);
        rows.open();
        for (rows.first(); !rows.eof() && !rows.isEmpty(); rows.next())
            total = RoundCents(total + source.owed(rows));
    }
    return total;
}

QHash<int, double> openAmountsOf(const Partners& partners,
                                 const std::shared_ptr<table::Database>& db) {
    QHash<int, double> amounts;
    for (const DebtSource& source : partners.sources) {
        if (!db->exists(source.table))
            continue;
        Table rows(db, source.table);
        rows.open();
        for (rows.first(); !rows.eof() && !rows.isEmpty(); rows.next()) {
            const int nr = FieldInt(rows, u"R_KundenNr"_s);
            amounts[nr] = RoundCents(amounts.value(nr) + source.owed(rows));
        }
    }
    return amounts;
}

// Writes K_Rechoffen of the partner table's current row when it differs;
// true when it did.
bool writeOpenAmount(Table& partner, double open) {
    if (sameCents(partner.field(u"K_Rechoffen"_s).asFloatOr(0), open))
        return false;
    CancelEditOnError(partner, [&] {
        partner.edit();
        partner.field(u"K_Rechoffen"_s).setValue(open);
        partner.post();
    });
    return true;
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
    const QString update = u"UPDATE %1 SET \"K_Rechoffen\" = ? WHERE rowid = ?"_s.arg(
        table::quoted(table::physicalName(db->tableDef(partners.table).name)));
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

double OpenItemOwed(Table& item) {
    const double open =
        RoundCents(FieldFloat(item, u"R_Brutto"_s) - FieldFloat(item, u"O_ZahlSumme"_s));
    return ItemOpenAmountCounts(open, GetFieldBoolOrDefault(item.findField(u"O_Erledigt"_s), false))
               ? open
               : 0.0;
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
    Table rows(db, partners->table);
    rows.setFilter(u"K_Nr="_s + QString::number(partnerNr));
    rows.setFiltered(true);
    rows.open();
    if (!rows.isEmpty())
        writeOpenAmount(rows, openAmountOf(*partners, db, partnerNr));
}

int RecomputeCustomerOpenAmounts(const std::shared_ptr<table::Database>& db) {
    return recompute(customers(), db);
}

int RecomputeSupplierOpenAmounts(const std::shared_ptr<table::Database>& db) {
    return recompute(suppliers(), db);
}
