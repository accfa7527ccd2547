#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class TDataModule1;

namespace table {
class Table;
}

// The hand-over of booked invoices to the open items: each becomes an open
// item with its lines and a row of the booking journal, and leaves the
// invoice tables with its lines and its external-service rows. Its bookings
// stay as they are.

// Unmarks every invoice and marks the booked ones dated up to the limit
// (no date counts as today); their keys in the list's order, followed by
// those another workstation holds, left unmarked, which the hand-over
// refuses by name.
QList<int> MarkBookedInvoicesUpTo(TDataModule1& dm, const QDate& limit);

// The booked invoices dated after the limit (no date counts as today): how
// many, the latest date among them, and each one's number and date, by date
// and number.
struct TBookedAfterLimit {
    int count = 0;
    QDate latest;
    QList<std::pair<QString, QDate>> invoices;
};
TBookedAfterLimit BookedInvoicesAfter(const QDate& limit);
// Which printed invoices the hand-over leaves behind because they are dated
// after the limit: their count, then the first ten by number and date, five
// to a line, and how many more ("3 gedruckte Rechnungen sind nach dem
// 31.01.2027 datiert und wurden daher nicht übergeben:\rAR0008 (20.02.2027),
// …"); empty for none.
QString LeftBehindText(const QDate& limit, const TBookedAfterLimit& after);
// What the hand-over says when no booked invoice is dated up to the limit:
// that there are none, or which lie after the limit and which date takes
// them all in.
QString NoBookedInvoicesText(const QDate& limit, const TBookedAfterLimit& after);

// "&OP-Überg." after the limit date was chosen: marks as above and hands the
// marked invoices over, or tells that there are none up to the limit; either
// message names the printed invoices dated after it.
void TransferBookedInvoicesUpTo(TDataModule1& dm, const QDate& limit);

// The pop-up "OP-Übergabe" for the current invoice: refused while it is not
// booked, otherwise after the question it alone is marked and handed over.
void TransferCurrentInvoice(TDataModule1& dm);

// Hands the invoices with the keys over, after the question (No unmarks
// every invoice) and the backup offer. Each invoice goes in one transaction:
// the open item, its lines, the journal row and the deletion of the invoice
// with its lines and external services. An invoice whose number the journal
// holds already, or that fails in any step, stays as it was, is named and
// unmarked, and the next goes on. Returns the number handed over; the
// closing message counts them, followed by `leftBehind` when given.
int TransferInvoicesToOP(TDataModule1& dm, const QList<int>& ids, const QString& leftBehind = {});

// Appends the open-item head (OpKopf.DB, OERkopf.DB) of the invoice's current
// record: its stored fields by name under a new R_ID, all of the gross open,
// nothing paid, not settled, not marked; partnerNr: the partner it names
// where that is not the invoice's R_KundenNr. Returns the new R_ID.
int AppendOpenItemHead(table::Table& invoice, const QString& itemTable,
                       std::optional<int> partnerNr = std::nullopt);
