/*
 * Binds the field and record rules of incoming invoices. The line table gets defaults, an
 * article-number check, a net-amount rule, cost booking and a sum update after each write, all
 * handed to BindCommonLineRules. The head table gets rules that derive the net from gross and tax
 * parts and refresh the due date, handed to BindDocumentHeadRules. The table returned by
 * TabFremdLeist gets its own new-record defaults and a delete confirmation. Several rules read the
 * module's new-record flag and skip their work while defaults are being written.
 */
#include "commercial/purchasing/incominginvoicerules.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/documentrules.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/vatrates.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/supplierarticles.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "platform/errors.h"
#include "platform/table/table.h"

using table::Field;
using table::Table;

namespace {

// Looks the field up by its Latin-1 name and writes the value; every name passed in this file is
// plain ASCII.
void setField(Table& t, const char* name, const QVariant& value) {
    t.field(QLatin1String(name)).setValue(value);
}

// A typed article number fills the line from the article; an unknown
// number is refused.
void articleNumberRule(TDataModule1& dm, Table& line, Field& artNo) {
    // While the module initialises a new record, the write comes from the defaults, so no lookup
    // and no error message runs.
    if (dm.IsInitNewRecord())
        return;
    const QString number = artNo.asStringOr(QString());
    // Clearing the number clears the texts, the supplier article number and the article id, but
    // leaves cost type and tax code as they were.
    if (number.isEmpty()) {
        setField(line, "S_Kurztext", QString());
        setField(line, "S_Text", QString());
        setField(line, "S_LiefArtNr", QString());
        setField(line, "S_MatID", 0);
        return;
    }
    // The article is searched within the line's S_ObjID, taken as 0 when that field is absent or
    // empty; an id of 0 back means not found.
    const int id = GetArtikelIdByArtNo(
        GetFieldIntOrDefault(line.findField(QStringLiteral("S_ObjID")), 0), number);
    if (id == 0) {
        ShowError(QStringLiteral("Artikelnummer nicht gefunden!"));
        // Throwing Abort after the message leaves the rest of the line untouched.
        throw Abort{};
    }
    // The lookup left its cursor on the article it found.
    Table& article = dm.TabArtLU();
    // These reads use the article cursor left by the lookup, so they must come before any other
    // call that might move it.
    const int kostart = GetFieldIntOrDefault(article.findField(QStringLiteral("A_Kostart")), 0);
    const QString kurztext = FieldText(article, "A_Bezeich1");
    const QString text = FieldText(article, "A_Beschreibung");
    // An article with no tax code value falls back to DefaultMwstKz.
    const int mwstKz =
        GetFieldIntOrDefault(article.findField(QStringLiteral("A_Mwst")), DefaultMwstKz);
    Table& head = dm.TabERKopf();
    // With a closed or empty head the supplier number is 0, and the supplier article number is
    // looked up for the supplier id that number gives.
    const int supplierNr =
        head.isOpen() && !head.isEmpty()
            ? GetFieldIntOrDefault(head.findField(QStringLiteral("R_KundenNr")), 0)
            : 0;
    const QString liefArtNo = LiefArtLiefArtNoOf(GetLieferantIdByNr(supplierNr), number);
    setField(line, "S_LiefArtNr", liefArtNo);
    setField(line, "S_MatID", id);
    setField(line, "S_KostArt", kostart);
    setField(line, "S_Kurztext", kurztext);
    setField(line, "S_Text", text);
    setField(line, "S_MwstKz", mwstKz);
}

// A typed net amount gives the unit price, then the line is computed again.
void netAmountRule(TDataModule1& dm, Table& line, Field&) {
    // The static flag makes a nested call return at once, because CalcDocumentLine writes S_Netto
    // and would run this rule again; the flag is shared by every line table this rule is bound to.
    static bool running = false; // the computation writes the net amount again
    if (running || dm.IsInitNewRecord())
        return;
    running = true;
    // The guard object resets the flag on every exit, including an exception from
    // CalcDocumentLine.
    struct Clear {
        ~Clear() { running = false; }
    } clear;
    const double netto = FieldFloat(line, "S_Netto");
    const double menge = FieldFloat(line, "S_Menge");
    // A quantity of zero takes the net itself as the unit price instead of dividing by zero; net
    // 30 over quantity 4 gives 7.5.
    setField(line, "S_EPreis", menge == 0.0 ? netto : netto / menge);
    CalcDocumentLine(line, dm.TabERKopf());
}

// Net is gross minus the stored tax total, rounded to cents; 119.00 minus 19.00 gives 100.00.
void bruttoRule(TDataModule1&, Table& head, Field&) {
    setField(head, "R_Netto",
             RoundCents(FieldFloat(head, "R_Brutto") - FieldFloat(head, "R_Mwst")));
}

// The tax total is written first because the net calculation reads R_Mwst back; parts 7.00 and
// 12.00 give 19.00, and with gross 119.00 the net becomes 100.00.
void mwstPartRule(TDataModule1&, Table& head, Field&) {
    setField(head, "R_Mwst", RoundCents(FieldFloat(head, "R_Mwst1") + FieldFloat(head, "R_Mwst2")));
    setField(head, "R_Netto",
             RoundCents(FieldFloat(head, "R_Brutto") - FieldFloat(head, "R_Mwst")));
}

void dueDateRule(TDataModule1&, Table& head, Field&) {
    UpdateFaelligDatum(head);
}

} // namespace

void BindIncomingInvoiceRules(TDataModule1& dm) {
    LineTableRules r;
    r.line = QStringLiteral("TabERSatz");
    r.head = QStringLiteral("TabERKopf");
    // Position numbering, its display, the position-kind rule and the sum recalculation after
    // write are switched off; the totals come from afterWrite below instead.
    r.positionNumbers = false;
    r.posNrDisplay = false;
    r.posArtRule = false;
    r.recalcSumsAfterWrite = false;
    // Defaults are set only on fields the line table has: quantity 1, the default tax code with
    // the current default rate, and the Old fields empty or zero.
    r.defaults = [](Table& line) {
        SetFieldsIfPresent(line, {
                                     {QStringLiteral("S_ObjID"), 0},
                                     {QStringLiteral("S_ArtNo"), QString()},
                                     {QStringLiteral("S_MatID"), 0},
                                     {QStringLiteral("S_EPreis"), 0},
                                     {QStringLiteral("S_Netto"), 0},
                                     {QStringLiteral("S_Brutto"), 0},
                                     {QStringLiteral("S_MwstBetrag"), 0},
                                     {QStringLiteral("S_Menge"), 1},
                                     {QStringLiteral("S_MengBez"), QString()},
                                     {QStringLiteral("S_MwstKz"), DefaultMwstKz},
                                     {QStringLiteral("S_Mwst"), CurrentDefaultVatRate()},
                                     {QStringLiteral("S_KostID"), 0},
                                     {QStringLiteral("S_FremdID"), 0},
                                     {QStringLiteral("S_KostArt"), 0},
                                     {QStringLiteral("S_Origin"), 9},
                                     {QStringLiteral("S_OldObjID"), 0},
                                     {QStringLiteral("S_OldArtNo"), QString()},
                                     {QStringLiteral("S_OldMatID"), 0},
                                     {QStringLiteral("S_OldMenge"), 0},
                                     {QStringLiteral("S_OldNetto"), 0},
                                     {QStringLiteral("S_OldMwstKz"), DefaultMwstKz},
                                 });
    };
    r.fieldChecks = {{QStringLiteral("S_ArtNo"), articleNumberRule}};
    // Both net fields share netAmountRule, whose static guard stops them from re-entering each
    // other.
    r.fieldRules = {{QStringLiteral("S_Netto"), netAmountRule},
                    {QStringLiteral("S_OldNetto"), netAmountRule}};
    r.booking = BookERSatzKosten;
    // While the editor is open its totals follow the lines as in the other
    // editors: the transfer hands the head's gross on as the amount owed.
    r.afterWrite = [module = &dm] {
        if (!DocumentFormHooksRegistry().FocusEREditColumn)
            return;
        Table& lines = module->TabERSatz();
        Table& head = module->TabERKopf();
        // Sums are recalculated unless DeferredDocumentSums::leave returns true, and never on a
        // closed or empty head.
        if (head.isOpen() && !head.isEmpty() && !DeferredDocumentSums::leave(lines, head))
            RecalcDocumentSums(lines, head);
    };
    BindCommonLineRules(dm, r);

    HeadTableRules h;
    h.head = r.head;
    h.line = r.line;
    h.initNewRecord = true;
    // The print date and the net payment days both feed the due date; gross and each tax part feed
    // the net.
    h.fieldRules = {{QStringLiteral("R_DatumDruck"), dueDateRule},
                    {QStringLiteral("R_ZahlBedNettoTage"), dueDateRule},
                    {QStringLiteral("R_Brutto"), bruttoRule},
                    {QStringLiteral("R_Mwst1"), mwstPartRule},
                    {QStringLiteral("R_Mwst2"), mwstPartRule}};
    // After each scroll the record-count hook runs if one is registered.
    h.afterScroll = [](Table&) {
        if (const auto& show = DocumentFormHooksRegistry().ShowERRecordCount)
            show();
    };
    BindDocumentHeadRules(dm, h);
}

// These rules are bound directly on the table's events rather than through the shared line rules.
void BindFremdLeistRules(TDataModule1& dm) {
    Table& t = dm.TabFremdLeist();
    TDataModule1* module = &dm;
    t.onNewRecord += [module](Table& line) {
        // The module's new-record flag is raised while the defaults are written, so rules that
        // read it skip those writes; the guard lowers it even if a write throws.
        module->SetInitNewRecord(true);
        struct Clear {
            TDataModule1* dm;
            ~Clear() { dm->SetInitNewRecord(false); }
        } clear{module};
        // The id is taken from GetNextId before the remaining defaults are written.
        setField(line, "S_ID", GetNextId(line, QStringLiteral("S_ID")));
        SetFieldsIfPresent(line, {
                                     {QStringLiteral("S_ObjID"), 0},
                                     {QStringLiteral("S_EPreis"), 0},
                                     {QStringLiteral("S_MwstKz"), DefaultMwstKz},
                                     {QStringLiteral("S_Mwst"), CurrentDefaultVatRate()},
                                     {QStringLiteral("S_MwstBetrag"), 0},
                                     {QStringLiteral("S_Menge"), 1},
                                     {QStringLiteral("S_Netto"), 0},
                                     {QStringLiteral("S_Brutto"), 0},
                                     {QStringLiteral("S_KostArt"), 0},
                                     {QStringLiteral("S_Origin"), 13},
                                     {QStringLiteral("S_Gebucht"), 0},
                                     {QStringLiteral("S_LiefArtNr"), QString()},
                                     {QStringLiteral("R_Nr"), QString()},
                                     {QStringLiteral("S_Kurztext"), QString()},
                                     {QStringLiteral("S_Text"), QString()},
                                 });
    };
    t.beforeDelete += [](Table& service) {
        // Only a row whose S_Gebucht is 0 or empty asks for confirmation, and a refusal aborts the
        // delete; a row with another value is deleted without a question.
        if (GetFieldIntOrDefault(service.findField(QStringLiteral("S_Gebucht")), 0) == 0 &&
            !AskYesNo(QString::fromUtf8(FremdLeistDeleteQuestion)))
            throw Abort{};
    };
}
