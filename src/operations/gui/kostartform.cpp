/*
 * Declares the table form of the cost types over TabKostart, with the column actions that fill the
 * cost-type number, the rubric and the VAT code. KostartFormDecl gives the columns, prints and
 * rights. Its setup step attaches two helpers owned by the form. FocusFieldHook routes the record
 * rules' focus requests for TabKostart fields to this grid and puts the previous hook back when
 * the form goes. RubrikNameSkip moves the cursor past the copied rubric name. A delete asks one
 * confirmation under the same function whose rights the form declares.
 */
#include "operations/gui/kostartform.h"

#include "core/data/dbhelpers.h"
#include "core/data/deletequestion.h"
#include "core/data/numbers/numberproposals.h"
#include "core/data/recordrules.h"
#include "core/datagui/gridservices.h"
#include "core/messages/messages.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/dialogs/selectrecord.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// "Kostenarten": changing, adding and deleting cost types need its rights.
constexpr int kKostartFunction = 36;

const QString kNr = u"A_Nr"_s;
const QString kRubrikNr = u"A_RubrikNr"_s;
const QString kRubrikName = u"A_Rubrikname"_s;
const QString kMwstKz = u"A_MwstKz"_s;

// While the form is open the cost-type rules put the cursor on the column
// they reject ("TabKostartA_RubrikNr"); the hook found is given back after.
class FocusFieldHook : public QObject {
public:
    // Parented to the form, so it is deleted with the form, and its destructor then reinstates the
    // hook found at construction. The QPointer turns null once the form is destroyed; from then on
    // every request goes to the previous hook.
    explicit FocusFieldHook(TF_TableForm& form)
        : QObject(&form), m_previous(RecordRuleHooksRegistry().focusField) {
        QPointer<TF_TableForm> shown(&form);
        RecordRuleHooksRegistry().focusField = [shown,
                                                previous = m_previous](const QString& fieldObject) {
            // Only field names starting with "TabKostart", in any case, are handled here. Every
            // other request is passed to the hook found before, so other forms' rules still reach
            // their own grids.
            if (shown && fieldObject.startsWith(u"TabKostart"_s, Qt::CaseInsensitive))
                SelectGridField(shown->grid(), fieldObject);
            else if (previous)
                previous(fieldObject);
        };
    }
    ~FocusFieldHook() override { RecordRuleHooksRegistry().focusField = m_previous; }

private:
    std::function<void(const QString&)> m_previous;
};

// The rubric's name is a copy the rule writes: the cursor passes over its
// column in the direction of the last key (the left arrow: to the left).
class RubrikNameSkip : public QObject {
public:
    // The filter never consumes a key; it only records the last one. The skip itself runs on
    // currentChanged, whenever the new current cell lies in the rubric name column.
    explicit RubrikNameSkip(TF_TableForm& form) : QObject(&form), m_grid(form.grid()) {
        m_grid.installEventFilter(this);
        connect(m_grid.selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) {
                    if (current.isValid() &&
                        m_grid.gridModel().fieldAt(current.column()) == kRubrikName)
                        SkipGridColumn(m_grid, current.column(), m_lastKey);
                });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every key press still reaches the grid unchanged, because the base eventFilter is
        // returned; only the key code is kept.
        if (event->type() == QEvent::KeyPress)
            m_lastKey = static_cast<QKeyEvent*>(event)->key();
        return QObject::eventFilter(watched, event);
    }

private:
    widgets::DataGrid& m_grid;
    int m_lastKey = 0;
};

} // namespace

// The number is proposed through ProposeKostartNr for the A_Nr column; the question text is the
// one ProposeNumber uses for a number that is to be changed.
void ProposeKostartNumber(TF_TableForm& form) {
    ProposeNumber(form, kNr, u"Möchten Sie die Kostenartennummer wirklich ändern?"_s,
                  &ProposeKostartNr);
}

void ChooseKostartRubrik(TF_TableForm& form) {
    table::Table& t = form.table();
    // On a closed table the action does nothing, not even a rights check.
    if (!t.isOpen())
        return;
    RequireRowEdit(form);
    const LookupGrid grid{
        {{u"R_Nr"_s, u"Nummer"_s, 8}, {u"R_Text"_s, u"Rubrikname"_s, 20}}, 0, 150};
    // The picker starts on the rubric the row holds now, and on OK the variant holds the chosen
    // R_Nr. A cancelled pick returns before the row is touched.
    QVariant rubrik = FieldInt(t, kRubrikNr);
    QString sort;
    if (!SelectRecordUnfiltered(grid, u"R_Nr"_s, rubrik, form.x() + 280, form.y() + 160,
                                u"Rubrik auswählen"_s, u"LumoDB"_s, u"Rubrik.db"_s, sort))
        return;
    // The row goes into edit or insert only after a choice. The new rubric number is not posted
    // here, unlike the VAT code below.
    EnsureEditOrInsert(t);
    t[kRubrikNr] = rubrik.toInt();
    form.source().notifyRecordChanged();
}

void ChooseKostartMwst(TF_TableForm& form) {
    table::Table& t = form.table();
    if (!t.isOpen())
        return;
    RequireRowEdit(form);
    int code = FieldInt(t, kMwstKz);
    double rate = 0;
    QString shortText, longText;
    if (!PickVatRate(code, rate, shortText, longText, form.x() + 40, form.y() + 240))
        return;
    // Edit, write and post run together inside CancelEditOnError, so the chosen code is posted at
    // once.
    CancelEditOnError(t, [&] {
        EnsureEditOrInsert(t);
        t[kMwstKz] = code;
        t.post();
    });
    // Both pickers tell the data source that the record changed, so the grid shows the new value
    // at once.
    form.source().notifyRecordChanged();
}

TableFormDecl KostartFormDecl() {
    TableFormDecl d;
    d.formClass = u"TF_Kostart"_s;
    d.caption = u"Kostenarten definieren"_s;
    d.source = TableSource::Shared;
    d.table = u"TabKostart"_s;
    d.gridName = u"GridKostart"_s;
    // Only the rubric name column carries the fourth value true; it is also the column
    // RubrikNameSkip keeps the cursor off.
    d.columns = {{kNr, u"Kostart-Nr."_s, 10},
                 {kRubrikNr, u"R.-Nr."_s, 6},
                 {kRubrikName, u"Rubrikbezeichnung"_s, 20, true},
                 {u"A_Text"_s, u"Beschreibung"_s, 40},
                 {u"A_Personal"_s, u"Gemeinkosten"_s, 12},
                 {kMwstKz, u"Mwst-Kz"_s, 8}};
    // Both rubric columns open the same rubric picker, so a click on the copied name also chooses
    // the rubric.
    d.columnActions = {{kNr, &ProposeKostartNumber},
                       {kRubrikNr, &ChooseKostartRubrik},
                       {kRubrikName, &ChooseKostartRubrik},
                       {kMwstKz, &ChooseKostartMwst}};
    d.titleSort = TitleSort::ByField;
    d.initialSortField = kNr;
    d.navigatorButtons = BrowseNavigator();
    d.postCancelButtons = true;
    d.openTables = {u"TabRubrik"_s};
    // The two print entries share form type 55000 and the report name; only the last value, 0 or
    // 1, sets "Drucken" apart from "Vorschau".
    d.prints = {{u"Dr&ucken"_s, 55000, u"PrintKostartList"_s, 0},
                {u"&Vorschau"_s, 55000, u"PrintKostartList"_s, 1}};
    d.helpPage = u"Kostenarten.html"_s;
    d.minimumSize = {720, 420};
    // Setup receives the built form. Both helpers are parented to it and die with it, and the
    // delete guard captures the form by reference, which is valid only while the form exists.
    d.setup = [](TF_TableForm& form) {
        form.grid().setToolTip(u"Sortierung ändern: Kopf der\r\ngewünschten Spalte anclicken"_s);
        new FocusFieldHook(form);
        new RubrikNameSkip(form);
        // One question, naming what the delete sets to 0 and what keeps the number.
        form.source().setDeleteGuard(
            [&form] { ConfirmRecordDelete(form.table(), kKostartFunction); });
    };
    // The rights are declared with kKostartFunction, the same function the delete confirmation is
    // asked under.
    DeclareTableRights(d, kKostartFunction);
    return d;
}

void ShowKostartForm() {
    OpenTableForm(KostartFormDecl());
}
