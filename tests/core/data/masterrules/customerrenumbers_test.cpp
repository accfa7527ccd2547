// A paper printed under a number its customer has left since is his: the
// renumber record names him through later renumbers, forgets a number given
// to a customer again, and goes with him when he is deleted.
#include "core/data/masterrules/customerrenumbers.h"
#include "core/data/recordrulesfixture.h"

#include <algorithm>

namespace customerrenumbers {
namespace {

using datatest::kDb;

class CustomerRenumbers : public datatest::RecordRulesWithDeleteRight {
protected:
    void renumber(int from, int to) {
        table::Table& t = customerWithNr(from);
        presenter.answers = {true};
        t.edit();
        t.field(QStringLiteral("K_Nr")).setValue(to);
        t.post();
    }
    int living(int nr) { return LivingCustomerNr(*table::aliases::database(kDb), nr); }
    QList<int> former(int nr) {
        QList<int> numbers = FormerCustomerNrs(*table::aliases::database(kDb), nr);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
};

TEST_F(CustomerRenumbers, EveryNumberHeLeftNamesHimThroughLaterRenumbersAndBackAgain) {
    addCustomer(1, 1);
    addCustomer(2, 2);
    renumber(1, 3);
    renumber(3, 5);
    const struct { int printed, now; } chain[] = {{1, 5}, {3, 5}, {5, 5}, {2, 2}, {7, 7}};
    for (const auto& c : chain)
        EXPECT_EQ(living(c.printed), c.now) << c.printed;
    EXPECT_EQ(former(5), (QList<int>{1, 3}));
    EXPECT_TRUE(former(2).isEmpty());

    // Back to the first number: it is his own again, and the others name him.
    renumber(5, 1);
    for (const int printed : {1, 3, 5})
        EXPECT_EQ(living(printed), 1) << printed;
    EXPECT_EQ(former(1), (QList<int>{3, 5}));
}

TEST_F(CustomerRenumbers, ANumberGivenAgainAndADeletedCustomerNameNobodyElse) {
    addCustomer(1, 1);
    addCustomer(2, 2);
    renumber(1, 3);
    renumber(2, 4);
    // A customer deleted since: his papers keep the number printed on them.
    presenter.answers = {true, true};
    customerWithNr(3).deleteRecord();
    EXPECT_EQ(living(1), 1);
    EXPECT_EQ(living(3), 3);

    // Number 2 given to a new customer names him, also once he is gone again.
    table::Table& t = kunden();
    t.append();
    t.field(QStringLiteral("K_Nr")).setValue(2);
    t.post();
    EXPECT_EQ(living(2), 2);
    EXPECT_TRUE(former(4).isEmpty());
    presenter.answers = {true, true};
    customerWithNr(2).deleteRecord();
    EXPECT_EQ(living(2), 2);
}

// A database of an earlier version has no record yet: a paper's number is
// taken as it stands, and the first renumber makes the record.
TEST_F(CustomerRenumbers, ADatabaseWithoutTheRecordGetsItWithTheFirstRenumber) {
    auto db = table::aliases::database(kDb);
    db->dropTable(QStringLiteral("KdUmnum.DB"));
    addCustomer(1, 1);
    addCustomer(2, 2);
    EXPECT_EQ(living(1), 1);
    EXPECT_TRUE(former(1).isEmpty());
    // A delete finds no record of the customer to take along.
    presenter.answers = {true, true};
    customerWithNr(2).deleteRecord();
    renumber(1, 3);
    EXPECT_TRUE(db->exists(QStringLiteral("KdUmnum.DB")));
    EXPECT_EQ(living(1), 3);
}

} // namespace
} // namespace customerrenumbers
