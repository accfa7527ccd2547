// Checks the definitions compiled into the program as a whole: both creation
// orders and the totals over every table of the client database.
#include "dbstructure/tableschemas.h"
#include "platform/errors.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using dbstructure::CreationStep;
using dbstructure::Database;
using dbstructure::ForceRule;
using dbstructure::RowsRule;
using dbstructure::TableSchema;
using dbstructure::TableSchemas;
using table::FieldType;

namespace {

// Loading raises a DbError naming the faulty file and table; show it.
const TableSchemas* builtIn() {
    // Each test calls this repeatedly. A DbError is reported with ADD_FAILURE, which does not end
    // the test by itself, and nullptr is returned. That is why every test opens with ASSERT_NE on
    // it before dereferencing.
    try {
        return &TableSchemas::builtIn();
    } catch (const DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
        return nullptr;
    }
}

// Resolves each client creation step to its schema, so the list follows the creation order and
// holds 101 tables, leaving out the postal-code template. It dereferences builtIn() without a
// check, so callers assert that it is non-null first.
QList<const TableSchema*> clientTables() {
    QList<const TableSchema*> tables;
    for (const CreationStep& step : builtIn()->creationOrder(Database::Client))
        tables.append(&builtIn()->get(step.table));
    return tables;
}

// The 102 here is one more than the 101 client steps counted below. The extra table is the one
// PostalCodeTemplateTable expects in neither creation order.
TEST(AllSchemas, EveryFileLoads) {
    const TableSchemas* schemas = builtIn();
    ASSERT_NE(schemas, nullptr);
    EXPECT_TRUE(schemas->hasCreationOrder());
    // The client database's tables and the postal-code template table.
    EXPECT_EQ(schemas->tables().size(), 102);
}

TEST(AllSchemas, ClientOrderListsEveryTableOnce) {
    ASSERT_NE(builtIn(), nullptr);
    const auto& order = builtIn()->creationOrder(Database::Client);
    // ASSERT rather than EXPECT, because the samples below index up to position 81 and
    // first()/last() need a non-empty list.
    ASSERT_EQ(order.size(), 101);
    QSet<QString> seen;
    for (const CreationStep& step : order) {
        EXPECT_NE(builtIn()->find(step.table), nullptr) << step.table.toStdString();
        // Names are reduced with TableLookupKey before counting. Two steps whose names reduce to
        // the same key therefore count once and pull the set below 101.
        seen.insert(dbstructure::TableLookupKey(step.table));
    }
    EXPECT_EQ(seen.size(), 101);
    EXPECT_EQ(order.first().table, QStringLiteral("Adress.DB"));
    EXPECT_EQ(order.last().table, QStringLiteral("KdUmnum.DB"));

    // Collected in creation order, so the expected list also fails if the forced tables swap
    // places.
    QStringList alwaysForced;
    QMap<RowsRule, int> rules;
    for (const CreationStep& step : order) {
        if (step.force == ForceRule::Always)
            alwaysForced.append(step.table);
        // QMap::operator[] inserts 0 for a rule not seen yet. The expected counts add up to
        // 68+6+13+13+1 = 101, so every step falls under one of these five rules.
        ++rules[step.rows];
    }
    EXPECT_EQ(alwaysForced, QStringList({"Firmen.DB", "Kunden.DB", "TourObj.db", "TourPers.DB"}));
    const QMap<RowsRule, int> expected = {{RowsRule::Copy, 68},
                                          {RowsRule::CopyWithFillIn, 6},
                                          {RowsRule::CopyElseDefaults, 13},
                                          {RowsRule::Defaults, 13},
                                          {RowsRule::DefaultsThenUserForms, 1}};
    EXPECT_EQ(rules, expected);
    const struct {
        int position;
        const char* table;
        RowsRule rows;
    } samples[] = {{8, "Artikel.DB", RowsRule::CopyWithFillIn},
                   {16, "Banken.DB", RowsRule::CopyElseDefaults},
                   {26, "Firmen.DB", RowsRule::CopyElseDefaults},
                   {36, "Kunden.DB", RowsRule::Copy},
                   {61, "QrFrmDef.DB", RowsRule::DefaultsThenUserForms},
                   {81, "Wochtag.db", RowsRule::Defaults}};
    // Positions are 1-based: position 8 reads order[7]. Each sample pins both the table at that
    // place and its row rule.
    for (const auto& s : samples) {
        EXPECT_EQ(order[s.position - 1].table, QString::fromUtf8(s.table));
        EXPECT_EQ(order[s.position - 1].rows, s.rows) << s.table;
    }
}

// The name list is compared exactly, order and case included: 17 tables, with BerSatz.db placed
// before BerKopf.db as written. The archive steps are then checked one by one, and every step must
// use BelowCurrentVersion and Copy.
TEST(AllSchemas, ArchiveOrderHoldsTheDocumentTables) {
    ASSERT_NE(builtIn(), nullptr);
    QStringList names;
    for (const table::TableDef& def : builtIn()->creationDefs(Database::Archive))
        names.append(def.name);
    EXPECT_EQ(names, QStringList({"Angkopf.DB", "AngSatz.DB", "Auftkopf.DB", "AuftSatz.DB",
                                  "BerSatz.db", "BerKopf.db", "ERKopf.DB", "ERSatz.DB", "LSkopf.DB",
                                  "LSsatz.DB", "Rechkopf.DB", "RechSatz.DB", "Gskopf.DB",
                                  "GsSatz.DB", "Bestkopf.DB", "BestSatz.DB", "Zeiterf.DB"}));
    for (const CreationStep& step : builtIn()->creationOrder(Database::Archive)) {
        EXPECT_EQ(step.force, ForceRule::BelowCurrentVersion) << step.table.toStdString();
        EXPECT_EQ(step.rows, RowsRule::Copy) << step.table.toStdString();
    }
}

// Counts field types over the 101 client tables only, so the template table's fields are left out.
// The expected values sum to 2044 fields. Because whole maps are compared, a type that is not
// listed also fails.
TEST(AllSchemas, FieldTypeTotals) {
    ASSERT_NE(builtIn(), nullptr);
    QMap<FieldType, int> counts;
    for (const TableSchema* s : clientTables()) {
        for (const table::FieldDef& field : s->def.fields)
            ++counts[field.type];
    }
    const QMap<FieldType, int> expected = {
        {FieldType::String, 664}, {FieldType::Smallint, 272}, {FieldType::Integer, 423},
        {FieldType::Float, 139},  {FieldType::Currency, 265}, {FieldType::Boolean, 75},
        {FieldType::Date, 97},    {FieldType::Time, 8},       {FieldType::DateTime, 6},
        {FieldType::Memo, 21},    {FieldType::FmtMemo, 72},   {FieldType::Graphic, 2},
    };
    EXPECT_EQ(counts, expected);
}

TEST(AllSchemas, IndexKindTotals) {
    ASSERT_NE(builtIn(), nullptr);
    // Each index lands in exactly one of the four buckets by its unique and descending flags, so
    // plain+unique+descending gives 297 indexes and both must stay 0.
    int primary = 0, plain = 0, unique = 0, descending = 0, both = 0;
    for (const TableSchema* s : clientTables()) {
        // The primary index is implied by the first field, so each table has one.
        primary += !s->def.fields.isEmpty();
        for (const table::IndexDef& index : s->def.indexes) {
            EXPECT_TRUE(index.caseInsensitive);
            EXPECT_LE(index.fields.size(), 4);
            plain += !index.unique && !index.descending;
            unique += index.unique && !index.descending;
            descending += index.descending && !index.unique;
            both += index.unique && index.descending;
        }
    }
    // 101 equals the client table count, so no client table has an empty field list.
    // DefaultRowAndFillInTables relies on this when it calls fields.first().
    EXPECT_EQ(primary, 101);
    EXPECT_EQ(plain, 272);
    EXPECT_EQ(unique, 21);
    EXPECT_EQ(descending, 4);
    EXPECT_EQ(both, 0);
}

TEST(AllSchemas, DefaultRowAndFillInTables) {
    ASSERT_NE(builtIn(), nullptr);
    int withRows = 0;
    QStringList withFillIns;
    for (const TableSchema* s : clientTables()) {
        // Counts tables that have default rows, not the rows themselves.
        withRows += !s->defaultRows.isEmpty();
        if (!s->fillIns.isEmpty())
            withFillIns.append(s->def.name);
    }
    EXPECT_EQ(withRows, 27);
    // Sorted without regard to case so the expected list can be written alphabetically: ObjTaet.db
    // comes before ORgDef.db.
    withFillIns.sort(Qt::CaseInsensitive);
    EXPECT_EQ(withFillIns, QStringList({"Artikel.DB", "Objekte.DB", "ObjTaet.db", "ORgDef.db",
                                        "Taetig.DB", "Touren.DB"}));
    // Only Banken.DB is keyed by a text; every other key is an Integer.
    for (const TableSchema* s : clientTables()) {
        const table::FieldDef& key = s->def.fields.first();
        if (s->def.name == QLatin1String("Banken.DB"))
            EXPECT_EQ(key.type, FieldType::String);
        else
            EXPECT_EQ(key.type, FieldType::Integer) << s->def.name.toStdString();
    }
}

TEST(AllSchemas, PostalCodeTemplateTable) {
    ASSERT_NE(builtIn(), nullptr);
    // find returns nullptr for an unknown name, hence the ASSERT before plz is dereferenced.
    const TableSchema* plz = builtIn()->find(QStringLiteral("plz.db"));
    ASSERT_NE(plz, nullptr);
    QStringList fields;
    for (const table::FieldDef& field : plz->def.fields)
        fields.append(field.name);
    // Checked with contains, so field order and further fields do not matter.
    for (const char* name : {"P_ID", "PLZ", "ORT", "VORWAHL"})
        EXPECT_TRUE(fields.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(std::any_of(plz->def.indexes.begin(), plz->def.indexes.end(),
                            [](const auto& index) { return index.name == "I_VwlPlz"; }));
    // The template's lookup key must be absent from the creation steps of both databases; the
    // table is defined but is not among the tables either order creates.
    for (Database db : {Database::Client, Database::Archive}) {
        for (const CreationStep& step : builtIn()->creationOrder(db))
            EXPECT_NE(dbstructure::TableLookupKey(step.table), QStringLiteral("plz"));
    }
}

TEST(AllSchemas, NamesResolveWithoutRegardToCase) {
    ASSERT_NE(builtIn(), nullptr);
    const TableSchema& zahlart = builtIn()->get(QStringLiteral("Zahlart.DB"));
    // Compared by address: every spelling, with or without the extension, must lead to the very
    // schema that get() returned.
    for (const char* name : {"ZahlArt.db", "ZahlArt.DB", "zahlart", "ZAHLART.DB"})
        EXPECT_EQ(builtIn()->find(QString::fromUtf8(name)), &zahlart) << name;
    // An index may spell its field in another case than the field list does;
    // it keeps its own spelling.
    const auto& indexes = builtIn()->get(QStringLiteral("BerKopf.db")).def.indexes;
    const auto objekt = std::find_if(indexes.begin(), indexes.end(),
                                     [](const auto& index) { return index.name == "B_IObjekt"; });
    ASSERT_NE(objekt, indexes.end());
    // QStringList comparison is case-sensitive, so this holds the index to its own spelling of
    // each field.
    EXPECT_EQ(objekt->fields, QStringList({"B_ObjektNr", "B_Druckdatum"}));
}

} // namespace
