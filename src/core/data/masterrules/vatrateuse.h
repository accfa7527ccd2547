#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace table {
class Table;
}

// A stored document keeps the VAT rate its lines were computed with, and its
// head keeps the VAT per code taken at that rate. A row of the rate table
// whose code and validity cover such a document is what the document was
// priced with: deleting it would let a later recalculation or a booking
// export read another rate for the same paper. Such a row stays; its
// validity is ended instead, as for the rows delivered with the database.

// The documents of one kind that a row covers.
struct DocumentsOfKind {
    QString one, many; // "Rechnung", "Rechnungen"
    int count = 0;
    QStringList numbers; // the first few, in key order
};

// The stored documents (working database and archive) with a calculated line
// of the code whose VAT date (the print date, else the creation date, else
// today) lies within from..to; an invalid bound is open. Kinds without any
// are left out.
QList<DocumentsOfKind> DocumentsCoveredByVatRate(int code, QDate from, QDate to, QDate today);

// The refusal naming them; empty for none.
QString VatRateInUseText(const QList<DocumentsOfKind>& documents);

// The delete check of the rate table's current row: a delivered row, or a row
// that stored documents are priced with, is refused with a database error.
void CheckVatRateDelete(table::Table& rates);
