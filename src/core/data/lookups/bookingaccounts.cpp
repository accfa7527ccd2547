/*
 * Finds the bookkeeping account of a journal row's partner. For a single row,
 * PartnerBookingAccount asks with one indexed statement; for runs, BookingAccounts fills two hash
 * caches lazily, one per partner kind. Customer lookups fall back through the map of numbers
 * customers have left, so an old number still reaches the customer's account. accountOr turns the
 * stored float account into an int, and a stored 0 or null becomes the partner's own number.
 */
#include "core/data/lookups/bookingaccounts.h"

#include "core/data/masterrules/customerrenumbers.h"
#include "core/values/rangeerrors.h"
#include "platform/table/database.h"
#include "platform/table/query.h"

#include <QVariant>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The stored account is a float field; a fraction or a value beyond the
// integers is no account number.
int accountOr(const QVariant& stored, int number) {
    // The value is rounded to the nearest integer, so 4711.0 gives 4711. A null account reads as 0
    // and so takes the partner number.
    const double value = stored.isNull() ? 0.0 : std::nearbyint(stored.toDouble());
    // The comparison is negated so that NaN also fails the range test and raises the overflow
    // error.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        RaiseOverflowError();
    return value == 0 ? number : int(value);
}

const QString kCustomers = u"SELECT K_Nr, K_FibuKonto FROM Kunden"_s;
const QString kSuppliers = u"SELECT K_Nr, K_Fibukonto FROM Liefrnt"_s;

} // namespace

bool IsIncomingBooking(int satzart) {
    return satzart == 1 || satzart == 3;
}

BookingAccounts::BookingAccounts(std::shared_ptr<table::Database> db) : m_db(std::move(db)) {}

const QHash<int, int>& BookingAccounts::accounts(bool suppliers) {
    // Each kind is read at most once per object; later calls only hash.
    std::optional<QHash<int, int>>& cache = suppliers ? m_suppliers : m_customers;
    if (!cache) {
        table::Query q(m_db, suppliers ? kSuppliers : kCustomers);
        q.open();
        cache.emplace();
        cache->reserve(q.recordCount());
        for (q.first(); !q.eof(); q.next()) {
            const int nr = q.value(0).toInt();
            cache->insert(nr, accountOr(q.value(1), nr));
        }
    }
    return *cache;
}

int BookingAccounts::customer(int kundenNr) {
    const QHash<int, int>& customers = accounts(false);
    if (const auto it = customers.constFind(kundenNr); it != customers.constEnd())
        return it.value();
    // The renumbering map is loaded only when a number is missing from the current customers.
    if (!m_livingCustomers)
        m_livingCustomers = LivingCustomerNrs(*m_db);
    const auto living = m_livingCustomers->constFind(kundenNr);
    // Example: if number 120 was left for 350, this returns 350's account. If 120 is not in the
    // map, or 350 has no account entry, the result is 0.
    return living == m_livingCustomers->constEnd() ? 0 : customers.value(living.value(), 0);
}

int BookingAccounts::supplier(int lieferantNr) {
    return accounts(true).value(lieferantNr, 0);
}

int BookingAccounts::of(int satzart, int partnerNr) {
    return IsIncomingBooking(satzart) ? supplier(partnerNr) : customer(partnerNr);
}

int BookingAccounts::bookedOn(int account, int satzart, int partnerNr) {
    return account > 0 ? account : of(satzart, partnerNr);
}

int PartnerBookingAccount(table::Database& db, int satzart, int partnerNr) {
    // Only customer numbers pass through the renumbering; a supplier number is queried as given.
    if (!IsIncomingBooking(satzart))
        partnerNr = LivingCustomerNr(db, partnerNr);
    // The number compared under its index's collation, so that the index
    // finds the partner: a run asks for every record it books.
    const QVariant found = db.selectValue(
        IsIncomingBooking(satzart)
            ? u"SELECT COALESCE(K_Fibukonto, 0) FROM Liefrnt WHERE K_Nr COLLATE DE = ?"_s
            : u"SELECT COALESCE(K_FibuKonto, 0) FROM Kunden WHERE K_Nr COLLATE DE = ?"_s,
        {partnerNr});
    // An invalid result means no row matched, which gives 0 rather than the partner number.
    return found.isValid() ? accountOr(found, partnerNr) : 0;
}
