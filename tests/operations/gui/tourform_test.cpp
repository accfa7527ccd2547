#include "commercial/gui/gridtyping.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/messages/messagelist.h"
#include "core/values/holidays.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/objects/objektformhooks.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/dailylistformhooks.h"
#include "operations/gui/operationsmodules.h"
#include "operations/gui/tf_termprev.h"
#include "operations/gui/tourform.h"
#include "operations/gui/tourpanel.h"
#include "operations/gui/zeiterfbuttons.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/userprompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// The lines the cascades write into the message list.
class LineRecorder : public MessageListSink {
public:
    bool isOpen() const override { return m_open; }
    void open(const QString&, const QString& firstLine, int, int) override {
        m_open = true;
        lines << firstLine;
    }
    void addLine(const QString& text) override { lines << text; }
    void setStatus(const QString&) override {}
    void setHeight(int) override {}
    void setWidth(int) override {}
    void close() override { m_open = false; }
    QStringList lines;

private:
    bool m_open = false;
};

// Tour 4 (Tuesday, services "AB") with objects 21 and 22 and staff member
// 8; tour 5 (Wednesday); object 21 with three activities.
class TourForm : public formtest::ListFormTest {
protected:
    void SetUp() override {
        ListFormTest::SetUp();
        grant(14);
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { errors.append(m); });
        m_savedSink = SetMessageListSink(&messageLines);
        m_savedListEnabled = MessageListEnabled;
        MessageListEnabled = true;
        for (const char* file : {"Touren.db", "TourObj.db", "TourPers.DB", "ObjTaet.db",
                                 "TglFterm.DB", "Objekte.DB", "Personal.DB", "Taetig.DB"})
            table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 8}, {u"P_Name1"_s, u"Berger"_s}});
        for (int nr : {21, 22, 23})
            addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                     {u"O_Nr"_s, nr},
                                     {u"O_Match"_s, u"Objekt %1"_s.arg(nr)},
                                     {u"O_Aktiv"_s, true}});
        addTour(1, 4, 2, u"AB"_s, QDate::currentDate().addDays(14));
        addTour(2, 5, 3, u"*"_s, QDate::currentDate().addDays(14));
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1},
                                 {u"TO_TourNr"_s, 4},
                                 {u"TO_Objekt"_s, 21},
                                 {u"TO_VonUhr"_s, QTime(10, 0)}});
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 2},
                                 {u"TO_TourNr"_s, 4},
                                 {u"TO_Objekt"_s, 22},
                                 {u"TO_VonUhr"_s, QTime(8, 0)}});
        addRow(u"TourPers.DB"_s, {{u"TP_ID"_s, 1}, {u"TP_TourNr"_s, 4}, {u"TP_Pnr"_s, 8}});
        addActivity(1, 21, 1, u"2"_s, u"A"_s, 1);
        addActivity(2, 21, 2, u"3"_s, QString(), 1);
        addActivity(3, 21, 3, QString(), u"C"_s, 17);
        for (table::Table* t : {&dm->TabLUObjekt(), &dm->TabObjekt()})
            if (t->isOpen())
                t->refresh();
        showForm(TourFormDecl());
        ASSERT_TRUE(tours().locate({u"TO_Nr"_s}, {4}));
        panel = TourPanelOf(*form);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        for (table::Table* t : {&dm->TabTourObj(), &dm->TabTourPers(), &dm->TabTour()})
            if (t->isOpen() && t->isEditing())
                t->cancel();
        ListFormTest::TearDown();
        widgets::setErrorPresenter({});
        SetMessageListSink(m_savedSink);
        MessageListEnabled = m_savedListEnabled;
    }
    void addTour(int id, int nr, int weekday, const QString& pattern, const QDate& next) {
        addRow(u"Touren.db"_s, {{u"TO_ID"_s, id},
                                {u"TO_Nr"_s, nr},
                                {u"TO_Beschreibung"_s, u"Tour %1"_s.arg(nr)},
                                {u"TO_Wochentag"_s, weekday},
                                {u"TO_NextDate"_s, next},
                                {u"TO_ServPatt"_s, pattern},
                                {u"TO_Person"_s, 8},
                                {u"TO_Kind"_s, 0}});
    }
    void addActivity(int id, int objektNr, int taetigNr, const QString& wtag,
                     const QString& service, int modus) {
        addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, id},
                                 {u"TS_Objekt"_s, objektNr},
                                 {u"TS_Taetigkeit"_s, taetigNr},
                                 {u"TS_Modus"_s, modus},
                                 {u"TS_Wtag"_s, wtag},
                                 {u"TS_ServiceID"_s, service}});
    }
    // A new row of the staff grid, made by Einfg there.
    void insertStaffRow() {
        widgets::DataGrid& grid = panel->staff();
        grid.setFocus();
        QTRY_VERIFY(grid.hasFocus());
        QTest::keyClick(&grid, Qt::Key_Insert);
        ASSERT_EQ(dm->TabTourPers().state(), table::TableState::Insert);
    }
    // A new staff row whose number no employee holds: the refusal is told,
    // and the focus is back in the refused cell.
    void refusedStaffRow(const QString& number) {
        widgets::DataGrid& grid = panel->staff();
        const qsizetype told = errors.size();
        insertStaffRow();
        widgets::DataGridModel& model = grid.gridModel();
        gridtyping::TypeIntoCell(grid, model.index(model.cursorRow(), model.columnOf(u"TP_Pnr"_s)),
                                 number);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(errors.size(), told + 1);
        backInTheRefusedStaffCell();
    }
    // The refusal's box gave the window back, the focus in the refused cell.
    void backInTheRefusedStaffCell() {
        backInTheWindow();
        QTRY_VERIFY(panel->staff().isAncestorOf(QApplication::focusWidget()));
    }
    table::Table& tours() { return dm->TabTour(); }
    table::Table& visits() { return dm->TabTourObj(); }
    QList<int> column(const QString& file, const QString& field) {
        auto t = open(file);
        QList<int> values;
        for (t->first(); !t->eof(); t->next())
            values.append(t->field(field).asIntegerOr(0));
        return values;
    }
    QAction* action(QMenu& menu, const QString& caption) {
        for (QAction* a : menu.actions())
            if (a->text() == caption)
                return a;
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }
    QAction* tourAction(const QString& caption) { return action(*form->contextMenu(), caption); }
    // A box hands the window its focus back as the window manager does:
    // later, and the focus and keys go to it only then.
    void backInTheWindow() {
        // A dialog of the program's own gives it back as the user clicks it.
        if (!QApplication::activeWindow())
            form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
    }
    void pressF10() {
        backInTheWindow();
        QTest::keyClick(form.get(), Qt::Key_F10);
    }
    // Typed into the current tour's number cell of the list and left with Tab.
    QModelIndex typeTourNumber(const QString& number) {
        widgets::DataGrid& grid = form->grid();
        const QModelIndex cell = grid.gridModel().index(grid.gridModel().cursorRow(),
                                                        grid.gridModel().columnOf(u"TO_Nr"_s));
        grid.setFocus();
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        QWidget* editor = grid.indexWidget(cell);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            QTest::keyClicks(editor, number);
            QTest::keyClick(editor, Qt::Key_Tab);
        }
        return cell;
    }
    static void type(QWidget* modal, const QString& text) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->width(), widgets::CaptionWidth(*box)) << "the title is cut";
        box->setTextValue(text);
        box->accept();
    }

    TourPanel* panel = nullptr;
    QStringList errors;
    LineRecorder messageLines;

private:
    MessageListSink* m_savedSink = nullptr;
    bool m_savedListEnabled = false;
};

TEST_F(TourForm, TheActivityRowsTheTourDoesAreGreen) {
    ASSERT_TRUE(visits().locate({u"TO_Objekt"_s}, {21}));
    widgets::DataGrid& grid = panel->activities();
    const auto brush = [&](int row) {
        return grid.model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>();
    };
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(brush(0).color(), QColor(0x00, 0xFF, 0x00)) << "Tuesday, service A";
    EXPECT_EQ(brush(1).style(), Qt::NoBrush) << "Wednesday only";
    EXPECT_EQ(brush(2).style(), Qt::NoBrush) << "service C is not among AB";
    EXPECT_EQ(grid.toolTip(), u"Keine Änderungen möglich"_s);
}

TEST_F(TourForm, DuplicatingAsksAgainForATakenOrInvalidNumberAndShowsTheCopy) {
    const bool timerWasOn = dm->IsTimerWorkEnabled();
    bool pausedMeanwhile = false;
    WhenModalShown([&](QWidget* first) {
        pausedMeanwhile = !dm->IsTimerWorkEnabled();
        EXPECT_EQ(first->windowTitle(), u"Tournummer eingeben"_s);
        EXPECT_EQ(qobject_cast<QInputDialog*>(first)->labelText(), u"Neue Tournummer:"_s);
        EXPECT_EQ(qobject_cast<QInputDialog*>(first)->textValue(), u"1"_s) << "NextFreeTourNr";
        WhenModalShown([&](QWidget* second) {
            WhenModalShown([&](QWidget* third) {
                WhenModalShown([&](QWidget* fourth) { type(fourth, u"9"_s); });
                type(third, u"neun"_s);
            });
            type(second, u"0"_s);
        });
        type(first, u"5"_s);
    });
    tourAction(u"Tour duplizieren"_s)->trigger();
    EXPECT_TRUE(pausedMeanwhile);
    EXPECT_EQ(dm->IsTimerWorkEnabled(), timerWasOn);
    EXPECT_EQ(presenter.texts(Kind::Error),
              (QStringList{u"Die Tourennummmer ist bereits vergeben!"_s,
                           u"Die eingegebene Nummer ist unzulässig!"_s,
                           u"Die eingegebene Nummer ist unzulässig!"_s}));
    EXPECT_EQ(tours().field(u"TO_Nr"_s).asInteger(), 9) << "the form shows the copy";
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_TourNr"_s), (QList<int>{4, 4, 9, 9}));
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_TourNr"_s), QList<int>{4});
}

TEST_F(TourForm, ACancelledNumberCopiesNothing) {
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    tourAction(u"Tour duplizieren"_s)->trigger();
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
}

TEST_F(TourForm, RenumberingFromTheGridAsksAndCarriesTheNumberIntoTheDependants) {
    presenter.answers = {false};
    form->runColumnAction(u"TO_Beschreibung"_s);
    EXPECT_EQ(presenter.texts(Kind::Question).value(0),
              u"Möchten Sie die Touren-Nummer wirklich ändern?"_s);
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));

    presenter.boxes.clear();
    presenter.answers = {true, true};
    form->runColumnAction(u"TO_Nr"_s);
    EXPECT_EQ(tours().field(u"TO_Nr"_s).asInteger(), 1);
    // The proposal is stored when the user stores the tour.
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
    pressF10();
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{1, 5}));
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_TourNr"_s), (QList<int>{1, 1}));
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_TourNr"_s), QList<int>{1});
    EXPECT_EQ(presenter.texts(Kind::Question).value(1), RenumberQuestionText());
    EXPECT_TRUE(messageLines.lines.contains(LinksCorrectedText() + u":Objekte"_s))
        << messageLines.lines.join(u'|').toStdString();
}

// A number typed over the proposal that another tour holds is refused, and
// the tour keeps its stored number: in the list, in the file, and after
// "Übernehmen".
TEST_F(TourForm, ARefusedRenumberKeepsTheStoredNumber) {
    presenter.answers = {true};
    form->runColumnAction(u"TO_Nr"_s);
    ASSERT_EQ(tours().field(u"TO_Nr"_s).asInteger(), 1);
    presenter.boxes.clear();
    const QModelIndex cell = typeTourNumber(u"5"_s);
    // Told once the cell's commit has returned.
    QTRY_COMPARE(presenter.texts(Kind::Error), QStringList{InvalidNumberText()});
    EXPECT_EQ(cell.data().toString(), u"4"_s);
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
    pressF10();
    EXPECT_FALSE(tours().isEditing());
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_TourNr"_s), (QList<int>{4, 4}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A renumber whose cascade fails (a tour object that cannot be written) is
// named once, after the question, and the list shows the stored number
// again: the tour and its objects keep it.
TEST_F(TourForm, ARenumberWhoseCascadeFailsShowsTheStoredNumberAgain) {
    open(u"TourObj.db"_s)
        ->database()
        ->execSql(u"CREATE TRIGGER gesperrt BEFORE UPDATE ON \"%1\" BEGIN SELECT "
                  u"RAISE(ABORT, 'gesperrt'); END"_s.arg(table::physicalName(u"TourObj.db"_s)));
    presenter.boxes.clear();
    presenter.answers = {true};
    const QModelIndex cell = typeTourNumber(u"7"_s);
    QTRY_COMPARE(presenter.texts(Kind::Error).size() + errors.size(), 1);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
    const QString told = (presenter.texts(Kind::Error) + errors).value(0);
    EXPECT_TRUE(told.contains(u"TourObj.db"_s)) << told.toStdString();
    EXPECT_EQ(cell.data().toString(), u"4"_s);
    EXPECT_EQ(tours().field(u"TO_Nr"_s).asInteger(), 4);
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_TourNr"_s), (QList<int>{4, 4}));
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_TourNr"_s), QList<int>{4});
}

TEST_F(TourForm, DeletingFromTheNavigatorAsksAndTakesTheDependantsAlong) {
    presenter.answers = {true};
    form->navigator().click(widgets::DbNavigator::Delete);
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), QList<int>{5});
    EXPECT_TRUE(column(u"TourObj.db"_s, u"TO_TourNr"_s).isEmpty());
    EXPECT_TRUE(column(u"TourPers.DB"_s, u"TP_TourNr"_s).isEmpty());
    // One question, naming what goes with the tour.
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Möchten Sie den Datensatz löschen?\r\rEs werden mitgelöscht: "
                          u"2 Objektzeilen und 1 Mitarbeiterzeile."_s});
    EXPECT_TRUE(messageLines.lines.contains(LinksDeletedText() + u":Mitarbeiter"_s))
        << messageLines.lines.join(u'|').toStdString();
}

TEST_F(TourForm, TheObjectMenuMovesAndSortsTheTourObjects) {
    panel->objects().setFocus();
    ASSERT_TRUE(visits().locate({u"TO_Objekt"_s}, {21}));
    action(panel->objectMenu(), u"Nach oben"_s)->trigger();
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_Objekt"_s), (QList<int>{21, 22}));
    action(panel->objectMenu(), u"Sortieren n. Uhrzeit"_s)->trigger();
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_Objekt"_s), (QList<int>{22, 21}));
    EXPECT_EQ(column(u"TourObj.db"_s, u"T_TourID"_s), (QList<int>{1, 2}));
    ASSERT_TRUE(visits().locate({u"TO_Objekt"_s}, {21}));
    action(panel->objectMenu(), u"Nach unten"_s)->trigger();
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_Objekt"_s), (QList<int>{22, 21})) << "last stays";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(TourForm, LeavingAnEmptyObjectColumnIsRefusedInTheRow) {
    panel->objects().setFocus();
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    action(panel->objectMenu(), u"Objekt hinzufügen"_s)->trigger();
    ASSERT_TRUE(visits().isEditing());
    widgets::DataGrid& grid = panel->objects();
    EXPECT_EQ(grid.selectedField(), u"TO_Objekt"_s);
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), 2));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Sie müssen eine gültige Objektnummer eingeben"_s});
    EXPECT_EQ(grid.selectedField(), u"TO_Objekt"_s);
    EXPECT_TRUE(visits().isEditing());
}

TEST_F(TourForm, CtrlPageKeysWalkTheGridsAndTheActivityGridHidesInsertAndDelete) {
    const auto press = [](QWidget& w, int key) {
        QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
    };
    form->grid().setFocus();
    press(form->grid(), Qt::Key_PageDown);
    EXPECT_TRUE(panel->objects().hasFocus());
    press(panel->objects(), Qt::Key_PageDown);
    EXPECT_TRUE(panel->activities().hasFocus());
    EXPECT_TRUE(form->navigator().button(widgets::DbNavigator::Insert)->isHidden());
    EXPECT_TRUE(form->navigator().button(widgets::DbNavigator::Delete)->isHidden());
    press(panel->activities(), Qt::Key_PageUp);
    EXPECT_TRUE(panel->objects().hasFocus());
    EXPECT_FALSE(form->navigator().button(widgets::DbNavigator::Insert)->isHidden());
    EXPECT_EQ(&form->navigator().dataSource().table(), &visits());
    press(panel->objects(), Qt::Key_PageUp);
    EXPECT_TRUE(form->grid().hasFocus());
    press(form->grid(), Qt::Key_PageUp);
    EXPECT_TRUE(form->searchEdit().hasFocus());
}

TEST_F(TourForm, FixedDatesOpenOnlyForAnActivityOfTheFixedDateInterval) {
    ASSERT_TRUE(visits().locate({u"TO_Objekt"_s}, {21}));
    table::Table& activities = dm->TabTourTaetig();
    ASSERT_TRUE(activities.locate({u"TS_Taetigkeit"_s}, {1}));
    int opened = 0;
    QString caption;
    WhenModalShown([&](QWidget* modal) {
        ++opened;
        caption = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->accept();
    });
    panel->editFixTerms();
    EXPECT_EQ(opened, 0);
    ASSERT_TRUE(activities.locate({u"TS_Taetigkeit"_s}, {3}));
    panel->editFixTerms();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(caption, u"Feste Ausführungstermine festlegen für   Tour: 4  Objekt: 21  "
                       u"Tätigkeit: 3  (Dienstag)"_s);
}

TEST_F(TourForm, AHolidayAsNextDateIsNamedAndAWeeklyTourNeverShowsAPastDate) {
    addTour(3, 6, 0, u"*"_s, QDate(2030, 12, 25));
    addTour(4, 7, 3, u"*"_s, QDate(2020, 1, 1));
    tours().refresh();
    ASSERT_TRUE(tours().locate({u"TO_Nr"_s}, {6}));
    ShowTourRecord(*form);
    EXPECT_EQ(form->findChild<QLabel*>(u"lbFeiertag"_s)->text(), u"1. Weihnachtstag"_s);
    ASSERT_TRUE(tours().locate({u"TO_Nr"_s}, {7}));
    ShowTourRecord(*form);
    const QDate shown = tours().field(u"TO_NextDate"_s).asDate();
    EXPECT_GE(shown, QDate::currentDate());
    EXPECT_EQ(shown.dayOfWeek(), 3);
    EXPECT_TRUE(form->findChild<QLabel*>(u"lbFeiertag"_s)->text().isEmpty() ||
                IsHoliday(shown.year(), shown.month(), shown.day()));
}

// Choosing a weekday in the grid takes the next date to the first such day
// from the stored date on (from today on for a date not later), as the daily
// lists run from the next date every seven days; "(keiner)" keeps the date.
TEST_F(TourForm, AChosenWeekdayTakesTheNextDateToThatDay) {
    const QDate today = QDate::currentDate();
    const QDate later = today.addDays(14);
    addTour(3, 6, 0, u"*"_s, today);
    tours().refresh();
    struct Case {
        int tour;
        int weekday;
        QDate from;
    };
    const int other = today.dayOfWeek() % 7 + 1;
    for (const Case& c : {Case{6, other, today}, Case{6, today.dayOfWeek(), today},
                          Case{4, later.dayOfWeek() % 7 + 1, later}, Case{4, 0, later}}) {
        SCOPED_TRACE(c.tour * 10 + c.weekday);
        ASSERT_TRUE(tours().locate({u"TO_Nr"_s}, {c.tour}));
        widgets::DataGrid& grid = form->grid();
        const int column = grid.gridModel().columnOf(u"TO_Wochentag"_s);
        const QModelIndex cell = grid.model()->index(grid.currentIndex().row(), column);
        QAbstractItemDelegate* delegate = grid.itemDelegateForColumn(column);
        ASSERT_NE(delegate, nullptr);
        std::unique_ptr<QWidget> editor(delegate->createEditor(&grid, {}, cell));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findData(c.weekday));
        delegate->setModelData(box, grid.model(), cell);
        QDate expected = c.from;
        while (c.weekday != 0 && expected.dayOfWeek() != c.weekday)
            expected = expected.addDays(1);
        EXPECT_EQ(tours().field(u"TO_NextDate"_s).asDate(), expected);
        EXPECT_EQ(tours().field(u"TO_Wochentag"_s).asIntegerOr(0), c.weekday);
        if (tours().isEditing())
            tours().cancel();
    }
}

// "Abbrechen" puts the stored holiday date back, and its name with it.
TEST_F(TourForm, ACancelledDateChangeNamesTheHolidayAgain) {
    // The data module's rules ask the form to show its record, as the
    // registry of the long-lived forms answers them in the program.
    auto& shown = RecordRuleHooksRegistry().recordShown;
    const auto previous = shown;
    shown = [this](const QString& tableObject) {
        if (tableObject == u"TabTour")
            form->showRecord();
    };
    addTour(3, 6, 0, u"*"_s, QDate(2030, 12, 25));
    tours().refresh();
    ASSERT_TRUE(tours().locate({u"TO_Nr"_s}, {6}));
    auto* holiday = form->findChild<QLabel*>(u"lbFeiertag"_s);
    EXPECT_EQ(holiday->text(), u"1. Weihnachtstag"_s);
    tours().edit();
    tours().field(u"TO_NextDate"_s).setValue(QDate(2030, 12, 27));
    EXPECT_TRUE(holiday->text().isEmpty()) << "the typed date is no holiday";
    QPushButton* cancel = form->button(u"&Abbrechen"_s);
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(tours().isEditing());
    EXPECT_EQ(tours().field(u"TO_NextDate"_s).asDate(), QDate(2030, 12, 25));
    EXPECT_EQ(holiday->text(), u"1. Weihnachtstag"_s);
    shown = previous;
}

TEST_F(TourForm, ThePlacementKeepsTheGridsAndThePanelHeight) {
    form->hide();
    GetWindowsDir();
    QFile ini(WindowsDir + u"DomveraPlan02.ini"_s);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << ini.fileName().toStdString();
    const QString text = QString::fromLatin1(ini.readAll());
    for (const char* key : {"GridTour.Columns", "GridObjekte.Width", "GridObjekte.Columns",
                            "Panel5.Height", "lbSortObj.Caption"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(text.contains(u"[Tour]"_s));
}

TEST_F(TourForm, TheAppointmentPreviewOfAnActivityOnTheCurrentTour) {
    ASSERT_TRUE(visits().locate({u"TO_Objekt"_s}, {21}));
    QAction* preview = action(panel->activityMenu(), u"Terminvorschau"_s);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isEnabled());
    panel->activities().setCurrentIndex(panel->activities().model()->index(0, 0));
    QDate start;
    WhenModalShown([&](QWidget* modal) {
        if (auto* shown = qobject_cast<TF_TermPrev*>(modal))
            start = shown->marks().startDate();
        modal->close();
    });
    preview->trigger();
    EXPECT_EQ(start, QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(OpenTermPrev(), nullptr);
}

// A print reads Touren.db through a cursor of its own, as the reports do: a
// next date moved on screen is stored before it, and a row the rules refuse
// prints nothing.
TEST_F(TourForm, APrintStoresTheShownRecordFirstAndARefusedRowPrintsNothing) {
    QStringList printed;
    SetListPrinter([&](TF_TableForm&, const PrintButtonDecl& button) {
        auto own = open(u"Touren.db"_s);
        EXPECT_TRUE(own->locate({u"TO_Nr"_s}, {4}));
        printed << u"%1 %2"_s.arg(button.entry,
                                  own->field(u"TO_NextDate"_s).asDate().toString(u"dd.MM.yyyy"_s));
    });
    form.reset(); // the print buttons take the printer when they are built
    showForm(TourFormDecl());
    ASSERT_TRUE(tours().locate({u"TO_Nr"_s}, {4}));
    panel = TourPanelOf(*form);
    // "Druck" of the tour list, then "Druck" of the group "Objekte".
    const QList<QPushButton*>& buttons = form->printButtons();
    ASSERT_EQ(buttons.size(), 4);
    const auto printButton = [&](bool objects) { return buttons[objects ? 2 : 0]; };
    ASSERT_EQ(printButton(false)->text(), u"Druck"_s);
    ASSERT_EQ(printButton(true)->parentWidget(),
              static_cast<QWidget*>(form->printGroup(u"Objekte"_s)));

    const QDate later = QDate::currentDate().addDays(20);
    form->source().startEdit();
    tours().field(u"TO_NextDate"_s).setValue(later);
    form->source().notifyRecordChanged();
    printButton(false)->click();
    EXPECT_EQ(printed, QStringList{u"PrintTourList "_s + later.toString(u"dd.MM.yyyy"_s)});
    EXPECT_FALSE(tours().isEditing());

    // A new tour object without an object: the rules refuse the row.
    printed.clear();
    panel->objects().setFocus();
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    action(panel->objectMenu(), u"Objekt hinzufügen"_s)->trigger();
    ASSERT_TRUE(visits().isEditing());
    printButton(true)->click();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(errors, QStringList{u"Tour-Objekt: Sie müssen eine gültige Nummer eingeben"_s});
    EXPECT_TRUE(visits().isEditing()) << "the row stays for the user to mend";
    SetListPrinter({});
}

TEST_F(TourForm, TheOperationsModulesMakeTheMenuEntriesThePlanningCheckAndThePreviewLive) {
    ModuleDispatcher dispatcher;
    const ObjektFormHooks saved = ObjektFormHooksRegistry();
    const RecordRuleHooks savedRules = RecordRuleHooksRegistry();
    // The hooks are program-wide: the daily-list and time-entry tests that
    // follow expect them as they found them.
    const DailyListFormHooks savedDailyList = DailyListFormHooksRegistry();
    const ZeiterfButtonHooks savedZeiterf = ZeiterfButtonHooksRegistry();
    RegisterOperationsModules(dispatcher);
    EXPECT_TRUE(dispatcher.isAvailable(u"TF_Tour"_s));
    EXPECT_TRUE(bool(ObjektFormHooksRegistry().showPlanCheck));
    EXPECT_TRUE(dispatcher.isAvailable(u"ShowTermEditForm"_s)) << "\"Termine\"";
    EXPECT_TRUE(bool(ObjektFormHooksRegistry().showTermPreview));
    QStringList order;
    for (const ListFormEntry& e : ListFormEntries())
        order << e.formClass;
    EXPECT_EQ(order.indexOf(u"TF_Tour"_s), order.indexOf(u"TF_Taetig"_s) + 1);
    ObjektFormHooksRegistry() = saved;
    RecordRuleHooksRegistry() = savedRules;
    DailyListFormHooksRegistry() = savedDailyList;
    ZeiterfButtonHooksRegistry() = savedZeiterf;
}

// Objects and staff belong to a stored tour: the first one of a new tour
// stores it after asking, or is not added. So "Abbrechen" on a new tour
// leaves no rows behind for the next new tour of that number to take over.
TEST_F(TourForm, TheFirstRowOfANewTourStoresTheTourOrIsNotAddedAndCancellingLeavesNoRows) {
    QPushButton* cancel = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == u"&Abbrechen"_s)
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    const auto question = [](const QString& rows) {
        return u"Die neue Tour ist noch nicht gespeichert.\r%1 lassen sich nur einer "
               u"gespeicherten Tour zuordnen.\r\rMöchten Sie die Tour jetzt speichern?"_s.arg(rows);
    };
    const auto newTour = [&] {
        backInTheWindow();
        form->grid().setFocus();
        tourAction(u"Neue Tour anlegen"_s)->trigger();
        EXPECT_EQ(tours().state(), table::TableState::Insert);
        tours().field(u"TO_Beschreibung"_s).setValue(u"Neue Tour"_s);
        return tours().field(u"TO_Nr"_s).asInteger();
    };

    const int nr = newTour();
    presenter.answers = {false, false};
    for (widgets::DataGrid* grid : {&panel->objects(), &panel->staff()}) {
        backInTheWindow();
        grid->setFocus();
        form->navigator().click(widgets::DbNavigator::Insert);
    }
    EXPECT_EQ(presenter.texts(Kind::Question),
              (QStringList{question(u"Objekte"_s), question(u"Mitarbeiter"_s)}));
    EXPECT_FALSE(visits().isEditing());
    EXPECT_FALSE(dm->TabTourPers().isEditing());
    EXPECT_EQ(tours().state(), table::TableState::Insert);
    backInTheWindow();
    form->grid().setFocus();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(tours().isEditing());
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_TourNr"_s), (QList<int>{4, 4}));
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_TourNr"_s), QList<int>{4});

    // Yes: the tour is stored first and keeps its row when cancelled.
    EXPECT_EQ(newTour(), nr) << "the number of the tour given up";
    presenter.boxes.clear();
    presenter.answers = {true};
    backInTheWindow();
    panel->objects().setFocus();
    WhenModalShown([this](QWidget* modal) {
        // The form comes back active after the question: it shows the
        // stored tour again while its first object is being entered.
        ShowTourRecord(*form);
        qobject_cast<QDialog*>(modal)->reject();
    });
    action(panel->objectMenu(), u"Objekt hinzufügen"_s)->trigger();
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question(u"Objekte"_s)});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(tours().state(), table::TableState::Browse);
    ASSERT_EQ(visits().state(), table::TableState::Insert);
    EXPECT_EQ(visits().field(u"TO_TourNr"_s).asInteger(), nr);
    visits().field(u"TO_Objekt"_s).setValue(23);
    visits().post();
    ShowTourRecord(*form);
    EXPECT_EQ(tours().field(u"TO_NextDate"_s).asDateOr(QDate()), QDate::currentDate())
        << "the date follows once the row is done";
    backInTheWindow();
    form->grid().setFocus();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5, nr}));
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_TourNr"_s), (QList<int>{4, 4, nr}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The way to a blank row: an employee added and stored, then the
// toolbar's "Einfügen". The blank row is given up by "Abbrechen", refused
// when stored, and Entf deletes a stored row after naming its employee.
TEST_F(TourForm, AStaffRowWithoutAnEmployeeIsNeverStoredAndEntfNamesTheOneItDeletes) {
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 2}, {u"P_Nr"_s, 9}, {u"P_Name1"_s, u"Kranz"_s}});
    QPushButton* post = nullptr;
    QPushButton* cancel = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
        if (b->text() == u"Überneh&men"_s)
            post = b;
        if (b->text() == u"&Abbrechen"_s)
            cancel = b;
    }
    ASSERT_NE(post, nullptr);
    ASSERT_NE(cancel, nullptr);
    table::Table& staff = dm->TabTourPers();
    widgets::DataGrid& grid = panel->staff();
    insertStaffRow();
    staff.field(u"TP_Pnr"_s).setValue(9);
    QTest::mouseClick(post, Qt::LeftButton);
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), (QList<int>{8, 9}));

    // The toolbar's insert: a blank row that "Abbrechen" gives up.
    form->navigator().click(widgets::DbNavigator::Insert);
    ASSERT_EQ(staff.state(), table::TableState::Insert);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(staff.isEditing());
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), (QList<int>{8, 9}));

    // Stored without an employee: refused.
    const QString refused = u"Tour-Mitarbeiter: Sie müssen eine gültige Nummer eingeben"_s;
    for (const QVariant& nr : {QVariant(), QVariant(0)}) {
        errors.clear();
        form->navigator().click(widgets::DbNavigator::Insert);
        ASSERT_EQ(staff.state(), table::TableState::Insert);
        staff.field(u"TP_Pnr"_s).setValue(nr);
        QTest::mouseClick(post, Qt::LeftButton);
        EXPECT_EQ(errors, QStringList{refused}) << nr.toString().toStdString();
        EXPECT_EQ(staff.state(), table::TableState::Insert);
        // Entf gives the unstored row up without a question.
        presenter.boxes.clear();
        QTest::keyClick(&grid, Qt::Key_Delete);
        EXPECT_FALSE(staff.isEditing());
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), (QList<int>{8, 9}));
    }

    // Entf and Ctrl+Entf delete the selected row after naming the employee.
    ASSERT_TRUE(staff.locate({u"TP_Pnr"_s}, {9}));
    grid.followCursor();
    const QString question = u"Möchten Sie den Mitarbeiter 9 Kranz aus der Tour löschen?"_s;
    presenter.boxes.clear();
    presenter.answers = {false};
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), (QList<int>{8, 9}));
    presenter.boxes.clear();
    presenter.answers = {true};
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), QList<int>{8});
}

// A number typed into the staff grid's "P.-Nr." that no employee holds is
// refused in the cell, named by the column, the row keeping its value; a
// deleted employee's is named as gone with what keeps his number.
TEST_F(TourForm, AGoneEmployeeTypedIntoTheStaffGridIsNamedAsGoneByItsColumn) {
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 2}, {u"P_Nr"_s, 9}, {u"P_Name1"_s, u"Kranz"_s}});
    table::aliases::database(u"LumoDB"_s)->emptyTable(u"Zeiterf.DB"_s);
    addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, 1}, {u"Z_PersNr"_s, 12}});
    QPushButton* post = form->button(u"Überneh&men"_s);
    ASSERT_NE(post, nullptr);
    table::Table& staff = dm->TabTourPers();
    widgets::DataGrid& grid = panel->staff();
    insertStaffRow();
    const auto type = [&](const QString& number) {
        errors.clear();
        widgets::DataGridModel& model = grid.gridModel();
        gridtyping::TypeIntoCell(grid, model.index(model.cursorRow(), model.columnOf(u"TP_Pnr"_s)),
                                 number);
        gridtyping::PressReturn();
    };
    const struct {
        QString typed, refusal;
    } refused[] = {
        {u"77"_s, u"P.-Nr.: Mitarbeiter 77 ist nicht vorhanden."_s},
        {u"12"_s, u"P.-Nr.: Mitarbeiter 12 ist nicht mehr vorhanden (die Nummer trägt nur noch "
                  u"1 Arbeitszeit)."_s},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed.toStdString());
        type(r.typed);
        EXPECT_EQ(errors, QStringList{r.refusal});
        EXPECT_TRUE(staff.field(u"TP_Pnr"_s).isNull());
        // The click a refusal interrupts has passed.
        QTRY_VERIFY(!grid.inputJustRefused());
    }
    type(u"9"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    QTest::mouseClick(post, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), (QList<int>{8, 9}));
}

// A staff row begun and left, empty or with a refused number, goes with
// "Abbrechen" or Esc in the tour list the user went to, or with Entf in its
// own list, with no more than the refusal's one message; a second "Einfügen"
// on a row nothing was typed into makes way for the new row without a box.
TEST_F(TourForm, AStaffRowLeftEmptyOrRefusedGoesWithAbbrechenEscOrEntf) {
    table::Table& staff = dm->TabTourPers();
    enum class Way { Abbrechen, Esc, Entf };
    for (const bool refused : {false, true})
        for (const Way way : {Way::Abbrechen, Way::Esc, Way::Entf}) {
            SCOPED_TRACE(std::string(refused ? "refused, " : "empty, ") +
                         (way == Way::Abbrechen ? "Abbrechen"
                          : way == Way::Esc     ? "Esc"
                                                : "Entf"));
            errors.clear();
            presenter.boxes.clear();
            insertStaffRow();
            QTest::keyClick(&panel->staff(), Qt::Key_Insert);
            EXPECT_TRUE(errors.isEmpty())
                << "a second Einfügen: " << errors.join(u'|').toStdString();
            ASSERT_EQ(staff.state(), table::TableState::Insert);
            if (refused) {
                widgets::DataGridModel& model = panel->staff().gridModel();
                gridtyping::TypeIntoCell(
                    panel->staff(), model.index(model.cursorRow(), model.columnOf(u"TP_Pnr"_s)),
                    u"77"_s);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTRY_COMPARE(errors.size(), 1);
                // The box hands the focus back to the refused cell.
                QTRY_VERIFY(panel->staff().isAncestorOf(QApplication::focusWidget()));
            }
            if (way == Way::Entf) {
                panel->staff().setFocus();
                QTest::keyClick(&panel->staff(), Qt::Key_Delete);
            } else {
                QTest::mouseClick(form->grid().viewport(), Qt::LeftButton, {},
                                  form->grid().visualRect(form->grid().currentIndex()).center());
                QTRY_VERIFY(form->grid().hasFocus());
                if (way == Way::Esc)
                    QTest::keyClick(&form->grid(), Qt::Key_Escape);
                else
                    QTest::mouseClick(form->button(u"&Abbrechen"_s), Qt::LeftButton);
            }
            QTRY_VERIFY(!staff.isEditing());
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(errors.size(), refused ? 1 : 0) << errors.join(u'|').toStdString();
            EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.size();
            EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), QList<int>{8});
        }
}

// A number typed into "P.-Nr." that no employee holds is named once for
// each time it is typed. Typed again and not left, "Schließen" names it once
// and keeps the form open for it to be corrected or dropped. Refused again
// as the cell is left, the row holds nothing to store: "Schließen" closes
// the form without another word. Nothing is stored either way.
TEST_F(TourForm, ARefusedStaffNumberIsNamedOnceAlsoWhenTheFormIsClosed) {
    table::Table& staff = dm->TabTourPers();
    const auto refusal = [](int nr) {
        return u"P.-Nr.: Mitarbeiter %1 ist nicht vorhanden."_s.arg(nr);
    };
    for (const bool leftAgain : {false, true}) {
        SCOPED_TRACE(leftAgain ? "left again" : "still in the cell");
        errors.clear();
        presenter.boxes.clear();
        refusedStaffRow(u"77"_s);
        EXPECT_EQ(errors, QStringList{refusal(77)});
        QTest::keyClicks(QApplication::focusWidget(), u"78"_s);
        if (leftAgain) {
            gridtyping::PressReturn();
            QTRY_COMPARE(errors, (QStringList{refusal(77), refusal(78)}));
            backInTheRefusedStaffCell();
        }
        QTest::mouseClick(form->button(u"S&chließen"_s), Qt::LeftButton);
        if (leftAgain) {
            QTRY_VERIFY(!form->isVisible());
            QApplication::processEvents();
            EXPECT_FALSE(staff.isEditing());
        } else {
            QTRY_COMPARE(errors, (QStringList{refusal(77), refusal(78)}));
            backInTheRefusedStaffCell();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(staff.state(), table::TableState::Insert);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!staff.isEditing());
        }
        EXPECT_EQ(errors, (QStringList{refusal(77), refusal(78)}));
        EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.size();
        EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), QList<int>{8});
    }
}

// Entf and Ctrl+Entf in the refused "P.-Nr." cell, where the refusal put the
// cursor back, let the row begun there go, as they do from the list itself:
// no question, no message beyond the refusal's, nothing stored.
TEST_F(TourForm, EntfInTheRefusedStaffCellLetsTheBegunRowGo) {
    table::Table& staff = dm->TabTourPers();
    widgets::DataGrid& grid = panel->staff();
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(modifiers == Qt::ControlModifier ? "Strg+Entf" : "Entf");
        errors.clear();
        presenter.boxes.clear();
        refusedStaffRow(u"77"_s);
        ASSERT_NE(QApplication::focusWidget(), &grid) << "the cell's editor has the focus";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, modifiers);
        QTRY_VERIFY(!staff.isEditing());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
        EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.size();
        EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), QList<int>{8});
    }
}

// The toolbar's buttons act on the list the user went to last, also after a
// refusal's box brought the focus back to the refused cell, and are greyed
// or not after that list.
TEST_F(TourForm, TheToolbarActsOnTheListTheUserWentToLast) {
    table::Table& staff = dm->TabTourPers();
    widgets::DbNavigator& navigator = form->navigator();
    widgets::DataGrid& tourList = form->grid();
    const auto clickTourList = [&] {
        QTest::mouseClick(tourList.viewport(), Qt::LeftButton, {},
                          tourList.visualRect(tourList.currentIndex()).center());
    };
    insertStaffRow();
    widgets::DataGridModel& model = panel->staff().gridModel();
    gridtyping::TypeIntoCell(panel->staff(),
                             model.index(model.cursorRow(), model.columnOf(u"TP_Pnr"_s)), u"77"_s);
    clickTourList();
    QTRY_COMPARE(errors.size(), 1);
    QTRY_VERIFY(panel->staff().isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(&navigator.dataSource().table(), &staff) << "back in the refused cell";
    clickTourList();
    QTRY_VERIFY(tourList.hasFocus());
    EXPECT_EQ(&navigator.dataSource().table(), &tours());
    EXPECT_TRUE(navigator.button(widgets::DbNavigator::Delete)->isEnabled());
    presenter.answers = {false};
    navigator.click(widgets::DbNavigator::Delete);
    EXPECT_TRUE(presenter.texts(Kind::Question)
                    .value(0)
                    .startsWith(u"Möchten Sie den Datensatz löschen?"_s))
        << presenter.texts(Kind::Question).join(u'|').toStdString();
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
}

// An object number that no object holds offers the object picker; its
// "Abbrechen" calls the new row off without a word.
TEST_F(TourForm, ANewObjectRowWhosePickerIsCalledOffGoesWithoutAMessage) {
    widgets::DataGrid& grid = panel->objects();
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    QTest::keyClick(&grid, Qt::Key_Insert);
    ASSERT_EQ(visits().state(), table::TableState::Insert);
    // The picker the program offers for an object number no object holds.
    auto& picker = RecordRuleHooksRegistry().selectTourObjekt;
    const auto restorePicker = qScopeGuard([&picker, saved = picker] { picker = saved; });
    picker = &SelectTourObjekt;
    int offered = 0;
    WhenModalShown([&](QWidget* modal) {
        ++offered;
        qobject_cast<QDialog*>(modal)->reject();
    });
    widgets::DataGridModel& model = grid.gridModel();
    gridtyping::TypeIntoCell(grid, model.index(model.cursorRow(), model.columnOf(u"TO_Objekt"_s)),
                             u"99"_s);
    gridtyping::PressReturn();
    QTRY_VERIFY(!visits().isEditing());
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
        << presenter.texts(Kind::Error).join(u'|').toStdString();
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_Objekt"_s), (QList<int>{21, 22}));
}

} // namespace

namespace {

// A user who may only look at tours is told, when he presses Einfg, Entf or
// Alt+W in the tour's objects or staff, which right he lacks, not that the
// list takes no records, and before any picker; nothing is stored.
TEST_F(TourForm, TheDetailListsOfAViewOnlyUserNameTheMissingRight) {
    grant(14, rbView);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString right;
    } keys[] = {{Qt::Key_Insert, {}, u"erzeugen"_s},
                {Qt::Key_Delete, Qt::ControlModifier, u"löschen"_s},
                {Qt::Key_W, Qt::AltModifier, u"ändern"_s}};
    // Alt+W names the right before its picker would open.
    int pickers = 0;
    WhenModalShown([&pickers](QWidget* modal) {
        ++pickers;
        qobject_cast<QDialog*>(modal)->reject();
    });
    panel->objects().selectField(u"TO_Objekt"_s);
    for (widgets::DataGrid* grid : {&panel->objects(), &panel->staff()})
        for (const auto& k : keys) {
            SCOPED_TRACE(k.right.toStdString());
            presenter.boxes.clear();
            errors.clear();
            QTRY_VERIFY(form->isActiveWindow());
            grid->setFocus();
            QTRY_VERIFY(grid->hasFocus());
            QTest::keyClick(grid, k.key, k.modifiers);
            QTRY_COMPARE(presenter.boxes.size() + errors.size(), 1);
            const QString told =
                presenter.boxes.isEmpty() ? errors.value(0) : presenter.boxes.first().text;
            EXPECT_TRUE(told.contains(u"Recht „"_s + k.right + u"“"_s)) << told.toStdString();
        }
    EXPECT_EQ(pickers, 0);
    EXPECT_FALSE(visits().isEditing());
    EXPECT_FALSE(dm->TabTourPers().isEditing());
    EXPECT_EQ(column(u"TourObj.db"_s, u"TO_Objekt"_s), (QList<int>{21, 22}));
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_Pnr"_s), QList<int>{8});
}

} // namespace
