// A user who may only look ("ansehen" on every function), and one who may
// look and print, takes every entry of every menu of the main window and
// drives every visible, enabled control of every window it opens and of the
// windows those open, declared or not: clicks, pop-up entries, typing into
// every field and grid cell, the keys, every question answered "Ja" and
// every picker "OK". A refusal comes before any question or window of its
// step (a picker whose choice is then refused asked for nothing). After
// every step no table of the working or the archive database has changed
// (row counts and a checksum of every table), except what a print the user
// may make writes on its behalf; after every window the files under the
// program directory are the same; who may not print prints nothing, not
// even into a PDF file. A refusal is the gate's information box, never an
// error box. An office user who holds the rights of a window keeps them:
// driven the same way, his changes are stored and nothing is refused.
#include "controldriver.h"
#include "core/data/masterrules/turnover.h"
#include "core/gui/rightsclosure.h"
#include "core/rights/functionright.h"
#include "datasnapshot.h"
#include "drivingfixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

using apptest::AnsweringYes;

// Steps the test may not take, each with its reason: they open a system
// dialog (a file or print dialog) or end the program. A step is named by the
// path of menus, windows and controls that leads to it; an entry names a
// part of such a path.
struct NotDriven {
    const char16_t* where;
    const char16_t* reason;
};
const NotDriven kNotDriven[] = {
    {u"Sonstiges › Programm beenden", u"beendet das Programm"},
    {u"› OD_Path Doppelklick", u"wählt die Datei eines Dokuments im Dateidialog"},
    {u"Nicht planbare Objekttätigkeiten › Speichern (sbtnSave)",
     u"wählt die Zieldatei im Dateidialog"},
    {u"Nicht planbare Objekttätigkeiten › Drucken (sbtnPrint)",
     u"wählt den Drucker im Druckdialog"},
    {u"Chipdrive-Anbindung › … (DirectoryEdit1Button)", u"wählt das Verzeichnis im Dateidialog"},
    {u"-Datei einstellen", u"wählt die Datei im Dateidialog"},
    {u"› Exportpfad für", u"wählt das Verzeichnis im Dateidialog"},
    {u"Datenexport an Datev › E_DatevPfad Doppelklick", u"wählt das Verzeichnis im Dateidialog"},
    {u"Datenexport an Datev › Suchen (btnSearchDir)", u"wählt das Verzeichnis im Dateidialog"},
    {u"Adressen › Auswahl laden", u"wählt die Auswahldatei im Dateidialog"},
    {u"Kontextmenü GridAdresse › Eintrag 10", u"„Auswahl laden“ wählt die Datei im Dateidialog"},
};

// The whole menus of the main window that are not module entries.
const QStringList kOtherMenus{u"Datensicherung"_s, u"Import/Export"_s, u"Mandant"_s, u"Sonstiges"_s,
                              u"Hilfe"_s};

struct DrivenEntry {
    quint8 rights;
    QString entry; // a module entry's id, or a menu's title
};

std::vector<DrivenEntry> drivenEntries() {
    std::vector<DrivenEntry> all;
    for (const quint8 rights : {quint8(rbView), quint8(rbView | rbPrint)}) {
        for (const ModuleEntry& e : ModuleEntries())
            all.push_back({rights, e.id});
        for (const QString& menu : kOtherMenus)
            all.push_back({rights, menu});
    }
    return all;
}

void PrintTo(const DrivenEntry& e, std::ostream* out) {
    *out << (e.rights & rbPrint ? "ansehen+drucken " : "ansehen ") << e.entry.toStdString();
}

std::string caseName(const DrivenEntry& e) {
    std::string name = e.rights & rbPrint ? "AnsehenUndDrucken_" : "Ansehen_";
    for (const QChar c : e.entry) {
        const char16_t u = c.unicode();
        name += (u < 128 && c.isLetterOrNumber()) ? char(u) : '_';
    }
    return name;
}

// The rights editors refuse a user of the wrong kind with their own error
// boxes: no function's right decides about them.
bool isKindRefusal(const QString& text) {
    return text == u"Sie haben keine Berechtigung für die Benutzerverwaltung!"_s ||
           text == u"Sie haben keine Berechtigung, Gruppenrechte zu bearbeiten!"_s;
}

bool isGateRefusal(const QString& text) {
    return text.startsWith(u"Sie haben keine Berechtigung"_s);
}

class Driving : public apptest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // An address with a contact and a journal entry, so that their
        // buttons and grids have a row to act on.
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 1}, {u"A_Match"_s, u"MEIER"_s}});
        addRow(u"Aansp.DB"_s,
               {{u"AA_ID"_s, 1}, {u"AA_RefID"_s, 1}, {u"AA_AnsprechName"_s, u"Frau Meier"_s}});
        addRow(u"AdrJour.db"_s,
               {{u"AJ_ID"_s, 1}, {u"AJ_Adr"_s, 1}, {u"AJ_Date"_s, QDate::currentDate()}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }

    // The driver, checking after every step what it may not change.
    apptest::ControlDriver driver(bool restricted) {
        m_tables = apptest::TakeSnapshot();
        m_files = apptest::TakeFileSnapshot(m_root.path(), {u"win"_s});
        m_written = apptest::WrittenRows();
        TakePermittedWrites();
        apptest::ControlDriver::Hooks hooks;
        hooks.afterStep = [this, restricted](const QString& where) {
            afterStep(where, restricted);
        };
        hooks.afterWindow = [this, restricted](const QString& where) {
            if (!restricted)
                return;
            const auto files = apptest::TakeFileSnapshot(m_root.path(), {u"win"_s});
            const QStringList changed = apptest::ChangedFiles(m_files, files);
            if (!changed.isEmpty())
                problem(where + u": Dateien "_s + changed.join(u", "_s));
            m_files = files;
        };
        // Opening a window writes nothing: a refusal then is a window that
        // tries to, even for who may only look.
        hooks.opened = [this, restricted](const QString& where) {
            const qsizetype title = where.lastIndexOf(u" › "_s);
            m_openedBy.insert(where.left(title), where.mid(title + 3));
            if (!restricted)
                return;
            for (const auto& box : std::as_const(answers.boxes))
                if (isGateRefusal(box.text))
                    problem(where + u": verweigert schon beim Öffnen „"_s + box.text + u'“');
        };
        hooks.notDriven = [](const QString& where) -> QString {
            for (const NotDriven& n : kNotDriven)
                if (where.contains(QString::fromUtf16(n.where)))
                    return QString::fromUtf16(n.reason);
            return {};
        };
        return apptest::ControlDriver(hooks, 2);
    }

    void afterStep(const QString& where, bool restricted) {
        const QList<PermittedWrite> permitted = TakePermittedWrites();
        // A print of one who may print is not refused for what it writes.
        static const QRegularExpression printCaption(
            u"^(Druck|Drucken|Als PDF speichern)( \\(|$)"_s);
        const bool printing = printCaption.match(where.section(u" › "_s, -1)).hasMatch();
        // A refusal comes before any question: "Ja" to a question the
        // user's rights then refuse would have been asked for nothing. A
        // window the step opened (a picker) is such a question too.
        QString asked;
        if (const QString window = m_openedBy.take(where); !window.isEmpty())
            asked = u"öffnet das Fenster „"_s + window + u'“';
        for (const auto& box : std::as_const(answers.boxes)) {
            if (box.kind == MessagePresenter::Kind::Question && asked.isEmpty())
                asked = u"fragt „"_s + box.text + u'“';
            if (isGateRefusal(box.text) && !asked.isEmpty())
                problem(where + u": "_s + asked + u" vor der Ablehnung „"_s + box.text + u'“');
            if (box.kind == MessagePresenter::Kind::Error && !isKindRefusal(box.text) &&
                (box.text.contains(u"Berechtigung"_s) || box.text.contains(u"Programmfehler"_s)))
                problem(where + u": Fehlermeldung „"_s + box.text + u'“');
            if (isGateRefusal(box.text)) {
                ++refusals;
                if (printing && (loggedInRights & rbPrint))
                    problem(where + u": Druck verweigert „"_s + box.text + u'“');
            }
        }
        answers.boxes.clear();
        // A print, or a PDF of it, needs the print right.
        if (restricted && !(loggedInRights & rbPrint) && printed > 0)
            problem(where + u": druckt ohne Druckrecht"_s);
        printed = 0;
        const qint64 written = apptest::WrittenRows();
        if (written == m_written)
            return;
        m_written = written;
        const apptest::Snapshot now = apptest::TakeSnapshot();
        QStringList changed = apptest::ChangedTables(m_tables, now);
        m_tables = now;
        if (changed.isEmpty())
            return;
        ++changes;
        if (!restricted)
            return;
        // A print the user may make writes its counters on the print's behalf.
        changed.removeIf([&](const QString& line) {
            for (const PermittedWrite& p : permitted)
                if ((p.need.right & rbPrint) && Holds(p.need) &&
                    line.section(u':', 1).startsWith(p.table + u' ', Qt::CaseInsensitive))
                    return true;
            return false;
        });
        if (!changed.isEmpty())
            problem(where + u": ändert "_s + changed.join(u", "_s));
    }

    void problem(const QString& text) { problems << text; }

    // The main window's entries of a menu, submenus included, in menu order.
    QList<QPair<QString, QAction*>> entriesOf(const QString& title) const {
        QList<QPair<QString, QAction*>> result;
        QMenu* menu = window->menuNamed(title);
        if (!menu)
            return result;
        std::function<void(QMenu*, const QString&)> walk = [&](QMenu* m, const QString& path) {
            for (QAction* a : m->actions()) {
                if (a->isSeparator() || a->text() == u"Abbrechen"_s)
                    continue;
                const QString here = path + u" › "_s + a->text();
                if (a->menu())
                    walk(a->menu(), here);
                else
                    result.append({here, a});
            }
        };
        walk(menu, title);
        return result;
    }

    void takeEntry(apptest::ControlDriver& d, const QString& entry) {
        if (kOtherMenus.contains(entry)) {
            const QMenu* menu = window->menuNamed(entry);
            ASSERT_TRUE(menu) << entry.toStdString();
            if (!menu->menuAction()->isVisible())
                return; // the menu is hidden from the user
            for (const auto& [where, action] : entriesOf(entry))
                if (action->isVisible() && action->isEnabled())
                    d.run(where, [action] { action->trigger(); });
            return;
        }
        const ModuleEntry* e = FindModuleEntry(entry);
        ASSERT_TRUE(e);
        QAction* action = nullptr;
        for (QMenu* m : window->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->objectName() == entry)
                    action = a;
        ASSERT_TRUE(action) << entry.toStdString();
        if (!action->isEnabled())
            return; // not available or greyed for this user
        d.run(e->caption, [action] { action->trigger(); });
    }

    QStringList problems;
    int refusals = 0;
    int changes = 0;

private:
    apptest::Snapshot m_tables;
    apptest::FileSnapshot m_files;
    QHash<QString, QString> m_openedBy; // the window a step opened, by the step
    qint64 m_written = 0;
};

class RestrictedDriving : public Driving, public ::testing::WithParamInterface<DrivenEntry> {};

} // namespace

TEST_P(RestrictedDriving, ChangesNothing) {
    logIn(GetParam().rights);
    apptest::ControlDriver d = driver(true);
    takeEntry(d, GetParam().entry);
    std::cout << d.windows << " Fenster, " << d.steps << " Schritte, " << refusals << " Ablehnungen"
              << std::endl;
    EXPECT_TRUE(d.problems.isEmpty()) << d.problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryMenuEntry, RestrictedDriving, ::testing::ValuesIn(drivenEntries()),
                         [](const auto& info) { return caseName(info.param); });

// The menus driven are all there are: a new menu is not left out.
TEST_F(Driving, EveryMenuOfTheMainWindowIsDriven) {
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    for (const QString& m : menus) {
        bool module = false;
        for (const ModuleEntry& e : ModuleEntries())
            module = module ||
                     window->menuNamed(m)->actions().contains(window->findChild<QAction*>(e.id));
        EXPECT_TRUE(module || kOtherMenus.contains(m)) << m.toStdString();
    }
}

// An office user with every right keeps them: the same driving of the
// windows of customers, objects and the daily lists stores his changes, and
// nothing is refused him.
TEST_F(Driving, OfficeUserWithRightsChangesDataAndIsRefusedNothing) {
    logIn(rbAllRights);
    apptest::ControlDriver d = driver(false);
    for (const QString& entry : {u"ShowKundenForm"_s, u"TF_Objekt"_s, u"ShowOpERForm"_s})
        takeEntry(d, entry);
    EXPECT_GT(changes, 3) << "typing, new rows and deletes are stored";
    EXPECT_EQ(refusals, 0);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
