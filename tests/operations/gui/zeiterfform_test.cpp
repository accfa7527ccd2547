#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/kostenauszeiterfass.h"
#include "core/gui/modaldriver.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/values/money.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/gui/operationsmodules.h"
#include "operations/gui/tf_zeiterf.h"
#include "operations/gui/zeiterfbuttons.h"
#include "operations/gui/zeiterfformfixture.h"
#include "operations/timerecordservice.h"
#include "operations/unpricedtime.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/userprompts.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>
#include <functional>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

using operationstest::kDay;
using operationstest::ZeiterfForm;

TEST_F(ZeiterfForm, RightsOfTimeRecordingOverviewsAndClock) {
    const struct {
        int editMask; // of function 29
        bool overviews, clock;
    } cases[] = {
        {rbAllRights, true, true},
        {rbAllRights, false, false},
        {0x01, true, false},
        {0x01, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editMask * 100 + c.overviews * 10 + c.clock);
        CurrentUser = TUserRec();
        grant(kZeiterfRight, c.editMask);
        if (c.overviews)
            grant(kZeiterfOverviewRight, 0x01);
        if (c.clock)
            grant(kChipdriveRight, 0x01);
        showForm();
        const bool edit = c.editMask == rbAllRights;
        EXPECT_EQ(form->button(u"sbtnPrintObj"_s)->isVisible(), c.overviews);
        EXPECT_EQ(form->button(u"sbtnPrintPers"_s)->isVisible(), c.overviews);
        EXPECT_EQ(form->button(u"sbtnChipdrive"_s)->isVisible(), c.clock);
        EXPECT_EQ(form->button(u"BitBtn1"_s)->isVisible(), edit);
        EXPECT_TRUE(form->button(u"BitBtn2"_s)->isVisible());
        EXPECT_EQ(form->timeSource().mayEdit(), edit);
        // Entering the grid on an empty day starts a record only for an editor.
        form->timeGrid().setFocus();
        EXPECT_EQ(time().isEditing(), edit);
        if (time().isEditing())
            time().cancel();
        form.reset();
    }
}

TEST_F(ZeiterfForm, ARecordTypedInShowsInTheSumsAndTheWeek) {
    grant(kZeiterfRight);
    showForm();
    EXPECT_EQ(form->sumCaption(1), u"Normal"_s);
    EXPECT_EQ(form->sumCaption(2), u"Überst."_s);
    EXPECT_EQ(form->sumCaption(9), u"Gesamt"_s);
    form->timeGrid().setFocus();
    ASSERT_TRUE(time().isEditing());
    EXPECT_EQ(form->timeGrid().selectedField(), u"ZeitartKurz"_s);
    EXPECT_EQ(FieldInt(time(), u"Z_PersNr"_s), 7);
    EXPECT_EQ(time().field(u"Z_Datum"_s).asDate(), kDay);
    time().field(u"Z_Stunden"_s).setValue(41.0);
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_FALSE(time().isEditing());
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(form->sumHoursText(1), u"41,00 Std"_s);
    EXPECT_EQ(form->sumHoursText(9), u"41,00 Std"_s);
    EXPECT_EQ(form->weekText().text(), u" 41.00 Std"_s);
    EXPECT_EQ(form->dayText().text(), u" 41.00 Std"_s);
    EXPECT_EQ(form->weekText().palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(form->timeGrid().gridModel().index(0, 0).data().toString(), u"Normal"_s);
    // Another day shows its own records and the same week.
    form->datePicker().setDate(kDay.addDays(1));
    EXPECT_EQ(form->formDate(), kDay.addDays(1));
    EXPECT_TRUE(time().isEmpty());
    EXPECT_EQ(form->dayText().text(), u"  0.00 Std"_s);
    EXPECT_EQ(form->weekText().text(), u" 41.00 Std"_s);
}

TEST_F(ZeiterfForm, TheTypeAndCostTypePickersSetTheRecord) {
    grant(kZeiterfRight);
    addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 501}, {u"A_Text"_s, u"Fahrt"_s}});
    showForm();
    form->timeGrid().setFocus();
    ASSERT_TRUE(time().isEditing());
    WhenModalShown([](QWidget* modal) {
        auto* lookup = qobject_cast<TF_DbSelect*>(modal);
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->windowTitle(), u"Zeitart auswählen"_s);
        ASSERT_TRUE(lookup->lookupTable()->locate({u"ZA_Type"_s}, {2}));
        lookup->grid()->followCursor();
        lookup->btnOK()->click();
    });
    form->timeGrid().selectField(u"ZeitartKurz"_s);
    QTest::keyClick(&form->timeGrid(), Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(FieldInt(time(), u"Z_Art"_s), 2);
    EXPECT_DOUBLE_EQ(FieldFloat(time(), u"Z_EkPreis"_s), 15.00);
    WhenModalShown([](QWidget* modal) {
        auto* lookup = qobject_cast<TF_DbSelect*>(modal);
        ASSERT_NE(lookup, nullptr);
        ASSERT_TRUE(lookup->lookupTable()->locate({u"A_Nr"_s}, {501}));
        lookup->grid()->followCursor();
        lookup->btnOK()->click();
    });
    EXPECT_TRUE(form->runColumnAction(u"Z_Kostart"_s));
    EXPECT_EQ(FieldInt(time(), u"Z_Kostart"_s), 501);
    EXPECT_FALSE(form->runColumnAction(u"Z_Stunden"_s));
    time().cancel();
}

TEST_F(ZeiterfForm, TheDeleteOfTheMenuAndOfCtrlDeleteAsk) {
    grant(kZeiterfRight);
    showForm();
    form->timeGrid().setFocus();
    time().field(u"Z_Stunden"_s).setValue(2.0);
    form->post();
    presenter.answers = {false};
    form->deleteCurrent();
    EXPECT_EQ(records(), 1);
    presenter.answers = {true};
    QTest::keyClick(&form->timeGrid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 2);
    EXPECT_EQ(form->sumHoursText(9), u"0,00 Std"_s);
}

// A second record of the day: from the grid's menu, by Einfg, by Down on
// the last record and by a double-click below it. A new record not yet
// typed into is the one to fill in, not one more, and is never stored empty.
TEST_F(ZeiterfForm, ASecondRecordOfTheDayComesFromTheMenuEinfgDownAndADoubleClickBelow) {
    grant(kZeiterfRight);
    enum Way { Menu, Insert, Down, DoubleClick };
    for (const Way way : {Menu, Insert, Down, DoubleClick}) {
        SCOPED_TRACE(int(way));
        showForm();
        const QDate day = kDay.addDays(int(way));
        form->SetDayFilter(day);
        form->timeGrid().setFocus();
        ASSERT_TRUE(time().isEditing());
        time().field(u"Z_Stunden"_s).setValue(2.0);
        form->post();
        ASSERT_EQ(time().recordCount(), 1);
        widgets::DataGrid& grid = form->timeGrid();
        auto add = [&] {
            switch (way) {
            case Menu: {
                const QList<QAction*> actions = form->gridMenu().actions();
                ASSERT_FALSE(actions.isEmpty());
                EXPECT_EQ(actions.first()->text(), u"Neuer Eintrag\tEinfg"_s);
                actions.first()->trigger();
                break;
            }
            case Insert:
                QTest::keyClick(&grid, Qt::Key_Insert);
                break;
            case Down:
                QTest::keyClick(&grid, Qt::Key_Down);
                break;
            case DoubleClick: {
                const int last = grid.gridModel().rowCount() - 1;
                const int below = grid.rowViewportPosition(last) + grid.rowHeight(last) + 10;
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, below));
                break;
            }
            }
        };
        add();
        ASSERT_EQ(time().state(), table::TableState::Insert);
        EXPECT_EQ(FieldInt(time(), u"Z_PersNr"_s), 7);
        EXPECT_EQ(time().field(u"Z_Datum"_s).asDate(), day);
        EXPECT_EQ(grid.selectedField(), u"ZeitartKurz"_s);
        add();
        ASSERT_EQ(time().state(), table::TableState::Insert);
        time().field(u"Z_Stunden"_s).setValue(1.5);
        form->post();
        EXPECT_EQ(time().recordCount(), 2);
        EXPECT_EQ(form->dayText().text(), u"  3.50 Std"_s);
        form.reset();
    }
}

// Hours typed into the grid are kept by every way of closing the window, as
// "Übernehmen" keeps them: a record begun in the empty day (Stunden 1,5 Tab,
// Objekt 10 Tab, a text typed) and a stored record's hours changed (4 to 5,
// Tab). A record begun and left untouched is not stored and uses up no key.
TEST_F(ZeiterfForm, WhatWasTypedInTheGridIsKeptByEveryWayOfClosing) {
    grant(kZeiterfRight);
    enum class Close { CloseBox, Esc, Schliessen };
    const auto closeForm = [this](Close close) {
        switch (close) {
        case Close::CloseBox: {
            // The window system's close, as the title bar's cross gives it.
            QCloseEvent event;
            QCoreApplication::sendEvent(form->windowHandle(), &event);
            break;
        }
        case Close::Esc:
            // Esc in the grid would take the row back: it comes from the
            // date picker, where Ctrl+Bild-ab leads.
            QTest::keyClick(&form->timeGrid(), Qt::Key_PageDown, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Close::Schliessen:
            QTest::mouseClick(form->button(u"btnClose"_s), Qt::LeftButton);
            break;
        }
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        form.reset();
    };
    int lastId = 0;
    for (const Close close : {Close::CloseBox, Close::Esc, Close::Schliessen}) {
        SCOPED_TRACE(int(close));
        const QDate day = kDay.addDays(7 * int(close));
        const auto stored = [this, day] { return storedOn(day); };
        // Entering the empty day begins a record; nothing typed, none stored.
        showForm();
        form->SetDayFilter(day);
        form->timeGrid().setFocus();
        ASSERT_EQ(time().state(), table::TableState::Insert);
        closeForm(close);
        EXPECT_TRUE(stored()->isEmpty());

        showForm();
        form->SetDayFilter(day);
        form->timeGrid().setFocus();
        typeInto(u"Z_Stunden"_s, u"1,5"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeInto(u"Z_ObjNr"_s, u"10"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeInto(u"Z_Text"_s, u"Schneeraeumen extra"_s);
        if (close == Close::Esc)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        closeForm(close);
        auto record = stored();
        ASSERT_EQ(record->recordCount(), 1);
        EXPECT_DOUBLE_EQ(FieldFloat(*record, u"Z_Stunden"_s), 1.5);
        EXPECT_EQ(FieldInt(*record, u"Z_ObjNr"_s), 10);
        EXPECT_EQ(FieldText(*record, u"Z_Text"_s), u"Schneeraeumen extra"_s);
        if (lastId != 0) {
            EXPECT_EQ(FieldInt(*record, u"Z_ID"_s), lastId + 1) << "no key used up";
        }
        lastId = FieldInt(*record, u"Z_ID"_s);

        showForm();
        form->SetDayFilter(day);
        form->timeGrid().setFocus();
        typeInto(u"Z_Stunden"_s, u"5"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        closeForm(close);
        EXPECT_DOUBLE_EQ(FieldFloat(*stored(), u"Z_Stunden"_s), 5.0);
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    }
}

// Esc from any control outside the entry list closes the window as
// "Schließen" does, storing the record typed in the list (Stunden 3 Tab,
// Objekt 10 Tab), wherever the user put the focus: a click into a field that
// only shows a value (the hours of the week and the day, a monthly sum), into
// the staff list or the day, Tab onto a button. The record is never taken
// back as Esc in the list itself would.
TEST_F(ZeiterfForm, EscOutsideTheEntryListStoresTheTypedRecordAndClosesTheWindow) {
    grant(kZeiterfRight);
    enum class Reach { Click, Tab };
    const auto named = [](const char16_t* name) {
        return [name](TF_Zeiterf& f) -> QWidget* {
            return f.findChild<QWidget*>(QString::fromUtf16(name));
        };
    };
    const struct {
        const char* control;
        std::function<QWidget*(TF_Zeiterf&)> widget;
        Reach reach;
    } controls[] = {
        {"Woche", [](TF_Zeiterf& f) -> QWidget* { return &f.weekText(); }, Reach::Click},
        {"Tag", [](TF_Zeiterf& f) -> QWidget* { return &f.dayText(); }, Reach::Click},
        {"Monatssumme",
         [](TF_Zeiterf& f) -> QWidget* {
             return f.findChild<QWidget*>(u"pnlSummen"_s)->findChild<QLineEdit*>();
         },
         Reach::Click},
        {"Mitarbeiter-Liste", [](TF_Zeiterf& f) -> QWidget* { return &f.staffGrid(); },
         Reach::Click},
        {"Zeiterfassung für", [](TF_Zeiterf& f) -> QWidget* { return &f.datePicker(); },
         Reach::Click},
        {"Zeit Pers. (F4)", named(u"BitBtn1"), Reach::Tab},
        {"Zeit alle (F5)", named(u"BitBtn2"), Reach::Tab},
        {"Übernehmen", named(u"SpeedButton1"), Reach::Tab},
        {"Abbrechen", named(u"SpeedButton2"), Reach::Tab},
        {"?Info?", named(u"sbtnInfo"), Reach::Tab},
        {"Schließen", named(u"btnClose"), Reach::Tab},
    };
    for (size_t i = 0; i < std::size(controls); ++i) {
        const auto& c = controls[i];
        SCOPED_TRACE(c.control);
        const QDate day = kDay.addDays(7 * qint64(i));
        showForm();
        form->SetDayFilter(day);
        form->timeGrid().setFocus();
        typeRecord(u"3"_s, u"10"_s);
        ASSERT_EQ(time().state(), table::TableState::Insert);

        QWidget* control = c.widget(*form);
        ASSERT_NE(control, nullptr);
        if (c.reach == Reach::Tab) {
            control->setFocus(Qt::TabFocusReason);
        } else if (auto* list = qobject_cast<widgets::DataGrid*>(control)) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->currentIndex()).center());
        } else {
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        }
        QTRY_VERIFY(control->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        auto record = storedOn(day);
        ASSERT_EQ(record->recordCount(), 1);
        EXPECT_DOUBLE_EQ(FieldFloat(*record, u"Z_Stunden"_s), 3.0);
        EXPECT_EQ(FieldInt(*record, u"Z_ObjNr"_s), 10);
        form.reset();
    }
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.size();
}

// A record that its rules refuse as Esc stores it is named once, as
// "Schließen" names it: the window stays open with the record, which the
// user corrects or drops ("Abbrechen") before Esc closes the window.
TEST_F(ZeiterfForm, EscOutsideTheEntryListNamesARefusedRecordOnceAndKeepsTheWindowOpen) {
    grant(kZeiterfRight);
    showForm();
    form->timeGrid().setFocus();
    typeRecord(u"3"_s, u"10"_s);
    const QString refusal = u"Der Tag ist an einem anderen Arbeitsplatz gesperrt."_s;
    time().beforePost += [refusal](table::Table&) { throw RefusedInput(refusal); };
    QStringList errors;
    widgets::setErrorPresenter([&errors](QWidget*, const QString& text) { errors << text; });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    const auto escFromTheWeek = [this] {
        QTest::mouseClick(&form->weekText(), Qt::LeftButton);
        QTRY_VERIFY(form->weekText().hasFocus());
        QTest::keyClick(&form->weekText(), Qt::Key_Escape);
        QApplication::processEvents();
    };
    escFromTheWeek();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors, QStringList{refusal});
    EXPECT_EQ(time().state(), table::TableState::Insert);
    EXPECT_DOUBLE_EQ(FieldFloat(time(), u"Z_Stunden"_s), 3.0);

    errors.clear();
    QTest::mouseClick(form->button(u"SpeedButton2"_s), Qt::LeftButton);
    EXPECT_FALSE(time().isEditing());
    escFromTheWeek();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.size();
    EXPECT_EQ(records(), 0);
}

// The list with the focus has the colour of tool tips and gets the window's
// colour back once it is left, so that the user sees where Esc acts. A
// record begun in the empty day and taken back by Esc in the list begins
// again with a click into the list.
TEST_F(ZeiterfForm, TheListWithTheFocusIsMarkedAndAClickIntoTheEmptyListBeginsARecord) {
    grant(kZeiterfRight);
    showForm();
    const QColor marked = form->palette().color(QPalette::ToolTipBase);
    const QColor plain = form->palette().color(QPalette::Base);
    ASSERT_NE(marked, plain);
    widgets::DataGrid& staff = form->staffGrid();
    widgets::DataGrid& list = form->timeGrid();
    QTRY_VERIFY(staff.hasFocus());
    EXPECT_EQ(staff.palette().color(QPalette::Base), marked);
    list.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list.hasFocus());
    EXPECT_EQ(list.palette().color(QPalette::Base), marked);
    EXPECT_EQ(staff.palette().color(QPalette::Base), plain);
    ASSERT_EQ(time().state(), table::TableState::Insert);
    typeInto(u"Z_Stunden"_s, u"2"_s);
    EXPECT_EQ(list.palette().color(QPalette::Base), marked) << "its cell is in the list";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(time().isEditing());
    EXPECT_TRUE(form->isVisible());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.viewport()->rect().center());
    EXPECT_EQ(time().state(), table::TableState::Insert);

    QTest::mouseClick(&form->weekText(), Qt::LeftButton);
    QTRY_VERIFY(form->weekText().hasFocus());
    EXPECT_EQ(list.palette().color(QPalette::Base), plain);
    time().cancel();
}

TEST_F(ZeiterfForm, F4WritesTheSelectedEmployeesDayFromTheDailyLists) {
    grant(kZeiterfRight);
    showForm();
    QTest::keyClick(&form->staffGrid(), Qt::Key_F4);
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(time().recordCount(), 1);
    EXPECT_DOUBLE_EQ(FieldFloat(time(), u"Z_Stunden"_s), 8.0);
    EXPECT_EQ(FieldText(time(), u"ObjektMatch"_s), u"HAUS A"_s);
    // F5: employee 8 has no daily tour and is passed over quietly; the day
    // of employee 7 holds records now, which "Nein" keeps.
    presenter.boxes.clear();
    presenter.answers = {false};
    QTest::keyClick(&form->datePicker(), Qt::Key_F5);
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Möchten Sie vorhandene Datensätze löschen?"_s});
    EXPECT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(FieldInt(dm->TabPersonal(), u"P_Nr"_s), 7);
}

// F4 and F5 write time records from the daily lists: a user who may only
// look and print gets the refusal naming the right, and no record is written.
TEST_F(ZeiterfForm, F4AndF5WithoutTheirRightsWriteNothing) {
    grant(kZeiterfRight, rbView | rbPrint);
    showForm();
    EXPECT_TRUE(form->button(u"BitBtn1"_s)->isHidden());
    EXPECT_FALSE(form->button(u"BitBtn2"_s)->isEnabled());
    const struct {
        Qt::Key key;
        const char* right;
    } cases[] = {{Qt::Key_F4, "ändern"}, {Qt::Key_F5, "erzeugen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        presenter.boxes.clear();
        QTest::keyClick(&form->staffGrid(), c.key);
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 29 "
                              u"„Arbeitszeiterfassung“, Recht „"_s +
                              QString::fromUtf8(c.right) + u"“"_s});
        EXPECT_EQ(records(), 0);
    }
}

// The hourly rate is the calculation price; the cost price beside the
// gross wage does not stand in for it. An employee without one has his time
// valued at 0,00, and time entry says so once per employee and month.
TEST_F(ZeiterfForm, TheRateIsTheCalculationPriceAndItsLackIsSaidOncePerEmployeeAndMonth) {
    grant(kZeiterfRight);
    TimeEntryNotices().forget();
    {
        auto staff = open(u"Personal.DB"_s);
        for (const int nr : {7, 8}) {
            ASSERT_TRUE(staff->locate({u"P_Nr"_s}, {nr}));
            staff->edit();
            staff->field(u"P_Bruttolohn"_s).setValue(14.0);
            staff->field(u"P_Einstandspreis"_s).setValue(14.0);
            if (nr == 7)
                staff->field(u"P_Selbstkostenpreis"_s).clear();
            else
                staff->field(u"P_Selbstkostenpreis"_s).setValue(21.5);
            staff->post();
        }
        dm->TabPersonal().refresh();
        dm->TabPersonal().first();
    }
    const QString notice = u"Für Mitarbeiter 7 (BERG) ist kein Kalkulationspreis hinterlegt; die "
                           u"Zeiten werden mit "_s +
                           FormatMoney(1, 0.0) + u" bewertet."_s;
    showForm();
    const auto typeRecord = [&](double hours) {
        form->timeGrid().setFocus();
        if (!time().isEditing())
            time().append();
        time().field(u"Z_Stunden"_s).setValue(hours);
        form->post();
        QApplication::processEvents();
    };

    // From the daily lists (F4): the day of employee 7, valued at 0.
    QTest::keyClick(&form->staffGrid(), Qt::Key_F4);
    EXPECT_DOUBLE_EQ(FieldFloat(time(), u"Z_EkPreis"_s), 0.0);
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{notice});
    // Typed in the same month: nothing more.
    typeRecord(1.5);
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 1);
    // The next month: once more.
    form->datePicker().setDate(kDay.addMonths(1));
    typeRecord(2.0);
    EXPECT_EQ(presenter.texts(Kind::Info), (QStringList{notice, notice}));

    // Employee 8 has a calculation price: it is the rate, and nothing is said.
    dm->TabPersonal().next();
    ASSERT_EQ(FieldInt(dm->TabPersonal(), u"P_Nr"_s), 8);
    typeRecord(3.0);
    EXPECT_DOUBLE_EQ(FieldFloat(time(), u"Z_EkPreis"_s), 21.5);
    EXPECT_EQ(form->sumCostsText(1), FormatMoney(0, 64.5));
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 2);
}

TEST_F(ZeiterfForm, TheFocusChainRunsThroughTheGridsAndThePicker) {
    grant(kZeiterfRight, 0x01);
    showForm();
    form->staffGrid().setFocus();
    QTest::keyClick(&form->staffGrid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(form->timeGrid().hasFocus());
    QTest::keyClick(&form->timeGrid(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(form->datePicker().hasFocus());
    QTest::keyClick(&form->datePicker(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(form->timeGrid().hasFocus());
    QTest::keyClick(&form->timeGrid(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_TRUE(form->staffGrid().hasFocus());
    QTest::keyClick(&form->staffGrid(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_TRUE(form->datePicker().hasFocus());
}

TEST_F(ZeiterfForm, ModuleButtonsComeAliveWithTheirOpenersAndShowTheDayAfter) {
    grant(kZeiterfRight);
    grant(kZeiterfOverviewRight);
    grant(kChipdriveRight);
    showForm();
    for (const char* name : {"sbtnImport", "SpeedButton3", "sbtnChipdrive", "sbtnPrintObj",
                             "sbtnPrintPers", "sbtnAuslag"})
        EXPECT_FALSE(form->button(QString::fromLatin1(name))->isEnabled()) << name;
    form.reset();

    // An import that writes a record of another day and fails afterwards.
    ZeiterfButtonHooksRegistry().import1 = [](TF_Zeiterf& window) {
        TimeRecordValues v;
        v.datum = window.formDate();
        v.persNr = 7;
        v.stunden = 3;
        v.ekPreis = 12.0;
        TimeRecordCursor cursor;
        cursor.append(v);
        throw DbError(u"Lesefehler"_s);
    };
    showForm();
    QPushButton* import = form->button(u"sbtnImport"_s);
    ASSERT_TRUE(import->isEnabled());
    EXPECT_EQ(import->toolTip(), u"Zeitdaten nach Datum importieren"_s);
    QString shown;
    WhenModalShown([&shown](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
        modal->close();
    });
    import->click();
    EXPECT_EQ(shown, u"Lesefehler"_s);
    EXPECT_EQ(time().recordCount(), 1);
    EXPECT_EQ(form->sumHoursText(9), u"3,00 Std"_s);
}

// The menu entries and the tool-bar button reach the three windows.
class OperationsEntries : public formtest::TableFormTest {
protected:
    void SetUp() override {
        TableFormTest::SetUp();
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        for (const int right : {29, 36, 37})
            CurrentUser.rights.set(right, rbAllRights);
        RegisterOperationsModules(dispatcher);
    }
    void TearDown() override {
        CurrentUser = m_savedUser;
        TableFormTest::TearDown();
    }
    ModuleDispatcher dispatcher;

private:
    TUserRec m_savedUser;
};

TEST_F(OperationsEntries, OpenTheirWindows) {
    const struct {
        const char* entry;
        const char* formClass;
        const char* caption;
    } cases[] = {{"ShowKostartForm", "TF_Kostart", "Kostenarten definieren"},
                 {"ShowZeitartForm", "TF_Zeitart", "Arbeitszeit-Arten"},
                 {"ShowZeiterfForm", "TF_Zeiterf", "Arbeitszeit erfassen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(dispatcher.isAvailable(QString::fromLatin1(c.entry)));
        QString shown, caption;
        bool timerWork = true;
        WhenModalShown([&](QWidget* modal) {
            shown = modal->objectName();
            caption = modal->windowTitle();
            timerWork = dm->IsTimerWorkEnabled();
            modal->close();
        });
        EXPECT_EQ(dispatcher.run(QString::fromLatin1(c.entry)), ModuleDispatcher::Outcome::Opened);
        EXPECT_EQ(shown, QString::fromLatin1(c.formClass));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_FALSE(timerWork);
        EXPECT_TRUE(dm->IsTimerWorkEnabled());
    }
    EXPECT_FALSE(dm->TabRubrik().isOpen());
}

} // namespace
