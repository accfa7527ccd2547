/*
 * Records working time for one day: a cursor over the time table, filtered to the window's day and
 * tied to the staff table, feeds a staff grid and a time grid through two data sources, with week
 * and day hours above and month sums below. A change of day goes through SetDayFilter, which posts
 * a pending edit before it filters again. Every post, every delete and every move in the staff
 * list calls UpdateSums. Pickers behind the time-grid columns run through runColumnAction, and the
 * module buttons run registered hooks through runHook, which posts first and refreshes afterwards.
 * eventFilter turns keys and clicks on the grids and the picker into these actions, and
 * ShowZeiterfForm opens the dialog modally.
 */
#include "operations/gui/tf_zeiterf.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/timerworkpause.h"
#include "core/datagui/gridservices.h"
#include "core/datagui/moduleopener.h"
#include "core/files/deleteguard.h"
#include "core/gui/formstorage.h"
#include "core/gui/mainform.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/settings/formplacement.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/dialogs/selectrecord.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "operations/dayrecords.h"
#include "operations/gui/zeitartform.h"
#include "operations/gui/zeiterfbuttons.h"
#include "operations/gui/zeiterfparts.h"
#include "operations/gui/zeitsumpanel.h"
#include "operations/timerecordservice.h"
#include "operations/unpricedtime.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/userprompts.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using widgets::guarded;

namespace {

// Field names of the time table shared by the pickers, by untouchedNewRecord and by the dispatch
// in runColumnAction. That dispatch also maps the grid columns ZeitartKurz and ObjektMatch to the
// type and object pickers.
const QString kArt = u"Z_Art"_s;
const QString kObjNr = u"Z_ObjNr"_s;
const QString kText = u"Z_Text"_s;
const QString kKostart = u"Z_Kostart"_s;
const QString kZeitartKurz = u"ZeitartKurz"_s;
const QString kObjektMatch = u"ObjektMatch"_s;

} // namespace

TF_Zeiterf::TF_Zeiterf(QWidget* parent) : QDialog(parent) {
    setObjectName(u"TF_Zeiterf"_s);
    setWindowTitle(u"Arbeitszeit erfassen"_s);
    m_day = QDate::currentDate();
    TDataModule1& dm = DataModule1();

    // The cursor gets a callback rather than a date, so each call reads m_day as SetFormDate last
    // set it, not the day the window was built on.
    m_records = std::make_unique<TimeRecordCursor>(TimeRecordOptions{[this] { return m_day; }});
    table::Table& t = m_records->table();
    AddDayRecordLookups(t);
    ShowTwoDecimals(t.field(u"Z_Stunden"_s));
    t.setIndexName(u"I_PersDatObj"_s);
    // The time table is linked to the staff table's P_Nr through Z_PersNr. Together with the day
    // filter below it, this narrows the records to one employee and one day.
    t.setMaster(&dm.TabPersonal(), {u"P_Nr"_s}, {u"Z_PersNr"_s});
    // The filter text is the field name, "=" and the day as two-digit day, two-digit month and
    // four-digit year with dots. SetDayFilter builds the same text when the day changes.
    t.setFilter(u"Z_Datum="_s + m_day.toString(u"dd.MM.yyyy"_s));
    t.setFiltered(true);
    t.open();
    // Every change of the records shows in the sums and the week at once.
    for (auto* event : {&t.afterPost, &t.afterDelete})
        *event += [this](table::Table&) { UpdateSums(); };
    // Said once the post has ended: the box must not interrupt the grid's
    // move to another row.
    t.afterPost += [this](table::Table& posted) {
        // Employee and day are read from the posted row now, because the cursor may already stand
        // on another row when the deferred call runs.
        const int persNr = FieldInt(posted, u"Z_PersNr"_s);
        const QDate day = posted.field(u"Z_Datum"_s).asDateOr(QDate());
        // The single shot has the dialog as its context object, so Qt drops the call if the dialog
        // is destroyed before the event loop gets to it.
        QTimer::singleShot(0, this, [this, persNr, day] {
            guarded(this, [&] { sayUnpricedTime(day, day, persNr); });
        });
    };

    m_staffSource = std::make_unique<widgets::DataSource>(dm.TabPersonal());
    // The staff list is never edited through its source: every edit action is refused.
    m_staffSource->setRightsCheck([](widgets::EditAction) { return false; });
    m_timeSource = std::make_unique<widgets::DataSource>(t);
    // The time source follows the staff rows with the same key pair as the table's master link.
    FollowMasterRows(*m_timeSource, dm.TabPersonal(), {u"P_Nr"_s}, {u"Z_PersNr"_s});
    // The lambda reads m_editable at each check, so a later ApplyRights changes what the grid
    // allows without rebuilding the source.
    m_timeSource->setRightsCheck([this](widgets::EditAction) { return m_editable; });
    m_timeSource->setDeleteGuard([] { ConfirmDelete(kZeiterfRight); });

    auto* layout = new QVBoxLayout(this);
    buildTop(*layout);
    buildGrids(*layout);
    // UpdateSums writes m_sums, m_week and m_dayHours, so all three builds must be done before the
    // constructor calls it at its end.
    buildSums(*layout);

    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            [this] { post(); });
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace), this), &QShortcut::activated,
            this, [this] { cancel(); });
    // The staff moves: his records, his month, his week.
    connect(m_staffSource.get(), &widgets::DataSource::recordChanged, this,
            [this] { guarded(this, [this] { UpdateSums(); }); });
    connect(m_staffSource.get(), &widgets::DataSource::viewChanged, this,
            [this] { guarded(this, [this] { UpdateSums(); }); });

    // The stored properties are the time grid's columns and the captions of the two hidden sort
    // labels. Through them the pickers' last sorts survive a restart.
    auto* storage = new FormStorage(this, kPlacementFile03, u"Zeiterfass"_s);
    storage->setStoredProperties(
        {u"GridZeiterf.Columns"_s, u"lbSortObj.Caption"_s, u"lbSortTaetig.Caption"_s});
    resize(1000, 600);
    // This sets the picker without its signal, so no SetDayFilter runs here; the constructor has
    // already filtered the table on the same day.
    SetFormDate(m_day);
    UpdateSums();
}

TF_Zeiterf::~TF_Zeiterf() {
    // The grids are bound to the data sources, the sources to the cursor.
    delete m_staffGrid;
    // Each grid is deleted before its source and each source before the cursor. After the reset of
    // m_records, UpdateSums and sayUnpricedTime return early.
    delete m_timeGrid;
    m_staffGrid = m_timeGrid = nullptr;
    m_timeSource.reset();
    m_staffSource.reset();
    m_records.reset();
}

void TF_Zeiterf::buildTop(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(u"Zeiterfassung für"_s, this);
    m_datePicker = MakeDayPicker(this);
    // With the filter on the picker, F4, F5 and the Ctrl+PageUp/PageDown moves also work while the
    // picker has the focus.
    m_datePicker->installEventFilter(this);
    label->setBuddy(m_datePicker);
    connect(m_datePicker, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // Only a day other than the window's is filtered. When SetDayFilter fails it puts the
        // picker back through SetFormDate, whose signal blocker keeps this handler from running
        // again.
        if (day != m_day)
            guarded(this, [&] { SetDayFilter(day); });
    });
    row->addWidget(label);
    row->addWidget(m_datePicker);

    auto* pers = MakeFormButton(this, u"BitBtn1"_s, u"Zeit Pers. (F4)"_s,
                                u"Arbeitszeit des Mitarbeiters aus den Tageslisten"_s);
    auto* all = MakeFormButton(this, u"BitBtn2"_s, u"Zeit alle (F5)"_s,
                               u"Arbeitszeit aller Mitarbeiter aus den Tageslisten"_s);
    // Both write time records from the daily lists: the employee's day with
    // the edit right, every employee's day with the create right.
    RightsGate& gate = RightsGate::of(*this);
    // The employee's day needs the edit right. Without the create right the second button is
    // greyed rather than handled as RightsGate does by default.
    gate.button(pers, EditRightOf(kZeiterfRight), [this] { CreateDayRecordsPers(); });
    gate.button(
        all, CreateRightOf(kZeiterfRight), [this] { CreateDayRecordsAll(); },
        RightsGate::Absent::Grey);
    // The declared F5 sends a key press to the staff grid. The event filter then catches it and
    // calls CreateDayRecordsAll after its own check of the create right.
    gate.declare(u"F5"_s, CreateRightOf(kZeiterfRight), nullptr, [this] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(m_staffGrid, &press);
    });
    row->addWidget(pers);
    row->addWidget(all);

    auto* hours = new QGroupBox(u"Stundensumme"_s, this);
    auto* hoursRow = new QHBoxLayout(hours);
    hoursRow->setContentsMargins(6, 2, 6, 2);
    m_week = ReadOnlyNumberEdit(this, 10);
    m_week->setObjectName(u"edWoche"_s);
    m_dayHours = ReadOnlyNumberEdit(this, 10);
    m_dayHours->setObjectName(u"edTag"_s);
    hoursRow->addWidget(new QLabel(u"Woche"_s, hours));
    hoursRow->addWidget(m_week);
    hoursRow->addWidget(new QLabel(u"Tag"_s, hours));
    hoursRow->addWidget(m_dayHours);
    row->addWidget(hours);
    row->addStretch();

    auto* postButton =
        MakeFormButton(this, u"SpeedButton1"_s, u"Übernehmen"_s, u"Eingaben übernehmen (F10)"_s);
    auto* cancelButton =
        MakeFormButton(this, u"SpeedButton2"_s, u"Abbrechen"_s, u"Eingaben verwerfen (Alt+Rück)"_s);
    auto* info = MakeFormButton(this, u"sbtnInfo"_s, u"?Info?"_s);
    connect(postButton, &QPushButton::clicked, this, [this] { post(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(info, &QPushButton::clicked, this,
            [this] { guarded(this, [] { ShowHandbuchPage(u"zeiterfassung.html"_s); }); });
    row->addWidget(postButton);
    row->addWidget(cancelButton);
    row->addWidget(info);
    layout.addLayout(row);

    // The last sorts of the object and activity pickers, kept with the placement.
    m_sortObj = new QLabel(this);
    // These object names must match the stored properties "lbSortObj.Caption" and
    // "lbSortTaetig.Caption" given to FormStorage.
    m_sortObj->setObjectName(u"lbSortObj"_s);
    m_sortObj->hide();
    m_sortTaetig = new QLabel(this);
    m_sortTaetig->setObjectName(u"lbSortTaetig"_s);
    m_sortTaetig->hide();
}

void TF_Zeiterf::buildGrids(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    m_staffGrid = MakeStaffGrid(*m_staffSource, this);
    m_timeGrid = new widgets::DataGrid(*m_timeSource, this);
    m_timeGrid->setObjectName(u"GridZeiterf"_s);
    m_timeGrid->setColumns(DayRecordColumns());
    for (widgets::DataGrid* grid : {m_staffGrid, m_timeGrid}) {
        // Key and focus events reach the grid itself, while mouse presses and double-clicks reach
        // its viewport. The filter needs both.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        SetGridColor(*grid, palette().color(QPalette::Base));
        grid->gridModel().setMessageParent(this);
    }
    m_menu = new QMenu(this);
    m_menu->addAction(u"Neuer Eintrag\tEinfg"_s, this, [this] { addRecord(); });
    m_menu->addAction(u"Löschen"_s, this, [this] { deleteCurrent(); });
    // This entry only closes the menu.
    m_menu->addAction(u"Abbrechen"_s, this, [] {});
    m_timeGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_timeGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For a scroll area the requested position is in viewport coordinates, hence the mapping
        // from the viewport. Without the edit right the menu stays closed.
        if (m_editable)
            m_menu->popup(m_timeGrid->viewport()->mapToGlobal(at));
    });
    row->addWidget(m_staffGrid);
    row->addWidget(m_timeGrid, 1);

    auto* side = new QVBoxLayout;
    auto* overview = new QGroupBox(u"Übersicht"_s, this);
    auto* overviewColumn = new QVBoxLayout(overview);
    overviewColumn->setContentsMargins(6, 2, 6, 6);
    const struct {
        const char16_t* name;
        const char16_t* caption;
        const char16_t* hint;
        std::function<void(TF_Zeiterf&)> ZeiterfButtonHooks::*hook;
        bool inOverview;
        // The right of time recording a data run needs; 0: none.
        quint8 needs;
    } buttons[] = {
        {u"sbtnPrintObj", u"Objekte", u"Zeitdaten-Übersicht nach Objekten",
         &ZeiterfButtonHooks::objekte, true, 0},
        {u"sbtnPrintPers", u"Mitarbeiter", u"Zeitdaten-Übersicht nach Mitarbeitern",
         &ZeiterfButtonHooks::mitarbeiter, true, 0},
        {u"sbtnImport", u"Import 1", u"Zeitdaten nach Datum importieren",
         &ZeiterfButtonHooks::import1, false, rbCreate},
        {u"SpeedButton3", u"Import 2", u"Zeitdaten nach Wochentags-Schema importieren",
         &ZeiterfButtonHooks::import2, false, rbCreate},
        // Moves the records out and deletes the cost entries.
        {u"sbtnAuslag", u"Auslagern", u"Zeitdaten in die Ablage verlegen",
         &ZeiterfButtonHooks::auslagern, false, rbDelete},
        {u"sbtnChipdrive", u"Chipdrive", u"Daten der externen Zeiterfassung einlesen",
         &ZeiterfButtonHooks::chipdrive, false, 0},
    };
    side->addWidget(overview);
    for (const auto& b : buttons) {
        // Overview buttons belong to the group box; ApplyRights uses that parent to hide the box
        // with them.
        QWidget* owner = b.inOverview ? static_cast<QWidget*>(overview) : this;
        QPushButton* button =
            MakeFormButton(owner, QString::fromUtf16(b.name), QString::fromUtf16(b.caption),
                           QString::fromUtf16(b.hint));
        // The member pointer is copied so the click lambdas capture it by value and not the loop's
        // entry.
        const auto hook = b.hook;
        // Live once the module behind it has registered its opener.
        button->setEnabled(bool(ZeiterfButtonHooksRegistry().*hook));
        // A button with a required right is bound through the gate, which handles its click and
        // its state. A button without one calls runHook directly.
        if (b.needs != 0)
            RightsGate::of(*this).button(button, {kZeiterfRight, b.needs},
                                         [this, hook] { runHook(hook); });
        else
            connect(button, &QPushButton::clicked, this, [this, hook] { runHook(hook); });
        if (b.inOverview)
            overviewColumn->addWidget(button);
        else
            side->addWidget(button);
    }
    side->addStretch();
    auto* close = MakeFormButton(this, u"btnClose"_s, u"S&chließen"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(close);
    row->addLayout(side);
    layout.addLayout(row, 1);
}

void TF_Zeiterf::buildSums(QVBoxLayout& layout) {
    m_sums = new ZeitsumPanel(this);
    m_sums->setCaptionsFromZeitart();
    layout.addWidget(m_sums);
}

// findChild searches recursively, so buttons inside the overview group box are found too. An
// unknown name gives nullptr.
QPushButton* TF_Zeiterf::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

QString TF_Zeiterf::sumCaption(int column) const {
    return m_sums->caption(column);
}
QString TF_Zeiterf::sumHoursText(int column) const {
    return m_sums->hoursText(column);
}
QString TF_Zeiterf::sumCostsText(int column) const {
    return m_sums->costsText(column);
}

void TF_Zeiterf::ApplyRights(int rightNr) {
    RightsGate::of(*this).apply();
    const bool overviews = HasViewRight(kZeiterfOverviewRight);
    button(u"sbtnPrintObj"_s)->setVisible(overviews);
    button(u"sbtnPrintPers"_s)->setVisible(overviews);
    // The group box is the parent only when the button sits in the overview. The comparison keeps
    // the dialog itself from being hidden.
    if (auto* box = button(u"sbtnPrintObj"_s)->parentWidget(); box != this)
        box->setVisible(overviews);
    button(u"sbtnChipdrive"_s)->setVisible(HasViewRight(kChipdriveRight));
    m_editable = HasEditRight(rightNr);
    button(u"BitBtn1"_s)->setVisible(m_editable);
    // The grid is told the view changed so that it asks the rights check again with the new
    // m_editable.
    m_timeSource->notifyViewChanged();
}

bool TF_Zeiterf::mayChange() const {
    // Edits need both the edit right and an open table.
    return m_editable && m_records->table().isOpen();
}

void TF_Zeiterf::SetFormDate(const QDate& day) {
    m_day = day;
    // The blocker keeps dateChanged from re-entering SetDayFilter while the picker is set.
    const QSignalBlocker quiet(m_datePicker);
    m_datePicker->setDate(day);
}

void TF_Zeiterf::SetDayFilter(const QDate& day) {
    table::Table& t = m_records->table();
    // A value still in the cell editor is committed first, so the post below includes it.
    m_timeGrid->commitEdit();
    try {
        if (t.isEditing())
            t.post();
    } catch (...) {
        // The day stays while its record cannot be posted.
        SetFormDate(m_day);
        // The exception is passed on, so the guarded caller shows the error, and the old day stays
        // in the picker.
        throw;
    }
    SetFormDate(day);
    {
        // The grid's controls stay disabled while the filter changes and the cursor moves to the
        // first record. The block ends before the view is told to refresh.
        widgets::ControlsDisabled quiet(*m_timeSource);
        t.setFilter(u"Z_Datum="_s + day.toString(u"dd.MM.yyyy"_s));
        t.first();
    }
    m_timeSource->notifyViewChanged();
    UpdateSums();
}

void TF_Zeiterf::UpdateSums() {
    if (!m_records)
        return;
    TimeRecordService& service = m_records->service();
    const int persNr = SelectedStaffNr();
    m_sums->showSums(service.monthSums(persNr, m_day));
    const WeekDayHours hours = service.weekDayHours(persNr, m_day);
    const auto show = [](QLineEdit& edit, double value, bool above) {
        edit.setText(WeekDayHoursText(value));
        QPalette p = edit.palette();
        p.setColor(QPalette::Text, above ? Qt::red : Qt::black);
        edit.setPalette(p);
    };
    // Red marks hours above the limit, and only when an employee is selected. With staff number 0
    // both fields stay black.
    show(*m_week, hours.week, persNr != 0 && hours.weekAboveLimit());
    show(*m_dayHours, hours.day, persNr != 0 && hours.dayAboveLimit());
}

void TF_Zeiterf::post() {
    guarded(this, [this] {
        // The open cell editor is committed before the post, or its value would be lost.
        m_timeGrid->commitEdit();
        table::Table& t = m_records->table();
        if (t.isEditing())
            t.post();
    });
}

void TF_Zeiterf::cancel() {
    guarded(this, [this] {
        table::Table& t = m_records->table();
        if (t.isEditing())
            t.cancel();
    });
}

void TF_Zeiterf::deleteCurrent() {
    guarded(this, [this] {
        table::Table& t = m_records->table();
        // With no record and nothing being edited there is nothing to delete. A record that is
        // being appended can be removed.
        if (!mayChange() || (t.isEmpty() && !t.isEditing()))
            return;
        if (!AskYesNo(u"Möchten Sie den Datensatz löschen?"_s))
            return;
        t.deleteRecord();
    });
}

namespace {

// A new record nothing has been typed into yet: the one to fill in, rather
// than a second one behind it.
bool untouchedNewRecord(table::Table& t) {
    // A record counts as untouched in insert state with 0 hours, object 0 and an empty text. For
    // example, pressing Einfg twice appends once, and the second press only selects the type
    // column again.
    return t.state() == table::TableState::Insert && FieldFloat(t, u"Z_Stunden"_s) == 0 &&
           FieldInt(t, kObjNr) == 0 && FieldText(t, kText).isEmpty();
}

} // namespace

void TF_Zeiterf::addRecord() {
    guarded(this, [this] {
        table::Table& t = m_records->table();
        if (!mayChange() || SelectedStaffNr() == 0)
            return;
        // Focusing the grid may already run enterTimeGrid through the event filter, which appends
        // a record on an empty day. The untouched check below then keeps that record instead of
        // adding a second.
        m_timeGrid->setFocus();
        m_timeGrid->commitEdit();
        if (!untouchedNewRecord(t)) {
            // If this post throws, guarded reports the error and no new record is appended.
            if (t.isEditing())
                t.post();
            t.append();
        }
        m_timeGrid->selectField(kZeitartKurz);
    });
}

void TF_Zeiterf::enterTimeGrid() {
    guarded(this, [this] {
        table::Table& t = m_records->table();
        // Only an empty day with no pending edit gets a record on entering the grid.
        if (!mayChange() || SelectedStaffNr() == 0 || !t.isEmpty() || t.isEditing())
            return;
        // Only a user who may add records gets the new row at once.
        if (!HasCreateRight(kZeiterfRight))
            return;
        t.append();
        m_timeGrid->selectField(kZeitartKurz);
    });
}

void TF_Zeiterf::CreateDayRecordsPers() {
    guarded(this, [this] {
        if (!mayChange())
            return;
        // post catches and shows its own errors, so a record still being edited afterwards means
        // the post failed, and nothing is created.
        post();
        if (m_records->table().isEditing())
            return;
        // The day records are written through a separate cursor. The form's source is refreshed
        // afterwards to show them.
        TimeRecordCursor writer;
        DayRecords dayRecords(writer);
        dayRecords.CreateDayRecords(SelectedStaffNr(), false, m_day);
    });
    // Refresh, sums and notice sit outside the guarded body, so they also run after an early
    // return or a failure.
    m_timeSource->refresh();
    UpdateSums();
    guarded(this, [this] { sayUnpricedTime(m_day, m_day, SelectedStaffNr()); });
}

void TF_Zeiterf::CreateDayRecordsAll() {
    guarded(this, [this] {
        post();
        if (m_records->table().isEditing())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The scope guard restores the cursor also when the run throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TimeRecordCursor writer;
        DayRecords dayRecords(writer);
        // The callback handles pending events during the run over all employees, so the window
        // keeps repainting.
        dayRecords.CreateDayRecordsForAll(m_day, [] { QCoreApplication::processEvents(); });
    });
    m_timeSource->refresh();
    UpdateSums();
    guarded(this, [this] { sayUnpricedTime(m_day, m_day, 0); });
}

void TF_Zeiterf::sayUnpricedTime(const QDate& from, const QDate& to, int persNr) {
    if (!m_records)
        return;
    // The query runs on the database of the LumoDB alias. A box appears only when take gives back
    // text.
    const QString text = TimeEntryNotices().take(
        UnpricedTime(table::aliases::database(u"LumoDB"_s), from, to, persNr));
    if (!text.isEmpty())
        ShowInfo(text);
}

void TF_Zeiterf::runHook(std::function<void(TF_Zeiterf&)> ZeiterfButtonHooks::*hook) {
    const auto& open = ZeiterfButtonHooksRegistry().*hook;
    // A hook whose module has not registered an opener does nothing. Its button is disabled
    // anyway.
    if (!open)
        return;
    post();
    if (m_records->table().isEditing())
        return;
    guarded(this, [&] { open(*this); });
    // What the module wrote shows, also after it failed.
    guarded(this, [this] {
        m_records->table().refresh();
        // Filtering again on the picker's day puts the cursor on the new data and recomputes the
        // sums.
        SetDayFilter(m_datePicker->date());
    });
}

int TF_Zeiterf::PickZeitart(int start) {
    const LookupGrid grid{{{u"ZA_Type"_s, u"Typ"_s, 4},
                           {u"ZA_Kurztext"_s, u"Kurztext"_s, 10},
                           {u"ZA_Langtext"_s, u"Langtext"_s, 20}},
                          0,
                          240};
    // The QVariant carries the start type into the picker and the chosen type back out.
    QVariant type = start;
    QString sort;
    if (!SelectRecordUnfiltered(grid, u"ZA_Type"_s, type, x() + 40, y() + 240,
                                u"Zeitart auswählen"_s, u"LumoDB"_s, u"Zeitart.db"_s, sort))
        return 0;
    return type.toInt();
}

void TF_Zeiterf::chooseZeitart() {
    table::Table& t = m_records->table();
    const int start = FieldInt(t, kArt);
    const int type = PickZeitart(start);
    // A cancel (0) or the type already set leaves the record untouched, so no edit is begun.
    if (type == 0 || type == start)
        return;
    EnsureEditOrInsert(t);
    // The type's rule gives rate and cost type.
    t[kArt] = type;
}

void TF_Zeiterf::chooseObjekt() {
    table::Table& t = m_records->table();
    const int start = FieldInt(t, kObjNr);
    // The sort goes through the hidden label: read before the picker, written back after it, so
    // FormStorage keeps the last one.
    QString sort = m_sortObj->text();
    const int chosen = SelectObjekt(start, 320, x() + 200, y() + 200, sort);
    m_sortObj->setText(sort);
    if (chosen == start)
        return;
    EnsureEditOrInsert(t);
    t[kObjNr] = chosen;
}

void TF_Zeiterf::chooseTaetigkeit() {
    table::Table& t = m_records->table();
    QString sort = m_sortTaetig->text();
    // The current text is given to the picker as its start; the activity is then read from
    // Taetig.DB by its T_ID.
    const int id = SelectTaetigByID(0, 400, x() + 40, y() + 80, FieldText(t, kText), sort);
    m_sortTaetig->setText(sort);
    if (id == 0)
        return;
    auto activities = OpenTempTable(u"LumoDB"_s, u"Taetig.DB"_s);
    if (!activities->locate({u"T_ID"_s}, {id}))
        return;
    EnsureEditOrInsert(t);
    // The record takes the activity's match text cut to 40 characters, so a 55-character match
    // keeps its first 40, and takes the cost type from the activity.
    t[kText] = FieldText(*activities, u"T_Match"_s).left(40);
    t[kKostart] = FieldInt(*activities, u"T_KostArt"_s);
}

void TF_Zeiterf::chooseKostart() {
    table::Table& t = m_records->table();
    const int start = FieldInt(t, kKostart);
    const int chosen = SelectKostart(start, 280, x() + 250, y() + 140, u"A_Text"_s);
    if (chosen == 0 || chosen == start)
        return;
    EnsureEditOrInsert(t);
    t[kKostart] = chosen;
}

bool TF_Zeiterf::runColumnAction(const QString& field) {
    void (TF_Zeiterf::*action)() = nullptr;
    if (field == kObjNr || field == kObjektMatch)
        action = &TF_Zeiterf::chooseObjekt;
    else if (field == kText)
        action = &TF_Zeiterf::chooseTaetigkeit;
    else if (field == kKostart)
        action = &TF_Zeiterf::chooseKostart;
    else if (field == kZeitartKurz)
        action = &TF_Zeiterf::chooseZeitart;
    if (!action)
        return false;
    // A known column still reports true without an edit right or a selected employee, so the key
    // or click is consumed with nothing done.
    if (!mayChange() || SelectedStaffNr() == 0)
        return true;
    m_timeGrid->selectField(field);
    guarded(this, [&] { (this->*action)(); });
    // The source is told of the change even after a failed picker, so the grid shows what the
    // record holds.
    m_timeSource->notifyRecordChanged();
    return true;
}

bool TF_Zeiterf::eventFilter(QObject* watched, QEvent* event) {
    const bool staff = watched == m_staffGrid;
    const bool time = watched == m_timeGrid;
    const bool picker = watched == m_datePicker;
    if (staff || time || picker) {
        // F4 and F5 are consumed on all three widgets, also when the right check refuses.
        if (IsKeyPress(event, Qt::Key_F4)) {
            RightsGate::checked(EditRightOf(kZeiterfRight), [this] { CreateDayRecordsPers(); });
            return true;
        }
        if (IsKeyPress(event, Qt::Key_F5)) {
            RightsGate::checked(CreateRightOf(kZeiterfRight), [this] { CreateDayRecordsAll(); });
            return true;
        }
        // Ctrl+PageDown goes from the staff grid or the picker to the time grid, and from the time
        // grid to the picker.
        if (IsKeyPress(event, Qt::Key_PageDown, Qt::ControlModifier)) {
            if (time)
                m_datePicker->setFocus();
            else
                m_timeGrid->setFocus();
            return true;
        }
        // Ctrl+PageUp goes from the time grid to the staff grid and from the staff grid to the
        // picker. On the picker it is left alone.
        if (IsKeyPress(event, Qt::Key_PageUp, Qt::ControlModifier) && !picker) {
            if (time)
                m_staffGrid->setFocus();
            else
                m_datePicker->setFocus();
            return true;
        }
    }
    if (staff || time) {
        ShowGridFocus(*static_cast<widgets::DataGrid*>(watched), event);
        if (time && event->type() == QEvent::FocusIn)
            enterTimeGrid();
    }
    // A click into the empty list begins a record also when the list kept
    // the focus (Esc took the record begun there back).
    if (watched == m_timeGrid->viewport() && event->type() == QEvent::MouseButtonPress &&
        m_timeGrid->hasFocus())
        enterTimeGrid();
    // A column without a picker returns false, so Alt+W then goes on to the grid.
    if (time && IsKeyPress(event, Qt::Key_W, Qt::AltModifier))
        return runColumnAction(m_timeGrid->selectedField());
    // Einfg is the menu's "Neuer Eintrag": a new record not yet typed into
    // stays the one to fill in instead of being stored empty.
    if (time && IsKeyPress(event, Qt::Key_Insert)) {
        addRecord();
        return true;
    }
    // Down on the last record starts a new one, as in the document lines.
    if (time && IsKeyPress(event, Qt::Key_Down) &&
        !m_timeGrid->indexWidget(m_timeGrid->currentIndex()) &&
        m_timeGrid->currentIndex().row() + 1 >= m_timeGrid->gridModel().rowCount()) {
        addRecord();
        return true;
    }
    if (watched == m_timeGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex at = m_timeGrid->indexAt(point);
        // Below the last record a double-click starts a new one.
        const int rows = m_timeGrid->gridModel().rowCount();
        // A click with no cell under it counts as below the records when the list is empty or the
        // point lies at or under the last row's bottom. For example, a last row at 40 with height
        // 20 means clicks from 60 down.
        if (!at.isValid() && (rows == 0 || point.y() >= m_timeGrid->rowViewportPosition(rows - 1) +
                                                            m_timeGrid->rowHeight(rows - 1))) {
            addRecord();
            return true;
        }
        if (at.isValid()) {
            const QString field = m_timeGrid->gridModel().fieldAt(at.column());
            m_timeGrid->setCurrentIndex(at);
            // A cell whose column has no picker falls through to the default handling.
            if (runColumnAction(field))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Zeiterf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fits the window and focuses the staff list; later shows keep what the
    // user set.
    if (m_shown)
        return;
    m_shown = true;
    fitOnScreen();
    m_staffGrid->setFocus();
}

void TF_Zeiterf::fitOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = frameGeometry();
    // extraHeight is the frame's excess over the client height. For example, with 1040 available
    // and a frame of 1100 that is 30 more than the client, the client is resized to 1010, so the
    // frame is 1040.
    const int extraHeight = frame.height() - height();
    if (frame.height() > available.height())
        resize(width(), available.height() - extraHeight);
    frame = frameGeometry();
    if (frame.bottom() > available.bottom())
        move(x(), std::max(available.top(), available.bottom() - frame.height() + 1));
}

void ShowZeiterfForm() {
    TDataModule1& dm = DataModule1();
    const TimerWorkPause paused;
    const TablesOpenedHere opened({&dm.TabPersonal(), &dm.TabZeitart()});
    // Locals are destroyed in reverse order, so the form is gone before the tables opened here are
    // closed and before the timer work resumes.
    TF_Zeiterf form(MainForm());
    // The rights are applied before the dialog is shown, so the first show already has the buttons
    // and editability they give.
    form.ApplyRights(kZeiterfRight);
    PlaceBelowMainForm(&form, 0, 0, 0);
    form.exec();
}
