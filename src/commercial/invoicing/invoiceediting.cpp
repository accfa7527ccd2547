/*
 * Serves the invoice editor: it appends a manual head with its fields reset, decides whether the
 * object and the customer may change, tests the booked bit, changes the invoice date with the
 * fields that follow from it, and copies another document's lines into an invoice.
 * AppendManualDocumentHead is shared by document kinds: each passes its own fields through own.
 * These are set after the common defaults and so override them.
 */
#include "commercial/invoicing/invoiceediting.h"

#include "commercial/documents/documentediting.h"
#include "commercial/documents/linecopies.h"
#include "commercial/documents/linerules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/docnumbers.h"
#include "platform/errors.h"
#include "platform/table/table.h"

using table::Table;

// The defaults and the caller's fields are written in one edit and one post. own is called with
// the head as filled so far, so it can read values the new row already has.
void AppendManualDocumentHead(
    Table& head, int printFormNo, const QDate& today,
    const std::function<std::vector<std::pair<QString, QVariant>>(Table&)>& own) {
    head.append();
    CancelEditOnError(head, [&] {
        SetFieldsIfPresent(head, {
                                     {QStringLiteral("R_Creator"), 1},
                                     {QStringLiteral("R_PlanDatum"), today},
                                     {QStringLiteral("R_DatumErstell"), today},
                                     {QStringLiteral("R_DatumDruck"), today},
                                     {QStringLiteral("R_Intervall"), 0},
                                     {QStringLiteral("R_Jahr"), today.year()},
                                     {QStringLiteral("R_Monat"), today.month()},
                                     {QStringLiteral("R_Drucke"), 0},
                                     {QStringLiteral("R_PrintFormNo"), printFormNo},
                                     {QStringLiteral("R_ObjektNr"), 0},
                                     {QStringLiteral("R_FormNr"), 0},
                                     {QStringLiteral("R_KundenNr"), 0},
                                     {QStringLiteral("R_Anzpos"), 0},
                                     {QStringLiteral("R_Buchung"), 0},
                                     {QStringLiteral("R_KFID"), 0},
                                     {QStringLiteral("R_ZahlBedID"), 0},
                                     {QStringLiteral("R_ZahlBedTage"), 0},
                                     {QStringLiteral("R_ZahlBedTage2"), 0},
                                     {QStringLiteral("R_ZahlBedNettoTage"), 0},
                                     {QStringLiteral("R_FKontoNr"), 0},
                                     {QStringLiteral("R_Netto"), 0.0},
                                     {QStringLiteral("R_Netto0"), 0.0},
                                     {QStringLiteral("R_Netto1"), 0.0},
                                     {QStringLiteral("R_Netto2"), 0.0},
                                     {QStringLiteral("R_Mwst0"), 0.0},
                                     {QStringLiteral("R_Brutto"), 0.0},
                                     {QStringLiteral("R_Mwst"), 0.0},
                                     {QStringLiteral("R_Mwst1"), 0.0},
                                     {QStringLiteral("R_Mwst2"), 0.0},
                                     {QStringLiteral("R_ZahlBedSkonto"), 0.0},
                                     {QStringLiteral("R_ZahlBedSkonto2"), 0.0},
                                     {QStringLiteral("R_Selected"), false},
                                     {QStringLiteral("R_ZeitraumTxt"), QString()},
                                     {QStringLiteral("R_KopfText"), QString()},
                                     {QStringLiteral("R_FussText"), QString()},
                                     {QStringLiteral("R_ZahlBed"), QString()},
                                     {QStringLiteral("R_OMatch"), QString()},
                                     {QStringLiteral("R_OName1"), QString()},
                                     {QStringLiteral("R_OName2"), QString()},
                                     {QStringLiteral("R_OName3"), QString()},
                                     {QStringLiteral("R_OStrasse"), QString()},
                                     {QStringLiteral("R_OPlz"), QString()},
                                     {QStringLiteral("R_OOrt"), QString()},
                                     {QStringLiteral("R_KMatch"), QString()},
                                     {QStringLiteral("R_Kname1"), QString()},
                                     {QStringLiteral("R_Kname2"), QString()},
                                     {QStringLiteral("R_Kname3"), QString()},
                                     {QStringLiteral("R_KStrasse"), QString()},
                                     {QStringLiteral("R_KPlz"), QString()},
                                     {QStringLiteral("R_KOrt"), QString()},
                                 });
        // Set after the defaults, so a field named in both lists ends up with own's value.
        SetFieldsIfPresent(head, own(head));
        head.post();
    });
}

void AppendManualInvoiceHead(Table& head, int printFormNo, const QDate& today) {
    AppendManualDocumentHead(head, printFormNo, today, [](Table& h) {
        // The provisional number is built from the id the new row has at this point, with year and
        // month 0 and the last flag true. Booking later passes false with a real year and month.
        const int id = FieldInt(h, QStringLiteral("R_ID"));
        return std::vector<std::pair<QString, QVariant>>{
            {QStringLiteral("R_RgState"), 2},
            {QStringLiteral("R_Nr"), FormatDocNr(TDocKind::Rechnung, id, 0, 0, true)},
            {QStringLiteral("R_IVname"), ManualInvoiceIvName}};
    });
}

// Returns the refusal text, or an empty string when the object may change. An invoice neither new
// nor manual is always refused with ObjektFixedText. A new or manual one is refused only once it
// has lines, e.g. newOrManual true and hasLines false gives the empty string.
QString InvoiceObjektRefusal(bool newOrManual, bool hasLines) {
    if (!newOrManual)
        return ObjektFixedText;
    if (hasLines)
        return ObjektHasLinesText;
    return {};
}

// On a new or manual invoice the customer may always change; on any other only in service mode.
bool InvoiceCustomerChangeable(bool newOrManual, bool serviceMode) {
    return newOrManual || serviceMode;
}

// Only InvoiceBookedBit counts, so other marks in R_Buchung, such as the date-changed bit, leave
// the result alone.
bool InvoiceIsBooked(Table& head) {
    return (FieldInt(head, QStringLiteral("R_Buchung")) & InvoiceBookedBit) != 0;
}

void ChangeInvoiceDate(Table& head, Table& lines, const QDate& date) {
    ChangeAllOrNothing(QStringLiteral("Das Rechnungsdatum konnte nicht geändert werden."),
                       {&head, &lines}, [&] {
                           EnsureEditOrInsert(head);
                           head[QStringLiteral("R_DatumDruck")] = date;
                           // A bit, not a sum: changing the date twice keeps the other marks.
                           head[QStringLiteral("R_Buchung")] =
                               FieldInt(head, QStringLiteral("R_Buchung")) | InvoiceDateChangedBit;
                           // The due date follows the new date by the net days: with
                           // R_ZahlBedNettoTage of 14 it lies 14 days after it; with 0 it is the
                           // invoice date itself.
                           head[QStringLiteral("R_FaelligDatum")] =
                               date.addDays(FieldInt(head, QStringLiteral("R_ZahlBedNettoTage")));
                           head[QStringLiteral("R_Jahr")] = date.year();
                           head[QStringLiteral("R_Monat")] = date.month();
                           // The head is posted before the lines are recalculated, so the
                           // recalculation works from the head with its new date.
                           head.post();
                           RecalcDocumentWithVatRates(lines, head);
                           // The recalculation can leave the head in edit again with its new sums;
                           // that edit is posted here so it stays within the same all-or-nothing
                           // change.
                           if (head.isEditing())
                               head.post();
                       });
}

// Returns what CopyIntoDocument returns. Before the sums, lines missing a revenue account get one.
// After them, the source id is used to mark a copied delivery note as billed with this invoice's
// id, number and date.
int CopyIntoInvoice(TDocSource source, const QString& sourceNr, Table& head, Table& lines) {
    TDocumentCopySteps steps;
    steps.beforeSums = [&] { FillMissingErloesKonten(lines); };
    steps.afterSums = [&](int sourceId) {
        // Only a delivery-note source is marked; other sources get no step after the sums.
        if (source == TDocSource::Lieferschein)
            MarkDeliveryNoteBilled(sourceId, FieldInt(head, QStringLiteral("R_ID")),
                                   FieldText(head, QStringLiteral("R_Nr")),
                                   head.field(QStringLiteral("R_DatumDruck")).asDate());
    };
    return CopyIntoDocument(TLineCopyTarget::Rechnung, source, sourceNr, head, lines, steps);
}
