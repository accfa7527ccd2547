// A reference checked where it is typed: into the data module's table
// object a number no record holds is refused as it is set and the row keeps
// its value, while a run's cursor of its own stores the number it copies (a
// daily list keeps the employee it was made for, deleted since).
#include "core/data/masterrules/masterreferences.h"
#include "core/data/recordrulesfixture.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::vector<MasterReference> typedReferences() {
    std::vector<MasterReference> typed;
    for (const MasterReference& r : MasterReferences())
        if (r.typedOnly)
            typed.push_back(r);
    return typed;
}

class TypedReferences : public datatest::RecordRules,
                        public ::testing::WithParamInterface<MasterReference> {};

TEST_P(TypedReferences, ANumberNoRecordHoldsIsRefusedWhereTypedAndStoredByARun) {
    const MasterReference& ref = GetParam();
    const QString key = dbstructure::TableSchemas::builtIn().get(ref.file).def.fields.first().name;
    addRow(ref.file, {{key, 1}, {ref.field, 0}});
    table::Table* shared = dm->findTable(ref.file);
    ASSERT_NE(shared, nullptr);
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
                         ::testing::ValuesIn(typedReferences()),
                         [](const ::testing::TestParamInfo<MasterReference>& info) {
                             return QString(table::physicalName(info.param.file) + u'_' +
                                            info.param.field)
                                 .toStdString();
                         });

} // namespace
