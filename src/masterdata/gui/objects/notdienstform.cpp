/*
 * Declares the emergency-services list form. The declaration covers its grid columns, the edit
 * fields on a base-data page and a bank/memo page, a payment-type lookup, print buttons and the
 * stored placement. NotdienstFormDecl adds the object right, a number proposal for ND_Nr, a bank
 * name/code pair, and a Ctrl+Del hook on the search line. ShowNotdienstForm does not build
 * anything itself; it asks the list-form host for the form by its class name, TF_Notdienst.
 */
#include "masterdata/gui/objects/notdienstform.h"

#include "core/data/numbers/numberproposals.h"
#include "core/settings/formplacement.h"
#include "masterdata/gui/hosts/fielddecls.h"
#include "masterdata/gui/hosts/keyinterceptor.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "platform/widgets/datasource.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
using widgets::FieldKind;

namespace {

// Tab titles. The ampersand gives each tab its Alt mnemonic, and every field below names one of
// these two pages.
const QString kGrund = u"&Grunddaten"_s;
const QString kBank = u"&Bank/Memo"_s;
// Emergency services belong to the objects: their rights are those of
// function 10; deleting one removes the objects' links to it as well.
constexpr int kObjectRight = 10;

} // namespace

TableFormDecl NotdienstTableDecl() {
    TableFormDecl d;
    d.formClass = u"TF_Notdienst"_s;
    d.caption = u"Notdienste"_s;
    d.source = TableSource::Shared;
    d.table = u"TabNotdienst"_s;
    d.gridName = u"GridNotdienst"_s;
    d.columns = {{u"ND_Nr"_s, u"ND-Nr"_s, 7},         {u"ND_Match"_s, u"Suchbegriff"_s, 18},
                 {u"ND_Branche"_s, u"Branche"_s, 18}, {u"ND_Name1"_s, u"Name"_s, 24},
                 {u"ND_Ort"_s, u"Ort"_s, 18},         {u"ND_Telefon"_s, u"Telefon"_s, 16}};
    d.titleSort = TitleSort::ByField;
    d.navigatorButtons = BrowseNavigator();
    d.postCancelButtons = true;
    // Fields without a width use the default of EditField. Ort goes beside the Plz field instead
    // of on its own line.
    d.fields = {
        EditField(u"Su&chbegriff"_s, u"ND_Match"_s, kGrund, 30),
        EditField(u"Name &1"_s, u"ND_Name1"_s, kGrund),
        EditField(u"B&ranche"_s, u"ND_Branche"_s, kGrund, 30),
        EditField(u"Tele&fon "_s, u"ND_Telefon"_s, kGrund, 22),
        EditField(u"Hand&y"_s, u"ND_Handy"_s, kGrund, 22),
        EditField(u"Fa&x"_s, u"ND_Fax"_s, kGrund, 22),
        EditField(u"E-Ma&il"_s, u"ND_Email"_s, kGrund),
        EditField(u"S&trasse"_s, u"ND_Strasse"_s, kGrund),
        EditField(u"Notdienst-&Nr"_s, u"ND_Nr"_s, kGrund, 8),
        EditField(u"&Plz/"_s, u"ND_Plz"_s, kGrund, 10),
        BesideField(u"&Ort"_s, u"ND_Ort"_s, kGrund),
        EditField(u"Sachb&earb."_s, u"ND_Sachbearbeiter"_s, kGrund),
        EditField(u"Bank&name"_s, u"ND_Bankname"_s, kBank, 40),
        EditField(u"BL&Z"_s, u"ND_BankBlz"_s, kBank, 10),
        EditField(u"&Konto-Nr"_s, u"ND_BankKontoNr"_s, kBank, 11),
        ListField(u"Zahlar&t"_s, u"ND_BankZahlart"_s, kBank, 30, u"ZA_ID"_s, u"ZA_Text"_s),
        {.caption = u"Mem&o"_s, .field = u"ND_Memo"_s, .kind = FieldKind::Memo, .page = kBank},
    };
    // The Zahlart list field gets its choices from TabZahlart, keyed by ZA_ID and shown as
    // ZA_Text.
    d.lookups = {{u"ND_BankZahlart"_s, u"TabZahlart"_s}};
    d.prints = DruckVorschauButtons(30000, u"PrintNotdienstList"_s);
    d.closeButton = false;
    d.helpPage = u"Notdienste.html"_s;
    d.minimumSize = {760, 640};
    d.placement = {kPlacementFile03,
                   u"Notdienst"_s,
                   {u"GridNotdienst.Columns"_s, u"lbSortND.Caption"_s},
                   StorePosition};
    return d;
}

ListFormDecl NotdienstFormDecl() {
    ListFormDecl d;
    d.form = NotdienstTableDecl();
    d.right = kObjectRight;
    d.splashName = u"Notdienst"_s;
    // The number field, the question asked before it is changed, and the function that supplies
    // the next free number.
    d.numberProposal = {u"ND_Nr"_s, u"Möchten Sie die Notdienstnummer wirklich ändern?"_s,
                        NextFreeNotdienstNr};
    // The bank name and the bank code (BLZ) fields are given to the host as a pair.
    d.bankPair = {u"ND_Bankname"_s, u"ND_BankBlz"_s};
    d.recordPosition = true;
    d.sortLabel = u"lbSortND"_s;
    // Runs when the form is built. The interceptor captures the form by reference and guards
    // deletion of the form's current row.
    d.build = [](TF_ListForm& form) {
        // In the search line Ctrl+Del asks, but deletes nothing.
        KeyInterceptor::install(form.searchEdit(), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                [&form] { form.guardDelete(form.table()); });
    };
    return d;
}

void ShowNotdienstForm() {
    ShowListForm(u"TF_Notdienst"_s);
}
