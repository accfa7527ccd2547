/*
 * Builds the declaration that the shared document-list host uses for purchase orders. It sets the
 * head and line tables with their grid columns and colouring, the print call, and the data-module
 * steps run around printing, deleting and archiving. It also sets the edit guard and the button
 * that opens the order proposals. ShowBestellungForm passes a newly built declaration to
 * ShowDocumentList, so each opening of the list starts from the same settings.
 */
#include "commercial/gui/purchasing/bestellunglist.h"

#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/purchasing/tf_bestedit.h"
#include "commercial/gui/purchasing/tf_bestvor.h"
#include "commercial/purchasing/purchaseorders.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/settings/formplacement.h"
#include "platform/table/table.h"
#include "platform/widgets/rowreader.h"
#include "printing/documents/documentprints.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace {

// The list declares this right number, and the proposal button checks its view right again before
// the proposal dialog opens.
constexpr int kRight = 57;
const QColor kPrinted(124, 118, 252);
const QColor kDelivered(160, 255, 160);

} // namespace

TDocListDecl BestellungListDeclaration() {
    TDocListDecl d;
    d.formName = u"TF_Bestellung"_s;
    d.caption = u"Bestellungen"_s;
    d.right = kRight;
    d.placementFile = kPlacementFile02;
    d.placementSection = u"Bestellung"_s;
    d.helpPage = u"bestellwesen.html"_s;
    d.headTable = u"TabBestKopf"_s;
    d.lineTable = u"TabBestSatz"_s;
    d.headGridName = u"GridBestKopf"_s;
    const widgets::GridColumn mark = DocumentMarkColumn();
    d.headColumns = {
        {u"R_Nr"_s, u"Bestellung Nr."_s, 12}, {u"R_DatumErstell"_s, u"Bestell-Datum"_s, 10},
        {u"R_LiefNr"_s, u"Lief-Nr."_s, 7},    {u"R_LMatch"_s, u"Lieferant"_s, 22},
        {u"R_LStrasse"_s, u"Straße"_s, 20},   {u"R_LOrt"_s, u"Ort"_s, 18},
        {u"R_Brutto"_s, u"Brutto"_s, 10},     mark};
    d.widenedWhileMarking = u"R_LOrt"_s;
    d.widenBy = -40;
    // A head row is coloured as printed whenever R_RgState is above zero; state 0 keeps the
    // default background.
    d.headRowBrush = [](widgets::RowReader& rows, int row) -> QBrush {
        return rows.value(row, u"R_RgState"_s).toInt() > 0 ? QBrush(kPrinted) : QBrush(Qt::NoBrush);
    };
    d.lineColumns = {{u"S_ArtNr"_s, u"Art-Nr."_s, 9},      {u"S_LArtNr"_s, u"Bestell-Nr."_s, 10},
                     {u"S_Menge"_s, u"Mge"_s, 7},          {u"S_LieferMenge"_s, u"Geliefert"_s, 7},
                     {u"S_Kurztext"_s, u"Kurztext"_s, 26}, {u"S_EPreis"_s, u"E.-Preis"_s, 9},
                     {u"S_Mwst"_s, u"Mwst"_s, 6},          {u"S_Brutto"_s, u"Brutto"_s, 10}};
    d.lineCellBrush = [](widgets::RowReader& rows, int row, const QString& field) -> QBrush {
        // The delivered cell turns green once the ordered amount minus the delivered amount falls
        // below 0.001. Ordered 10 and delivered 10 gives 0, which is green. Delivered 9 gives 1,
        // which stays plain. Delivered 9.9995 gives 0.0005, which is green. An over-delivery of 12
        // gives -2, which is also green.
        if (field.compare(u"S_LieferMenge"_s, Qt::CaseInsensitive) == 0 &&
            rows.value(row, u"S_Menge"_s).toDouble() -
                    rows.value(row, u"S_LieferMenge"_s).toDouble() <
                0.001)
            return kDelivered;
        return Qt::NoBrush;
    };
    d.extraPages = false;
    d.formType = 76000;
    d.print = [](int id, bool preview, const QString& layout, QWidget* parent) {
        return PrintBestellung(id, preview, layout, parent);
    };
    d.noun = u"Bestellung(en)"_s;
    d.oneFormPerRun = true;
    d.nounOne = u"diese Bestellung"_s;
    d.archive = ArchiveFamily::PurchaseOrders;
    // These lambdas ignore the table the host passes and call the purchasing steps on DataModule1
    // instead.
    d.beforePrintOne = [](table::Table&) { DateOpenOrderForPrint(DataModule1()); };
    d.afterPrinted = [](table::Table&) { PlaceOrderOnFirstPrint(DataModule1()); };
    d.beforeDelete = [](table::Table&) { ReleaseIfPrinted(DataModule1()); };
    d.beforeArchiveMove = [] { PrepareOrdersForArchive(DataModule1()); };
    d.afterArchive = [] { FinishOrdersArchive(DataModule1()); };
    // Only an R_RgState of exactly 1 blocks editing; in that case the error message is shown and
    // false is returned.
    d.mayEdit = [](table::Table& head) {
        if (FieldInt(head, u"R_RgState"_s) != 1)
            return true;
        ShowError(u"Gedruckte Bestellungen sind nicht mehr veränderbar!"_s);
        return false;
    };
    d.openEditor = [](const QString& nr) { ShowBestEditForm(nr); };
    d.editHint = u"Gewählte Bestellung bearbeiten"_s;
    d.newHint = u"Neue Bestellung schreiben"_s;
    // The proposal button appears under the list's edit right. Pressing it also requires the view
    // right of kRight, so a user without that right gets no dialog.
    d.extraButtons = {{u"Vorschlagsl."_s, u"btnVorschlag"_s, u"Bestellvorschläge bearbeiten"_s,
                       TDocListRight::Edit, [](TF_DocList&) {
                           if (CheckViewRight(kRight))
                               ShowBestVorForm();
                       }}};
    return d;
}

void ShowBestellungForm() {
    ShowDocumentList(BestellungListDeclaration());
}
