/*
 * Exercises the maintenance side of the table layer on the fixture's database, whose Kunden table
 * already exists. It covers copying rows into a differently shaped table, creating, emptying and
 * dropping tables, packing, rebuilding indexes, copying tables, temporary tables, journal modes
 * and backups, engine errors, aliases, the list of open directories, rereading changed
 * definitions, and statements on one table. Tests that need a second file or connection open
 * another Database under dir or a temporary directory. Table names are passed as Kunden, KUNDEN.DB
 * or kunden interchangeably, so lookups must ignore case and the .DB suffix.
 */
#include "platform/table/copyrows.h"
#include "tablefixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using table::FieldType;
using table::Table;
using table::TableError;

TEST_F(TableTest, CopyRowsByFieldNameWithRenamesFillInsAndFailedFields) {
    {
        Table t(db, "Kunden");
        t.open();
        addCustomer(t, 3, "Cäsar", "Köln");
        addCustomer(t, 1, "Anton", "Bonn");
        addCustomer(t, 2, "Berta", "Aachen");
        t.first();
        // The cursor stands on Nr 1 after first(), because the default order is by Nr although the
        // rows were added as 3, 1, 2; its Anzahl becomes 300, which cannot fit the target's
        // one-character text field.
        t.edit();
        t["Anzahl"] = 300;
        t.post();
    }
    // The newer version: Name renamed, Ort in capitals, Anzahl shrunk to a
    // one-character text, and a new field filled in.
    auto target = table::Database::open(dir.filePath("neu"), scratch());
    // The target differs in name spelling, field-name case (NR, ORT), the renamed name field,
    // Anzahl's type and width, and an extra Kennung, so fields must be matched by name without
    // regard to case.
    table::TableDef v2;
    v2.name = "KUNDEN.DB";
    v2.fields = {{"NR", FieldType::Integer, 0},
                 {"KU_Name", FieldType::String, 30},
                 {"ORT", FieldType::String, 20},
                 {"Anzahl", FieldType::String, 1},
                 {"Kennung", FieldType::String, 10}};
    target->createTable(v2);

    table::CopyOptions options;
    options.renames.insert("name", "KU_Name");
    // The callback is given a target field, the source row and the value found for it; returning
    // found keeps the copied value, while Kennung, which has no source field, is built from the
    // source's nr, e.g. K-1 for Nr 1.
    options.fillIn = [](const QString& field, const table::SourceRow& source,
                        const QVariant& found) -> QVariant {
        if (field == "Kennung")
            return QStringLiteral("K-%1").arg(source.value("nr").toInt());
        return found;
    };
    QStringList errors;
    // The error text is ignored; each failure is recorded as field@key, so a single Anzahl@1 means
    // only customer 1's value failed.
    options.onError = [&](const QString& field, const QVariant& key, const QString&) {
        errors.append(QStringLiteral("%1@%2").arg(field, key.toString()));
    };
    QList<int> progress;
    // Called with the running count of copied rows, giving 1, 2, 3 for three rows.
    options.progress = [&](int n) { progress.append(n); };

    const auto result = table::copyRows(*db, "Kunden", *target, "kunden", options);
    EXPECT_EQ(result.rows, 3);
    // failedFields counts failing fields, not rows: the one Anzahl value gives 1 while all 3 rows
    // still count as copied.
    EXPECT_EQ(result.failedFields, 1);
    EXPECT_EQ(errors, QStringList{"Anzahl@1"});
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));

    Table t(target, "Kunden");
    t.open();
    QStringList rows;
    for (t.first(); !t.eof(); t.next())
        rows.append(QStringList{t["NR"].asString(), t["KU_Name"].asString(), t["ORT"].asString(),
                                t["Anzahl"].asString(), t["Kennung"].asString()}
                        .join('|'));
    // The failed Anzahl stays empty while the rest of Anton's row arrives, so one bad field does
    // not stop its row.
    EXPECT_EQ(rows, (QStringList{"1|Anton|Bonn||K-1", "2|Berta|Aachen||K-2", "3|Cäsar|Köln||K-3"}));
}

TEST_F(TableTest, CreateEmptyDropAndExists) {
    // The fixture already created Kunden, so creating it again throws.
    EXPECT_THROW(db->createTable(customerDef()), TableError);
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");
    db->emptyTable("KUNDEN.DB");
    // Emptying through another spelling of the name reaches the table this open cursor reads.
    EXPECT_EQ(t.recordCount(), 0);
    db->dropTable("kunden");
    // Dropping the table closes cursors open on it, and a second drop of the missing table throws.
    EXPECT_FALSE(t.isOpen());
    EXPECT_FALSE(db->exists("Kunden"));
    EXPECT_THROW(db->dropTable("Kunden"), TableError);
    EXPECT_FALSE(db->tableNames().contains("Kunden"));
    db->createTable(customerDef());
    EXPECT_EQ(db->tableNames(), QStringList{"Kunden"});
}

TEST_F(TableTest, ColumnsPackAndRebuildIndexes) {
    // Each column reports its declared field type beside the storage type, e.g. a Date field
    // stored as TEXT.
    const auto cols = db->columns("Kunden.DB");
    ASSERT_EQ(cols.size(), 7);
    EXPECT_EQ(cols[3].name, "Seit");
    EXPECT_EQ(cols[3].sqlType, "TEXT");
    EXPECT_EQ(cols[3].type, FieldType::Date);
    EXPECT_EQ(cols[6].type, FieldType::Smallint);

    Table t(db, "Kunden");
    t.open();
    for (int i = 1; i <= 20; ++i)
        addCustomer(t, i, QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')));
    // deleteRecord already moves onto the following record, so next() runs only when nothing was
    // deleted; otherwise every other row would be skipped and fewer than 10 of the 20 would be
    // removed.
    for (t.first(); !t.eof();)
        t["Nr"].asInteger() % 2 ? t.deleteRecord() : t.next();
    t.close();
    db->packTable("Kunden");
    // The given list replaces the table's indexes: IName is gone afterwards, and the flags make
    // INameUnique case-insensitive and unique.
    db->rebuildIndexes("Kunden", {{"INameUnique", {"Name"}, true, true, false}});
    EXPECT_EQ(db->tableDef("Kunden").indexes.size(), 1);
    t.open();
    EXPECT_EQ(t.recordCount(), 10);
    EXPECT_THROW(t.setIndexName("IName"), TableError);
    t.setIndexName("INameUnique");
    t.last();
    EXPECT_EQ(t["Name"].asString(), "K20");
    // The new index is unique without regard to case.
    t.append();
    t["Nr"] = 99;
    t["Name"] = "k20";
    EXPECT_THROW(t.post(), TableError);
}

// A rule's own index (a unique number per stock list, made by its own text)
// survives "Reindizieren" and still refuses a second row with its number.
TEST_F(TableTest, RebuildingIndexesKeepsAnIndexMadeOutsideTheDefinition) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton", "Bonn");
    t.close();
    // coalesce makes a missing place count as empty text, so two rows without a place and with the
    // same name clash too; plain NULLs would not clash in a unique index.
    db->execSql(QStringLiteral(
        "CREATE UNIQUE INDEX \"Kunden_IByPlace\" ON \"Kunden\"(coalesce(Ort, ''), Name)"));
    db->rebuildIndexes("Kunden", customerDef().indexes);
    EXPECT_EQ(db->selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                             "'Kunden_IByPlace'"))
                  .toInt(),
              1);
    t.open();
    t.append();
    t["Nr"] = 2;
    t["Name"] = "Anton";
    t["Ort"] = "Bonn";
    // Same Ort and Name as customer 1, so the kept index refuses the row.
    EXPECT_THROW(t.post(), TableError);
}

TEST_F(TableTest, CopyTableBetweenDatabasesAndTemporaryTables) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");
    auto archive = table::Database::open(dir.filePath("ablage"), scratch());
    db->copyTable("Kunden", *archive);
    // A second copy replaces the archive's table instead of adding to it, so the archive still
    // holds one row, and the copy brings the IName index along.
    db->copyTable("Kunden", *archive); // replaces
    Table a(archive, "Kunden");
    a.open();
    EXPECT_EQ(a.recordCount(), 1);
    a.setIndexName("IName");

    table::TableDef temp = customerDef();
    temp.name = "TmpAusw";
    // The temporary table belongs to this connection and is opened by a lowercase name.
    db->createTemporaryTable(temp);
    Table tmp(db, "tmpausw");
    tmp.open();
    addCustomer(tmp, 5, "Tmp");
    EXPECT_EQ(tmp.recordCount(), 1);
    // Other connections do not see it.
    auto other = table::Database::open(dir.path(), scratch());
    EXPECT_FALSE(other->exists("TmpAusw"));
}

TEST_F(TableTest, JournalModeIsWrittenIntoTheFileAndBackupIsComplete) {
    EXPECT_EQ(db->journalMode(), table::JournalMode::Rollback);
    db.reset();
    // WAL is written into the file, so the second connection, opened without a journal setting,
    // reads the mode from there.
    db = table::Database::open(dir.path(), {table::JournalMode::Wal, 5000, true, false});
    auto second =
        table::Database::open(dir.path(), scratch()); // without a setting: the file's mode
    EXPECT_EQ(second->journalMode(), table::JournalMode::Wal);
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");
    // In WAL mode the posted row goes to the -wal file beside the database.
    EXPECT_TRUE(QFile::exists(db->fileName() + "-wal"));

    const QString copyDir = dir.filePath("sicherung");
    db->backupTo(copyDir);
    // The backup is a single file with no -wal beside it, yet it holds the posted row.
    EXPECT_FALSE(QFile::exists(table::Database::fileIn(copyDir) + "-wal"));
    auto copy = table::Database::open(copyDir);
    Table c(copy, "Kunden");
    c.open();
    EXPECT_EQ(c["Name"].asString(), "Anton");

    // With the cursor and the second connection gone, the checkpoint leaves the -wal file at zero
    // length.
    t.close();
    second.reset();
    db->checkpoint();
    EXPECT_EQ(QFileInfo(db->fileName() + "-wal").size(), 0);
}

TEST_F(TableTest, EngineFailuresSurfaceAsGermanErrors) {
    // Busy: another connection holds the write lock and the timeout is zero.
    auto other = table::Database::open(dir.path(), {std::nullopt, 0, true, false});
    // The open transaction on db holds the write lock until its commit.
    table::Transaction hold(*db);
    Table t(other, "Kunden");
    t.open();
    t.append();
    t["Nr"] = 1;
    try {
        t.post();
        FAIL();
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Busy);
        EXPECT_EQ(e.message(), "Die Datenbank ist durch einen anderen Benutzer gesperrt.");
    }
    EXPECT_EQ(t.state(), table::TableState::Insert); // nothing lost: the record can be posted later
    // Once the lock is released, the same pending insert posts without being filled in again.
    hold.commit();
    t.post();
    EXPECT_EQ(t.recordCount(), 1);

    // Damaged: a file that is no database.
    QTemporaryDir broken;
    QFile f(table::Database::fileIn(broken.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of x do not start with the SQLite file header, so opening reports the file as
    // damaged rather than busy.
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        table::Database::open(broken.path());
        FAIL();
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Damaged);
    }
}

TEST_F(TableTest, AliasesCanBeRepointedAndClosed) {
    QTemporaryDir second;
    // Alias names are looked up without regard to case, as LumoDB and lumodb show.
    table::aliases::define("LumoDB", dir.path());
    Table t(table::aliases::database("lumodb"), "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");

    // Repointing an alias closes the tables opened through its old directory.
    table::aliases::define("LumoDB", second.path()); // client switch
    EXPECT_FALSE(t.isOpen());
    auto db2 = table::aliases::database("LumoDB");
    EXPECT_EQ(db2->directory(), second.path());
    EXPECT_FALSE(db2->exists("Kunden"));
    // close drops the alias's open database, so the next lookup opens a new object; after remove
    // the lookup throws.
    table::aliases::close("LumoDB");
    EXPECT_NE(table::aliases::database("LumoDB"), db2); // reopened on next use
    table::aliases::remove("LumoDB");
    EXPECT_THROW(table::aliases::database("LumoDB"), TableError);
}

// The file helpers refuse to copy or replace a directory whose database is
// open: each open database counts under its real directory, also when it
// was opened through a link, until it is closed.
TEST_F(TableTest, OpenDatabasesAreListedUnderTheirRealDirectoryWhileOpen) {
    QTemporaryDir links;
    // The canonical path resolves the link, which is the key under which open directories are
    // counted.
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString link = links.path() + QStringLiteral("/Data0001");
    ASSERT_TRUE(QFile::link(dir.path(), link));
    EXPECT_EQ(table::Database::openDirectories().count(real), 1);
    // Opened through the link plus a trailing slash-dot, the second database is still counted
    // under the real directory, giving 2.
    auto second = table::Database::open(link + QStringLiteral("/."), scratch());
    EXPECT_EQ(table::Database::openDirectories().count(real), 2);
    EXPECT_FALSE(table::Database::openDirectories().contains(link));
    second.reset();
    EXPECT_EQ(table::Database::openDirectories().count(real), 1);
    db.reset();
    // The directory leaves the list only when its last database is released.
    EXPECT_FALSE(table::Database::openDirectories().contains(real));
}

// A table made anew by another workstation is read with its new definition,
// one it dropped is gone.
TEST_F(TableTest, DefinitionsChangedByAnotherConnectionAreReadAgain) {
    EXPECT_EQ(db->tableDef("Kunden").fields.size(), 7);
    auto other = table::Database::open(dir.path(), scratch());
    other->dropTable("Kunden");
    // db notices the other connection's drop without being reopened.
    EXPECT_FALSE(db->exists("Kunden"));
    table::TableDef def = customerDef();
    def.fields.append({"Telefon", table::FieldType::String, 30});
    other->createTable(def);
    // The definition is read again after the table is recreated elsewhere, so the added Telefon
    // field appears as the eighth field.
    ASSERT_EQ(db->tableDef("Kunden").fields.size(), 8);
    EXPECT_EQ(db->tableDef("Kunden").fields.last().name, "Telefon");
    def.fields.removeLast();
    other->dropTable("Kunden");
    other->createTable(def);
    EXPECT_EQ(db->tableDef("Kunden").fields.size(), 7);
}

// A statement on one table's rows: the cursors on that table show the
// change at once, the count of changed rows comes back, and it is kept
// prepared for the next call.
TEST_F(TableTest, StatementOnOneTableShowsInItsCursors) {
    Table a(db, "Kunden");
    a.open();
    addCustomer(a, 1, "Anton");
    addCustomer(a, 2, "Berta");
    ASSERT_TRUE(a.locate({"Nr"}, {1}));
    const QString sql = QStringLiteral("UPDATE Kunden SET Name = ? WHERE Nr <= ?");
    // Only Nr 1 matches Nr <= 1, so 1 row changed, and cursor a, standing on that row, shows Anna
    // without a refresh.
    EXPECT_EQ(db->execSqlOn("Kunden.DB", sql, {"Anna", 1}), 1);
    EXPECT_EQ(a["Name"].asString(), "Anna");
    EXPECT_EQ(db->execSqlOn("Kunden.DB", sql, {"Alle", 2}), 2);
    EXPECT_EQ(a["Name"].asString(), "Alle");
    // Moving on reaches Nr 2, which the second call changed as well.
    a.next();
    EXPECT_EQ(a["Name"].asString(), "Alle");
}
