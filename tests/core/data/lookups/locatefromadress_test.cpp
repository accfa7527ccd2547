/*
 * Checks that LocateFromAdress moves the customer or staff table to the record that the current
 * address row links to, chosen by a kind letter. The test adds rows to the client database,
 * creates the data module and opens its address, customer and staff tables. It then positions the
 * address table before each call.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/datamodule.h"
#include "core/data/lookups/locatefromadress.h"
#include "platform/table/table.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class LocateFromAdressTest : public datatest::ClientDbFixture {
protected:
    // Releases the data module and its tables before the fixture's own tear-down runs.
    void TearDown() override {
        dm.reset();
        ClientDbFixture::TearDown();
    }
    // Reads an integer field of the current record, giving 0 when the field has no value.
    int current(table::Table& t, const QString& field) { return t.field(field).asIntegerOr(0); }
    std::unique_ptr<TDataModule1> dm;
};

TEST_F(LocateFromAdressTest, FollowsTheLinkOfTheCurrentAddress) {
    for (int nr : {1001, 1002, 1003})
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, nr - 1000}, {u"K_Nr"_s, nr}});
    for (int nr : {7, 8})
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, nr}, {u"P_Nr"_s, nr}});
    addRow(u"Adress.DB"_s, {{u"A_Nr"_s, 1}, {u"A_KundenNr"_s, 1002}, {u"A_PersonalNr"_s, 8}});
    addRow(u"Adress.DB"_s, {{u"A_Nr"_s, 2}}); // no links
    addRow(u"Adress.DB"_s, {{u"A_Nr"_s, 3}, {u"A_KundenNr"_s, 4711}});
    dm = std::make_unique<TDataModule1>();
    dm->DataModuleCreate();
    table::Table& adress = dm->TabAdress();
    table::Table& kunden = dm->TabKunden();
    table::Table& personal = dm->TabPersonal();
    // These are opened only if DataModuleCreate left them closed. The customer table is asserted
    // open but never opened here.
    if (!adress.isOpen())
        dm->OpenDataTable(adress);
    if (!personal.isOpen())
        dm->OpenDataTable(personal);
    ASSERT_TRUE(adress.isOpen() && kunden.isOpen() && personal.isOpen());

    ASSERT_TRUE(adress.locate({u"A_Nr"_s}, {1}));
    // Both tables start on their first records (K_Nr 1001, P_Nr 7), so any move shows against
    // these values.
    kunden.first();
    personal.first();
    LocateFromAdress('X'); // no such kind
    EXPECT_EQ(current(kunden, u"K_Nr"_s), 1001);
    LocateFromAdress('K');
    EXPECT_EQ(current(kunden, u"K_Nr"_s), 1002);
    EXPECT_EQ(current(personal, u"P_Nr"_s), 7) << "only the named kind moves";
    LocateFromAdress('P');
    EXPECT_EQ(current(personal, u"P_Nr"_s), 8);

    // Without a link (0) or with a link to a missing record nothing moves.
    for (int address : {2, 3}) {
        ASSERT_TRUE(adress.locate({u"A_Nr"_s}, {address}));
        LocateFromAdress('K');
        EXPECT_EQ(current(kunden, u"K_Nr"_s), 1002) << address;
    }
}

} // namespace
