// The windows with a master and detail rows, driven as a user drives them:
// a row being added or changed in a detail grid, then the master deleted
// (every question "Ja"), another master chosen, the window closed, or the
// master deleted at another workstation first. Afterwards no table holds a
// row naming a master that does not exist, the window closes and no box
// comes twice. A new master given a number with rows left under it shows
// none and stores none.
#include "core/files/programdirs.h"
#include "core/settings/programsettings.h"
#include "core/singleinstance.h"
#include "drivingfixture.h"
#include "platform/table/rowowners.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "support/programloop.h"

#include <QToolButton>
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using apptest::Reveal;
using apptest::WithModal;

// How the window is reached: a window of the main window's menu (one that
// stays open beside it, or a modal one), or a document editor opened by the
// "Editor" button of such a modal list.
enum class Reach { Window, Modal, Editor };

struct MasterDetail {
    const char* name;      // test name part
    const char16_t* entry; // the main window's menu entry
    Reach reach;
    const char16_t* masterGrid; // the list of masters (none in an editor)
    const char16_t* grid;       // the detail grid
    // What the user types into a new row, and into the stored one.
    const char16_t* newField;
    int newValue;
    const char16_t* editField;
    int editValue;
};

const MasterDetail kWindows[] = {
    {"ObjekteTaetigkeit", u"TF_Objekt", Reach::Window, u"GridObjekt", u"GridOTaetig",
     u"TS_Taetigkeit", 1, u"TS_Modus", 3},
    {"ObjekteNotdienst", u"TF_Objekt", Reach::Window, u"GridObjekt", u"GridNotdienst", u"OND_NdNr",
     2, u"OND_NdNr", 2},
    {"ObjekteMieter", u"TF_Objekt", Reach::Window, u"GridObjekt", u"GridMieter", u"OM_Nr", 7,
     u"OM_Nr", 8},
    {"TourenObjekte", u"TF_Tour", Reach::Window, u"GridTour", u"GridObjekte", u"TO_Objekt", 3002,
     u"TO_Objekt", 3002},
    {"TourenPersonal", u"TF_Tour", Reach::Window, u"GridTour", u"GridPersonal", u"TP_Pnr", 1,
     u"TP_Pnr", 2},
    {"OffenePostenZahlung", u"ShowOpostenForm", Reach::Modal, u"Grid", u"GridZahlung", u"OZ_Betrag",
     5, u"OZ_Betrag", 6},
    {"Rechnung", u"ShowRechnungForm", Reach::Editor, nullptr, u"GridRech", u"S_Menge", 7,
     u"S_Menge", 8},
    {"Angebot", u"ShowAngebotForm", Reach::Editor, nullptr, u"GridAng", u"S_Menge", 7, u"S_Menge",
     8},
    {"Rechnungsvorlage", u"ShowRgvListForm", Reach::Editor, nullptr, u"GridRgv", u"S_Menge", 7,
     u"S_Menge", 8},
    {"Bestellung", u"ShowBestellungForm", Reach::Editor, nullptr, u"GridBest", u"S_Menge", 7,
     u"S_Menge", 8},
};

enum class Pending { NewRow, Edit };
enum class Move { DeleteMaster, OtherMaster, Close, DeletedElsewhere };

struct Case {
    MasterDetail window;
    Pending pending;
    Move move;
};

// "ObjekteTaetigkeit_NeueZeile_" + what was done.
std::string pendingCaseName(const MasterDetail& w, Pending pending, const char* done) {
    return std::string(w.name) + (pending == Pending::NewRow ? "_NeueZeile_" : "_Aenderung_") +
           done;
}

std::string caseName(const Case& c) {
    static const char* const moves[] = {"GeloeschtDannSchliessen", "AndererDatensatz", "Schliessen",
                                        "AnderswoGeloescht"};
    return pendingCaseName(c.window, c.pending, moves[int(c.move)]);
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << caseName(c);
}

// An editor shows one document: it has no list to choose another or delete
// it from; its document can be deleted at another workstation.
std::vector<Case> cases() {
    std::vector<Case> all;
    for (const MasterDetail& w : kWindows)
        for (const Pending p : {Pending::NewRow, Pending::Edit})
            for (const Move m :
                 {Move::DeleteMaster, Move::OtherMaster, Move::Close, Move::DeletedElsewhere})
                if (w.reach != Reach::Editor || m == Move::Close || m == Move::DeletedElsewhere)
                    all.push_back({w, p, m});
    return all;
}

std::shared_ptr<table::Database> lumo() {
    return table::aliases::database(u"LumoDB"_s);
}

// The rows of every table that name a master record no table holds, by owner.
QStringList RowsWithoutMaster() {
    const auto db = lumo();
    QStringList found;
    for (const table::RowOwner& owner : table::rowOwners()) {
        if (!db->exists(owner.detail) || !db->exists(owner.master))
            continue;
        const QString detail = table::quoted(table::physicalName(owner.detail));
        const QString field = table::quoted(owner.detailField);
        const qint64 count =
            db->selectValue(
                  u"SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND %2 <> 0 AND %2 <> '' AND NOT "
                  u"EXISTS (SELECT 1 FROM %3 m WHERE m.%4 = %1.%2)"_s.arg(
                      detail, field, table::quoted(table::physicalName(owner.master)),
                      table::quoted(owner.masterField)))
                .toLongLong();
        if (count > 0)
            found << u"%1.%2 -> %3.%4: %5"_s
                         .arg(owner.detail, owner.detailField, owner.master, owner.masterField)
                         .arg(count);
    }
    return found;
}

// A click into the grid's row, as the mouse gives it: the grid takes the
// focus and the row becomes current.
void ClickRow(widgets::DataGrid& grid, int row) {
    Reveal(grid);
    grid.window()->activateWindow();
    grid.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    const QModelIndex cell = grid.model()->index(row, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    QApplication::processEvents();
}

class MasterDetailDriving : public apptest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // A second master of each list, a stored row under the first in each
        // detail grid, and what those rows name.
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 2},
                                 {u"O_Nr"_s, 3002},
                                 {u"O_Match"_s, u"RINGSTRASSE"_s},
                                 {u"O_Aktiv"_s, true}});
        addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 2}, {u"ND_Nr"_s, 2}, {u"ND_Match"_s, u"HEIZUNG"_s}});
        addRow(u"ObjektND.db"_s, {{u"OND_ID"_s, 1}, {u"OND_ObjNr"_s, 3001}, {u"OND_NdNr"_s, 1}});
        addRow(u"Touren.DB"_s, {{u"TO_ID"_s, 2},
                                {u"TO_Nr"_s, 2},
                                {u"TO_Beschreibung"_s, u"TOUR ZWEI"_s},
                                {u"TO_Wochentag"_s, 1}});
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 2}, {u"P_Nr"_s, 2}, {u"P_Match"_s, u"LEHMANN"_s}});
        addRow(u"TourPers.DB"_s, {{u"TP_ID"_s, 1}, {u"TP_TourNr"_s, 1}, {u"TP_Pnr"_s, 1}});
        addRow(u"OpKopf.DB"_s,
               {{u"R_ID"_s, 2}, {u"R_Nr"_s, u"RE-00009"_s}, {u"R_KundenNr"_s, 1001}});
        addRow(u"OPZahl.db"_s, {{u"OZ_ID"_s, 1},
                                {u"OZ_RgNo"_s, u"RE-00001"_s},
                                {u"OZ_Datum"_s, QDate::currentDate()},
                                {u"OZ_Betrag"_s, 1.0}});
        for (const QString& lines :
             {u"RechSatz.DB"_s, u"AngSatz.DB"_s, u"RgvSatz.DB"_s, u"BestSatz.DB"_s})
            addRow(lines, {{u"S_ID"_s, 1}, {u"S_Ref"_s, 1}, {u"S_PosNr"_s, 1}, {u"S_Menge"_s, 1}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
        ASSERT_EQ(RowsWithoutMaster(), QStringList()) << "the rows start with their masters";
    }

    QAction* menuEntry(const QString& id) const {
        for (QMenu* m : window->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->objectName() == id)
                    return a;
        return nullptr;
    }

    // Opens the window of `w` as the user does and hands it to `inside`;
    // returns once the window is closed again.
    void inWindow(const MasterDetail& w, const std::function<void(QWidget&)>& inside) {
        QAction* action = menuEntry(QString::fromUtf16(w.entry));
        ASSERT_NE(action, nullptr);
        switch (w.reach) {
        case Reach::Window: {
            const QList<QWidget*> shown =
                openClosingModals([&] { action->trigger(); }, [](QWidget&) {});
            ASSERT_EQ(shown.size(), 1);
            QWidget& form = *shown.first();
            inside(form);
            if (form.isVisible()) {
                problems << form.windowTitle() + u": schließt nicht"_s;
                form.hide();
            }
            break;
        }
        case Reach::Modal:
            WithModal([&] { action->trigger(); }, inside, problems);
            break;
        case Reach::Editor:
            WithModal([&] { action->trigger(); },
                      [&](QWidget& list) {
                          QAbstractButton* editor = nullptr;
                          for (QAbstractButton* b : list.findChildren<QAbstractButton*>())
                              if (b->isVisible() && b->text() == u"&Editor"_s)
                                  editor = b;
                          ASSERT_NE(editor, nullptr);
                          WithModal([&] { editor->click(); }, inside, problems);
                          list.close();
                      },
                      problems);
            break;
        }
    }

    static widgets::DataGrid& grid(QWidget& form, const char16_t* name) {
        auto* g = form.findChild<widgets::DataGrid*>(QString::fromUtf16(name));
        if (!g)
            throw std::runtime_error("no grid");
        return *g;
    }

    // The user starts a row in the grid, or changes its first stored one,
    // and types the value; nothing is stored yet.
    static void startRow(widgets::DataGrid& g, Pending pending, const QString& field, int value) {
        ClickRow(g, 0);
        widgets::DataSource& source = g.source();
        if (pending == Pending::NewRow) {
            source.insert();
        } else {
            source.table().first();
            source.startEdit();
        }
        source.table().field(field).setValue(value);
        source.notifyRecordChanged();
        QApplication::processEvents();
    }

    // The master record as another workstation deletes it: with its rows.
    static void deleteElsewhere(table::Table& master) {
        const auto db = lumo();
        const QString physical = table::physicalName(master.tableName());
        for (const table::RowOwner& owner : table::rowOwners())
            if (table::physicalName(owner.master).compare(physical, Qt::CaseInsensitive) == 0 &&
                db->exists(owner.detail)) {
                const QVariant value = master.field(owner.masterField).value();
                db->execSql(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(
                                table::quoted(table::physicalName(owner.detail)),
                                table::quoted(owner.detailField)),
                            {value});
            }
        const QString key = master.definition().fields.first().name;
        db->execSql(
            u"DELETE FROM %1 WHERE %2 = ?"_s.arg(table::quoted(physical), table::quoted(key)),
            {master.field(key).value()});
    }

    // Counts the rows of `detail` under the master's current record that hold `value`.
    static std::function<qint64()> rowsHolding(table::Table& detail, table::Table& master,
                                               const QString& field, int value) {
        for (const table::RowOwner& owner : table::rowOwners())
            if (table::physicalName(owner.detail)
                        .compare(table::physicalName(detail.tableName()), Qt::CaseInsensitive) ==
                    0 &&
                table::physicalName(owner.master)
                        .compare(table::physicalName(master.tableName()), Qt::CaseInsensitive) ==
                    0) {
                const QVariant masterValue = master.field(owner.masterField).value();
                const QString sql = u"SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?"_s.arg(
                    table::quoted(table::physicalName(owner.detail)),
                    table::quoted(owner.detailField), table::quoted(field));
                return [sql, masterValue, value] {
                    return lumo()->selectValue(sql, {masterValue, value}).toLongLong();
                };
            }
        ADD_FAILURE() << "no owner of " << detail.tableName().toStdString();
        return {};
    }

    QList<QString> errorBoxes() const {
        QList<QString> errors;
        for (const auto& box : answers.boxes)
            if (box.kind == MessagePresenter::Kind::Error)
                errors << box.text;
        return errors;
    }

    QStringList problems;
};

// What the user types into the window's detail grid: into a new row or
// into the stored one.
QString typedField(const MasterDetail& w, Pending pending) {
    return QString::fromUtf16(pending == Pending::NewRow ? w.newField : w.editField);
}

int typedValue(const MasterDetail& w, Pending pending) {
    return pending == Pending::NewRow ? w.newValue : w.editValue;
}

class EveryMove : public MasterDetailDriving, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryMove, LeavesNoRowWithoutMasterAndTheWindowCloses) {
    const Case& c = GetParam();
    const MasterDetail& w = c.window;
    const QString field = typedField(w, c.pending);
    const int value = typedValue(w, c.pending);
    // The rows of the first master holding what was typed, once the move is made.
    std::function<qint64()> typedRows;
    qint64 storedBefore = 0;
    std::function<qint64()> masterLeft; // the first master's record, 1 while it is stored
    QString masterFile;
    inWindow(w, [&](QWidget& form) {
        widgets::DataGrid& details = grid(form, w.grid);
        table::Table& detail = details.source().table();
        ASSERT_NE(detail.master(), nullptr);
        table::Table& master = *detail.master();
        startRow(details, c.pending, field, value);
        ASSERT_TRUE(detail.isEditing());
        typedRows = rowsHolding(detail, master, field, value);
        ASSERT_TRUE(typedRows);
        storedBefore = typedRows();
        const QString key = master.definition().fields.first().name;
        masterFile = table::physicalName(master.tableName());
        masterLeft =
            [sql = u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(
                 table::quoted(table::physicalName(master.tableName())), table::quoted(key)),
             value = master.field(key).value()] {
                return lumo()->selectValue(sql, {value}).toLongLong();
            };
        switch (c.move) {
        case Move::DeleteMaster: {
            widgets::DataGrid& masters = grid(form, w.masterGrid);
            ClickRow(masters, masters.currentIndex().isValid() ? masters.currentIndex().row() : 0);
            auto* navigator = form.findChild<widgets::DbNavigator*>();
            ASSERT_NE(navigator, nullptr);
            ASSERT_EQ(&navigator->dataSource().table(), &master);
            navigator->button(widgets::DbNavigator::Delete)->click();
            QApplication::processEvents();
            break;
        }
        case Move::OtherMaster: {
            widgets::DataGrid& masters = grid(form, w.masterGrid);
            ClickRow(masters, masters.currentIndex().row() == 0 ? 1 : 0);
            break;
        }
        case Move::Close:
            break;
        case Move::DeletedElsewhere:
            deleteElsewhere(master);
            if (w.masterGrid) {
                widgets::DataGrid& masters = grid(form, w.masterGrid);
                ClickRow(masters, masters.currentIndex().row() == 0 ? 1 : 0);
            }
            break;
        }
        form.close();
        QApplication::processEvents();
    });
    const QList<QString> errors = errorBoxes();
    if (c.move == Move::DeletedElsewhere) {
        // The row refused for its master, or the record it changes (or the
        // master the window changed with it) named as deleted: once.
        ASSERT_EQ(errors.size(), 1) << QStringList(errors).join(u'\n').toStdString();
        const QString& text = errors.first();
        const bool refused = text.startsWith(
            u"Der Eintrag wurde nicht gespeichert: Der Datensatz, zu dem er gehört ("_s);
        EXPECT_TRUE(refused ||
                    text.contains(u"Der Datensatz wurde von einem anderen Benutzer gelöscht."_s))
            << text.toStdString();
        // The master as the user knows it, not by its file.
        if (refused) {
            EXPECT_FALSE(text.contains(masterFile, Qt::CaseInsensitive)) << text.toStdString();
        }
    } else {
        EXPECT_TRUE(errors.isEmpty()) << QStringList(errors).join(u'\n').toStdString();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(RowsWithoutMaster(), QStringList());
    // Where the master stays, what was typed went with it.
    ASSERT_TRUE(typedRows);
    const bool kept = c.move == Move::OtherMaster || c.move == Move::Close;
    EXPECT_EQ(masterLeft(), kept ? 1 : 0);
    EXPECT_EQ(typedRows(), kept ? storedBefore + 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(MasterDetailWindows, EveryMove, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return caseName(info.param); });

// Another workstation deletes the master while this one holds a row or an
// edit under it; then this workstation ends the program, by "Programm
// beenden" or the main window's close box, or closes only the window. The
// row's one message comes, nothing is stored, the window goes at the first
// request and the program's end ends the event loop with no window left,
// after which the lock and the session are released and the next start finds
// them free.
enum class End { Menu, CloseBox, WindowOnly };

struct EndCase {
    MasterDetail window;
    Pending pending;
    End end;
};

std::string endCaseName(const EndCase& c) {
    static const char* const ends[] = {"ProgrammBeenden", "Schliessfeld", "NurFenster"};
    return pendingCaseName(c.window, c.pending, ends[int(c.end)]);
}

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << endCaseName(c);
}

std::vector<EndCase> endCases() {
    std::vector<EndCase> all;
    for (const MasterDetail& w : kWindows)
        if (std::string(w.name) == "ObjekteTaetigkeit" || std::string(w.name) == "TourenPersonal")
            for (const Pending p : {Pending::NewRow, Pending::Edit})
                for (const End e : {End::Menu, End::CloseBox, End::WindowOnly})
                    all.push_back({w, p, e});
    return all;
}

class ProgramEnd : public MasterDetailDriving, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnd, EndsAfterTheOneMessageWithNoWindowLeft) {
    const EndCase& c = GetParam();
    const MasterDetail& w = c.window;
    const QString field = typedField(w, c.pending);
    const int value = typedValue(w, c.pending);
    std::optional<SingleInstanceLock> lock(std::in_place, ProgramDir, VersionText);
    ASSERT_TRUE(lock->tryAcquire());
    QAction* action = menuEntry(QString::fromUtf16(w.entry));
    ASSERT_NE(action, nullptr);
    const QList<QWidget*> shown = openClosingModals([&] { action->trigger(); }, [](QWidget&) {});
    ASSERT_EQ(shown.size(), 1);
    QWidget& form = *shown.first();
    widgets::DataGrid& details = grid(form, w.grid);
    table::Table& detail = details.source().table();
    ASSERT_NE(detail.master(), nullptr);
    table::Table& master = *detail.master();
    startRow(details, c.pending, field, value);
    ASSERT_TRUE(detail.isEditing());
    const std::function<qint64()> typedRows = rowsHolding(detail, master, field, value);
    ASSERT_TRUE(typedRows);
    deleteElsewhere(master);

    if (c.end == End::WindowOnly) {
        // The window's close box, once.
        form.close();
        QApplication::processEvents();
        EXPECT_FALSE(form.isVisible()) << "the close was swallowed";
        EXPECT_TRUE(window->isVisible());
    } else {
        EXPECT_TRUE(testsupport::ProgramLoopEnds([&] {
            endProgram(c.end == End::Menu ? apptest::ProgramEndWay::Menu
                                          : apptest::ProgramEndWay::CloseBox);
        })) << "the event loop kept running";
        EXPECT_TRUE(shownWindows().isEmpty()) << "a window outlived the program's end";
    }
    const QList<QString> errors = errorBoxes();
    ASSERT_EQ(errors.size(), 1) << QStringList(errors).join(u'\n').toStdString();
    EXPECT_TRUE(errors.first().startsWith(
                    u"Der Eintrag wurde nicht gespeichert: Der Datensatz, zu dem er gehört ("_s) ||
                errors.first() == u"Der Datensatz wurde von einem anderen Benutzer gelöscht."_s)
        << errors.first().toStdString();
    EXPECT_EQ(typedRows(), 0);
    EXPECT_EQ(RowsWithoutMaster(), QStringList());
    if (c.end == End::WindowOnly)
        return;

    expectReleasedForTheNextStart(lock);
}

INSTANTIATE_TEST_SUITE_P(MasterDetailWindows, ProgramEnd, ::testing::ValuesIn(endCases()),
                         [](const auto& info) { return endCaseName(info.param); });

// A master list whose new record is given a number under which rows of its
// detail grids were left (by earlier versions, or a fault): the rows are
// laid in by SQL before the window opens.
struct LeftOver {
    const char* name;
    const char16_t* entry;
    const char16_t* masterGrid;
    const char16_t* numberField;
    int number;
    QList<std::pair<const char16_t*, const char16_t*>> grids; // grid, its field naming the master
    QList<std::pair<QString, QList<std::pair<QString, QVariant>>>> rows;
};

void PrintTo(const LeftOver& l, std::ostream* out) {
    *out << l.name;
}

const LeftOver kLeftOvers[] = {
    {"Objekte",
     u"TF_Objekt",
     u"GridObjekt",
     u"O_Nr",
     4711,
     {{u"GridOTaetig", u"TS_Objekt"}, {u"GridNotdienst", u"OND_ObjNr"}, {u"GridMieter", u"OM_Onr"}},
     {{u"ObjTaet.db"_s,
       {{u"TS_ID"_s, 90}, {u"TS_Objekt"_s, 4711}, {u"TS_Taetigkeit"_s, 1}, {u"TS_Modus"_s, 3}}},
      {u"ObjektND.db"_s, {{u"OND_ID"_s, 90}, {u"OND_ObjNr"_s, 4711}, {u"OND_NdNr"_s, 1}}},
      {u"OMieter.DB"_s, {{u"OM_ID"_s, 90}, {u"OM_Onr"_s, 4711}, {u"OM_Nr"_s, 1}}}}},
    {"Touren",
     u"TF_Tour",
     u"GridTour",
     u"TO_Nr",
     47,
     {{u"GridObjekte", u"TO_TourNr"}, {u"GridPersonal", u"TP_TourNr"}},
     {{u"TourObj.db"_s, {{u"T_TourID"_s, 90}, {u"TO_TourNr"_s, 47}, {u"TO_Objekt"_s, 3001}}},
      {u"TourPers.DB"_s, {{u"TP_ID"_s, 90}, {u"TP_TourNr"_s, 47}, {u"TP_Pnr"_s, 1}}}}},
};

class NewMaster : public MasterDetailDriving, public ::testing::WithParamInterface<LeftOver> {};

TEST_P(NewMaster, TakesNoRowLeftUnderItsNumber) {
    const LeftOver& l = GetParam();
    for (const auto& [file, values] : l.rows)
        addRow(file, values);
    for (table::Table* t : dm->tables())
        if (t->isOpen())
            t->refresh();
    const QString savedLog = LogFileName;
    LogFileName = ProgramDir + u"Syslog.txt"_s;
    const auto restoreLog = qScopeGuard([&] { LogFileName = savedLog; });
    const MasterDetail window{l.name,  l.entry, Reach::Window, l.masterGrid, nullptr, nullptr, 0,
                              nullptr, 0};
    inWindow(window, [&](QWidget& form) {
        widgets::DataGrid& masters = grid(form, l.masterGrid);
        ClickRow(masters, 0);
        auto* navigator = form.findChild<widgets::DbNavigator*>();
        ASSERT_NE(navigator, nullptr);
        table::Table& master = masters.source().table();
        ASSERT_EQ(&navigator->dataSource().table(), &master);
        navigator->button(widgets::DbNavigator::Insert)->click();
        ASSERT_EQ(master.state(), table::TableState::Insert);
        master.field(QString::fromUtf16(l.numberField)).setValue(l.number);
        QApplication::processEvents();
        for (const auto& [name, field] : l.grids) {
            widgets::DataGrid& details = grid(form, name);
            Reveal(details);
            EXPECT_EQ(details.model()->rowCount(), 0)
                << "before the post: " << QString::fromUtf16(name).toStdString();
        }
        navigator->button(widgets::DbNavigator::Post)->click();
        ASSERT_FALSE(master.isEditing());
        ASSERT_EQ(master.field(QString::fromUtf16(l.numberField)).asIntegerOr(0), l.number);
        for (const auto& [name, field] : l.grids) {
            widgets::DataGrid& details = grid(form, name);
            Reveal(details);
            EXPECT_EQ(details.model()->rowCount(), 0) << QString::fromUtf16(name).toStdString();
            const QString file = details.source().table().tableName();
            EXPECT_EQ(lumo()
                          ->selectValue(u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(
                                            table::quoted(table::physicalName(file)),
                                            table::quoted(QString::fromUtf16(field))),
                                        {l.number})
                          .toLongLong(),
                      0)
                << file.toStdString();
        }
        form.close();
        QApplication::processEvents();
    });
    EXPECT_TRUE(errorBoxes().isEmpty()) << QStringList(errorBoxes()).join(u'\n').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The log names what the new record did not take over.
    QFile log(LogFileName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is written in the Windows code page of earlier versions.
    const QString logged = QString::fromLatin1(log.readAll());
    EXPECT_EQ(logged.count(u"Neuer Datensatz übernimmt keine alten Einträge"_s), l.grids.size())
        << logged.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MasterLists, NewMaster, ::testing::ValuesIn(kLeftOvers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
