/*
 * GUI tests for the appointment entry form TF_TermEdit, run against a test database fixture. The
 * TermEdit fixture empties every table the form and the daily list touch, then seeds three
 * objects, one staff member and two tours. It pins "today" through the appointment-rule hooks and
 * replaces report output, so each print lands in prints and filters instead of a printer. Tests
 * open the form through openForm, drive it by grid, navigator, option panel and buttons, and read
 * results back through fresh cursors in count and valueOf. TearDown destroys the form before it
 * closes tables and restores every registry that SetUp replaced.
 */
#include "commercial/documents/deliverynoteentries.h"
#include "core/data/dailyrules/appointmentrules.h"
#include "core/data/datamodule.h"
#include "core/data/datamoduletimer.h"
#include "core/data/dbhelpers.h"
#include "core/datagui/tf_selform.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/rights/rights.h"
#include "datasafety/autobackup.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_kalender.h"
#include "masterdata/dialogs/tf_seltour.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/gui/tf_termedit.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Error text expected both when an appointment is posted without an object and when a number that
// names no object is typed.
const QString kNoObject = u"Sie müssen eine gültige Objektnummer eingeben!"_s;

// Objects 21, 22 and 23 of customers 1, 2 and 3; tour 3 runs on today's
// weekday, tour 4 on tomorrow's; staff member 7. Prints are recorded.
class TermEdit : public formtest::ListFormTest {
protected:
    // The base SetUp runs first, so the database exists before tables are emptied. Each registry
    // is saved before it is replaced, so TearDown can put it back.
    void SetUp() override {
        ListFormTest::SetUp();
        // Tests that need fewer rights call grant(20, ...) again before they open the form.
        grant(20);
        // Refusals are collected here, so enter() and the print tests can show them in failure
        // messages.
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { errors.append(m); });
        m_savedHooks = AppointmentRuleHooksRegistry();
        m_savedEntries = DeliveryNoteEntriesRegistry();
        // An empty delivery-note registry installs no editor, so the delivery-note button starts
        // disabled until a test fills editLieferschein.
        DeliveryNoteEntriesRegistry() = {};
        today = QDate::currentDate();
        // The hook returns the member, so the date rules use one fixed day even if the run crosses
        // midnight.
        AppointmentRuleHooksRegistry().today = [this] { return today; };
        // Every count in the tests starts from zero because these tables are emptied first.
        for (const char* file : {"Touren.db", "TourObj.db", "Personal.DB", "Objekte.DB",
                                 "TglTour.DB", "TglObj.DB", "TglTaet.DB", "TermObj.DB"})
            table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
        // Each object's customer is its number minus 20, so object 22 belongs to customer 2, as
        // the first test expects in T_Kunde.
        for (int nr : {21, 22, 23})
            addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                     {u"O_Nr"_s, nr},
                                     {u"O_Kunde"_s, nr - 20},
                                     {u"O_Match"_s, u"Objekt %1"_s.arg(nr)},
                                     {u"O_Strasse"_s, u"Weg %1"_s.arg(nr)},
                                     {u"O_Plz"_s, u"10115"_s},
                                     {u"O_Ort"_s, u"Berlin"_s},
                                     {u"O_Aktiv"_s, true}});
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 7}, {u"P_Nr"_s, 7}, {u"P_Name1"_s, u"Meier"_s}});
        // Tour 3 runs on today's weekday and tour 4 on tomorrow's. A date seven days back accepts
        // tour 3, while yesterday refuses tour 4.
        for (const auto& [nr, day] : {std::pair{3, today}, {4, today.addDays(1)}})
            addRow(u"Touren.db"_s, {{u"TO_ID"_s, nr},
                                    {u"TO_Nr"_s, nr},
                                    {u"TO_Beschreibung"_s, u"Tour %1"_s.arg(nr)},
                                    {u"TO_Wochentag"_s, day.dayOfWeek()},
                                    {u"TO_ServPatt"_s, u"*"_s}});
        // Lookup tables the data module already holds open are refreshed so they see the seeded
        // rows; closed ones read them when they are opened.
        for (table::Table* t : {&dm->TabLUObjekt(), &dm->TabObjekt(), &dm->TabLUTour()})
            if (t->isOpen())
                t->refresh();
        // Each report run appends "class Vorschau|Druck caption", for example "TQRTermEditList01
        // Druck vom 12.03.2001, alle Objekte". The caption comes from L_Titel2, or from R_Objekt
        // when the report has no subtitle.
        m_savedOutput = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            const report::Component* subtitle = rep.find(u"L_Titel2"_s);
            const report::Component* object = rep.find(u"R_Objekt"_s);
            prints << u"%1 %2 %3"_s.arg(rep.def().className, preview ? u"Vorschau"_s : u"Druck"_s,
                                        subtitle ? subtitle->caption : object->caption);
            // The filter of the TabList dataset is recorded in step with prints, one entry per
            // run.
            filters << rep.datasetDef(u"TabList"_s).filter;
        });
        // Printing is initialised after the output hook is in place.
        InitPrinting();
    }
    void TearDown() override {
        // The form goes first, so its data source lets go of the tables before they are closed.
        form.reset();
        termForm.reset();
        // Pending edits are cancelled and filters cleared, since filterChosen and the prints leave
        // them set. Closing lets the next test's openForm open the tables afresh.
        for (table::Table* t : {&dm->TabTermObj(), &dm->TabLSKopf()})
            if (t->isOpen()) {
                if (t->isEditing())
                    t->cancel();
                t->setFilter(QString());
                t->setFiltered(false);
                t->close();
            }
        // Registries are restored in the reverse order of SetUp.
        SetReportOutput(m_savedOutput);
        DeliveryNoteEntriesRegistry() = m_savedEntries;
        AppointmentRuleHooksRegistry() = m_savedHooks;
        widgets::setErrorPresenter({});
        ListFormTest::TearDown();
    }

    // The appointment and delivery-note tables must be open before the form is built. ShowActive
    // shows the form, so visibility checks have a shown window.
    void openForm() {
        for (table::Table* t : {&dm->TabTermObj(), &dm->TabLSKopf()})
            if (!t->isOpen())
                t->open();
        termForm = std::make_unique<TF_TermEdit>();
        formtest::ShowActive(*termForm);
    }
    // The appointment table that the form edits.
    table::Table& t() { return dm->TabTermObj(); }
    widgets::DataGrid& grid() { return termForm->grid(); }
    // Types into the grid cell of the current row as the user does.
    bool type(const QString& field, const QVariant& value) {
        // The column is found by field name, so the column order of the grid does not matter.
        const int column = grid().gridModel().columnOf(field);
        const QModelIndex at = grid().model()->index(grid().currentIndex().row(), column);
        return grid().model()->setData(at, value, Qt::EditRole);
    }
    // The first FieldForm inside the options panel holds editors such as T_Taglist and T_Alarm.
    widgets::FieldForm& options() {
        return *termForm->optionsPanel().findChild<widgets::FieldForm*>();
    }
    // A new appointment through the navigator: object, date, text, posted.
    void enter(int objektNr, const QDate& date, const QString& text) {
        termForm->navigator().click(widgets::DbNavigator::Insert);
        ASSERT_TRUE(type(u"T_Objekt"_s, objektNr));
        ASSERT_TRUE(type(u"T_Date"_s, date));
        ASSERT_TRUE(type(u"T_Kurztext"_s, text));
        termForm->post();
        // The table leaves editing only when the post was accepted. The joined errors explain a
        // refusal.
        ASSERT_FALSE(t().isEditing()) << errors.join(u'|').toStdString();
    }
    // Writes straight into TermObj.DB, so none of the form's rules run, for example the daily-list
    // link or the copy into T_Text. Extra pairs are appended after the defaults.
    void addAppointment(int id, int objekt, const QDate& date, bool done,
                        const QList<std::pair<QString, QVariant>>& extra = {}) {
        QList<std::pair<QString, QVariant>> values{{u"T_ID"_s, id},
                                                   {u"T_Objekt"_s, objekt},
                                                   {u"T_ObjName"_s, u"Objekt %1"_s.arg(objekt)},
                                                   {u"T_Date"_s, date},
                                                   {u"T_Erledigt"_s, done},
                                                   {u"T_Kurztext"_s, u"Termin %1"_s.arg(id)}};
        values += extra;
        addRow(u"TermObj.DB"_s, values);
    }
    // Runs call and rejects every modal window it opens meanwhile; how many.
    static int modalsDuring(const std::function<void()>& call) {
        int shown = 0;
        QTimer watch;
        watch.setInterval(5);
        // Capturing shown by reference holds because watch is destroyed before shown at return.
        QObject::connect(&watch, &QTimer::timeout, [&shown] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                modal->reject();
            }
        });
        watch.start();
        call();
        return shown;
    }
    // Each call opens a fresh cursor, so it sees what the form posted and not the form's own
    // buffer. An empty table counts 0.
    int count(const QString& file) {
        auto c = open(file);
        return c->isEmpty() ? 0 : c->recordCount();
    }
    // Looks up one field of the row whose single key field equals key.
    QVariant valueOf(const QString& file, const QString& keyField, int key, const QString& field) {
        auto c = open(file);
        return c->lookup({keyField}, {key}, field);
    }

    // Fixed in SetUp and returned by the appointment-rule hook.
    QDate today;
    QStringList errors;
    // prints and filters grow together, one entry per report run.
    QStringList prints;
    QStringList filters;
    std::unique_ptr<TF_TermEdit> termForm;

private:
    AppointmentRuleHooks m_savedHooks;
    DeliveryNoteEntries m_savedEntries;
    ReportOutput m_savedOutput;
};

TEST_F(TermEdit, TheFirstAppointmentOfAnEmptyTableWaitsForItsObjectUntilPosted) {
    openForm();
    EXPECT_EQ(termForm->windowTitle(), u"Erfassung Terminaufträge"_s);
    // In an empty table the new row starts with no object and today's date, and the cursor sits on
    // T_Objekt.
    termForm->navigator().click(widgets::DbNavigator::Insert);
    ASSERT_EQ(t().state(), table::TableState::Insert);
    EXPECT_EQ(FieldInt(t(), u"T_Objekt"_s), 0);
    EXPECT_EQ(t().field(u"T_Date"_s).asDate(), today);
    EXPECT_EQ(grid().selectedField(), u"T_Objekt"_s);

    // Posting without object is refused and the row stays.
    termForm->post();
    // The post is refused with kNoObject and the row stays in Insert.
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{kNoObject});
    EXPECT_EQ(t().state(), table::TableState::Insert);
    // A typed number that names no object is refused at once.
    EXPECT_FALSE(type(u"T_Objekt"_s, 99));
    // Typing 99 adds a second kNoObject and leaves the object at 0.
    EXPECT_EQ(presenter.texts(Kind::Error), (QStringList{kNoObject, kNoObject}));
    EXPECT_EQ(FieldInt(t(), u"T_Objekt"_s), 0);

    // A known object fills its name and customer at once: 22 gives "Objekt 22" and customer 2.
    ASSERT_TRUE(type(u"T_Objekt"_s, 22));
    EXPECT_EQ(FieldText(t(), u"T_ObjName"_s), u"Objekt 22"_s);
    EXPECT_EQ(FieldInt(t(), u"T_Kunde"_s), 2);
    ASSERT_TRUE(type(u"T_Kurztext"_s, u"Treppenhaus"_s));
    EXPECT_EQ(FieldText(t(), u"T_Text"_s), u"Treppenhaus"_s) << "the text follows the short text";
    termForm->post();
    EXPECT_FALSE(t().isEditing());
    EXPECT_EQ(count(u"TermObj.DB"_s), 1);
    // The first appointment of an empty table gets ID 1.
    EXPECT_EQ(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_Objekt"_s).toInt(), 22);

    // The next one starts on that object and date, with its customer.
    termForm->navigator().click(widgets::DbNavigator::Insert);
    // The next insert takes object, name and customer from the last post, and ID 2 follows 1.
    EXPECT_EQ(FieldInt(t(), u"T_Objekt"_s), 22);
    EXPECT_EQ(FieldText(t(), u"T_ObjName"_s), u"Objekt 22"_s);
    EXPECT_EQ(FieldInt(t(), u"T_Kunde"_s), 2);
    EXPECT_EQ(FieldInt(t(), u"T_ID"_s), 2);
    // Cancelled so TearDown finds no row being inserted.
    t().cancel();
}

// The editor of "Arbeitsanweisung" lies within the field: it covers neither
// the staff line the user fills in nor any caption.
TEST_F(TermEdit, TheWorkInstructionsToolBarLeavesTheStaffLineFree) {
    addAppointment(1, 21, today, false);
    openForm();
    widgets::FieldForm& details = *termForm->fields();
    auto* text = details.editorAs<widgets::DbRichEdit>(u"T_Text"_s);
    ASSERT_NE(text, nullptr);
    // The rich-text editor is opened on the T_Text field of the form's detail fields.
    TF_DbRtf editor(termForm.get(), *text, {}, false);
    const QRect covered = editor.geometry(); // no frame: its outer bounds
    // Maps a widget to global coordinates, so it can be compared with the editor's geometry.
    const auto onScreen = [](const QWidget& w) { return QRect(w.mapToGlobal(QPoint()), w.size()); };
    // The three field lines are checked, and their captions too where a field has one.
    for (const char* field : {"T_PersNo", "T_Betreuer", "T_GPreis"}) {
        SCOPED_TRACE(field);
        QWidget* line = details.editor(QString::fromLatin1(field));
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(covered.intersects(onScreen(*line)));
        if (QLabel* caption = details.label(QString::fromLatin1(field))) {
            EXPECT_FALSE(covered.intersects(onScreen(*caption)));
        }
    }
    // The editor covers the top-left of the text field, so it lies on the field itself.
    EXPECT_TRUE(covered.contains(onScreen(*text).topLeft()));
    // The caption stays readable while nobody edits: above the field.
    QLabel* caption = details.label(u"T_Text"_s);
    ASSERT_NE(caption, nullptr);
    // The caption's bottom edge is at or above the field's top edge.
    EXPECT_LE(onScreen(*caption).bottom(), onScreen(*text).top());
}

TEST_F(TermEdit, DailyListLinksThroughTheOptionsPanel) {
    openForm();
    // Yesterday's date, so the daily list must refuse the row.
    enter(21, today.addDays(-1), u"Gestern"_s);
    termForm->toggleOptions();
    EXPECT_TRUE(termForm->optionsPanel().isVisible());
    // The options panel must be visible before its checkbox can be clicked.
    auto* taglist = qobject_cast<QCheckBox*>(options().editor(u"T_Taglist"_s));
    ASSERT_NE(taglist, nullptr);
    // Yesterday: no daily list, whatever the options say.
    taglist->click();
    // Clicking the checkbox puts the row into edit.
    ASSERT_TRUE(t().isEditing());
    // Tour 4 runs on tomorrow's weekday, not yesterday's, so setValue throws Abort, shows the
    // error and leaves the tour at 0.
    EXPECT_THROW(t().field(u"T_TourNr"_s).setValue(4), Abort);
    EXPECT_TRUE(presenter.texts(Kind::Error)
                    .contains(u"Die Tour wird zum angegebenen Datum nicht "
                              u"ausgeführt!"_s));
    EXPECT_EQ(FieldInt(t(), u"T_TourNr"_s), 0) << "a tour of another weekday is refused";
    // Seven days back has today's weekday, so tour 3 is accepted. A past date still makes no daily
    // row, so the count stays 0.
    t().field(u"T_Date"_s).setValue(today.addDays(-7));
    t().field(u"T_TourNr"_s).setValue(3);
    termForm->post();
    EXPECT_EQ(count(u"TglTaet.DB"_s), 0);

    // Today: the row goes onto the daily list, and a second post updates it.
    termForm->source().startEdit();
    t().field(u"T_Date"_s).setValue(today);
    termForm->post();
    ASSERT_EQ(count(u"TglTaet.DB"_s), 1);
    auto rows = open(u"TglTaet.DB"_s);
    EXPECT_EQ(rows->field(u"A_Source"_s).asInteger(), 3);
    EXPECT_EQ(rows->field(u"A_State"_s).asInteger(), 0);
    EXPECT_EQ(rows->field(u"A_TaetigNr"_s).asInteger(), 0);
    EXPECT_EQ(rows->field(u"A_ZusatzText"_s).asString(), u"Terminauftrag"_s);
    // A second post of the linked row updates the daily row instead of adding one, so the count
    // stays 1.
    termForm->source().startEdit();
    t().field(u"T_Kurztext"_s).setValue(u"Heute"_s);
    termForm->post();
    EXPECT_EQ(count(u"TglTaet.DB"_s), 1);

    // Unchecking takes the tour away; the post removes the row, its object and tour.
    taglist->click();
    // Unchecking clears the tour at once.
    EXPECT_EQ(FieldInt(t(), u"T_TourNr"_s), 0);
    termForm->post();
    // The post then removes the daily row and its object and tour rows, and T_TglID goes back to
    // 0.
    EXPECT_EQ(count(u"TglTaet.DB"_s), 0);
    EXPECT_EQ(count(u"TglObj.DB"_s), 0);
    EXPECT_EQ(count(u"TglTour.DB"_s), 0);
    EXPECT_EQ(FieldInt(t(), u"T_TglID"_s), 0);
}

TEST_F(TermEdit, TheTourChoiceOnlyWhileEnteredAndACancelWritesNothingButZero) {
    // Tour 3 is set but T_Taglist is off, so no daily row exists yet.
    addAppointment(1, 21, today, false, {{u"T_TourNr"_s, 3}, {u"T_Taglist"_s, false}});
    openForm();
    // While the checkbox is off, chooseTour opens no dialog and keeps the tour.
    EXPECT_EQ(modalsDuring([&] { termForm->chooseTour(); }), 0)
        << "not while \"Termin übernehmen in Tour\" is unchecked";
    EXPECT_EQ(FieldInt(t(), u"T_TourNr"_s), 3);
    // Turning T_Taglist on and posting creates today's daily row with tour 3.
    termForm->source().startEdit();
    t().field(u"T_Taglist"_s).setValue(true);
    termForm->post();
    ASSERT_EQ(count(u"TglTaet.DB"_s), 1);
    QString title;
    // The handler runs for the next modal window: it records the title and cancels.
    WhenModalShown([&](QWidget* modal) {
        title = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
    });
    termForm->chooseTour();
    EXPECT_EQ(title, u"Tour zuweisen"_s);
    // Cancelling the tour choice posts tour 0, and that post removes the daily row.
    EXPECT_FALSE(t().isEditing());
    EXPECT_EQ(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_TourNr"_s).toInt(), 0);
    EXPECT_EQ(count(u"TglTaet.DB"_s), 0) << "the cancel removed the link";
}

TEST_F(TermEdit, TheCalendarSetsTheDateAndACancelLeavesIt) {
    addAppointment(1, 21, QDate(2026, 3, 2), false);
    openForm();
    // The first run cancels the calendar, so the date stays.
    WhenModalShown([](QWidget*) { F_Kalender->cancelButton()->click(); });
    // true means T_Date has a column action.
    ASSERT_TRUE(termForm->runColumnAction(u"T_Date"_s));
    EXPECT_EQ(t().field(u"T_Date"_s).asDate(), QDate(2026, 3, 2));
    // The second run picks another day and confirms. The date takes it, and the form remembers it
    // for later use.
    WhenModalShown([](QWidget*) {
        F_Kalender->calendar()->setSelectedDate(QDate(2026, 3, 20));
        F_Kalender->okButton()->click();
    });
    ASSERT_TRUE(termForm->runColumnAction(u"T_Date"_s));
    EXPECT_EQ(t().field(u"T_Date"_s).asDate(), QDate(2026, 3, 20));
    EXPECT_EQ(termForm->rememberedDate(), QDate(2026, 3, 20));
    termForm->post();
}

TEST_F(TermEdit, TheSearchLineFindsByTheSortedColumnAndThePlacementIsKept) {
    addAppointment(1, 21, QDate(2026, 3, 2), false);
    addAppointment(2, 23, QDate(2026, 3, 3), false);
    addAppointment(3, 22, QDate(2026, 3, 4), false);
    openForm();
    // Sorted by date at first: digits are no date search.
    QTest::keyClicks(&termForm->searchLine(), u"22"_s);
    // While the grid is sorted by date, digits are no search, so the search line stays empty.
    EXPECT_TRUE(termForm->searchLine().text().isEmpty());
    // Emitting titleClicked acts as a header click and sorts by T_Objekt. After that, typing "23"
    // moves to object 23.
    Q_EMIT grid().titleClicked(grid().gridModel().columnOf(u"T_Objekt"_s), u"T_Objekt"_s);
    QTest::keyClicks(&termForm->searchLine(), u"23"_s);
    EXPECT_EQ(FieldInt(t(), u"T_Objekt"_s), 23);
    // Hiding the form writes its layout into the ini file of WindowsDir, which GetWindowsDir
    // fills.
    termForm->hide();
    GetWindowsDir();
    QFile ini(WindowsDir + u"DomveraPlan04.ini"_s);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << ini.fileName().toStdString();
    const QString text = QString::fromLatin1(ini.readAll());
    EXPECT_TRUE(text.contains(u"[TermEdit]"_s));
    // Keys for the grid columns, the detail panel height and the sort label caption.
    for (const char* key : {"GridMat.Columns", "PanelDetail.Height", "lbSortObj.Caption"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(key))) << key;
}

TEST_F(TermEdit, AChangedReminderTimeRemindsAgainAndTheDateFieldTakesTheAppointmentsDate) {
    // An alarm that has already gone off at 8:00.
    addAppointment(
        1, 21, QDate(2026, 3, 2), false,
        {{u"T_Alarm"_s, true}, {u"T_AlarmDone"_s, true}, {u"T_AlarmTime"_s, QTime(8, 0)}});
    openForm();
    termForm->toggleOptions();
    // With the alarm date empty, entering it takes the appointment's date.
    termForm->alarmDateEntered();
    EXPECT_EQ(t().field(u"T_AlarmDate"_s).asDate(), QDate(2026, 3, 2));
    // Changing the time and posting clears T_AlarmDone, so the reminder is due again.
    t().field(u"T_AlarmTime"_s).setValue(QTime(9, 0));
    termForm->post();
    EXPECT_FALSE(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_AlarmDone"_s).toBool());
}

TEST_F(TermEdit, TheFiltersFollowTheCurrentRowAndOnlyOpen) {
    addAppointment(1, 21, QDate(2026, 3, 2), false);
    addAppointment(2, 21, QDate(2026, 3, 3), true);
    addAppointment(3, 22, QDate(2026, 3, 2), true);
    addAppointment(4, 22, QDate(2026, 3, 3), false);
    openForm();
    // Row 3 is object 22 on the first day, and already done. Choices 1 to 3 filter by the current
    // row.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {3}));
    // Reads T_ID for each grid row through the source's rows, in display order.
    const auto shown = [&] {
        QList<int> ids;
        for (int row = 0; row < grid().model()->rowCount(); ++row)
            ids << termForm->source().rows().value(row, u"T_ID"_s).toInt();
        return ids;
    };
    // Each case is a filter-box index, the only-open flag and the IDs expected. With row 3
    // current: choice 1 keeps its date (3 and 1), choice 2 its object (4 and 3), choice 3 both
    // (3). Only-open drops the done rows 2 and 3, so {1, true} leaves only 1.
    const struct {
        int choice;
        bool onlyOpen;
        QList<int> ids;
    } cases[] = {{1, false, {3, 1}}, {1, true, {1}},    {2, false, {4, 3}},      {3, false, {3}},
                 {3, true, {}},      {0, true, {4, 1}}, {0, false, {4, 2, 3, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.choice) + (c.onlyOpen ? " open" : ""));
        // Row 3 must be current before a case applies its filter.
        ASSERT_TRUE(t().locate({u"T_ID"_s}, {3}) || t().isEmpty() || c.choice == 0);
        termForm->filterBox().setCurrentIndex(c.choice);
        termForm->onlyOpenBox().setChecked(c.onlyOpen);
        termForm->filterChosen();
        EXPECT_EQ(shown(), c.ids);
        // The table counts as filtered whenever a choice other than 0 or only-open applies.
        EXPECT_EQ(t().isFiltered(), c.choice != 0 || c.onlyOpen);
        // Reset to no filter, so each case starts from all four rows.
        termForm->filterBox().setCurrentIndex(0);
        termForm->onlyOpenBox().setChecked(false);
        termForm->filterChosen();
    }
}

TEST_F(TermEdit, TheListPrintedFollowsTheFilterChoice) {
    addAppointment(1, 21, QDate(2001, 3, 1), false);
    addAppointment(2, 21, QDate(2001, 3, 31), false);
    addAppointment(3, 22, QDate(2001, 3, 12), false);
    openForm();
    // Row 3 is object 22 on the 12th, and the single-day and object choices take their values from
    // it.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {3}));
    // Even choices go through preview and odd ones through print. Choice 0 spans the first to the
    // last date of all rows, choice 1 is the current row's day, and choices 2 and 3 limit the same
    // to object 22.
    const QStringList expected{
        u"TQRTermEditList00 Vorschau vom 01.03.2001 bis 31.03.2001, alle Objekte"_s,
        u"TQRTermEditList01 Druck vom 12.03.2001, alle Objekte"_s,
        u"TQRTermEditList02 Vorschau vom 12.03.2001 bis 12.03.2001, Objekt 22 : Objekt 22"_s,
        u"TQRTermEditList03 Druck vom 12.03.2001, Objekt 22 : Objekt 22"_s,
    };
    for (int choice = 0; choice < 4; ++choice) {
        termForm->filterBox().setCurrentIndex(choice);
        termForm->filterChosen();
        (choice % 2 ? termForm->printListButton() : termForm->previewListButton()).click();
        // Exactly one print per choice. Errors explain a missing one.
        ASSERT_EQ(prints.size(), choice + 1) << errors.join(u'|').toStdString();
        EXPECT_EQ(prints.last(), expected[choice]);
        // The report uses the very filter the grid shows.
        EXPECT_EQ(filters.last(), t().filter());
        // Neither the filter nor the print moves the current row.
        EXPECT_EQ(FieldInt(t(), u"T_ID"_s), 3);
    }
}

// A client with the shipped print forms and one user work sheet form 41077,
// so that the choice is asked.
class TermEditPrintForms : public TermEdit {
protected:
    void SetUp() override {
        TermEdit::SetUp();
        // Saved in this order, and TearDown restores them by index.
        m_saved = {ProgramDir, TemplateDataDir, QrfdDir};
        // The program directory is moved under the fixture's path, so the shipped forms are
        // written there.
        SetProgramDir(path(u"prog"_s));
        TemplateDataDir = DataDir;
        QrfdDir = GetMandantQrfdDir(0);
        ASSERT_TRUE(EnsureDefaultPrintForms());
        // A second form of type 41000 next to the shipped one, so printing must ask which form to
        // use.
        addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 41077},
                                  {u"Q_FormType"_s, 41000},
                                  {u"Q_Protect"_s, false},
                                  {u"Q_Comment"_s, u"Eigener Arbeitsschein"_s}});
    }
    void TearDown() override {
        ProgramDir = m_saved[0];
        TemplateDataDir = m_saved[1];
        QrfdDir = m_saved[2];
        TermEdit::TearDown();
    }

private:
    QStringList m_saved;
};

TEST_F(TermEditPrintForms, TheWorkSheetsOfADayAskPerObjectAndACancelEndsTheRun) {
    // Day 10 has objects 21, 22, 23 and 21 again. ID 5 lies on the next day and is left out.
    const QDate day(2026, 3, 10);
    addAppointment(1, 21, day, false);
    addAppointment(2, 22, day, false);
    addAppointment(3, 23, day, false);
    addAppointment(4, 21, day, false);
    addAppointment(5, 22, day.addDays(1), false);
    openForm();
    // Row 1 is current, and the test checks it is current again after the run.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {1}));
    int asked = 0;
    // The choice per object: the shipped work sheet, then a cancel.
    std::function<void(QWidget*)> choose = [&](QWidget* modal) {
        auto* choice = qobject_cast<TF_SelForm*>(modal);
        if (!choice) {
            ADD_FAILURE() << "no print-form choice";
            modal->close();
            return;
        }
        ++asked;
        if (asked == 2) {
            choice->reject();
            return;
        }
        for (int r = 0; r < choice->grid()->rowCount(); ++r)
            if (choice->grid()->item(r, 0)->text().toInt() == 41000)
                choice->grid()->selectRow(r);
        // Re-armed before accepting, so the next object's choice is handled too.
        WhenModalShown(choose);
        choice->accept();
    };
    // First the calendar, on the row's day.
    WhenModalShown([&](QWidget*) {
        EXPECT_EQ(F_Kalender->calendar()->selectedDate(), day);
        WhenModalShown(choose);
        F_Kalender->okButton()->click();
    });
    termForm->previewSheetsButton().click();
    // Two questions: the first is confirmed and printed, and the cancelled second stops the run,
    // so the third object is never asked.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(prints.size(), 1) << errors.join(u'|').toStdString();
    // The one sheet printed is object 23's, with a filter on that object and the chosen day.
    EXPECT_EQ(prints[0], u"TQRArbeitsSchein01 Vorschau 23 : Objekt 23"_s);
    EXPECT_EQ(filters[0], u"T_Objekt=23 AND T_Date=10.03.2026"_s);
    EXPECT_EQ(FieldInt(t(), u"T_ID"_s), 1) << "the row that was current";
}

TEST_F(TermEdit, MarkingDoneTakesTheDailyRowAlongButTheKeysChangeTheAppointmentOnly) {
    // Inserted directly, so the link is missing until the form posts the row. That post fills
    // T_TglID.
    addAppointment(1, 21, today, false, {{u"T_TourNr"_s, 3}, {u"T_Taglist"_s, true}});
    addAppointment(2, 22, today.addDays(-1), false);
    openForm();
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {1}));
    termForm->source().startEdit();
    t().field(u"T_Kurztext"_s).setValue(u"Verknüpft"_s);
    termForm->post();
    const int tglId = FieldInt(t(), u"T_TglID"_s);
    ASSERT_NE(tglId, 0);
    // The context menu's second action marks done, and "Mehrfachtermin" is the default action.
    QAction* done = termForm->contextMenu()->actions().value(1);
    ASSERT_EQ(done->text(), u"Erledigt setzen"_s);
    EXPECT_EQ(termForm->contextMenu()->defaultAction()->text(), u"Mehrfachtermin"_s);
    // Marking done posts the row and sets the linked daily row's A_State to 4; the third action
    // sets it back to 0.
    done->trigger();
    EXPECT_FALSE(t().isEditing()) << "posted with its daily row";
    EXPECT_TRUE(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_Erledigt"_s).toBool());
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, tglId, u"A_State"_s).toInt(), 4);
    termForm->contextMenu()->actions().value(2)->trigger(); // "Offen setzen"
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, tglId, u"A_State"_s).toInt(), 0);

    // "J" on "Erled.": the appointment only, posted, and on to the next row.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {1}));
    // The grid follows the table cursor, so its selection is row 1.
    grid().followCursor();
    grid().setFocus();
    ASSERT_TRUE(grid().selectField(u"T_Erledigt"_s));
    // "J" in the Erled. column marks only the appointment done, posts it, leaves the daily row at
    // state 0 and moves to row 2.
    QTest::keyClick(&grid(), Qt::Key_J);
    EXPECT_TRUE(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_Erledigt"_s).toBool());
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, tglId, u"A_State"_s).toInt(), 0);
    EXPECT_EQ(FieldInt(t(), u"T_ID"_s), 2) << "on to the next row";
    // Space on the last row marks it done and stays there.
    QTest::keyClick(&grid(), Qt::Key_Space);
    EXPECT_TRUE(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 2, u"T_Erledigt"_s).toBool());
    EXPECT_EQ(FieldInt(t(), u"T_ID"_s), 2) << "the last row stays";
    // A double-click on "Erled." is "Offen setzen" for a done one.
    ASSERT_TRUE(termForm->runColumnAction(u"T_Erledigt"_s));
    EXPECT_FALSE(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 2, u"T_Erledigt"_s).toBool());
}

TEST_F(TermEdit, DeletingDoneAppointmentsOffersTheBackupAndLeavesTheDailyRowUnlinked) {
    // 1 is done today and linked to daily row 9, 2 was done three days ago, 3 is done tomorrow and
    // 4 is open today.
    addAppointment(1, 21, today, true, {{u"T_TglID"_s, 9}});
    addAppointment(2, 22, today.addDays(-3), true);
    addAppointment(3, 22, today.addDays(1), true);
    addAppointment(4, 23, today, false);
    // Daily row 9 points to object 21 and appointment 1.
    addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, 9},
                             {u"A_TourID"_s, 1},
                             {u"A_ObjNr"_s, 21},
                             {u"A_TermID"_s, 1},
                             {u"A_Source"_s, 3}});
    AutoBackupService saved = AutoBackupServiceRegistry();
    QStringList backups;
    // The second member records the comment of each backup made.
    AutoBackupServiceRegistry() = {[] { return true; },
                                   [&](const QString& comment) { backups << comment; }};
    openForm();
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {4}));
    // Two yes answers: the deletion question, then the backup question.
    presenter.answers = {true, true};
    termForm->deleteDoneButton().click();
    // Restored right after the click, before any assertion can leave the test.
    AutoBackupServiceRegistry() = saved;
    const QStringList questions = presenter.texts(Kind::Question);
    ASSERT_EQ(questions.size(), 2);
    // The cutoff includes today, so 1 and 2 go, while 3 (tomorrow) and 4 (open) stay.
    EXPECT_EQ(questions[0], u"Alle erledigten Termine bis einschließlich "_s +
                                today.toString(u"dd.MM.yyyy"_s) + u" löschen?"_s);
    EXPECT_TRUE(questions[1].startsWith(
        u"Sie sollten vor der Löschung von Terminen eine Datensicherung vornehmen!"_s));
    // The backup comment uses the real current date, not the test's today.
    EXPECT_EQ(backups, QStringList{u"Autosicherung vor Löschung von Terminen am "_s +
                                   QDate::currentDate().toString(u"dd.MM.yyyy"_s)});
    QList<int> left;
    for (auto c = open(u"TermObj.DB"_s); !c->eof(); c->next())
        left << FieldInt(*c, u"T_ID"_s);
    EXPECT_EQ(left, (QList<int>{3, 4}));
    // Daily row 9 remains but no longer points to an appointment.
    EXPECT_EQ(valueOf(u"TglTaet.DB"_s, u"A_TOTID"_s, 9, u"A_TermID"_s).toInt(), 0);
    EXPECT_EQ(grid().model()->rowCount(), 2);

    // "Nein" to the first question ends it.
    presenter.answers = {false};
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {3}));
    termForm->deleteDoneButton().click();
    // Answering no to the first question deletes nothing.
    EXPECT_EQ(count(u"TermObj.DB"_s), 2);
}

TEST_F(TermEdit, TheDeliveryNoteOfAnAppointment) {
    // Note 40 is object 21's, of type 2 with 59.5 gross; note 41 is object 22's, of type 1.
    addRow(u"LSkopf.DB"_s, {{u"R_ID"_s, 40},
                            {u"R_Nr"_s, u"LS-40"_s},
                            {u"R_ObjektNr"_s, 21},
                            {u"R_LsTyp"_s, 2},
                            {u"R_Brutto"_s, 59.5}});
    addRow(u"LSkopf.DB"_s, {{u"R_ID"_s, 41},
                            {u"R_Nr"_s, u"LS-41"_s},
                            {u"R_ObjektNr"_s, 22},
                            {u"R_LsTyp"_s, 1},
                            {u"R_Brutto"_s, 10.0}});
    addAppointment(1, 21, today, false);
    addAppointment(2, 22, today, false);
    openForm();
    // The form is rebuilt after the entries are installed, to see the button enabled.
    EXPECT_FALSE(termForm->deliveryNoteButton().isEnabled()) << "no editor installed yet";
    termForm.reset();

    struct Call {
        QString nr;
        int objekt;
        bool autoInvoice;
        int lsTyp, creator;
    };
    QList<Call> calls;
    int answer = 0;
    // Records each call; the return value answer is the note ID written back to T_LsID.
    DeliveryNoteEntriesRegistry().editLieferschein = [&](const QString& nr, int objekt, bool ai,
                                                         int typ, int creator) {
        calls.append({nr, objekt, ai, typ, creator});
        return answer;
    };
    QList<int> deleted;
    // Records each deleted note ID and reports success.
    DeliveryNoteEntriesRegistry().deleteLieferschein = [&](int id) {
        deleted << id;
        return true;
    };
    openForm();
    ASSERT_TRUE(termForm->deliveryNoteButton().isEnabled());
    // Object 21: its open note of the appointments' kind is opened.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {1}));
    answer = 40;
    termForm->deliveryNoteButton().click();
    // Object 21's type-2 note LS-40 is passed with auto-invoice on and creator 1.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].nr, u"LS-40"_s);
    EXPECT_EQ(calls[0].objekt, 21);
    EXPECT_TRUE(calls[0].autoInvoice);
    EXPECT_EQ(calls[0].lsTyp, 2);
    EXPECT_EQ(calls[0].creator, 1);
    // After editing, the appointment holds note 40 and takes its gross, 59.5, as T_GPreis.
    EXPECT_EQ(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_LsID"_s).toInt(), 40);
    EXPECT_DOUBLE_EQ(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_GPreis"_s).toDouble(), 59.5);
    // Object 22 has only a note of the daily lists' kind: a new note.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {2}));
    answer = 55;
    termForm->deliveryNoteButton().click();
    ASSERT_EQ(calls.size(), 2);
    // Object 22 has no type-2 note, so no number is passed and creator is 2. The returned 55
    // becomes T_LsID.
    EXPECT_EQ(calls[1].nr, QString());
    EXPECT_EQ(calls[1].creator, 2);
    EXPECT_EQ(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 2, u"T_LsID"_s).toInt(), 55);

    // Deleting the first asks about its note first, then the record's question.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {1}));
    // Boxes are cleared, so the note question is the first one recorded.
    presenter.boxes.clear();
    // Yes to both removes note 40 and appointment 1, leaving one row.
    presenter.answers = {true, true};
    termForm->navigator().click(widgets::DbNavigator::Delete);
    EXPECT_EQ(presenter.texts(Kind::Question).value(0),
              u"Soll der mit dem Termin verbundene Lieferschein ebenfalls gelöscht werden?"_s);
    EXPECT_EQ(deleted, QList<int>{40});
    EXPECT_EQ(count(u"TermObj.DB"_s), 1);
    // A No to the record's question keeps the appointment, also when its note went.
    ASSERT_TRUE(t().locate({u"T_ID"_s}, {2}));
    // Yes, then no: note 55 is deleted, but the appointment stays and the count remains 1.
    presenter.answers = {true, false};
    termForm->navigator().click(widgets::DbNavigator::Delete);
    EXPECT_EQ(deleted, (QList<int>{40, 55}));
    EXPECT_EQ(count(u"TermObj.DB"_s), 1);
}

TEST_F(TermEdit, RightsHideWhatTheUserMayNotDo) {
    // View and print: delivery note, options, delete-done, context menu and delete are all
    // withheld, while list printing stays visible.
    grant(20, rbView | rbPrint);
    openForm();
    EXPECT_FALSE(termForm->deliveryNoteButton().isVisibleTo(termForm.get()));
    EXPECT_FALSE(termForm->optionsButton().isVisibleTo(termForm.get()));
    EXPECT_FALSE(termForm->deleteDoneButton().isEnabled());
    EXPECT_EQ(grid().contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(
        termForm->navigator().button(widgets::DbNavigator::Delete)->isVisibleTo(termForm.get()));
    EXPECT_TRUE(termForm->printListButton().isVisibleTo(termForm.get()));
    termForm.reset();
    // View only: both print buttons are hidden, while the previews stay.
    grant(20, rbView);
    openForm();
    EXPECT_FALSE(termForm->printListButton().isVisibleTo(termForm.get()));
    EXPECT_FALSE(termForm->printSheetsButton().isVisibleTo(termForm.get()));
    EXPECT_TRUE(termForm->previewListButton().isVisibleTo(termForm.get()));
    EXPECT_TRUE(termForm->previewSheetsButton().isVisibleTo(termForm.get()));
}

// Opened as the menu opens it, the appointments are read-only to a user who
// may only look: every key is refused naming the right it needs, nothing else
// is said and nothing changes.
TEST_F(TermEdit, TheKeysOfAViewOnlyUserAreRefusedNamingTheirRight) {
    grant(20, rbView);
    addAppointment(1, 21, today, false);
    // Insert needs the right named "erzeugen", and Ctrl+Delete needs "löschen".
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString right;
    } cases[] = {
        {Qt::Key_Insert, Qt::NoModifier, u"erzeugen"_s},
        {Qt::Key_Delete, Qt::ControlModifier, u"löschen"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right.toStdString());
        // Cleared per case, so each case counts only its own boxes and errors.
        presenter.boxes.clear();
        errors.clear();
        WhenModalShown([&](QWidget* modal) {
            // The guard closes the form even when an ASSERT below leaves the handler early.
            const auto closing = qScopeGuard([modal] { modal->close(); });
            auto* shown = qobject_cast<TF_TermEdit*>(modal);
            ASSERT_NE(shown, nullptr);
            shown->grid().setFocus();
            QTest::keyClick(&shown->grid(), c.key, c.modifiers);
            // Waits with event processing until the refusal box has appeared.
            QTRY_VERIFY(!presenter.texts(Kind::Info).isEmpty());
        });
        // Opens the form modally, the way the menu opens it.
        ShowTermEditForm(1);
        const QStringList infos = presenter.texts(Kind::Info);
        // Exactly one info box, which starts with the refusal and ends with the right's name. No
        // error is shown and no row changes.
        ASSERT_EQ(infos.size(), 1);
        EXPECT_TRUE(infos[0].startsWith(u"Sie haben keine Berechtigung für diese Funktion."_s));
        EXPECT_TRUE(infos[0].endsWith(u"Recht „%1“"_s.arg(c.right))) << infos[0].toStdString();
        EXPECT_EQ(presenter.texts(Kind::Error) + errors, QStringList{});
        EXPECT_EQ(count(u"TermObj.DB"_s), 1);
    }
}

TEST_F(TermEdit, TheOpenerPausesTheTimerWorkAndGivesTheTableBackWritable) {
    grant(20, rbView);
    addAppointment(1, 21, today, false);
    addAppointment(2, 22, today, false);
    // Timer work is on beforehand, so its pause while the form is open can be seen.
    dm->EnableTimerWork();
    bool paused = false, readOnly = false;
    int current = 0;
    // Samples the state while the modal form is open, then closes it.
    WhenModalShown([&](QWidget* modal) {
        paused = !dm->IsTimerWorkEnabled();
        readOnly = dm->TabTermObj().isReadOnly();
        current = FieldInt(dm->TabTermObj(), u"T_ID"_s);
        EXPECT_TRUE(dm->TabLSKopf().isOpen());
        modal->close();
    });
    ShowTermEditForm(2);
    // While open: timer work paused, table read-only without the edit right, row 2 current, notes
    // table open. Afterwards all of this is undone and both tables are closed.
    EXPECT_TRUE(paused);
    EXPECT_TRUE(readOnly) << "without the edit right";
    EXPECT_EQ(current, 2);
    EXPECT_TRUE(dm->IsTimerWorkEnabled());
    EXPECT_FALSE(dm->TabTermObj().isReadOnly());
    EXPECT_FALSE(dm->TabTermObj().isOpen());
    EXPECT_FALSE(dm->TabLSKopf().isOpen());
    // Timer work that was off stays off.
    dm->DisableTimerWork();
    WhenModalShown([](QWidget* modal) { modal->close(); });
    ShowTermEditForm(0);
    EXPECT_FALSE(dm->IsTimerWorkEnabled());
    dm->EnableTimerWork();
}

TEST_F(TermEdit, AReminderMadeInTheFormComesAtTheFifthTickAfterItCloses) {
    openForm();
    enter(21, today, u"Schlüssel abholen"_s);
    termForm->toggleOptions();
    // Turning the alarm on and entering its date sets that date to today.
    qobject_cast<QCheckBox*>(options().editor(u"T_Alarm"_s))->click();
    termForm->alarmDateEntered();
    EXPECT_EQ(t().field(u"T_AlarmDate"_s).asDate(), today);
    termForm->post();
    ASSERT_FALSE(t().isEditing());
    // The form is closed before the ticks start, so the timer runs without it.
    termForm.reset();

    // The timer clock is pinned just after midnight of today.
    const TimerClock savedClock = SetTimerClock([this] { return QDateTime(today, QTime(0, 1)); });
    // The reminder counter starts at zero, so the ticks count from the first one here.
    TimerCounters().reminder = 0;
    dm->EnableTimerWork();
    // Only message boxes that start with the reminder prefix count.
    const auto reminders = [&] {
        QStringList found;
        for (const auto& box : presenter.boxes)
            if (box.text.startsWith(u"Termin-Erinnerung:"_s))
                found << box.text;
        return found;
    };
    // Four ticks bring no reminder; the fifth brings one with the short text and marks
    // T_AlarmDone.
    for (int tick = 1; tick <= 4; ++tick)
        Timer1Tick(*dm);
    EXPECT_TRUE(reminders().isEmpty());
    Timer1Tick(*dm);
    ASSERT_EQ(reminders().size(), 1);
    EXPECT_TRUE(reminders()[0].contains(u"Schlüssel abholen"_s));
    EXPECT_TRUE(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 1, u"T_AlarmDone"_s).toBool());
    // Five more ticks bring no second reminder once T_AlarmDone is set.
    for (int tick = 1; tick <= 5; ++tick)
        Timer1Tick(*dm);
    EXPECT_EQ(reminders().size(), 1) << "reminded once";
    SetTimerClock(savedClock);
}

} // namespace
