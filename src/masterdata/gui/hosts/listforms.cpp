/*
 * Keeps one instance of each registered list form in a registry keyed by form class. It builds
 * them in entry order at start-up, or on demand after they were freed, and frees them through a
 * teardown that each new data module gets once, before its tables go. installHooks saves the
 * record-rule, timer and master-form hook sets, then puts new answers in front of the saved ones.
 * Each new answer looks up the forms whose declared table matches the asked table object.
 * removeHooks puts the saved sets back. The entry list is a function-local static, so
 * AddListFormEntry can extend it before LongLivedForms walks it.
 */
#include "masterdata/gui/hosts/listforms.h"

#include "core/data/datamodule.h"
#include "core/data/datamoduletimer.h"
#include "core/data/masterrules/masterformhooks.h"
#include "core/data/recordrules.h"
#include "core/gui/placement.h"
#include "core/messages/splashstatus.h"
#include "masterdata/gui/addresses/adressform.h"
#include "masterdata/gui/addresses/kundenform.h"
#include "masterdata/gui/articles/artikelform.h"
#include "masterdata/gui/articles/lieferantform.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/objects/notdienstform.h"
#include "masterdata/gui/objects/objektform.h"
#include "masterdata/gui/objects/taetigform.h"
#include "masterdata/gui/staff/personalform.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/typedinput.h"

#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

void dropForms();

// Process-wide state shared by build, dropForms, the hooks and FindListForm. The QPointer values
// turn null when a form is deleted elsewhere, so every reader must check them.
struct Registry {
    QHash<QString, QPointer<TF_ListForm>> forms;
    // The data module whose table teardown frees the forms.
    TDataModule1* module = nullptr;
    // The hooks as they were before the forms answered them.
    RecordRuleHooks recordHooks;
    DataModuleTimerHooks timerHooks;
    MasterFormHookSet masterHooks;
    // Guards installHooks and removeHooks, so a second install does not save the already chained
    // hooks as the "previous" ones, and a second removal does nothing.
    bool installed = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Linear search in entry order. The returned pointer points into the static list, so it must not
// be kept across AddListFormEntry, whose insert may move the elements.
const ListFormEntry* entryOf(const QString& formClass) {
    for (const ListFormEntry& e : ListFormEntries())
        if (e.formClass == formClass)
            return &e;
    return nullptr;
}

// The teardown is registered only when the module differs from the last one seen; dropForms resets
// r.module, so a module built later registers it again. The form is parented to the main form and
// gets the module's table named by its declaration.
TF_ListForm* build(const QString& formClass, const ListFormDecl& decl) {
    TDataModule1& dm = DataModule1();
    Registry& r = registry();
    if (r.module != &dm) {
        dm.AddTableTeardown(&dropForms);
        r.module = &dm;
    }
    auto* form = new TF_ListForm(decl, dm.table(decl.form.table), MainForm());
    // insert replaces any earlier pointer under the same class; callers build only after
    // FindListForm returned null.
    r.forms.insert(formClass, form);
    return form;
}

// Before the table objects are freed: the forms' widgets are bound to them.
void dropForms() {
    // The hash is copied and cleared before any delete, so hooks fired while a form is destroyed
    // find no forms. Forms already deleted elsewhere yield a null pointer, and deleting null does
    // nothing.
    const auto forms = registry().forms;
    registry().forms.clear();
    // A module built later, even at the same address, gets the drop again.
    registry().module = nullptr;
    for (const QPointer<TF_ListForm>& form : forms)
        delete form.data();
}

// The match ignores case, so "tabkunden" finds a form declared on "TabKunden"; forms already
// deleted are skipped.
QList<TF_ListForm*> formsOver(const QString& tableObject) {
    QList<TF_ListForm*> found;
    for (const QPointer<TF_ListForm>& form : std::as_const(registry().forms))
        if (form &&
            form->listDeclaration().form.table.compare(tableObject, Qt::CaseInsensitive) == 0)
            found.append(form.data());
    return found;
}

// Each hook captures the class name, not the form, and looks the form up on every call, so it
// stays valid across a client switch that frees and rebuilds the form. With no form,
// turnoverTabVisible answers false and the other two do nothing.
MasterFormHooks masterHooksOf(const QString& formClass) {
    MasterFormHooks hooks;
    hooks.turnoverTabVisible = [formClass] {
        const TF_ListForm* form = FindListForm(formClass);
        return form && form->pageShown(form->listDeclaration().turnoverPage);
    };
    hooks.redrawTurnoverChart = [formClass] {
        if (TF_ListForm* form = FindListForm(formClass))
            form->redrawPages();
    };
    hooks.showRecordPosition = [formClass] {
        if (TF_ListForm* form = FindListForm(formClass))
            form->showRecord();
    };
    return hooks;
}

void installHooks() {
    Registry& r = registry();
    if (r.installed)
        return;
    r.installed = true;
    // The three copies are taken before any assignment, so the saved sets and each captured
    // "previous" hook are the ones that were there before.
    r.recordHooks = RecordRuleHooksRegistry();
    r.timerHooks = DataModuleTimerHooksRegistry();
    r.masterHooks = MasterFormHooksRegistry();
    auto previousShown = r.recordHooks.recordShown;
    // Every form over the table shows its record; the previous answer runs only when no such form
    // exists, not in addition.
    RecordRuleHooksRegistry().recordShown = [previousShown](const QString& tableObject) {
        const QList<TF_ListForm*> forms = formsOver(tableObject);
        for (TF_ListForm* form : forms)
            form->showRecord();
        if (forms.isEmpty() && previousShown)
            previousShown(tableObject);
    };
    auto previousVisible = r.timerHooks.formVisible;
    // True as soon as one matching form is visible; otherwise the previous answer decides, and
    // false when there is none.
    DataModuleTimerHooksRegistry().formVisible = [previousVisible](const QString& tableObject) {
        for (TF_ListForm* form : formsOver(tableObject))
            if (form->isVisible())
                return true;
        return previousVisible && previousVisible(tableObject);
    };
    auto previousPending = r.timerHooks.inputPending;
    DataModuleTimerHooksRegistry().inputPending = [previousPending](const QString& tableObject) {
        for (TF_ListForm* form : formsOver(tableObject))
            if (widgets::HoldsUntakenInput(*form))
                return true;
        return previousPending && previousPending(tableObject);
    };
    // Unlike the chained hooks, the master-form hook member that a declaration names (a pointer to
    // member of the hook set) is overwritten, not chained. Each declaration is built here just to
    // read that member.
    for (const ListFormEntry& e : ListFormEntries()) {
        const ListFormDecl decl = e.declare();
        if (decl.masterHooks)
            MasterFormHooksRegistry().*(decl.masterHooks) = masterHooksOf(e.formClass);
    }
}

// Restores by value the three sets saved at install, discarding anything installed since.
void removeHooks() {
    Registry& r = registry();
    if (!r.installed)
        return;
    r.installed = false;
    RecordRuleHooksRegistry() = r.recordHooks;
    DataModuleTimerHooksRegistry() = r.timerHooks;
    MasterFormHooksRegistry() = r.masterHooks;
}

} // namespace

namespace {

// A function-local static is initialised on first use, whichever caller comes first.
QList<ListFormEntry>& entries() {
    // Start-up order: TF_Taetig, TF_Tour, TF_Objekt, TF_Adress, TF_Artikel,
    // TF_Personal, TF_Kunden, TF_Notdienst, TF_Lieferant; the tour form
    // adds itself (AddListFormEntry).
    static QList<ListFormEntry> list = {
        {u"TF_Taetig"_s, &TaetigFormDecl},       {u"TF_Objekt"_s, &ObjektListFormDecl},
        {u"TF_Adress"_s, &AdressFormDecl},       {u"TF_Artikel"_s, &ArtikelFormDecl},
        {u"TF_Personal"_s, &PersonalFormDecl},   {u"TF_Kunden"_s, &KundenFormDecl},
        {u"TF_Notdienst"_s, &NotdienstFormDecl}, {u"TF_Lieferant"_s, &LieferantFormDecl},
    };
    return list;
}

} // namespace

const QList<ListFormEntry>& ListFormEntries() {
    return entries();
}

// A class already listed leaves the list unchanged. Otherwise the entry goes after the entry named
// `after`, or at the end when none matches: with `after` = "TF_Taetig" at index 0 it lands at 1,
// before TF_Objekt.
void AddListFormEntry(const ListFormEntry& entry, const QString& after) {
    QList<ListFormEntry>& list = entries();
    if (entryOf(entry.formClass))
        return;
    qsizetype at = list.size();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].formClass == after)
            at = i + 1;
    list.insert(at, entry);
}

// Calls each entry's declare again on every call, so the caller gets fresh declarations.
QList<ListFormDecl> ListFormDecls() {
    QList<ListFormDecl> decls;
    for (const ListFormEntry& e : ListFormEntries())
        decls.append(e.declare());
    return decls;
}

// Forms that already exist are skipped, so forms built earlier through ShowListForm are not
// duplicated. The start-up screen shows the splash name, or the form's caption when that is empty.
LongLivedForms::LongLivedForms() {
    installHooks();
    for (const ListFormEntry& e : ListFormEntries()) {
        if (FindListForm(e.formClass))
            continue;
        const ListFormDecl decl = e.declare();
        SetSplashStatus(decl.splashName.isEmpty() ? decl.form.caption : decl.splashName);
        build(e.formClass, decl);
    }
}

// The forms are freed before the saved hook sets come back.
LongLivedForms::~LongLivedForms() {
    dropForms();
    removeHooks();
}

// value() yields a null QPointer for an unknown class, so the result is null both for unregistered
// and for deleted forms.
TF_ListForm* FindListForm(const QString& formClass) {
    return registry().forms.value(formClass).data();
}

// show, raise and activateWindow only show the form non-modally; the call returns at once with the
// form.
TF_ListForm& ShowListForm(const QString& formClass) {
    TF_ListForm* form = FindListForm(formClass);
    if (!form) {
        const ListFormEntry* entry = entryOf(formClass);
        if (!entry)
            throw DbError(u"Das Formular %1 ist nicht vorhanden."_s.arg(formClass));
        form = build(formClass, entry->declare());
    }
    form->show();
    form->raise();
    form->activateWindow();
    return *form;
}

// The locate runs on the module's table before the form is found or built. When the table is
// closed, nothing is remembered, or a record is in edit, the form opens on the table's current
// record.
TF_ListForm& ShowListFormOnRemembered(const QString& formClass, const QString& tableObject,
                                      const QString& numberField) {
    table::Table& t = DataModule1().table(tableObject);
    const QVariant nr = RememberedNr(tableObject);
    if (t.isOpen() && nr.isValid() && !t.isEditing())
        t.locate({numberField}, {nr});
    return ShowListForm(formClass);
}
