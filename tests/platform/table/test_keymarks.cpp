#include "platform/table/backend.h"
#include "platform/table/copyrows.h"
#include "platform/table/pagecheck.h"
#include "tablefixture.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <functional>
#include <limits>

using table::Database;
using table::FieldType;
using table::Table;
using table::TableError;

namespace {

// Customers 1 to 5; the test then takes the last ones away its own way.
class KeyMarks : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        Table t(db, "Kunden");
        t.open();
        for (int nr = 1; nr <= 5; ++nr)
            addCustomer(t, nr, QStringLiteral("K%1").arg(nr));
    }
    int count(Database& on, const QString& sql) { return on.selectValue(sql).toInt(); }
};

TEST_F(KeyMarks, AKeyOnceHeldIsNeverHandedOutAgainWhateverTookItsRowAway) {
    const struct {
        const char* how;
        std::function<void(Database&)> takeAway;
    } cases[] = {
        {"cursor",
         [](Database& d) {
             Table t(std::shared_ptr<Database>(std::shared_ptr<void>(), &d), "Kunden");
             t.open();
             t.last();
             t.deleteRecord();
             t.last();
             t.deleteRecord();
         }},
        {"bulk SQL", [](Database& d) { d.execSql("DELETE FROM Kunden WHERE Nr >= 4"); }},
        {"emptied", [](Database& d) { d.emptyTable("Kunden"); }},
        {"renumbered", [](Database& d) { d.execSql("UPDATE Kunden SET Nr = 0 WHERE Nr = 5"); }},
        {"made anew",
         [](Database& d) {
             d.dropTable("Kunden");
             d.createTable(customerDef());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir own;
        auto d = Database::open(own.path(), scratch());
        d->createTable(customerDef());
        d->execSql("INSERT INTO Kunden(Nr) VALUES(1), (2), (3), (4), (5)");
        c.takeAway(*d);
        const int highest = std::max(5, count(*d, "SELECT max(Nr) FROM Kunden"));
        EXPECT_EQ(d->takeKeys("Kunden"), highest + 1);
        EXPECT_EQ(d->takeKeys("Kunden"), highest + 2); // taken, even without a row
        EXPECT_EQ(d->takeKeys("Kunden", 3), highest + 3);
        EXPECT_EQ(d->takeKeys("Kunden"), highest + 6);
    }
}

TEST_F(KeyMarks, TheMarkTravelsWithTheFileThroughReopeningPackingCopiesAndRebuilds) {
    db->execSql("DELETE FROM Kunden WHERE Nr > 3");
    db->packTable("Kunden");
    db->rebuildIndexes("Kunden", customerDef().indexes);
    EXPECT_EQ(db->keyMark("Kunden"), 5);

    db->backupTo(dir.filePath("sicherung"));
    auto restored = Database::open(dir.filePath("sicherung"), scratch());
    EXPECT_EQ(restored->takeKeys("Kunden"), 6);

    // The file copy a restore makes, and a table copied into another file
    // and back as a reorganisation rebuilds it.
    db->checkpoint();
    db->closeTables();
    ASSERT_TRUE(QFile::copy(Database::fileIn(dir.path()), dir.filePath("kopie.sqlite")));
    auto work = Database::open(dir.filePath("arbeit"), scratch());
    db->copyTable("Kunden", *work);
    work->copyTable("Kunden", *db, "Kunden");
    EXPECT_EQ(db->takeKeys("Kunden"), 6);

    auto other = Database::open(dir.filePath("andere"), scratch());
    other->createTable(customerDef());
    table::copyRows(*db, "Kunden", *other, "Kunden");
    EXPECT_EQ(other->takeKeys("Kunden"), 7);

    // A database rebuilt table by table takes every mark of the old file.
    auto rebuilt = Database::open(dir.filePath("neu"), scratch());
    rebuilt->createTable(customerDef());
    rebuilt->takeKeyMarksOf(*db);
    EXPECT_EQ(rebuilt->takeKeys("Kunden"), 7);

    db.reset();
    ASSERT_TRUE(QFile::remove(Database::fileIn(dir.path())));
    ASSERT_TRUE(QFile::rename(dir.filePath("kopie.sqlite"), Database::fileIn(dir.path())));
    db = Database::open(dir.path(), scratch());
    EXPECT_EQ(db->takeKeys("Kunden"), 6);
}

TEST_F(KeyMarks, TwoConnectionsOnOneFileNeverHandOutTheSameKey) {
    auto second = Database::open(dir.path(), scratch());
    QList<int> keys;
    for (int i = 0; i < 3; ++i) {
        keys << db->takeKeys("Kunden") << second->takeKeys("Kunden");
        // One inserts its key and deletes the row again before the other posts.
        second->execSql(QStringLiteral("INSERT INTO Kunden(Nr) VALUES(%1)").arg(keys.last()));
        second->execSql(QStringLiteral("DELETE FROM Kunden WHERE Nr = %1").arg(keys.last()));
    }
    EXPECT_EQ(keys, (QList<int>{6, 7, 8, 9, 10, 11}));
    // A run counting on from its key learns when the other took the next one.
    const table::TableDef def = db->tableDef("Kunden");
    const int taken = db->takeKeys(def);
    EXPECT_TRUE(db->claimKey(def, taken + 1));
    EXPECT_EQ(second->takeKeys("Kunden"), taken + 2);
    EXPECT_FALSE(db->claimKey(def, taken + 2));
}

// A run takes its keys in one transaction: they count on from each other,
// reach the file with its commit, and a claim or a mark asked meanwhile sees
// them; a rolled-back run leaves the mark where it stood.
TEST_F(KeyMarks, KeysTakenInOneTransactionMarkTheFileWhenItCommits) {
    auto second = Database::open(dir.path(), scratch());
    const table::TableDef def = db->tableDef("Kunden");
    {
        table::Transaction run(*db);
        EXPECT_EQ(db->takeKeys(def), 6);
        EXPECT_EQ(db->takeKeys(def, 2), 7);
        EXPECT_FALSE(db->claimKey(def, 8)) << "taken in this transaction";
        EXPECT_EQ(db->takeKeys(def), 9);
        EXPECT_EQ(db->keyMark("Kunden"), 9);
    }
    EXPECT_EQ(second->takeKeys("Kunden"), 6) << "rolled back";
    {
        table::Transaction run(*db);
        EXPECT_EQ(db->takeKeys(def), 7);
        EXPECT_EQ(db->takeKeys(def), 8);
        {
            table::Transaction record(*db); // a record's savepoint given up
            EXPECT_EQ(db->takeKeys(def), 9);
        }
        run.commit();
    }
    EXPECT_EQ(second->takeKeys("Kunden"), 10);
}

TEST_F(KeyMarks, AFileWithoutMarksKeepsItsKeysAndCountsOnPastThem) {
    // A file as the program wrote it before keys had marks.
    db->execSql("DELETE FROM Kunden WHERE Nr = 5");
    db.reset();
    {
        table::Connection raw(Database::fileIn(dir.path()), 1000, false);
        raw.exec(
            "DROP TRIGGER \"_domvera_keydel_Kunden\"; DROP TRIGGER \"_domvera_keyupd_Kunden\"; "
            "DROP TABLE _domvera_keymarks");
    }
    const QString file = Database::fileIn(dir.path());
    // A write-protected installation opens and reads it as it is (the
    // superuser writes every file, so only others can see this part).
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    if (!QFileInfo(file).isWritable()) {
        auto readOnly = Database::open(dir.path(), scratch());
        EXPECT_EQ(readOnly->tableNames(), QStringList{"Kunden"});
        EXPECT_EQ(count(*readOnly, "SELECT count(*) FROM Kunden"), 4);
        EXPECT_EQ(readOnly->keyMark("Kunden"), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    db = Database::open(dir.path(), scratch());
    EXPECT_EQ(db->selectValue("SELECT group_concat(Nr) FROM Kunden").toString(), "1,2,3,4");
    EXPECT_EQ(db->tableNames(), QStringList{"Kunden"});
    db->execSql("DELETE FROM Kunden WHERE Nr = 4");
    EXPECT_EQ(db->takeKeys("Kunden"), 5);
    // The check of the whole file finds nothing wrong with what was added.
    EXPECT_EQ(table::CheckUnsharedDatabasePages(db->connection(), 2), QString());
}

TEST_F(KeyMarks, KeysEndAtTheIntegerRangeInsteadOfWrappingAround) {
    const int last = std::numeric_limits<int>::max();
    db->execSql(QStringLiteral("INSERT INTO Kunden(Nr) VALUES(%1)").arg(last - 2));
    EXPECT_THROW(db->takeKeys("Kunden", 3), TableError);
    EXPECT_EQ(db->takeKeys("Kunden", 2), last - 1);
    db->execSql(QStringLiteral("DELETE FROM Kunden WHERE Nr = %1").arg(last - 2));
    EXPECT_THROW(db->takeKeys("Kunden"), TableError);
}

TEST_F(KeyMarks, EngineNumberedKeysAndTablesOfAnAttachedFileCountPastTheirMarks) {
    table::TableDef numbered;
    numbered.name = "Notizen";
    numbered.fields = {{"N_ID", FieldType::AutoInc, 0}, {"N_Text", FieldType::String, 20}};
    db->createTable(numbered);
    Table t(db, "Notizen");
    t.open();
    for (const char* text : {"a", "b"}) {
        t.append();
        t["N_Text"] = QString::fromLatin1(text);
        t.post();
    }
    t.deleteRecord();
    t.append();
    t["N_Text"] = QStringLiteral("c");
    t.post();
    EXPECT_EQ(t["N_ID"].asInteger(), 3);

    auto archive = Database::open(dir.filePath("ablage"), scratch());
    archive->createTable(customerDef());
    archive->execSql("INSERT INTO Kunden(Nr) VALUES(1), (2)");
    db->execSql("ATTACH DATABASE ? AS ablage", {archive->fileName()});
    db->execSql("DELETE FROM ablage.Kunden WHERE Nr = 2");
    EXPECT_EQ(db->takeKeysIn("ablage", customerDef(), 2), 3);
    EXPECT_EQ(archive->takeKeys("Kunden"), 5);
}

} // namespace
