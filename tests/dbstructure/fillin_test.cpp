// Fill-in values for rows copied from an older table: only fields the old
// table lacked get them; what the old row held, a null included, stays.
#include "dbstructure/fillin.h"
#include "dbstructure/tablecreator.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/copyrows.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using table::FieldType;

namespace {

const dbstructure::TableSchema& builtInSchema(const char* name) {
    // Reads the built-in schemas directly, so a DbError while loading escapes and fails the test.
    return dbstructure::TableSchemas::builtIn().get(QString::fromLatin1(name));
}

// By these cases, FillInValue keeps a non-null current value and returns the table's fill-in for a
// null one. It stays null where the field number has no fill-in or lies beyond the fields.
TEST(FillInValue, FillsOnlyNullFieldsThatHaveAValue) {
    const QString empty(QLatin1String(""));
    struct Case {
        const char* table;
        int fieldNumber;
        QVariant current;
        QVariant expected; // invalid: stays null
    };
    const Case cases[] = {
        {"ObjTaet.db", 8, QVariant(), 0},     // TS_Func
        {"ObjTaet.db", 9, QVariant(), empty}, // TS_Param: an empty text, not null
        {"ObjTaet.db", 8, 5, 5},              // a value is kept
        {"ObjTaet.db", 9, QStringLiteral("x"), QStringLiteral("x")},
        {"ObjTaet.db", 1, QVariant(), QVariant()},  // no fill-in for the key
        {"ObjTaet.db", 10, QVariant(), QVariant()}, // beyond the fields
        {"ORgDef.db", 6, QVariant(), 1.0},          // T_Menge
        {"ORgDef.db", 17, QVariant(), 0},           // T_ErloesKonto
        {"Taetig.DB", 13, QVariant(), 0},           // T_Func
        {"Artikel.DB", 2, QVariant(), 0},           // A_ObjID
        {"Objekte.DB", 67, QVariant(), true},       // O_Aktiv
        {"Objekte.DB", 74, QVariant(), false},      // O_Selected
        {"Objekte.DB", 74, true, true},
        {"Zahlart.DB", 2, QVariant(), QVariant()}, // a table without fill-ins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " field " + std::to_string(c.fieldNumber));
        const QVariant result =
            dbstructure::FillInValue(builtInSchema(c.table), c.fieldNumber, c.current);
        // An invalid expected value marks a case whose result must stay null.
        if (!c.expected.isValid()) {
            EXPECT_TRUE(result.isNull());
            continue;
        }
        ASSERT_FALSE(result.isNull());
        EXPECT_EQ(result, c.expected);
        // QString comparison treats null and empty text as equal, so this extra check is what
        // tells an empty-text fill-in from a null.
        if (c.expected.typeId() == QMetaType::QString) {
            EXPECT_FALSE(result.toString().isNull());
        }
    }
}

TEST(FillInFields, TablesWithoutFillInsGetNoRoutine) {
    // Kunden.DB has no fill-ins and gets an empty routine. The name lookup accepts lower case
    // without the extension.
    EXPECT_FALSE(dbstructure::FillInFields(QStringLiteral("Kunden.DB")));
    EXPECT_TRUE(dbstructure::FillInFields(QStringLiteral("objtaet")));
}

class CopyWithFillIn : public ::testing::Test {
protected:
    // Each test gets two fresh databases in temporary directories, with syncToDisk turned off.
    void SetUp() override {
        table::Database::Options options;
        options.syncToDisk = false;
        oldDb = table::Database::open(oldDir.path(), options);
        newDb = table::Database::open(newDir.path(), options);
    }

    // The old table: the given fields of the defined one, in their order.
    void createOld(const char* name, const QStringList& fieldNames, const QStringList& extra = {}) {
        const table::TableDef& defined = builtInSchema(name).def;
        // Keeps the defined field order rather than the order of fieldNames, and copies no
        // indexes. Extra fields go at the end as Smallint with size 0.
        table::TableDef old;
        old.name = defined.name;
        for (const table::FieldDef& f : defined.fields) {
            if (fieldNames.contains(f.name))
                old.fields.append(f);
        }
        for (const QString& e : extra)
            old.fields.append({e, FieldType::Smallint, 0});
        oldDb->createTable(old);
    }

    void addOldRow(const char* name, const QVariantList& values) {
        table::Table t(oldDb, QString::fromLatin1(name));
        t.open();
        t.append();
        // Values are set by position, so they must follow the old table's field order.
        for (int i = 0; i < values.size(); ++i)
            t.field(i).setValue(values[i]);
        t.post();
    }

    // Declared before the databases, so the directories are destroyed after them.
    QTemporaryDir oldDir, newDir;
    std::shared_ptr<table::Database> oldDb, newDb;
};

TEST_F(CopyWithFillIn, NewFieldsGetTheirValuesOldOnesKeepTheirs) {
    createOld("ObjTaet.db", {QStringLiteral("TS_ID"), QStringLiteral("TS_Func")});
    addOldRow("ObjTaet.db", {1, QVariant()}); // TS_Func was there and null
    addOldRow("ObjTaet.db", {2, 3});
    // The old table has TS_ID and TS_Func only, so every other field of the new table counts as
    // one the old table lacked.
    ASSERT_TRUE(dbstructure::CreateTable(*newDb, QStringLiteral("ObjTaet.db"), true));

    table::CopyOptions options;
    options.fillIn = dbstructure::FillInFields(QStringLiteral("ObjTaet.db"));
    const table::CopyResult result = table::copyRows(*oldDb, QStringLiteral("ObjTaet.db"), *newDb,
                                                     QStringLiteral("ObjTaet.db"), options);
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(result.failedFields, 0);

    table::Table t(newDb, QStringLiteral("ObjTaet.db"));
    t.open();
    ASSERT_TRUE(t.findKey({1}));
    // In row 1, TS_Func existed and was null, so it stays null although it has a fill-in of 0.
    EXPECT_TRUE(t[QStringLiteral("TS_Func")].isNull());
    ASSERT_FALSE(t[QStringLiteral("TS_Param")].isNull()); // the old table lacked it
    // asString cannot tell null from empty; the isNull check above does.
    EXPECT_EQ(t[QStringLiteral("TS_Param")].asString(), QString());
    EXPECT_TRUE(t.field(1).isNull()); // lacked, but without a fill-in value
    ASSERT_TRUE(t.findKey({2}));
    EXPECT_EQ(t[QStringLiteral("TS_Func")].asInteger(), 3);
}

// A field that reaches the new table under another name counts as one the
// old table had: its null stays.
TEST_F(CopyWithFillIn, RenamedFieldsKeepTheOldValue) {
    // The old table has O_ID plus O_AktivAlt, which the renames below map to O_Aktiv.
    createOld("Objekte.DB", {QStringLiteral("O_ID")}, {QStringLiteral("O_AktivAlt")});
    addOldRow("Objekte.DB", {7, QVariant()});
    ASSERT_TRUE(dbstructure::CreateTable(*newDb, QStringLiteral("Objekte.DB"), false));
    const QHash<QString, QString> renames{
        {QStringLiteral("O_AktivAlt"), QStringLiteral("O_Aktiv")}};
    table::CopyOptions options;
    options.renames = renames;
    // Passing the renames lets the routine count O_Aktiv as present in the old table. The table
    // name is also found here in capitals without the extension.
    options.fillIn = dbstructure::FillInFields(QStringLiteral("OBJEKTE"), renames);
    table::copyRows(*oldDb, QStringLiteral("Objekte.DB"), *newDb, QStringLiteral("Objekte.DB"),
                    options);

    table::Table t(newDb, QStringLiteral("Objekte.DB"));
    t.open();
    ASSERT_TRUE(t.findKey({7}));
    EXPECT_TRUE(t[QStringLiteral("O_Aktiv")].isNull());
    // The fallbacks mark null: asBooleanOr(true) would give true and asIntegerOr(-1) would give
    // -1. These checks pass only when the fill-ins false, 1 and 1 were written.
    EXPECT_FALSE(t[QStringLiteral("O_Selected")].asBooleanOr(true));
    EXPECT_EQ(t[QStringLiteral("O_Zahlintervall2")].asIntegerOr(-1), 1);
    EXPECT_EQ(t[QStringLiteral("O_KopienRg3")].asIntegerOr(-1), 1);
    // O_Name1 was lacked too, but it has no fill-in value, so it stays null.
    EXPECT_TRUE(t[QStringLiteral("O_Name1")].isNull());
}

} // namespace
