#pragma once

// What an invoice says about when it was supplied where it names no period:
// the date of supply and the delivery notes it bills.

#include <QDate>
#include <QString>
#include <vector>

struct DeliveryNoteRef {
    QString nr;
    QDate date;
};

// "05.01.2027", or "05.01.2027 bis 12.01.2027" for delivery notes of several
// days; the invoice date where the invoice bills no delivery note; empty
// without any date.
QString SupplyDateText(const std::vector<DeliveryNoteRef>& notes, const QDate& invoiceDate);

// "Lieferschein LS0001 vom 05.01.2027", for several "Lieferscheine LS0001 vom
// 05.01.2027, LS0002 vom 12.01.2027"; empty without any.
QString DeliveryNotesText(const std::vector<DeliveryNoteRef>& notes);

// The delivery notes of the object that the invoice billed: those that name
// its number, and, while it is still in the invoice tables (invoiceId not 0),
// those booked to its key. Read from the delivery notes of the client and,
// for an invoice of another database (the archive), of that one too; by date,
// then number, each once.
std::vector<DeliveryNoteRef> DeliveryNotesOfInvoice(const QString& alias, int objektNr,
                                                    const QString& invoiceNr, int invoiceId);
