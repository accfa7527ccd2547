/*
 * Tests for the control-report windows: the immediate-completion list (TF_Openlist), the report
 * window (TF_Bericht) and the report archive (TF_BerAblage). Each test shows a form and clicks its
 * buttons. Questions are answered from the presenter's queued answers. The test then checks the
 * presenter's message texts and the rows written to the tables. The ControlReportForms fixture
 * swaps in a fresh current user and seeds one object with two open activities. ReportPaper extends
 * it by capturing every report output as paginated page texts and by building and marking reports
 * for four more objects.
 */
#include "core/data/worktables/reportsource.h"
#include "core/gui/modaldriver.h"
#include "core/rights/rights.h"
#include "masterdata/dialogs/tf_kalender.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/gui/tf_bericht.h"
#include "platform/richtext/rtf.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/dbrichedit.h"
#include "printing/forms/reportentry.h"
#include "printing/lists/listfixture.h"
#include "printing/printingsetup.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Object 10 with two open activities on a daily list of last week.
class ControlReportForms : public formtest::TableFormTest {
protected:
    // Base SetUp runs first so the tables exist before they are emptied and seeded. The current
    // user is saved, so TearDown can restore it. It is then replaced by a default TUserRec, so
    // only the rights a test sets apply.
    void SetUp() override {
        TableFormTest::SetUp();
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        // Installed after the user swap, so rights checks see the test's user.
        InstallRightsChecker();
        // Report heads and lines start empty, so every report a test finds comes from its own
        // steps.
        for (const char* file : {"BerKopf.db", "BerSatz.db"})
            table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
        // O_BerichtModus 1 on object 10 is the mode the printing tests use for their summarised
        // form.
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 10},
                                 {u"O_Nr"_s, 10},
                                 {u"O_Match"_s, u"HAUS A"_s},
                                 {u"O_BerichtModus"_s, 1}});
        // The tour is dated a week back, so the completion and build tests work on a day already
        // past.
        addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, 1},
                                 {u"A_TourNr"_s, 3},
                                 {u"A_Date"_s, lastWeek},
                                 {u"A_Bezeichnung"_s, u"Nord"_s}});
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 1}, {u"A_TourID"_s, 1}, {u"A_ObjektNr"_s, 10}});
        // Activity numbers are id + 6, so rows 1 and 2 carry 7 and 8. Completing row index 1
        // therefore logs "8" and leaves the row showing 7. State 0 keeps both open.
        for (int id : {1, 2})
            addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, id},
                                     {u"A_TourID"_s, 1},
                                     {u"A_ObjNr"_s, 10},
                                     {u"A_TaetigNr"_s, id + 6},
                                     {u"A_State"_s, 0}});
    }
    // Undone in reverse order: the rights checker is cleared before the saved user returns, then
    // the base fixture tears down.
    void TearDown() override {
        SetRightsChecker(nullptr);
        CurrentUser = m_savedUser;
        TableFormTest::TearDown();
    }
    // Tour 3 is led by BERG, who works 8 hours a day; time entry holds nothing.
    void tourThreeLedByBerg() {
        // With time entry emptied, no day of tour 3 counts as taken, which is what makes the forms
        // ask their question.
        for (const char* file : {"Personal.DB", "Touren.db", "Zeiterf.DB"})
            table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 7},
                                  {u"P_Nr"_s, 7},
                                  {u"P_Match"_s, u"BERG"_s},
                                  {u"P_StundenProTag"_s, 8.0}});
        // TO_ID 3 matches the A_TourNr 3 of the daily tour, and TO_Person 7 ties that tour to
        // BERG.
        addRow(u"Touren.db"_s, {{u"TO_ID"_s, 3}, {u"TO_Nr"_s, 3}, {u"TO_Person"_s, 7}});
    }
    QPushButton* button(QWidget& form, const QString& name) {
        // Returns null when the form has no push button of that object name.
        return form.findChild<QPushButton*>(name);
    }

    // One report of object 10 with two lines, in the working tables or the archive.
    void addReport(const QString& alias) {
        // A fixed print date keeps the head and its lines on the same report regardless of the
        // clock.
        const QDate date(2026, 3, 31);
        // B_Positionen 2 agrees with the two lines added below, which use activity numbers 7 and 8
        // like the daily activities.
        addRow(u"BerKopf.db"_s,
               {{u"B_ID"_s, 1},
                {u"B_ObjektNr"_s, 10},
                {u"B_DruckDatum"_s, date},
                {u"B_Positionen"_s, 2}},
               alias);
        for (int id : {1, 2})
            addRow(u"BerSatz.db"_s,
                   {{u"B_SID"_s, id},
                    {u"B_ObjektNr"_s, 10},
                    {u"B_DruckTermin"_s, date},
                    {u"B_TaetigNr"_s, id + 6},
                    {u"B_State"_s, 4},
                    {u"B_WieOft"_s, 1},
                    {u"B_KontrollText"_s, id == 1 ? u"Treppe gewischt"_s : u"Fenster geputzt"_s}},
                   alias);
    }
    // A marked, unprinted report of the object with one done line.
    void addMarkedReport(int objekt, const QDate& date) {
        // B_ID and B_SID both equal the object number, so the tests can locate each object's head
        // and line by that number.
        addRow(u"BerKopf.db"_s, {{u"B_ID"_s, objekt},
                                 {u"B_ObjektNr"_s, objekt},
                                 {u"B_DruckDatum"_s, date},
                                 {u"B_Selected"_s, true},
                                 {u"B_Gedruckt"_s, 0}});
        addRow(u"BerSatz.db"_s, {{u"B_SID"_s, objekt},
                                 {u"B_ObjektNr"_s, objekt},
                                 {u"B_DruckTermin"_s, date},
                                 {u"B_TaetigNr"_s, 7},
                                 {u"B_State"_s, 4},
                                 {u"B_WieOft"_s, 1}});
    }
    // Reads the posted value from the table rather than from the editor. The tests therefore see
    // only what was really saved. The stored bytes may be RTF or plain text, and both become
    // trimmed plain text.
    QString storedControlText(int lineId) {
        auto lines = open(u"BerSatz.db"_s);
        // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT.
        EXPECT_TRUE(lines->locate({u"B_SID"_s}, {lineId}));
        return richtext::fromRtfOrPlainText(lines->value(u"B_KontrollText"_s).toByteArray())
            ->toPlainText()
            .trimmed();
    }
    // Processing events lets the focus change reach the form before the next step. The navigators
    // act on the grid that last got the focus.
    static void focus(QWidget* widget) {
        widget->setFocus();
        QApplication::processEvents();
    }

    // Relative to the clock, so tests compare formatted date strings rather than fixed dates.
    const QDate lastWeek = QDate::currentDate().addDays(-7);

private:
    TUserRec m_savedUser;
};

// With nothing marked the form only reports an error. After one row is marked, that row is
// completed, logged in the protocol and removed from the grid.
TEST_F(ControlReportForms, TheImmediateCompletionCompletesTheMarkedRowsAndLogsThem) {
    TF_Openlist form;
    formtest::ShowActive(form);
    ASSERT_EQ(form.grid()->rowCount(), 2);
    EXPECT_FALSE(form.dateEdit()->isEnabled());
    // The date box enables the date field. It is unchecked again at 145, and the protocol then
    // shows the tour's own date, last week.
    form.dateBox()->setChecked(true);
    EXPECT_TRUE(form.dateEdit()->isEnabled());

    button(form, u"btnErledigen"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Keine Datensätze markiert!"_s});

    form.dateBox()->setChecked(false);
    // Row index 1 is the activity numbered 8. The protocol line starts with that number, padded to
    // width four.
    form.grid()->selectionModel()->select(form.grid()->model()->index(1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    button(form, u"btnErledigen"_s)->click();
    // The print date in the protocol is derived from the completion date by ReportDateForInterval
    // with interval 1.
    const QDate monthEnd = ReportDateForInterval(1, lastWeek);
    EXPECT_EQ(form.protocol()->toPlainText(),
              u"   8 erledigt am :"_s + lastWeek.toString(u"dd.MM.yyyy"_s) + u" Druckdatum: "_s +
                  monthEnd.toString(u"dd.MM.yyyy"_s) + u"\nBeendet"_s);
    ASSERT_EQ(form.grid()->rowCount(), 1);
    EXPECT_EQ(form.grid()->item(0, 5)->text(), u"7"_s);
}

// Building empties the daily lists that time entry's day records read: a
// day time entry has not taken yet is named, and "Nein" builds nothing.
TEST_F(ControlReportForms, BuildingAsksOnceBeforeItEmptiesDaysTimeEntryHasNotTaken) {
    tourThreeLedByBerg();
    // All activities are set done, so building has lines to take into reports.
    table::aliases::database(u"LumoDB"_s)->execSql(u"UPDATE \"TglTaet\" SET \"A_State\" = 4"_s);
    // Right 19 is the right every TF_Bericht test sets before working in the window.
    CurrentUser.rights.set(19, rbAllRights);
    TF_Bericht form;
    formtest::ShowActive(form);
    // The first question is answered yes and the second, which names the day not yet taken into
    // time entry, no. The "no" must leave the daily activities and the report heads untouched.
    presenter.answers = {true, false};
    form.createReports();
    const QStringList asked = presenter.texts(Kind::Question);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains(lastWeek.toString(u"dd.MM.yyyy"_s) + u": BERG"_s))
        << asked[1].toStdString();
    EXPECT_EQ(open(u"TglTaet.DB"_s)->recordCount(), 2);
    EXPECT_TRUE(open(u"BerKopf.db"_s)->isEmpty());

    // Taken into time entry: no second question, the reports are built.
    addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, 1}, {u"Z_PersNr"_s, 7}, {u"Z_Datum"_s, lastWeek}});
    // Clearing the boxes limits texts() to the second run's questions.
    presenter.boxes.clear();
    presenter.answers = {true, false};
    form.createReports();
    for (const QString& question : presenter.texts(Kind::Question))
        EXPECT_FALSE(question.contains(u"Zeiterfassung übernommen"_s)) << question.toStdString();
    // This time the build goes through and empties the daily activities.
    EXPECT_TRUE(open(u"TglTaet.DB"_s)->isEmpty());
}

// Completing removes the daily object it empties, which time entry reads:
// "Nein" completes nothing, and the question names the day only while
// completing would empty it.
TEST_F(ControlReportForms, TheImmediateCompletionAsksBeforeItEmptiesDaysTimeEntryHasNotTaken) {
    tourThreeLedByBerg();
    TF_Openlist form;
    formtest::ShowActive(form);
    ASSERT_EQ(form.grid()->rowCount(), 2);

    // One of the two rows: the daily object stays, nothing is asked.
    form.grid()->selectionModel()->select(form.grid()->model()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    button(form, u"btnErledigen"_s)->click();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    ASSERT_EQ(form.grid()->rowCount(), 1);

    // The last row empties the day: asked, and "Nein" leaves it open.
    form.grid()->selectAll();
    // The one queued "no" answers the question raised by completing the day's last row.
    presenter.answers = {false};
    button(form, u"btnErledigen"_s)->click();
    const QStringList asked = presenter.texts(Kind::Question);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(lastWeek.toString(u"dd.MM.yyyy"_s) + u": BERG"_s))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith(u"Möchten Sie trotzdem jetzt erledigen?"_s));
    EXPECT_EQ(form.grid()->rowCount(), 1);
    // Activities, daily object and protocol are all unchanged after the refusal.
    EXPECT_EQ(open(u"TglTaet.DB"_s)->recordCount(), 1);
    EXPECT_EQ(open(u"TglObj.DB"_s)->recordCount(), 1);
    EXPECT_TRUE(form.protocol()->toPlainText().isEmpty());

    // Taken into time entry: completed without a question.
    addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, 1}, {u"Z_PersNr"_s, 7}, {u"Z_Datum"_s, lastWeek}});
    presenter.boxes.clear();
    // With the day now taken, no answer is queued, and none is needed.
    form.grid()->selectAll();
    button(form, u"btnErledigen"_s)->click();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_EQ(form.grid()->rowCount(), 0);
    EXPECT_TRUE(open(u"TglObj.DB"_s)->isEmpty());
}

// The completion date steps a day at a time and comes from the calendar on a
// double-click; the navigator walks the list without losing the marks; the
// tour text keeps its formatting.
TEST_F(ControlReportForms, TheImmediateCompletionsDateNavigatorAndTourTextServeTheUser) {
    {
        // Scoped so the table is posted and released before the form opens. Activity 2 gets RTF
        // tour text with "Keller" in bold.
        auto rows = open(u"TglTaet.DB"_s);
        ASSERT_TRUE(rows->locate({u"A_TOTID"_s}, {2}));
        rows->edit();
        rows->field(u"A_TourText"_s)
            .setValue(QString::fromLatin1(
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Nur {\\b Keller} fegen\\par}"));
        rows->post();
    }
    TF_Openlist form;
    formtest::ShowActive(form);
    const QDate today = QDate::currentDate();
    // The completion date starts at today, and its field and step buttons stay disabled until the
    // date box is checked.
    EXPECT_EQ(form.dateEdit()->text(), today.toString(u"dd.MM.yyyy"_s));
    for (QWidget* w :
         std::initializer_list<QWidget*>{form.dateEdit(), form.dayUp(), form.dayDown()})
        EXPECT_FALSE(w->isEnabled());
    form.dateBox()->setChecked(true);
    // Up, up, down gives today + 1. The Down key in the date field then steps one day back to
    // today.
    form.dayUp()->click();
    form.dayUp()->click();
    form.dayDown()->click();
    EXPECT_EQ(form.completionDate(), today.addDays(1));
    QTest::keyClick(form.dateEdit(), Qt::Key_Down);
    EXPECT_EQ(form.completionDate(), today);
    EXPECT_EQ(form.dateEdit()->text(), today.toString(u"dd.MM.yyyy"_s));

    const QDate chosen = lastWeek.addDays(2);
    bool calendarShown = false;
    // Registered before the double-click, because the calendar is modal and the handler must pick
    // the date and press OK while it is open.
    WhenModalOfTypeShown<TF_Kalender>([&](TF_Kalender* k) {
        calendarShown = true;
        k->calendar()->setSelectedDate(chosen);
        k->okButton()->click();
    });
    QTest::mouseDClick(form.dateEdit(), Qt::LeftButton);
    EXPECT_TRUE(calendarShown);
    EXPECT_EQ(form.dateEdit()->text(), chosen.toString(u"dd.MM.yyyy"_s));

    // Both rows marked; the navigator moves the current row, the marks stay.
    form.grid()->selectAll();
    // With both rows marked, Last moves the current row to index 1 and the selection still holds
    // two rows.
    form.navigator()->click(GridNavigator::Last);
    EXPECT_EQ(form.grid()->currentRow(), 1);
    EXPECT_EQ(form.grid()->selectionModel()->selectedRows().size(), 2);
    // Row 2's tour text, its bold word bold.
    QTextCursor find = form.tourText()->document()->find(u"Keller"_s);
    ASSERT_FALSE(find.isNull()) << form.tourText()->toPlainText().toStdString();
    EXPECT_GE(find.charFormat().fontWeight(), QFont::Bold);
    form.navigator()->click(GridNavigator::First);
    EXPECT_EQ(form.grid()->currentRow(), 0);
    // Row 0's activity has no tour text, so moving back empties the view.
    EXPECT_TRUE(form.tourText()->toPlainText().isEmpty());

    // Completed on the chosen date.
    button(form, u"btnErledigen"_s)->click();
    EXPECT_EQ(form.grid()->rowCount(), 0);
    // BerSatz was emptied in SetUp, so every line here comes from this completion and must carry
    // the calendar date.
    auto lines = open(u"BerSatz.db"_s);
    for (lines->first(); !lines->eof(); lines->next())
        EXPECT_EQ(lines->field(u"B_TourDatum"_s).asDate(), chosen);
}

TEST_F(ControlReportForms, TheReportWindowShowsOnlyTheButtonsOfTheUsersRights) {
    // View-only right 19: all the editing and printing buttons are hidden, and only the info
    // button stays.
    CurrentUser.rights.set(19, rbView);
    {
        TF_Bericht form;
        formtest::ShowActive(form);
        for (const char* name : {"btnCreateBer", "sbtnMark", "sbtnPrint", "sbtnDel", "sbtnMove",
                                 "sbtnPrintDel", "sbtnPrintMove", "btnEdTexte"})
            EXPECT_TRUE(button(form, QString::fromLatin1(name))->isHidden()) << name;
        EXPECT_FALSE(button(form, u"sbtnInfo"_s)->isHidden());
    }
    CurrentUser.rights.set(19, rbAllRights);
    TF_Bericht form;
    formtest::ShowActive(form);
    EXPECT_FALSE(button(form, u"sbtnPrintMove"_s)->isHidden());
    // Nothing marked: nothing is asked, the marking mode closes again.
    button(form, u"sbtnDel"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Es sind keine Sätze markiert!"_s});
    EXPECT_FALSE(form.markMode());
}

TEST_F(ControlReportForms, TheControlTextOfTheCurrentLineIsEditedWithTheEditRightOnly) {
    addReport(u"LumoDB"_s);
    CurrentUser.rights.set(19, rbAllRights);
    {
        TF_Bericht form;
        formtest::ShowActive(form);
        ASSERT_EQ(form.lineGrid()->rowCount(), 2);
        EXPECT_EQ(form.controlText()->toPlainText(), u"Treppe gewischt"_s);
        form.lineGrid()->setCurrentCell(1, 0);
        EXPECT_EQ(form.controlText()->toPlainText(), u"Fenster geputzt"_s);
        EXPECT_TRUE(button(form, u"lbKontrollText"_s)->isEnabled());

        // Typed in place: "Überneh&men" keeps it, "&Abbrechen" drops it.
        focus(form.controlText());
        form.controlText()->moveCursor(QTextCursor::End);
        QTest::keyClicks(form.controlText(), u" und Rahmen"_s);
        button(form, u"SpeedButton1"_s)->click();
        EXPECT_EQ(storedControlText(2), u"Fenster geputzt und Rahmen"_s);
        // The cancelled "XYZ" must not reach the table. The editor falls back to the last stored
        // text.
        focus(form.controlText());
        QTest::keyClicks(form.controlText(), u"XYZ"_s);
        button(form, u"SpeedButton2"_s)->click();
        EXPECT_EQ(form.controlText()->toPlainText(), u"Fenster geputzt und Rahmen"_s);
        // Moving to another line keeps what was typed there.
        focus(form.controlText());
        form.controlText()->moveCursor(QTextCursor::End);
        QTest::keyClicks(form.controlText(), u"!"_s);
        form.lineGrid()->setCurrentCell(0, 0);
        EXPECT_EQ(storedControlText(2), u"Fenster geputzt und Rahmen!"_s);
        EXPECT_EQ(storedControlText(1), u"Treppe gewischt"_s);
    }
    CurrentUser.rights.set(19, rbView);
    TF_Bericht form;
    formtest::ShowActive(form);
    EXPECT_TRUE(form.controlText()->isReadOnly());
    EXPECT_FALSE(button(form, u"lbKontrollText"_s)->isEnabled());
    focus(form.controlText());
    QTest::keyClicks(form.controlText(), u"XYZ"_s);
    button(form, u"SpeedButton1"_s)->click();
    EXPECT_EQ(storedControlText(1), u"Treppe gewischt"_s);
}

TEST_F(ControlReportForms, TheReportWindowKeepsItsPanelsAndTheNavigatorMovesTheFocusedGrid) {
    addReport(u"LumoDB"_s);
    CurrentUser.rights.set(19, rbAllRights);
    QList<int> sizes;
    {
        TF_Bericht form;
        formtest::ShowActive(form);
        auto* splitter = form.findChild<QSplitter*>(u"Splitter1"_s);
        // The sizes are read back after setting, because the splitter may adjust them. The later
        // comparison is against what it really showed.
        splitter->setSizes({250, 600});
        sizes = splitter->sizes();
        // The navigator works on the grid that last got the focus; it never deletes here.
        EXPECT_TRUE(form.navigator()->button(GridNavigator::Delete)->isHidden());
        focus(form.lineGrid());
        form.navigator()->click(GridNavigator::Last);
        EXPECT_EQ(form.lineGrid()->currentRow(), 1);
        EXPECT_EQ(form.controlText()->toPlainText(), u"Fenster geputzt"_s);
        form.navigator()->click(GridNavigator::Prior);
        EXPECT_EQ(form.lineGrid()->currentRow(), 0);
        // The window is closed before it is destroyed, and a new window must come up with the same
        // splitter sizes.
        form.close();
    }
    TF_Bericht form;
    formtest::ShowActive(form);
    EXPECT_EQ(form.findChild<QSplitter*>(u"Splitter1"_s)->sizes(), sizes);
}

TEST_F(ControlReportForms, TheArchiveNavigatorDeletesOnlyAWholeReport) {
    // Right 46 is the right the archive form needs here.
    CurrentUser.rights.set(46, rbAllRights);
    CreateArchiveBerichtTables();
    addReport(u"AblageDB"_s);
    // The scope object lives until the end of the test, while the archive form and the checks
    // below run.
    const ReportDatabaseScope archive(u"AblageDB"_s);
    TF_BerAblage form;
    formtest::ShowActive(form);
    QAbstractButton* del = form.navigator()->button(GridNavigator::Delete);
    // Delete shows only while the head grid has the focus. The object and line grids keep it
    // hidden.
    focus(form.objectGrid());
    EXPECT_TRUE(del->isHidden());
    focus(form.lineGrid());
    EXPECT_TRUE(del->isHidden());
    focus(form.headGrid());
    ASSERT_FALSE(del->isHidden());
    ASSERT_EQ(form.headGrid()->rowCount(), 1);

    // A "no" keeps the head. A "yes" removes the head together with its lines from the archive,
    // and delete is then disabled because no rows are left.
    presenter.answers = {false};
    del->click();
    EXPECT_EQ(form.headGrid()->rowCount(), 1);
    presenter.answers = {true};
    del->click();
    EXPECT_EQ(form.headGrid()->rowCount(), 0);
    EXPECT_TRUE(open(u"BerKopf.db"_s, u"AblageDB"_s)->isEmpty());
    EXPECT_TRUE(open(u"BerSatz.db"_s, u"AblageDB"_s)->isEmpty());
    EXPECT_FALSE(del->isEnabled());
}

TEST_F(ControlReportForms, APrintRunSkipsReportsWithoutFormOrObjectAndKeepsTheirMarks) {
    InitPrinting();
    QStringList printed;
    // The output hook records each call as preview or print instead of producing paper, and hands
    // back the previous hook.
    const ReportOutput previous = SetReportOutput([&](report::Report&, bool preview, QWidget*) {
        printed << (preview ? u"Vorschau"_s : u"Druck"_s);
    });
    // The destructor puts the previous hook back even when an ASSERT returns early from the test.
    struct Restore {
        ReportOutput output;
        ~Restore() { SetReportOutput(output); }
    } restore{previous};
    // Object 10 prints summarised with its form; object 11 counts, and no
    // form of that type exists; object 99 is gone. All three are marked.
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 11},
                             {u"O_Nr"_s, 11},
                             {u"O_Match"_s, u"HAUS B"_s},
                             {u"O_BerichtModus"_s, 2},
                             {u"O_KopienKB"_s, 2}});
    // Only one form definition exists, of type 26000.
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 26001},
                              {u"Q_FormType"_s, 26000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Kontrollbericht summarisch"_s}});
    const QDate date(2026, 3, 31);
    for (int objekt : {10, 11, 99})
        addMarkedReport(objekt, date);
    CurrentUser.rights.set(19, rbAllRights);
    TF_Bericht form;
    formtest::ShowActive(form);
    // Only object 10 prints, once and not as preview. The other two stay marked with a print count
    // of 0, as the table below lists.
    EXPECT_EQ(form.printMarked(true), 1);
    EXPECT_EQ(printed, QStringList{u"Druck"_s});
    EXPECT_TRUE(presenter.texts(Kind::Info).contains(u"Es wurde 1 Bericht gedruckt."_s));
    auto heads = open(u"BerKopf.db"_s);
    // Object ID mapped to its expected mark and print count after the run.
    const std::pair<int, std::pair<bool, int>> expected[] = {
        {10, {false, 1}}, {11, {true, 0}}, {99, {true, 0}}};
    for (const auto& [id, state] : expected) {
        ASSERT_TRUE(heads->locate({u"B_ID"_s}, {id}));
        EXPECT_EQ(heads->value(u"B_Selected"_s).toBool(), state.first) << id;
        EXPECT_EQ(heads->value(u"B_Gedruckt"_s).toInt(), state.second) << id;
    }
}

// A print the user ends at once (a cancelled file choice) ends the run:
// the report stays marked and unprinted, and no count is announced.
TEST_F(ControlReportForms, ARunEndedAtItsFirstPrintSaysNothing) {
    InitPrinting();
    int printed = 0;
    // The first output call throws Abort, so the run stops at its first report.
    const ReportOutput previous = SetReportOutput([&](report::Report&, bool, QWidget*) {
        ++printed;
        throw Abort{};
    });
    struct Restore {
        ReportOutput output;
        ~Restore() { SetReportOutput(output); }
    } restore{previous};
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 26001},
                              {u"Q_FormType"_s, 26000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Kontrollbericht summarisch"_s}});
    addMarkedReport(10, QDate(2026, 3, 31));
    CurrentUser.rights.set(19, rbAllRights);
    TF_Bericht form;
    formtest::ShowActive(form);
    // Abort leaves printMarked by exception, so no count is returned and no count message appears.
    EXPECT_THROW(form.printMarked(true), Abort);
    EXPECT_EQ(printed, 1);
    for (const QString& info : presenter.texts(Kind::Info))
        EXPECT_FALSE(info.contains(u"gedruckt"_s)) << info.toStdString();
    auto heads = open(u"BerKopf.db"_s);
    ASSERT_TRUE(heads->locate({u"B_ID"_s}, {10}));
    EXPECT_TRUE(heads->value(u"B_Selected"_s).toBool());
    EXPECT_EQ(heads->value(u"B_Gedruckt"_s).toInt(), 0);
}

// Two marked reports whose second print does not go out whole (the output
// cut it short): the first is counted, the second stays marked, uncounted,
// its lines as they were; "Druck+L." deletes nothing. The same in the archive.
TEST_F(ControlReportForms, APrintThatDidNotGoOutWholeIsNeitherCountedNorUnmarked) {
    InitPrinting();
    int prints = 0;
    const ReportOutput previous = SetReportOutput([&](report::Report&, bool, QWidget*) {
        // Every second output call throws ReportPrintCancelled. Counting 1, 2, 3, 4 across the
        // runs, object 10 always prints and object 11 is always cut short.
        if (++prints % 2 == 0)
            throw ReportPrintCancelled{};
    });
    struct Restore {
        ReportOutput output;
        ~Restore() { SetReportOutput(output); }
    } restore{previous};
    // Object 11 uses mode 1 like object 10, so both go through the single 26000 form.
    addRow(
        u"Objekte.DB"_s,
        {{u"O_ID"_s, 11}, {u"O_Nr"_s, 11}, {u"O_Match"_s, u"HAUS B"_s}, {u"O_BerichtModus"_s, 1}});
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 26001},
                              {u"Q_FormType"_s, 26000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Kontrollbericht summarisch"_s}});
    for (int objekt : {10, 11})
        addMarkedReport(objekt, QDate(2026, 3, 31));
    CurrentUser.rights.set(19, rbAllRights);
    // Object 11 must always stay marked with a count of 0. Object 10's expected mark and count are
    // passed in for each stage.
    auto expectHeads = [&](const QString& alias, bool firstMarked, int firstPrinted) {
        auto heads = open(u"BerKopf.db"_s, alias);
        for (int objekt : {10, 11}) {
            ASSERT_TRUE(heads->locate({u"B_ObjektNr"_s}, {objekt})) << objekt;
            EXPECT_EQ(heads->value(u"B_Selected"_s).toBool(), objekt == 11 || firstMarked)
                << objekt;
            EXPECT_EQ(heads->value(u"B_Gedruckt"_s).toInt(), objekt == 10 ? firstPrinted : 0)
                << objekt;
        }
    };
    {
        TF_Bericht form;
        formtest::ShowActive(form);
        bool complete = true;
        // The out-parameter reports that not every print went out whole, while the return value
        // still counts object 10's one good print.
        EXPECT_EQ(form.printMarked(true, &complete), 1);
        EXPECT_FALSE(complete);
        EXPECT_EQ(presenter.texts(Kind::Info).last(), u"Es wurde 1 Bericht gedruckt."_s);
        expectHeads(u"LumoDB"_s, false, 1);

        // Object 10 is marked again. Its print is call 3 and succeeds, object 11 is call 4 and
        // fails, and so the combined print-and-delete removes neither head.
        SetBerichtMark(10, true);
        presenter.answers = {true};
        form.printDeleteMove(2);
        EXPECT_EQ(open(u"BerKopf.db"_s)->recordCount(), 2) << "nothing deleted";
        expectHeads(u"LumoDB"_s, true, 2);
    }

    // Both heads are still marked, so both move to the archive, where the same pattern repeats
    // after the call counter is reset.
    MoveMarkedBerichte();
    const ReportDatabaseScope archive(u"AblageDB"_s);
    presenter.boxes.clear();
    prints = 0;
    TF_BerAblage form;
    formtest::ShowActive(form);
    presenter.answers = {true};
    form.printMarked();
    EXPECT_EQ(presenter.texts(Kind::Info).last(), u"Es wurde 1 Kontrollbericht gedruckt."_s);
    // In the archive, object 10's count reaches 3 and its line state becomes 5, while object 11's
    // line keeps state 4.
    expectHeads(u"AblageDB"_s, false, 3);
    auto lines = open(u"BerSatz.db"_s, u"AblageDB"_s);
    for (int objekt : {10, 11}) {
        ASSERT_TRUE(lines->locate({u"B_ObjektNr"_s}, {objekt}));
        EXPECT_EQ(lines->value(u"B_State"_s).toInt(), objekt == 10 ? 5 : 4) << objekt;
    }
}

// March's daily lists of four objects that leave skipped activities out:
// the first execution of stairs cleaning skipped, the next two done, in
// the summary (11), counted (12) and complete (13) mode; object 14 (summary)
// only skipped. Every report is built, marked and printed into pages.
class ReportPaper : public ControlReportForms {
protected:
    void SetUp() override {
        ControlReportForms::SetUp();
        InitPrinting();
        // Each output call paginates the report and appends the text of all its pages as one entry
        // of papers.
        m_previous = SetReportOutput([this](report::Report& rep, bool, QWidget*) {
            const report::Document document = report::paginate(rep);
            QStringList texts;
            for (const report::Page& page : document.pages)
                texts += liststest::pageTexts(page);
            papers.append(texts);
        });
        // One form definition for each of the three types, with ID type + 1.
        for (int type : {26000, 27000, 28000})
            addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, type + 1},
                                      {u"Q_FormType"_s, type},
                                      {u"Q_Protect"_s, false},
                                      {u"Q_Comment"_s, u"Kontrollbericht"_s}});
        // Object number and report mode pairs, following the order the class comment lists them
        // in.
        const std::pair<int, int> objects[] = {{11, 1}, {12, 2}, {13, 3}, {14, 1}};
        // IDs start above those of the base fixture. Incremented before use, they run from 11 to
        // 22, one per object and week.
        int id = 10;
        for (const auto& [nr, mode] : objects) {
            addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                     {u"O_Nr"_s, nr},
                                     {u"O_Match"_s, u"HAUS %1"_s.arg(nr)},
                                     {u"O_BerichtModus"_s, mode}});
            for (int week = 0; week < 3; ++week) {
                ++id;
                addRow(u"TglTour.DB"_s,
                       {{u"A_TourID"_s, id}, {u"A_TourNr"_s, 3}, {u"A_Date"_s, day(week)}});
                addRow(u"TglObj.DB"_s,
                       {{u"A_TOID"_s, id}, {u"A_TourID"_s, id}, {u"A_ObjektNr"_s, nr}});
                addRow(u"TglTaet.DB"_s,
                       {{u"A_TOTID"_s, id},
                        {u"A_TourID"_s, id},
                        {u"A_ObjNr"_s, nr},
                        {u"A_TaetigNr"_s, 1},
                        {u"A_State"_s, week == 0 || nr == 14 ? 2 : 4},
                        {u"A_ZusatzText"_s, u"Treppenhaus"_s},
                        {u"A_KontrollText"_s, u"Treppenhaus gewischt %1"_s.arg(nr)}});
            }
        }
        CurrentUser.rights.set(19, rbAllRights);
        // The reports are built after the end of March and then all marked, so each test can print
        // right away.
        CreateBerichte(QDate(2026, 4, 1));
        MarkAllBerichte(true);
    }
    void TearDown() override {
        SetReportOutput(m_previous);
        ControlReportForms::TearDown();
    }
    // Week 0, 1 and 2 fall on March 2, 9 and 16.
    static QDate day(int week) { return QDate(2026, 3, 2 + 7 * week); }

    // What each report put on paper; which paper showed each object's line.
    void expectTheDoneLinesOnPaper() {
        // Exactly three papers. Paper i belongs to object 11 + i, so the reports print in object
        // order and object 14 gives none.
        ASSERT_EQ(papers.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QStringList& paper = papers[i];
            const QString line = u"Treppenhaus gewischt %1"_s.arg(11 + i);
            EXPECT_TRUE(paper.contains(line)) << line.toStdString();
            EXPECT_TRUE(paper.contains(u"HAUS %1"_s.arg(11 + i)));
        }
        EXPECT_TRUE(papers[1].contains(u"Anzahl"_s));
        // The counted variant counts the two done executions and names the skipped one.
        EXPECT_TRUE(papers[1].contains(u"2"_s));
        // The counted paper shows 2 and not 3, because the skipped execution is not counted as
        // done.
        EXPECT_FALSE(papers[1].contains(u"3"_s));
        EXPECT_TRUE(papers[1].contains(u"2 × erledigt, 1 × ausgefallen"_s));
        // The complete variant: a line per execution, the skipped one left out.
        EXPECT_TRUE(papers[2].contains(day(1).toString(u"dd.MM.yyyy"_s)));
        EXPECT_TRUE(papers[2].contains(day(2).toString(u"dd.MM.yyyy"_s)));
        EXPECT_FALSE(papers[2].contains(day(0).toString(u"dd.MM.yyyy"_s)));
        for (const QStringList& paper : papers)
            EXPECT_FALSE(paper.contains(u"Treppenhaus gewischt 14"_s));
    }
    static QString namedWithoutLines() {
        // The expected text has a carriage return between its two sentences. Its date comes from
        // ReportDateForInterval with interval 1 and the first week's day.
        return u"Bericht für Objekt HAUS 14 (14) vom %1 enthält keine erledigten "
               u"Tätigkeiten.\rEr wird nicht gedruckt."_s.arg(
                   ReportDateForInterval(1, day(0)).toString(u"dd.MM.yyyy"_s));
    }
    // The information boxes but those on the layout files the test has none of.
    QStringList reportInfos() const {
        QStringList infos = presenter.texts(Kind::Info);
        // Messages about missing layout files are dropped, so the tests can check the exact count
        // of report messages.
        infos.removeIf([](const QString& text) { return text.startsWith(u"Formularlayout"_s); });
        return infos;
    }

    // One entry per output call, holding the text of all that report's pages.
    QList<QStringList> papers;

private:
    ReportOutput m_previous;
};

TEST_F(ReportPaper, TheWindowsLinesAreOnThePaperOfEachVariantAndTheEmptyReportIsNamed) {
    TF_Bericht form;
    formtest::ShowActive(form);
    // The window marks what the paper leaves out.
    auto* note = form.findChild<QLabel*>(u"lbNichtGedruckt"_s);
    ASSERT_NE(note, nullptr);
    for (int row = 0; row < form.objectGrid()->rowCount(); ++row) {
        form.objectGrid()->setCurrentCell(row, 0);
        const int nr = form.objectGrid()->item(row, 0)->text().toInt();
        // Object 10 comes from the base fixture and has no report built here, so it is skipped.
        if (nr < 11)
            continue;
        ASSERT_GE(form.lineGrid()->rowCount(), 1) << nr;
        // Column 1 of the first line is struck out exactly where that line is the skipped
        // execution, and the "not printed" note shows for the same objects.
        const bool struck = form.lineGrid()->item(0, 1)->font().strikeOut();
        // Counted and complete mode: the skipped first execution has a line of its own.
        const bool skippedLine = nr == 12 || nr == 13 || nr == 14;
        EXPECT_EQ(struck, skippedLine) << nr;
        EXPECT_EQ(note->isVisibleTo(&form), skippedLine) << nr;
        if (nr == 12 || nr == 13) {
            EXPECT_FALSE(form.lineGrid()->item(1, 1)->font().strikeOut());
        }
    }

    // Four reports are marked, but only three print, because object 14 has no done line.
    EXPECT_EQ(form.printMarked(true), 3);
    expectTheDoneLinesOnPaper();
    const QStringList infos = reportInfos();
    ASSERT_EQ(infos.size(), 2);
    // The empty report is named before the count message.
    EXPECT_EQ(infos[0], namedWithoutLines()) << "named before printing";
    EXPECT_EQ(infos[1], u"Es wurden 3 Berichte gedruckt."_s);
    auto heads = open(u"BerKopf.db"_s);
    ASSERT_TRUE(heads->locate({u"B_ObjektNr"_s}, {14}));
    // Object 14 keeps its mark and a count of 0, so it is not taken for printed.
    EXPECT_EQ(heads->value(u"B_Gedruckt"_s).toInt(), 0) << "not counted as printed";
    EXPECT_TRUE(heads->value(u"B_Selected"_s).toBool());
}

TEST_F(ReportPaper, TheArchivedReportsPrintTheirLinesAgainAndAgain) {
    // All reports are marked, so all of them move to the archive.
    MoveMarkedBerichte();
    const ReportDatabaseScope archive(u"AblageDB"_s);
    for (int run = 0; run < 2; ++run) {
        // Each run marks every head again, because printing unmarks what it printed.
        table::aliases::database(u"AblageDB"_s)
            ->execSql(u"UPDATE \"BerKopf\" SET \"B_Selected\" = 1"_s);
        // Papers and boxes are cleared so each run is checked on its own output.
        papers.clear();
        presenter.boxes.clear();
        TF_BerAblage form;
        formtest::ShowActive(form);
        // The queued "yes" answers the archive print's question.
        presenter.answers = {true};
        form.printMarked();
        expectTheDoneLinesOnPaper();
        const QStringList infos = reportInfos();
        // The archive print leaves the skipped line skipped for the next one.
        EXPECT_TRUE(infos.contains(namedWithoutLines())) << run;
        EXPECT_TRUE(infos.contains(u"Es wurden 3 Kontrollberichte gedruckt."_s)) << run;
    }
}

TEST_F(ControlReportForms, TheArchiveWindowReadsTheArchiveOnlyWhileItIsOpen) {
    QString whileOpen;
    // The form is opened through ShowBerAblageForm, and the handler runs while it is shown,
    // reading the report database name before closing it.
    EXPECT_TRUE(whenShown<TF_BerAblage>(
        [&](TF_BerAblage& form) {
            whileOpen = ReportDatabaseName;
            form.close();
        },
        [] { ShowBerAblageForm(); }));
    // While open, the archive window reads AblageDB. After it closes, the name is back to LumoDB.
    EXPECT_EQ(whileOpen, u"AblageDB"_s);
    EXPECT_EQ(ReportDatabaseName, u"LumoDB"_s);

    EXPECT_EQ(ReportDatabaseName, u"LumoDB"_s);
}

} // namespace
