#pragma once

#include <QHash>
#include <memory>
#include <optional>

namespace table {
class Database;
}

// The bookkeeping account of a booking's partner, as an invoice typed by hand
// takes it: the customer's K_FibuKonto, or the customer's number when that is
// 0; for incoming invoices (record kinds 1 and 3) the supplier's K_Fibukonto
// likewise. A number a customer has left since names him (customerrenumbers.h).
// 0 when no customer or supplier has the number.

// Whether a journal record kind is an incoming invoice, booked against a
// supplier.
bool IsIncomingBooking(int satzart);

// The accounts of all customers and suppliers, each kind read in one
// statement on first use: for runs that look up an account per row.
class BookingAccounts {
public:
    explicit BookingAccounts(std::shared_ptr<table::Database> db);

    int customer(int kundenNr);
    int supplier(int lieferantNr);
    // The partner's account of a journal row of this record kind.
    int of(int satzart, int partnerNr);
    // The account a journal row books on: the one it was booked on, and only
    // where it was booked on none its partner's now.
    int bookedOn(int account, int satzart, int partnerNr);

private:
    const QHash<int, int>& accounts(bool suppliers);

    std::shared_ptr<table::Database> m_db;
    std::optional<QHash<int, int>> m_customers;
    std::optional<QHash<int, int>> m_suppliers;
    std::optional<QHash<int, int>> m_livingCustomers; // a number left -> the customer's now
};

// The partner's account of one row of this record kind (0 for an invoice to
// a customer), read with one statement.
int PartnerBookingAccount(table::Database& db, int satzart, int partnerNr);
