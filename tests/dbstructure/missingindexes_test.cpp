// A database made by an earlier version gets the indexes added to its
// tables' definitions since, at its next opening, without its rows or other
// indexes being touched.
#include "dbstructure/missingindexes.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/tableerror.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using dbstructure::Database;
using dbstructure::TableSchemas;

namespace {

// The current definition: a table with an index it had before, one it gained
// on a field it had, one unique one it gained and one on a field an older
// file lacks; a second table the older file does not have at all.
const char* kCurrent =
    R"({"tables": [{"name": "TglObj.DB",
                    "fields": [["A_TOID", "Integer"], ["A_TourID", "Integer"],
                               ["A_Kunde", "Integer"], ["A_Match", "String", 20],
                               ["A_LsID", "Integer"]],
                    "indexes": [["I_TourID", "A_TourID"], ["I_Kunde", "A_Kunde"],
                                ["I_Match", "A_Match", "unique"], ["I_LsID", "A_LsID"]]},
                   {"name": "BerSatz.db", "fields": [["B_SID", "Integer"], ["B_Kunde", "Integer"]],
                    "indexes": [["B_IKunde", "B_Kunde"]]}]})";
const char* kOrder = R"({"client": [{"table": "TglObj.DB", "force": "<240", "rows": "copy"},
                                    {"table": "BerSatz.db", "force": "<240", "rows": "copy"}],
                         "archive": []})";

class MissingIndexes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const auto& [name, json] :
             {std::pair{"tables.json", kCurrent}, {"order.json", kOrder}}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(json);
        }
        schemas = TableSchemas::fromDirectory(dir.path());
        // The table as the earlier version made it, with rows.
        table::TableDef old;
        old.name = QStringLiteral("TglObj.DB");
        old.fields = {{QStringLiteral("A_TOID"), table::FieldType::Integer, 0},
                      {QStringLiteral("A_TourID"), table::FieldType::Integer, 0},
                      {QStringLiteral("A_Kunde"), table::FieldType::Integer, 0},
                      {QStringLiteral("A_Match"), table::FieldType::String, 20}};
        old.indexes = {{QStringLiteral("I_TourID"), {QStringLiteral("A_TourID")}}};
        db = open();
        db->createTable(old);
        db->execSql(QStringLiteral("INSERT INTO TglObj VALUES(1, 10, 7, 'A'), (2, 10, 7, 'A'), "
                                   "(3, 11, 8, 'B')"));
    }
    std::shared_ptr<table::Database> open(int busyTimeoutMs = 5000) {
        table::Database::Options options;
        options.syncToDisk = false;
        options.busyTimeoutMs = busyTimeoutMs;
        return table::Database::open(dir.filePath(QStringLiteral("data")), options);
    }
    QStringList definedIndexes() {
        QStringList names;
        for (const table::IndexDef& idx : db->tableDef(QStringLiteral("TglObj.DB")).indexes)
            names.append(idx.name);
        return names;
    }
    QStringList engineIndexes() {
        QStringList names;
        table::StatementUse s(db->connection().cached(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                           "'TglObj' AND sql IS NOT NULL ORDER BY name")));
        while (s->step())
            names.append(s->text(0));
        return names;
    }
    // How the engine answers the question of a kept number.
    QString plan() {
        table::StatementUse s(db->connection().cached(QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT 1 FROM TglObj WHERE A_Kunde COLLATE DE = ?")));
        QString steps;
        while (s->step())
            steps += s->text(3);
        return steps;
    }

    QTemporaryDir dir;
    TableSchemas schemas;
    std::shared_ptr<table::Database> db;
};

TEST_F(MissingIndexes, AnEarlierFileGetsTheNewIndexesOnceAndKeepsItsRows) {
    EXPECT_EQ(AddMissingIndexes(*db, Database::Client, schemas), 1);
    // The unique one may not hold for the rows stored before; the one on a
    // field the file lacks comes with the upgrade that adds the field.
    EXPECT_EQ(definedIndexes(), (QStringList{"I_TourID", "I_Kunde"}));
    EXPECT_EQ(engineIndexes(), (QStringList{"TglObj_I_Kunde", "TglObj_I_TourID"}));
    EXPECT_TRUE(plan().contains(QStringLiteral("TglObj_I_Kunde"))) << plan().toStdString();
    EXPECT_EQ(db->selectValue(QStringLiteral("SELECT group_concat(A_TOID) FROM TglObj")).toString(),
              QStringLiteral("1,2,3"));
    EXPECT_FALSE(db->exists(QStringLiteral("BerSatz.db")));

    // Another opening finds nothing to add, and the stored definition holds.
    db = open();
    EXPECT_EQ(AddMissingIndexes(*db, Database::Client, schemas), 0);
    EXPECT_EQ(definedIndexes(), (QStringList{"I_TourID", "I_Kunde"}));
}

TEST_F(MissingIndexes, AFileBusyAtAnotherWorkstationOpensAsItIsAndGetsThemLater) {
    auto other = open();
    {
        table::Transaction writing(*other);
        db = open(50);
        EXPECT_EQ(AddMissingIndexes(*db, Database::Client, schemas), 0);
        writing.commit();
    }
    EXPECT_EQ(definedIndexes(), QStringList{"I_TourID"});
    EXPECT_EQ(AddMissingIndexes(*db, Database::Client, schemas), 1);
    EXPECT_EQ(definedIndexes(), (QStringList{"I_TourID", "I_Kunde"}));
}

} // namespace
