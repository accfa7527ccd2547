#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace table {
class Table;
}

// The commands of the document lists (offers, orders, delivery notes, credit
// notes, purchase orders) on their marked heads (R_Selected). Each document
// is changed in a transaction of its own: one that fails stays as it was,
// keeps its mark and is not counted, and the others go on.

// The number of marked heads of the table in the database ("LumoDB").
int CountMarkedDocuments(const QString& databaseName, const QString& tableName);
// Writes the mark of the current head and posts it.
void WriteDocumentMark(table::Table& head, bool mark);
// The keys (R_ID) of the marked heads in the order the head object shows them.
QList<int> MarkedDocumentIds(table::Table& head);

// Whether the current head's recipient address is empty: its name lines,
// street, postcode and town (a purchase order's supplier address) hold
// nothing but blanks. A head without such an address block is never empty.
bool DocumentAddressIsEmpty(table::Table& head);
// The numbers (R_Nr) of the marked heads that `which` picks, in the order of
// the head object, which stays on its current record.
QStringList MarkedDocumentNumbers(table::Table& head,
                                  const std::function<bool(table::Table& head)>& which);
// Those whose address is empty.
QStringList MarkedDocumentsWithoutAddress(table::Table& head);
// Before documents without address are printed: "Beleg … hat keine
// Anschrift." (or the list of them) and "Trotzdem drucken?". True when there
// is none or the user agreed.
bool MayPrintWithoutAddress(const QStringList& numbers);

struct TMarkedRunOutcome {
    int done = 0;
    QStringList failed; // the numbers (R_Nr) of the documents left as they were
    QStringList reasons;
    // The user ended the run (a silent Abort of a print, such as a cancelled
    // file choice): the documents from there on were not printed.
    bool ended = false;
};

// Deletes every marked head with its lines (the head's delete rule takes
// them), each document in one transaction. The numbers are not given back.
// beforeDelete runs first in each document's transaction (purchase orders
// give back their quantities on order there).
TMarkedRunOutcome
DeleteMarkedDocuments(table::Table& head,
                      const std::function<void(table::Table&)>& beforeDelete = {});
// "Es wurden %d Datensätze gelöscht." and, when some stayed, the line
// "Nicht gelöscht: " with their numbers.
QString DeletedDocumentsText(const TMarkedRunOutcome& outcome);

// Prints every marked head through printOne(R_ID, R_PrintFormNo); after a
// print the head's R_Drucke is raised by one and its mark cleared in one
// transaction. Each document is held for this workstation while it prints
// (table::RecordHold). A document whose print or update fails, or one
// another workstation holds, is reported through failedOne with the reason
// (empty for a silent abort of the update; the run goes on) and stays
// marked with its counter unchanged.
// A print that ends silently (Abort) ends the run there without a report:
// that document and the ones after it stay as they were.
// Nothing is written while a document prints. beforeFirstPrint runs on a
// document not printed yet (R_Drucke 0) before it prints, in a transaction of
// its own, so that the paper shows what it stores (the delivery note's
// date); when it fails the document fails as above and is not printed.
TMarkedRunOutcome
PrintMarkedDocuments(table::Table& head,
                     const std::function<void(int id, int storedForm)>& printOne,
                     const std::function<void(const QString& reason)>& failedOne,
                     const std::function<void(table::Table&)>& beforeFirstPrint = {},
                     const std::function<void(table::Table&)>& afterPrinted = {});
// The report of one document a print run left: "Beim Drucken ist ein Fehler
// aufgetreten!" and the reason, when there is one.
void ShowPrintFailure(const QString& reason);
