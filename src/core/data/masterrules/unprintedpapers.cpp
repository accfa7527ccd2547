#include "core/data/masterrules/unprintedpapers.h"

#include "core/data/dbhelpers.h"
#include "core/data/rulebuilders.h"
#include "platform/table/table.h"

namespace {

const QString kDb = QStringLiteral("LumoDB");

int intOf(table::Table& t, const char* field) {
    return GetFieldIntOrDefault(t.findField(QString::fromLatin1(field)), 0);
}

// Offers, orders and delivery notes count their prints in R_Drucke.
bool neverPrinted(table::Table& head) {
    return intOf(head, "R_Drucke") == 0;
}

// An invoice or credit note is booked (bit 1 of R_Buchung) with its final
// number right before its first print.
bool unbookedInvoice(table::Table& head) {
    return (intOf(head, "R_Buchung") & 1) == 0 && neverPrinted(head);
}

// Whether the invoice numbered invoiceNr of the object is in the invoice
// table and not booked; one that has left it is booked.
bool invoiceUnbooked(int objektNr, const QString& invoiceNr) {
    auto invoices = OpenTempTable(kDb, QStringLiteral("Rechkopf.DB"));
    for (invoices->first(); !invoices->eof() && !invoices->isEmpty(); invoices->next())
        if (intOf(*invoices, "R_ObjektNr") == objektNr &&
            GetFieldStrOrDefault(invoices->findField(QStringLiteral("R_Nr")), QString())
                    .trimmed() == invoiceNr)
            return unbookedInvoice(*invoices);
    return false;
}

bool unprintedDeliveryNote(table::Table& note) {
    const QString invoiceNr =
        GetFieldStrOrDefault(note.findField(QStringLiteral("R_RechNr")), QString()).trimmed();
    if (intOf(note, "R_Buchung") == 0 && invoiceNr.isEmpty())
        return neverPrinted(note);
    return !invoiceNr.isEmpty() && invoiceUnbooked(intOf(note, "R_ObjektNr"), invoiceNr);
}

CascadeStep paperStep(const char* file, const char* field, const char* shownIn,
                      CascadeAction action, const QString& line,
                      std::function<bool(table::Table&)> only) {
    CascadeStep s = rulebuilders::step(file, field, action, line, shownIn);
    s.only = std::move(only);
    return s;
}

} // namespace

std::vector<CascadeStep> UnprintedPaperSteps(const char* numberField, CascadeAction action,
                                             const QString& linePrefix) {
    const auto line = [&linePrefix](const char* what) {
        return linePrefix.isEmpty() ? QString() : linePrefix + QString::fromUtf8(what);
    };
    const char* f = numberField;
    return {
        paperStep("LSkopf.DB", f, "TabLSKopf", action, line(":Lieferscheine"),
                  unprintedDeliveryNote),
        paperStep("Rechkopf.DB", f, "TabRechKopf", action, line(":Rechnungen"), unbookedInvoice),
        paperStep("GSkopf.DB", f, "TabGsKopf", action, line(":Gutschriften"), unbookedInvoice),
        paperStep("Angkopf.DB", f, "TabAngKopf", action, line(":Angebote"), neverPrinted),
        paperStep("Auftkopf.DB", f, "TabAuftKopf", action, line(":Aufträge"), neverPrinted),
    };
}

std::vector<KeptRows> ObjectPaperKinds() {
    std::vector<KeptRows> kinds;
    for (const CascadeStep& unprinted :
         UnprintedPaperSteps("R_ObjektNr", CascadeAction::Replace, {})) {
        KeptRows k{unprinted.file,
                   unprinted.field,
                   QStringLiteral("ungedruckter Beleg"),
                   QStringLiteral("ungedruckte Belege"),
                   {},
                   {},
                   {},
                   unprinted.only};
        kinds.push_back(k);
        k.one = QStringLiteral("gedruckter Beleg");
        k.many = QStringLiteral("gedruckte Belege");
        k.only = [only = unprinted.only](table::Table& row) { return !only(row); };
        kinds.push_back(k);
    }
    return kinds;
}
