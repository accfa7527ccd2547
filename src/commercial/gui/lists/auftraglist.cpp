/*
 * Declares the order list and opens it on the shared document-list host. It differs from the offer
 * list in three ways: its lines use the delivered-quantity columns and cell brush, it has no
 * description column, and it holds nothing over deletions. The general texts are chosen only on
 * their captions.
 */
#include "commercial/gui/lists/auftraglist.h"

#include "commercial/gui/billing/rgvlistform.h"
#include "commercial/gui/editors/tf_auftedit.h"
#include "commercial/gui/lists/liefscheinlist.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "core/settings/formplacement.h"
#include "printing/documents/documentprints.h"

using namespace Qt::StringLiterals;

TDocListDecl AuftragListDeclaration() {
    TDocListDecl d;
    d.formName = u"F_Auftrag"_s;
    d.caption = u"Aufträge"_s;
    d.right = 22;
    d.placementFile = kPlacementFile02;
    d.placementSection = u"Auftrag"_s;
    d.helpPage = u"Auftrage.html"_s;
    d.headTable = u"TabAuftKopf"_s;
    d.lineTable = u"TabAuftSatz"_s;
    // Only the line-kind table is opened with the lines; the offer list also opens TabCalcIV.
    d.lookupTables = {u"TabPosArt"_s};
    d.headGridName = u"GridAuftKopf"_s;
    const widgets::GridColumn mark = DocumentMarkColumn();
    d.headColumns = {
        {u"R_Nr"_s, u"Auftrags-Nr."_s, 10},    {u"R_DatumDruck"_s, u"Auftragsdatum"_s, 10},
        {u"R_ObjektNr"_s, u"Obj-Nr."_s, 6},    {u"R_OMatch"_s, u"Objekt-Bezeichnung"_s, 22},
        {u"R_KundenNr"_s, u"Kunden-Nr."_s, 6}, {u"R_KMatch"_s, u"Kundenname"_s, 20},
        {u"R_Brutto"_s, u"Brutto"_s, 10},      mark};
    d.widenedWhileMarking = u"R_KMatch"_s;
    d.widenBy = -40;
    // The columns and cell brush come from the delivery-note list. A cell the brush returns
    // Qt::NoBrush for keeps the row's colour.
    d.lineColumns = DeliveredLineColumns();
    d.lineCellBrush = DeliveredCellBrush;
    // A double-click on the general foot text itself does not open the chooser; only the captions
    // do.
    d.kopfFussOnFootText = false;
    d.formType = 13000;
    d.print = [](int id, bool preview, const QString& layout, QWidget* parent) {
        return PrintOrder(id, preview, layout, parent);
    };
    d.noun = u"Aufträge"_s;
    d.nounOne = u"diesen Auftrag"_s;
    d.archive = ArchiveFamily::Orders;
    d.listTitle = u"Aufträge"_s;
    d.listTableName = u"Auftkopf.DB"_s;
    // An empty number opens the order editor on a new order ("Neuanla&ge").
    d.openEditor = [](const QString& nr) { ShowAuftEditForm(nr); };
    d.editHint = u"Gewählten Auftrag bearbeiten"_s;
    d.newHint = u"Neuen Auftrag schreiben"_s;
    d.extraButtons = {{u"RGV"_s, u"btnRgv"_s, u"Rechnungsvorlagen einblenden"_s,
                       TDocListRight::Always, [](TF_DocList&) { ShowRgvListForm(); }}};
    return d;
}

void ShowAuftragForm() {
    ShowDocumentList(AuftragListDeclaration());
}
