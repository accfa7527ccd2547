#pragma once

class QString;

struct TInvoiceRunHooks;
class TDataModule1;

namespace table {
class Table;
}

// The print steps of the invoice run. The list gives the print itself and
// the pause through the hooks; the print pause lasts F_Printwait seconds.

// The invoice's print form: R_PrintFormNo when that is an invoice form that
// still exists, else the first user form of invoices.
int InvoicePrintForm(table::Table& head);
// The layout file the invoice prints with; empty (the shipped layout) when
// the client has no invoice form at all, so that no missing "ORM00000.QFD"
// is looked for.
QString InvoiceLayoutFile(table::Table& head);

// What the run says of an invoice that asks for no copy at all.
QString ZeroCopiesText(const QString& invoiceNr);

// Prints every marked invoice as many times as its template (else its
// object) asks, counting each copy that went out in R_Drucke, with the
// pause after each copy. An invoice whose copies are all printed is
// unmarked and counted; one that asks for none stays marked, is not counted
// and is named in the closing message. "Druck abbrechen" ends the run and
// leaves the invoice whose copies were cut short marked; a print that did
// not complete ends it the same way, that copy not counted. Nothing happens
// without marked invoices.
void PrintMarkedInvoices(TDataModule1& dm, const TInvoiceRunHooks& hooks);

// "Druc&ken": books the marked invoices and, when the user went on, prints them.
void BookAndPrintMarkedInvoices(TDataModule1& dm, const TInvoiceRunHooks& hooks);

// "Testdr&uck": after the question, prints every marked invoice once with
// its number masked, unmarks it and pauses (no cancel); nothing is booked
// or counted in R_Drucke. A print that did not complete ends the run there.
void TestPrintMarkedInvoices(TDataModule1& dm, const TInvoiceRunHooks& hooks);
