/*
 * Wires the master-data forms into the application at start-up. It installs list printing, gives
 * each menu key an opener lambda through the module dispatcher, and fills hook registries that
 * other modules call. The object form's hook registry gets the article-form opener and the
 * activity drag decoder. The address book gets the dispatcher, and a client switch reopens the
 * address tables through its own registry.
 */
#include "masterdata/gui/masterdatamodules.h"

#include "core/data/clientswitch.h"
#include "core/gui/mainform.h"
#include "core/moduleentries.h"
#include "masterdata/activities.h"
#include "masterdata/gui/addresses/adressform.h"
#include "masterdata/gui/addresses/cnvadressform.h"
#include "masterdata/gui/addresses/kundenform.h"
#include "masterdata/gui/articles/artikelform.h"
#include "masterdata/gui/articles/lieferantform.h"
#include "masterdata/gui/hosts/listprinting.h"
#include "masterdata/gui/objects/fremdleistform.h"
#include "masterdata/gui/objects/notdienstform.h"
#include "masterdata/gui/objects/objektform.h"
#include "masterdata/gui/objects/objektformhooks.h"
#include "masterdata/gui/objects/schluesselform.h"
#include "masterdata/gui/objects/taetigform.h"
#include "masterdata/gui/smalltables/dvgroupsform.h"
#include "masterdata/gui/smalltables/mwstform.h"
#include "masterdata/gui/smalltables/smalltableforms.h"
#include "masterdata/gui/smalltables/zahlintervform.h"
#include "masterdata/gui/staff/personalform.h"

void RegisterMasterDataModules(ModuleDispatcher& dispatcher) {
    InstallListPrinting();
    // The settings menu opens the small lists without a new row.
    dispatcher.setOpener(QStringLiteral("ShowMwstForm"), [] { ShowMwstForm(); });
    dispatcher.setOpener(QStringLiteral("ShowZahlBedForm"), [] { ShowZahlBedForm(false); });
    dispatcher.setOpener(QStringLiteral("ShowZahlartForm"), [] { ShowZahlartForm(false); });
    dispatcher.setOpener(QStringLiteral("ShowMengEinhForm"), [] { ShowMengEinhForm(false); });
    dispatcher.setOpener(QStringLiteral("ShowKrankenkasseForm"),
                         [] { ShowKrankenkasseForm(false); });
    dispatcher.setOpener(QStringLiteral("ShowBankenForm"), [] { ShowBankenForm(false); });
    dispatcher.setOpener(QStringLiteral("ShowZahlIntervForm"), [] { ShowZahlIntervForm(); });
    dispatcher.setOpener(QStringLiteral("ShowKundenForm"), [] { ShowKundenForm(); });
    // The central stock; an object's stock opens from the object form.
    dispatcher.setOpener(QStringLiteral("ShowArtikelForm"), [] { ShowArtikelForm(0, 0); });
    dispatcher.setOpener(QStringLiteral("TF_Taetig"), [] { ShowTaetigForm(); });
    dispatcher.setOpener(QStringLiteral("ShowPersonalForm"), [] { ShowPersonalForm(); });
    dispatcher.setOpener(QStringLiteral("ShowLieferantForm"), [] { ShowLieferantForm(); });
    dispatcher.setOpener(QStringLiteral("TF_Objekt"), [] { ShowObjektForm(); });
    // The object form's stock button and activity drops reach the article and activity forms.
    ObjektFormHooksRegistry().showArtikelForm = [](int objId, int objNr) {
        ShowArtikelForm(objId, objNr);
    };
    ObjektFormHooksRegistry().taetigNrOfDrag = [](const QMimeData& data) {
        return TaetigNrOfDragData(data);
    };
    // The address book opens the master forms through the dispatcher.
    SetAdressFormDispatcher(&dispatcher);
    // After a client switch, OpenAdressTables runs through this hook.
    ClientSwitchHooksRegistry().reopenFormTables = [] { OpenAdressTables(); };
    dispatcher.setOpener(QStringLiteral("TF_Adress"), [] { ShowAdressForm(); });
    // Registered by its menu caption, not through the dispatcher.
    SetOtherMenuAction(QStringLiteral("Adressdatenbank erstellen"), [] { RunCnvAdressEntry(); });
    dispatcher.setOpener(QStringLiteral("ShowDvGroupsForm"), [] { ShowDvGroupsForm(); });
    dispatcher.setOpener(QStringLiteral("ShowNotdienstForm"), [] { ShowNotdienstForm(); });
    dispatcher.setOpener(QStringLiteral("ShowSchluesselForm"), [] { ShowSchluesselForm(); });
    dispatcher.setOpener(QStringLiteral("ShowFremdleistForm"), [] { ShowFremdleistForm(); });
}
