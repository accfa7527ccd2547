#pragma once

#include "core/data/worktables/worktable.h"
#include "datasafety/accounting/missingaccount.h"
#include "platform/table/tabledef.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

// The work table of the invoice exports to the KHK and Lexware bookkeeping:
// one row per booking of the journal handed over, numbered in X_ID (its
// unique primary index). X_ fields carry the journal's own values, Y_ fields
// the amounts signed for the bookkeeping (credit notes and incoming invoices
// negative), X_Split and X_StKz the VAT codes in use, X_SkontoProzInt the
// discount rates in hundredths.
table::TableDef InvoiceExportTableDef();

// A booking taken whose account could not be found: its X_KontoNr is 0
// until the user gives one.
struct BookingWithoutAccount {
    int id = 0;      // X_ID
    int satzart = 0; // X_Bkz
    QString name;    // as the question and the message name it ("AR AR0006")
};

struct InvoiceExportTable {
    // Held while the export runs, dropped with it; empty when no booking was
    // taken or the table could not be created.
    std::unique_ptr<WorkTable> table;
    // The bookings taken; -1 when the work table could not be created.
    int count = 0;
    // In X_ID order.
    QList<BookingWithoutAccount> withoutAccount;
};

// Fills a new work table from the journal rows not yet exported whose print
// date lies in [from, to] (a row without a print date belongs to every
// period); the journal's R_Selected marks exactly those rows afterwards. A
// row booked to no account (R_FKontoNr 0) takes its partner's
// (BookingAccounts), as DATEV does; where that is none either, it is listed
// in withoutAccount. The
// marks and the rows are written in one transaction, committed before this
// returns; a row's mark is written only where it changes.
InvoiceExportTable BuildInvoiceExportTable(const QString& databaseName, const QDate& from,
                                           const QDate& to,
                                           const WorkTable::NameProposer& proposeName = {});

// Asks for the account of every booking without one, in X_ID order, and
// writes the answers into the work table (one transaction, after the last
// answer). False when one is not given: the error box names that booking
// and says that nothing was handed over; the work table stays as it was.
bool AskMissingAccounts(const QString& databaseName, const InvoiceExportTable& work,
                        const AccountQuestion& ask);

// Asks "Sollen die übergebenen Rechnungen als exportiert markiert werden?",
// then clears the marks of the bookings handed over and, on "Ja", marks them
// exported under `exportName` (ClearJournalSelection): one transaction,
// opened after the answer.
void MarkExportedInvoices(const QString& databaseName, const QString& exportName);
