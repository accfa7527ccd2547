#include "core/data/masterrules/openpurchases.h"

#include "core/data/dbhelpers.h"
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

CascadeStep supplierStep(const char* file, const char* field, const char* shownIn,
                         const QString& line) {
    CascadeStep s;
    s.file = QString::fromLatin1(file);
    s.field = QString::fromLatin1(field);
    s.action = CascadeAction::Replace;
    s.line = line;
    s.refresh = QString::fromLatin1(shownIn);
    s.accountField = QStringLiteral("R_FKontoNr");
    s.masterAccountField = QStringLiteral("K_Fibukonto");
    return s;
}

} // namespace

std::vector<CascadeStep> OpenPurchaseSteps(const QString& linePrefix) {
    CascadeStep orders = supplierStep("Bestkopf.DB", "R_LiefNr", "TabBestKopf",
                                      linePrefix + QStringLiteral(":Bestellungen"));
    orders.only = notReceived;
    return {orders, supplierStep("ERKopf.DB", "R_KundenNr", "TabERKopf",
                                 linePrefix + QStringLiteral(":Eingangsrechnungen"))};
}
