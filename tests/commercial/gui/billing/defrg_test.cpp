/*
 * Tests the editor of billing period definitions by sending synthetic mouse events to its
 * calendar. Mouse turns a date into the centre of its calendar cell through
 * TDefRgModel::CellOfDate and sends press, move and release events straight to the calendar
 * widget. The DefRgEditor fixture adds definition 9. Its edit method registers a WhenModal script
 * before calling EditRgTermine, so the script runs inside the open modal editor, and it returns
 * what EditRgTermine returned. store and stored write and read periods directly, which lets tests
 * set up a definition and check what the editor saved. RechintList reaches the same editor through
 * the dispatcher's list form, under a logged-in user with chosen rights on function 33.
 */
#include "commercial/billing/rgtermine.h"
#include "commercial/dates.h"
#include "commercial/gui/billing/tf_defrg.h"
#include "commercial/gui/billing/tf_rechint.h"
#include "commercial/gui/commercialmodules.h"
#include "commercial/gui/rgeditfixture.h"
#include "core/moduleentries.h"
#include "core/rightsfixture.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;

namespace {

using testdates::calDay;

// The calendar of an open editor, worked with the mouse as a user does.
struct Mouse {
    DefRgCalendar& calendar;

    // A date with no cell fails the test here but still yields a point, the centre of cell (0, 0),
    // because row and day start at zero.
    QPoint at(const QDate& date) const {
        int row = 0, day = 0;
        EXPECT_TRUE(TDefRgModel::CellOfDate(date, row, day)) << date.toString().toStdString();
        return calendar.cellRect(row, day).center();
    }
    void send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The event carries both the local and the global position, and sendEvent delivers it
        // synchronously, so the model has changed by the time send returns.
        QMouseEvent e(type, QPointF(pos), calendar.mapToGlobal(QPointF(pos)), button, held, mods);
        QApplication::sendEvent(&calendar, &e);
    }
    void click(const QDate& date) {
        send(QEvent::MouseButtonPress, at(date), Qt::LeftButton, Qt::LeftButton);
        // On release no button is still held, so held is NoButton.
        send(QEvent::MouseButtonRelease, at(date), Qt::LeftButton, Qt::NoButton);
    }
    // Press on one day, move over the days between, release on the other.
    void drag(const QDate& from, const QDate& to) {
        send(QEvent::MouseButtonPress, at(from), Qt::LeftButton, Qt::LeftButton);
        // Every day between the ends gets its own move, ending on to. For example, from the 20th
        // back to the 5th, step is -1 and moves go to the 19th, 18th and so on down to the 5th.
        // When from equals to, no move is sent.
        const int step = from <= to ? 1 : -1;
        for (QDate day = from; day != to;) {
            day = day.addDays(step);
            send(QEvent::MouseMove, at(day), Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, at(to), Qt::LeftButton, Qt::NoButton);
    }
    // Shift, when requested, is held on both the press and the release.
    void right(const QDate& date, bool shift = false) {
        const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        send(QEvent::MouseButtonPress, at(date), Qt::RightButton, Qt::RightButton, mods);
        send(QEvent::MouseButtonRelease, at(date), Qt::RightButton, Qt::NoButton, mods);
    }
};

// Definition 9 ("Test") without periods, beside definition 1 of the client.
class DefRgEditor : public rgedittest::RgEdit {
protected:
    void SetUp() override {
        RgEdit::SetUp();
        // The comment "Test" is what the editor's caption shows in brackets.
        addRow(u"IvDefH.DB"_s, {{u"I_ID"_s, 9}, {u"I_DefNo"_s, 9}, {u"I_Comment"_s, u"Test"_s}});
    }
    // Opens the editor on definition 9, runs the script and leaves it with
    // the button of that name when it is still open.
    bool edit(std::function<void(TF_DefRg&, Mouse&)> script,
              const QString& leaveWith = u"btnOK"_s) {
        bool ran = false;
        // The script is registered before EditRgTermine because that call blocks in the editor's
        // modal loop. ran stays false if the editor never opened, which the EXPECT_TRUE below
        // reports.
        WhenModal<TF_DefRg>([&](TF_DefRg& form) {
            ran = true;
            Mouse mouse{form.calendar()};
            script(form, mouse);
            // The script may already have closed the form. If the leaving button does not close it
            // either, for example when validation keeps it open, reject ends the modal loop so
            // EditRgTermine can return.
            if (form.isVisible())
                form.findChild<QPushButton*>(leaveWith)->click();
            if (form.isVisible())
                form.reject();
        });
        // The result is true after leaving with OK and false after Cancel, as the tests check.
        const bool saved = EditRgTermine(9, u"Test"_s);
        EXPECT_TRUE(ran);
        return saved;
    }
    // Writes periods straight to storage without the editor, for definition 9 unless told
    // otherwise.
    void store(const QList<TRgPeriod>& periods, int defNo = 9) { SaveRgTermine(defNo, periods); }
    QList<TRgPeriod> stored(int defNo = 9) { return LoadRgTermine(defNo); }
};

TEST_F(DefRgEditor, TwelveMonthlyPeriodsCreatedOnThe25thSaveAsRowsOneToTwelve) {
    ASSERT_TRUE(edit([](TF_DefRg& form, Mouse& mouse) {
        // Drawn in an odd order: the numbers follow the service ranges.
        for (int month : {7, 1, 12, 4, 2, 9, 3, 11, 5, 10, 6, 8}) {
            const QDate first = calDay(1, month);
            // The last day is the first day plus the month's length minus one; for a 28-day month
            // that is the first plus 27 days.
            const QDate last = first.addDays(first.daysInMonth() - 1);
            mouse.drag(first, last);
            mouse.right(last, true);
            mouse.right(calDay(25, month));
        }
        // The list is sorted by range start, not by drawing order: row 0 starts the January
        // period, and column 4 of row 11 holds December's creation date.
        EXPECT_EQ(form.periodList().rowCount(), 12);
        EXPECT_EQ(form.periodList().item(0, 1)->text(), u"01.01.2002"_s);
        EXPECT_EQ(form.periodList().item(11, 4)->text(), u"25.12.2002"_s);
    }));
    const QList<TRgPeriod> periods = stored();
    ASSERT_EQ(periods.size(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Nr is renumbered 1 to 12 in range order.
        EXPECT_EQ(periods[i].Nr, i + 1);
        EXPECT_EQ(periods[i].RangeStart, calDay(1, i + 1));
        EXPECT_EQ(periods[i].RangeEnd, calDay(1, i + 1).addMonths(1).addDays(-1));
        EXPECT_EQ(periods[i].BillDate, periods[i].RangeEnd);
        EXPECT_EQ(periods[i].CreateDate, calDay(25, i + 1));
    }
    // Saving replaces only definition 9's periods; definition 1 from the fixture keeps its twelve.
    EXPECT_EQ(stored(1).size(), 12) << "the other definition keeps its periods";
}

TEST_F(DefRgEditor, OneClickMakesAPeriodWithAllFourDatesOnThatDay) {
    ASSERT_TRUE(edit([](TF_DefRg& form, Mouse& mouse) {
        mouse.click(calDay(10, 6));
        // After a click on a free day, the new period becomes the selected one and its list row is
        // selected.
        EXPECT_EQ(form.model().Selected(), 1);
        EXPECT_EQ(form.periodList().selectedItems().value(0)->row(), 0);
    }));
    const QList<TRgPeriod> periods = stored();
    ASSERT_EQ(periods.size(), 1);
    for (const QDate& date :
         {periods[0].RangeStart, periods[0].RangeEnd, periods[0].BillDate, periods[0].CreateDate})
        EXPECT_EQ(date, calDay(10, 6));
}

// A period stored on a day of the following year blocks a click on the same day and month of the
// calendar's first year. A period stored in the first year does not block the following year.
TEST_F(DefRgEditor, ADayOf2002WhoseDayOf2003IsTakenMakesNoPeriodButNotTheOtherWayRound) {
    store({{1, calDay(5, 3, 2003), calDay(5, 3, 2003), calDay(5, 3, 2003), calDay(5, 3, 2003)}});
    edit([](TF_DefRg& form, Mouse& mouse) {
        mouse.click(calDay(5, 3));
        EXPECT_EQ(form.model().Count(), 1);
    });
    // This replaces the stored periods before the second run.
    store({{1, calDay(5, 3), calDay(5, 3), calDay(5, 3), calDay(5, 3)}});
    edit([](TF_DefRg& form, Mouse& mouse) {
        mouse.click(calDay(5, 3, 2003));
        EXPECT_EQ(form.model().Count(), 2);
        EXPECT_EQ(form.periodList().rowCount(), 2);
    });
    EXPECT_EQ(stored().size(), 2);
}

// The stored periods cover the 1st to the 10th and the 20th to the 25th. Dragging starts or ends
// on an existing period's edge moves that edge.
TEST_F(DefRgEditor, AStartDraggedBackOverAnotherPeriodIsRefusedAnEndForwardIsTaken) {
    store({{1, calDay(1, 2), calDay(10, 2), calDay(10, 2), calDay(10, 2)},
           {2, calDay(20, 2), calDay(25, 2), calDay(25, 2), calDay(25, 2)}});
    ASSERT_TRUE(edit([](TF_DefRg& form, Mouse& mouse) {
        mouse.drag(calDay(20, 2), calDay(5, 2));
        // The start is dragged back from the 20th towards the 5th but stops at the 11th, the day
        // after the first period ends.
        EXPECT_EQ(form.model().Periods()[1].RangeStart, calDay(11, 2))
            << "it stops before the first period's days";
        mouse.drag(calDay(10, 2), calDay(22, 2));
        // The first period's end moves from the 10th to the 22nd, into the second period's range,
        // and that is accepted.
        EXPECT_EQ(form.model().Periods()[0].RangeEnd, calDay(22, 2)) << "the end runs over";
    }));
    const QList<TRgPeriod> periods = stored();
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0].RangeEnd, calDay(22, 2));
    EXPECT_EQ(periods[1].RangeStart, calDay(11, 2));
}

TEST_F(DefRgEditor, DeletingTheOnlyPeriodAndOkEmptiesTheDefinition) {
    store({{1, calDay(1, 4), calDay(30, 4), calDay(30, 4), calDay(25, 4)}});
    ASSERT_TRUE(edit([](TF_DefRg& form, Mouse& mouse) {
        // Clicking inside the existing period selects it, so Delete removes it and OK saves an
        // empty list.
        mouse.click(calDay(15, 4));
        form.findChild<QPushButton*>(u"btnDelete"_s)->click();
        EXPECT_EQ(form.periodList().rowCount(), 0);
        EXPECT_EQ(form.model().Selected(), 0);
    }));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(DefRgEditor, AMissingDateKeepsTheWindowOpenWithItsLineAndCancelWritesNothing) {
    store({{1, calDay(1, 1), calDay(31, 1), calDay(31, 1), calDay(25, 1)},
           {2, calDay(1, 2), calDay(28, 2), QDate(), calDay(25, 2)}});
    bool stayed = false;
    EXPECT_FALSE(edit(
        [&](TF_DefRg& form, Mouse& mouse) {
            // This adds a third period, so finding exactly two stored periods afterwards shows
            // that nothing was written.
            mouse.click(calDay(3, 3));
            form.findChild<QPushButton*>(u"btnOK"_s)->click();
            stayed = form.isVisible();
        },
        u"btnCancel"_s));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList{u"Fehler in Zeile 2: Rechnungsdatum nicht definiert"_s});
    EXPECT_EQ(stored().size(), 2) << "nothing written";
}

TEST_F(DefRgEditor, DeletingEverythingAsksFirst) {
    store({{1, calDay(1, 1), calDay(31, 1), calDay(31, 1), calDay(25, 1)}});
    // The answers are used in order: "no" to the first question keeps the period, "yes" to the
    // second clears the list.
    presenter.answers = {false, true};
    ASSERT_TRUE(edit([](TF_DefRg& form, Mouse&) {
        form.findChild<QPushButton*>(u"btnDeleteAll"_s)->click();
        EXPECT_EQ(form.model().Count(), 1);
        form.findChild<QPushButton*>(u"btnDeleteAll"_s)->click();
        EXPECT_EQ(form.model().Count(), 0);
    }));
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              (QStringList{u"Gesamte Tabelle löschen?"_s, u"Gesamte Tabelle löschen?"_s}));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(DefRgEditor, TheCalendarShowsMonthsDaysAndMarks) {
    store({{1, calDay(1, 1), calDay(31, 1), calDay(31, 1), calDay(25, 1)}});
    edit([](TF_DefRg& form, Mouse&) {
        EXPECT_TRUE(form.windowTitle() == u"Rechnungstermine festlegen  [Test]"_s);
        // Cells are addressed by row and day; the 25th of row 1 is the stored period's creation
        // date and shows "E".
        const TDefRgModel::Cell created = form.model().CellAt(1, 25);
        EXPECT_EQ(created.text(), u"E"_s);
        EXPECT_EQ(form.model().CellAt(2, 30).missing, true);
        EXPECT_TRUE(form.help().text().contains(u"Erstelldatum markieren"_s));
        const QImage shot = form.calendar().grab().toImage();
        const QRect missing = form.calendar().cellRect(2, 30);
        // A cell flagged missing is painted in this grey; the sample is taken 3 pixels up and left
        // of the centre.
        EXPECT_EQ(shot.pixelColor(missing.center() + QPoint(-3, -3)), QColor(238, 238, 238));
    });
}

// The list of definitions, reached as the menu reaches it.
class RechintList : public DefRgEditor {
protected:
    // The invoice dates are a table of the settings (function 33).
    const rightstest::LoggedInUser m_settingsUser{{33, rbAllRights}};
};

TEST_F(RechintList, EditOpensTheCalendarOfTheCurrentDefinition) {
    // The module is run the way the menu runs it: registered in a dispatcher and started by name.
    ModuleDispatcher dispatcher;
    RegisterCommercialModules(dispatcher);
    ASSERT_TRUE(dispatcher.isAvailable(u"ShowRechintForm"_s));
    QString caption;
    WhenModal<TF_TableForm>([&](TF_TableForm& form) {
        EXPECT_EQ(form.windowTitle(), u"Rechnungsintervalle"_s);
        EXPECT_NE(form.button(u"&Schließen"_s), nullptr);
        EXPECT_NE(form.button(u"Dr&uck"_s), nullptr);
        EXPECT_NE(form.button(u"Vorsc&hau"_s), nullptr);
        ASSERT_TRUE(form.table().locate({u"I_DefNo"_s}, {9}));
        // The editor's script is registered before Bearbeiten is clicked, because that click
        // blocks in the editor's modal loop.
        WhenModal<TF_DefRg>([&](TF_DefRg& editor) {
            caption = editor.windowTitle();
            // One click adds a period and OK saves it, so one period is stored afterwards.
            Mouse{editor.calendar()}.click(calDay(2, 2));
            editor.findChild<QPushButton*>(u"btnOK"_s)->click();
        });
        form.button(u"Bearbeiten"_s)->click();
        form.button(u"&Schließen"_s)->click();
    });
    EXPECT_EQ(dispatcher.run(u"ShowRechintForm"_s), ModuleDispatcher::Outcome::Opened);
    EXPECT_EQ(caption, u"Rechnungstermine festlegen  [Test]"_s);
    EXPECT_EQ(stored().size(), 1);
    // The table of year definitions is expected to be closed once the list form has closed.
    EXPECT_FALSE(dm->TabDefYearH().isOpen()) << "closed with the form";
}

// With only the view right of the settings the list is read-only and its
// editor of the dates does not open.
TEST_F(RechintList, WithOnlyTheViewRightNoDefinitionChanges) {
    // This user has only the view right on function 33.
    const rightstest::LoggedInUser viewer{{33, rbView}};
    ModuleDispatcher dispatcher;
    RegisterCommercialModules(dispatcher);
    const qsizetype before = stored().size();
    bool editorShown = false;
    WhenModal<TF_TableForm>([&](TF_TableForm& form) {
        EXPECT_FALSE(form.source().mayEdit());
        EXPECT_FALSE(form.source().mayInsert());
        EXPECT_FALSE(form.source().mayDelete());
        ASSERT_TRUE(form.table().locate({u"I_DefNo"_s}, {9}));
        // WhenModal returns its pending timer; if the editor never opened, that timer is deleted
        // below so it cannot act on a later modal window.
        QTimer* waiter = WhenModal<TF_DefRg>([&](TF_DefRg& editor) {
            editorShown = true;
            editor.close();
        });
        EXPECT_TRUE(form.button(u"Bearbeiten"_s)->isHidden());
        // Clicking a hidden button still fires it, so this checks the rights check behind the
        // button and not only its visibility.
        form.button(u"Bearbeiten"_s)->click(); // reached anyway
        if (!editorShown)
            delete waiter;
        form.button(u"&Schließen"_s)->click();
    });
    EXPECT_EQ(dispatcher.run(u"ShowRechintForm"_s), ModuleDispatcher::Outcome::Opened);
    EXPECT_FALSE(editorShown);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 33 "
                          u"„Einstellungen-Menü“, Recht „ändern“"_s});
    EXPECT_EQ(stored().size(), before);
    EXPECT_FALSE(dm->TabDefYearH().isOpen());
}

} // namespace
