/*
 * Declares a read-only list of external services and opens it modally. FremdleistTableDecl
 * describes the grid columns, one page of read-only detail fields, the print buttons and the
 * stored placement. FremdleistFormDecl wraps it with the right, the record position and the sort
 * label. ShowFremdleistForm first adds two computed object fields to the shared service table and
 * then opens the list.
 */
#include "masterdata/gui/objects/fremdleistform.h"

#include "core/data/datamodule.h"
#include "core/settings/formplacement.h"
#include "masterdata/dialogs/displayfields.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/modallistform.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tableformdecl.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

void AddFremdleistObjectFields(table::Table& services) {
    AddDisplayFields(
        services,
        {{u"ObjNr"_s, table::FieldType::Integer}, {u"ObjName"_s, table::FieldType::String, 40}},
        [](table::Table& t) {
            // O_Nr and O_Match are asked for in that order, so index 0 is the number and index 1
            // the name. When no object has O_ID equal to S_ObjID, both display fields become null.
            const QVariantList object =
                LookupRow(t, u"Objekte.DB"_s, u"O_ID"_s, t.field(u"S_ObjID"_s).value(),
                          {u"O_Nr"_s, u"O_Match"_s});
            t.field(u"ObjNr"_s).setValue(object.isEmpty() ? QVariant() : object[0]);
            t.field(u"ObjName"_s).setValue(object.isEmpty() ? QVariant() : object[1]);
        });
}

TableFormDecl FremdleistTableDecl() {
    TableFormDecl d;
    d.formClass = u"TF_Fremdleist"_s;
    d.caption = u"Fremdleistungen"_s;
    d.source = TableSource::Shared;
    d.table = u"TabFremdLeist"_s;
    d.gridName = u"GridFremdleist"_s;
    // The ObjNr and ObjName columns exist only after AddFremdleistObjectFields has run on the
    // table, which ShowFremdleistForm does first.
    d.columns = {{u"R_Nr"_s, u"ER-Nr."_s, 10, true},
                 {u"ObjNr"_s, u"Obj.-Nr."_s, 7, true},
                 {u"ObjName"_s, u"Objektbezeichnung"_s, 22, true},
                 {u"S_Kurztext"_s, u"Kurztext"_s, 28, true},
                 {u"S_KostArt"_s, u"Kostart"_s, 7, true},
                 {u"S_Brutto"_s, u"Brutto"_s, 10, true},
                 {u"S_Gebucht"_s, u"Gebucht"_s, 7, true}};
    d.titleSort = TitleSort::ByField;
    d.navigatorButtons = BrowseNavigator();
    const QString page = u"Grunddaten"_s;
    // Every field is read-only. S_MengBez has no caption and stands on the Menge line.
    d.fields = {
        {.caption = u"Menge"_s, .field = u"S_Menge"_s, .page = page, .width = 10, .readOnly = true},
        {.field = u"S_MengBez"_s, .page = page, .width = 12, .readOnly = true, .sameLine = true},
        {.caption = u"Netto"_s, .field = u"S_Netto"_s, .page = page, .width = 12, .readOnly = true},
        {.caption = u"Mwst-Betrag"_s,
         .field = u"S_MwstBetrag"_s,
         .page = page,
         .width = 12,
         .readOnly = true},
        {.caption = u"Text"_s,
         .field = u"S_Text"_s,
         .kind = widgets::FieldKind::RichText,
         .page = page},
    };
    d.prints = DruckVorschauButtons(51000, u"PrintFremdlst"_s);
    d.closeButton = false;
    d.helpPage = u"Wareneingang.html"_s;
    d.minimumSize = {780, 520};
    // The grid columns and the caption of lbSortND are stored under the section Fremdleist, apart
    // from the emergency-service form's Notdienst section, which uses a label of the same name.
    d.placement = {kPlacementFile03,
                   u"Fremdleist"_s,
                   {u"GridFremdleist.Columns"_s, u"lbSortND.Caption"_s},
                   StorePosition};
    return d;
}

ListFormDecl FremdleistFormDecl() {
    ListFormDecl d;
    d.form = FremdleistTableDecl();
    // Services bought for an object: the rights of the objects.
    d.right = 10;
    d.recordPosition = true;
    d.sortLabel = u"lbSortND"_s;
    return d;
}

void ShowFremdleistForm() {
    // Runs on every opening, before the list, so the two columns are present when the grid is
    // built.
    AddFremdleistObjectFields(DataModule1().TabFremdLeist());
    OpenListFormModal(FremdleistFormDecl());
}
