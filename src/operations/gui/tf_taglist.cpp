/*
 * Shows the daily lists of one day in three linked grids: the tours filtered to the day, then
 * their objects and the objects' activities, with two rich-text panes bound to the current
 * activity row. Every change goes through an operations function, such as deleting, setting a
 * state, moving or adding. After it, reload refreshes the three tables from the tours downward and
 * puts the cursors back by id. SetDay is the only path that moves the shown day: it recomputes
 * m_rights, which the data sources' rights checks and the menus read, refilters the tours and
 * refreshes the detail sources. A generation run goes through setRunning, which disables the
 * detail grids and shows the progress panel until the run ends.
 */
#include "operations/gui/tf_taglist.h"

#include "commercial/documents/deliverynoteentries.h"
#include "core/data/dailyrules/appointmentrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/timerworkpause.h"
#include "core/data/worktables/printforms.h"
#include "core/datagui/gridservices.h"
#include "core/files/programdirs.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/gui/previewrights.h"
#include "core/gui/rightsgate.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/settings/formplacement.h"
#include "core/settings/settingsfiles.h"
#include "core/values/calendar.h"
#include "core/values/datetext.h"
#include "core/values/datetimevalue.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/dialogs/tf_daterange.h"
#include "masterdata/dialogs/tf_rtfdlg.h"
#include "masterdata/dialogs/tf_seldaterange.h"
#include "masterdata/dialogs/tf_seltour.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "masterdata/lookupfields.h"
#include "operations/dailylistedits.h"
#include "operations/dailylistformhooks.h"
#include "operations/dailylistgeneration.h"
#include "operations/dailylistprintdata.h"
#include "operations/gui/dailylistprintdialogs.h"
#include "operations/gui/zeiterfparts.h"
#include "operations/untakendays.h"
#include "platform/errors.h"
#include "platform/report/printjob.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/userprompts.h"
#include "printing/documents/documentprints.h"
#include "printing/gui/printbutton.h"
#include "printing/operations/dailylistprints.h"
#include "printing/operations/termprints.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;
using widgets::guarded;

namespace {

// Field names of the daily tables that several methods read; kTitle is the caption of both tour
// pickers, in stateKey's move and in moveObject.
const QString kTourId = u"A_TourID"_s;
const QString kTourNr = u"A_TourNr"_s;
const QString kObjektNr = u"A_ObjektNr"_s;
const QString kTotId = u"A_TOTID"_s;
const QString kState = u"A_State"_s;
const QString kTitle = u"Neue Tour auswählen"_s;

// The form holds no table of its own: every method works on the data module's shared cursors, so a
// position one method sets is what the next one reads.
TDataModule1& dm() {
    return DataModule1();
}
table::Table& tours() {
    return dm().TabTglTour();
}
table::Table& objects() {
    return dm().TabTglObjekt();
}
table::Table& activities() {
    return dm().TabTglTaetig();
}

// Both conditions are needed before a field is read: a closed table and an empty one both make the
// current* accessors below return 0.
bool hasRow(table::Table& t) {
    return t.isOpen() && !t.isEmpty();
}

// The same text fills the date edit and the tours' filter expression, so the day shown and the day
// filtered always match.
QString dayText(const QDate& d) {
    return DateToStrDMY(DateTimeOfDate(d));
}

// A form file named without a folder lies in the client's form folder.
QString formFilePath(const QString& name) {
    // An empty name stays empty, so callers can still tell that no form is set; an absolute path
    // is kept as stored.
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    // For example, "Muster.rtf" becomes "Muster.rtf" inside FormDir.
    return QDir(FormDir).filePath(name);
}

// The name kept in A_Param: without the folder when it is the form folder.
QString formFileName(const QString& path) {
    const QFileInfo info(path);
    // The folders are compared as QDir objects, not as strings; FormDir/Muster.rtf comes back as
    // "Muster.rtf", and formFilePath turns that into the full path again, while a path in any
    // other folder is kept whole.
    return QDir(info.absolutePath()) == QDir(FormDir) ? info.fileName() : path;
}

} // namespace

TF_Taglist::TF_Taglist(QWidget* parent) : QDialog(parent) {
    setObjectName(u"TF_Taglist"_s);
    setWindowTitle(u"Tageslisten"_s);
    // The day starts as the list day DailyListToday reports; SetDay at the end of the constructor
    // applies it to the widgets built in between.
    m_day = DailyListToday();

    table::Table& a = activities();
    // The lookups give the activity grid readable status and source texts from the two code
    // tables; buildGrids shows them as the "Status" and "Erstellt" columns.
    AddLookupFields(a, {{u"AStatusName"_s, table::FieldType::String, 20, kState, u"TgLStat.DB"_s,
                         u"St_Nr"_s, u"St_Text"_s},
                        {u"ASourceName"_s, table::FieldType::String, 20, u"A_Source"_s,
                         u"TgLSrc.DB"_s, u"So_Nr"_s, u"So_Text"_s}});
    table::Table& t = tours();
    // The tour table is closed first, so the date index and the day filter are set on a closed
    // table and are in place when it opens.
    if (t.isOpen())
        t.close();
    t.setIndexName(u"I_DateTour"_s);
    t.setFilter(u"A_Date="_s + dayText(m_day));
    t.setFiltered(true);
    t.open();

    // The tour source wraps the filtered table directly; the object and activity sources are tied
    // by their table names to the shared master rows.
    m_tourSource = std::make_unique<widgets::DataSource>(t);
    m_objectSource = std::make_unique<widgets::DataSource>(objects());
    FollowSharedMasterRows(*m_objectSource, u"TabTglObjekt"_s);
    m_activitySource = std::make_unique<widgets::DataSource>(a);
    FollowSharedMasterRows(*m_activitySource, u"TabTglTaetig"_s);
    m_tourSource->setRightsCheck([this](widgets::EditAction action) {
        // Only edit and delete are weighed on the tours, both by m_rights, which applyRights
        // recomputes for each day; any other action, insert among them, is refused.
        return action == widgets::EditAction::Edit     ? m_rights.editable
               : action == widgets::EditAction::Delete ? m_rights.deleting
                                                       : false;
    });
    m_objectSource->setRightsCheck([this](widgets::EditAction action) {
        // Objects are never edited in place; a delete is allowed with the delete right and is then
        // carried out by the delete guard below.
        return action == widgets::EditAction::Delete && m_rights.deleting;
    });
    // The window changes an activity row in its two texts, which go into the
    // customer's control report, and its form file: on a past day both need
    // the right of recording work done as well.
    m_activitySource->setRightsCheck([this](widgets::EditAction action) {
        return action == widgets::EditAction::Edit     ? m_rights.texts
               : action == widgets::EditAction::Delete ? m_rights.deleting
                                                       : false;
    });
    m_activitySource->setRightsRefusal([this](widgets::EditAction action) {
        // A refused action tells the user why: an edit raises the refusal of the pop-up rights, a
        // delete that of the daily-list function's delete right.
        if (action == widgets::EditAction::Edit)
            requirePopupRights();
        else if (action == widgets::EditAction::Delete)
            RequireRight(DeleteRightOf(kDailyListFunction));
    });
    // An object and an activity row go with the list they leave without
    // work; the navigator's own delete is not wanted.
    m_objectSource->setDeleteGuard([this] {
        // The guard ends in Abort on both paths: after a No, and after its own delete and reload,
        // so the source never runs its own delete.
        if (!AskYesNo(u"Datensatz löschen?"_s))
            throw Abort{};
        // The tour id is read before the delete, because the object cursor moves once its row is
        // gone.
        const int tourId = currentTourId();
        DeleteDailyObject(tourId, currentObjektNr());
        reload(tourId, 0, 0);
        throw Abort{};
    });
    m_activitySource->setDeleteGuard([this] {
        if (!AskYesNo(u"Datensatz löschen?"_s))
            throw Abort{};
        // Tour and object are captured before DeleteDailyActivity, so reload can return to the
        // same object, with no activity to look for (totId 0).
        const int tourId = currentTourId();
        const int objektNr = currentObjektNr();
        DeleteDailyActivity(currentActivityId());
        reload(tourId, objektNr, 0);
        throw Abort{};
    });

    // The build order matters: the grids need the sources made above, the panes need the activity
    // source, and buildMenus attaches its menus to the grids.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    buildTop(*layout);
    buildGrids(*layout);
    buildBottom(*layout);
    buildMenus();

    // Alt+Up moves one day forward and Alt+Down one day back, as the arrow buttons do; for
    // example, on 14.03 Alt+Down shows 13.03.
    for (const auto& [keys, days] : {std::pair{QKeySequence(Qt::ALT | Qt::Key_Up), 1},
                                     std::pair{QKeySequence(Qt::ALT | Qt::Key_Down), -1}})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, days] { guarded(this, [&] { shiftDay(days); }); });
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_K), this), &QShortcut::activated, this,
            [this] { guarded(this, [&] { pickDay(); }); });
    // F10 does what the "Übernehmen" button does: it commits and posts any pending tour and
    // activity edit.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            [this] { guarded(this, [&] { postPending(); }); });
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace), this), &QShortcut::activated,
            this, [this] {
                guarded(this, [&] {
                    // Unlike the "Abbrechen" button, this drops only a pending activity edit; the
                    // notify makes the bound widgets and panes reread the restored row.
                    if (activities().isEditing())
                        activities().cancel();
                    m_activitySource->notifyRecordChanged();
                });
            });

    // A new tour row or a changed view can empty or fill the day, so the detail grids are
    // re-enabled on both signals.
    connect(m_tourSource.get(), &widgets::DataSource::recordChanged, this,
            [this] { EnableDetailGrids(); });
    connect(m_tourSource.get(), &widgets::DataSource::viewChanged, this,
            [this] { EnableDetailGrids(); });

    // The appointment rules call back into the form through this hook; the destructor clears it,
    // so it never reaches a deleted form.
    AppointmentRuleHooksRegistry().enableDetailGrids = [this] { EnableDetailGrids(); };

    auto* storage = new FormStorage(this, kPlacementFile04, u"Taglist"_s);
    // The column layouts of the three grids are kept through the form storage, and so is the
    // hidden object-sort label, so the object picker's sort choice is kept too.
    storage->setStoredProperties({u"GridTaetig.Columns"_s, u"GridObjekt.Columns"_s,
                                  u"GridTour.Columns"_s, u"lbSortObj.Caption"_s});
    resize(1240, 600);
    // SetDay is called last, once every widget it touches exists.
    SetDay(m_day);
}

TF_Taglist::~TF_Taglist() {
    AppointmentRuleHooksRegistry().enableDetailGrids = nullptr;
    // m_running means setRunning pushed a wait cursor; without this, a form destroyed during a run
    // would leave that cursor set.
    if (m_running)
        QApplication::restoreOverrideCursor();
    // The ControlsDisabled holders are released first, while the sources they refer to still
    // exist.
    m_objectsDetached.reset();
    m_activitiesDetached.reset();
    // The widgets are bound to the data sources, the sources to the tables.
    delete m_navigator;
    delete m_tourText;
    delete m_controlText;
    delete m_tourGrid;
    delete m_objectGrid;
    delete m_activityGrid;
    // The pointers are cleared so that later calls, such as EnableDetailGrids' check of
    // m_objectGrid, see the widgets as gone.
    m_navigator = nullptr;
    m_tourText = m_controlText = nullptr;
    m_tourGrid = m_objectGrid = m_activityGrid = nullptr;
    // The sources go in reverse order of creation, after every widget bound to them has been
    // deleted.
    m_activitySource.reset();
    m_objectSource.reset();
    m_tourSource.reset();
}

void TF_Taglist::buildTop(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(u"&Datum:"_s, this);
    m_dateEdit = new QLineEdit(this);
    m_dateEdit->setObjectName(u"EditDate"_s);
    // The width fits a date text of that pattern, plus room for the frame.
    m_dateEdit->setFixedWidth(m_dateEdit->fontMetrics().horizontalAdvance(u"00.00.00000"_s) + 16);
    // The filter gives the date edit a double click that opens the calendar, and plain Up and Down
    // that change the day.
    m_dateEdit->installEventFilter(this);
    label->setBuddy(m_dateEdit);
    // The typed date is applied once editing ends, by Enter or by leaving the field, not on every
    // keystroke.
    connect(m_dateEdit, &QLineEdit::editingFinished, this,
            [this] { guarded(this, [&] { dateEntered(); }); });
    auto* up =
        MakeArrowButton(this, u"UpDownDateUp"_s, Qt::UpArrow, u"Nächster Tag (Alt+Pfeil oben)"_s);
    auto* down = MakeArrowButton(this, u"UpDownDateDown"_s, Qt::DownArrow,
                                 u"Voriger Tag (Alt+Pfeil unten)"_s);
    connect(up, &QToolButton::clicked, this, [this] { guarded(this, [&] { shiftDay(1); }); });
    connect(down, &QToolButton::clicked, this, [this] { guarded(this, [&] { shiftDay(-1); }); });
    m_weekday = new QLabel(this);
    m_weekday->setObjectName(u"lbWochentag"_s);
    m_weekday->setMinimumWidth(80);
    row->addWidget(label);
    row->addWidget(m_dateEdit);
    row->addWidget(up);
    row->addWidget(down);
    row->addWidget(m_weekday);

    m_stateText = new QLabel(this);
    m_stateText->setObjectName(u"lbStateTxt"_s);
    m_stateNum = new QLabel(this);
    m_stateNum->setObjectName(u"lbStateNum"_s);
    m_stateNum->setFont(QFont(u"Monospace"_s));
    // The panel keeps its room while hidden, so the window does not grow
    // when a run shows it.
    for (QLabel* l : {m_stateText, m_stateNum}) {
        QSizePolicy policy = l->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        l->setSizePolicy(policy);
        l->hide();
    }
    m_stateText->setText(u"Tageslisten-Erstellung:"_s);
    // These are the resting texts; during a run, hooks.showState replaces both the caption and the
    // counts.
    m_stateNum->setText(u"    0    0"_s);
    row->addWidget(m_stateText);
    row->addWidget(m_stateNum);
    row->addStretch();

    m_create = MakeFormButton(this, u"btnCreateTL"_s, u"Er&zeugen"_s, u"Tageslisten erzeugen"_s);
    m_preview = MakeFormButton(this, u"sbtnPreview"_s, u"Vorsc&hau"_s,
                               u"Tagesliste und Arbeitsbericht der Tour ansehen"_s);
    MarkPreviewButton(m_preview);
    m_print =
        MakeFormButton(this, u"sbtnPrint"_s, u"Dr&uck"_s, u"Tageslisten eines Zeitraums drucken"_s);
    m_material = MakeFormButton(this, u"btnMaterial"_s, u"&Liefersch"_s,
                                u"Material des Objekts auf einem Lieferschein erfassen"_s);
    m_overview =
        MakeFormButton(this, u"sbtnMonplan"_s, u"Übersicht"_s, u"Monatsübersicht der Touren"_s);
    auto* info = MakeFormButton(this, u"sbtnInfo"_s, u"&?Info?"_s);
    auto* close = MakeFormButton(this, u"btnClose"_s, u"S&chließen"_s);
    // held keeps each button disabled and pressed while its action runs, so a second click cannot
    // start the action again.
    connect(m_create, &QPushButton::clicked, this,
            [this] { held(m_create, [&] { createLists(); }); });
    connect(m_preview, &QPushButton::clicked, this,
            [this] { held(m_preview, [&] { previewList(); }); });
    connect(m_print, &QPushButton::clicked, this, [this] { held(m_print, [&] { printRange(); }); });
    // A delivery note is written only with the material function's "ändern"
    // (a new one also with its "erzeugen"): who may only look creates,
    // changes and links nothing.
    RightsGate::of(*this).button(
        m_material, EditRightOf(kDailyListMaterialFunction),
        [this] { held(m_material, [&] { editMaterial(); }); }, RightsGate::Absent::Grey);
    connect(m_overview, &QPushButton::clicked, this,
            [this] { held(m_overview, [&] { showOverview(); }); });
    connect(info, &QPushButton::clicked, this,
            [this] { guarded(this, [] { ShowHandbuchPage(u"Tageslisten.html"_s); }); });
    // reject reaches the done override below, so a pending edit is posted on this path as well.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {m_create, m_preview, m_print, m_material, m_overview, info, close})
        row->addWidget(b);
    layout.addLayout(row);
}

void TF_Taglist::buildGrids(QVBoxLayout& layout) {
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QSplitter(Qt::Vertical, split);
    m_tourGrid = new widgets::DataGrid(*m_tourSource, left);
    m_tourGrid->setObjectName(u"GridTour"_s);
    m_tourGrid->setColumns({{kTourNr, u"Tour-Nr"_s, 7},
                            {u"A_Pattern"_s, u"Dienst"_s, 6},
                            {u"A_Bezeichnung"_s, u"Beschreibung"_s, 20},
                            {u"A_PersNr"_s, u"PersNr"_s, 6},
                            {u"A_PersName"_s, u"Mitarbeiter"_s, 16}});
    m_objectGrid = new widgets::DataGrid(*m_objectSource, left);
    m_objectGrid->setObjectName(u"GridObjekt"_s);
    m_objectGrid->setColumns({{kObjektNr, u"Obj.-Nr."_s, 7, true},
                              {u"A_ObjektBez"_s, u"Objektbezeichnung"_s, 24, true},
                              {u"A_VonUhr"_s, u"von Uhr"_s, 6, true},
                              {u"A_BisUhr"_s, u"bis Uhr"_s, 6, true}});
    // The object grid is read-only, which is why editMaterial writes the note id through a cursor
    // of its own.
    m_objectGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* right = new QWidget(split);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    m_activityGrid = new widgets::DataGrid(*m_activitySource, right);
    m_activityGrid->setObjectName(u"GridTaetig"_s);
    m_activityGrid->setColumns({{u"A_TaetigNr"_s, u"Tät.-Nr."_s, 6, true},
                                {u"A_ServiceID"_s, u"D"_s, 2, true},
                                {u"A_ZusatzText"_s, u"Bezeichnung der Tätigkeit"_s, 28, true},
                                {u"AStatusName"_s, u"Status"_s, 11, true},
                                {u"ASourceName"_s, u"Erstellt"_s, 11, true},
                                {u"A_Rueckstand"_s, u"R"_s, 3, true},
                                {u"A_Param"_s, u"Zusatz"_s, 14, true}});
    // Activity rows change only through the keys eventFilter handles, the menu and the two text
    // panes, never by editing a cell.
    m_activityGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rightColumn->addWidget(m_activityGrid, 1);

    auto* navRow = new QHBoxLayout;
    // The navigator starts on the tour source; gridEntered moves it to whichever grid has the
    // focus.
    m_navigator = new widgets::DbNavigator(*m_tourSource, right);
    m_navigator->setObjectName(u"DBNavigator1"_s);
    // Post and cancel are the form's own buttons, which act on tours and activities together;
    // inserting an activity goes through m_insert.
    for (auto b : {widgets::DbNavigator::Insert, widgets::DbNavigator::Edit,
                   widgets::DbNavigator::Post, widgets::DbNavigator::Cancel})
        m_navigator->setButtonVisible(b, false);
    // The navigator's insert on the activities adds an activity as the menu does.
    m_insert = new QToolButton(right);
    m_insert->setObjectName(u"btnInsertTaetig"_s);
    m_insert->setText(u"+"_s);
    m_insert->setToolTip(u"Tätigkeit hinzufügen"_s);
    connect(m_insert, &QToolButton::clicked, this, [this] {
        guarded(this, [&] {
            // The rights are checked here first, because addActivity itself returns silently when
            // the editable right is missing.
            requirePopupRights();
            addActivity();
        });
    });
    auto* post =
        MakeFormButton(right, u"SpeedButton1"_s, u"Überneh&men"_s, u"Eingaben übernehmen (F10)"_s);
    auto* cancel = MakeFormButton(right, u"SpeedButton2"_s, u"&Abbrechen"_s,
                                  u"Eingaben verwerfen (Alt+Rück)"_s);
    connect(post, &QPushButton::clicked, this, [this] { guarded(this, [&] { postPending(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        guarded(this, [&] {
            // Objects are never edited, so only the tours and the activities can hold a pending
            // edit to cancel.
            for (table::Table* t : {&tours(), &activities()})
                if (t->isOpen() && t->isEditing())
                    t->cancel();
            m_tourSource->notifyRecordChanged();
            m_activitySource->notifyRecordChanged();
        });
    });
    navRow->addWidget(m_navigator);
    navRow->addWidget(m_insert);
    navRow->addStretch();
    navRow->addWidget(post);
    navRow->addWidget(cancel);
    rightColumn->addLayout(navRow);

    for (widgets::DataGrid* grid : {m_tourGrid, m_objectGrid, m_activityGrid}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Focus and key events reach eventFilter through the grid itself; it drives the highlight
        // and the key handling of the activity grid.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        grid->gridModel().setMessageParent(this);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        SetGridColor(*grid, palette().color(QPalette::Base));
    }
    connect(m_tourGrid, &widgets::DataGrid::titleClicked, this, [this](int, const QString& field) {
        // A click on a column title of the tour grid sorts the tour grid by that field.
        guarded(this, [&] { SortGridByField(field, *m_tourGrid, true); });
    });
    connect(m_objectGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guarded(this, [&] { addObject(); }); });
    connect(m_activityGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guarded(this, [&] { addActivity(); }); });
    // The object grid gets two thirds of the left column's height, and the right side gets 3 of
    // the 5 width shares.
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 2);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout.addWidget(split, 1);
    // Highlights the tour grid and binds the navigator to it before the first focus event arrives.
    gridEntered(m_tourGrid);
}

void TF_Taglist::buildBottom(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    auto pane = [&](const QString& name, const QString& caption, const QString& field,
                    widgets::DbRichEdit*& edit) {
        auto* box = new QGroupBox(caption, this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(4, 2, 4, 4);
        // Both panes are bound to the activity source, so they show the texts of the current
        // activity row.
        edit = new widgets::DbRichEdit(*m_activitySource, field, box);
        edit->setObjectName(name);
        // The text joins the row's pending edit: "Überneh&men" stores it,
        // "&Abbrechen" takes it back.
        edit->setStoredByForm(true);
        edit->setMinimumHeight(70);
        edit->setMaximumHeight(96);
        column->addWidget(edit);
        // A click on the caption opens the editor as a click on the text does.
        box->installEventFilter(this);
        // eventFilter reads this property on a mouse press to find the editor that belongs to the
        // box.
        box->setProperty("richEdit", QVariant::fromValue(static_cast<QObject*>(edit)));
        row->addWidget(box, 2);
    };
    pane(u"REditTourText"_s, u"Text Tagesliste"_s, u"A_TourText"_s, m_tourText);
    pane(u"REditKontrollText"_s, u"Text  Kontrollbericht"_s, u"A_KontrollText"_s, m_controlText);

    auto* terms = new QGroupBox(u"Termine"_s, this);
    terms->setObjectName(u"GbTermine"_s);
    auto* termColumn = new QVBoxLayout(terms);
    termColumn->setContentsMargins(4, 2, 4, 4);
    m_termList =
        MakeFormButton(terms, u"sbtnTermine"_s, u"Ansehen"_s, u"Termine des Tages ansehen"_s);
    m_termPreview = MakeFormButton(terms, u"sbtnTerminPrev"_s, u"Vorschau"_s,
                                   u"Arbeitsscheine und Lieferscheine der Termine ansehen"_s);
    MarkPreviewButton(m_termPreview);
    m_termPrint = MakeFormButton(terms, u"sbtnTermPrint"_s, u"Drucken"_s,
                                 u"Arbeitsscheine und Lieferscheine der Termine drucken"_s);
    connect(m_termList, &QPushButton::clicked, this,
            [this] { guarded(this, [&] { showAppointments(); }); });
    connect(m_termPreview, &QPushButton::clicked, this,
            [this] { held(m_termPreview, [&] { printAppointmentSheets(true); }); });
    // The print button of the appointments is wired through the rights gate with the daily-list
    // print right; the preview button is not.
    RightsGate::of(*this).button(m_termPrint, PrintRightOf(kDailyListFunction), [this] {
        held(m_termPrint, [&] { printAppointmentSheets(false); });
    });
    for (QPushButton* b : {m_termList, m_termPreview, m_termPrint})
        termColumn->addWidget(b);
    row->addWidget(terms);
    layout.addLayout(row);

    // The appointment list of the day, over the grids while shown.
    m_termBox = new QGroupBox(this);
    m_termBox->setObjectName(u"GbTerminListe"_s);
    // It lies over the activity grid: its caption row must hide the grid too.
    m_termBox->setAutoFillBackground(true);
    auto* listColumn = new QVBoxLayout(m_termBox);
    m_termLines = new QListWidget(m_termBox);
    m_termLines->setObjectName(u"List1"_s);
    m_termLines->setFont(QFont(u"Monospace"_s));
    m_termLines->installEventFilter(this);
    auto* closeList = MakeFormButton(m_termBox, u"btnCloseList"_s, u"Schließen"_s);
    connect(closeList, &QPushButton::clicked, this, [this] {
        m_termBox->hide();
        // showAppointments disables the "Ansehen" button while the list is shown, so each way of
        // closing the list enables it again.
        m_termList->setEnabled(true);
    });
    listColumn->addWidget(m_termLines, 1);
    listColumn->addWidget(closeList, 0, Qt::AlignRight);
    m_termBox->hide();

    // The hidden label carries the object picker's sort text from one addObject call to the next
    // and, through the form storage, across sessions.
    m_sortObj = new QLabel(this);
    m_sortObj->setObjectName(u"lbSortObj"_s);
    m_sortObj->hide();
}

void TF_Taglist::buildMenus() {
    // Every entry but the open list changes the lists: it needs what the
    // pop-ups need, and says so when it is reached without.
    auto act = [this](QMenu* menu, const QString& name, const QString& caption,
                      std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        // run is captured by value, because the connection outlives the act call that received it.
        connect(a, &QAction::triggered, this, [this, run] {
            guarded(this, [&] {
                requirePopupRights();
                run();
            });
        });
        return a;
    };
    m_tourMenu = new QMenu(this);
    m_tourMenu->setObjectName(u"PopupGridOptions"_s);
    m_allToursDone = act(m_tourMenu, u"AlleTourenerledigen1"_s, u"Alle Touren erledigen"_s,
                         [this] { allToursDone(); });
    m_tourDone = act(m_tourMenu, u"Alleerledigtsetzen1"_s,
                     u"Alle offenen Positionen erledigt setzen"_s, [this] { tourDone(); });
    m_closing = act(m_tourMenu, u"AlleTourenbisDatumerledigen1"_s,
                    u"Alle Touren bis Datum erledigen"_s, [this] { closeOldLists(); });
    // The open list is not created through act, so its entry skips requirePopupRights.
    m_openList = m_tourMenu->addAction(u"Offenliste alle Touren"_s);
    m_openList->setObjectName(u"OffenlistealleTouren1"_s);
    connect(m_openList, &QAction::triggered, this,
            [this] { guarded(this, [&] { showOpenList(); }); });

    m_objectMenu = new QMenu(this);
    m_objectMenu->setObjectName(u"PopupObjekt"_s);
    m_objectDone = act(m_objectMenu, u"Alleerledigtsetzen2"_s,
                       u"Alle offenen Positionen erledigt setzen"_s, [this] { objectDone(); });
    m_addObject =
        act(m_objectMenu, u"Objekthinzufuegen"_s, u"Objekt hinzufügen"_s, [this] { addObject(); });
    m_moveObject = m_objectMenu->addMenu(u"Objekt verlegen"_s);
    m_moveObject->setObjectName(u"Objektverlegen1"_s);
    // Both entries go to moveObject: "Gleiches Datum" keeps the shown day, "Anderes Datum" asks
    // for one.
    act(m_moveObject, u"GleichesDatum1"_s, u"Gleiches Datum"_s, [this] { moveObject(true); });
    act(m_moveObject, u"AnderesDatum1"_s, u"Anderes Datum"_s, [this] { moveObject(false); });

    m_activityMenu = new QMenu(this);
    m_activityMenu->setObjectName(u"PopupTaetig"_s);
    m_addActivity = act(m_activityMenu, u"TaetigHinzufuegen"_s, u"Tätigkeit hinzufügen"_s,
                        [this] { addActivity(); });
    m_formFile = act(m_activityMenu, u"Formularzuweisen1"_s, u"Formular zuweisen/bearbeiten"_s,
                     [this] { editFormFile(); });
    m_activityMenu->addSeparator();
    m_done = act(m_activityMenu, u"Erledigtsetzen1"_s, u"Erledigt setzen"_s,
                 [this] { stateKey(StateKey::Done); });
    m_transfer = act(m_activityMenu, u"Uebertragen1"_s, u"Übertragen auf Folgetour"_s,
                     [this] { stateKey(StateKey::Transfer); });
    m_move = act(m_activityMenu, u"Verlegen1"_s, u"Verlegen in andere Tour"_s,
                 [this] { stateKey(StateKey::Move); });
    m_skip =
        act(m_activityMenu, u"Auslassen1"_s, u"Auslassen"_s, [this] { stateKey(StateKey::Skip); });
    m_open = act(m_activityMenu, u"Offensetzen1"_s, u"Offen setzen"_s,
                 [this] { stateKey(StateKey::Open); });

    const std::pair<widgets::DataGrid*, QMenu*> menus[] = {
        {m_tourGrid, m_tourMenu}, {m_objectGrid, m_objectMenu}, {m_activityGrid, m_activityMenu}};
    for (const auto& [grid, menu] : menus)
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, menu](const QPoint& at) {
                    // guarded reports failure by its result, so a refused right or an error in
                    // updateMenus means the menu never opens.
                    if (!guarded(this, [&] {
                            requirePopupRights();
                            updateMenus();
                        }))
                        return;
                    menu->popup(grid->viewport()->mapToGlobal(at));
                });
}

void TF_Taglist::updateMenus() {
    const QDate today = DailyListToday();
    // The day is classed against the list day; for example, with today 14.03, the 13.03 is Past
    // and the 15.03 is Future.
    const ListDay day = m_day < today    ? ListDay::Past
                        : m_day == today ? ListDay::Today
                                         : ListDay::Future;
    // Each level counts only if the level above has a row, so a stale cursor on a detail table
    // cannot enable any entry.
    const bool tour = hasRow(tours());
    const bool object = tour && hasRow(objects());
    const bool row = object && hasRow(activities());
    const TourMenu t = TourMenuFor(day, tour);
    m_allToursDone->setEnabled(t.allToursDone);
    m_tourDone->setEnabled(t.tourDone);
    m_closing->setEnabled(t.closing);
    m_openList->setEnabled(bool(DailyListFormHooksRegistry().showOpenList));
    const ObjectMenu o = ObjectMenuFor(day, tour, object);
    m_objectDone->setEnabled(o.objectDone);
    m_addObject->setEnabled(o.addObject);
    m_moveObject->setEnabled(o.moveObject);
    // ActivityHasFunction is asked only when an activity row exists; otherwise the field would be
    // read from an empty table.
    const bool function = row && ActivityHasFunction(currentTourId(), currentObjektNr(),
                                                     FieldInt(activities(), u"A_TaetigNr"_s));
    const ActivityMenu a =
        ActivityMenuFor(day, object, row ? FieldInt(activities(), kState) : -1, function);
    m_addActivity->setEnabled(a.addActivity);
    m_formFile->setEnabled(a.form);
    m_done->setEnabled(a.done);
    m_transfer->setEnabled(a.transfer);
    m_move->setEnabled(a.move);
    m_skip->setEnabled(a.skip);
    m_open->setEnabled(a.open);
}

void TF_Taglist::SetDay(const QDate& day) {
    m_day = day;
    m_dateEdit->setText(dayText(day));
    m_weekday->setText(QLocale(QLocale::German, QLocale::Germany).dayName(day.dayOfWeek()));
    // The rights are set before the refilter, so the sources' rights checks already answer for the
    // new day.
    applyRights();
    table::Table& t = tours();
    // A pending tour edit is posted first, while the cursor is still on the row that was edited
    // and before the filter moves it.
    if (t.isOpen() && t.isEditing())
        t.post();
    t.setFilter(u"A_Date="_s + dayText(day));
    t.setFiltered(true);
    // While the table is closed, as during withToursClosed, only the filter is set; the reopen
    // there calls SetDay again.
    if (t.isOpen()) {
        t.first();
        m_tourSource->refresh();
        m_objectSource->notifyViewChanged();
        m_activitySource->notifyViewChanged();
    }
    EnableDetailGrids();
}

void TF_Taglist::applyRights() {
    // The rights depend only on whether the shown day lies before the list day.
    m_rights = DailyListRightsFor(m_day < DailyListToday());
    m_print->setVisible(m_rights.print);
    m_create->setVisible(m_rights.create);
    m_material->setVisible(m_rights.material);
    // Only a missing editor greys the button here; the rights gate greys it
    // for a missing right and keeps its own tooltip then.
    if (!DeliveryNoteEntriesRegistry().editLieferschein) {
        m_material->setEnabled(false);
        m_material->setToolTip(
            u"Der Lieferschein-Editor ist in diesem Programm nicht verfügbar."_s);
    }
    m_overview->setVisible(m_rights.overview);
    m_overview->setEnabled(bool(DailyListFormHooksRegistry().showMonthlyOverview));
    // The null check covers a call made before the panes are built or after the destructor has
    // deleted them.
    for (widgets::DbRichEdit* edit : {m_tourText, m_controlText})
        if (edit)
            edit->setEnabled(m_rights.editable);
    m_navigator->setButtonVisible(widgets::DbNavigator::Delete, m_rights.deleting);
    // Each source re-emits its state, so the widgets bound to it re-ask the rights checks, which
    // read m_rights.
    for (widgets::DataSource* s :
         {m_tourSource.get(), m_objectSource.get(), m_activitySource.get()})
        Q_EMIT s->stateChanged();
}

void TF_Taglist::EnableDetailGrids() {
    // This can run from the hooks before the grids exist, or while withToursClosed keeps the tours
    // closed; it then does nothing.
    if (!m_objectGrid || !tours().isOpen() || !objects().isOpen() || !activities().isOpen())
        return;
    // The detail grids work only when the day has at least one tour and no generation run is going
    // on.
    const bool any = !tours().isEmpty();
    m_objectGrid->setEnabled(any && !m_running);
    m_activityGrid->setEnabled(any && !m_running);
}

void TF_Taglist::gridEntered(widgets::DataGrid* grid) {
    for (widgets::DataGrid* g : {m_tourGrid, m_objectGrid, m_activityGrid})
        SetGridColor(*g, g == grid ? QColor(255, 255, 225) : palette().color(QPalette::Base));
    // The navigator follows the focused grid, so its delete and its moves act on that grid's
    // table.
    m_navigator->setDataSource(grid->source());
    m_insert->setVisible(grid == m_activityGrid);
    // The activity grid starts in the status column, which the state keys change.
    if (grid == m_activityGrid)
        grid->selectField(u"AStatusName"_s);
}

int TF_Taglist::currentTourId() const {
    // 0 means "no tour": every caller treats an id or number of 0 as nothing selected.
    return hasRow(tours()) ? FieldInt(tours(), kTourId) : 0;
}
int TF_Taglist::currentTourNr() const {
    return hasRow(tours()) ? FieldInt(tours(), kTourNr) : 0;
}
int TF_Taglist::currentObjektNr() const {
    // An object counts only with a tour row, and currentActivityId needs an object, so a stale
    // detail cursor always reads as 0.
    return hasRow(tours()) && hasRow(objects()) ? FieldInt(objects(), kObjektNr) : 0;
}
int TF_Taglist::currentActivityId() const {
    return currentObjektNr() != 0 && hasRow(activities()) ? FieldInt(activities(), kTotId) : 0;
}

void TF_Taglist::postPending() {
    // The open cell editors are committed first; a value still in an editor would not be in the
    // row when it is posted.
    for (widgets::DataGrid* g : {m_tourGrid, m_activityGrid})
        g->commitEdit();
    for (table::Table* t : {&tours(), &activities()})
        if (t->isOpen() && t->isEditing())
            t->post();
}

void TF_Taglist::reload(int tourId, int objektNr, int totId) {
    table::Table& t = tours();
    if (!t.isOpen())
        return;
    // The levels refresh from the top down: the objects depend on the tour cursor, and the
    // activities on the object cursor.
    m_tourSource->refresh();
    if (tourId != 0)
        t.locate({kTourId}, {tourId});
    objects().refresh();
    m_objectSource->notifyViewChanged();
    if (objektNr != 0 && hasRow(objects()))
        objects().locate({kObjektNr}, {objektNr});
    activities().refresh();
    m_activitySource->notifyViewChanged();
    if (totId != 0 && hasRow(activities()))
        activities().locate({kTotId}, {totId});
    // The grids scroll to the located rows, which were moved through the table and not through the
    // grids.
    for (widgets::DataGrid* g : {m_tourGrid, m_objectGrid, m_activityGrid})
        g->followCursor();
    EnableDetailGrids();
}

void TF_Taglist::held(QPushButton* button, const std::function<void()>& action) {
    button->setEnabled(false);
    button->setDown(true);
    // guarded reports an error by its result rather than by throwing, so the button is always
    // released again.
    guarded(this, action);
    button->setDown(false);
    button->setEnabled(true);
}

void TF_Taglist::shiftDay(int days) {
    // Unlike a plain SetDay, which posts only a tour edit, moving by a day also posts a pending
    // activity edit.
    postPending();
    SetDay(m_day.addDays(days));
    m_tourGrid->setFocus();
}

void TF_Taglist::pickDay() {
    TDateTime chosen = DateTimeOfDate(m_day);
    if (PickDateBeside(chosen, *this, 122, 128))
        SetDay(DateOfDateTime(chosen));
    else
        SetDay(m_day);
    m_tourGrid->setFocus();
}

void TF_Taglist::dateEntered() {
    const QString text = m_dateEdit->text().trimmed();
    // A valid date that is the day already shown changes nothing; any other valid date is applied.
    if (IsValidDateStr(text)) {
        const QDate typed = DateOfDateTime(StrToDateDMY(text));
        if (typed != m_day)
            SetDay(typed);
        return;
    }
    // Text that is no valid date is replaced by the shown day, so the edit never keeps a day that
    // is not applied.
    m_dateEdit->setText(dayText(m_day));
}

bool TF_Taglist::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_dateEdit) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            guarded(this, [&] { pickDay(); });
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (k->modifiers() == Qt::NoModifier &&
                (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
                guarded(this, [&] { shiftDay(k->key() == Qt::Key_Up ? 1 : -1); });
                return true;
            }
        }
    }
    for (widgets::DataGrid* g : {m_tourGrid, m_objectGrid, m_activityGrid})
        if (g && watched == g && event->type() == QEvent::FocusIn)
            gridEntered(g);
    if (watched == m_activityGrid && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // The navigation keys pass through to the grid; every other key is either handled here or
        // swallowed.
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Escape:
            return false;
        case Qt::Key_Delete:
            // Ctrl+Entf passes through to the grid's delete, which the activity source's rights
            // check and delete guard handle.
            if (k->modifiers() & Qt::ControlModifier)
                return false;
            // Plain Entf deletes nothing here: the user learns what does.
            guarded(this, [&] {
                // The delete right is checked first, so a user without it hears about the missing
                // right rather than the hint.
                RequireRight(DeleteRightOf(kDailyListFunction));
                ShowInfo(u"Eine Tätigkeit der Tagesliste löschen Sie mit Strg+Entf."_s);
            });
            return true;
        case Qt::Key_Insert:
            // Einfg adds an activity, as a double click and the menu entry do.
            guarded(this, [&] { addActivity(); });
            return true;
        default:
            break;
        }
        if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            return false; // shortcuts and mnemonics
        // StateKeyOf maps the key code and its text to a state key; keys without a state key are
        // still swallowed.
        const StateKey key = StateKeyOf(k->key(), k->text());
        if (key != StateKey::None)
            guarded(this, [&] { stateKey(key); });
        return true; // every other key is swallowed
    }
    if (watched == m_objectGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        guarded(this, [&] { addObject(); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Only the group boxes of the two panes carry the richEdit property, so a press anywhere
        // else passes on.
        if (auto* edit = qobject_cast<widgets::DbRichEdit*>(
                watched->property("richEdit").value<QObject*>())) {
            guarded(this, [&] { edit->openEditor(); });
            return true;
        }
    }
    // The appointment list closes as soon as it loses the focus, just as the "Schließen" button
    // closes it.
    if (watched == m_termLines && event->type() == QEvent::FocusOut) {
        m_termBox->hide();
        m_termList->setEnabled(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Taglist::done(int result) {
    // Any way the dialog closes, a pending edit is posted first; a failure is shown without
    // keeping the dialog open.
    guarded(this, [&] { postPending(); });
    // m_recorded is set when the user recorded work on a past day or closed lists, and the hint is
    // shown once, on closing.
    if (m_recorded)
        ShowInfo(DailyListsClosingHint());
    QDialog::done(result);
}

// ---------------------------------------------------------------------------
// Generation

void TF_Taglist::setRunning(bool running) {
    // A repeated call with the same value returns here, so the wait cursor is pushed at most once
    // and restored once.
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The holders keep the object and activity controls disabled for the run; they are
        // released in the reverse order.
        m_objectsDetached = std::make_unique<widgets::ControlsDisabled>(*m_objectSource);
        m_activitiesDetached = std::make_unique<widgets::ControlsDisabled>(*m_activitySource);
        m_stateText->show();
        m_stateNum->show();
    } else {
        m_activitiesDetached.reset();
        m_objectsDetached.reset();
        m_stateText->hide();
        m_stateNum->hide();
        QApplication::restoreOverrideCursor();
    }
    EnableDetailGrids();
}

void TF_Taglist::createLists() {
    postPending();
    DailyListRunHooks hooks;
    // A cancelled range returns false, and the run then ends without creating anything.
    hooks.pickRange = [](QDate& from, QDate& to) {
        TDateTime f = DateTimeOfDate(from);
        TDateTime t = DateTimeOfDate(to);
        if (!PickDateRange(f, t))
            return false;
        from = DateOfDateTime(f);
        to = DateOfDateTime(t);
        return true;
    };
    hooks.setRunning = [this](bool running) { setRunning(running); };
    hooks.showDay = [this](const QDate& day) { SetDay(day); };
    hooks.showState = [this](const QString& caption, const QString& counts) {
        m_stateText->setText(caption);
        m_stateNum->setText(counts);
    };
    hooks.processEvents = [] {
        // User input is excluded, so the panel and the grids repaint during the run while clicks
        // and keys wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Cursor, panel and grids come back however the run ends.
    struct Restore {
        TF_Taglist* form;
        ~Restore() {
            form->setRunning(false);
            form->EnableDetailGrids();
        }
    } restore{this};
    // A copy: the run moves the shown day.
    const QDate shown = m_day;
    CreateDailyLists(dm(), DailyListToday(), shown, hooks);
    // reload refreshes the tables without locating any row.
    reload(0, 0, 0);
}

// ---------------------------------------------------------------------------
// State keys, moves and additions

bool TF_Taglist::askMoveDate(QDate& date) {
    // The calendar is asked for only while the main window's "VerlegenmitKalender1" action is
    // checked; otherwise the proposed date is used as it is.
    QWidget* main = MainForm();
    const QAction* withCalendar =
        main ? main->findChild<QAction*>(u"VerlegenmitKalender1"_s) : nullptr;
    if (!withCalendar || !withCalendar->isChecked())
        return true;
    // The loop repeats until the date is acceptable or the calendar is cancelled.
    for (;;) {
        TDateTime chosen = DateTimeOfDate(date);
        if (!PickDateBeside(chosen, *this, 122, 128))
            return false;
        const QDate picked = DateOfDateTime(chosen);
        // Work moved is work still to do: a list of a day gone by would show
        // it as missed, as moving an object refuses too.
        if (picked < DailyListToday())
            ShowError(u"Das gewünschte Datum ist bereits abgelaufen!"_s);
        else if (picked.dayOfWeek() != date.dayOfWeek())
            ShowError(u"Zum gewünschten Datum ist die Tour nicht verfügbar!"_s);
        else {
            date = picked;
            return true;
        }
    }
}

void TF_Taglist::requirePopupRights() const {
    if (m_rights.popups)
        return;
    // Each RequireRight stops the caller when its right is missing, so the edit right is checked
    // first and the past-day right second.
    RequireRight(EditRightOf(kDailyListFunction));
    RequireRight(kDailyListPastDayRight);
}

void TF_Taglist::stateKey(StateKey key) {
    // The keys change the record that becomes the customer's control report:
    // they need what the popup entries doing the same need, the edit right,
    // on a past day also that of recording work done.
    if (key == StateKey::None || currentActivityId() == 0)
        return;
    // Without the rights the key says so rather than doing nothing.
    requirePopupRights();
    postPending();
    const int tourId = currentTourId();
    const int objektNr = currentObjektNr();
    const int totId = currentActivityId();
    bool changed = false;
    bool gone = false;
    // A key that maps to a state only sets that state; Transfer and Move go to the move branch
    // below.
    if (const int state = StateOfKey(key); state >= 0) {
        changed = SetDailyActivityState(totId, state);
    } else {
        // Transfer keeps the current tour; Move asks for one first, and a negative result means
        // the picker was cancelled.
        int tourNr = currentTourNr();
        if (key == StateKey::Move) {
            const QRect at = frameGeometry();
            tourNr = SelectTour(tourNr, at.left() + 40, at.top() + 240, kTitle);
            if (tourNr < 0)
                return;
        }
        // The target date is the tour's next date after the shown day; askMoveDate may let the
        // user change it.
        QDate date = NextTourDate(tourNr, m_day);
        if (!askMoveDate(date))
            return;
        // The same tour on the same day would be no move at all, so nothing is done.
        if (tourNr == currentTourNr() && date == m_day)
            return;
        // A moved activity leaves this list, and gone keeps the cursor from stepping past it
        // below.
        changed = gone = MoveDailyActivity(dm(), totId, tourNr, date);
    }
    if (!changed)
        return;
    // A change on a past day counts as recorded work, which done later reports.
    if (m_day < DailyListToday())
        m_recorded = true;
    // The key then acts as Down: the next row.
    reload(tourId, objektNr, totId);
    if (!gone && hasRow(activities())) {
        // After a state change the cursor steps to the next row, so the user can go down the list
        // key by key.
        activities().next();
        m_activityGrid->followCursor();
    }
}

void TF_Taglist::addObject() {
    // Nothing is added without a tour, on a past day or without the editable right; these cases
    // return without a message.
    if (currentTourId() == 0 || m_day < DailyListToday() || !m_rights.editable)
        return;
    postPending();
    const QRect at = frameGeometry();
    // The picker may change the sort; it is kept in the hidden label for the next call and for the
    // form storage.
    QString sort = m_sortObj->text();
    const int nr = SelectObjekt(0, 400, at.left() + 40, at.top() + 40, sort);
    m_sortObj->setText(sort);
    // A number of zero or less means the picker was cancelled.
    if (nr <= 0)
        return;
    const int tourId = currentTourId();
    switch (AddObjectToDailyTour(dm(), tourId, nr)) {
    case ManualAdd::AlreadyListed:
        ShowError(u"Dieses Objekt ist bereits in der Tour enthalten!"_s);
        return;
    case ManualAdd::NotFound:
        ShowError(u"Das Objekt %1 ist nicht vorhanden oder nicht aktiv."_s.arg(nr));
        return;
    case ManualAdd::Added:
        reload(tourId, nr, 0);
        return;
    }
}

void TF_Taglist::addActivity() {
    if (currentObjektNr() == 0 || m_day < DailyListToday() || !m_rights.editable)
        return;
    postPending();
    const QRect at = frameGeometry();
    // The picker is placed at the window's corner.
    const int nr = SelectTaetig(0, 400, at.left(), at.top(), {}, {});
    if (nr <= 0)
        return;
    const int tourId = currentTourId();
    const int objektNr = currentObjektNr();
    switch (AddActivityToDailyObject(dm(), tourId, objektNr, nr)) {
    case ManualAdd::AlreadyListed:
        ShowError(u"Diese Tätigkeit ist bereits in der Tagesliste enthalten!"_s);
        return;
    case ManualAdd::NotFound:
        ShowError(u"Die Tätigkeit %1 ist nicht vorhanden."_s.arg(nr));
        return;
    case ManualAdd::Added:
        reload(tourId, objektNr, 0);
        // The new row is located by its activity number, since the id of the new row is not known
        // here.
        if (hasRow(activities()))
            activities().locate({u"A_TaetigNr"_s}, {nr});
        m_activityGrid->followCursor();
        return;
    }
}

void TF_Taglist::moveObject(bool sameDate) {
    const int objektNr = currentObjektNr();
    if (objektNr == 0)
        return;
    postPending();
    const QRect at = frameGeometry();
    QDate date = m_day;
    if (!sameDate) {
        // The calendar proposes the day after the shown one.
        TDateTime chosen = DateTimeOfDate(m_day.addDays(1));
        if (!PickDateBeside(chosen, *this, 122, 128))
            return;
        date = DateOfDateTime(chosen);
        if (date < DailyListToday()) {
            ShowError(u"Das gewünschte Datum ist bereits abgelaufen!"_s);
            return;
        }
    }
    // The weekday of the target date limits which tours the picker offers; the current tour number
    // goes along only for a move on the same day.
    const int weekday = WeekdayOfDate(DateTimeOfDate(date));
    const int tourNr = SelectOtherTourOfDay(sameDate ? currentTourNr() : 0, weekday, at.left() + 40,
                                            at.top() + 40, kTitle);
    if (tourNr < 0)
        return;
    const int tourId = currentTourId();
    // This check runs before MoveDailyObject, which can still report SameList by itself.
    if (tourNr == currentTourNr() && date == m_day) {
        ShowError(u"Quell- und Zieltour sind identisch!"_s);
        return;
    }
    switch (MoveDailyObject(dm(), tourId, objektNr, tourNr, date)) {
    case ObjectMove::SameList:
        ShowError(u"Quell- und Zieltour sind identisch!"_s);
        return;
    case ObjectMove::NotMoved:
        return;
    case ObjectMove::Moved:
        // The object has left this tour, so only the tour is relocated.
        reload(tourId, 0, 0);
        return;
    }
}

void TF_Taglist::allToursDone() {
    postPending();
    // After any of these actions the current ids are read again when reload is called, so the
    // cursor returns to the same rows where they still exist.
    SetDayDone(m_day);
    m_recorded = true;
    reload(currentTourId(), currentObjektNr(), currentActivityId());
}

void TF_Taglist::tourDone() {
    if (currentTourId() == 0)
        return;
    postPending();
    SetDailyTourDone(currentTourId());
    m_recorded = true;
    reload(currentTourId(), currentObjektNr(), currentActivityId());
}

void TF_Taglist::objectDone() {
    if (currentObjektNr() == 0)
        return;
    postPending();
    SetDailyObjectDone(currentTourId(), currentObjektNr());
    m_recorded = true;
    reload(currentTourId(), currentObjektNr(), currentActivityId());
}

void TF_Taglist::closeOldLists() {
    postPending();
    const QDate today = DailyListToday();
    // The limit proposed is 30 days before the list day; for example, on 31.03 it is 01.03.
    TDateTime limit = DateTimeOfDate(today.addDays(-30));
    const QRect at = frameGeometry();
    if (!EnterLimitDate(
            limit, at.left() + 200, at.top() + 200, DateTimeOfDate(FirstDailyListDate(today)),
            u"Unbearbeitete Tätigkeiten erledigt setzen bis"_s, u"Einträge sind vorhanden ab"_s))
        return;
    // ClosingLimit turns the entered date into the last day that is actually closed.
    const QDate chosen = ClosingLimit(DateOfDateTime(limit), today);
    const QDate before = m_day;
    const int tourId = currentTourId();
    struct Back {
        TF_Taglist* form;
        QDate day;
        int tourId;
        ~Back() {
            try {
                form->SetDay(day);
                form->reload(tourId, 0, 0);
            } catch (...) {
                // The error of the run is the one the user sees.
            }
        }
    } back{this, std::max(before, chosen.addDays(1)), tourId};
    const int changed = CloseDailyListsUpTo(chosen, [this](const QDate& day) {
        // Each day is shown as it is closed, and repainted without taking any user input.
        SetDay(day);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (changed > 0)
        m_recorded = true;
}

void TF_Taglist::editFormFile() {
    if (currentActivityId() == 0)
        return;
    postPending();
    table::Table& a = activities();
    const QString name = FieldText(a, u"A_Param"_s);
    const QRect at = frameGeometry();
    const QString chosen =
        EditRtfFile(formFilePath(name), u"Formularvorlagen bearbeiten"_s, FormDir, at.left() + 100,
                    at.top() + 32, 640, 400, at.left(), at.top(), at.width(), at.height());
    // A cancelled editor, or the same file chosen again, changes nothing.
    if (chosen.isEmpty() || formFileName(chosen) == name)
        return;
    // The change is made as an edit of the activity source and posted at once, and the panes then
    // reread the row.
    m_activitySource->startEdit();
    a.field(u"A_Param"_s).setValue(formFileName(chosen));
    a.post();
    m_activitySource->notifyRecordChanged();
}

// ---------------------------------------------------------------------------
// Delivery note, overview, open list

void TF_Taglist::editMaterial() {
    const auto& edit = DeliveryNoteEntriesRegistry().editLieferschein;
    if (!edit)
        return;
    postPending();
    if (currentTourId() == 0) {
        ShowError(u"Für diesen Tag ist keine Tagesliste vorhanden!"_s);
        return;
    }
    const int objektNr = currentObjektNr();
    if (objektNr == 0)
        return;
    table::Table& o = objects();
    // The note id comes from the object row and, failing that, from the current activity.
    int lsId = FieldInt(o, u"A_LsID"_s);
    if (lsId == 0 && hasRow(activities()))
        lsId = FieldInt(activities(), u"A_LsID"_s);
    // A note given by id is used only while it is still open; otherwise the object's open note of
    // the daily-list type is looked up.
    QString nr = lsId != 0 ? GetOpenLSNrById(lsId) : QString();
    if (nr.isEmpty())
        FindOpenLSOfObjekt(objektNr, kLsTypTageslisten, nr);
    // A new note draws its number: only with the right to create one.
    if (nr.isEmpty())
        RequireRight(CreateRightOf(kDailyListMaterialFunction));
    const int toid = FieldInt(o, u"A_TOID"_s);
    // The editor returns the id that is stored in the object's A_LsID.
    const int result = edit(nr, objektNr, true, kLsTypTageslisten, toid);
    const int tourId = currentTourId();
    // Written through a cursor of its own: the object grid is read-only.
    auto rows = OpenTempTable(u"LumoDB"_s, u"TglObj.DB"_s);
    // The object row is found by A_TOID; if no row has it, nothing is written.
    if (rows->locate({u"A_TOID"_s}, {toid})) {
        rows->edit();
        rows->field(u"A_LsID"_s).setValue(result);
        rows->post();
    }
    reload(tourId, objektNr, currentActivityId());
}

void TF_Taglist::withToursClosed(bool filterOff, const std::function<void()>& call) {
    postPending();
    table::Table& t = tours();
    const bool wasOpen = t.isOpen();
    // The tours are closed around the call; with filterOff, the call also sees the rows of every
    // day.
    t.close();
    if (filterOff)
        t.setFiltered(false);
    struct Reopen {
        TF_Taglist* form;
        bool open;
        ~Reopen() {
            try {
                if (open)
                    tours().open();
                // SetDay sets the day filter again, so the filter lifted by filterOff comes back
                // as well.
                form->SetDay(form->day());
            } catch (...) {
                // The call's own error is the one the user sees.
            }
        }
    } reopen{this, wasOpen};
    call();
}

void TF_Taglist::showOverview() {
    const auto& overview = DailyListFormHooksRegistry().showMonthlyOverview;
    if (!overview)
        return;
    withToursClosed(false, [&] { overview(m_day); });
}

void TF_Taglist::showOpenList() {
    const auto& openList = DailyListFormHooksRegistry().showOpenList;
    if (!openList)
        return;
    withToursClosed(true, [&] { openList(); });
}

// ---------------------------------------------------------------------------
// Prints

void TF_Taglist::previewList() {
    postPending();
    // The previews open without this window as parent (the form choice may
    // have been the last active window): they take its print right here.
    const PreviewPrintRightScope printRight(PrintRightOf(kDailyListFunction));
    if (currentTourId() == 0) {
        ShowError(u"Es wurden keine Tageslisten gefunden!"_s);
        return;
    }
    const QString date = dayText(m_day);
    const int tourNr = currentTourNr();
    const QString tourText = QString::number(tourNr);
    const QString persName =
        DailyListStaffName(FieldInt(tours(), u"A_PersNr"_s), FieldText(tours(), u"A_PersName"_s));
    const PrintFormChoosers choosers = WindowPrintFormChoosers(this);
    // Each print runs only if its layout resolves to something printable, so a cancelled or
    // unfitting choice skips just that print.
    if (const PrintLayout l = ResolvePrintLayout({PrintVariant::A, 25000}, choosers); l.prints())
        PrintTagList(date, tourText, persName, true, l.layoutPath());
    if (const PrintLayout l = ResolvePrintLayout({PrintVariant::A, 35000}, choosers); l.prints())
        PrintArbeitsbericht(date, tourText, persName, true, l.layoutPath());
    // The extra functions run only when the tour has some on that day and the user agrees.
    if (HasDailyListFunctions(tourNr, m_day) && AskYesNo(u"Sonderfunktionen ausführen?"_s))
        runDailyListFunctions(tourNr, true, m_day);
}

void TF_Taglist::runDailyListFunctions(int tourNr, bool preview, const QDate& date) {
    const QDate today = DailyListToday();
    // Only functions of type 1 that name a form show a form view; the form name is resolved
    // against FormDir.
    for (const DailyListFunction& f : DailyListFunctionsOf(tourNr, date))
        if (f.type == 1 && !f.param.isEmpty())
            ShowListView(u"Formular-Ansicht"_s, {}, formFilePath(f.param), preview,
                         ListViewValues(tourNr, date, f.objektNr, today));
    const QByteArray reminders =
        ReminderListRtf(tourNr, date, today, QFont(PrintFont.name, PrintFont.size));
    // An empty reminder list shows nothing and writes no file.
    if (reminders.isEmpty())
        return;
    // The file has a fixed name in TempDir and is overwritten on each call.
    const QString path = QDir(TempDir).filePath(u"Temp.rtf"_s);
    QFile file(path);
    // A write that is short counts as failed, the same as a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reminders) != reminders.size())
        throw DbError(u"Die Datei %1 kann nicht geschrieben werden."_s.arg(path));
    file.close();
    // The reminder lines carry their objects' values already.
    ShowListView(u"Erinnerungsliste"_s, {}, path, preview, ListViewValues(tourNr, date, 0, today));
}

void TF_Taglist::printRange() {
    postPending();
    // Without a proposed range there are no lists, and nothing is asked.
    const std::optional<PrintRange> proposed = ProposedPrintRange();
    if (!proposed) {
        ShowError(u"Es wurden keine Tageslisten gefunden!"_s);
        return;
    }
    TDateTime from = DateTimeOfDate(proposed->from);
    TDateTime to = DateTimeOfDate(proposed->to);
    if (!PickDateRange(from, to))
        return;
    const PrintRange range{DateOfDateTime(from), DateOfDateTime(to)};
    // Some ranges first ask a question; a No ends the print before the options are shown.
    if (PrintRangeNeedsQuestion(range) && !AskYesNo(PrintRangeQuestion(range)))
        return;
    DailyListPrintOptions options;
    options.taglistFormId = FirstUserPrintForm(25000);
    options.worklistFormId = FirstUserPrintForm(35000);
    if (!SelectDailyListPrintOptions(options, range.from, range.to))
        return;
    const PrintFormChoosers choosers = WindowPrintFormChoosers(this);
    const PrintLayout taglist =
        ResolvePrintLayout({PrintVariant::F, 25000, options.taglistFormId}, choosers);
    const PrintLayout worklist =
        ResolvePrintLayout({PrintVariant::F, 35000, options.worklistFormId}, choosers);
    // One PDF file (or printer) for the whole range, asked for once.
    report::PrintRun run;
    for (const DailyListHead& list : DailyListsInRange(range)) {
        // Each of the three options switches its part on for every list in the range.
        if (options.printTaglists && taglist.prints())
            PrintTagList(list.dateText, list.tourNrText, list.persName, false,
                         taglist.layoutPath());
        if (options.printWorkReports && worklist.prints())
            PrintArbeitsbericht(list.dateText, list.tourNrText, list.persName, false,
                                worklist.layoutPath());
        if (options.printExtraForms && HasDailyListFunctions(list.tourNr, list.date))
            runDailyListFunctions(list.tourNr, false, list.date);
    }
    // The run is finished once, after the last list.
    run.finish();
}

void TF_Taglist::showAppointments() {
    const QStringList lines = AppointmentLinesOfDay(m_day);
    if (lines.isEmpty()) {
        ShowError(u"Es wurden keine passenden Datensätze gefunden!"_s);
        return;
    }
    m_termLines->clear();
    m_termLines->addItems(lines);
    m_termBox->setTitle(u"Terminliste für den"_s + u' ' + dayText(m_day));
    const QRect over = m_activityGrid->geometry();
    // The box covers the activity grid exactly, using the grid's top-left corner mapped into the
    // form.
    m_termBox->setGeometry(QRect(m_activityGrid->mapTo(this, QPoint(0, 0)), over.size()));
    m_termBox->show();
    m_termBox->raise();
    // The button stays disabled while the list is shown and is enabled again when it closes.
    m_termList->setEnabled(false);
    m_termLines->setFocus();
}

void TF_Taglist::printAppointmentSheets(bool preview) {
    postPending();
    const PreviewPrintRightScope printRight(PrintRightOf(kDailyListFunction));
    const PrintFormChoosers choosers = WindowPrintFormChoosers(this);
    // The sheets and notes of a print share one PDF file (or printer); a
    // preview's own print stays a print of its own.
    std::optional<report::PrintRun> run;
    // Only a real print opens a run; a preview prints on its own.
    if (!preview)
        run.emplace();
    for (const DayWorkSheet& day : AppointmentWorkSheetsOfDay(m_day)) {
        // A cancelled or unfitting choice ends the run.
        const PrintLayout layout = ResolvePrintLayout({PrintVariant::A, 41000}, choosers);
        if (!layout.prints())
            break;
        PrintArbeitsschein(preview, day.sheet.filter, day.sheet.dateText, day.sheet.objektText,
                           day.sheet.address, layout.layoutPath());
        if (day.lsId == 0)
            continue;
        // A note with no stored form entry is skipped; a stored 0 asks the chooser, and any other
        // value prints with that form.
        const std::optional<int> stored = DeliveryNotePrintForm(day.lsId);
        if (!stored)
            continue;
        const PrintLayout note = *stored != 0
                                     ? PrintLayout::form(*stored)
                                     : ResolvePrintLayout({PrintVariant::A, 40000}, choosers);
        if (!note.prints())
            continue;
        // Only a real print marks the note as printed, with the list day as the date.
        if (!preview)
            MarkDeliveryNotePrinted(day.lsId, DailyListToday());
        PrintDeliveryNote(day.lsId, preview, note.layoutPath(), this);
    }
    if (run)
        run->finish();
}

// ---------------------------------------------------------------------------

void ShowTaglistForm() {
    // Without the view right of the daily-list function the form does not open.
    if (!CheckViewRight(kDailyListFunction))
        return;
    // The pause is held for as long as the form is shown.
    const TimerWorkPause pause;
    // The daily tours close and lose the day filter however the form ends.
    struct CloseTours {
        ~CloseTours() {
            try {
                table::Table& t = tours();
                if (t.isOpen())
                    t.close();
                t.setFiltered(false);
                t.setFilter({});
            } catch (...) {
                // Closing discards; nothing is left to report.
            }
        }
    } closeTours;
    // closeTours is declared before the form, so it is destroyed after it: the form's destructor
    // runs while the tours are still open.
    TF_Taglist form(MainForm());
    PlaceBelowMainForm(&form, 0, 0, 0);
    widgets::FitToScreen(form);
    form.exec();
}
