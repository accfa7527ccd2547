/*
 * Derives an invoice's supply-date and delivery-note texts from DeliveryNoteRef lists.
 * DeliveryNotesOfInvoice collects the notes through both the invoice-number link and the billed
 * lines, drops repeats by number, and sorts by date, then number. The two text functions then turn
 * that list into strings.
 */
#include "printing/documents/supplydate.h"

#include "core/data/documentrules/deliverynotelinks.h"
#include "platform/table/table.h"

#include <QStringList>
#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

QString dateText(const QDate& date) {
    return date.toString(u"dd.MM.yyyy"_s);
}

// A note is keyed by its trimmed number, so a repeat sighting is skipped and the first date kept.
// The date is the print date, else the creation date, else an invalid date.
void take(table::Table& notes, std::vector<DeliveryNoteRef>& out) {
    const QString nr = notes.field(u"R_Nr"_s).asString().trimmed();
    if (std::ranges::any_of(out, [&nr](const DeliveryNoteRef& n) { return n.nr == nr; }))
        return;
    const table::Field& printed = notes.field(u"R_DatumDruck"_s);
    const table::Field& made = notes.field(u"R_DatumErstell"_s);
    out.push_back({nr, !printed.isNull() ? printed.value().toDate()
                       : !made.isNull()  ? made.value().toDate()
                                         : QDate()});
}

} // namespace

// Undated notes are ignored. With none left, the invoice date stands in, or the text is empty.
// Notes on one day give that date; on several days they give "first bis last".
QString SupplyDateText(const std::vector<DeliveryNoteRef>& notes, const QDate& invoiceDate) {
    QDate first, last;
    for (const DeliveryNoteRef& n : notes) {
        if (!n.date.isValid())
            continue;
        if (!first.isValid() || n.date < first)
            first = n.date;
        if (!last.isValid() || n.date > last)
            last = n.date;
    }
    if (!first.isValid())
        return invoiceDate.isValid() ? dateText(invoiceDate) : QString();
    return first == last ? dateText(first) : dateText(first) + u" bis "_s + dateText(last);
}

QString DeliveryNotesText(const std::vector<DeliveryNoteRef>& notes) {
    QStringList parts;
    for (const DeliveryNoteRef& n : notes)
        parts.append(n.date.isValid() ? n.nr + u" vom "_s + dateText(n.date) : n.nr);
    if (parts.isEmpty())
        return {};
    // One part takes the singular heading, two or more the plural.
    return (parts.size() == 1 ? u"Lieferschein "_s : u"Lieferscheine "_s) + parts.join(u", "_s);
}

std::vector<DeliveryNoteRef> DeliveryNotesOfInvoice(const QString& alias, int objektNr,
                                                    const QString& invoiceNr,
                                                    const QString& lineTable, int invoiceId) {
    std::vector<DeliveryNoteRef> notes;
    const auto add = [&notes](table::Table& note) { take(note, notes); };
    const QString client = u"LumoDB"_s;
    QStringList noteAliases{client};
    // The names are compared case-insensitively, so LumoDB is never searched twice.
    if (alias.compare(client, Qt::CaseInsensitive) != 0)
        noteAliases.append(alias);
    for (const QString& noteAlias : noteAliases) {
        // Both links run for each alias; notes found by both collapse through take.
        ForEachDeliveryNoteOfInvoice(noteAlias, objektNr, invoiceNr, add);
        ForEachDeliveryNoteBilledByLines(noteAlias, objektNr, alias, lineTable, invoiceId, add);
    }
    std::ranges::stable_sort(notes, [](const DeliveryNoteRef& a, const DeliveryNoteRef& b) {
        return std::tie(a.date, a.nr) < std::tie(b.date, b.nr);
    });
    return notes;
}
