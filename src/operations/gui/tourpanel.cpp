/*
 * Builds the lower pane of a tour list form: three grids over the current tour's objects, the
 * current object's activities and the tour's staff, laid side by side in a horizontal splitter.
 * The constructor adds lookup fields, wraps each table in a data source, binds a grid to each
 * source and routes the events of every grid and its viewport through this panel's event filter.
 * The filter turns double-clicks and keys into picker calls, deletes, focus moves and tabbing,
 * each run through guarded with the form as parent. Focus on the activity grid hides the
 * navigator's insert and delete buttons. The destructor removes the grids before the sources they
 * are bound to.
 */
#include "operations/gui/tourpanel.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/gui/hosts/detaildelete.h"
#include "masterdata/gui/hosts/detailfocus.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/lookupfields.h"
#include "operations/gui/tf_editfixterm.h"
#include "operations/gui/tf_termprev.h"
#include "operations/tournextdate.h"
#include "operations/tourobjects.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;
using widgets::DataGrid;
using widgets::DbNavigator;
using widgets::EditAction;
using widgets::guarded;

namespace {

// The one rights number used for every rights check in this panel: the gate on the object and
// staff sources, the object menu, adding objects and the navigator's delete button.
constexpr int kRight = 14;
// The TS_Modus value that isFixTermActivity compares against; only activities with this value open
// the fix-term editor or enable its menu entry.
constexpr int kFixTermInterval = 17;
const QString kObjekt = u"TO_Objekt"_s;
const QString kObjektName = u"To_Objektname"_s;

TDataModule1& dm() {
    return DataModule1();
}

// True only for a key press whose key and modifiers both match exactly, so Ctrl+Shift+Delete does
// not count as Ctrl+Delete.
bool isKey(const QEvent* event, int key, Qt::KeyboardModifiers modifiers) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    return k->key() == key && k->modifiers() == modifiers;
}

// Accepts Return without modifiers and the keypad Enter, which Qt reports with KeypadModifier.
bool isEnter(const QEvent* event) {
    return isKey(event, Qt::Key_Return, Qt::NoModifier) ||
           isKey(event, Qt::Key_Enter, Qt::KeypadModifier);
}

// Field names are compared without regard to case, so "to_objekt" matches kObjekt.
bool isField(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A caption above a grid, both in one pane of the splitter.
QWidget* captioned(const QString& caption, DataGrid& grid, QWidget* parent) {
    // This box, not the grid, becomes the splitter pane because the grid is reparented into it;
    // SetSplitterShare therefore walks up from the grid to reach the splitter.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, box);
    // The buddy passes the label's mnemonic focus on to the grid.
    label->setBuddy(&grid);
    layout->addWidget(label);
    grid.setParent(box);
    // Stretch factor 1 gives the grid all the height the caption leaves.
    layout->addWidget(&grid, 1);
    return box;
}

} // namespace

// Climbs from the pane until its parent is a splitter, so child ends as the splitter's direct
// child even when the pane sits inside a captioned box.
void SetSplitterShare(QWidget& pane, int size) {
    QWidget* child = &pane;
    auto* split = qobject_cast<QSplitter*>(child->parentWidget());
    while (!split && child->parentWidget()) {
        child = child->parentWidget();
        split = qobject_cast<QSplitter*>(child->parentWidget());
    }
    // Does nothing without a splitter or with a size of zero or less.
    if (!split || size <= 0)
        return;
    QList<int> sizes = split->sizes();
    const int at = split->indexOf(child);
    int total = 0;
    for (int s : sizes)
        total += s;
    // Before the first layout the reported sizes can all be zero; the splitter's own width or
    // height then stands in as the total.
    if (total <= 0)
        total = split->orientation() == Qt::Horizontal ? split->width() : split->height();
    // The size must be smaller than the total and there must be at least two panes; otherwise the
    // sizes stay as they are.
    if (at < 0 || sizes.size() < 2 || size >= total)
        return;
    // The other panes share the rest in their current proportions. Example: sizes {360,420,180}
    // with pane 0 set to 480 gives others 600 and rest 480, so 420*480/600=336 and
    // 180*480/600=144, ending as {480,336,144}.
    int others = total - sizes[at];
    const int rest = total - size;
    for (int i = 0; i < sizes.size(); ++i) {
        if (i == at)
            continue;
        // The qint64 product avoids int overflow and qMax keeps every pane at least 1 pixel wide;
        // if the other panes were all zero, the rest is split evenly.
        sizes[i] = others > 0 ? qMax(1, int(qint64(sizes[i]) * rest / others))
                              : rest / int(sizes.size() - 1);
    }
    sizes[at] = size;
    split->setSizes(sizes);
}

TourPanel::TourPanel(TF_ListForm& form) : QWidget(&form), m_form(form) {
    setObjectName(u"Panel5"_s);
    table::Table& objects = dm().TabTourObj();
    table::Table& activities = dm().TabTourTaetig();
    table::Table& staff = dm().TabTourPers();
    // Adds the kObjektName lookup column that the object grid shows beside the object number, with
    // the same call pattern as the staff name below.
    AddLookupFields(objects, {{kObjektName, table::FieldType::String, 40, kObjekt, u"Objekte.DB"_s,
                               u"O_Nr"_s, u"O_Match"_s}});
    AddLookupFields(staff, {{u"PersName"_s, table::FieldType::String, 40, u"TP_Pnr"_s,
                             u"Personal.DB"_s, u"P_Nr"_s, u"P_Name1"_s}});
    AddObjTaetigLookupFields(activities);

    m_objectSource = std::make_unique<widgets::DataSource>(objects);
    m_activitySource = std::make_unique<widgets::DataSource>(activities);
    m_staffSource = std::make_unique<widgets::DataSource>(staff);
    FollowSharedMasterRows(*m_objectSource, u"TabTourObj"_s);
    FollowSharedMasterRows(*m_activitySource, u"TabTourTaetig"_s);
    FollowSharedMasterRows(*m_staffSource, u"TabTourPers"_s);
    // A user without the right learns which one he lacks.
    for (widgets::DataSource* s : {m_objectSource.get(), m_staffSource.get()})
        RightsGate::guardSource(*s, kRight);
    GuardDetailDeletes(form, *m_objectSource, {u"das Objekt"_s, {kObjektName}, u"aus der Tour"_s});
    // confirmStaffDelete throws Abort to stop a delete, both when it cancels a new row and when
    // the user says no.
    m_staffSource->setDeleteGuard([this] { confirmStaffDelete(); });
    // Refuses every edit action on the activities, in line with the grid's NoEditTriggers.
    m_activitySource->setRightsCheck([](EditAction) { return false; });

    m_objects = new SplitGrid(*m_objectSource, this);
    m_objects->setObjectName(u"GridObjekte"_s);
    m_objects->setColumns({{kObjekt, u"Obj.-Nr."_s, 6},
                           {kObjektName, u"Objekt"_s, 14, true},
                           {u"TO_VonUhr"_s, u"von Uhr"_s, 6},
                           {u"TO_BisUhr"_s, u"bis Uhr"_s, 6}});
    m_objects->setToolTip(u"Doppelklick für Objektauswahl"_s);
    m_activities = new DataGrid(*m_activitySource, this);
    m_activities->setObjectName(u"GridTaetig"_s);
    m_activities->setColumns({{u"TS_Taetigkeit"_s, u"T.-Nr."_s, 6, true},
                              {u"TsTaetigname"_s, u"Tätigkeit"_s, 24, true},
                              {u"ModusName"_s, u"Ausf.-Intervall"_s, 16, true},
                              {u"TS_ServiceID"_s, u"D"_s, 3, true},
                              {u"TS_Wtag"_s, u"Wochtag"_s, 8, true},
                              {u"TS_Param"_s, u"Zusatz"_s, 14, true}});
    m_activities->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_activities->setToolTip(u"Keine Änderungen möglich"_s);
    // Paints an activity row green when ActivityMatchesWeekday accepts the tour's weekday and
    // service pattern against the row's TS_Wtag and TS_ServiceID. Rows get no brush when the tour
    // table is closed or empty.
    m_activities->gridModel().setRowBrush([this](int row) {
        table::Table& tour = dm().TabTour();
        widgets::RowReader& rows = m_activitySource->rows();
        if (tour.isOpen() && !tour.isEmpty() &&
            ActivityMatchesWeekday(FieldInt(tour, u"TO_Wochentag"_s), rows.text(row, u"TS_Wtag"_s),
                                   rows.text(row, u"TS_ServiceID"_s),
                                   FieldText(tour, u"TO_ServPatt"_s)))
            return QBrush(QColor(0x00, 0xFF, 0x00));
        return QBrush(Qt::NoBrush);
    });
    m_staff = new DataGrid(*m_staffSource, this);
    m_staff->setObjectName(u"GridPersonal"_s);
    m_staff->setColumns(
        {{u"TP_Pnr"_s, u"P.-Nr."_s, 6}, {u"PersName"_s, u"Mitarbeiter"_s, 16, true}});
    m_staff->setToolTip(u"Doppelklick für Mitarbeiterauswahl"_s);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(captioned(u"Objekte der Tour"_s, *m_objects, split));
    split->addWidget(captioned(u"Tätigkeiten des Objekts"_s, *m_activities, split));
    split->addWidget(captioned(u"Mitarbeiter der Tour"_s, *m_staff, split));
    // Starting widths only; a stored Width on SplitGrid or a Height on this panel later reshares
    // them through SetSplitterShare.
    split->setSizes({360, 420, 180});
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    m_sortObj = new QLabel(this);
    m_sortObj->setObjectName(u"lbSortObj"_s);
    m_sortObj->hide();

    // Both the grid and its viewport are filtered, because key and focus events arrive at the grid
    // while mouse double-clicks arrive at the viewport.
    for (auto [grid, source] : {std::pair{static_cast<DataGrid*>(m_objects), m_objectSource.get()},
                                std::pair{m_activities, m_activitySource.get()},
                                std::pair{m_staff, m_staffSource.get()}}) {
        m_focuses.append(new DetailFocus(form, *source, *grid));
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        grid->gridModel().setMessageParent(&form);
    }
    // Same row, different column means the cursor left a cell sideways; objectColumnLeft then
    // checks whether that cell was the object number.
    connect(m_objects->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (previous.isValid() && current.row() == previous.row() &&
                    current.column() != previous.column())
                    objectColumnLeft(previous.column(), current.column());
            });
    // The activities of the object the cursor moved to, green as the tour does them.
    connect(m_objectSource.get(), &widgets::DataSource::recordChanged, this,
            [this] { repaintActivities(); });
    // Must run after the grids exist, since the menus are attached to m_objects and m_activities.
    buildMenus();
}

TourPanel::~TourPanel() {
    // The grids are bound to the data sources: they go first, each out of
    // this panel's watch before it goes, so that nothing a going grid sends
    // (its focus leaving) reaches one already gone.
    const auto drop = [this](auto*& grid) {
        grid->removeEventFilter(this);
        grid->viewport()->removeEventFilter(this);
        // The pointer is nulled before deletion, and eventFilter skips null grids, so events
        // raised while a grid is being destroyed are not matched to it.
        delete std::exchange(grid, nullptr);
    };
    drop(m_objects);
    drop(m_activities);
    drop(m_staff);
}

void TourPanel::setStoredHeight(int height) {
    SetSplitterShare(*this, height);
}

QString TourPanel::objectSort() const {
    return m_sortObj->text();
}

void TourPanel::setObjectSort(const QString& field) {
    m_sortObj->setText(field);
}

void TourPanel::buildMenus() {
    // Each action is named after its caption; its handler runs inside guarded with the form as
    // parent.
    auto add = [this](QMenu& menu, const QString& caption, std::function<void()> run) {
        QAction* a = menu.addAction(caption);
        a->setObjectName(caption);
        // Without a handler the action is only added and does nothing when triggered.
        if (run)
            connect(a, &QAction::triggered, this, [this, run] { guarded(&m_form, run); });
        return a;
    };
    m_objectMenu = new QMenu(this);
    m_objectMenu->setObjectName(u"PopupObjekte"_s);
    add(*m_objectMenu, u"Nach oben"_s, [this] { move(true); });
    add(*m_objectMenu, u"Nach unten"_s, [this] { move(false); });
    add(*m_objectMenu, u"Sortieren n. Uhrzeit"_s, [this] { sortByTime(); });
    m_addObject = add(*m_objectMenu, u"Objekt hinzufügen"_s, [this] { addObject(); });
    m_objects->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_objects, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_objectMenu->popup(m_objects->viewport()->mapToGlobal(at));
    });

    m_activityMenu = new QMenu(this);
    m_activityMenu->setObjectName(u"PopupTaetig"_s);
    m_activityMenu->setToolTipsVisible(true);
    m_fixTerms = add(*m_activityMenu, u"Fixtermine bearbeiten"_s, [this] { editFixTerms(); });
    add(*m_activityMenu, u"Terminvorschau"_s, [this] { showTermPreview(); });
    m_activities->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_activities, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Recomputed on every popup, because the current activity may have changed since the last
        // one.
        m_fixTerms->setEnabled(isFixTermActivity());
        m_activityMenu->popup(m_activities->viewport()->mapToGlobal(at));
    });
}

void TourPanel::applyRights() {
    // Without the edit right the object grid offers no context menu at all, so moving, sorting and
    // adding are unavailable there too.
    m_objects->setContextMenuPolicy(HasEditRight(kRight) ? Qt::CustomContextMenu
                                                         : Qt::NoContextMenu);
    m_addObject->setEnabled(HasCreateRight(kRight));
    // The lists show the user's rights as they are now.
    for (widgets::DataSource* s : {m_objectSource.get(), m_staffSource.get()})
        RightsGate::guardSource(*s, kRight);
}

void TourPanel::move(bool up) {
    {
        // The grid controls stay disabled only inside this scope; the view is refreshed once,
        // after the move, and the grid cursor follows the moved row.
        widgets::ControlsDisabled quiet(*m_objectSource);
        MoveTourObject(m_objectSource->table(), up);
    }
    m_objectSource->notifyViewChanged();
    m_objects->followCursor();
}

void TourPanel::sortByTime() {
    {
        widgets::ControlsDisabled quiet(*m_objectSource);
        SortTourObjectsByTime(m_objectSource->table());
    }
    m_objectSource->notifyViewChanged();
    m_objects->followCursor();
}

void TourPanel::addObject() {
    // Without a current tour there is nothing to add an object to.
    if (!dm().TabTour().isOpen() || dm().TabTour().isEmpty())
        return;
    m_objects->setFocus();
    m_objectSource->insert();
    m_objects->selectField(kObjekt);
    chooseObject();
}

void TourPanel::chooseObject() {
    table::Table& rows = m_objectSource->table();
    // Returns when the table is closed, or when it is empty and no row is being edited. A freshly
    // inserted row in an empty table therefore still reaches the picker.
    if (!rows.isOpen() || (rows.isEmpty() && !rows.isEditing()))
        return;
    m_objectSource->requireEditStart();
    // SelectObjekt takes the sort field by reference and may change it; the result is written back
    // to the hidden label for the next call.
    QString sort = objectSort();
    const QRect at = m_form.frameGeometry();
    const int chosen = SelectObjekt(FieldInt(rows, kObjekt), 240, at.left(), at.top(), sort);
    setObjectSort(sort);
    // The grid is told to refresh only when TakeTourObject reports that it took the chosen object.
    if (TakeTourObject(rows, chosen))
        m_objectSource->notifyRecordChanged();
}

void TourPanel::chooseStaff() {
    table::Table& rows = m_staffSource->table();
    if (!rows.isOpen() || !dm().TabTour().isOpen() || dm().TabTour().isEmpty())
        return;
    // A user who may not change the staff learns it before the picker.
    m_staffSource->requireEditStart();
    const int start = FieldInt(rows, u"TP_Pnr"_s);
    const QRect at = m_form.frameGeometry();
    const int chosen = SelectPersonal(start, 400, at.left() + 170, at.top() + 70, QString());
    // Picking the same employee number leaves the row untouched and not in edit mode.
    if (chosen == start)
        return;
    m_staffSource->startEdit();
    rows.field(u"TP_Pnr"_s).setValue(chosen);
    m_staffSource->notifyRecordChanged();
}

bool TourPanel::giveUpNewStaffRow() {
    table::Table& rows = m_staffSource->table();
    // Only a row in Insert state is cancelled; a stored row being edited returns false and is left
    // as it is.
    if (rows.state() != table::TableState::Insert)
        return false;
    rows.cancel();
    m_staffSource->notifyViewChanged();
    return true;
}

void TourPanel::confirmStaffDelete() {
    // A row still being added is stored nowhere: it is only given up.
    if (giveUpNewStaffRow())
        throw Abort{};
    table::Table& rows = m_staffSource->table();
    const QString name = FieldText(rows, u"PersName"_s);
    // The employee number, followed by a space and the name when there is one; for number 12
    // without a name the question shows just "12".
    const QString who =
        QString::number(FieldInt(rows, u"TP_Pnr"_s)) + (name.isEmpty() ? QString() : u' ' + name);
    if (!AskYesNo(u"Möchten Sie den Mitarbeiter %1 aus der Tour löschen?"_s.arg(who)))
        throw Abort{};
}

void TourPanel::deleteStaff() {
    table::Table& rows = m_staffSource->table();
    // giveUpNewStaffRow runs before the isEmpty test, so a new row is cancelled rather than
    // deleted, even when it is the only row.
    if (!rows.isOpen() || giveUpNewStaffRow() || rows.isEmpty())
        return;
    m_staffSource->deleteRecord();
    m_staffSource->notifyViewChanged();
}

bool TourPanel::isFixTermActivity() const {
    table::Table& rows = m_activitySource->table();
    return rows.isOpen() && !rows.isEmpty() && FieldInt(rows, u"TS_Modus"_s) == kFixTermInterval;
}

void TourPanel::editFixTerms() {
    if (!isFixTermActivity())
        return;
    table::Table& tour = dm().TabTour();
    table::Table& rows = m_activitySource->table();
    // The editor receives the tour number, the activity's object and activity numbers, and the
    // tour's weekday.
    ShowEditFixtermForm(FieldInt(tour, u"TO_Nr"_s), FieldInt(rows, u"TS_Objekt"_s),
                        FieldInt(rows, u"TS_Taetigkeit"_s), FieldInt(tour, u"TO_Wochentag"_s));
}

void TourPanel::showTermPreview() {
    table::Table& rows = m_activitySource->table();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    ShowActivityTermPreview(FieldInt(rows, u"TS_ID"_s), FieldInt(dm().TabTour(), u"TO_Nr"_s),
                            false);
}

void TourPanel::repaintActivities() {
    // Repainting the viewport makes the row brush run again for the newly current object and tour.
    m_activities->viewport()->update();
}

void TourPanel::leaveDetails() {
    // Each detail grid leaves its focus state first, then the navigator's insert and delete
    // buttons come back.
    for (DetailFocus* f : std::as_const(m_focuses))
        f->leave();
    activityFocus(false);
}

void TourPanel::activityFocus(bool in) {
    // Repeated focus events with the same state change nothing.
    if (in == m_activityFocused)
        return;
    m_activityFocused = in;
    DbNavigator& nav = m_form.navigator();
    nav.setButtonVisible(DbNavigator::Insert, !in);
    // Delete comes back only for users with the delete right; insert comes back unconditionally.
    nav.setButtonVisible(DbNavigator::Delete, !in && HasDeleteRight(kRight));
}

void TourPanel::objectColumnLeft(int previous, int current) {
    // m_checking prevents a second check from starting while the cursor is being moved back.
    if (m_checking || !isField(m_objects->gridModel().fieldAt(previous), kObjekt))
        return;
    table::Table& rows = m_objectSource->table();
    // Only a row being edited whose object number is still 0 is held back; any other row lets the
    // cursor move freely.
    if (!rows.isOpen() || !rows.isEditing() || FieldInt(rows, kObjekt) != 0)
        return;
    m_checking = true;
    {
        // Blocking the selection model keeps the move back from firing currentChanged and
        // repeating this check.
        QSignalBlocker block(m_objects->selectionModel());
        m_objects->setCurrentIndex(
            m_objects->model()->index(m_objects->currentIndex().row(), previous));
    }
    m_checking = false;
    Q_UNUSED(current);
    ShowError(u"Sie müssen eine gültige Objektnummer eingeben"_s);
}

bool TourPanel::eventFilter(QObject* watched, QEvent* event) {
    DataGrid* grid = nullptr;
    // Finds the grid that owns the watched widget, whether it is the grid itself or its viewport;
    // nulled grids are skipped.
    for (DataGrid* g : {static_cast<DataGrid*>(m_objects), m_activities, m_staff})
        if (g && (watched == g || watched == g->viewport()))
            grid = g;
    // Events from any other watched widget go on to the base class.
    if (!grid)
        return QWidget::eventFilter(watched, event);
    if (watched == grid && event->type() == QEvent::FocusIn && grid == m_activities)
        activityFocus(true);
    else if (watched == grid && event->type() == QEvent::FocusOut && grid == m_activities) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or a popup, such as the context menu, keeps the activity
        // state, so the navigator buttons stay hidden.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            activityFocus(false);
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == grid->viewport()) {
        const QModelIndex at =
            grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A double-click outside any cell is not handled and passes on.
        if (!at.isValid())
            return false;
        // The double-clicked cell becomes current first, so the picker or editor works on that
        // row.
        grid->setCurrentIndex(at);
        if (grid == m_activities) {
            guarded(&m_form, [this] { editFixTerms(); });
            return true;
        }
        if (grid == m_staff) {
            guarded(&m_form, [this] { chooseStaff(); });
            return true;
        }
        // In the object grid only the number and name columns open the picker; other columns keep
        // the default double-click.
        const QString field = grid->gridModel().fieldAt(at.column());
        if (isField(field, kObjekt) || isField(field, kObjektName)) {
            guarded(&m_form, [this] { chooseObject(); });
            return true;
        }
        return false;
    }
    // Key handling applies only to events on the grid itself, not its viewport.
    if (watched != grid)
        return false;
    if (grid == m_staff && (isKey(event, Qt::Key_Delete, Qt::NoModifier) ||
                            isKey(event, Qt::Key_Delete, Qt::ControlModifier))) {
        guarded(&m_form, [this] { deleteStaff(); });
        return true;
    }
    // Alt+W is consumed in every grid, even where it opens no picker, such as the activities or
    // another object column.
    if (isKey(event, Qt::Key_W, Qt::AltModifier)) {
        const QString field = grid->selectedField();
        if (grid == m_staff)
            guarded(&m_form, [this] { chooseStaff(); });
        else if (grid == m_objects && (isField(field, kObjekt) || isField(field, kObjektName)))
            guarded(&m_form, [this] { chooseObject(); });
        return true;
    }
    // Ctrl+PageUp moves from activities to objects and from the other grids to the form's main
    // grid; Ctrl+PageDown below moves from objects to activities.
    if (isKey(event, Qt::Key_PageUp, Qt::ControlModifier)) {
        if (grid == m_activities)
            m_objects->setFocus(Qt::OtherFocusReason);
        else
            m_form.grid().setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (isKey(event, Qt::Key_PageDown, Qt::ControlModifier)) {
        if (grid == m_objects)
            m_activities->setFocus(Qt::OtherFocusReason);
        else
            m_form.grid().setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Enter is turned into a Tab sent to the same grid, so it moves to the next cell instead of
    // doing the grid's own Enter action.
    if (isEnter(event)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &tab);
        return true;
    }
    return false;
}
