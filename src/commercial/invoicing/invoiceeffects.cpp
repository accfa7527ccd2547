/*
 * Books or reverses what a booked invoice moves outside itself: the delivery notes it billed, the
 * customer's turnover and, per line, the object's cost sums and the article turnover.
 * BookInvoiceEffects checks R_Buchung and takes the sign from the mode (+1 to book, -1 for either
 * undo). It dates everything by R_DatumDruck and passes the lines on to BookDocumentLineEffects,
 * which takes the line table as a parameter. No transaction is opened here; the caller must hold
 * one around the whole call.
 */
#include "commercial/invoicing/invoiceeffects.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/paperrebooking.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/customerbilling.h"
#include "core/data/documentrules/deliverynotelinks.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/turnover.h"
#include "core/data/searchcursor.h"
#include "core/values/datetimevalue.h"
#include "core/values/money.h"
#include "core/values/packeddate.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <vector>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");

// The delivery notes the invoice billed: those that name its number.
void bookDeliveryNotes(Table& head, TInvoiceEffects mode) {
    // Read once, before the loop, so every note gets the same date from the invoice head.
    const QVariant datum = head.field(QStringLiteral("R_DatumDruck")).value();
    ForEachDeliveryNoteOfInvoice(
        kDb, FieldInt(head, QStringLiteral("R_ObjektNr")), FieldText(head, QStringLiteral("R_Nr")),
        [&](Table& notes) {
            CancelEditOnError(notes, [&] {
                notes.edit();
                // Only Book stamps the date. The else branch is reached only by UndoForDelete,
                // because BookInvoiceEffects never passes UndoForEdit here; it clears the link so
                // the note can be billed again.
                if (mode == TInvoiceEffects::Book) {
                    notes.field(QStringLiteral("R_BuchDat")).setValue(datum);
                } else {
                    notes.field(QStringLiteral("R_Buchung")).setValue(0);
                    notes.field(QStringLiteral("R_RechNr")).clear();
                    notes.field(QStringLiteral("R_BuchDat")).clear();
                }
                notes.post();
            });
        });
}

} // namespace

void BookDocumentLineEffects(Table& head, const QString& lineTable, const QDate& datum,
                             double sign) {
    const int objektId = GetObjektIdByNr(FieldInt(head, QStringLiteral("R_ObjektNr")));
    // The range on S_IRef equal to the head's R_ID limits the cursor to this document's lines.
    const LentSearchTable lines(kDb, lineTable, QStringLiteral("S_IRef"));
    const QVariantList ref{FieldInt(head, QStringLiteral("R_ID"))};
    lines->setRange(ref, ref);
    // Article turnover takes the packed form of the date; the cost sums take the plain QDate.
    const TPackedDate packed = DateToPacked(DateTimeOfDate(datum));
    // The lines' revenue goes to the cost sums together: rows the lines share
    // are written once.
    std::vector<KostSumAmounts> revenue;
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
        // Text, subtotal and page-break lines and the kinds 1 and 2 carry no
        // revenue of their own.
        if (FieldInt(*lines, QStringLiteral("S_PosArt")) != 0)
            continue;
        // Rounding comes before the sign, so a reversal is exactly the negative of the amount
        // booked.
        const double netto = sign * RoundCents(FieldFloat(*lines, QStringLiteral("S_Netto")));
        revenue.push_back({FieldInt(*lines, QStringLiteral("S_ErloesKonto")), 0, 0, netto});
        const int artikel = FieldInt(*lines, QStringLiteral("S_MatID"));
        // A line without article has no article turnover to book.
        if (FieldInt(*lines, QStringLiteral("S_PosTyp")) == 0 && artikel != 0)
            AddAUmsatz(artikel, netto, 0, packed);
    }
    // One call after the loop, so cost rows that several lines share are written once.
    BookKostSums(objektId, datum, revenue);
}

void BookInvoiceEffects(Table& head, TInvoiceEffects mode) {
    // An unbooked invoice has booked no amounts, so nothing is reversed. Only a delete still
    // clears any delivery notes that name its number.
    if (!IsInvoiceBooked(head)) {
        if (mode == TInvoiceEffects::UndoForDelete)
            bookDeliveryNotes(head, mode);
        return;
    }
    // UndoForEdit leaves the notes untouched, so they stay linked while the invoice is re-edited
    // and booked again.
    if (mode != TInvoiceEffects::UndoForEdit)
        bookDeliveryNotes(head, mode);
    const table::Field& druck = head.field(QStringLiteral("R_DatumDruck"));
    const QDate datum = druck.isNull() ? QDate::currentDate() : druck.asDate();
    const double sign = mode == TInvoiceEffects::Book ? 1.0 : -1.0;
    const int kunde = FieldInt(head, QStringLiteral("R_KundenNr"));
    // Customer number 0 means there is no customer whose turnover could move.
    if (kunde != 0)
        BookKundenUmsatz(kunde, sign * RoundCents(FieldFloat(head, QStringLiteral("R_Brutto"))),
                         sign * RoundCents(FieldFloat(head, QStringLiteral("R_Netto"))), datum);
    BookDocumentLineEffects(head, QStringLiteral("Rechsatz.db"), datum, sign);
}

void EditWithInvoiceEffects(Table& head, const std::function<void()>& edit,
                            const std::function<bool(Table&)>& mayEdit) {
    EditWithRebooking(head, InvoicePaper(), edit, mayEdit);
}
