/*
 * Runs a modal editor for appointment rows in a grid. The grid sits above the detail fields, with
 * a filter and search row, list and work-sheet print buttons, a floating options panel and links
 * to delivery notes. TermEditDecl declares the columns, column actions, fields and context menu.
 * The constructor builds on the base table form, adds the extra widgets and makes itself
 * s_current, so the appointment rules' global hooks reach it until the destructor clears them.
 * m_remembered and m_currentObjekt carry a date and an object from the last row into new rows,
 * filters and printed lists. Most actions first post a pending edit, then change the row through
 * source().startEdit, field values and notifyRecordChanged. ShowTermEditForm opens the tables,
 * sets read-only from the edit right, locates an appointment and runs the form, while
 * WritableAgain makes the table writable again afterwards.
 */
#include "operations/gui/tf_termedit.h"

#include "commercial/documents/deliverynoteentries.h"
#include "core/data/dailyrules/appointmentrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/timerworkpause.h"
#include "core/datagui/gridservices.h"
#include "core/datagui/moduleopener.h"
#include "core/gui/placement.h"
#include "core/gui/previewrights.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/settings/formplacement.h"
#include "core/values/calendar.h"
#include "core/values/datetimevalue.h"
#include "datasafety/autobackup.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/gridsearch.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/dialogs/tf_seltour.h"
#include "operations/gui/janeindelegate.h"
#include "operations/gui/tf_multiterm.h"
#include "operations/gui/tourpanel.h"
#include "operations/termdone.h"
#include "operations/termfilter.h"
#include "platform/errors.h"
#include "platform/report/printjob.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"
#include "printing/gui/printbutton.h"
#include "printing/operations/termprints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;
using widgets::FieldDecl;
using widgets::FieldKind;
using widgets::guarded;

namespace {

// The rights number passed to every rights check of this form: edit, print, preview print, delete
// and the rights gate of the data source.
constexpr int kRight = 20;
// Field names of the appointment table that are used more than once; comparisons with the grid's
// selected field go through isField, so case does not matter there.
const QString kObjekt = u"T_Objekt"_s;
const QString kDate = u"T_Date"_s;
const QString kDone = u"T_Erledigt"_s;
const QString kLsId = u"T_LsID"_s;
const QString kTourNr = u"T_TourNr"_s;
const QString kTaglist = u"T_Taglist"_s;
const QString kAlarmDate = u"T_AlarmDate"_s;
const QString kText = u"T_Text"_s;
// The background of the rows of done appointments.
const QColor kDoneColor(166, 252, 118);

// The form reached by the global rule hooks and the pick callbacks, which get no form argument; it
// is set by each constructor and cleared only by the destructor of the form it names.
TF_TermEdit* s_current = nullptr;

// qobject_cast gives null for any other table form, so the declared actions then do nothing.
TF_TermEdit* termEditOf(TF_TableForm& form) {
    return qobject_cast<TF_TermEdit*>(&form);
}

// Runs an action of the form that the declaration names.
std::function<void(TF_TableForm&)> action(void (TF_TermEdit::*member)()) {
    // The lambda keeps only the member pointer and finds the form at call time, so one declaration
    // serves every instance.
    return [member](TF_TableForm& form) {
        if (TF_TermEdit* f = termEditOf(form))
            (f->*member)();
    };
}

// Field names are compared without case, so "t_erledigt" matches kDone.
bool isField(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A date field's date; invalid for no date (null or the empty date).
QDate dateOf(table::Table& t, const QString& field) {
    // A set date whose date-time equals EmptyDate is treated like null, so callers only need to
    // test isValid.
    const table::Field& f = t.field(field);
    if (f.isNull())
        return {};
    const QDate d = f.asDate();
    return DateTimeOfDate(d) == EmptyDate ? QDate() : d;
}

// Done rows light green, "Erled." as "Ja"/"Nein", and the number of the
// linked delivery note in the "Lieferschein" column.
class TermGridDelegate : public JaNeinDelegate {
public:
    // The done column goes to the base delegate for its Ja/Nein text, and the delivery-note column
    // is kept here for the number lookup.
    TermGridDelegate(int doneColumn, int lsColumn, QObject* parent)
        : JaNeinDelegate(doneColumn, parent), m_lsColumn(lsColumn) {}

protected:
    // After the base styling, the background is replaced when the base delegate reports the row as
    // set, and the Lieferschein cell shows the looked-up note number instead of the stored id read
    // from EditRole.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        JaNeinDelegate::initStyleOption(option, index);
        if (isSet(index))
            option->backgroundBrush = kDoneColor;
        if (index.column() == m_lsColumn)
            option->text = deliveryNoteNr(index.data(Qt::EditRole).toInt());
    }

private:
    // An id of 0 or a closed head table gives empty text; otherwise R_Nr is looked up by R_ID in
    // TabLSKopf each time a cell is painted.
    static QString deliveryNoteNr(int lsId) {
        if (lsId == 0)
            return {};
        table::Table& heads = DataModule1().TabLSKopf();
        if (!heads.isOpen())
            return {};
        return heads.lookup({u"R_ID"_s}, {lsId}, u"R_Nr"_s).toString();
    }
    // Grid column of kLsId, found from the model when the delegate is made.
    int m_lsColumn;
};

// The detail fields below the grid; their height is kept in the placement file.
class TermDetailPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Height READ height WRITE setStoredHeight)
public:
    using QWidget::QWidget;

private:
    // The Height property is written when the placement file restores "PanelDetail.Height"; the
    // value goes to the splitter share instead of resizing the panel directly.
    void setStoredHeight(int height) { SetSplitterShare(*this, height); }
};

// Gives the appointment table back writable, however the form ends.
class WritableAgain {
public:
    // Only a reference is kept, so the table must outlive this object.
    explicit WritableAgain(table::Table& t) : m_table(t) {}
    // A closed table gets its switch set directly; an open one goes through the data module, and
    // only while that module still exists. Every exception is swallowed because a destructor must
    // not throw.
    ~WritableAgain() {
        try {
            if (!m_table.isOpen())
                m_table.setReadOnly(false);
            else if (HasDataModule1())
                DataModule1().SetTableReadOnly(m_table, false);
        } catch (...) {
            // The form is gone; the next opener sets the state again.
        }
    }
    // Copies are forbidden, since each copy would reset the table once more on destruction.
    WritableAgain(const WritableAgain&) = delete;
    WritableAgain& operator=(const WritableAgain&) = delete;

private:
    table::Table& m_table;
};

} // namespace

// Builds the declaration the base form is made from: the shared TabTermObj source, the GridMat
// grid with column widths in characters, sorting by a clicked title field starting with the date,
// and the navigator buttons.
TableFormDecl TermEditDecl() {
    TableFormDecl f;
    f.formClass = u"TF_TermEdit"_s;
    f.caption = u"Erfassung Terminaufträge"_s;
    f.source = TableSource::Shared;
    f.table = u"TabTermObj"_s;
    f.gridName = u"GridMat"_s;
    f.columns = {{kObjekt, u"Obj.-Nr."_s, 7},
                 {kDate, u"Termin"_s, 10},
                 {u"T_Time"_s, u"Uhrzeit"_s, 6},
                 {u"T_ObjName"_s, u"Objekt-Bezeichnung"_s, 26},
                 {u"T_Kurztext"_s, u"Beschreibung"_s, 34},
                 {kDone, u"Erled."_s, 6, true},
                 {kLsId, u"Lieferschein"_s, 12, true}};
    // These actions run for the selected column when Alt+K is pressed in the grid (see
    // eventFilter), each through action so it reaches this form's member.
    f.columnActions = {{kDate, action(&TF_TermEdit::chooseDate)},
                       {kObjekt, action(&TF_TermEdit::chooseObjekt)},
                       {kDone, action(&TF_TermEdit::toggleDone)}};
    f.titleSort = TitleSort::ByField;
    f.initialSortField = kDate;
    f.navigatorButtons = {widgets::DbNavigator::First,  widgets::DbNavigator::Prior,
                          widgets::DbNavigator::Next,   widgets::DbNavigator::Last,
                          widgets::DbNavigator::Insert, widgets::DbNavigator::Delete,
                          widgets::DbNavigator::Refresh};
    f.postCancelButtons = true;
    FieldDecl staff{u"&Mitarbeiter"_s, u"T_PersNo"_s, FieldKind::Edit};
    staff.width = 8;
    staff.hint = u"Doppelklick oder Alt+W: Mitarbeiter auswählen"_s;
    // The pick callback gets only the editor widget, so it finds the form through current(); with
    // no form open it does nothing.
    staff.pick = [](QWidget&) {
        if (TF_TermEdit* form = TF_TermEdit::current())
            form->choosePersonal();
    };
    FieldDecl name{u"Mitarbeiter-Name"_s, u"T_Betreuer"_s, FieldKind::Edit};
    name.width = 30;
    name.readOnly = true;
    name.sameLine = true;
    FieldDecl amount{u"Brutto-Betrag"_s, u"T_GPreis"_s, FieldKind::Edit};
    amount.width = 12;
    amount.readOnly = true;
    amount.sameLine = true;
    // Staff number, name and amount share one line through sameLine; the rich-text work
    // instruction is later given a line of its own by captionAboveText.
    f.fields = {staff, name, amount, FieldDecl{u"Arbeitsan&weisung"_s, kText, FieldKind::RichText}};
    // The first entry becomes the menu's default action in the constructor; "&Abbrechen" has no
    // action and only closes the menu.
    f.contextMenu = {{u"Mehrfachtermin"_s, action(&TF_TermEdit::seriesOfCurrent)},
                     {u"Erledigt setzen"_s,
                      [](TF_TableForm& form) {
                          if (TF_TermEdit* f = termEditOf(form))
                              f->setDone(true);
                      }},
                     {u"Offen setzen"_s,
                      [](TF_TableForm& form) {
                          if (TF_TermEdit* f = termEditOf(form))
                              f->setDone(false);
                      }},
                     {u"Eintrag hinzufügen"_s, action(&TF_TermEdit::addEntry)},
                     {u"&Abbrechen"_s, {}}};
    f.helpPage = u"termine.html"_s;
    f.minimumSize = {1000, 600};
    // The stored keys restore the grid columns, the detail panel's height through
    // TermDetailPanel's Height property and the caption of the hidden label lbSortObj, which holds
    // the object sort order.
    f.placement = {kPlacementFile04,
                   u"TermEdit"_s,
                   {u"GridMat.Columns"_s, u"PanelDetail.Height"_s, u"lbSortObj.Caption"_s}};
    return f;
}

// Null while no form exists or after the current form is destroyed.
TF_TermEdit* TF_TermEdit::current() {
    return s_current;
}

// The remembered date starts at the daily list's today until a current row replaces it at the end
// of the constructor.
TF_TermEdit::TF_TermEdit(QWidget* parent)
    : TF_TableForm(TermEditDecl(), DataModule1().TabTermObj(), parent),
      m_remembered(DailyListToday()) {
    s_current = this;
    // The registry is global, so these hooks act on whichever form s_current names at call time,
    // not necessarily on this one.
    AppointmentRuleHooks& hooks = AppointmentRuleHooksRegistry();
    hooks.initNewTermin = [](table::Table& t) {
        if (s_current)
            s_current->InitNewTermin(t);
    };
    hooks.rememberLastTermin = [](table::Table& t) {
        if (s_current)
            s_current->RememberLastTermin(t);
    };
    hooks.setObjekt = [](int nr) {
        if (s_current)
            s_current->SetObjekt(nr);
    };

    widgets::DataGrid& g = grid();
    const widgets::DataGridModel& model = g.gridModel();
    // The delegate needs the model's column numbers of the done and delivery-note fields; it is
    // parented to the grid and dies with it.
    g.setItemDelegate(new TermGridDelegate(model.columnOf(kDone), model.columnOf(kLsId), &g));
    // The form filters the grid's keys for Alt+K and for the done-column keys handled by doneKey.
    g.installEventFilter(this);
    // Hidden label whose text is the object sort order handed to and from SelectObjekt and saved
    // in the placement file.
    m_sortObj = new QLabel(this);
    m_sortObj->setObjectName(u"lbSortObj"_s);
    m_sortObj->hide();
    // The top row is built relative to the navigator, the split takes the grid out of the form's
    // layout, and the options panel binds its fields to the same source as the grid.
    buildTopRow();
    buildSplit();
    buildButtons();
    buildOptionsPanel();
    if (QMenu* menu = contextMenu())
        menu->setDefaultAction(menu->actions().value(0));
    // Keys, typing and the navigator ask the appointments' rights first: a
    // view-only user hears which right he lacks, not that the table is read-only.
    RightsGate::of(*this).dataSource(source(), kRight, &navigator());
    // guardDelete runs as the source's delete guard and may also remove the linked delivery note.
    source().setDeleteGuard([this] { guardDelete(); });
    // The clicked column becomes the one the search line searches.
    connect(&g, &widgets::DataGrid::titleClicked, this,
            [this](int column) { m_sortColumn = column; });
    // Needs the print, delivery-note, options and delete buttons made by buildButtons.
    applyRights();
    // A current row is where the remembered date and object come from.
    if (table().isOpen() && !table().isEmpty())
        RememberLastTermin(table());
}

// Only the form that s_current names clears the hooks; an older form's destructor leaves the newer
// form's hooks in place.
TF_TermEdit::~TF_TermEdit() {
    if (s_current == this) {
        s_current = nullptr;
        AppointmentRuleHooks& hooks = AppointmentRuleHooksRegistry();
        hooks.initNewTermin = {};
        hooks.rememberLastTermin = {};
        hooks.setObjekt = {};
    }
}

void TF_TermEdit::buildTopRow() {
    QHBoxLayout& row = topRow();
    // Each insertion below increments at, so the widgets appear in the order they are inserted.
    int at = row.indexOf(&navigator()) + 3; // after "Überneh&men" and "&Abbrechen"
    m_filter = new QComboBox(this);
    m_filter->setObjectName(u"cbFilter"_s);
    m_filter->addItems(TermFilterCaptions());
    m_filter->setToolTip(u"Filter der Terminliste nach der aktuellen Zeile"_s);
    m_onlyOpen = new QCheckBox(u"Nur offene"_s, this);
    m_onlyOpen->setObjectName(u"CheckBox1"_s);
    auto* label = new QLabel(u"&Suchen"_s, this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"EditSearch"_s);
    m_search->setToolTip(u"Suchbegriff eingeben"_s);
    // Wide enough for 14 digits in the line edit's font.
    m_search->setFixedWidth(m_search->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
    label->setBuddy(m_search);
    row.insertSpacing(at++, 12);
    row.insertWidget(at++, m_filter);
    row.insertWidget(at++, m_onlyOpen);
    row.insertSpacing(at++, 12);
    row.insertWidget(at++, label);
    row.insertWidget(at++, m_search);
    // The column is read through the lambda at search time, so later changes from title clicks,
    // work-sheet printing and the first show take effect.
    m_gridSearch = new GridSearch(*m_search, grid(), [this] { return m_sortColumn; });
    // activated fires only on the user's choice, not when the index is set in code.
    connect(m_filter, &QComboBox::activated, this, [this] { filterChosen(); });
    connect(m_onlyOpen, &QCheckBox::clicked, this, [this] { filterChosen(); });
    // Lets Return or Enter in the filter box move the focus to the grid instead of reaching the
    // dialog.
    m_filter->installEventFilter(this);
}

// Puts the grid and the detail panel into a vertical splitter at the grid's old place in the
// layout, with the grid taking three shares of extra height for the panel's one.
void TF_TermEdit::buildSplit() {
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    widgets::DataGrid& g = grid();
    const int at = layout->indexOf(&g);
    layout->removeWidget(&g);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(&g);
    // Without detail fields the splitter holds only the grid.
    if (widgets::FieldForm* details = fields()) {
        layout->removeWidget(details);
        auto* panel = new TermDetailPanel(split);
        panel->setObjectName(u"PanelDetail"_s);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        details->setParent(panel);
        inner->addWidget(details);
        split->addWidget(panel);
        split->setStretchFactor(1, 1);
        if (QWidget* staff = details->editor(u"T_PersNo"_s))
            staff->installEventFilter(this);
        captionAboveText(*details);
    }
    split->setStretchFactor(0, 3);
    split->setChildrenCollapsible(false);
    layout->insertWidget(at, split, 1);
}

// Searches every form layout of the detail form for the row holding the text editor; a layout
// without it reports row -1 and is skipped.
void TF_TermEdit::captionAboveText(widgets::FieldForm& details) {
    // The wide text "Arbeitsanweisung" takes the whole line, its caption on
    // the line above it.
    QWidget* text = details.editor(kText);
    QLabel* caption = details.label(kText);
    if (!text || !caption)
        return;
    for (QFormLayout* form : details.findChildren<QFormLayout*>()) {
        int row = -1;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getWidgetPosition(text, &row, &role);
        if (row < 0)
            continue;
        // takeRow leaves the widgets alive and returns only their layout items, which are deleted
        // here so that label and editor can be inserted as two full-width rows.
        const QFormLayout::TakeRowResult taken = form->takeRow(row);
        delete taken.labelItem;
        delete taken.fieldItem;
        caption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        form->insertRow(row, caption);
        form->insertRow(row + 1, text);
        return;
    }
}

// Adds the bottom-row buttons. setAutoDefault(false) keeps Enter from pressing them, and each
// click runs inside guarded.
void TF_TermEdit::buildButtons() {
    QHBoxLayout& row = bottomRow();
    // Makes a button whose click calls the given member of this form inside guarded.
    auto button = [this](const QString& caption, const QString& name, auto member) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, member] { guarded(this, [&] { (this->*member)(); }); });
        return b;
    };
    m_print = new QPushButton(u"Druck"_s, this);
    m_print->setObjectName(u"btnPrint"_s);
    m_preview = new QPushButton(u"Vorsc&hau"_s, this);
    m_preview->setObjectName(u"sbtnPreview"_s);
    MarkPreviewButton(m_preview);
    auto* sheets = new QGroupBox(u"Arbeitssch."_s, this);
    sheets->setObjectName(u"gbArbeitsschein"_s);
    auto* sheetRow = new QHBoxLayout(sheets);
    sheetRow->setContentsMargins(4, 2, 4, 2);
    m_sheetPrint = new QPushButton(u"Drucken"_s, sheets);
    m_sheetPrint->setObjectName(u"sbtnArbeitsscheinDruck"_s);
    m_sheetPreview = new QPushButton(u"Vorschau"_s, sheets);
    m_sheetPreview->setObjectName(u"sbtnArbeitsscheinPreview"_s);
    MarkPreviewButton(m_sheetPreview);
    sheetRow->addWidget(m_sheetPrint);
    sheetRow->addWidget(m_sheetPreview);
    // The four print buttons share one handler: the button's identity picks a list or work sheets,
    // and IsPreviewButton, read at click time, picks preview or print.
    for (QPushButton* b : {m_print, m_preview, m_sheetPrint, m_sheetPreview}) {
        b->setAutoDefault(false);
        const bool list = b == m_print || b == m_preview;
        connect(b, &QPushButton::clicked, this, [this, b, list] {
            guarded(this, [&] {
                if (list)
                    printList(IsPreviewButton(b));
                else
                    printWorkSheets(IsPreviewButton(b));
            });
        });
    }
    m_deliveryNote = button(u"&Liefersch."_s, u"btnCreateLS"_s, &TF_TermEdit::editDeliveryNote);
    m_deleteDone = button(u"Erl. lösch."_s, u"sbtnDeleteDone"_s, &TF_TermEdit::deleteDone);
    m_options = button(u"Optionen"_s, u"btnOptions"_s, &TF_TermEdit::toggleOptions);
    // Inserted from index 0, so these widgets come first in the bottom row in this order.
    int at = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_print, m_preview, sheets, m_deliveryNote,
                                                      m_deleteDone, m_options})
        row.insertWidget(at++, w);
    // Without a registered delivery-note editor the button stays disabled with an explanatory tip;
    // applyRights can also hide it.
    if (!DeliveryNoteEntriesRegistry().editLieferschein) {
        m_deliveryNote->setEnabled(false);
        m_deliveryNote->setToolTip(
            u"Der Lieferschein-Editor steht mit dem Lieferscheinmodul zur Verfügung."_s);
    }
}

// The options panel is a frame child of the form outside every layout, hidden until toggleOptions
// shows it; its fields use the grid's source, so they edit the current row.
void TF_TermEdit::buildOptionsPanel() {
    m_optionsPanel = new QFrame(this);
    m_optionsPanel->setObjectName(u"PanelOptions"_s);
    m_optionsPanel->setFrameShape(QFrame::StyledPanel);
    m_optionsPanel->setFrameShadow(QFrame::Raised);
    m_optionsPanel->setAutoFillBackground(true);
    m_optionsPanel->setToolTip(u"Mit der linken Maustaste verschieben"_s);
    FieldDecl taglist{u"Termin übernehmen in Tour"_s, kTaglist, FieldKind::CheckBox};
    FieldDecl tour{u"&Tour"_s, kTourNr, FieldKind::Edit};
    tour.width = 6;
    tour.hint = u"Doppelklick: Tour zuweisen"_s;
    tour.pick = [](QWidget&) {
        if (TF_TermEdit* form = TF_TermEdit::current())
            form->chooseTour();
    };
    FieldDecl alarm{u"Termin melden am"_s, u"T_Alarm"_s, FieldKind::CheckBox};
    FieldDecl alarmDate{QString(), kAlarmDate, FieldKind::Date};
    alarmDate.width = 10;
    alarmDate.sameLine = true;
    FieldDecl alarmTime{u"um"_s, u"T_AlarmTime"_s, FieldKind::Edit};
    alarmTime.width = 6;
    alarmTime.sameLine = true;
    m_optionFields = new widgets::FieldForm(source(), {taglist, tour, alarm, alarmDate, alarmTime},
                                            m_optionsPanel);
    auto* inner = new QVBoxLayout(m_optionsPanel);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->addWidget(m_optionFields);
    m_optionsPanel->adjustSize();
    m_optionsPanel->hide();
    m_optionsPanel->installEventFilter(this);
    // Unchecking the tour-list box on a row with a tour number sets that number to 0 in an edit,
    // so an appointment left out of the tour list has no tour.
    if (auto* box = m_optionFields->editorAs<QCheckBox>(kTaglist))
        connect(box, &QCheckBox::clicked, this, [this](bool checked) {
            guarded(this, [&] {
                table::Table& t = table();
                if (!checked && t.isOpen() && FieldInt(t, kTourNr) != 0) {
                    source().startEdit();
                    t.field(kTourNr).setValue(0);
                    source().notifyRecordChanged();
                }
            });
        });
    // Entering the alarm date field fills it from the appointment date through alarmDateEntered.
    if (QWidget* date = m_optionFields->editor(kAlarmDate))
        date->installEventFilter(this);
    for (QWidget* w : m_optionFields->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
}

// The edit right shows the delivery-note and options buttons and the grid's context menu; the
// print right shows only the two print buttons, and preview printing gets its own right.
void TF_TermEdit::applyRights() {
    const bool edit = HasEditRight(kRight);
    SetPreviewPrintRight(*this, PrintRightOf(kRight));
    m_print->setVisible(HasPrintRight(kRight));
    m_sheetPrint->setVisible(HasPrintRight(kRight));
    m_deliveryNote->setVisible(edit);
    m_options->setVisible(edit);
    grid().setContextMenuPolicy(edit ? Qt::CustomContextMenu : Qt::NoContextMenu);
    navigator().setButtonVisible(widgets::DbNavigator::Delete, HasDeleteRight(kRight));
    // A bulk deletion needs the right to delete, as a single one does.
    if (!HasDeleteRight(kRight)) {
        m_deleteDone->setEnabled(false);
        m_deleteDone->setToolTip(u"Sie haben keine Berechtigung zum Löschen."_s);
    }
}

// Posts only during an edit; a refused post throws to the caller, and the callers below stop
// there.
void TF_TermEdit::postPending() {
    if (table().isOpen() && table().isEditing())
        table().post();
}

// The current row's date, or the remembered date when the table is closed, has no row or the row
// has no date.
QDate TF_TermEdit::rowDate() {
    table::Table& t = table();
    if (!t.isOpen() || (t.isEmpty() && !t.isEditing()))
        return m_remembered;
    const QDate d = dateOf(t, kDate);
    return d.isValid() ? d : m_remembered;
}

// The source is refreshed first so that followCursor scrolls to the current row of the fresh data.
void TF_TermEdit::refreshGrid() {
    source().refresh();
    grid().followCursor();
}

QString TF_TermEdit::objectSort() const {
    return m_sortObj->text();
}

// Called through the rules hook to prefill a new row: date and lock date take the remembered date,
// times are 0:00, texts are empty, numbers are 0, switches are off and the alarm date is null.
// Then the object column is selected in the grid.
void TF_TermEdit::InitNewTermin(table::Table& t) {
    t.field(kDate).setValue(m_remembered);
    t.field(u"T_Time"_s).setValue(QTime(0, 0));
    t.field(kObjekt).setValue(m_currentObjekt);
    // Name and customer of the remembered object; with object 0 the name is empty and the customer
    // field is left as the row has it.
    const QVariantList objekt =
        m_currentObjekt != 0
            ? QVariantList{GetObjektMatchByNr(m_currentObjekt), LookupObjektKunde(m_currentObjekt)}
            : QVariantList{QString(), QVariant()};
    t.field(u"T_ObjName"_s).setValue(objekt.at(0).toString());
    // The customer of the object, also when the object is the remembered one.
    if (m_currentObjekt != 0)
        t.field(u"T_Kunde"_s).setValue(objekt.at(1));
    for (const char* empty : {"T_Kurztext", "T_RgNummer", "T_Betreuer", "T_Text"})
        t.field(QString::fromLatin1(empty)).setValue(QString());
    t.field(u"T_GPreis"_s).setValue(0.0);
    for (const char* zero : {"T_PersNo", "T_Druck", "T_MusterID", "T_LsID", "T_TourNr"})
        t.field(QString::fromLatin1(zero)).setValue(0);
    for (const char* no : {"T_Buchsperre", "T_Erledigt", "T_Alarm", "T_Taglist", "T_AlarmDone"})
        t.field(QString::fromLatin1(no)).setValue(false);
    t.field(u"T_SperrDatum"_s).setValue(m_remembered);
    t.field(u"T_AlarmTime"_s).setValue(QTime(0, 0));
    t.field(kAlarmDate).clear();
    SelectGridField(grid(), u"TabTermObjT_Objekt"_s);
}

// Only a real row is taken: a row without a date sets the remembered date to the daily list's
// today, and the object number is taken as stored, 0 included.
void TF_TermEdit::RememberLastTermin(table::Table& t) {
    if (!t.isOpen() || (t.isEmpty() && !t.isEditing()))
        return;
    const QDate d = dateOf(t, kDate);
    m_remembered = d.isValid() ? d : DailyListToday();
    m_currentObjekt = FieldInt(t, kObjekt);
}

// The remembered object changes even outside an edit, but customer and name are written only into
// a row being edited.
void TF_TermEdit::SetObjekt(int objektNr) {
    if (objektNr == m_currentObjekt)
        return;
    m_currentObjekt = objektNr;
    table::Table& t = table();
    if (!t.isEditing())
        return;
    t.field(u"T_Kunde"_s).setValue(LookupObjektKunde(objektNr));
    t.field(u"T_ObjName"_s).setValue(GetObjektMatchByNr(objektNr));
}

// Builds the filter from the chosen entry, the current row's date and object (or the remembered
// ones when the table is empty) and the "Nur offene" box; an empty filter text turns filtering
// off.
void TF_TermEdit::filterChosen() {
    table::Table& t = table();
    if (!t.isOpen())
        return;
    postPending();
    const bool empty = t.isEmpty();
    const QString text = BuildTermFilter(
        TermFilterChoice(m_filter->currentIndex()), empty ? m_remembered : rowDate(),
        empty ? m_currentObjekt : FieldInt(t, kObjekt), m_onlyOpen->isChecked());
    // The row the filter was built from stays current when it passes.
    const table::Bookmark mark = t.bookmark();
    // The bookmark is taken before setFilter, because the filter can hide the current row; if that
    // row no longer passes, the position is left to the table.
    t.setFilter(text);
    t.setFiltered(!text.isEmpty());
    if (mark.valid && t.bookmarkValid(mark))
        t.gotoBookmark(mark);
    source().notifyViewChanged();
    grid().followCursor();
}

// Prints the appointment list for the active filter and the chosen list entry, using the dates of
// the last and first visible rows.
void TF_TermEdit::printList(bool preview) {
    table::Table& t = table();
    if (!t.isOpen())
        return;
    postPending();
    const QString filter = t.isFiltered() ? t.filter() : QString();
    widgets::RowReader& rows = source().rows();
    const int count = rows.rowCount();
    // Row dates as the list needs them: with no rows, or a null or empty date, the remembered date
    // is used, so an empty grid gives the remembered date for both ends and row -1 is never read.
    auto dateAt = [&](int row) {
        const QVariant v = count > 0 ? rows.value(row, kDate) : QVariant();
        const QDate d = v.isNull() ? QDate() : v.toDate();
        return d.isValid() && DateTimeOfDate(d) != EmptyDate ? d : m_remembered;
    };
    const bool hasRow = !t.isEmpty();
    // An empty table passes object 0 and an empty name instead of the current row's values.
    const TermListPrint list = TermListPrintOf(
        TermFilterChoice(m_filter->currentIndex()), dateAt(count - 1), dateAt(0), rowDate(),
        hasRow ? FieldInt(t, kObjekt) : 0, hasRow ? FieldText(t, u"T_ObjName"_s) : QString());
    const TermListEntry entry = FindTermListEntry(list.entry);
    // A list entry that is not found ends the print with an error before any output.
    if (!entry)
        throw DbError(u"Die Terminliste %1 gibt es nicht."_s.arg(list.entry));
    QAbstractButton* button = preview ? m_preview : m_print;
    PrintButtonClicked(button, {PrintVariant::A, list.formType}, WindowPrintFormChoosers(this),
                       [&](bool, const QString& layout) {
                           entry(preview, filter, list.dateText, list.objektText, layout);
                       });
    // Applies the filter again from the filter box, the current row and the "Nur offene" box.
    filterChosen();
}

// Prints work sheets for one day, picked starting from the current row's date or from the daily
// list's today; cancelling the picker prints nothing.
void TF_TermEdit::printWorkSheets(bool preview) {
    table::Table& t = table();
    if (!t.isOpen())
        return;
    postPending();
    const QDate start =
        !t.isEmpty() && dateOf(t, kDate).isValid() ? dateOf(t, kDate) : DailyListToday();
    TDateTime chosen = DateTimeOfDate(start);
    if (!PickDateBeside(chosen, *this, width() - 400, 240))
        return;
    const QDate day = DateOfDateTime(chosen);
    const table::Bookmark mark = t.bookmark();
    // The grid is sorted by date, which can move the cursor, so the row is looked up again by
    // bookmark and the search line now searches the date column.
    m_sortColumn = SortGridByField(kDate, grid(), true);
    if (mark.valid && t.bookmarkValid(mark))
        t.gotoBookmark(mark);
    grid().followCursor();
    // Sheets are made from the table's active filter, the chosen day and the "Nur offene" box.
    const QList<TermWorkSheet> sheets =
        TermWorkSheetsOfDay(t.isFiltered() ? t.filter() : QString(), day, m_onlyOpen->isChecked());
    const PrintFormChoosers choosers = WindowPrintFormChoosers(this);
    // The sheets of a print share one PDF file (or printer).
    std::optional<report::PrintRun> run;
    if (!preview)
        run.emplace();
    for (const TermWorkSheet& sheet : sheets) {
        // Asked per object; a choice that is no work sheet ends the run.
        const PrintLayout layout = ResolvePrintLayout({PrintVariant::A, 41000}, choosers);
        if (!layout.prints())
            break;
        PrintArbeitsschein(preview, sheet.filter, sheet.dateText, sheet.objektText, sheet.address,
                           layout.layoutPath());
    }
    if (run)
        run->finish();
}

// Opens the delivery note of the current row in the registered editor, or the object's open note
// when none is linked yet; a row without an object does nothing.
void TF_TermEdit::editDeliveryNote() {
    const auto& edit = DeliveryNoteEntriesRegistry().editLieferschein;
    table::Table& t = table();
    if (!edit || !t.isOpen() || (t.isEmpty() && !t.isEditing()))
        return;
    postPending();
    const int objektNr = FieldInt(t, kObjekt);
    if (objektNr == 0)
        return;
    const int linked = FieldInt(t, kLsId);
    QString nr;
    if (linked != 0)
        nr = GetLSNrById(linked);
    else
        FindOpenLSOfObjekt(objektNr, kLsTypTermine, nr);
    // The returned id is stored in the row with the note's gross amount, or 0.0 when the id is 0,
    // and the row is posted at once.
    const int lsId = edit(nr, objektNr, true, kLsTypTermine, FieldInt(t, u"T_ID"_s));
    RefreshIfActive(DataModule1().TabLSKopf());
    source().startEdit();
    t.field(kLsId).setValue(lsId);
    t.field(u"T_GPreis"_s).setValue(lsId != 0 ? GetLSBrutto(lsId) : 0.0);
    t.post();
    source().notifyRecordChanged();
}

// Asks about the linked note only when one is linked, a delete function is registered and the
// appointment is not done, so done appointments keep their note.
void TF_TermEdit::guardDelete() {
    table::Table& t = table();
    const int lsId = FieldInt(t, kLsId);
    const auto& remove = DeliveryNoteEntriesRegistry().deleteLieferschein;
    if (lsId == 0 || !remove || GetFieldBoolOrDefault(t.findField(kDone), false))
        return;
    if (AskYesNo(u"Soll der mit dem Termin verbundene Lieferschein ebenfalls gelöscht werden?"_s))
        remove(lsId);
}

// Deletes every done appointment up to the current row's date, or up to EmptyDate's date when
// there is no row or date, after a confirmation and an offered backup; a stopped backup cancels
// the deletion.
void TF_TermEdit::deleteDone() {
    table::Table& t = table();
    if (!t.isOpen())
        return;
    postPending();
    const QDate row = t.isEmpty() ? QDate() : dateOf(t, kDate);
    const QDate limit = row.isValid() ? row : DateOfDateTime(EmptyDate);
    if (!AskYesNo(u"Alle erledigten Termine bis einschließlich "_s +
                  limit.toString(u"dd.MM.yyyy"_s) + u" löschen?"_s))
        return;
    if (OfferAutomaticBackup(AutoBackupSwitch::Ask, u"Löschung von Terminen"_s,
                             u"Autosicherung vor Löschung von Terminen am "_s +
                                 QDate::currentDate().toString(u"dd.MM.yyyy"_s)) ==
        AutoBackupOutcome::Stopped)
        return;
    DeleteDoneAppointments(limit);
    refreshGrid();
}

// The first show puts the panel at the grid's lower right corner, clamped at 0; later shows keep
// its last position, including where it was dragged.
void TF_TermEdit::toggleOptions() {
    if (m_optionsPanel->isVisible()) {
        m_optionsPanel->hide();
        return;
    }
    if (!m_optionsPlaced) {
        // At the lower right corner of the grid.
        const QRect g(grid().mapTo(this, QPoint(0, 0)), grid().size());
        m_optionsPanel->adjustSize();
        m_optionsPanel->move(qMax(0, g.right() - m_optionsPanel->width()),
                             qMax(0, g.bottom() - m_optionsPanel->height()));
        m_optionsPlaced = true;
    }
    m_optionsPanel->show();
    m_optionsPanel->raise();
}

void TF_TermEdit::setDone(bool done) {
    table::Table& t = table();
    if (!t.isOpen() || (t.isEmpty() && !t.isEditing()))
        return;
    // A pending edit is posted on its own: its refusal shows a message,
    // which must not wait inside the transaction of the change.
    postPending();
    SetTerminErledigt(DataModule1(), done);
    source().notifyRecordChanged();
    // Repainting the viewport lets the delegate show the new done colour at once.
    grid().viewport()->update();
}

void TF_TermEdit::toggleDone() {
    table::Table& t = table();
    if (!t.isOpen() || (t.isEmpty() && !t.isEditing()))
        return;
    // A null done field counts as open, so toggling it sets it to done.
    setDone(!GetFieldBoolOrDefault(t.findField(kDone), false));
}

// Return, Enter and Space toggle the done flag, J sets it and N clears it; other keys are not
// consumed. After posting, the cursor moves to the next row with the done column still selected,
// so repeated keys walk down the list.
bool TF_TermEdit::doneKey(int key) {
    table::Table& t = table();
    if (!t.isOpen() || (t.isEmpty() && !t.isEditing()))
        return false;
    const bool was = GetFieldBoolOrDefault(t.findField(kDone), false);
    bool done = was;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        done = !was;
        break;
    case Qt::Key_J:
        done = true;
        break;
    case Qt::Key_N:
        done = false;
        break;
    default:
        return false;
    }
    guarded(this, [&] {
        grid().commitEdit();
        source().startEdit();
        t.field(kDone).setValue(done);
        t.post();
        source().notifyRecordChanged();
        t.next();
        grid().followCursor();
        grid().selectField(kDone);
    });
    return true;
}

// Opens the multi-appointment form for the current row's object and date (EmptyDate's date when
// the row has none), then refreshes to show the new rows.
void TF_TermEdit::seriesOfCurrent() {
    table::Table& t = table();
    if (!t.isOpen() || t.isEmpty())
        return;
    postPending();
    const QDate d = dateOf(t, kDate);
    ShowMultiTermForm(FieldInt(t, kObjekt), d.isValid() ? d : DateOfDateTime(EmptyDate));
    refreshGrid();
}

// Focus goes to the grid before the insert, so the new row is edited there.
void TF_TermEdit::addEntry() {
    if (!table().isOpen())
        return;
    postPending();
    grid().setFocus();
    source().insert();
}

// The picker starts at the remembered date, not the row's date, and the chosen date becomes the
// remembered one, so later new rows get it too.
void TF_TermEdit::chooseDate() {
    table::Table& t = table();
    if (!t.isOpen())
        return;
    TDateTime date = DateTimeOfDate(m_remembered);
    if (!PickDateBeside(date, *this, 122, 128))
        return;
    const QDate chosen = DateOfDateTime(date);
    source().startEdit();
    t.field(kDate).setValue(chosen);
    m_remembered = chosen;
    source().notifyRecordChanged();
}

// The object sort order goes to the picker and back, and the hidden label keeps it for the next
// call and the placement file.
void TF_TermEdit::chooseObjekt() {
    table::Table& t = table();
    if (!t.isOpen())
        return;
    const QRect at = frameGeometry();
    QString sort = m_sortObj->text();
    const int chosen = SelectObjekt(m_currentObjekt, 400, at.left() + 40, at.top() + 240, sort);
    m_sortObj->setText(sort);
    // No choice (0) or the same object leaves the row untouched.
    if (chosen == 0 || chosen == m_currentObjekt)
        return;
    source().startEdit();
    t.field(kObjekt).setValue(chosen); // the rule makes it the current object
    m_currentObjekt = chosen;
    t.field(u"T_ObjName"_s).setValue(GetObjektMatchByNr(chosen));
    source().notifyRecordChanged();
}

// Only a different staff number is written, 0 included.
void TF_TermEdit::choosePersonal() {
    table::Table& t = table();
    if (!t.isOpen())
        return;
    const int start = FieldInt(t, u"T_PersNo"_s);
    const QRect at = frameGeometry();
    const int chosen = SelectPersonal(start, 200, at.left(), at.top() + 20, QString());
    if (chosen == start)
        return;
    source().startEdit();
    t.field(u"T_PersNo"_s).setValue(chosen);
    source().notifyRecordChanged();
}

// A tour can be assigned only while the row is marked for the tour list; the weekday comes from
// the row's date, or from EmptyDate when the row has none.
void TF_TermEdit::chooseTour() {
    table::Table& t = table();
    if (!t.isOpen() || !GetFieldBoolOrDefault(t.findField(kTaglist), false))
        return;
    const QDate d = dateOf(t, kDate);
    const int weekday = WeekdayOfDate(d.isValid() ? DateTimeOfDate(d) : EmptyDate);
    const QRect at = frameGeometry();
    const int chosen = SelectOtherTourOfDay(FieldInt(t, kTourNr), weekday, at.left() + 40,
                                            at.top() + 40, u"Tour zuweisen"_s);
    source().startEdit();
    // A cancelled choice takes the appointment off the daily lists.
    t.field(kTourNr).setValue(chosen < 0 ? 0 : chosen);
    // The tour change is posted at once.
    t.post();
    source().notifyRecordChanged();
}

// On entering the alarm date field, an empty alarm date is filled with the appointment date; a set
// alarm date or a row without a date is left as it is.
void TF_TermEdit::alarmDateEntered() {
    table::Table& t = table();
    if (!t.isOpen() || (t.isEmpty() && !t.isEditing()) || dateOf(t, kAlarmDate).isValid())
        return;
    const QDate d = dateOf(t, kDate);
    if (!d.isValid())
        return;
    source().startEdit();
    t.field(kAlarmDate).setValue(d);
    source().notifyRecordChanged();
}

void TF_TermEdit::showEvent(QShowEvent* event) {
    const bool first = !m_shownOnce;
    m_shownOnce = true;
    TF_TableForm::showEvent(event);
    // The first show sorts the grid; the search line searches that column.
    if (first && table().isOpen())
        m_sortColumn = LastSortColumn();
}

// Drags the options panel with the left mouse button and handles the filter box's Return and the
// grid's shortcut and done keys; other events go to the base form.
bool TF_TermEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_optionsPanel) {
        // The cast is used only after the type checks below have matched a mouse event.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragOffset = mouse->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            QPoint to = m_optionsPanel->mapToParent(mouse->position().toPoint() - m_dragOffset);
            // The panel is kept inside the form: a form 1000 wide and a panel 300 wide give x from
            // 0 to 700.
            to.setX(qBound(0, to.x(), qMax(0, width() - m_optionsPanel->width())));
            to.setY(qBound(0, to.y(), qMax(0, height() - m_optionsPanel->height())));
            m_optionsPanel->move(to);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
            m_dragging = false;
            return true;
        }
        // Other events of the options panel are not passed to the base filter.
        return false;
    }
    // The focus event is not consumed; the field still gets the focus after the prefill.
    if (m_optionFields && watched == m_optionFields->editor(kAlarmDate) &&
        event->type() == QEvent::FocusIn)
        guarded(this, [&] { alarmDateEntered(); });
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_filter && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            grid().setFocus();
            return true;
        }
        if (watched == &grid()) {
            // Alt+K runs the declared column action of the selected column, and the event is
            // consumed only when runColumnAction reports it handled.
            if (key->modifiers() == Qt::AltModifier && key->key() == Qt::Key_K)
                return runColumnAction(grid().selectedField());
            // Done keys count only without modifiers, in the done column and while no editor is
            // open in the current cell, so typing in an editor is not taken.
            if (key->modifiers() == Qt::NoModifier && isField(grid().selectedField(), kDone) &&
                !grid().isPersistentEditorOpen(grid().currentIndex()) && doneKey(key->key()))
                return true;
        }
    }
    return TF_TableForm::eventFilter(watched, event);
}

// Runs the form modally on the appointment table, opened together with the delivery-note heads
// that the grid's Lieferschein column reads. A termId of 0 skips the locate, so the table's
// current row is used.
void ShowTermEditForm(int termId) {
    TDataModule1& dm = DataModule1();
    const TimerWorkPause pause;
    table::Table& appointments = dm.TabTermObj();
    const TablesOpenedHere opened({&appointments, &dm.TabLSKopf()});
    // Before the tables close: a closed table keeps its read-only switch.
    const WritableAgain writable(appointments);
    // Without the edit right the table is read-only for the whole run; WritableAgain, declared
    // after the tables are opened and so destroyed before they are closed, resets this.
    dm.SetTableReadOnly(appointments, !HasEditRight(kRight));
    if (termId != 0)
        appointments.locate({u"T_ID"_s}, {termId});
    TF_TermEdit form(MainForm());
    PlaceBelowMainForm(&form, 0, 0, 0);
    form.exec();
}

#include "tf_termedit.moc"
