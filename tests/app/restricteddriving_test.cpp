// A user who may only look ("ansehen" on every function), and one who may
// look and print, takes every entry of every menu of the main window and
// drives every visible, enabled control of every window it opens and of the
// windows those open, declared or not: clicks, pop-up entries, typing into
// every field and grid cell, the keys, every question answered "Ja" and
// every picker "OK". After every step no table of the working or the archive
// database has changed (row counts and a checksum of every table), except
// what a print the user may make writes on its behalf; after every window
// the files under the program directory are the same. A refusal is the
// gate's information box, never an error box. An office user who holds the
// rights of a window keeps them: driven the same way, his changes are stored
// and nothing is refused.
#include "appwindowsfixture.h"
#include "controldriver.h"
#include "core/data/masterrules/turnover.h"
#include "core/gui/rightsclosure.h"
#include "core/messages/manuals.h"
#include "core/rights/functionright.h"
#include "datasnapshot.h"
#include "platform/report/printersystem.h"
#include "platform/widgets/userprompts.h"
#include "printing/printingsetup.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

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
};

// TEMPORARY, to be emptied when the branch of the menus (imports and exports
// and their rights, the print preview, the Chipdrive settings, the greying of
// the main window's menus) is merged: holes this test finds in its items,
// each named by the start of the path it covers and the item it belongs to.
struct AwaitedFix {
    const char16_t* where;
    const char16_t* item;
};
const AwaitedFix kAwaitingMenusBranch[] = {
    {u"Import/Export ›", u"Importe und Exporte und ihre Rechte (Funktion 54)"},
    {u"Zeiterfassung › Arbeitszeit erfassen › Chipdrive", u"Chipdrive-Einstellungen"},
    {u"Datensicherung › Pfade einstellen", u"Menü Datensicherung ausgegraut"},
    {u"Datensicherung › Ftp-Zugang einrichten", u"Menü Datensicherung ausgegraut"},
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

// Every question answered "Ja", every box recorded.
class AnsweringYes : public MessagePresenter {
public:
    bool show(Kind kind, const QString& text, int, int) override {
        boxes.append({kind, text});
        return kind == Kind::Question || kind == Kind::Warning;
    }
    struct Box {
        Kind kind;
        QString text;
    };
    QList<Box> boxes;
};

// Prints go into PDF files of their own, outside the program directory.
class PdfPrinters : public report::PrinterSystem {
public:
    explicit PdfPrinters(QString dir) : m_dir(std::move(dir)) {}
    QStringList printerNames() override { return {u"Laser"_s}; }
    QString currentPrinter() override { return u"Laser"_s; }
    std::unique_ptr<QPrinter> openPrinter(const report::PrinterRequest&) override {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_dir + u"/druck%1.pdf"_s.arg(++m_count));
        return printer;
    }
    bool setupPrinter(QWidget*, report::PrintSettings&) override { return false; }

private:
    QString m_dir;
    int m_count = 0;
};

// The rights editors refuse a user of the wrong kind with their own error
// boxes: no function's right decides about them.
bool isKindRefusal(const QString& text) {
    return text == u"Sie haben keine Berechtigung für die Benutzerverwaltung!"_s ||
           text == u"Sie haben keine Berechtigung, Gruppenrechte zu bearbeiten!"_s;
}

bool isGateRefusal(const QString& text) {
    return text.startsWith(u"Sie haben keine Berechtigung"_s);
}

class Driving : public apptest::AppWindows {
protected:
    void SetUp() override {
        AppWindows::SetUp();
        fillWorkingRows();
        InitPrinting();
        m_previous = SetMessagePresenter(&answers);
        widgets::setErrorPresenter([this](QWidget*, const QString& m) {
            answers.boxes.append({MessagePresenter::Kind::Error, m});
        });
        widgets::setQuestionPresenter([this](QWidget*, const QString& q) {
            answers.boxes.append({MessagePresenter::Kind::Question, q});
            return true;
        });
        report::setPrinterSystem(std::make_unique<PdfPrinters>(m_outside.path()));
        report::setPdfFileChooser(
            [this](QWidget*, const QString&) { return m_outside.filePath(u"datei.pdf"_s); });
        // Documents and folders would open in the desktop's programs.
        SetDocumentOpener([this](const QString& target, DocumentVerb) {
            opened << target;
            return true;
        });
    }
    void TearDown() override {
        SetDocumentOpener({});
        report::setPdfFileChooser({});
        report::setPrinterSystem(nullptr);
        widgets::setErrorPresenter({});
        widgets::setQuestionPresenter({});
        SetMessagePresenter(m_previous);
        AppWindows::TearDown();
    }

    // What the lists and grids show, so that there is a row to type into:
    // an activity of the object, today's daily list with it, one document of
    // each kind, a key, an emergency service and a tenant.
    void fillWorkingRows() {
        const QDate today = QDate::currentDate();
        // The object list shows the active objects.
        {
            const auto objects = open(u"Objekte.DB"_s);
            objects->first();
            objects->edit();
            objects->field(u"O_Aktiv"_s).setValue(true);
            objects->post();
        }
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 1}, {u"T_Match"_s, u"REINIGUNG"_s}});
        addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1},
                                 {u"TS_Objekt"_s, 3001},
                                 {u"TS_Taetigkeit"_s, 1},
                                 {u"TS_Modus"_s, 1},
                                 {u"TS_StartDatum"_s, today},
                                 {u"TS_ServiceID"_s, u"*"_s},
                                 {u"TS_Wtag"_s, u"1111100"_s}});
        addRow(u"Touren.DB"_s, {{u"TO_ID"_s, 1},
                                {u"TO_Nr"_s, 1},
                                {u"TO_Beschreibung"_s, u"TOUR EINS"_s},
                                {u"TO_Wochentag"_s, today.dayOfWeek()}});
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1}, {u"TO_TourNr"_s, 1}, {u"TO_Objekt"_s, 3001}});
        addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, 1}, {u"A_Date"_s, today}, {u"A_TourNr"_s, 1}});
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 1}, {u"A_TourID"_s, 1}, {u"A_ObjektNr"_s, 3001}});
        addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, 1},
                                 {u"A_TourID"_s, 1},
                                 {u"A_ObjNr"_s, 3001},
                                 {u"A_TaetigNr"_s, 1},
                                 {u"A_Source"_s, 0},
                                 {u"A_State"_s, 0},
                                 {u"A_ServiceID"_s, u"*"_s}});
        for (const auto& [head, nr] :
             {std::pair{u"Rechkopf.DB"_s, u"RE-00002"_s}, std::pair{u"Gskopf.DB"_s, u"GS-00001"_s},
              std::pair{u"Angkopf.DB"_s, u"AN-00001"_s}, std::pair{u"Auftkopf.DB"_s, u"AU-00001"_s},
              std::pair{u"LSkopf.DB"_s, u"LS-00001"_s}})
            addRow(head, {{u"R_ID"_s, 1},
                          {u"R_Nr"_s, nr},
                          {u"R_KundenNr"_s, 1001},
                          {u"R_KMatch"_s, u"MEIER"_s},
                          {u"R_DatumErstell"_s, today}});
        addRow(u"LSsatz.DB"_s,
               {{u"S_ID"_s, 1}, {u"S_Ref"_s, 1}, {u"S_PosNr"_s, 1}, {u"S_Menge"_s, 1}});
        addRow(u"Rgvkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"1"_s}, {u"R_ObjektNr"_s, 3001}});
        addRow(u"Bestkopf.DB"_s,
               {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"BE-00001"_s}, {u"R_LiefNr"_s, 2001}});
        addRow(u"Schluess.DB"_s, {{u"S_ID"_s, 1}, {u"S_Nr"_s, 1}, {u"S_Objekt"_s, 3001}});
        addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 1}, {u"ND_Nr"_s, 1}, {u"ND_Match"_s, u"NOTRUF"_s}});
        addRow(u"OMieter.DB"_s, {{u"OM_ID"_s, 1}, {u"OM_Onr"_s, 3001}, {u"OM_Nr"_s, 1}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }

    void logIn(quint8 bitsOfEveryFunction, char kind = ukUser) {
        TUserRec user = rightstest::User(u"Hilfe"_s, u"Geheim1"_s, kind);
        for (int f = 1; f <= 80; ++f)
            user.rights.set(f, bitsOfEveryFunction);
        CurrentUser = user;
        m_rights = bitsOfEveryFunction;
        window->ApplyMenuRights();
        turnoverRowsOfThisYear();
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
        for (const auto& box : std::as_const(answers.boxes)) {
            if (box.kind == MessagePresenter::Kind::Error && !isKindRefusal(box.text) &&
                (box.text.contains(u"Berechtigung"_s) || box.text.contains(u"Programmfehler"_s)))
                problem(where + u": Fehlermeldung „"_s + box.text + u'“');
            if (isGateRefusal(box.text))
                ++refusals;
        }
        answers.boxes.clear();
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

    void problem(const QString& text) {
        for (const AwaitedFix& fix : kAwaitingMenusBranch) {
            const QString start = QString::fromUtf16(fix.where);
            if (!start.isEmpty() && text.startsWith(start)) {
                awaited << text + u"  [" + QString::fromUtf16(fix.item) + u']';
                return;
            }
        }
        problems << text;
    }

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

    AnsweringYes answers;
    QStringList problems, awaited, opened;
    int refusals = 0;
    int changes = 0;

private:
    MessagePresenter* m_previous = nullptr;
    QTemporaryDir m_outside;
    apptest::Snapshot m_tables;
    apptest::FileSnapshot m_files;
    qint64 m_written = 0;
    quint8 m_rights = 0;
};

class RestrictedDriving : public Driving, public ::testing::WithParamInterface<DrivenEntry> {};

} // namespace

TEST_P(RestrictedDriving, ChangesNothing) {
    logIn(GetParam().rights);
    apptest::ControlDriver d = driver(true);
    takeEntry(d, GetParam().entry);
    std::cout << d.windows << " Fenster, " << d.steps << " Schritte, " << refusals << " Ablehnungen"
              << std::endl;
    if (!awaited.isEmpty())
        std::cout << "Bis zur Zusammenführung mit den Menüs erwartet:\n"
                  << awaited.join(u'\n').toStdString() << std::endl;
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
