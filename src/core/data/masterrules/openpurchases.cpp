#include "core/data/masterrules/openpurchases.h"

#include "core/data/dbhelpers.h"
#include "core/data/rulebuilders.h"
#include "platform/table/table.h"

namespace {

const QString kDb = QStringLiteral("LumoDB");

int intOf(table::Table& t, const char* field) {
    return GetFieldIntOrDefault(t.findField(QString::fromLatin1(field)), 0);
}

bool notSent(table::Table& head) {
    return intOf(head, "R_RgState") == 0;
}

bool undelivered(table::Table& line) {
    return GetFieldFloatOrDefault(line.findField(QStringLiteral("S_Menge")), 0) -
               GetFieldFloatOrDefault(line.findField(QStringLiteral("S_LieferMenge")), 0) >
           0;
}

// An order not yet sent, or one with a line whose quantity is not yet
// delivered in full.
bool notReceived(table::Table& head) {
    if (notSent(head))
        return true;
    const int id = intOf(head, "R_ID");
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
    auto lines = OpenTempTable(kDb, QStringLiteral("Bestsatz.DB"));
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (undelivered(*lines))
            withUndeliveredLine.insert(intOf(*lines, "S_Ref"));
    QSet<int> open;
    auto heads = OpenTempTable(kDb, QStringLiteral("Bestkopf.DB"));
    for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next())
        if (notSent(*heads) || withUndeliveredLine.contains(intOf(*heads, "R_ID")))
            open.insert(intOf(*heads, "R_ID"));
    return open;
}

QSet<int> OpenPurchaseLineIds() {
    const QSet<int> orders = OpenPurchaseOrderIds();
    QSet<int> ids;
    auto lines = OpenTempTable(kDb, QStringLiteral("Bestsatz.DB"));
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (orders.contains(intOf(*lines, "S_Ref")))
            ids.insert(intOf(*lines, "S_ID"));
    return ids;
}

std::vector<CascadeStep> OpenPurchaseSteps(const QString& linePrefix) {
    using namespace rulebuilders;
    const auto R = CascadeAction::Replace;
    CascadeStep orders = step("Bestkopf.DB", "R_LiefNr", R,
                              linePrefix + QStringLiteral(":Bestellungen"), "TabBestKopf");
    orders.only = notReceived;
    return {bookedTo(orders, "K_Fibukonto"),
            bookedTo(step("ERKopf.DB", "R_KundenNr", R,
                          linePrefix + QStringLiteral(":Eingangsrechnungen"), "TabERKopf"),
                     "K_Fibukonto")};
}
