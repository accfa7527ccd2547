// The gate of a window's data-changing actions: a control without its right
// is hidden or greyed and stays so when the window would show it again; an
// entry reached anyway is refused naming the function, and nothing of the
// action runs; with the right the action runs as before.
#include "core/framefixture.h"
#include "core/gui/rightsgate.h"
#include "core/rights/rights.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/userprompts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;
using Absent = RightsGate::Absent;

namespace {

// The first line of every refusal; each expected message below is this text, a line break and then
// the description of the missing right, so a change of wording must match the gate's text.
const QString kRefusal = u"Sie haben keine Berechtigung für diese Funktion."_s;

// Each test starts from an empty user record holding only view on function 11, so any edit, print
// or delete right has to be granted explicitly.
class Gate : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        // CurrentUser is global and the tests change it in place, so it is saved here and put back
        // in TearDown for the tests that follow.
        m_saved = CurrentUser;
        CurrentUser = TUserRec();
        // Function 11 may only be looked at.
        CurrentUser.rights.set(11, rbView);
    }
    void TearDown() override {
        CurrentUser = m_saved;
        ProgramDirFixture::TearDown();
    }
    // ORs the bits into what the function already holds, so grant(11, rbEdit) keeps the rbView set
    // in SetUp instead of replacing it.
    static void grant(int function, quint8 bits) {
        CurrentUser.rights.set(function, quint8(CurrentUser.rights.at(function) | bits));
    }
    // Only Info boxes are taken because the gate shows its refusal as information; Error boxes are
    // checked separately where they matter.
    QStringList infos() const { return presenter.texts(Kind::Info); }
    // A table of one row (Nr 1) in a database of its own.
    std::unique_ptr<table::Table> tableOfOneRow(const QString& file) {
        table::Database::Options options;
        options.syncToDisk = false;
        // The database lives under the fixture's root directory. The one posted row lets a test
        // check afterwards that a refused change left recordCount at 1.
        auto db = table::Database::open(root(u"db"_s), options);
        table::TableDef def;
        def.name = file;
        def.fields = {{"Nr", table::FieldType::Integer, 0}};
        db->createTable(def);
        auto t = std::make_unique<table::Table>(db, file);
        t->open();
        t->append();
        (*t)[u"Nr"_s] = 1;
        // post ends the insert, so the table is handed back in its browsing state, which the
        // data-source test expects to find unchanged.
        t->post();
        return t;
    }

private:
    TUserRec m_saved;
};

// Whether the user can see and use the control (shown within its window, enabled).
bool usable(QObject* control) {
    // isHidden rather than isVisible, because the window itself is never shown here and isVisible
    // would then be false for every child; any control that is not a widget must be a QAction.
    if (auto* w = qobject_cast<QWidget*>(control))
        return !w->isHidden() && w->isEnabled();
    auto* a = qobject_cast<QAction*>(control);
    return a->isVisible() && a->isEnabled();
}

// One row of the table-driven test: a label for the trace, whether a menu action or a push button
// is built, and how the gate takes it away.
struct ControlCase {
    const char* what;
    bool isAction;
    Absent absent;
};

TEST_F(Gate, AControlWithoutItsRightIsTakenAwayAndRefusedWhenReachedAnyway) {
    // Each case registers one control needing edit on function 11 while the user only views.
    const QList<ControlCase> cases = {
        {"hidden button", false, Absent::Hide},
        {"greyed button", false, Absent::Grey},
        {"hidden menu entry", true, Absent::Hide},
        {"greyed menu entry", true, Absent::Grey},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so infos() sees only this case's refusal.
        presenter.boxes.clear();
        // A fresh window per case; RightsGate::of gives that window's gate, so entries() starts
        // empty and holds exactly one entry after registration.
        QWidget window;
        int runs = 0;
        QObject* control = nullptr;
        RightsGate& gate = RightsGate::of(window);
        if (c.isAction) {
            auto* menu = new QMenu(&window);
            // The '&' marks a mnemonic; the entry's name below is expected with it stripped,
            // "Aktu. Mwst".
            QAction* a = menu->addAction(u"Aktu. &Mwst"_s);
            gate.action(
                a, EditRightOf(11), [&] { ++runs; }, c.absent);
            control = a;
        } else {
            auto* b = new QPushButton(u"Aktu. &Mwst"_s, &window);
            gate.button(
                b, EditRightOf(11), [&] { ++runs; }, c.absent);
            control = b;
        }
        // Taken away right at registration, before any call to apply.
        EXPECT_FALSE(usable(control));
        // The window's own logic would show and enable it again.
        if (auto* w = qobject_cast<QWidget*>(control)) {
            w->setEnabled(true);
            w->show();
        } else {
            auto* a = qobject_cast<QAction*>(control);
            a->setEnabled(true);
            a->setVisible(true);
        }
        EXPECT_FALSE(usable(control)) << "shown or enabled again by the window";

        ASSERT_EQ(gate.entries().size(), 1);
        const RightsGate::Entry& entry = gate.entries().first();
        EXPECT_EQ(entry.name, u"Aktu. Mwst"_s);
        EXPECT_EQ(entry.need, EditRightOf(11));
        // reach() enters the control while it is taken away, as a shortcut or another path would.
        // It must show one info box and leave runs at 0.
        entry.reach();
        EXPECT_EQ(runs, 0) << "nothing runs after the refusal";
        ASSERT_EQ(infos().size(), 1);
        // After the \r come the function's number and name and the missing right; the tooltip form
        // in the next test uses \n instead.
        EXPECT_EQ(infos().first(), kRefusal + u"\rFunktion 11 „Dauerrechnungen“, Recht „ändern“"_s);

        // With the right the control comes back and runs its action once.
        grant(11, rbEdit);
        // apply checks the rights again after the grant; the control only becomes usable with this
        // call.
        gate.apply();
        EXPECT_TRUE(usable(control));
        // QAbstractButton covers the QPushButton. Both click and trigger go through the gate's
        // callback, so runs becomes 1 and no new box appears.
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            b->click();
        else
            qobject_cast<QAction*>(control)->trigger();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(infos().size(), 1);
        // Back to view only for the next case, since SetUp runs once per test and not once per
        // loop pass.
        CurrentUser.rights.set(11, rbView);
    }
}

TEST_F(Gate, AGreyedControlSaysWhichRightIsMissingAndGetsItsOwnTipBack) {
    QWidget window;
    auto* b = new QPushButton(u"Liefersch"_s, &window);
    b->setToolTip(u"Lieferschein erfassen"_s);
    auto* a = (new QMenu(&window))->addAction(u"Löschen"_s);
    a->setToolTip(u"Eintrag löschen"_s);
    RightsGate& gate = RightsGate::of(window);
    gate.button(
        b, EditRightOf(11), [] {}, Absent::Grey);
    gate.action(
        a, EditRightOf(11), [] {}, Absent::Grey);
    // The tooltip form of the refusal is the same text joined with \n rather than \r.
    const QString why = kRefusal + u"\nFunktion 11 „Dauerrechnungen“, Recht „ändern“"_s;
    EXPECT_EQ(b->toolTip(), why);
    EXPECT_EQ(a->toolTip(), why);
    // Enabled again by the window and greyed again by the gate: still says why.
    b->setEnabled(true);
    EXPECT_EQ(b->toolTip(), why);

    grant(11, rbEdit);
    gate.apply();
    // With the right, apply gives each control back the tooltip it had before it was registered.
    EXPECT_EQ(b->toolTip(), u"Lieferschein erfassen"_s);
    EXPECT_EQ(a->toolTip(), u"Eintrag löschen"_s);
}

TEST_F(Gate, AControlTheWindowHidItselfStaysHiddenWithTheRight) {
    grant(11, rbPrint);
    QWidget window;
    auto* b = new QPushButton(u"Drucken"_s, &window);
    // Hidden by the window before registration; even though the user holds print on 11, apply
    // leaves it hidden.
    b->hide();
    RightsGate::of(window).button(b, PrintRightOf(11), [] {});
    RightsGate::of(window).apply();
    EXPECT_TRUE(b->isHidden()) << "the gate gives back only what it took";
}

TEST_F(Gate, AKeyStaysLiveAndSaysWhyNothingHappens) {
    QWidget window;
    window.resize(200, 100);
    int runs = 0;
    RightsGate& gate = RightsGate::of(window);
    // A key cannot be hidden or greyed, so it stays bound. Without the delete right a press shows
    // the refusal naming "löschen" and runs nothing. The last argument is the name listed in
    // entries.
    gate.key(
        QKeySequence(Qt::Key_Delete), DeleteRightOf(11), [&] { ++runs; }, u"Entf"_s);
    // The window must be shown and active for the key click to reach the shortcut.
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(infos().size(), 1);
    EXPECT_EQ(infos().first(), kRefusal + u"\rFunktion 11 „Dauerrechnungen“, Recht „löschen“"_s);
    EXPECT_EQ(gate.entries().first().name, u"Entf"_s);
    EXPECT_EQ(gate.entries().first().kind, RightsGate::Kind::Key);

    // No apply follows: the key checks the right at each press, so the grant alone lets the second
    // press run.
    grant(11, rbDelete);
    // The key is pressed once the box has handed the window back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(infos().size(), 1);
}

TEST_F(Gate, ADeclaredPathChecksItselfAndIsListedWithEveryGateAlive) {
    int runs = 0;
    // RequireRight throws Abort when the right is missing, so ++runs is only reached with it.
    const auto bulkRun = [&] {
        RequireRight(EditRightOf(11));
        ++runs;
    };
    {
        QWidget window;
        auto* b = new QPushButton(u"Aktual. K/F"_s, &window);
        // declare lists a path that checks its right itself; the button passed with it is still
        // taken away (hidden here) while the right is missing.
        RightsGate::of(window).declare(u"Aktual. K/F"_s, EditRightOf(11), b, [&] {
            // The Abort is swallowed so reach() returns normally; the refusal box has been shown
            // all the same.
            try {
                bulkRun();
            } catch (const Abort&) {
            }
        });
        EXPECT_TRUE(b->isHidden());
        EXPECT_TRUE(RightsGate::all().contains(&RightsGate::of(window)));
        EXPECT_EQ(&RightsGate::of(window), &RightsGate::of(window)) << "one gate per window";
        // With no other window alive, the last gate in all() is this window's.
        RightsGate::all().last()->entries().first().reach();
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(infos().size(), 1);
    }
    // The window's destruction at the end of the scope takes its gate out of all().
    EXPECT_TRUE(RightsGate::all().isEmpty()) << "a closed window's gate goes with it";
}

// Einfg, Entf and typing on a table the window made read-only for a user who
// may only look: the refusal names the right he lacks, not the table's state,
// and the table keeps its rows.
TEST_F(Gate, ADataSourcesChangesNeedTheirRightsAndSaySo) {
    const std::unique_ptr<table::Table> rows = tableOfOneRow(u"Mwst.DB"_s);
    table::Table& t = *rows;
    // Read-only as the window set it; the refusal must still name the missing right and not the
    // table's state.
    t.setReadOnly(true);
    QWidget window;
    widgets::DataSource source(t);
    RightsGate& gate = RightsGate::of(window);
    // Given only a function number, dataSource registers three entries in the order edit, create,
    // delete, matching the rights list below.
    gate.dataSource(source, 11);
    ASSERT_EQ(gate.entries().size(), 3);
    const QStringList rights = {u"ändern"_s, u"erzeugen"_s, u"löschen"_s};
    for (qsizetype i = 0; i < gate.entries().size(); ++i) {
        const RightsGate::Entry& entry = gate.entries()[i];
        SCOPED_TRACE(entry.name.toStdString());
        presenter.boxes.clear();
        entry.reach();
        ASSERT_EQ(infos().size(), 1);
        EXPECT_EQ(infos().first(),
                  kRefusal + u"\rFunktion 11 „Dauerrechnungen“, Recht „%1“"_s.arg(rights[i]));
        // No Error box: the read-only table's own error must not appear in place of the refusal.
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    }
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.state(), table::TableState::Browse);
    EXPECT_FALSE(source.mayInsert());
}

// A list that never deletes says so at Strg+Entf, whatever the user's
// rights; it is no fault of the database, so the log does not keep it.
TEST_F(Gate, AListThatDeletesNothingSaysSoAndTheLogKeepsNothing) {
    // Delete is granted, so the message can only come from the list and not from the rights.
    grant(11, rbDelete);
    const std::unique_ptr<table::Table> rows = tableOfOneRow(u"Taet.DB"_s);
    table::Table& t = *rows;
    QStringList errors;
    QStringList logged;
    // Both hooks capture the local lists by reference and are reset right after the key click, so
    // no later test calls into them.
    widgets::setErrorPresenter([&errors](QWidget*, const QString& m) { errors << m; });
    widgets::setErrorLogger([&logged](widgets::ErrorKind, const QString& m) { logged << m; });
    QWidget window;
    widgets::DataSource source(t);
    widgets::DataGrid grid(source, &window);
    // A need per change in the order edit, create, delete; NotHere marks a change this list never
    // makes.
    RightsGate::of(window).dataSource(source,
                                      {EditRightOf(11), RightsGate::NotHere, RightsGate::NotHere});
    // Ctrl+Delete on the grid is the delete key of the list.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    widgets::setErrorPresenter({});
    widgets::setErrorLogger({});
    EXPECT_EQ(errors, QStringList{u"In dieser Liste werden keine Datensätze gelöscht."_s});
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'|').toStdString();
    EXPECT_TRUE(infos().isEmpty());
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(Gate, TheRefusalNamesFunctionsWithoutNameByNumber) {
    // The user holds nothing on 70, and 70 has no name in the table, so the description gives its
    // number only.
    EXPECT_FALSE(Holds({70, rbView}));
    EXPECT_EQ(DescribeRight({70, rbEdit}), u"Funktion 70, Recht „ändern“"_s);
    EXPECT_EQ(DescribeRight(CreateRightOf(24)), u"Funktion 24 „Rechnungen“, Recht „erzeugen“"_s);
    EXPECT_EQ(DescribeRight(EditRightOf(64)), u"Funktion 64 „Rechnungsvorlagen“, Recht „ändern“"_s);
    // Two bits in one need are described as either right, joined with "oder".
    EXPECT_EQ(DescribeRight({41, quint8(rbPrint | rbDelete)}),
              u"Funktion 41 „Ablage Rechnungen“, Recht „drucken“ oder „löschen“"_s);
    // Nothing is held on 24, so RequireRight throws Abort; view on 11 is held from SetUp, so it
    // passes.
    EXPECT_THROW(RequireRight(DeleteRightOf(24)), Abort);
    EXPECT_NO_THROW(RequireRight({11, rbView}));
}

} // namespace
