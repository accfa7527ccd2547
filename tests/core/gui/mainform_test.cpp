/*
 * Tests the program's main window through the fixture's ModuleDispatcher and the global
 * CurrentUser, which SetUp clears and TearDown restores. Each test builds a TF_LumoMain on that
 * dispatcher and sets the user's rights. Where the check after login matters, it calls
 * ApplyMenuRights. It then reads tool buttons, menu entries, tooltips and the message boxes the
 * presenter recorded. Further cases cover the clock timer, the copy mark tied to the living
 * window, the reset of form layouts, uncaught errors, the start-up damage watch and the work run
 * on each activation.
 */
#include "core/files/databasefile.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/gui/application.h"
#include "core/gui/mainform.h"
#include "core/gui/rightsgate.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/settings/programsettings.h"
#include "platform/errors.h"
#include "platform/table/tableerror.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Gives the user every right bit (rbAllRights) of each listed function number; functions not
// listed keep what a fresh TUserRec holds, and a number given twice is simply set again.
TUserRec userWithRights(std::initializer_list<int> rights) {
    TUserRec rec;
    for (int nr : rights)
        rec.rights.set(nr, rbAllRights);
    return rec;
}

class MainFormTest : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        // The global user is saved before it is replaced, so a test that logs in another user
        // leaves nothing behind for the next test.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
    }
    void TearDown() override {
        CurrentUser = m_savedUser;
        ProgramDirFixture::TearDown();
    }
    // Returns the first tool button whose visible caption matches, in the window's order, or
    // nullptr when none does; callers dereference it only for captions the tool bar is known to
    // hold.
    QPushButton* button(TF_LumoMain& window, const QString& caption) {
        for (QPushButton* b : window.toolButtons)
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    // Shared by the window and the test: openers set on it, before or after the window is built,
    // decide what a button or menu entry runs.
    ModuleDispatcher dispatcher;

private:
    TUserRec m_savedUser;
};

TEST_F(MainFormTest, ToolBarShowsEighteenButtonsInTwoRows) {
    TF_LumoMain window(dispatcher);
    const QStringList expected = {u"Artikel"_s,     u"Kunden"_s,        u"Mitarbeiter"_s,
                                  u"Touren"_s,      u"Berichte"_s,      u"Lieferscheine"_s,
                                  u"Angebote"_s,    u"Zeiterfassung"_s, u"Wareneing."_s,
                                  u"Leistungen"_s,  u"Lieferanten"_s,   u"Objekte"_s,
                                  u"Tageslisten"_s, u"Termine"_s,       u"Rechnungen"_s,
                                  u"Aufträge"_s,    u"Off. Post. AR"_s, u"Off. Post. ER"_s};
    ASSERT_EQ(window.toolButtons.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QPushButton* b = window.toolButtons.at(i);
        EXPECT_EQ(b->text(), expected.at(i));
        EXPECT_TRUE(b->font().bold());
        EXPECT_FALSE(b->icon().isNull());
        // Buttons 0 to 8 form the first row and 9 to 17 the second; each button is compared with
        // the first of its row, e.g. button 12 with button 9.
        const QPushButton* first = window.toolButtons.at(i < 9 ? 0 : 9);
        EXPECT_EQ(b->y(), first->y()) << "same row";
        // i % 9 is zero for the first button of each row, which has no left neighbour in that row
        // to compare with.
        if (i % 9) {
            EXPECT_GT(b->x(), window.toolButtons.at(i - 1)->x()) << "left to right";
        }
    }
    // The second row lies below the first.
    EXPECT_LT(window.toolButtons.at(0)->y(), window.toolButtons.at(9)->y());
    EXPECT_TRUE(window.windowTitle().startsWith(u"Domvera  "_s + VersionText));
    // Building the window registers it in the global F_LumoMain.
    EXPECT_EQ(F_LumoMain, &window);
}

TEST_F(MainFormTest, ButtonsAndItemsFollowTheDispatcherAndTheRightCheck) {
    int opened = 0;
    // The opener only counts its calls, so the test can tell whether a refused entry still ran the
    // module.
    dispatcher.setOpener(u"ShowKundenForm"_s, [&] { ++opened; });
    TF_LumoMain window(dispatcher);

    // Modules not in this build are disabled, in the tool bar and the menu.
    EXPECT_FALSE(button(window, u"Artikel"_s)->isEnabled());
    EXPECT_FALSE(window.menuItem(u"Datenbanken"_s, u"Artikel"_s)->isEnabled());

    // Without the right the entry is greyed, saying why; reached anyway it
    // is refused.
    QPushButton* kunden = button(window, u"Kunden"_s);
    QAction* kundenItem = window.menuItem(u"Datenbanken"_s, u"Kunden"_s);
    EXPECT_FALSE(kunden->isEnabled());
    EXPECT_FALSE(kundenItem->isEnabled());
    EXPECT_TRUE(
        kunden->toolTip().startsWith(u"Sie haben keine Berechtigung für diese Funktion."_s));
    // Reached through the dispatcher without the right, the entry reports Refused, the opener is
    // not called, and the refusal is shown once as an info box.
    EXPECT_EQ(dispatcher.run(u"ShowKundenForm"_s), ModuleDispatcher::Outcome::Refused);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Sie haben keine Berechtigung für diese Funktion."_s});

    // Boxes from the refusal are dropped, so the checks below see only what the granted run shows.
    presenter.boxes.clear();
    // All rights of function 2 are what the Kunden entry needs here; ApplyMenuRights must run
    // again before the greying changes.
    CurrentUser = userWithRights({2});
    window.ApplyMenuRights(); // after the login
    EXPECT_TRUE(kunden->isEnabled());
    EXPECT_TRUE(kundenItem->isEnabled());
    EXPECT_TRUE(kunden->toolTip().isEmpty());
    kundenItem->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(presenter.boxes.isEmpty());

    // A module's error is shown, not lost.
    dispatcher.setOpener(u"ShowKundenForm"_s, [] { throw DbError(u"Kunde gesperrt"_s); });
    // The opener now throws: clicking the button leads to the DbError's text as one error box
    // instead of an escaping exception.
    kunden->click();
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Kunde gesperrt"_s});
}

// The rights editors follow the kind of user, not a function's right: who
// may not open one finds it greyed with the editor's own refusal.
TEST_F(MainFormTest, TheRightsEditorsAreGreyedForAUserOfTheWrongKind) {
    // Per kind of user, whether the users editor and the groups editor are live: master both,
    // submaster only users, plain user neither.
    const struct {
        char kind;
        bool users, groups;
    } cases[] = {{ukMaster, true, true}, {ukSubmaster, true, false}, {ukUser, false, false}};
    TF_LumoMain window(dispatcher);
    QAction* users = window.menuItem(u"Einstellungen"_s, u"Benutzerrechte bearbeiten"_s);
    QAction* groups = window.menuItem(u"Einstellungen"_s, u"Gruppenrechte bearbeiten"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Every case holds all rights of function 33, so only the kind decides the outcome.
        CurrentUser = userWithRights({33});
        CurrentUser.kind = c.kind;
        window.ApplyMenuRights();
        EXPECT_EQ(users->isEnabled(), c.users);
        if (!c.users) {
            EXPECT_EQ(users->toolTip(),
                      u"Sie haben keine Berechtigung für die Benutzerverwaltung!"_s);
        }
        EXPECT_EQ(groups->isEnabled(), c.groups);
        if (!c.groups) {
            EXPECT_EQ(groups->toolTip(),
                      u"Sie haben keine Berechtigung, Gruppenrechte zu bearbeiten!"_s);
        }
    }
}

// The entries of "Sonstiges" that write tables: greyed without their right,
// refused when reached anyway, and nothing of their work runs.
TEST_F(MainFormTest, OtherEntriesThatWriteTablesNeedTheirRight) {
    // Each case names the entry, the function it checks and the right it needs beyond "ansehen".
    const struct {
        const char16_t* caption;
        int function;
        quint8 right;
    } cases[] = {{u"Rechnungsvorlagen konvertieren", 11, rbCreate},
                 {u"Adressdatenbank erstellen", 62, rbCreate},
                 {u"Neue Druckformulare einbinden", 61, rbCreate}};
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf16(c.caption);
        SCOPED_TRACE(caption.toStdString());
        int ran = 0;
        // The entry's work is replaced by a counter; the guard on the next line removes it when
        // the case ends, even when an ASSERT leaves early.
        SetOtherMenuAction(caption, [&] { ++ran; });
        const auto restore = qScopeGuard([&] { SetOtherMenuAction(caption, {}); });
        for (const bool granted : {false, true}) {
            presenter.boxes.clear();
            CurrentUser = TUserRec();
            // "ansehen" of 56 keeps the "Sonstiges" menu visible, as the menu test below shows.
            CurrentUser.rights.set(56, rbView);
            // Granted means "ansehen" plus the needed bit, otherwise "ansehen" alone; for function
            // 11 that is rbView | rbCreate against rbView.
            CurrentUser.rights.set(c.function, granted ? quint8(rbView | c.right) : quint8(rbView));
            TF_LumoMain window(dispatcher);
            window.ApplyMenuRights();
            QAction* item = window.menuItem(u"Sonstiges"_s, caption);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isEnabled(), granted);
            // The entry is reached through the gate as a key would reach it, past its greying;
            // refused, the counter stays at 0 and one info box names the function.
            for (const RightsGate::Entry& e : RightsGate::of(window).entries())
                if (e.control == item)
                    e.reach();
            EXPECT_EQ(ran, granted ? 1 : 0);
            EXPECT_EQ(presenter.texts(Kind::Info).size(), granted ? 0 : 1);
            if (!granted) {
                EXPECT_TRUE(
                    presenter.texts(Kind::Info)
                        .value(0)
                        .startsWith(
                            u"Sie haben keine Berechtigung für diese Funktion.\rFunktion %1"_s.arg(
                                c.function)));
            }
        }
    }
}

TEST_F(MainFormTest, ClickOnTheBarOrTheClockShowsTheAddressBook) {
    CurrentUser = userWithRights({62});
    TF_LumoMain window(dispatcher);
    // This first click comes before any opener for "TF_Adress" is set; the final check that no box
    // appeared covers it as well.
    QTest::mouseClick(window.Panel1, Qt::LeftButton, {}, QPoint(950, 50));
    int shown = 0;
    dispatcher.setOpener(u"TF_Adress"_s, [&] { ++shown; });
    QTest::mouseClick(window.Panel1, Qt::LeftButton, {}, QPoint(950, 50));
    QTest::mouseClick(window.lbUhrzeit, Qt::LeftButton);
    // Two opens: one from the bar at (950, 50) after the opener is set, one from the clock label.
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(MainFormTest, MenusAreHiddenByRightsAfterLogin) {
    struct Case {
        int right;
        const char16_t* menu;
    };
    const Case cases[] = {{33, u"Einstellungen"}, {54, u"Import/Export"},  {55, u"Mandant"},
                          {56, u"Sonstiges"},     {48, u"Datensicherung"}, {40, u"Datenablage"}};
    // Every menu right; each case grants "ansehen" of all of them but one.
    const QList<int> all = {33, 54, 55, 56, 48, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        TUserRec user;
        for (int nr : all)
            if (nr != c.right)
                user.rights.set(nr, rbView);
        CurrentUser = user;
        TF_LumoMain window(dispatcher);
        window.ApplyMenuRights();
        for (const Case& other : cases) {
            QMenu* menu = window.menuNamed(QString::fromUtf16(other.menu));
            ASSERT_NE(menu, nullptr);
            // Only the menu whose right is missing is hidden; every other menu stays visible.
            EXPECT_EQ(menu->menuAction()->isVisible(), other.right != c.right)
                << QString::fromUtf16(other.menu).toStdString();
        }
        // Menus without a right of their own stay.
        for (const QString& title : {u"Datenbanken"_s, u"Statistiken"_s, u"Hilfe"_s})
            EXPECT_TRUE(window.menuNamed(title)->menuAction()->isVisible());
        // "Merkmale" stays hidden in every case, whatever rights the user holds.
        EXPECT_FALSE(window.menuNamed(u"Merkmale"_s)->menuAction()->isVisible());
    }
}

TEST_F(MainFormTest, EveryMenuEndsWithAbbrechen) {
    TF_LumoMain window(dispatcher);
    for (const QString& title :
         {u"Datenbanken"_s, u"Einstellungen"_s, u"Statistiken"_s, u"Datenablage"_s,
          u"Datensicherung"_s, u"Import/Export"_s, u"Mandant"_s, u"Sonstiges"_s, u"Hilfe"_s}) {
        const QList<QAction*> actions = window.menuNamed(title)->actions();
        ASSERT_GE(actions.size(), 2) << title.toStdString();
        // The entry before the last is a separator, followed by "Abbrechen".
        EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());
        EXPECT_EQ(actions.last()->text(), u"Abbrechen"_s);
    }
    EXPECT_TRUE(window.VerlegenmitKalender1->isChecked());
}

TEST_F(MainFormTest, ClockShowsTimeEachTickAndTheDateWhenItChanges) {
    QDateTime now(QDate(2026, 3, 31), QTime(23, 59, 58));
    TF_LumoMain window(dispatcher);
    // The timer is stopped, so only explicit Timer1Timer calls advance the clock; setClock already
    // fills both labels from the injected time.
    window.Timer1->stop();
    window.setClock([&] { return now; });
    EXPECT_EQ(window.lbUhrzeit->text(), u"23:59:58"_s);
    EXPECT_EQ(window.lbDatum->text(), u"31.03.2026"_s);

    now = now.addSecs(1);
    window.Timer1Timer();
    EXPECT_EQ(window.lbUhrzeit->text(), u"23:59:59"_s);
    EXPECT_EQ(window.lbDatum->text(), u"31.03.2026"_s);

    // The step from 23:59:59 to 00:00:00 crosses midnight, so the date label moves to 01.04.2026.
    now = now.addSecs(1);
    window.Timer1Timer();
    EXPECT_EQ(window.lbUhrzeit->text(), u"00:00:00"_s);
    EXPECT_EQ(window.lbDatum->text(), u"01.04.2026"_s);
    // The tick interval stays at one second.
    EXPECT_EQ(window.Timer1->interval(), 1000);
}

TEST_F(MainFormTest, KopieVermerkFollowsTheWindow) {
    EXPECT_FALSE(GetKopieVermerk());
    SetKopieVermerk(true); // no window: nothing happens
    {
        TF_LumoMain window(dispatcher);
        // A new window starts with the mark off, even though it was set before the window existed.
        EXPECT_FALSE(GetKopieVermerk());
        SetKopieVermerk(true);
        EXPECT_TRUE(GetKopieVermerk());
        EXPECT_TRUE(window.RgKopieVermerk->isChecked());
    }
    // Destroying the window clears F_LumoMain, after which the mark reads false again.
    EXPECT_EQ(F_LumoMain, nullptr);
    EXPECT_FALSE(GetKopieVermerk());
}

TEST_F(MainFormTest, FormulareGrundeinstellungRemovesLayoutsAndLeavesMarker) {
    // The layout file is written before the window exists; the menu entry must delete it and leave
    // the marker DELDEF.DSF in its place.
    writeBytes(WindowsDir + u"DomveraX304.ini"_s, "[Datev]\r\n");
    TF_LumoMain window(dispatcher);
    window.menuItem(u"Sonstiges"_s, u"Formulare Grundeinstellung"_s)->trigger();
    EXPECT_FALSE(QFileInfo::exists(WindowsDir + u"DomveraX304.ini"_s));
    EXPECT_TRUE(QFileInfo::exists(WindowsDir + u"DELDEF.DSF"_s));
    const QStringList infos = presenter.texts(MessagePresenter::Kind::Info);
    ASSERT_EQ(infos.size(), 1) << "the reset says what it did";
    EXPECT_TRUE(
        infos[0].startsWith(u"Die Formulare wurden auf die Grundeinstellung zurückgesetzt"_s));
}

// The error handled as the event loop handles what no module caught.
template <class Error> void raiseUnhandled(const Error& error) {
    try {
        throw error;
    } catch (...) {
        ShowUnhandledError();
    }
}

TEST_F(MainFormTest, UnhandledErrorsShowTheirText) {
    // The log is pointed into the program folder so the test can read it back; the saved name is
    // put back at the end.
    const QString savedLog = LogFileName;
    LogFileName = ProgramDir + u"Syslog.txt"_s;
    raiseUnhandled(DbError(u"Tabelle ist gesperrt.\rBitte später erneut versuchen."_s));
    // An Abort is silent: it adds no box and, as checked below, no log line.
    raiseUnhandled(Abort{});
    raiseUnhandled(RefusedInput(u"Die eingegebene Nummmer ist bereits vergeben!"_s));
    raiseUnhandled(std::runtime_error("disk full"));
    // DbError and RefusedInput show their own text; any other exception is prefixed with
    // "Unerwarteter Programmfehler:" and a line break.
    EXPECT_EQ(presenter.texts(Kind::Error),
              (QStringList{u"Tabelle ist gesperrt.\rBitte später erneut versuchen."_s,
                           u"Die eingegebene Nummmer ist bereits vergeben!"_s,
                           u"Unerwarteter Programmfehler:\rdisk full"_s}));
    // What was shown is kept in the log as well, one line each; the silent
    // abort is not, nor a refused input, which only asks for other input.
    const QStringList log =
        QString::fromLatin1(readBytes(LogFileName)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // Only the database error and the unexpected error are logged, each on one line with its kind
    // in front and the \r of the message turned into a space.
    ASSERT_EQ(log.size(), 2) << log.join(u'|').toStdString();
    EXPECT_TRUE(log[0].endsWith(
        u">Datenbankfehler: Tabelle ist gesperrt. Bitte später erneut versuchen."_s))
        << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(u">Unerwarteter Programmfehler: disk full"_s))
        << log[1].toStdString();
    LogFileName = savedLog;
}

// Damage of a database that an event handler runs into while the start-up
// opens its client goes to the start-up, which offers its way out; at any
// other time, and any other error, is shown.
TEST_F(MainFormTest, DamageMetWhileTheStartWatchesGoesToTheStart) {
    const table::TableError damage(table::TableError::Damaged,
                                   u"Die Datenbankdatei \"X\" ist beschädigt."_s);
    {
        // While the watch lives, the first damage is kept for the start-up and not shown. The Busy
        // error is still shown. A second damage is neither shown nor replaces the first.
        const StartDamageWatch watch;
        raiseUnhandled(damage);
        raiseUnhandled(table::TableError(table::TableError::Busy, u"gesperrt"_s));
        raiseUnhandled(table::TableError(table::TableError::Damaged, u"zweiter Schaden"_s));
        EXPECT_EQ(watch.met(), damage.message());
        EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"gesperrt"_s});
    }
    // Once the watch is gone, the same damage is shown as an ordinary error.
    raiseUnhandled(damage);
    EXPECT_EQ(presenter.texts(Kind::Error), (QStringList{u"gesperrt"_s, damage.message()}));
}

TEST_F(MainFormTest, Screenshot) {
    // Rights for the functions whose entries should appear live in the picture.
    CurrentUser = userWithRights({1, 2, 33, 40, 48, 54, 55, 56});
    dispatcher.setOpener(u"ShowKundenForm"_s, [] {});
    TF_LumoMain window(dispatcher);
    window.ApplyMenuRights();
    window.show();
    const QImage image = window.grab().toImage();
    // The grabbed window is at least 960 pixels wide; the image is then written to /tmp.
    EXPECT_GE(image.width(), 960);
    image.save(u"/tmp/domvera_mainform.png"_s);
}

TEST_F(MainFormTest, EveryActivationRunsTheDataWorkAndTellsTheFirst) {
    TF_LumoMain window(dispatcher);
    // With no activation work installed, activating must simply do nothing.
    window.FormActivate(); // without installed work nothing is run
    QList<bool> calls;
    TF_LumoMain other(dispatcher);
    // The work records the flag it receives on each activation.
    other.setActivationWork([&calls](bool first) { calls.append(first); });
    const bool savedServiceMode = ServiceMode;
    ServiceMode = true;
    // In service mode the clock panel is hidden, yet the work still runs and gets true as the
    // first activation.
    other.FormActivate();
    EXPECT_TRUE(other.Panel4->isHidden()) << "no clock in service mode";
    ServiceMode = false;
    other.FormActivate();
    other.FormActivate();
    ServiceMode = savedServiceMode;
    // Only the first activation passes true; later ones pass false regardless of service mode.
    EXPECT_EQ(calls, (QList<bool>{true, false, false}));
}

} // namespace
