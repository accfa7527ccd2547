#pragma once

#include <QString>
#include <QStringList>

class QDate;

namespace table {
class Table;
}

// The steps of the incoming-invoice editor that need no window: the new
// head, the supplier, the refusals of the line's article, object and cost
// type, and the take-over of a purchase order's open quantities. Lines are
// written through the data module's incoming-invoice line object, whose rules
// book each posted line (costs, stock, delivery against the order).

inline const QString ErArticleNotOfObjectText =
    QStringLiteral("Der eingegebene Artikel ist diesem Objekt nicht zugeordnet!");
inline const QString ErOverheadNoObjectText =
    QStringLiteral("Sie haben die Position als Gemeinkosten deklariert und\r"
                   "können ihr daher kein Objekt zuordnen!");
inline const QString ErObjectNoOverheadText =
    QStringLiteral("Sie haben der Position bereits ein Objekt zugeordnet und\r"
                   "können es daher nicht mehr als Gemeinkosten deklarieren!");
inline const QString ErKostartOnlyServicesText =
    QStringLiteral("Die Kostenart kann nur für Fremdleistungen eingegeben werden!");

// Appends a new incoming invoice with its final number drawn now (year and
// month of today), today's dates, no supplier and zero sums, and posts it.
// One transaction: when it fails there is no head and the counter is as it
// was.
void AppendIncomingInvoiceHead(table::Table& head, int printForm, const QDate& today);

// The supplier with that number goes into the head: number, search name,
// accounting number and, when the supplier has a known payment term, the
// term; posted. False (nothing changed) when there is no such supplier.
bool AssignIncomingInvoiceSupplier(table::Table& head, int lieferantNr);

// The current line (put into edit state, not posted) takes the article of
// that number kept by the line's object (the central article for a line
// without object): the number and the article's id; the article data follow
// through the line rules. False, the line untouched, when the object does
// not keep the article.
bool SetIncomingLineArticle(table::Table& lines, const QString& artNo);

// The current line goes to the object with that id (not posted); a line
// with an article takes the object's own row of it. The refusal text when
// that is not allowed (an overhead line, an article the object does not
// keep), else empty and the line changed.
QString SetIncomingLineObjekt(table::Table& lines, int objektId);

// The current line takes the cost type (not posted). The refusal text when
// it is an overhead type and the line has an object, else empty.
QString SetIncomingLineKostart(table::Table& lines, int kostart);

// "Objektzuordnung aufheben" / "Kostenart aufheben": the line loses its
// object or its cost type, and its external service; posted.
void ClearIncomingLineObjekt(table::Table& lines);
void ClearIncomingLineKostart(table::Table& lines);

// "Bestellung (F6)": appends a line of the incoming invoice for every open
// quantity of the purchase order bestKopfId, per stock row where the order
// line has them, else per order line; each line is posted and so booked as
// delivered. An invoice without a cost account takes the order's. The sums
// are recalculated. All of it is one transaction: when one line fails
// nothing of the take-over stays (DbError with the reason). The number of
// lines added; -1 when the order is not there (nothing changed).
// A cost line whose order line names a cost type that does not exist
// (deleted since the order was printed) comes over without one, to be chosen
// in the invoice: neither the number nor a booking on it goes on. Such lines
// are added to withoutCostType as their short text and the number.
int TakeOverPurchaseOrder(table::Table& head, table::Table& lines, int bestKopfId,
                          QStringList* withoutCostType = nullptr);
// The note naming those lines: "Diese Positionen der Bestellung nennen …".
QString TakenOverWithoutCostTypeText(const QStringList& withoutCostType);
