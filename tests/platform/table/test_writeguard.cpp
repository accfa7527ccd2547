// The write guard is asked before every write of a stored table, whichever
// way it comes: a cursor's edit, insert, delete and post, and any statement
// that writes rows (the database's own SQL, a prepared statement, a bulk
// delete). A refusal leaves the row as it was; the connection's temporary
// tables are never asked; what a cursor's write that passed writes on its
// behalf, and the program's own writes, are not asked again.
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/values.h"
#include "platform/table/writeguard.h"
#include "tablefixture.h"

#include <functional>

using table::Table;
using table::WriteKind;

namespace {

struct Asked {
    QString table;
    WriteKind kind;
    bool cursor;
    QStringList fields; // a post's set fields, an update's columns
};

// Refuses every write of the tables in `refused` and notes every question.
class NotingGuard : public table::WriteGuard {
public:
    void checkCursor(Table& cursor, WriteKind kind) override {
        asked.append({table::physicalName(cursor.tableName()), kind, true, cursor.setFields()});
        refuseIfListed(cursor.tableName());
    }
    void checkStatement(table::Database&, const QString& table, WriteKind kind,
                        const QStringList& columns) override {
        asked.append({table::physicalName(table), kind, false, columns});
        refuseIfListed(table);
    }
    bool allowsCursor(Table& cursor, WriteKind) override {
        return !refused.contains(table::physicalName(cursor.tableName()), Qt::CaseInsensitive);
    }
    void refuseIfListed(const QString& table) {
        if (refused.contains(table::physicalName(table), Qt::CaseInsensitive))
            throw DbError(QStringLiteral("verweigert"));
    }
    QList<Asked> asked;
    QStringList refused;
};

class WriteGuardTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        Table t(db, "Kunden");
        t.open();
        addCustomer(t, 1, "Meier", "Köln");
        m_previous = table::setWriteGuard(&guard);
    }
    void TearDown() override {
        table::setWriteGuard(m_previous);
        TableTest::TearDown();
    }
    QString nameOfOne() {
        return db->selectValue("SELECT Name FROM Kunden WHERE Nr = 1").toString();
    }
    qint64 rows() { return db->selectValue("SELECT count(*) FROM Kunden").toLongLong(); }

    NotingGuard guard;

private:
    table::WriteGuard* m_previous = nullptr;
};

} // namespace

TEST_F(WriteGuardTest, EveryWayOfWritingAStoredTableIsAskedAndARefusalWritesNothing) {
    guard.refused = {"Kunden"};
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"edit",
         [&] {
             Table t(db, "Kunden");
             t.open();
             t.edit();
         }},
        {"insert",
         [&] {
             Table t(db, "Kunden");
             t.open();
             t.insert();
         }},
        {"delete",
         [&] {
             Table t(db, "Kunden");
             t.open();
             t.deleteRecord();
         }},
        {"execSql", [&] { db->execSql("UPDATE Kunden SET Name = 'X'"); }},
        {"execSqlOn", [&] { db->execSqlOn("Kunden", "DELETE FROM Kunden WHERE Nr = ?", {1}); }},
        {"prepared",
         [&] {
             auto s = db->connection().prepare("INSERT INTO Kunden(Nr, Name) VALUES(2, 'Y')");
             s->step();
         }},
        {"emptyTable", [&] { db->emptyTable("Kunden"); }},
    };
    for (const auto& [name, way] : ways) {
        guard.asked.clear();
        EXPECT_THROW(way(), DbError) << name;
        EXPECT_FALSE(guard.asked.isEmpty()) << name;
        EXPECT_EQ(nameOfOne(), QStringLiteral("Meier")) << name;
        EXPECT_EQ(rows(), 1) << name;
    }
}

TEST_F(WriteGuardTest, APostIsAskedWithItsKindBeforeItsRulesRun) {
    Table t(db, "Kunden");
    t.open();
    bool rulesRan = false;
    t.beforePost += [&](Table&) { rulesRan = true; };
    t.insert();
    t["Nr"] = 5;
    t["Name"] = "Neu";
    guard.asked.clear();
    guard.refused = {"Kunden"};
    EXPECT_THROW(t.post(), DbError);
    EXPECT_FALSE(rulesRan);
    ASSERT_EQ(guard.asked.size(), 1);
    EXPECT_EQ(guard.asked[0].kind, WriteKind::Insert);
    EXPECT_TRUE(guard.asked[0].cursor);
    EXPECT_EQ(rows(), 1);
}

TEST_F(WriteGuardTest, WhatAWriteThatPassedWritesOnItsBehalfIsNotAskedAgain) {
    // The record's rule writes a second table through the database.
    db->execSql("CREATE TABLE Protokoll(Text TEXT)");
    Table t(db, "Kunden");
    t.open();
    t.beforePost += [&](Table&) { db->execSql("INSERT INTO Protokoll VALUES('geändert')"); };
    t.edit();
    t["Name"] = "Schulz";
    guard.asked.clear();
    guard.refused = {"Protokoll"};
    t.post();
    ASSERT_EQ(guard.asked.size(), 1);
    EXPECT_EQ(guard.asked[0].table, QStringLiteral("Kunden"));
    EXPECT_EQ(db->selectValue("SELECT count(*) FROM Protokoll").toInt(), 1);
}

TEST_F(WriteGuardTest, TemporaryTablesAndTheProgramsOwnWritesAreNotAsked) {
    guard.refused = {"Kunden", "Arbeit"};
    db->execSql("CREATE TEMP TABLE Arbeit(Wert INTEGER)");
    db->execSql("INSERT INTO temp.Arbeit VALUES(1)");
    {
        const table::UnguardedWrites own;
        db->execSql("UPDATE Kunden SET Name = 'Eigen'");
    }
    EXPECT_TRUE(guard.asked.isEmpty());
    EXPECT_EQ(nameOfOne(), QStringLiteral("Eigen"));
}

TEST_F(WriteGuardTest, ReadingIsNeverAskedAndMayWriteAsksQuietly) {
    guard.refused = {"Kunden"};
    Table t(db, "Kunden");
    t.open();
    EXPECT_EQ(t["Name"].asString(), QStringLiteral("Meier"));
    EXPECT_EQ(db->selectValue("SELECT count(*) FROM Kunden").toInt(), 1);
    EXPECT_TRUE(guard.asked.isEmpty());
    EXPECT_FALSE(table::mayWrite(t));
    guard.refused.clear();
    EXPECT_TRUE(table::mayWrite(t));
}

// A guard can tell a write of one field from a change of the record: an edit
// begins with nothing set, its post names the fields set since, and an
// update statement names the columns it sets.
TEST_F(WriteGuardTest, TheGuardIsToldWhichFieldsAWriteSets) {
    Table t(db, "Kunden");
    t.open();
    t.edit();
    t["Ort"] = "Bonn";
    t["Ort"] = "Köln";
    t.post();
    db->execSql("UPDATE Kunden SET Name = 'X', Ort = Ort WHERE Nr = 1");
    db->execSql("DELETE FROM Kunden WHERE Nr = 2");
    const struct {
        bool cursor;
        WriteKind kind;
        QStringList fields;
    } expected[] = {
        {true, WriteKind::Edit, {}},
        {true, WriteKind::Edit, {QStringLiteral("Ort")}},
        {false, WriteKind::Edit, {QStringLiteral("Name"), QStringLiteral("Ort")}},
        {false, WriteKind::Delete, {}},
    };
    ASSERT_EQ(guard.asked.size(), std::size(expected));
    for (qsizetype i = 0; i < guard.asked.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(guard.asked[i].cursor, expected[i].cursor);
        EXPECT_EQ(guard.asked[i].kind, expected[i].kind);
        EXPECT_EQ(guard.asked[i].fields, expected[i].fields);
    }
    EXPECT_TRUE(t.setFields().isEmpty()) << "browsing again";
}
