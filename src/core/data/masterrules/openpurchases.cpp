#include "core/data/masterrules/openpurchases.h"

#include "core/data/dbhelpers.h"
#include "core/data/rulebuilders.h"
#include "platform/table/table.h"

namespace {

const QString kDb = QStringLiteral("LumoDB");

// An order not yet sent, or one with a line whose quantity is not yet
// delivered in full.
bool notReceived(table::Table& head) {
    if (GetFieldIntOrDefault(head.findField(QStringLiteral("R_RgState")), 0) == 0)
        return true;
    const int id = GetFieldIntOrDefault(head.findField(QStringLiteral("R_ID")), 0);
    auto lines = OpenTempTable(kDb, QStringLiteral("Bestsatz.DB"), QStringLiteral("S_IRef"));
    lines->setRange({id}, {id});
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (GetFieldFloatOrDefault(lines->findField(QStringLiteral("S_Menge")), 0) -
                GetFieldFloatOrDefault(lines->findField(QStringLiteral("S_LieferMenge")), 0) >
            0)
            return true;
    return false;
}

} // namespace

bool PurchaseOrderOpen(int headId) {
    auto heads = OpenTempTable(kDb, QStringLiteral("Bestkopf.DB"));
    return heads->locate({QStringLiteral("R_ID")}, {headId}) && notReceived(*heads);
}

bool PurchaseLineOfOpenOrder(int lineId) {
    auto lines = OpenTempTable(kDb, QStringLiteral("Bestsatz.DB"));
    return lines->locate({QStringLiteral("S_ID")}, {lineId}) &&
           PurchaseOrderOpen(GetFieldIntOrDefault(lines->findField(QStringLiteral("S_Ref")), 0));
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
