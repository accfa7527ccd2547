/*
 * Decides which of a supplier's purchase papers are still open and builds the renumber steps for
 * them. An order head counts as open while R_RgState is 0 or any line still has more ordered than
 * delivered. notReceived tests one head by reading only its lines through the S_IRef index.
 * OpenPurchaseOrderIds reads all lines once, then all heads. OpenPurchaseLineIds builds on that
 * set. Every read goes through temporary tables of the LumoDB database.
 */
#include "core/data/masterrules/openpurchases.h"

#include "core/data/dbhelpers.h"
#include "core/data/rulebuilders.h"
#include "platform/table/table.h"

namespace {

const QString kDb = QStringLiteral("LumoDB");

bool notSent(table::Table& head) {
    // 0 is "not sent"; any other state counts as sent.
    return FieldInt(head, QStringLiteral("R_RgState")) == 0;
}

bool undelivered(table::Table& line) {
    // Ordered 5 and delivered 3 leaves 2, so the line is open; ordered 5 and delivered 6 gives −1,
    // so it is not.
    return FieldFloat(line, QStringLiteral("S_Menge")) -
               FieldFloat(line, QStringLiteral("S_LieferMenge")) >
           0;
}

// An order not yet sent, or one with a line whose quantity is not yet
// delivered in full.
bool notReceived(table::Table& head) {
    if (notSent(head))
        return true;
    const int id = FieldInt(head, QStringLiteral("R_ID"));
    // The range id..id limits the lines to those of this one order; the first undelivered line
    // ends the search.
    auto lines = OpenTempTable(kDb, QStringLiteral("Bestsatz.DB"), QStringLiteral("S_IRef"));
    lines->setRange({id}, {id});
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (undelivered(*lines))
            return true;
    return false;
}

} // namespace

QSet<int> OpenPurchaseOrderIds() {
    QSet<int> withUndeliveredLine;
    // First pass: the S_Ref of every line with an undelivered quantity, so the heads can then be
    // tested without reading lines per head.
    auto lines = OpenTempTable(kDb, QStringLiteral("Bestsatz.DB"));
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (undelivered(*lines))
            withUndeliveredLine.insert(FieldInt(*lines, QStringLiteral("S_Ref")));
    QSet<int> open;
    auto heads = OpenTempTable(kDb, QStringLiteral("Bestkopf.DB"));
    for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next())
        if (notSent(*heads) ||
            withUndeliveredLine.contains(FieldInt(*heads, QStringLiteral("R_ID"))))
            open.insert(FieldInt(*heads, QStringLiteral("R_ID")));
    return open;
}

QSet<int> OpenPurchaseLineIds() {
    // Reads every line a second time, after the two passes of OpenPurchaseOrderIds.
    const QSet<int> orders = OpenPurchaseOrderIds();
    QSet<int> ids;
    auto lines = OpenTempTable(kDb, QStringLiteral("Bestsatz.DB"));
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (orders.contains(FieldInt(*lines, QStringLiteral("S_Ref"))))
            ids.insert(FieldInt(*lines, QStringLiteral("S_ID")));
    return ids;
}

std::vector<CascadeStep> OpenPurchaseSteps(const QString& linePrefix) {
    using namespace rulebuilders;
    const auto R = CascadeAction::Replace;
    // The orders' R_LiefNr is replaced, but only on heads notReceived passes, so received orders
    // keep the printed number.
    CascadeStep orders = step("Bestkopf.DB", "R_LiefNr", R,
                              linePrefix + QStringLiteral(":Bestellungen"), "TabBestKopf");
    orders.only = notReceived;
    // The incoming invoices' step gets no `only` here. Both steps go through bookedTo with
    // K_Fibukonto.
    return {bookedTo(orders, "K_Fibukonto"),
            bookedTo(step("ERKopf.DB", "R_KundenNr", R,
                          linePrefix + QStringLiteral(":Eingangsrechnungen"), "TabERKopf"),
                     "K_Fibukonto")};
}
