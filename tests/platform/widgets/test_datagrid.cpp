#include "platform/errors.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/rowreader.h"
#include "support/qtwarnings.h"
#include "widgetfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using widgets::DataGrid;
using widgets::DataSource;

namespace {

constexpr int kRows = 100000;

// One table of 100,000 customers shared by the tests of the suite; names run
// backwards so the name index orders them the other way round.
class LargeGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        table::Database::Options o;
        o.syncToDisk = false;
        s_db = new std::shared_ptr<table::Database>(table::Database::open(s_dir->path(), o));
        (*s_db)->createTable(WidgetTest::customerDef());
        (*s_db)->execSql(
            QStringLiteral(
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                "INSERT INTO Kunden(Nr, Name, Ort) SELECT x, printf('Kunde %06d', %1 + 1 - x), "
                "x % 7 FROM c")
                .arg(kRows));
    }
    static void TearDownTestSuite() {
        delete s_db;
        delete s_dir;
    }

    void SetUp() override {
        kunden = std::make_unique<table::Table>(*s_db, QStringLiteral("Kunden.DB"));
        kunden->open();
        kunden->afterScroll += [this](table::Table&) { ++scrolls; };
    }

    static QTemporaryDir* s_dir;
    static std::shared_ptr<table::Database>* s_db;
    std::unique_ptr<table::Table> kunden;
    int scrolls = 0;
};

QTemporaryDir* LargeGridTest::s_dir = nullptr;
std::shared_ptr<table::Database>* LargeGridTest::s_db = nullptr;

QString cell(DataGrid& grid, int row, const QString& field) {
    for (int c = 0; c < grid.gridModel().columnCount(); ++c)
        if (grid.gridModel().fieldAt(c) == field)
            return grid.gridModel().index(row, c).data().toString();
    return QStringLiteral("<no column %1>").arg(field);
}

// Another workstation changes the customers, through a connection of its own.
void changeElsewhere(const QString& dir, const QString& sql) {
    table::Database::Options o;
    o.syncToDisk = false;
    table::Database::open(dir, o)->execSql(sql);
}

} // namespace

TEST_F(LargeGridTest, ShowsEveryRowAndReadsThemWithoutMovingTheCursor) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    grid.resize(600, 400);
    grid.show();
    EXPECT_EQ(grid.gridModel().rowCount(), kRows);
    const int before = scrolls;
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.grab();
    EXPECT_EQ(cell(grid, kRows - 1, "Nr"), QString::number(kRows));
    EXPECT_EQ(cell(grid, 50000, "Name"), QStringLiteral("Kunde 050000"));
    EXPECT_EQ(cell(grid, 0, "Name"), QStringLiteral("Kunde 100000"));
    // Reading rows for the screen neither scrolls the table nor leaves its record.
    EXPECT_EQ(scrolls, before);
    EXPECT_EQ(kunden->recNo(), 1);
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 1);
}

TEST_F(LargeGridTest, SelectionAndCursorFollowEachOther) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    grid.setCurrentIndex(grid.gridModel().index(54321, 1));
    EXPECT_EQ(kunden->recNo(), 54322);
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 54322);

    kunden->setRecNo(77777);
    EXPECT_EQ(grid.currentIndex().row(), 77776);
    EXPECT_EQ(grid.currentIndex().column(), 1)
        << "the column stays when the row follows the cursor";
    kunden->last();
    EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
    kunden->first();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(LargeGridTest, TitleClickSortsThroughTheHookAndTheRowsFollowTheIndex) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    QStringList clicked;
    QObject::connect(&grid, &DataGrid::titleClicked, [&](int, const QString& field) {
        clicked.append(field);
        // What the grid services do: the index named after the field, then first().
        kunden->setIndexName(QStringLiteral("I") + field);
        kunden->first();
    });
    grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("Name")});
    EXPECT_EQ(cell(grid, 0, "Nr"), QString::number(kRows));
    EXPECT_EQ(cell(grid, kRows - 1, "Nr"), QStringLiteral("1"));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ((*kunden)["Nr"].asInteger(), kRows);
}

TEST_F(LargeGridTest, AFilterShrinksTheGridAndClosingEmptiesIt) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    kunden->setFilter(QStringLiteral("Ort = 3"));
    kunden->setFiltered(true);
    const int expected = (kRows + 4) / 7;
    EXPECT_EQ(grid.gridModel().rowCount(), expected);
    EXPECT_EQ(cell(grid, 0, "Nr"), QStringLiteral("3"));
    EXPECT_EQ(cell(grid, 1, "Nr"), QStringLiteral("10"));
    kunden->close();
    EXPECT_EQ(grid.gridModel().rowCount(), 0);
    EXPECT_FALSE(grid.currentIndex().isValid());
}

TEST_F(WidgetTest, DetailGridShowsTheRowsOfTheMasterRecordThroughItsSetup) {
    const QStringList master{QStringLiteral("ONr")}, detail{QStringLiteral("Ort")};
    addCustomer(4, QStringLiteral("Dorn"), 2);
    kunden->setMaster(orte.get(), master, detail);
    DataSource dsOrte(*orte);
    DataSource ds(*kunden);
    ds.rows().setSetup([&](table::Table& reader) { reader.setMaster(orte.get(), master, detail); });
    DataGrid grid(ds);
    orte->first();
    ASSERT_EQ(grid.gridModel().rowCount(), 1);
    EXPECT_EQ(cell(grid, 0, "Name"), QStringLiteral("Albers"));
    orte->next();
    ASSERT_EQ(grid.gridModel().rowCount(), 2);
    EXPECT_EQ(cell(grid, 0, "Name"), QStringLiteral("Berger"));
    EXPECT_EQ(cell(grid, 1, "Name"), QStringLiteral("Dorn"));
    grid.setCurrentIndex(grid.gridModel().index(1, 0));
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 4);
}

TEST_F(WidgetTest, GridOffersTitleColoursAndColumnChoiceToItsServices) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    auto& model = grid.gridModel();
    grid.setColumns({{"Name", "Kunde", 20}, {"Ort", {}, 0}});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kunde"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ort"));
    const QColor lilac(0xD2, 0xCD, 0xE0);
    model.setTitleBrush(1, lilac);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              lilac);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
    model.setTitleBrush(1, QBrush());
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());

    kunden->setRecNo(2);
    EXPECT_TRUE(grid.selectField("ort"));
    EXPECT_EQ(grid.selectedField(), QStringLiteral("Ort"));
    EXPECT_EQ(grid.currentIndex().row(), 1) << "choosing a column keeps the row";
    EXPECT_FALSE(grid.selectField("Umsatz"));
    EXPECT_EQ(grid.selectedField(), QStringLiteral("Ort"));
}

TEST_F(WidgetTest, DisabledControlsHearNothingUntilEnabledAgain) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    int heard = 0;
    QObject::connect(&ds, &DataSource::recordChanged, [&] { ++heard; });
    {
        widgets::ControlsDisabled quiet(ds);
        {
            widgets::ControlsDisabled nested(ds);
            for (kunden->first(); !kunden->eof(); kunden->next()) {
                kunden->edit();
                (*kunden)["Anzahl"] = 5;
                kunden->post();
            }
        }
        EXPECT_TRUE(ds.controlsDisabled());
        EXPECT_EQ(heard, 0);
        kunden->setRecNo(2);
    }
    EXPECT_EQ(heard, 1) << "one update when the last guard ends";
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.gridModel().index(2, grid.gridModel().columnOf("Anzahl")).data().toString(),
              QStringLiteral("5"));
}

TEST_F(WidgetTest, GridShowsCalculatedFieldsAndOwnTextsOfEveryRow) {
    kunden->close();
    kunden->addCalculatedField(QStringLiteral("Anzeige"), table::FieldType::String, 40);
    kunden->onCalcFields += [](table::Table& t) {
        t["Anzeige"] = t["Name"].asString() + QStringLiteral(" (") + t["Ort"].asString() + ')';
    };
    (*kunden)["Aktiv"].onGetText = [](const table::Field& f) {
        return f.isNull()      ? QStringLiteral("?")
               : f.asBoolean() ? QStringLiteral("ja")
                               : QStringLiteral("nein");
    };
    kunden->open();
    DataSource ds(*kunden);
    DataGrid grid(ds);
    grid.setColumns({{"Anzeige", {}, 0}, {"Name", {}, 0}});
    EXPECT_EQ(cell(grid, 1, "Anzeige"), QStringLiteral("Berger (2)"));
    EXPECT_EQ(cell(grid, 2, "Anzeige"), QStringLiteral("Conrad (3)"));
    EXPECT_FALSE(grid.gridModel().flags(grid.gridModel().index(0, 0)) & Qt::ItemIsEditable)
        << "a calculated field is not edited";
    EXPECT_EQ(ds.rows().text(0, "Aktiv"), QStringLiteral("?")) << "the table's own display text";

    ASSERT_TRUE(grid.gridModel().setData(grid.gridModel().index(1, 1), QStringLiteral("Brandt")));
    EXPECT_EQ(cell(grid, 1, "Anzeige"), QStringLiteral("Brandt (2)"))
        << "the edited row shows its buffer";
}

TEST_F(WidgetTest, GridCheckBoxCellWritesABooleanField) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    auto& model = grid.gridModel();
    const QModelIndex aktiv = model.index(2, model.columnOf("Aktiv"));
    ASSERT_TRUE(model.flags(aktiv) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(aktiv.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_TRUE(model.setData(aktiv, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(aktiv.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    kunden->post();
    EXPECT_TRUE(storedValue(3, "Aktiv").toBool());
}

// A list's mark column takes the marks of a user who may mark though he may
// not change the records, each stored at once, also while the table is
// read-only for him; every other cell stays closed. Who may not mark is
// told why, in the marking's own words.
TEST_F(WidgetTest, AMarkColumnTakesTheMarksOfWhoMayMarkThoughHeMayNotEdit) {
    DataSource ds(*kunden);
    ds.setRightsCheck([](widgets::EditAction) { return false; });
    ds.setRightsRefusal([](widgets::EditAction) { throw DbError(QStringLiteral("ändern fehlt")); });
    bool mayMark = true;
    ds.setMarking({QStringLiteral("Aktiv"), [&mayMark] { return mayMark; },
                   [] { throw DbError(QStringLiteral("drucken fehlt")); }});
    kunden->setReadOnly(true);
    DataGrid grid(ds);
    auto& model = grid.gridModel();
    const QModelIndex aktiv = model.index(1, model.columnOf("Aktiv"));
    const QModelIndex name = model.index(1, model.columnOf("Name"));
    EXPECT_FALSE(model.flags(name) & Qt::ItemIsEditable);
    ASSERT_TRUE(model.flags(aktiv) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(model.setData(aktiv, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(storedValue(2, "Aktiv").toBool());
    EXPECT_FALSE(kunden->isEditing());
    EXPECT_TRUE(kunden->isReadOnly());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    mayMark = false;
    EXPECT_FALSE(model.flags(aktiv) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(aktiv, Qt::Unchecked, Qt::CheckStateRole));
    grid.setCurrentIndex(aktiv);
    QTest::keyClick(&grid, Qt::Key_Space);
    grid.setCurrentIndex(name);
    QTest::keyClick(&grid, Qt::Key_X);
    EXPECT_EQ(errors,
              QStringList({QStringLiteral("drucken fehlt"), QStringLiteral("ändern fehlt")}));
    EXPECT_TRUE(storedValue(2, "Aktiv").toBool());

    // A click on the check box is told as Space is, not swallowed.
    errors.clear();
    grid.resize(900, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.rect = grid.visualRect(aktiv);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid);
    ASSERT_TRUE(grid.viewport()->rect().contains(box.center()));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(errors, QStringList{QStringLiteral("drucken fehlt")});
    EXPECT_TRUE(storedValue(2, "Aktiv").toBool());
}

TEST_F(WidgetTest, AChoiceColumnShowsTextsAndWritesTheChosenValue) {
    DataSource ds(*kunden);
    DataGrid grid(ds);
    grid.setColumns({{"Name", {}, 0}, {"Ort", "Ort", 0, false, {"Köln", "Bonn"}, {1, 2}}});
    auto& model = grid.gridModel();
    EXPECT_EQ(cell(grid, 0, "Ort"), QStringLiteral("Köln"));
    EXPECT_EQ(cell(grid, 1, "Ort"), QStringLiteral("Bonn"));
    EXPECT_EQ(cell(grid, 2, "Ort"), QStringLiteral("3")) << "a value without a text shows as it is";
    const QModelIndex ort = model.index(2, 1);
    EXPECT_EQ(ort.data(Qt::EditRole).toInt(), 3) << "the list edits the stored value";

    // The drop-down list writes the value of the chosen text.
    grid.setCurrentIndex(ort);
    grid.edit(ort);
    auto* box = grid.findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    Q_EMIT box->activated(1);
    EXPECT_EQ((*kunden)["Ort"].asInteger(), 2);
    EXPECT_EQ(cell(grid, 2, "Ort"), QStringLiteral("Bonn"));
    kunden->post();
    EXPECT_EQ(storedValue(3, "Ort").toInt(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

namespace {

// A window with a search line and a customer grid whose "Ort" is chosen from
// a list; the chosen value posts the row at once and the grid reads its rows
// again while the list is still open, as a document line's kind does.
struct ChoiceWindow {
    explicit ChoiceWindow(table::Table& kunden) : source(kunden) {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        grid = new DataGrid(source, &window);
        layout->addWidget(grid);
        grid->setColumns({{"Name", {}, 0}, {"Ort", "Ort", 0, false, {"Köln", "Bonn"}, {1, 2}}});
        kunden.field("Ort").onChange += [](table::Field& f) { f.table().post(); };
        window.show();
        window.activateWindow();
    }
    // Opens the list on the row and chooses "Bonn" in it.
    void chooseBonn(int row) {
        const QModelIndex ort = grid->gridModel().index(row, 1);
        grid->setFocus();
        grid->setCurrentIndex(ort);
        grid->edit(ort);
        auto* box = grid->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->setCurrentIndex(1);
        Q_EMIT box->activated(1);
        QApplication::processEvents();
    }
    QWidget window;
    DataSource source;
    QLineEdit* other = nullptr;
    DataGrid* grid = nullptr;
};

} // namespace

// A text chosen with the mouse from the open list leaves the typing in the
// grid: Tab goes on to the next column, not to the first field of the window.
TEST_F(WidgetTest, ChoosingFromAChoiceColumnGivesTheFocusBackToTheGrid) {
    ChoiceWindow w(*kunden);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.chooseBonn(2);
    EXPECT_EQ(storedValue(3, "Ort").toInt(), 2);
    EXPECT_TRUE(w.grid->hasFocus());
    EXPECT_FALSE(w.other->hasFocus());
    EXPECT_TRUE(errors.isEmpty());
}

// The new row's choice posts it: the grid and the table stay on the new row.
TEST_F(WidgetTest, ANewRowPostedByItsChoiceStaysCurrent) {
    const QtWarningLog log;
    ChoiceWindow w(*kunden);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    kunden->last();
    w.source.insert();
    (*kunden)["Nr"] = 9;
    (*kunden)["Name"] = "Neu";
    w.chooseBonn(w.grid->gridModel().rowCount() - 1);
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 9);
    EXPECT_EQ(storedValue(9, "Ort").toInt(), 2);
    EXPECT_EQ(w.grid->currentIndex().row(), kunden->recNo() - 1);
    EXPECT_TRUE(errors.isEmpty());
    // The list went with the rows read again: it hands over nothing more.
    EXPECT_TRUE(log.warnings().filter(QStringLiteral("does not belong")).isEmpty())
        << log.warnings().join(QStringLiteral("; ")).toStdString();
}

// A record is written while a cell editor of its row holds typed text (a
// navigator's tick), and a rule of the table moves the grid to another row
// before the grid hears of the write (as a document line's rule selects the
// quantity column after each write). The text belongs to no row any more:
// it goes into no record, the table stays as written, and the keys go to the
// grid, not to the hidden editor.
TEST_F(WidgetTest, TextTypedIntoARowWrittenMeanwhileGoesIntoNoRecord) {
    DataGrid* grid = nullptr;
    kunden->afterPost += [&grid](table::Table&) {
        if (grid)
            grid->setCurrentIndex(grid->gridModel().index(0, 1));
    };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    DataSource ds(*kunden);
    grid = new DataGrid(ds, &window);
    layout->addWidget(grid);
    grid->setColumns({{"Nr", {}, 0}, {"Name", {}, 0}});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        const char* what;
        std::function<int()> start; // the record's number; its row is the current one
        QString written;
    } cases[] = {
        {"a new record",
         [&] {
             ds.insert();
             (*kunden)["Nr"] = 4;
             (*kunden)["Name"] = QStringLiteral("Neu");
             return 4;
         },
         QStringLiteral("Neu")},
        {"a record being changed",
         [&] {
             kunden->setRecNo(2);
             ds.startEdit();
             (*kunden)["Name"] = QStringLiteral("Bergmann");
             return 2;
         },
         QStringLiteral("Bergmann")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QtWarningLog log;
        const int nr = c.start();
        grid->followCursor();
        grid->setFocus();
        const QModelIndex name = grid->gridModel().index(grid->currentIndex().row(), 1);
        grid->setCurrentIndex(name);
        grid->edit(name);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("Xaver"));
        kunden->post();
        QApplication::processEvents();
        EXPECT_EQ(kunden->state(), table::TableState::Browse);
        EXPECT_EQ(storedValue(nr, "Name").toString(), c.written);
        for (int other : {1, 2, 3, 4})
            EXPECT_NE(storedValue(other, "Name").toString(), QStringLiteral("Xaver")) << other;
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(log.warnings().filter(QStringLiteral("does not belong")).isEmpty())
            << log.warnings().join(QStringLiteral("; ")).toStdString();
    }
}

TEST_F(WidgetTest, ClickingARowWhileANewRecordIsFilledLandsOnTheRowClicked) {
    kunden->setIndexName(QStringLiteral("IName"));
    kunden->first();
    DataSource ds(*kunden);
    DataGrid grid(ds);
    ds.insert();
    (*kunden)["Nr"] = 4;
    (*kunden)["Name"] = QStringLiteral("Aaron");
    ASSERT_EQ(cell(grid, 1, "Name"), QStringLiteral("Berger"));
    // The new record sorts in before the row clicked, which then moves down.
    grid.setCurrentIndex(grid.gridModel().index(1, 0));
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
    EXPECT_EQ((*kunden)["Name"].asString(), QStringLiteral("Berger"));
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(storedValue(4, QStringLiteral("Name")).toString(), QStringLiteral("Aaron"));
}

// Another workstation deleted the record behind a row the grid still shows:
// clicking it must not land on whichever record now has that row's number,
// or the next command works on a record the user never chose.
TEST_F(WidgetTest, ARowDeletedElsewhereIsNoPlaceToLandOnAndTheGridShowsWhatIsLeft) {
    kunden->setIndexName(QStringLiteral("IName"));
    kunden->first();
    DataSource ds(*kunden);
    DataGrid grid(ds);
    ASSERT_EQ(cell(grid, 1, "Name"), QStringLiteral("Berger"));
    changeElsewhere(dir.path(), QStringLiteral("DELETE FROM Kunden WHERE Nr = 2"));
    grid.setCurrentIndex(grid.gridModel().index(1, 0));
    QApplication::processEvents();
    EXPECT_EQ((*kunden)["Name"].asString(), QStringLiteral("Albers"));
    ASSERT_EQ(grid.gridModel().rowCount(), 2);
    EXPECT_EQ(cell(grid, 1, "Name"), QStringLiteral("Conrad"));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
}

// The release of a click, the second click of a double click and the next key
// can all come before the rows are read again. Whatever the grid then tells
// the list (whose handlers act on the cursor's record) must name the row the
// cursor is on, never the stale row.
TEST_F(WidgetTest, WhatFollowsAChoiceOfARowDeletedElsewhereNamesTheCursorsRow) {
    const struct {
        const char* name;
        std::function<void(DataGrid&, QPoint)> act;
    } cases[] = {
        {"click",
         [](DataGrid& g, QPoint at) { QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at); }},
        {"double click",
         [](DataGrid& g, QPoint at) { QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, at); }},
        {"Down, then Return",
         [](DataGrid& g, QPoint) {
             QTest::keyClick(&g, Qt::Key_Down);
             QTest::keyClick(&g, Qt::Key_Return);
         }},
    };
    kunden->setIndexName(QStringLiteral("IName"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kunden->refresh();
        if (storedValue(2, QStringLiteral("Name")).isNull())
            addCustomer(2, QStringLiteral("Berger"), 2);
        kunden->first();
        DataSource ds(*kunden);
        DataGrid grid(ds);
        grid.resize(400, 300);
        grid.show();
        ASSERT_EQ(cell(grid, 1, "Name"), QStringLiteral("Berger"));
        QStringList told;
        const auto tell = [&](const char* what, const QModelIndex& index) {
            const QString cursor = (*kunden)["Name"].asString();
            if (cell(grid, index.row(), "Name") != cursor)
                told << QStringLiteral("%1 on %2 with the cursor on %3")
                            .arg(QLatin1String(what), cell(grid, index.row(), "Name"), cursor);
        };
        QObject::connect(&grid, &QAbstractItemView::clicked,
                         [&](const QModelIndex& i) { tell("clicked", i); });
        QObject::connect(&grid, &QAbstractItemView::doubleClicked,
                         [&](const QModelIndex& i) { tell("double click", i); });
        QObject::connect(&grid, &QAbstractItemView::activated,
                         [&](const QModelIndex& i) { tell("activated", i); });
        changeElsewhere(dir.path(), QStringLiteral("DELETE FROM Kunden WHERE Nr = 2"));
        c.act(grid, grid.visualRect(grid.gridModel().index(1, 0)).center());
        QApplication::processEvents();
        EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ((*kunden)["Name"].asString(), QStringLiteral("Albers"));
        EXPECT_EQ(cell(grid, 1, "Name"), QStringLiteral("Conrad"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
        errors.clear();
    }
}

// Another workstation added or deleted a record before the one clicked: the
// cursor lands on the record clicked, the grid marks its row among the rows
// as they are now, and Down goes on to the next record, skipping none.
TEST_F(WidgetTest, AClickAfterRecordsChangedElsewhereKeepsTheGridOnTheCursorsRecord) {
    const struct {
        const char* name;
        const char* elsewhere;
    } cases[] = {
        {"added before", "INSERT INTO Kunden(Nr, Name, Ort) VALUES (4, 'Aaron', 1)"},
        {"deleted before", "DELETE FROM Kunden WHERE Nr = 1"},
    };
    kunden->setIndexName(QStringLiteral("IName"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kunden->refresh();
        if (storedValue(1, QStringLiteral("Name")).isNull())
            addCustomer(1, QStringLiteral("Albers"), 1);
        if (!storedValue(4, QStringLiteral("Name")).isNull())
            db->execSql(QStringLiteral("DELETE FROM Kunden WHERE Nr = 4"));
        kunden->refresh();
        kunden->first();
        DataSource ds(*kunden);
        DataGrid grid(ds);
        grid.resize(400, 300);
        grid.show();
        ASSERT_EQ(cell(grid, 1, "Name"), QStringLiteral("Berger"));
        changeElsewhere(dir.path(), QString::fromLatin1(c.elsewhere));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.gridModel().index(1, 0)).center());
        QApplication::processEvents();
        EXPECT_EQ((*kunden)["Name"].asString(), QStringLiteral("Berger"));
        EXPECT_EQ(cell(grid, grid.currentIndex().row(), "Name"), QStringLiteral("Berger"));
        QTest::keyClick(&grid, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ((*kunden)["Name"].asString(), QStringLiteral("Conrad"));
        EXPECT_EQ(cell(grid, grid.currentIndex().row(), "Name"), QStringLiteral("Conrad"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
        errors.clear();
    }
}

TEST_F(WidgetTest, ADetailOfAnEmptyMasterStartsNoRecord) {
    const QStringList master{QStringLiteral("ONr")}, detail{QStringLiteral("Ort")};
    kunden->setMaster(orte.get(), master, detail);
    DataSource ds(*kunden);
    orte->setFilter(QStringLiteral("ONr = 9"));
    orte->setFiltered(true);
    orte->first();
    ASSERT_TRUE(kunden->isEmpty());
    for (const auto& start : {std::function<void()>([&] { ds.insert(); }),
                              std::function<void()>([&] { ds.startEdit(); })}) {
        EXPECT_THROW(start(), DbError);
        EXPECT_EQ(kunden->state(), table::TableState::Browse);
    }
    orte->setFiltered(false);
    orte->first();
    ds.insert();
    EXPECT_EQ((*kunden)["Ort"].asInteger(), 1) << "linked to the master's record";
    kunden->cancel();
}
