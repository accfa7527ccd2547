// Index repair and packing of a client database: exactly the defined indexes,
// the whole database for this workstation alone, and the open tables of the
// data module closed and reopened around the work.
#include "core/framefixture.h"
#include "dbstructure/databasebuilder.h"
#include "dbstructure/reorganisation.h"
#include "dbstructure/tableschemas.h"
#include "dbstructure/upgradefixture.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using dbstructure::DbReorganisation;
using dbstructure::TableSchemas;

namespace {

using upgradetest::openDb;

// Fixture: each test gets a fresh database in a temporary directory, with every client table
// created. A recording message presenter is installed so that tests can check that no message box
// was raised.
class ReorganisationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = openDb(dir.filePath(QStringLiteral("data")));
        dbstructure::CreateDatabaseTables(*db, dbstructure::Database::Client);
        // The previous presenter is kept so that TearDown can put it back; otherwise later tests
        // would report into this fixture's presenter after it is destroyed.
        previousPresenter = SetMessagePresenter(&presenter);
    }
    void TearDown() override { SetMessagePresenter(previousPresenter); }

    // The indexes the engine really holds for a table.
    QSet<QString> engineIndexes(const QString& name) {
        // Reads sqlite_master rather than the stored table definition, so the test sees what the
        // engine holds. The clause `sql IS NOT NULL` leaves out the automatic indexes SQLite makes
        // for constraints itself, which have no SQL text.
        auto s = db->connection().prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
            "AND sql IS NOT NULL"));
        // The engine knows the table only by its physical name, and COLLATE NOCASE lets that name
        // match whatever case the engine stored.
        s->bind(1, table::physicalName(db->tableDef(name).name));
        QSet<QString> names;
        while (s->step())
            names.insert(s->value(0).toString().toLower());
        return names;
    }
    QSet<QString> definedIndexes(const QString& name) {
        QSet<QString> names;
        const auto& def = TableSchemas::builtIn().get(name).def;
        for (const auto& idx : def.indexes)
            names.insert((table::physicalName(def.name) + u'_' + idx.name).toLower());
        return names;
    }
    // A table whose indexes went astray: one defined index lost, a foreign one added.
    void damageIndexes(const QString& name) {
        const auto& def = TableSchemas::builtIn().get(name).def;
        // mid(1) loses the first defined index, and I_Fremd on the first field is in no
        // definition. The set therefore differs from the definition even for a table with no
        // indexes of its own.
        QList<table::IndexDef> damaged = def.indexes.mid(1);
        damaged.append({QStringLiteral("I_Fremd"), {def.fields.first().name}, true, false, false});
        db->rebuildIndexes(name, damaged);
        // Guards the premise: if damage left the indexes as defined, a repair test would pass
        // without proving anything.
        ASSERT_NE(engineIndexes(name), definedIndexes(name));
    }

    QTemporaryDir dir;
    std::shared_ptr<table::Database> db;
    frametest::RecordingPresenter presenter;
    MessagePresenter* previousPresenter = nullptr;
    // Collects every status text the reorganisation reports, through the callback given in
    // reorganisation().
    QStringList statusLines;
    DbReorganisation reorganisation() {
        // The lambda captures this, so the returned object must not outlive the fixture.
        return DbReorganisation(db, [this](const QString& s) { statusLines.append(s); });
    }
};

// Walks every entry of the repair menu. All tables of an entry are damaged before the entry is
// repaired as a whole.
TEST_F(ReorganisationTest, RepairLeavesExactlyTheDefinedIndexesOfEveryMenuTable) {
    auto reorg = reorganisation();
    for (const auto& entry : dbstructure::IndexRepairEntries()) {
        SCOPED_TRACE(entry.caption.toStdString());
        for (const QString& name : entry.tables)
            damageIndexes(name);
        // Cleared per entry so that the status check only sees lines from this entry's repair.
        statusLines.clear();
        reorg.RepairIndexes(entry.tables);
        for (const QString& name : entry.tables) {
            EXPECT_EQ(engineIndexes(name), definedIndexes(name)) << name.toStdString();
            QStringList stored, defined;
            for (const auto& idx : db->tableDef(name).indexes)
                stored << idx.name;
            for (const auto& idx : TableSchemas::builtIn().get(name).def.indexes)
                defined << idx.name;
            // Comparing lists rather than sets also checks that the stored definition keeps the
            // defined index order.
            EXPECT_EQ(stored, defined) << name.toStdString();
            EXPECT_TRUE(
                statusLines.contains(QStringLiteral("Datenbank %1 reindiziert!").arg(name)));
        }
    }
    // Checked once after all entries: a successful repair reports only through status lines, never
    // through a box.
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(ReorganisationTest, RepairedIndexesStillEnforceUniqueness) {
    auto reorg = reorganisation();
    const auto& def = TableSchemas::builtIn().get(QStringLiteral("Rechkopf.DB")).def;
    const auto unique = std::find_if(def.indexes.cbegin(), def.indexes.cend(),
                                     [](const auto& i) { return i.unique; });
    // The test needs a unique index on Rechkopf.DB; without one there is nothing to enforce.
    ASSERT_NE(unique, def.indexes.cend());
    // An empty index list strips every index, so whatever enforces uniqueness afterwards comes
    // from RebuildTableIndexes.
    db->rebuildIndexes(QStringLiteral("Rechkopf.DB"), {});
    ASSERT_TRUE(reorg.RebuildTableIndexes(QStringLiteral("Rechkopf.DB")));

    table::Table t(db, QStringLiteral("Rechkopf.DB"));
    t.open();
    // Two rows with different values in the first field (1 and 2) but the same "R-1" in the unique
    // index's first field. Only row 1 is posted here; row 2 is posted at the EXPECT_THROW, where
    // the rebuilt index must reject it.
    for (int id : {1, 2}) {
        t.append();
        t[def.fields.first().name] = id;
        t[unique->fields.first()] = QStringLiteral("R-1");
        if (id == 1)
            t.post();
    }
    EXPECT_THROW(t.post(), table::TableError);
}

TEST_F(ReorganisationTest, AnEntryEndsAtTheFirstTableThatFails) {
    auto reorg = reorganisation();
    const QStringList tables = {QStringLiteral("TglTour.DB"), QStringLiteral("TglObj.DB"),
                                QStringLiteral("TglTaet.DB"), QStringLiteral("TglFterm.DB")};
    // The first and third tables are damaged and the second is dropped, so the repair fails on the
    // second table.
    damageIndexes(tables[0]);
    damageIndexes(tables[2]);
    // A snapshot of the third table proves that nothing after the failing table was touched.
    const QSet<QString> damagedThird = engineIndexes(tables[2]);
    db->dropTable(tables[1]);

    EXPECT_THROW(reorg.RepairIndexes(tables), DbError);

    // The first table was repaired before the failure and stays repaired.
    EXPECT_EQ(engineIndexes(tables[0]), definedIndexes(tables[0]));
    EXPECT_EQ(engineIndexes(tables[2]), damagedThird);
    EXPECT_EQ(statusLines.last(), QStringLiteral("Datenbank TglObj.DB nicht reindiziert!"));
}

// Both tools need the whole database: while another workstation is connected
// nothing is changed; alone they work.
TEST_F(ReorganisationTest, RefusedWhileAnotherSessionIsConnectedAndWorkWhenAlone) {
    // Both sessions register in the same directory, so each sees the other. The own session is
    // attached to db; the other one counts as connected for as long as it lives.
    const QString registry = dir.filePath(QStringLiteral("netdir"));
    QDir().mkpath(registry);
    auto own = std::make_shared<table::Session>(registry, QStringLiteral("Chef"));
    db->setSession(own);
    auto other = std::make_unique<table::Session>(registry, QStringLiteral("Kollege"));
    auto reorg = reorganisation();
    const QString name = QStringLiteral("Kunden.DB");

    const struct {
        const char* tool;
        std::function<void()> run;
        QString refusal;
    } tools[] = {
        {"repair", [&] { reorg.RebuildTableIndexes(name); },
         QStringLiteral("Die Tabelle Kunden.DB wird von einem anderen Benutzer verwendet.")},
        {"pack", [&] { reorg.PackParadoxTable(name); },
         QStringLiteral("Sie benötigen zum Verdichten\rexklusiven Zugriff auf die Tabelle")},
    };
    damageIndexes(name);
    const QSet<QString> damaged = engineIndexes(name);
    // Each tool must throw TableError with kind TableInUse and its exact refusal text. ADD_FAILURE
    // marks a tool that ran instead of refusing.
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.tool);
        try {
            tool.run();
            ADD_FAILURE() << "not refused";
        } catch (const table::TableError& e) {
            EXPECT_EQ(e.kind(), table::TableError::TableInUse);
            EXPECT_EQ(e.message(), tool.refusal);
        }
        // Checked after each tool: a refused tool left the damaged indexes exactly as they were.
        EXPECT_EQ(engineIndexes(name), damaged);
    }
    // After both refusals the last status line is still the repair's failure line.
    EXPECT_EQ(statusLines.last(), QStringLiteral("Datenbank Kunden.DB nicht reindiziert!"));

    // Destroying the other session leaves the own session alone in the registry, so both tools
    // must now run.
    other.reset();
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.tool);
        EXPECT_NO_THROW(tool.run());
    }
    EXPECT_EQ(engineIndexes(name), definedIndexes(name));
    // Packing ran last, so its line ends the status list; the indexes are as defined because the
    // repair ran first.
    EXPECT_EQ(statusLines.last(), QStringLiteral("Datenbank Kunden.DB wurde verdichtet!"));
    db->setSession(nullptr);
}

TEST_F(ReorganisationTest, PackingGivesBackTheSpaceOfDeletedRowsAndKeepsTheOthers) {
    auto reorg = reorganisation();
    // Packing first makes the baseline the size of an already compact file, so later growth
    // measures only the added and deleted rows.
    reorg.PackParadoxTable(QStringLiteral("Zahlart.DB"));
    const qint64 baseline = QFileInfo(db->fileName()).size();
    {
        // One transaction keeps the 4000 inserts to a single commit.
        table::Transaction tx(*db);
        table::Table t(db, QStringLiteral("Zahlart.DB"));
        t.open();
        for (int id = 100; id < 4100; ++id) {
            t.append();
            t[QStringLiteral("ZA_ID")] = id;
            t[QStringLiteral("ZA_Text")] = QStringLiteral("Zahlungsart %1 Text").arg(id);
            t.post();
        }
        tx.commit();
    }
    // The rows are deleted with plain SQL, outside the table layer. The assertion below shows the
    // file kept the grown size.
    db->execSql(QStringLiteral("DELETE FROM \"Zahlart\" WHERE \"ZA_ID\" >= 100"));
    const qint64 before = QFileInfo(db->fileName()).size();
    // More than 100000 bytes of growth makes the later shrink large enough to measure.
    ASSERT_GT(before - baseline, 100000);

    // Only the file's name counts, not the directory it was chosen in.
    reorg.PackDbFile(QStringLiteral("/anderswo/ZAHLART.DB"));

    // For example, a growth of 200000 bytes must come down below 50000 after packing.
    EXPECT_LT(QFileInfo(db->fileName()).size() - baseline, (before - baseline) / 4);
    table::Table t(db, QStringLiteral("Zahlart.DB"));
    t.open();
    // Only rows with ZA_ID below 100 remain, and those are the table's default rows.
    EXPECT_EQ(t.recordCount(),
              TableSchemas::builtIn().get(QStringLiteral("Zahlart.DB")).defaultRows.size());
    // A file name that matches no table of the database throws DbError.
    EXPECT_THROW(reorg.PackDbFile(QStringLiteral("/anderswo/Unbekannt.DB")), DbError);
}

TEST_F(ReorganisationTest, TableNamesOfferEveryTableOfTheDatabase) {
    // Expects one name per client table in creation order, including Kunden.DB, sorted
    // case-insensitively.
    const QStringList names = reorganisation().TableNames();
    EXPECT_EQ(names.size(),
              TableSchemas::builtIn().creationOrder(dbstructure::Database::Client).size());
    EXPECT_TRUE(names.contains(QStringLiteral("Kunden.DB")));
    EXPECT_TRUE(
        std::is_sorted(names.cbegin(), names.cend(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }));
}

// Stands in for the data module that ReorgScope works on. It hands over the fixture's database and
// a chosen list of table objects, and it records the timer-work flag the scope switches.
class FakeDataModule : public dbstructure::ReorgDataModule {
public:
    std::shared_ptr<table::Database> mainDatabase() override { return db; }
    QList<table::Table*> dataSets() override { return tables; }
    bool isTimerWorkEnabled() const override { return timerWork; }
    void setTimerWorkEnabled(bool enabled) override { timerWork = enabled; }

    std::shared_ptr<table::Database> db;
    QList<table::Table*> tables;
    bool timerWork = true;
};

// After the form the same table objects are open as before, in the same
// order, and no others; one that cannot be reopened does not stop the rest.
TEST_F(ReorganisationTest, OpenTablesAndTimerWorkComeBackAsTheyWere) {
    // A second database: its table must stay open through the scope, because it is not on the
    // module's main database.
    auto archive = openDb(dir.filePath(QStringLiteral("ablage")));
    dbstructure::CreateDatabaseTables(*archive, dbstructure::Database::Archive);
    table::Table kunden(db, QStringLiteral("Kunden.DB")), objekte(db, QStringLiteral("Objekte.DB")),
        zahlart(db, QStringLiteral("Zahlart.DB")), closed(db, QStringLiteral("Touren.DB")),
        archived(archive, QStringLiteral("Rechkopf.DB"));
    QStringList opened;
    // Each table records its name when opened, so the order of reopening can be checked.
    for (table::Table* t : {&kunden, &objekte, &zahlart, &closed, &archived})
        t->afterOpen += [&opened](table::Table& t) { opened.append(t.tableName()); };
    // Touren.DB ("closed") is left closed, to show that the scope does not open tables that were
    // closed before.
    for (table::Table* t : {&objekte, &kunden, &zahlart, &archived})
        t->open();

    // Round one starts with timer work on and makes one reopen fail. Round two starts with it off,
    // with Zahlart.DB already gone.
    for (const bool timerWork : {true, false}) {
        SCOPED_TRACE(timerWork);
        FakeDataModule module;
        module.db = db;
        module.tables = {&objekte, &kunden, &zahlart, &closed, &archived};
        module.timerWork = timerWork;
        opened.clear();
        {
            // While the scope lives, timer work is off and the main database's tables are closed.
            dbstructure::ReorgScope scope(&module);
            EXPECT_FALSE(module.timerWork);
            EXPECT_FALSE(kunden.isOpen() || objekte.isOpen() || zahlart.isOpen());
            EXPECT_TRUE(archived.isOpen());
            // Dropping Zahlart.DB while it is closed makes its reopening fail; the scope must
            // still reopen the others.
            if (timerWork)
                db->dropTable(QStringLiteral("Zahlart.DB"));
        }
        // Restored to the value it had before the scope, in both rounds.
        EXPECT_EQ(module.timerWork, timerWork);
        if (timerWork) {
            // Exactly Objekte then Kunden: the module's list order, minus the dropped table, the
            // never-opened one and the archive table, which was never closed.
            EXPECT_EQ(opened,
                      (QStringList{QStringLiteral("Objekte.DB"), QStringLiteral("Kunden.DB")}));
        }
        EXPECT_TRUE(kunden.isOpen() && objekte.isOpen());
        // Zahlart.DB stays closed in both rounds: in round one its reopening fails, and in round
        // two it starts closed.
        EXPECT_FALSE(zahlart.isOpen());
        EXPECT_FALSE(closed.isOpen());
    }
}

} // namespace
