// Every door of the main window, with a master window holding a new record
// whose number another record carries, typed and left in its box: the door
// that opens a window leaves the entry waiting in its box, the door that
// starts a run (a client switch and the program's end among them) names it
// in its one question, whose "Nein" goes back to it. Either way nothing is
// stored under a number the window does not show, nothing is dropped, and
// the refusal is never shown on its own. The doors are read from the menus
// and the tool bar themselves, so that an entry added later is driven too.
#include "core/datagui/clientmenu.h"
#include "drivingfixture.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldlink.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct MasterCase {
    const char* name;
    const char16_t* entry;
    const char16_t* matchField;
    const char16_t* numberField;
    const char16_t* file;
    const char16_t* taken; // the number of the record the fixture stores
};

const MasterCase kMasters[] = {
    {"Kunden", u"ShowKundenForm", u"K_Match", u"K_Nr", u"Kunden", u"1001"},
    {"Lieferanten", u"ShowLieferantForm", u"K_Match", u"K_Nr", u"Liefrnt", u"2001"},
    {"Notdienste", u"ShowNotdienstForm", u"ND_Match", u"ND_Nr", u"Notdnst", u"1"},
    {"Objekte", u"TF_Objekt", u"O_Match", u"O_Nr", u"Objekte", u"3001"},
    {"Mitarbeiter", u"ShowPersonalForm", u"P_Match", u"P_Nr", u"Personal", u"1"},
    {"Artikel", u"ShowArtikelForm", u"A_Bezeich1", u"A_ArtNo", u"Artikel", u"100"},
};

void PrintTo(const MasterCase& c, std::ostream* out) {
    *out << c.name;
}

// A door: a menu entry with its menu path, or a tool-bar button.
struct DoorOf {
    QString path;
    QAction* action = nullptr;
    QPushButton* button = nullptr;
};

// Every entry of the menu and its submenus that does something: not the
// menus' own "Abbrechen", which only closes the menu.
void collectEntries(QMenu* menu, const QString& path, QList<DoorOf>& doors) {
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        const QString caption = QString(action->text()).remove(u'&');
        if (action->isSeparator() || caption == u"Abbrechen"_s)
            continue;
        if (action->menu()) {
            collectEntries(action->menu(), path + u" › "_s + caption, doors);
            continue;
        }
        if (action->isVisible() && action->isEnabled())
            doors.append({path + u" › "_s + caption, action, nullptr});
    }
}

// Answers every question "Nein", recording every box: a run's question
// goes back to the window, and what a door asks of its own is not done.
class AnsweringNo : public MessagePresenter {
public:
    bool show(Kind, const QString& text, int, int) override {
        boxes.append(text);
        return false;
    }
    QStringList boxes;
};

class Doors : public apptest::DrivingFixture, public ::testing::WithParamInterface<MasterCase> {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // The client menu's entries are doors too.
        InstallClientSwitching(*window, {});
        // The address shown in the address book names a record of each
        // master: the master's own entry goes to it as it opens the window.
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1},
                                {u"A_KundenNr"_s, 1001},
                                {u"A_LieferantNr"_s, 2001},
                                {u"A_NotdienstNr"_s, 1},
                                {u"A_ObjektNr"_s, 3001}});
        table::Table& adress = dm->TabAdress();
        if (!adress.isOpen())
            adress.open();
        adress.refresh();
        adress.first();
        m_previous = SetMessagePresenter(&no);
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { no.boxes.append(m); });
        widgets::setQuestionPresenter([this](QWidget*, const QString& q) {
            no.boxes.append(q);
            return false;
        });
    }
    void TearDown() override {
        SetMessagePresenter(m_previous);
        DrivingFixture::TearDown();
    }

    QString numberField() const { return QString::fromUtf16(GetParam().numberField); }

    widgets::DbEdit* boxOf(const QString& field) const {
        for (widgets::DbEdit* box : master->findChildren<widgets::DbEdit*>())
            if (box->link().fieldName().compare(field, Qt::CaseInsensitive) == 0 &&
                !box->isReadOnly())
                return box;
        return nullptr;
    }

    void openMaster() {
        const QSet<QWidget*> before = shownWindows();
        dispatcher.run(QString::fromUtf16(GetParam().entry));
        QApplication::processEvents();
        const QList<QWidget*> shown = newWindows(before);
        ASSERT_EQ(shown.size(), 1);
        master = shown.first();
    }

    // A new record with a name (unless one is pending), the taken number
    // typed over its proposal and left in its box.
    void typeTakenNumber() {
        master->show();
        master->activateWindow();
        QApplication::setActiveWindow(master);
        number = boxOf(numberField());
        ASSERT_NE(number, nullptr);
        if (!number->link().source().table().isEditing()) {
            master->findChild<widgets::DbNavigator*>()
                ->button(widgets::DbNavigator::Insert)
                ->click();
            QApplication::processEvents();
            widgets::DbEdit* match = boxOf(QString::fromUtf16(GetParam().matchField));
            ASSERT_NE(match, nullptr);
            apptest::Reveal(*match);
            match->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(match, u"KRAUSE"_s);
        }
        ASSERT_NE(number, nullptr);
        apptest::Reveal(*number);
        number->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(master->focusWidget(), number) << "typed into the box the user is in";
        number->selectAll();
        QTest::keyClicks(number, QString::fromUtf16(GetParam().taken));
        QApplication::processEvents();
        ASSERT_TRUE(number->link().source().table().isEditing());
    }

    // What a door may not change: the master's rows.
    QByteArray masterRows() const {
        const auto db = table::aliases::database(u"LumoDB"_s);
        return QCryptographicHash::hash(
            db->selectValue(u"SELECT group_concat(quote(%1) || quote(%2), ',') FROM \"%3\""_s.arg(
                                numberField(), QString::fromUtf16(GetParam().matchField),
                                QString::fromUtf16(GetParam().file)))
                .toString()
                .toUtf8(),
            QCryptographicHash::Sha1);
    }

    // Clicks the door as the user does: the main window comes to the front
    // (its menu or button is clicked), then the door acts; the windows it
    // opens are closed as they come, those beside the main window after it.
    void pass(const DoorOf& door) {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        const QSet<QWidget*> before = shownWindows();
        openWalkingModals(
            [&] {
                if (door.action)
                    door.action->trigger();
                else
                    door.button->click();
            },
            [](QWidget&) { return true; });
        for (QWidget* opened : newWindows(before))
            if (opened != master)
                apptest::Dismiss(*opened);
        QApplication::processEvents();
        if (door.action && door.action->isCheckable())
            door.action->toggle();
    }

    // The doors of the menu bar in menu order, then the buttons whose entry
    // no menu entry reaches.
    QList<DoorOf> doors() const {
        QList<DoorOf> all;
        for (QAction* top : window->menuBar()->actions())
            if (top->menu() && top->isVisible())
                collectEntries(top->menu(), QString(top->text()).remove(u'&'), all);
        QSet<QString> reached;
        for (const DoorOf& d : all)
            reached.insert(d.action->objectName());
        for (QPushButton* button : window->toolButtons)
            if (button->isEnabled() && !reached.contains(button->objectName().mid(4)))
                all.append({u"Knopf "_s + button->text(), nullptr, button});
        return all;
    }

    AnsweringNo no;
    QWidget* master = nullptr;
    widgets::DbEdit* number = nullptr;

private:
    MessagePresenter* m_previous = nullptr;
};

TEST_P(Doors, LeaveATakenNumberWaitingOrNameItInTheRunsQuestion) {
    openMaster();
    const QString taken = QString::fromUtf16(GetParam().taken);
    QByteArray stored = masterRows();
    QStringList problems;
    int asked = 0;
    const QList<DoorOf> all = doors();
    ASSERT_GT(all.size(), 100) << "the menus were not read";
    for (const DoorOf& door : all) {
        if (!number || !number->link().source().table().isEditing() || number->text() != taken)
            typeTakenNumber();
        if (HasFatalFailure())
            return;
        no.boxes.clear();
        pass(door);
        const QString fault = [&]() -> QString {
            if (masterRows() != stored)
                return u"speichert"_s;
            table::Table& t = number->link().source().table();
            if (!t.isEditing() ||
                t.field(QString::fromUtf16(GetParam().matchField)).asString() != u"KRAUSE"_s)
                return u"verwirft den Datensatz"_s;
            bool question = false;
            for (const QString& box : std::as_const(no.boxes)) {
                const bool wayOut = box.contains(u"und die Eingabe verwerfen?"_s);
                question = question || wayOut;
                if (!wayOut && box.contains(u"vergeben"_s))
                    return u"meldet die Ablehnung allein: "_s + box;
                if (wayOut && !box.startsWith(u"Das Fenster „%1“"_s.arg(master->windowTitle())))
                    return u"fragt, ohne das Fenster zu nennen: "_s + box;
            }
            asked += question ? 1 : 0;
            // Back from the question, the box shows the number the record
            // holds (the proposal where it was refused as typed); otherwise
            // the number waits in the box, typed or taken by the record
            // until its store refuses it.
            const QString held = t.field(numberField()).asString();
            if (question ? number->text().trimmed() != held
                         : number->text() != taken || (!number->isModified() && held != taken))
                return u"verwirft die Eingabe (Feld: „%1“)"_s.arg(number->text());
            return {};
        }();
        if (!fault.isEmpty()) {
            problems << door.path + u": "_s + fault;
            // The next door is judged on its own.
            stored = masterRows();
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The runs asked: the backups, the imports and exports, the client
    // switch and the program's end among them.
    EXPECT_GT(asked, 20);
}

INSTANTIATE_TEST_SUITE_P(Masters, Doors, ::testing::ValuesIn(kMasters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
