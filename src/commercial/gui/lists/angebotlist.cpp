/*
 * Declares the offer list and opens it on the shared document-list host. All list-specific data
 * sits in one TDocListDecl: the tables, the head columns with the mark column, the print entry,
 * the archive family, the editor and an extra "RGV" button. ShowAngebotForm passes a fresh
 * declaration on each call, so nothing is kept between openings here.
 */
#include "commercial/gui/lists/angebotlist.h"

#include "commercial/documents/offerediting.h"
#include "commercial/gui/billing/rgvlistform.h"
#include "commercial/gui/editors/tf_angedit.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "core/settings/formplacement.h"
#include "printing/documents/documentprints.h"

using namespace Qt::StringLiterals;

TDocListDecl AngebotListDeclaration() {
    TDocListDecl d;
    d.formName = u"F_Angebot"_s;
    d.caption = u"Angebote"_s;
    d.right = 21;
    d.placementFile = kPlacementFile02;
    d.placementSection = u"Angebot"_s;
    d.helpPage = u"angebote.html"_s;
    d.headTable = u"TabAngKopf"_s;
    d.lineTable = u"TabAngSatz"_s;
    d.lookupTables = {u"TabCalcIV"_s, u"TabPosArt"_s};
    d.headGridName = u"GridAnKopf"_s;
    // The mark column goes last. The host hides it outside mark mode and keeps it in sight while
    // marking.
    const widgets::GridColumn mark = DocumentMarkColumn();
    d.headColumns = {{u"R_Nr"_s, u"Angebots-Nr."_s, 10},
                     {u"R_DatumDruck"_s, u"Angeb.Dat."_s, 10},
                     {u"R_ObjektNr"_s, u"Obj-Nr."_s, 6},
                     {u"R_OMatch"_s, u"Objekt-Bezeichnung"_s, 22},
                     {u"R_Beschreibung"_s, u"Beschreibung"_s, 20},
                     {u"R_KundenNr"_s, u"Kd.-Nr."_s, 6},
                     {u"R_KMatch"_s, u"Kundenname"_s, 20},
                     {u"R_Brutto"_s, u"Brutto"_s, 10},
                     mark};
    d.widenedWhileMarking = u"R_KMatch"_s;
    // While marking, the customer-name column is drawn 40 pixels narrower than its declared width.
    // This leaves room for the shown mark column; leaving mark mode restores the width.
    d.widenBy = -40;
    d.lineColumns = DocumentLineColumns();
    d.formType = 12000;
    d.print = [](int id, bool preview, const QString& layout, QWidget* parent) {
        return PrintOffer(id, preview, layout, parent);
    };
    d.noun = u"Angebote"_s;
    d.nounOne = u"dieses Angebot"_s;
    d.archive = ArchiveFamily::Offers;
    d.listTitle = u"Angebote"_s;
    d.listTableName = u"Angkopf.DB"_s;
    // Each run of "&Löschen" gets a new OfferDeletionRun. It is held until the run ends.
    d.holdWhileDeleting = [] { return std::make_shared<OfferDeletionRun>(); };
    d.openEditor = [](const QString& nr) { ShowAngEditForm(nr); };
    d.editHint = u"Gewähltes Angebot bearbeiten"_s;
    d.newHint = u"Neues Angebot schreiben"_s;
    // With no "after" given, the button follows "&Liste". With the Always right, it shows whatever
    // rights the user has.
    d.extraButtons = {{u"RGV"_s, u"btnRgv"_s, u"Rechnungsvorlagen einblenden"_s,
                       TDocListRight::Always, [](TF_DocList&) { ShowRgvListForm(); }}};
    return d;
}

void ShowAngebotForm() {
    ShowDocumentList(AngebotListDeclaration());
}
