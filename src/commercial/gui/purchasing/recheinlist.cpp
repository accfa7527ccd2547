/*
 * Declares the incoming-invoice list for the shared document-list host. It sets the head and line
 * columns, the print call, the editor, and a row of buttons for preview, print, delete, transfer
 * to payment monitoring and the journal print. A record-count label beside the search line is kept
 * current through a hook in the document-form registry; the hook is set while the label exists and
 * cleared when the label is destroyed. ShowRechEinForm builds the declaration anew each time and
 * hands it to ShowDocumentList.
 */
#include "commercial/gui/purchasing/recheinlist.h"

#include "commercial/documents/linerules.h"
#include "commercial/gui/lists/doclistdecl.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/purchasing/tf_eredit.h"
#include "commercial/purchasing/ertransfer.h"
#include "core/data/datamodule.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "platform/table/table.h"
#include "printing/documents/documentprints.h"
#include "printing/gui/ralistebutton.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The journal print offers every record kind first.
constexpr int kRaListeAllKinds = 3;

// Deletes only the current head record, after a yes/no question. A closed or empty head table
// returns without asking.
void DeleteCurrent(TF_DocList& list) {
    table::Table& head = list.headTable();
    if (!head.isOpen() || head.isEmpty())
        return;
    if (!AskYesNo(u"Möchten Sie den Datensatz löschen?"_s))
        return;
    // The data module's rules take the lines along and reverse their bookings.
    head.deleteRecord();
}

// "Datensätze: 3" beside the search line: the incoming invoices recorded. The
// head table's scroll rule renews it, so it follows new, deleted and
// transferred invoices; it stops with the window.
QWidget* recordCount(TF_DocList& list) {
    // The label is a child of the list window, so it is destroyed with the window, and that
    // destruction clears the hook set below.
    auto* label = new QLabel(&list);
    label->setObjectName(u"lbRecordCount"_s);
    // Captures the list by reference. While the head table is closed it shows 0; otherwise it
    // shows the table's record count, e.g. "Datensätze: 12".
    const auto show = [label, &list] {
        table::Table& heads = list.headTable();
        label->setText(u"Datensätze: %1"_s.arg(heads.isOpen() ? heads.recordCount() : 0));
    };
    // The hook runs the same lambda as the first fill below. It is reset to nullptr when the label
    // is destroyed, so later calls do not reach a deleted label.
    DocumentFormHooksRegistry().ShowERRecordCount = show;
    QObject::connect(label, &QObject::destroyed,
                     [] { DocumentFormHooksRegistry().ShowERRecordCount = nullptr; });
    // Fills the label once at creation, before any scroll of the head table has happened.
    show();
    return label;
}

} // namespace

TDocListDecl RechEinListDeclaration() {
    TDocListDecl d;
    d.formName = u"F_RechEin"_s;
    d.caption = u"Eingangs-Rechnungen"_s;
    d.right = 27;
    d.placementFile = kPlacementFile02;
    d.placementSection = u"RechEin"_s;
    d.helpPage = u"Wareneingang.html"_s;
    d.headTable = u"TabERKopf"_s;
    d.lineTable = u"TabERSatz"_s;
    d.headGridName = u"GridERKopf"_s;
    d.headColumns = {{u"R_Nr"_s, u"Rechnungs-Nr."_s, 12},
                     {u"R_KundenNr"_s, u"Lieferanten-Nr."_s, 10},
                     {u"R_KMatch"_s, u"Lieferanten-Name"_s, 30},
                     {u"R_DatumDruck"_s, u"Rechnungsdatum"_s, 12},
                     {u"R_FaelligDatum"_s, u"Fälligkeit zum"_s, 12},
                     {u"R_Brutto"_s, u"Bruttobetrag"_s, 12}};
    // The object and cost-type columns come from shared helpers for incoming lines. The others
    // bind a field directly with a caption and a width.
    d.lineColumns = {IncomingLineObjektColumn(u"Obj-Nr"_s, 6),
                     {u"S_ArtNo"_s, u"Artikel-Nr"_s, 8},
                     IncomingLineKostartColumn(u"Kostenart"_s, 12),
                     {u"S_LiefArtNr"_s, u"Lief. Artikel-Nr"_s, 12},
                     {u"S_Kurztext"_s, u"Kurztext"_s, 24},
                     {u"S_Menge"_s, u"Menge"_s, 8},
                     {u"S_Netto"_s, u"Nettobetrag"_s, 10},
                     {u"S_Mwst"_s, u"Mwst%"_s, 6},
                     {u"S_MwstBetrag"_s, u"Mwst"_s, 9}};
    // The host calls this factory with itself to create the widget that goes beside the search
    // line.
    d.searchLineWidget = &recordCount;
    d.formType = 57000;
    // Passes the invoice id, the preview flag, the layout and the parent unchanged to
    // PrintIncomingInvoice.
    d.print = [](int id, bool preview, const QString& layout, QWidget* parent) {
        return PrintIncomingInvoice(id, preview, layout, parent);
    };
    d.openEditor = [](const QString& nr) { ShowEREditForm(nr); };
    d.editHint = u"Gewählte Eingangsrechnung bearbeiten"_s;
    d.newHint = u"Neue Eingangsrechnung erfassen"_s;
    d.noun = u"Eingangsrechnungen"_s;
    d.nounOne = u"diese Eingangsrechnung"_s;
    d.markedCommands = false;
    d.extraPages = false;
    d.listTitle = u"Eingangsrechnungen"_s;
    d.listTableName = u"ERkopf.DB"_s;
    // Preview and print share printCurrent: true means preview and false means the printer. Each
    // button is enabled under its own host right, and preview is always available.
    d.extraButtons = {
        {u"Vorsc&hau"_s, u"btnVorschau"_s, u"Gewählte Eingangsrechnung in der Vorschau"_s,
         TDocListRight::Always, [](TF_DocList& list) { list.printCurrent(true); }},
        {u"Druck"_s, u"btnDruck"_s, u"Gewählte Eingangsrechnung drucken"_s, TDocListRight::Print,
         [](TF_DocList& list) { list.printCurrent(false); }},
        {u"&Löschen"_s, u"btnLoeschen"_s, u"Gewählte Eingangsrechnung löschen"_s,
         TDocListRight::Delete, &DeleteCurrent},
        {u"&OP-Überg."_s, u"btnOpUeberg"_s,
         u"Gewählte Eingangsrechnung in die Zahlungsüberwachung überstellen"_s,
         TDocListRight::Export,
         [](TF_DocList& list) { TransferIncomingInvoice(DataModule1(), list.headTable()); }},
        // As in the credit notes: the journal's right, asked before the period.
        {u"&RA-Liste"_s,
         u"btnRaListe"_s,
         u"Rechnungsausgangsliste drucken"_s,
         TDocListRight::Export,
         [](TF_DocList& list) {
             // The journal print starts with all record kinds and receives the index name
             // currently set on the head table.
             RunRaListeButton(&list, kRaListeAllKinds, list.headTable().indexName());
         },
         {},
         {},
         true}};
    return d;
}

void ShowRechEinForm() {
    ShowDocumentList(RechEinListDeclaration());
}
