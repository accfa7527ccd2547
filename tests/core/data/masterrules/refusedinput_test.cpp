#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"
#include "platform/table/tableerror.h"

#include <functional>

namespace {

using datatest::RecordRules;
using namespace Qt::StringLiterals;

// What the record rules refuse of the input is raised as a refused input,
// which the log does not keep as a fault of the database: a taken number,
// weekdays out of range, a VAT rate that cannot go.
TEST_F(RecordRules, TheRulesRefuseInputAsARefusalNotAsADatabaseFault) {
    addCustomer(1, 1);
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 1}, {u"O_Nr"_s, 10}});
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 5}});
    table::aliases::database(datatest::kDb)->emptyTable(u"Mwstsatz.db"_s);
    addRow(u"Mwstsatz.db"_s, {{u"Mwst_ID"_s, 1}, {u"Mwst_Nr"_s, 1}});
    shared(dm->TabObjekt()).locate({u"O_Nr"_s}, {10});
    const struct {
        const char* road;
        std::function<void()> refused;
        std::function<void()> after;
    } roads[] = {
        {"a customer's taken number",
         [this] {
             table::Table& t = shared(dm->TabKunden());
             t.append();
             t.field(u"K_Nr"_s).setValue(1);
             t.post();
         },
         [this] { dm->TabKunden().cancel(); }},
        {"weekdays out of range",
         [this] {
             table::Table& t = shared(dm->TabObjTaetig());
             t.append();
             t.field(u"TS_Taetigkeit"_s).setValue(5);
             t.field(u"TS_Wtag"_s).setValue(u"9x"_s);
             t.post();
         },
         [this] { dm->TabObjTaetig().cancel(); }},
        {"a delivered VAT rate deleted",
         [this] {
             table::Table& t = shared(dm->TabMwst());
             t.first();
             t.deleteRecord();
         },
         [] {}},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        bool refusal = false;
        try {
            road.refused();
        } catch (const DbError& e) {
            refusal = table::IsRefusedInput(e);
        }
        EXPECT_TRUE(refusal);
        road.after();
    }
}

} // namespace
