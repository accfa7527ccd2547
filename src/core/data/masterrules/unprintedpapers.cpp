/*
 * Decides which document heads (offers, orders, delivery notes, invoices and credit notes) still
 * count as unprinted, and turns those tests into cascade steps, kept-row kinds and key sets.
 * Offers and orders are unprinted while R_Drucke is 0. Invoices and credit notes must also not be
 * booked in R_Buchung. A delivery note goes by its own prints until it is billed, and from then on
 * by the state of its invoice in Rechkopf.DB. The steps look that invoice up with a full scan for
 * each note, while UnprintedPaperIds reads every invoice into a hash before it walks a head table,
 * so the renumber, the delete and the key listing all share the same row tests.
 */
#include "core/data/masterrules/unprintedpapers.h"

#include "core/data/dbhelpers.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/data/rulebuilders.h"
#include "platform/table/table.h"

#include <QHash>
#include <functional>
#include <utility>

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
// number right before its first print; one booked again around its editor
// stays a booked paper meanwhile.
bool unbookedInvoice(table::Table& head) {
    return !PaperWasBooked(intOf(head, "R_Buchung")) && neverPrinted(head);
}

QString invoiceNrOf(table::Table& head, const char* field) {
    return GetFieldStrOrDefault(head.findField(QString::fromLatin1(field)), QString()).trimmed();
}

// Whether the invoice numbered invoiceNr of the object is in the invoice
// table and not booked; one that has left it is booked.
using InvoiceUnbooked = std::function<bool(int objektNr, const QString& invoiceNr)>;

// Scans the whole invoice table on each call and answers from the first row whose object and
// trimmed number match. No match gives false, so an invoice that has left the table counts as
// booked.
bool invoiceUnbooked(int objektNr, const QString& invoiceNr) {
    auto invoices = OpenTempTable(kDb, QStringLiteral("Rechkopf.DB"));
    for (invoices->first(); !invoices->eof() && !invoices->isEmpty(); invoices->next())
        if (intOf(*invoices, "R_ObjektNr") == objektNr &&
            invoiceNrOf(*invoices, "R_Nr") == invoiceNr)
            return unbookedInvoice(*invoices);
    return false;
}

// The same, every invoice read at once: for the notes of a whole table.
InvoiceUnbooked invoicesReadOnce() {
    // Keyed by object and trimmed invoice number. Only the first row of a key is stored, which
    // gives the same answer as the first match in invoiceUnbooked.
    QHash<std::pair<int, QString>, bool> unbooked;
    auto invoices = OpenTempTable(kDb, QStringLiteral("Rechkopf.DB"));
    for (invoices->first(); !invoices->eof() && !invoices->isEmpty(); invoices->next()) {
        const std::pair<int, QString> id{intOf(*invoices, "R_ObjektNr"),
                                         invoiceNrOf(*invoices, "R_Nr")};
        if (!unbooked.contains(id))
            unbooked.insert(id, unbookedInvoice(*invoices));
    }
    // The hash is captured by value, so the returned test still works after the temporary invoice
    // table is gone.
    return [unbooked](int objektNr, const QString& invoiceNr) {
        return unbooked.value({objektNr, invoiceNr}, false);
    };
}

bool deliveryNoteUnprinted(table::Table& note, const InvoiceUnbooked& unbooked) {
    const QString invoiceNr = invoiceNrOf(note, "R_RechNr");
    // A note with R_Buchung 0 and no invoice number goes by its own prints. One with R_Buchung set
    // but no invoice number counts as printed. A billed note is unprinted only while its invoice,
    // found by the note's R_ObjektNr and R_RechNr, is unbooked.
    if (intOf(note, "R_Buchung") == 0 && invoiceNr.isEmpty())
        return neverPrinted(note);
    return !invoiceNr.isEmpty() && unbooked(intOf(note, "R_ObjektNr"), invoiceNr);
}

bool unprintedDeliveryNote(table::Table& note) {
    return deliveryNoteUnprinted(note, invoiceUnbooked);
}

bool isFile(const QString& file, const char* name) {
    return file.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0;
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
    // With the prefix "Objekt" the invoices' line reads "Objekt:Rechnungen"; an empty prefix gives
    // empty lines for every step.
    const auto line = [&linePrefix](const char* what) {
        return linePrefix.isEmpty() ? QString() : linePrefix + QString::fromUtf8(what);
    };
    const char* f = numberField;
    // The delivery notes come first because their test finds the invoice by the note's R_ObjektNr.
    // With numberField R_ObjektNr, that number must still match the invoice's when the test runs,
    // that is, before the invoices' step acts on it.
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
        // Each head table gives two kinds: its unprinted rows, and its printed rows by the negated
        // test. Every row of the table therefore falls under exactly one of the two.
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

QSet<int> UnprintedPaperIds(const QString& headFile) {
    // Head tables other than delivery notes, invoices and credit notes (offers and orders among
    // them) go by R_Drucke alone. File names are compared ignoring case.
    RowTest unprinted = neverPrinted;
    if (isFile(headFile, "LSkopf.DB"))
        unprinted = [unbooked = invoicesReadOnce()](table::Table& note) {
            return deliveryNoteUnprinted(note, unbooked);
        };
    else if (isFile(headFile, "Rechkopf.DB") || isFile(headFile, "GSkopf.DB"))
        unprinted = unbookedInvoice;
    QSet<int> ids;
    auto heads = OpenTempTable(kDb, headFile);
    for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next())
        if (unprinted(*heads))
            ids.insert(intOf(*heads, "R_ID"));
    return ids;
}
