/*
 * Turns the generic document-list host into the delivery-note list and provides two helpers for
 * lists whose lines track delivered quantities. LiefscheinListDeclaration fills one TDocListDecl
 * with the tables, columns, printing, archiving, deleting and editor hooks, the mark menu and the
 * extra "RGV" button. ShowLiefscheinForm passes that declaration to ShowDocumentList, which opens
 * the tables and runs the window modally. DeliveredLineColumns and DeliveredCellBrush give the
 * line grid its "Geliefert" column and colour it. ConfirmDeliveryNoteArchive is the check the host
 * runs before it archives.
 */
#include "commercial/gui/lists/liefscheinlist.h"

#include "commercial/documents/deliverynotes.h"
#include "commercial/documents/documentlists.h"
#include "commercial/gui/billing/rgvlistform.h"
#include "commercial/gui/editors/doceditdecl.h"
#include "commercial/gui/editors/tf_lsedit.h"
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "platform/table/table.h"
#include "platform/widgets/rowreader.h"
#include "printing/documents/documentprints.h"

#include <QColor>
#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// Every mark-menu entry is declared with no right of its own, because the host gates all mark-menu
// items by the list's marking right. Each entry captures its own selection kind by value.
TDocListButton markItem(const QString& caption, TDeliveryNoteMarks which) {
    return {
        caption, {}, {}, TDocListRight::Always, [which](TF_DocList&) { MarkDeliveryNotes(which); }};
}

} // namespace

// Only the "Geliefert" cell of a kind-0 line can get a colour. Every other cell, and every other
// kind of line, gets no brush.
QBrush DeliveredCellBrush(widgets::RowReader& rows, int row, const QString& field) {
    if (field != u"S_MengeGeliefert"_s || rows.value(row, u"S_PosArt"_s).toInt() != 0)
        return Qt::NoBrush;
    // The 0.001 tolerance absorbs floating rounding. Menge 5 and geliefert 5 leave 0, so the cell
    // is green. Geliefert 4.5 leaves 0.5, so there is no brush. An over-delivery of 6 leaves -1,
    // which is also green.
    const double open = rows.value(row, u"S_Menge"_s).toDouble() -
                        rows.value(row, u"S_MengeGeliefert"_s).toDouble();
    return open < 0.001 ? QBrush(QColor(0xA0, 0xFF, 0xA0)) : QBrush(Qt::NoBrush);
}

QList<widgets::GridColumn> DeliveredLineColumns() {
    return {{u"S_PosNr"_s, u"Pos"_s, 6},          DocumentKindColumn(u"Art"_s, 9),
            {u"S_SrcNr"_s, u"Art./Lst-Nr"_s, 10}, {u"S_Menge"_s, u"Mge"_s, 7},
            {u"S_MengBez"_s, u"Einheit"_s, 7},    {u"S_MengeGeliefert"_s, u"Geliefert"_s, 7},
            {u"S_Kurztext"_s, u"Kurztext"_s, 26}, {u"S_EPreis"_s, u"E-Preis"_s, 9},
            {u"S_Mwst"_s, u"Mwst %"_s, 6},        {u"S_Netto"_s, u"Netto"_s, 10}};
}

// The host treats a false result as "stop the archive". Mark mode is switched off first, the same
// as in the host's own marked commands.
bool ConfirmDeliveryNoteArchive(TF_DocList& list) {
    list.head().setMarkMode(false);
    table::Table& head = list.headTable();
    for (const int id : MarkedDocumentIds(head)) {
        // A note whose first open remainder is exactly 0.0 counts as finished and is not asked
        // about. So is a note that can no longer be located.
        if (FirstOpenRemainder(id) == 0.0 || !head.locate({u"R_ID"_s}, {id}))
            continue;
        if (AskYesNo(u"Der markierte Lieferscheine ist nicht erledigt!\rSoll dieser Lieferschein "
                     u"ausgeklammert werden?"_s))
            WriteDocumentMark(head, false);
    }
    // The marks are counted only after the user's answers, so a note that was left out does not
    // count. With nothing left marked, the archive stops after the info message.
    const int count = CountMarkedDocuments(u"LumoDB"_s, head.tableName());
    if (count == 0) {
        ShowInfo(u"Es sind keine Sätze markiert!"_s);
        return false;
    }
    return AskYesNo(CountedText(count,
                                u"Es sind %1 Einträge markiert.\rMöchten Sie diese Datensätze in "
                                u"die Datenablage überstellen?"_s,
                                u"Es ist 1 Eintrag markiert.\rMöchten Sie diesen Datensatz in "
                                u"die Datenablage überstellen?"_s));
}

TDocListDecl LiefscheinListDeclaration() {
    TDocListDecl d;
    d.formName = u"F_Liefschein"_s;
    d.caption = u"Lieferscheine"_s;
    // This is the list's right number. The host derives every print, delete, export, edit, create
    // and marking right from it.
    d.right = 23;
    d.placementFile = kPlacementFile01;
    d.placementSection = u"Lieferschein"_s;
    d.helpPage = u"Lieferscheine.html"_s;
    d.headTable = u"TabLSKopf"_s;
    d.lineTable = u"TabLSSatz"_s;
    d.lookupTables = {u"TabPosArt"_s};
    d.headGridName = u"GridLsKopf"_s;
    const widgets::GridColumn mark = DocumentMarkColumn();
    d.headColumns = {{u"R_Nr"_s, u"Lieferschein-Nr."_s, 12},
                     {u"R_DatumDruck"_s, u"LS-Datum."_s, 10},
                     {u"R_Lieftermin"_s, u"Liefertermin"_s, 10},
                     {u"R_ObjektNr"_s, u"Obj-Nr."_s, 6},
                     {u"R_OMatch"_s, u"Objekt-Bezeichnung"_s, 22},
                     {u"R_KundenNr"_s, u"Kunden-Nr."_s, 6},
                     {u"R_KMatch"_s, u"Kundenname"_s, 20},
                     {u"R_Brutto"_s, u"Brutto"_s, 10},
                     mark};
    d.widenedWhileMarking = u"R_KMatch"_s;
    d.widenBy = -40;
    d.lineColumns = DeliveredLineColumns();
    d.lineCellBrush = DeliveredCellBrush;
    // This is the form type that the host passes to print-layout resolution for single and marked
    // printing.
    d.formType = 40000;
    d.print = [](int id, bool preview, const QString& layout, QWidget* parent) {
        return PrintDeliveryNote(id, preview, layout, parent);
    };
    d.noun = u"Lieferscheine"_s;
    d.nounOne = u"diesen Lieferschein"_s;
    d.printCountText = u"Sie haben %1 Lieferscheine gewählt."_s;
    d.printCountTextOne = u"Sie haben 1 Lieferschein gewählt."_s;
    // The host hands this hook to PrintMarkedDocuments. It stamps today's date as the print date
    // before the run prints.
    d.beforeFirstPrint = [](table::Table& head) {
        FixDeliveryNotePrintDate(head, QDate::currentDate());
    };
    d.archive = ArchiveFamily::DeliveryNotes;
    d.beforeArchive = ConfirmDeliveryNoteArchive;
    // The host's delete locates each marked note and then calls this. A false result makes the
    // host clear that note's mark.
    d.deleteCurrent = [](TF_DocList&) { return DeleteLieferschein(); };
    // The returned object is held for the whole delete loop and released only after the last note.
    d.holdWhileDeleting = [] { return std::make_shared<DeliveryNoteDeletionRun>(); };
    d.listTitle = u"Lieferscheine"_s;
    d.listTableName = u"LSkopf.DB"_s;
    // A new note (empty number) starts with object number 0. An existing note takes R_ObjektNr
    // from the current head record, which the host has just refreshed and checked.
    d.openEditor = [](const QString& nr) {
        const int objektNr =
            nr.isEmpty() ? 0 : FieldInt(DataModule1().TabLSKopf(), u"R_ObjektNr"_s);
        EditLieferschein(nr, objektNr, false, 0, 0);
    };
    d.editHint = u"Gewählten Lieferschein bearbeiten"_s;
    d.newHint = u"Neuen Lieferschein schreiben"_s;
    d.extraButtons = {{u"RGV"_s, u"btnRgv"_s, u"Rechnungsvorlagen einblenden"_s,
                       TDocListRight::Always, [](TF_DocList&) { ShowRgvListForm(); }}};
    d.markMenu = {markItem(u"Alle wählen"_s, TDeliveryNoteMarks::All),
                  markItem(u"Erledigte wählen"_s, TDeliveryNoteMarks::Finished),
                  markItem(u"Offene wählen"_s, TDeliveryNoteMarks::Open),
                  markItem(u"Alle abwählen"_s, TDeliveryNoteMarks::None)};
    // The host shows head fields in a disabled form beside the search line. This checkbox
    // therefore only shows the flag.
    widgets::FieldDecl autoInvoice;
    autoInvoice.caption = u"Automatische Rechnung"_s;
    autoInvoice.field = u"R_AutoLS"_s;
    autoInvoice.kind = widgets::FieldKind::CheckBox;
    d.headFields = {autoInvoice};
    d.addressTabCaptions = {u"Zusatzadr. 1"_s, u"ZusatzAdr. 2"_s, u"ZusatzAdr. 3"_s};
    return d;
}

void ShowLiefscheinForm() {
    ShowDocumentList(LiefscheinListDeclaration());
}
