/*
 * Checks how one month's overhead is spread. readMainStore reads the month's booking of the cost
 * type on object 0. plan shares it among objects by a key read from the revenue or costs of a
 * period, and book writes each share as a detail row, with the main store's minus amount. The
 * calls run in that order, and each plan replaces the previous bookings. A failed booking leaves
 * both statistics tables unchanged.
 */
#include "commercial/bookings/costbookings.h"
#include "operations/overheaddistribution.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "timerecordfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace operationstest {
namespace {

const QDate kMarchFirst(2026, 3, 1);

// Objects 10, 11 and 12 of customer 100; cost type 500 is overhead, 501
// travel costs; costs of the month booked per object, overhead on the main
// store.
class Overhead : public TimeRecords {
protected:
    void SetUp() override {
        TimeRecords::SetUp();
        addActiveObject(12, 100, u"Haus C"_s);
        // Sets A_Personal on cost type 500, the type every test distributes.
        setField(u"Kostart.DB"_s, u"A_Nr"_s, 500, u"A_Personal"_s, true);
    }
    // The month's detail row of the cost type and object: K_Zugang; -1 without row.
    double detail(int kostart, int objektNr) {
        auto t = open(u"KostSumD.db"_s);
        if (!t->locate({u"K_Jahr"_s, u"K_Monat"_s, u"K_Kostart"_s, u"K_ObjektNr"_s},
                       {2026, 3, kostart, objektNr}))
            return -1;
        // A null K_Zugang reads as 0, so an emptied row reads 0 and a missing one -1.
        return t->field(u"K_Zugang"_s).asFloatOr(0);
    }
    // Every row of both statistics tables, to compare before and after.
    QStringList statistics() { return tableRows({u"KostSumH.db"_s, u"KostSumD.db"_s}); }
    // Object and amount of each planned booking, in the order plan made them.
    std::vector<std::pair<int, double>> zugaenge(const OverheadDistribution& d) {
        std::vector<std::pair<int, double>> out;
        for (const OverheadBooking& b : d.bookings())
            out.emplace_back(b.objektNr, b.zugang);
        return out;
    }
};

TEST_F(Overhead, TheMonthsCostsShareTheMainStoresOverhead) {
    // BookKostSum takes object, cost type, date, then costs first and revenue last.
    BookKostSum(10, 501, kMarchFirst, 300.0, 0, 0);
    BookKostSum(11, 501, kMarchFirst, 100.0, 0, 0);
    BookKostSum(0, 500, kMarchFirst, 100.0, 0, 0);
    OverheadDistribution d(500, 2026, 3);
    ASSERT_TRUE(d.readMainStore());
    EXPECT_DOUBLE_EQ(d.mainStore().zugang, 100.0);
    ASSERT_TRUE(d.plan(DistributionKey::KostenMonat));
    d.book();
    // 400 of costs in total: object 10 takes 300/400 of 100 and object 11 takes 100/400, and the
    // main store is left at 0.
    EXPECT_DOUBLE_EQ(detail(500, 10), 75.0);
    EXPECT_DOUBLE_EQ(detail(500, 11), 25.0);
    EXPECT_DOUBLE_EQ(detail(500, 0), 0.0);
    // Distributed once: the main store holds nothing more.
    OverheadDistribution again(500, 2026, 3);
    EXPECT_FALSE(again.readMainStore());
}

TEST_F(Overhead, RoundingLeavesTheRestOnTheFirstLargestAndNegativeValuesTakeNegativeShares) {
    // Shares round to cents, and the object with the largest key value (the first of equals) takes
    // the rest and is booked last. 100/3 gives 33.33 twice and 33.34 to object 10; keys 300, -100
    // and 0 sum to 200 and give 150, -50 and 0.
    const struct {
        const char* name;
        std::vector<double> costs; // objects 10, 11, 12
        std::vector<std::pair<int, double>> expected;
    } cases[] = {
        {"ThreeEqual", {1.0, 1.0, 1.0}, {{0, -100.0}, {11, 33.33}, {12, 33.33}, {10, 33.34}}},
        {"Negative", {300.0, -100.0, 0.0}, {{0, -100.0}, {11, -50.0}, {12, 0.0}, {10, 150.0}}},
        {"LargestLater", {1.0, 3.0, 0.0}, {{0, -100.0}, {10, 25.0}, {12, 0.0}, {11, 75.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table::aliases::database(u"LumoDB"_s)->emptyTable(u"KostSumH.db"_s);
        table::aliases::database(u"LumoDB"_s)->emptyTable(u"KostSumD.db"_s);
        for (size_t i = 0; i < c.costs.size(); ++i)
            BookKostSum(10 + int(i), 501, kMarchFirst, c.costs[i], 0, 0);
        BookKostSum(0, 500, kMarchFirst, 100.0, 0, 0);
        OverheadDistribution d(500, 2026, 3);
        ASSERT_TRUE(d.readMainStore());
        ASSERT_TRUE(d.plan(DistributionKey::KostenMonat));
        EXPECT_EQ(zugaenge(d), c.expected);
    }
}

TEST_F(Overhead, KeysReadRevenueOrCostsOfTheirPeriod) {
    BookKostSum(10, 501, QDate(2026, 1, 1), 0, 0, 100.0); // revenue in January
    BookKostSum(11, 501, kMarchFirst, 0, 0, 300.0);       // revenue in March
    BookKostSum(10, 501, QDate(2025, 6, 1), 50.0, 0, 0);  // costs of an earlier year
    BookKostSum(0, 500, kMarchFirst, 80.0, 0, 0);
    OverheadDistribution d(500, 2026, 3);
    ASSERT_TRUE(d.readMainStore());
    ASSERT_TRUE(d.plan(DistributionKey::ErloesMonat));
    // ErloesMonat uses March revenue only, so object 11 takes all 80.
    EXPECT_EQ(zugaenge(d), (std::vector<std::pair<int, double>>{{0, -80.0}, {11, 80.0}}));
    ASSERT_TRUE(d.plan(DistributionKey::ErloesJahr));
    // ErloesJahr sums the revenue of 2026: 100 and 300 give 20 and 60.
    EXPECT_EQ(zugaenge(d),
              (std::vector<std::pair<int, double>>{{0, -80.0}, {10, 20.0}, {11, 60.0}}));
    ASSERT_TRUE(d.plan(DistributionKey::KostenGesamt));
    // KostenGesamt takes costs of every period, so only object 10's 50 from 2025 counts and object
    // 11 keeps a zero share.
    EXPECT_EQ(zugaenge(d),
              (std::vector<std::pair<int, double>>{{0, -80.0}, {11, 0.0}, {10, 80.0}}));
    // No costs at all in March: nothing to key by.
    EXPECT_FALSE(d.plan(DistributionKey::KostenMonat));
    // A failed plan leaves no bookings from the previous key.
    EXPECT_TRUE(d.bookings().empty());
}

TEST_F(Overhead, ASumWithoutAPositiveValueIsNoKey) {
    BookKostSum(10, 501, kMarchFirst, -100.0, 0, 0);
    BookKostSum(11, 501, kMarchFirst, -50.0, 0, 0);
    BookKostSum(0, 500, kMarchFirst, 100.0, 0, 0);
    OverheadDistribution d(500, 2026, 3);
    ASSERT_TRUE(d.readMainStore());
    EXPECT_FALSE(d.plan(DistributionKey::KostenMonat));
    EXPECT_TRUE(d.bookings().empty());
}

TEST_F(Overhead, AFailingBookingLeavesTheStatisticsAsTheyWere) {
    BookKostSum(10, 501, kMarchFirst, 300.0, 0, 0);
    BookKostSum(11, 501, kMarchFirst, 100.0, 0, 0);
    BookKostSum(0, 500, kMarchFirst, 100.0, 0, 0);
    const QStringList before = statistics();
    OverheadDistribution d(500, 2026, 3);
    ASSERT_TRUE(d.readMainStore());
    ASSERT_TRUE(d.plan(DistributionKey::KostenMonat));
    // The second booking (object 11) fails.
    failOn(u"INSERT ON KostSumD WHEN NEW.K_ObjektID = 11"_s);
    // The main store's booking comes first and is undone too, so its detail row still reads 100.
    EXPECT_THROW(d.book(), std::exception);
    stopFailing();
    EXPECT_EQ(statistics(), before);
    EXPECT_DOUBLE_EQ(detail(500, 0), 100.0);
}

} // namespace
} // namespace operationstest
