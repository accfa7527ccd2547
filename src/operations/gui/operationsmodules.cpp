/*
 * Registers the operations windows with the module dispatcher by name, and fills the hook
 * registries through which the objects window, the time-entry window and the daily lists reach
 * them. Nothing is opened here: each entry stores a function or a lambda that opens its window
 * when called. InstallTourForm runs first, before the tour form's opener is registered.
 */
#include "operations/gui/operationsmodules.h"

#include "core/moduleentries.h"
#include "masterdata/gui/objects/objektformhooks.h"
#include "operations/dailylistformhooks.h"
#include "operations/gui/kostartform.h"
#include "operations/gui/tf_bericht.h"
#include "operations/gui/tf_chipdrive.h"
#include "operations/gui/tf_editmontour.h"
#include "operations/gui/tf_kostsum.h"
#include "operations/gui/tf_plancheck.h"
#include "operations/gui/tf_taglist.h"
#include "operations/gui/tf_termedit.h"
#include "operations/gui/tf_termprev.h"
#include "operations/gui/tf_zeiterf.h"
#include "operations/gui/tf_zeiterf1.h"
#include "operations/gui/tf_zeiterfo.h"
#include "operations/gui/tourform.h"
#include "operations/gui/zeitartform.h"
#include "operations/gui/zeiterfarchive.h"
#include "operations/gui/zeiterfbuttons.h"
#include "operations/gui/zeiterfimports.h"

void RegisterOperationsModules(ModuleDispatcher& dispatcher) {
    InstallTourForm();
    dispatcher.setOpener(QStringLiteral("TF_Tour"), &ShowTourForm);
    // The objects window opens the plan check through this registry hook rather than through a
    // dispatcher name.
    ObjektFormHooksRegistry().showPlanCheck = &ShowPlanCheckForm;
    dispatcher.setOpener(QStringLiteral("ShowKostartForm"), [] { ShowKostartForm(); });
    dispatcher.setOpener(QStringLiteral("ShowZeitartForm"), [] { ShowZeitartForm(); });
    dispatcher.setOpener(QStringLiteral("ShowZeiterfForm"), [] { ShowZeiterfForm(); });
    dispatcher.setOpener(QStringLiteral("ShowKostsumOForm"), &ShowKostsumOForm);
    dispatcher.setOpener(QStringLiteral("ShowKostsumKForm"), &ShowKostsumKForm);
    // The time-entry buttons for objects and employees ignore the window and open their views with
    // false; archiving passes the window on.
    ZeiterfButtonHooksRegistry().objekte = [](TF_Zeiterf&) { ShowZeiterfOForm(false); };
    ZeiterfButtonHooksRegistry().mitarbeiter = [](TF_Zeiterf&) { ShowZeiterfPForm(false); };
    ZeiterfButtonHooksRegistry().auslagern = [](TF_Zeiterf& window) { RunZeiterfArchive(window); };
    dispatcher.setOpener(QStringLiteral("ShowZeiterfAblageForm"), &ShowZeiterfAblageForm);
    // The term editor opens with 0. The activity preview from the objects window passes the
    // activity id, then 0 and true.
    dispatcher.setOpener(QStringLiteral("ShowTermEditForm"), [] { ShowTermEditForm(0); });
    ObjektFormHooksRegistry().showTermPreview = [](int activityId) {
        ShowActivityTermPreview(activityId, 0, true);
    };
    ZeiterfButtonHooksRegistry().import1 = &RunZeiterfImport;
    ZeiterfButtonHooksRegistry().import2 = &RunZewtagImport;
    ZeiterfButtonHooksRegistry().chipdrive = &ShowChipDriveForm;
    dispatcher.setOpener(QStringLiteral("ShowTaglistForm"), [] { ShowTaglistForm(); });
    dispatcher.setOpener(QStringLiteral("ShowBerichtForm"), &ShowBerichtForm);
    dispatcher.setOpener(QStringLiteral("ShowBerAblageForm"), &ShowBerAblageForm);
    DailyListFormHooksRegistry().showOpenList = &ShowOpenlistForm;
    // The monthly tour overview opens on the day the daily list hands over.
    DailyListFormHooksRegistry().showMonthlyOverview = [](const QDate& day) {
        ShowMonTourForm(day);
    };
}
