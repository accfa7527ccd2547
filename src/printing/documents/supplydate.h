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

// The delivery notes of the object the invoice bills: those that name its
// number (a note is linked to its invoice by number alone, as the invoice's
// key is given again once it is handed over) and those its own lines
// (lineTable, S_Ref = invoiceId) bill, so that a note billed in part by
// several invoices stands on each of them. Read from the delivery notes of
// the client and, for an invoice of another database (the archive), of that
// one too; by date, then number, each once.
std::vector<DeliveryNoteRef> DeliveryNotesOfInvoice(const QString& alias, int objektNr,
                                                    const QString& invoiceNr,
                                                    const QString& lineTable, int invoiceId);
