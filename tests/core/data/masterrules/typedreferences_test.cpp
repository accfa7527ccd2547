// A reference checked where it is typed: into the data module's table
// object a number no record holds is refused as it is set and the row keeps
// its value, while a run's cursor of its own stores the number it copies (a
// daily list keeps the employee it was made for, deleted since). A reference
// checked wherever its row is stored refuses that number from any writer,
// a cursor of its own too (a copy, a take-over), naming the field.
#include "core/data/masterrules/masterreferences.h"
#include "core/data/recordrulesfixture.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::vector<MasterReference> referencesChecked(bool typedOnly) {
    std::vector<MasterReference> checked;
    for (const MasterReference& r : MasterReferences())
        if (r.typedOnly == typedOnly)
            checked.push_back(r);
    return checked;
}

std::string testName(const ::testing::TestParamInfo<MasterReference>& info) {
    return QString(table::physicalName(info.param.file) + u'_' + info.param.field).toStdString();
}

class TypedReferences : public datatest::RecordRules,
                        public ::testing::WithParamInterface<MasterReference> {};

TEST_P(TypedReferences, ANumberNoRecordHoldsIsRefusedWhereTypedAndStoredByARun) {
    const MasterReference& ref = GetParam();
    const QString key = dbstructure::TableSchemas::builtIn().get(ref.file).def.fields.first().name;
    datatest::FieldValues row{{key, 1}, {ref.field, 0}};
    table::Table* shared = dm->findTable(ref.file);
    ASSERT_NE(shared, nullptr);
    // A document's line shows under its head.
    if (table::Table* head = shared->master()) {
        addRow(head->tableName(), {{shared->masterFields().first(), 1}});
        row.append({shared->detailFields().first(), 1});
        if (!head->isOpen())
            head->open();
        head->refresh();
        ASSERT_TRUE(head->locate({shared->masterFields().first()}, {1}));
    }
    addRow(ref.file, row);
    if (!shared->isOpen())
        shared->open();
    shared->refresh();
    ASSERT_TRUE(shared->locate({key}, {1}));
    shared->edit();
    try {
        shared->field(ref.field).setValue(99);
        FAIL() << "taken";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.fieldName(), ref.field);
        EXPECT_TRUE(e.message().endsWith(u" 99 ist nicht vorhanden."_s))
            << e.message().toStdString();
    }
    EXPECT_EQ(shared->field(ref.field).asIntegerOr(-1), 0);
    shared->cancel();

    auto own = open(ref.file);
    own->append();
    own->field(key).setValue(2);
    own->field(ref.field).setValue(99);
    EXPECT_NO_THROW(own->post());
}

INSTANTIATE_TEST_SUITE_P(EveryTypedReference, TypedReferences,
                         ::testing::ValuesIn(referencesChecked(true)), testName);

class StoredReferences : public datatest::RecordRules,
                         public ::testing::WithParamInterface<MasterReference> {};

TEST_P(StoredReferences, ARowNamingNoRecordIsRefusedByEveryWriterOneNamingARecordStored) {
    const MasterReference& ref = GetParam();
    const NumberedTableRules& rules = TableRulesOf(ref.master);
    datatest::FieldValues master{{rules.keyField, 5}};
    if (!rules.numberField.isEmpty())
        master.append({rules.numberField, 5});
    if (ref.master == u"TabKostart"_s)
        master.append({u"A_RubrikNr"_s, 1});
    addRow(TableObjectFile(ref.master), master);

    const QString key = dbstructure::TableSchemas::builtIn().get(ref.file).def.fields.first().name;
    const int id = keyAfterLargest(ref.file, key);
    auto own = open(ref.file);
    own->append();
    own->field(key).setValue(id);
    own->field(ref.field).setValue(99);
    try {
        own->post();
        FAIL() << "stored";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.fieldName(), ref.field);
        EXPECT_TRUE(e.message().endsWith(u" 99 ist nicht vorhanden."_s))
            << e.message().toStdString();
    }
    own->field(ref.field).setValue(5);
    EXPECT_NO_THROW(own->post());
    own->refresh();
    ASSERT_TRUE(own->locate({key}, {id}));
    EXPECT_EQ(own->field(ref.field).asIntegerOr(0), 5);
}

INSTANTIATE_TEST_SUITE_P(EveryStoredReference, StoredReferences,
                         ::testing::ValuesIn(referencesChecked(false)), testName);

} // namespace
