#include "core/data/clientdbfixture.h"
#include "core/data/worktables/temptablename.h"
#include "core/files/programdirs.h"
#include "platform/table/database.h"

#include <QFile>

namespace {

using TempTableNameTest = datatest::ClientDbFixture;

TEST_F(TempTableNameTest, StepsPastNamesTakenByFilesAndByTables) {
    EXPECT_EQ(GetTempTableName(QStringLiteral(".db")), QStringLiteral("Tmppr000"));
    for (const char* name : {"Tmppr000.db", "Tmppr001.db"}) {
        QFile file(DataDir + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(GetTempTableName(QStringLiteral(".db")), QStringLiteral("Tmppr002"));
    // Only a file of the asked extension blocks a number.
    EXPECT_EQ(GetTempTableName(QStringLiteral(".txt")), QStringLiteral("Tmppr000"));

    table::TableDef def;
    def.name = QStringLiteral("Tmppr002");
    def.fields = {{"T_Nr", table::FieldType::Integer, 0}};
    table::aliases::database(QStringLiteral("LumoDB"))->createTable(def);
    EXPECT_EQ(GetTempTableName(QStringLiteral(".db")), QStringLiteral("Tmppr003"));
    EXPECT_EQ(GetTempTableName(QStringLiteral(".txt")), QStringLiteral("Tmppr000"));
}

} // namespace

// A work table is known by its name alone: "Tmppr" and digits, with or
// without ".db", in any case; nothing else is one.
TEST(WorkTableName, OnlyTmpprAndDigits) {
    for (const char* name : {"Tmppr000", "TMPPR12.DB", "tmppr1234.db"})
        EXPECT_TRUE(IsWorkTableName(QString::fromLatin1(name))) << name;
    for (const char* name : {"Tmppr", "Tmppr.db", "Tmppr12a", "Kunden.DB", "XTmppr1", "Tmppr1.txt"})
        EXPECT_FALSE(IsWorkTableName(QString::fromLatin1(name))) << name;
}
