#include "core/data/reportsource.h"
#include "core/gui/modaldriver.h"
#include "core/rights/rights.h"
#include "masterdata/dialogs/tf_kalender.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/gui/tf_bericht.h"
#include "platform/richtext/rtf.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/dbrichedit.h"
#include "printing/printingsetup.h"
#include "printing/reportentry.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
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
    void SetUp() override {
        TableFormTest::SetUp();
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        InstallRightsChecker();
        for (const char* file : {"BerKopf.db", "BerSatz.db"})
            table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 10},
                                 {u"O_Nr"_s, 10},
                                 {u"O_Match"_s, u"HAUS A"_s},
                                 {u"O_BerichtModus"_s, 1}});
        addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, 1},
                                 {u"A_TourNr"_s, 3},
                                 {u"A_Date"_s, lastWeek},
                                 {u"A_Bezeichnung"_s, u"Nord"_s}});
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 1}, {u"A_TourID"_s, 1}, {u"A_ObjektNr"_s, 10}});
        for (int id : {1, 2})
            addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, id},
                                     {u"A_TourID"_s, 1},
                                     {u"A_ObjNr"_s, 10},
                                     {u"A_TaetigNr"_s, id + 6},
                                     {u"A_State"_s, 0}});
    }
    void TearDown() override {
        SetRightsChecker(nullptr);
        CurrentUser = m_savedUser;
        TableFormTest::TearDown();
    }
    QPushButton* button(QWidget& form, const QString& name) {
        return form.findChild<QPushButton*>(name);
    }

    // One report of object 10 with two lines, in the working tables or the archive.
    void addReport(const QString& alias) {
        const QDate date(2026, 3, 31);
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
    QString storedControlText(int lineId) {
        auto lines = open(u"BerSatz.db"_s);
        EXPECT_TRUE(lines->locate({u"B_SID"_s}, {lineId}));
        return richtext::fromRtfOrPlainText(lines->value(u"B_KontrollText"_s).toByteArray())
            ->toPlainText()
            .trimmed();
    }
    static void focus(QWidget* widget) {
        widget->setFocus();
        QApplication::processEvents();
    }

    const QDate lastWeek = QDate::currentDate().addDays(-7);

private:
    TUserRec m_savedUser;
};

TEST_F(ControlReportForms, TheImmediateCompletionCompletesTheMarkedRowsAndLogsThem) {
    TF_Openlist form;
    formtest::ShowActive(form);
    ASSERT_EQ(form.grid()->rowCount(), 2);
    EXPECT_FALSE(form.dateEdit()->isEnabled());
    form.dateBox()->setChecked(true);
    EXPECT_TRUE(form.dateEdit()->isEnabled());

    button(form, u"btnErledigen"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Keine Datensätze markiert!"_s});

    form.dateBox()->setChecked(false);
    form.grid()->selectionModel()->select(form.grid()->model()->index(1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    button(form, u"btnErledigen"_s)->click();
    const QDate monthEnd = ReportDateForInterval(1, lastWeek);
    EXPECT_EQ(form.protocol()->toPlainText(),
              u"   8 erledigt am :"_s + lastWeek.toString(u"dd.MM.yyyy"_s) + u" Druckdatum: "_s +
                  monthEnd.toString(u"dd.MM.yyyy"_s) + u"\nBeendet"_s);
    ASSERT_EQ(form.grid()->rowCount(), 1);
    EXPECT_EQ(form.grid()->item(0, 5)->text(), u"7"_s);
}

// The completion date steps a day at a time and comes from the calendar on a
// double-click; the navigator walks the list without losing the marks; the
// tour text keeps its formatting.
TEST_F(ControlReportForms, TheImmediateCompletionsDateNavigatorAndTourTextServeTheUser) {
    {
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
    EXPECT_EQ(form.dateEdit()->text(), today.toString(u"dd.MM.yyyy"_s));
    for (QWidget* w :
         std::initializer_list<QWidget*>{form.dateEdit(), form.dayUp(), form.dayDown()})
        EXPECT_FALSE(w->isEnabled());
    form.dateBox()->setChecked(true);
    form.dayUp()->click();
    form.dayUp()->click();
    form.dayDown()->click();
    EXPECT_EQ(form.completionDate(), today.addDays(1));
    QTest::keyClick(form.dateEdit(), Qt::Key_Down);
    EXPECT_EQ(form.completionDate(), today);
    EXPECT_EQ(form.dateEdit()->text(), today.toString(u"dd.MM.yyyy"_s));

    const QDate chosen = lastWeek.addDays(2);
    bool calendarShown = false;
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
    form.navigator()->click(GridNavigator::Last);
    EXPECT_EQ(form.grid()->currentRow(), 1);
    EXPECT_EQ(form.grid()->selectionModel()->selectedRows().size(), 2);
    // Row 2's tour text, its bold word bold.
    QTextCursor find = form.tourText()->document()->find(u"Keller"_s);
    ASSERT_FALSE(find.isNull()) << form.tourText()->toPlainText().toStdString();
    EXPECT_GE(find.charFormat().fontWeight(), QFont::Bold);
    form.navigator()->click(GridNavigator::First);
    EXPECT_EQ(form.grid()->currentRow(), 0);
    EXPECT_TRUE(form.tourText()->toPlainText().isEmpty());

    // Completed on the chosen date.
    button(form, u"btnErledigen"_s)->click();
    EXPECT_EQ(form.grid()->rowCount(), 0);
    auto lines = open(u"BerSatz.db"_s);
    for (lines->first(); !lines->eof(); lines->next())
        EXPECT_EQ(lines->field(u"B_TourDatum"_s).asDate(), chosen);
}

TEST_F(ControlReportForms, TheReportWindowShowsOnlyTheButtonsOfTheUsersRights) {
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
        form.close();
    }
    TF_Bericht form;
    formtest::ShowActive(form);
    EXPECT_EQ(form.findChild<QSplitter*>(u"Splitter1"_s)->sizes(), sizes);
}

TEST_F(ControlReportForms, TheArchiveNavigatorDeletesOnlyAWholeReport) {
    CreateArchiveBerichtTables();
    addReport(u"AblageDB"_s);
    const ReportDatabaseScope archive(u"AblageDB"_s);
    TF_BerAblage form;
    formtest::ShowActive(form);
    QAbstractButton* del = form.navigator()->button(GridNavigator::Delete);
    focus(form.objectGrid());
    EXPECT_TRUE(del->isHidden());
    focus(form.lineGrid());
    EXPECT_TRUE(del->isHidden());
    focus(form.headGrid());
    ASSERT_FALSE(del->isHidden());
    ASSERT_EQ(form.headGrid()->rowCount(), 1);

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
    const ReportOutput previous = SetReportOutput([&](report::Report&, bool preview, QWidget*) {
        printed << (preview ? u"Vorschau"_s : u"Druck"_s);
    });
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
    EXPECT_EQ(form.printMarked(true), 1);
    EXPECT_EQ(printed, QStringList{u"Druck"_s});
    EXPECT_TRUE(presenter.texts(Kind::Info).contains(u"Es wurde 1 Bericht gedruckt."_s));
    auto heads = open(u"BerKopf.db"_s);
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
    EXPECT_THROW(form.printMarked(true), Abort);
    EXPECT_EQ(printed, 1);
    for (const QString& info : presenter.texts(Kind::Info))
        EXPECT_FALSE(info.contains(u"gedruckt"_s)) << info.toStdString();
    auto heads = open(u"BerKopf.db"_s);
    ASSERT_TRUE(heads->locate({u"B_ID"_s}, {10}));
    EXPECT_TRUE(heads->value(u"B_Selected"_s).toBool());
    EXPECT_EQ(heads->value(u"B_Gedruckt"_s).toInt(), 0);
}

TEST_F(ControlReportForms, TheArchiveWindowReadsTheArchiveOnlyWhileItIsOpen) {
    QString whileOpen;
    EXPECT_TRUE(whenShown<TF_BerAblage>(
        [&](TF_BerAblage& form) {
            whileOpen = ReportDatabaseName;
            form.close();
        },
        [] { ShowBerAblageForm(); }));
    EXPECT_EQ(whileOpen, u"AblageDB"_s);
    EXPECT_EQ(ReportDatabaseName, u"LumoDB"_s);

    EXPECT_EQ(ReportDatabaseName, u"LumoDB"_s);
}

} // namespace
