#include "commercial/bookings/costbookings.h"
#include "operations/labourcosts.h"
#include "operations/overheaddistribution.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "timerecordfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace operationstest {
namespace {

const QDate kLabourMonthStart(2026, 3, 1);

// Working time is cost: what time entry books shows in "Kosten Periode".
class LabourCosts : public TimeRecords {
protected:
    struct Sums {
        double zugang = -1, bestand = -1;
    };
    // The month's detail row of cost type and object; -1 without row.
    Sums detail(int kostart, int objektNr, const QDate& day = QDate(2026, 3, 1)) {
        auto t = open(u"KostSumD.db"_s);
        if (!t->locate({u"K_Jahr"_s, u"K_Monat"_s, u"K_Kostart"_s, u"K_ObjektNr"_s},
                       {day.year(), day.month(), kostart, objektNr}))
            return {};
        return {t->field(u"K_Zugang"_s).asFloatOr(0), t->field(u"K_Bestand"_s).asFloatOr(0)};
    }
    // The month's costs of an object over all cost types, as "Kosten Periode" shows them.
    double periodCosts(int objektId) {
        auto t = open(u"KostSumH.db"_s);
        if (!t->locate({u"K_Jahr"_s, u"K_Monat"_s, u"K_Kostart"_s, u"K_ObjektID"_s},
                       {2026, 3, -1, objektId}))
            return 0;
        return t->field(u"K_Zugang"_s).asFloatOr(0) - t->field(u"K_Bestand"_s).asFloatOr(0);
    }
    double customerCosts() {
        auto t = open(u"KUmsatz.DB"_s);
        if (!t->locate({u"U_Kunde"_s, u"U_Jahr"_s, u"U_Monat"_s}, {100, 2026, 3}))
            return 0;
        return t->field(u"U_Kosten"_s).asFloatOr(0);
    }
    int storedKostart(const char* file, const char* field) {
        auto t = open(QString::fromLatin1(file));
        t->first();
        return t->field(QString::fromLatin1(field)).asIntegerOr(-1);
    }
    QStringList statistics() {
        return tableRows({u"KostSumH.db"_s, u"KostSumD.db"_s, u"KUmsatz.DB"_s});
    }
};

// Eight hours at 12.00 on object 10: 96.00 of costs, none of it stock, under
// the record's own labour cost type or, without one, under the labour cost
// type; the record keeps the cost type it has.
TEST_F(LabourCosts, TimeEntryBooksLabourAsCostsWithoutStock) {
    const struct {
        const char* name;
        int kostart;
    } cases[] = {{"labour cost type", 500}, {"no cost type", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file :
             {u"Zeiterf.DB"_s, u"Kosten.DB"_s, u"KostSumH.db"_s, u"KostSumD.db"_s, u"KUmsatz.DB"_s})
            table::aliases::database(u"LumoDB"_s)->emptyTable(file);
        cursor().append(values(7, kMarch10, 8.0, 12.0, 1, 10, u"Treppe"_s, c.kostart));
        const Sums labour = detail(500, 10);
        EXPECT_DOUBLE_EQ(labour.zugang, 96.0);
        EXPECT_DOUBLE_EQ(labour.bestand, 0.0);
        EXPECT_DOUBLE_EQ(periodCosts(10), 96.0);
        EXPECT_DOUBLE_EQ(customerCosts(), 96.0);
        EXPECT_EQ(detail(0, 10).zugang, -1) << "nothing without a cost type";
        EXPECT_EQ(storedKostart("Kosten.DB", "K_KostArt"), 500);
        EXPECT_EQ(storedKostart("Zeiterf.DB", "Z_Kostart"), c.kostart);
    }
}

// A month of time entry on three objects: the overhead on the main store
// is distributed by the month's costs, in the ratio of the labour.
TEST_F(LabourCosts, TheMonthsLabourKeysTheOverheadDistribution) {
    addActiveObject(12, 100, u"Haus C"_s);
    addCostType(502, u"Bürokosten", 4);
    setField(u"Kostart.DB"_s, u"A_Nr"_s, 502, u"A_Personal"_s, true);
    int days = 0;
    for (QDate d = kLabourMonthStart; d.month() == 3; d = d.addDays(1)) {
        if (d.dayOfWeek() > Qt::Friday)
            continue;
        ++days;
        cursor().append(values(7, d, 2.0, 12.0, 1, 10, QString(), 0));
        cursor().append(values(7, d, 1.0, 12.0, 1, 11, QString(), 0));
        cursor().append(values(8, d, 1.0, 10.0, 1, 12, QString(), 0));
    }
    ASSERT_EQ(days, 22);
    EXPECT_DOUBLE_EQ(periodCosts(10), 528.0);
    EXPECT_DOUBLE_EQ(periodCosts(11), 264.0);
    EXPECT_DOUBLE_EQ(periodCosts(12), 220.0);

    BookKostSum(0, 502, kLabourMonthStart, 101.20, 0, 0);
    OverheadDistribution d(502, 2026, 3);
    ASSERT_TRUE(d.readMainStore());
    ASSERT_TRUE(d.plan(DistributionKey::KostenMonat)) << "a key from the month's labour";
    d.book();
    EXPECT_DOUBLE_EQ(detail(502, 10).zugang, 52.80);
    EXPECT_DOUBLE_EQ(detail(502, 11).zugang, 26.40);
    EXPECT_DOUBLE_EQ(detail(502, 12).zugang, 22.00);
    EXPECT_DOUBLE_EQ(detail(502, 0).zugang, 0.0);
}

// Labour booked before without a cost type counted as stock; opening the
// client moves it to the labour cost type once and logs it.
TEST_F(LabourCosts, LabourBookedAsStockIsRebookedOnceAsCosts) {
    // Without a cost type of rubric 1 time entry cannot name one: the
    // entry is booked without, as stock, as earlier versions did.
    setField(u"Kostart.DB"_s, u"A_Nr"_s, 500, u"A_RubrikNr"_s, 4);
    cursor().append(values(7, kMarch10, 8.0, 12.0, 1, 10, QString(), 0));
    cursor().append(values(8, kMarch10, 2.0, 10.0, 1, 11, QString(), 501));
    records.reset();
    EXPECT_DOUBLE_EQ(periodCosts(10), 0.0) << "booked as stock";
    const LabourRebooking waiting = RebookLabourWithoutKostart();
    EXPECT_EQ(waiting.moved, 0) << "no labour cost type to move to";
    EXPECT_TRUE(waiting.waitsForLabourKostart);

    setField(u"Kostart.DB"_s, u"A_Nr"_s, 500, u"A_RubrikNr"_s, 1);
    EXPECT_EQ(RebookLabourWithoutKostart().moved, 1);
    const Sums labour = detail(500, 10);
    EXPECT_DOUBLE_EQ(labour.zugang, 96.0);
    EXPECT_DOUBLE_EQ(labour.bestand, 0.0);
    const Sums none = detail(0, 10);
    EXPECT_DOUBLE_EQ(none.zugang, 0.0);
    EXPECT_DOUBLE_EQ(none.bestand, 0.0);
    EXPECT_DOUBLE_EQ(periodCosts(10), 96.0);
    EXPECT_DOUBLE_EQ(customerCosts(), 96.0) << "travel costs of type 501 stay stock";
    EXPECT_DOUBLE_EQ(detail(501, 11).zugang, 20.0);
    EXPECT_TRUE(logText().contains(
        u"Arbeitszeit ohne Kostenart: 1 Kosteneintrag als Kosten der Kostenart 500 umgebucht"_s));
    {
        auto t = open(u"Kosten.DB"_s);
        ASSERT_TRUE(t->locate({u"K_ObjID"_s}, {10}));
        EXPECT_EQ(t->field(u"K_KostArt"_s).asIntegerOr(-1), 500);
    }

    // Once moved, nothing is left to move.
    const QStringList after = statistics();
    const LabourRebooking again = RebookLabourWithoutKostart();
    EXPECT_EQ(again.moved, 0);
    EXPECT_FALSE(again.waitsForLabourKostart);
    EXPECT_EQ(statistics(), after);
}

} // namespace
} // namespace operationstest
