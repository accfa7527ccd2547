/*
 * Builds the fixed catalogue of eight document print forms as DocumentForm values, one per form
 * type. Each form names its header and line tables and a column list whose flags say when a
 * column's value is blanked. invoice() is the base: likeInvoice copies it and resets the
 * invoice-only options, while plainLines and offerLetter start from DocumentForm's defaults.
 * forms() builds the array once on first use. FindDocumentForm looks a form up by type, and
 * DocumentTablesFor chooses a form's table pair by its source rule.
 */
#include "printing/documents/documentforms.h"

#include <algorithm>
#include <array>

namespace {

using enum DocumentShow;

// Shared masks for the two VAT amount columns of the invoice, offer and order. They differ only in
// the rate flag that blanks the column.
constexpr unsigned kVat16 = BlankOtherVat | BlankKinds35 | BlankZero | BlankVatSuppressed;
constexpr unsigned kVat8 = BlankDefaultVat | BlankKinds35 | BlankZero | BlankVatSuppressed;

constexpr DocumentColumn kInvoiceColumns[] = {
    {u"S_Pos", BlankKinds345, PosNr},
    {u"S_Menge", BlankZero | BlankKinds345},
    {u"S_Epreis", BlankZero},
    {u"S_Netto", BlankZero | BlankNetSuppressed, KindTexts, true},
    {u"S_Brutto", BlankZero | BlankGrossSuppressed},
    {u"S_MwstBetrag", BlankZero | BlankVatSuppressed},
    {u"S_MwstBetrag16", kVat16},
    {u"S_MwstBetrag8", kVat8},
    {u"PosartKz", BlankKindsAbove4, PosArtMark},
    {u"S_MwstKz", BlankKinds345},
    {u"S_MwstSatz", BlankKinds345},
    {u"S_Mgeinh", BlankKinds345},
    {u"S_ProvisID", BlankKinds345},
    {u"S_ProvisName", BlankKinds345},
    {u"S_ErfassDatum", BlankKinds345},
    {u"S_Art", BlankKinds345 | BlankNormal},
    {u"S_Kostenart", BlankKinds345},
    {u"S_ArtLeistNr", BlankKinds345},
    {u"S_Kurztext"},
};

// Unlike the invoice, its VAT amount columns carry no BlankVatSuppressed, its gross column no
// BlankGrossSuppressed, and its quantity and price are also blanked for kinds 3 to 5.
constexpr DocumentColumn kCreditNoteColumns[] = {
    {u"S_Pos", BlankKinds345, PosNr},
    {u"S_Menge", BlankZero | BlankKinds345},
    {u"S_MwstSatz", BlankZero | BlankKinds345},
    {u"S_MwstBetrag", BlankZero | BlankKinds345},
    {u"S_Epreis", BlankZero | BlankKinds345},
    {u"S_Art", BlankKinds345 | BlankNormal},
    {u"S_ArtLeistNr", BlankKinds345},
    {u"S_MwstBetrag16", BlankOtherVat | BlankKinds345 | BlankZero},
    {u"S_MwstBetrag8", BlankDefaultVat | BlankKinds345 | BlankZero},
    {u"S_Netto", BlankZero, KindTexts, true},
    {u"S_Brutto", BlankZero, AsStored, false, false},
    {u"S_MwstKz", 0, AsStored, false, false},
    {u"S_Mgeinh", BlankKinds345},
    {u"S_Kurztext"},
};

// Quantity is blanked for kinds above 2 rather than for kinds 3 to 5.
constexpr DocumentColumn kOfferColumns[] = {
    {u"S_Pos", BlankKinds345, PosNr},
    {u"S_Menge", BlankZero | BlankKindsAbove2},
    {u"S_Mgeinh", BlankKinds345},
    {u"S_MwstKz", BlankKinds345},
    {u"S_MwstSatz", BlankKinds345},
    {u"S_Art", BlankKinds345 | BlankNormal},
    {u"S_IntervallText", BlankKinds345},
    {u"S_ArtLeistNr", BlankKinds345},
    {u"S_Epreis", BlankZero},
    {u"S_Netto", BlankZero | BlankNetSuppressed, KindTexts, true},
    {u"S_Brutto", BlankZero | BlankGrossSuppressed},
    {u"S_MwstBetrag", BlankZero | BlankVatSuppressed},
    {u"S_MwstBetrag16", kVat16},
    {u"S_MwstBetrag8", kVat8},
    {u"PosartKz", BlankKindsAbove4, PosArtMark},
    {u"S_Kurztext"},
};

// The gross column shows the kind texts like the net column but never feeds
// the carry-over: the carry-over of every form is the net of normal lines.
constexpr DocumentColumn kOrderColumns[] = {
    {u"S_Pos", BlankKinds345, PosNr},
    {u"S_Menge", BlankZero | BlankKindsAbove2},
    {u"S_Epreis", BlankZero | BlankKindsAbove2},
    {u"S_MwstSatz", BlankZero | BlankKindsAbove2},
    {u"S_Mgeinh", BlankKinds345},
    {u"S_MwstKz", BlankKinds345},
    {u"S_Posart", BlankKinds345 | BlankNormal},
    {u"S_AusfIntervall", BlankKinds345},
    {u"S_Netto", BlankZero | BlankNetSuppressed, KindTexts, true},
    {u"S_Brutto", BlankZero | BlankGrossSuppressed, KindTexts},
    {u"S_MwstBetrag", BlankZero | BlankVatSuppressed},
    {u"S_MwstBetrag16", kVat16},
    {u"S_MwstBetrag8", kVat8},
    {u"PosartKz", BlankKindsAbove4, PosArtMark},
    {u"S_Kurztext"},
};

// Its VAT amount columns have no BlankZero, unlike kVat16 and kVat8. Quantity, price and VAT
// columns show kind texts.
constexpr DocumentColumn kDeliveryNoteColumns[] = {
    {u"S_Pos", BlankKinds345, PosNr, false, false},
    {u"S_Menge", BlankZero, KindTexts},
    {u"S_Epreis", BlankZero, KindTexts},
    {u"S_MwstKz", BlankZero, KindTexts},
    {u"S_MwstSatz", BlankZero, KindTexts},
    {u"S_Netto", BlankZero | BlankNetSuppressed, KindTexts, true},
    {u"S_Brutto", BlankZero | BlankGrossSuppressed, KindTexts},
    {u"S_MwstBetrag", BlankZero | BlankVatSuppressed},
    {u"S_MwstBetrag16", BlankOtherVat | BlankKinds35 | BlankVatSuppressed},
    {u"S_MwstBetrag8", BlankDefaultVat | BlankKinds35 | BlankVatSuppressed},
    {u"S_Mgeinh", BlankKinds345},
    {u"S_ProvisID", BlankKinds345},
    {u"S_ProvisName", BlankKinds345},
    {u"S_ErfassDatum", BlankKinds345},
    {u"S_Art", BlankKinds345 | BlankNormal},
    {u"S_ArtLeistNr", BlankKinds345},
    {u"PosartKz", BlankKindsAbove4, PosArtMark},
    {u"S_Kurztext"},
};

// No line-kind flags: only zero amounts and the rate not applying blank a value. The position
// number comes from S_PosNr.
constexpr DocumentColumn kIncomingInvoiceColumns[] = {
    {u"S_Menge", BlankZero},
    {u"S_Netto", BlankZero},
    {u"S_Epreis", BlankZero},
    {u"S_Brutto", BlankZero},
    {u"S_MwstBetrag8", BlankDefaultVat},
    {u"S_MwstBetrag16", BlankOtherVat},
    {u"S_PosNr", 0, PosNr},
};

// Also blanks the total VAT amount by BlankOtherVat, which the incoming invoice leaves out.
constexpr DocumentColumn kPurchaseOrderColumns[] = {
    {u"S_Menge", BlankZero},
    {u"S_Netto", BlankZero},
    {u"S_Epreis", BlankZero},
    {u"S_Brutto", BlankZero},
    {u"S_MwstBetrag8", BlankDefaultVat},
    {u"S_MwstBetrag16", BlankOtherVat},
    {u"S_MwstBetrag", BlankOtherVat},
    {u"S_PosNr", 0, PosNr},
};

// Picked by index under DocumentSource::BySource. Index 0 is also what every out-of-range source
// falls back to.
constexpr DocumentTables kInvoiceTables[] = {
    {u"Rechkopf.DB", u"RechSatz.DB"},
    {u"OpKopf.DB", u"OpSatz.DB"},
    {u"Rgvkopf.DB", u"RgvSatz.DB"},
    {u"Srgkopf.db", u"Srgsatz.db"},
};
constexpr DocumentTables kOfferTables[] = {{u"Angkopf.DB", u"AngSatz.DB"}};
// No line table, in step with offerLetter setting hasLines to false.
constexpr DocumentTables kOfferLetterTables[] = {{u"Angkopf.DB", u""}};
constexpr DocumentTables kOrderTables[] = {{u"Auftkopf.DB", u"AuftSatz.DB"}};
constexpr DocumentTables kCreditNoteTables[] = {{u"Gskopf.DB", u"GsSatz.DB"}};
constexpr DocumentTables kDeliveryNoteTables[] = {{u"LSkopf.DB", u"LSsatz.DB"}};
// Under OpenWhenNotZero, index 0 serves source 0 and index 1 serves every other source.
constexpr DocumentTables kIncomingInvoiceTables[] = {
    {u"ERKopf.DB", u"ERSatz.DB"},
    {u"OERkopf.DB", u"OERsatz.DB"},
};
constexpr DocumentTables kPurchaseOrderTables[] = {{u"Bestkopf.DB", u"BestSatz.DB"}};

// The base of likeInvoice. Only the invoice chooses its tables by source and keeps
// subtotalOnGross, maskNumber and supplyDate.
DocumentForm invoice() {
    DocumentForm f;
    f.formType = 10000;
    f.source = DocumentSource::BySource;
    f.tables = kInvoiceTables;
    f.suppressFlags = true;
    f.atSigns = true;
    f.lineKinds = true;
    f.subtotalOnGross = true;
    f.fontStyle = DocumentFontStyle::ItalicBold;
    f.carryOver = true;
    f.copyMark = true;
    f.maskNumber = true;
    f.supplyDate = true;
    f.vatRates = DocumentVatRates::AtDocumentDate;
    f.paymentTermsDate = u"R_DatumDruck";
    f.columns = kInvoiceColumns;
    return f;
}

// The forms with line kinds repeat the invoice's rules but for what the
// table says.
DocumentForm likeInvoice(int formType, std::span<const DocumentTables> tables,
                         std::span<const DocumentColumn> columns) {
    // Keeps the invoice's line kinds, suppress flags, at signs, font, carry-over, VAT rates and
    // payment terms date. It fixes the tables and switches off the four invoice-only options; a
    // caller may switch them back on, as creditNote does copyMark.
    DocumentForm f = invoice();
    f.formType = formType;
    f.source = DocumentSource::Fixed;
    f.tables = tables;
    f.columns = columns;
    f.subtotalOnGross = false;
    f.copyMark = false;
    f.maskNumber = false;
    f.supplyDate = false;
    return f;
}

// Only the type, the header table and the absence of lines are set; everything else is
// DocumentForm's default.
DocumentForm offerLetter() {
    DocumentForm f;
    f.formType = 11000;
    f.tables = kOfferLetterTables;
    f.hasLines = false;
    return f;
}

DocumentForm offer() {
    return likeInvoice(12000, kOfferTables, kOfferColumns);
}

DocumentForm order() {
    DocumentForm f = likeInvoice(13000, kOrderTables, kOrderColumns);
    f.fontStyle = DocumentFontStyle::Italic;
    f.vatCaption = DocumentVatCaption::PercentTight;
    return f;
}

// The credited invoice's number stands under the title.
constexpr DocumentLabelFor kCreditNoteLabels[] = {{u"L_RechnungNr", u"R_RechnungNr"}};

// The only form with labelsFor, and the only one derived from the invoice that switches its
// suppress flags off.
DocumentForm creditNote() {
    DocumentForm f = likeInvoice(14000, kCreditNoteTables, kCreditNoteColumns);
    f.labelsFor = kCreditNoteLabels;
    f.suppressFlags = false;
    f.fontStyle = DocumentFontStyle::Italic;
    f.copyMark = true;
    return f;
}

DocumentForm deliveryNote() {
    DocumentForm f = likeInvoice(40000, kDeliveryNoteTables, kDeliveryNoteColumns);
    f.fontStyle = DocumentFontStyle::Italic;
    f.emptyLineBand = true;
    // Cleared, so this form has no payment terms date, unlike the invoice's R_DatumDruck.
    f.paymentTermsDate = {};
    return f;
}

// Incoming invoices and purchase orders have neither line kinds nor a carry-over.
DocumentForm plainLines(int formType, std::span<const DocumentTables> tables,
                        std::span<const DocumentColumn> columns) {
    // Both callers override the VAT rates and caption; the incoming invoice also overrides the
    // date field.
    DocumentForm f;
    f.formType = formType;
    f.tables = tables;
    f.columns = columns;
    f.emptyLineBand = true;
    f.paymentTermsDate = u"R_DatumDruck";
    return f;
}

DocumentForm incomingInvoice() {
    DocumentForm f = plainLines(57000, kIncomingInvoiceTables, kIncomingInvoiceColumns);
    f.source = DocumentSource::OpenWhenNotZero;
    f.vatCaption = DocumentVatCaption::MwstPercent;
    f.vatRates = DocumentVatRates::AtDocumentDate;
    f.paymentTermsDate = u"R_DatumEingang";
    return f;
}

DocumentForm purchaseOrder() {
    DocumentForm f = plainLines(76000, kPurchaseOrderTables, kPurchaseOrderColumns);
    f.vatCaption = DocumentVatCaption::MwstPercentDot;
    f.vatRates = DocumentVatRates::DefaultAndReduced;
    return f;
}

// Built once, under the language's static initialization. Its order is the order DocumentForms()
// returns.
const std::array<DocumentForm, 8>& forms() {
    static const std::array<DocumentForm, 8> all{invoice(),         offerLetter(),  offer(),
                                                 order(),           creditNote(),   deliveryNote(),
                                                 incomingInvoice(), purchaseOrder()};
    return all;
}

} // namespace

const DocumentForm* FindDocumentForm(int formType) {
    const auto& all = forms();
    // Returns the first form with that type. The eight types here are distinct, so each type finds
    // at most one form; an unknown type gives nullptr.
    const auto it = std::ranges::find(all, formType, &DocumentForm::formType);
    return it == all.end() ? nullptr : &*it;
}

std::span<const DocumentForm> DocumentForms() {
    return forms();
}

DocumentTables DocumentTablesFor(const DocumentForm& form, int rgPrintSource) {
    switch (form.source) {
    case DocumentSource::Fixed:
        break;
    case DocumentSource::BySource:
        // For example, source 2 on the invoice gives Rgvkopf.DB and RgvSatz.DB. A negative source
        // or one of 4 or more falls through to the first pair.
        if (rgPrintSource >= 0 && rgPrintSource < int(form.tables.size()))
            return form.tables[size_t(rgPrintSource)];
        break;
    case DocumentSource::OpenWhenNotZero:
        // Requires at least two pairs, as kIncomingInvoiceTables has.
        return form.tables[rgPrintSource == 0 ? 0 : 1];
    }
    // Every form's table list has at least one pair, so front() always has one.
    return form.tables.front();
}
