#include "core/data/masterrules/customeropen.h"

#include "core/data/dbhelpers.h"
#include "core/messages/syslog.h"
#include "core/values/money.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

const QString kItems = u"OpKopf.DB"_s;
const QString kInvoices = u"Rechkopf.DB"_s;
const QString kCreditNotes = u"Gskopf.DB"_s;
const QString kCustomers = u"Kunden.DB"_s;
constexpr int kBookedBit = 1;

bool booked(Table& head) {
    return (FieldInt(head, u"R_Buchung"_s) & kBookedBit) != 0;
}

// What one row of a table adds to its customer's debt.
struct DebtSource {
    QString table;
    std::function<double(Table&)> owed;
};

const QList<DebtSource>& debtSources() {
    static const QList<DebtSource> sources{
        {kItems, [](Table& t) { return OpenItemOwed(t); }},
        {kInvoices,
         [](Table& t) { return booked(t) ? RoundCents(FieldFloat(t, u"R_Brutto"_s)) : 0.0; }},
        {kCreditNotes,
         [](Table& t) { return booked(t) ? -RoundCents(FieldFloat(t, u"R_Brutto"_s)) : 0.0; }},
    };
    return sources;
}

bool sameCents(double a, double b) {
    return RoundCents(a) == RoundCents(b);
}

} // namespace

double OpenItemOwed(Table& item) {
    if (GetFieldBoolOrDefault(item.findField(u"O_Erledigt"_s), false))
        return 0;
    return RoundCents(FieldFloat(item, u"R_Brutto"_s) - FieldFloat(item, u"O_ZahlSumme"_s));
}

double CustomerOpenAmount(int kundenNr) {
    double total = 0;
    for (const DebtSource& source : debtSources()) {
        auto rows = OpenTempTableWhere(u"LumoDB"_s, source.table,
                                       u"R_KundenNr="_s + QString::number(kundenNr));
        for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
            total = RoundCents(total + source.owed(*rows));
    }
    return total;
}

QHash<int, double> CustomerOpenAmounts(const std::shared_ptr<table::Database>& db) {
    QHash<int, double> amounts;
    for (const DebtSource& source : debtSources()) {
        if (!db->exists(source.table))
            continue;
        Table rows(db, source.table);
        rows.open();
        for (rows.first(); !rows.eof() && !rows.isEmpty(); rows.next()) {
            const int kunde = FieldInt(rows, u"R_KundenNr"_s);
            amounts[kunde] = RoundCents(amounts.value(kunde) + source.owed(rows));
        }
    }
    return amounts;
}

bool CountsInCustomerOpenAmount(const QString& headTable) {
    for (const DebtSource& source : debtSources())
        if (source.table.compare(headTable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int RecomputeCustomerOpenAmounts(const std::shared_ptr<table::Database>& db,
                                 const std::optional<QSet<int>>& only) {
    if (!db->exists(kCustomers))
        return 0;
    const QHash<int, double> amounts = CustomerOpenAmounts(db);
    QStringList changed;
    {
        table::Transaction tx(*db);
        Table customers(db, kCustomers);
        customers.open();
        for (customers.first(); !customers.eof() && !customers.isEmpty(); customers.next()) {
            const int kunde = FieldInt(customers, u"K_Nr"_s);
            if (only && !only->contains(kunde))
                continue;
            const double open = amounts.value(kunde);
            if (sameCents(customers.field(u"K_Rechoffen"_s).asFloatOr(0), open))
                continue;
            CancelEditOnError(customers, [&] {
                customers.edit();
                customers.field(u"K_Rechoffen"_s).setValue(open);
                customers.post();
            });
            changed << QString::number(kunde);
        }
        tx.commit();
    }
    if (!changed.isEmpty())
        WriteLog(u"Kunden %1: offene Rechnungen neu berechnet"_s.arg(changed.join(u", "_s)));
    return int(changed.size());
}
