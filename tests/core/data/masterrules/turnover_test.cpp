/*
 * Checks how bookings reach the customer and article turnover tables, and how month names are
 * shown. AddKUmsatz and AddAUmsatz take an owner, an amount, a cost and a date. The first time an
 * owner and year are booked, twelve month rows are created, one per month. Each booking then adds
 * its rounded amount and cost to the row for its month. Missing months of a partly filled year are
 * created with keys of their own. InstallTurnoverMonthNames, set on a data module, fills a
 * month-name field from U_Monat.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/datamodule.h"
#include "core/data/masterrules/turnover.h"
#include "core/values/packeddate.h"
#include "platform/table/table.h"

#include <QMap>
#include <QSet>
#include <tuple>

namespace {

using datatest::ClientDbFixture;

class Turnover : public ClientDbFixture {};

TEST_F(Turnover, ABookingInANewYearCreatesTwelveMonthRowsAndAddsRounded) {
    const struct {
        const char* file;
        const char* owner;
        // Both add functions share one signature, so a single loop can test the customer table and
        // the article table alike.
        void (*add)(int, double, double, TPackedDate);
    } kinds[] = {{"KUmsatz.DB", "U_Kunde", AddKUmsatz}, {"AUmsatz.DB", "U_ArtikelID", AddAUmsatz}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        // March gets 100.004 + 20.0 and costs of 1.234 + 0.5. The expectations of 120.0 and 1.73
        // show that amounts are kept to two decimals.
        kind.add(7, 100.004, 1.234, TPackedDate(2026, 3, 15));
        kind.add(7, 20.0, 0.5, TPackedDate(2026, 3, 1));
        // At two decimals 0.004 rounds to nothing, yet May's row must still exist with 0.
        kind.add(7, 0.004, 0, TPackedDate(2026, 5, 2));
        // A booking for another owner in another year must create its own twelve rows and leave
        // owner 7's 2026 rows untouched.
        kind.add(8, 5, 0, TPackedDate(2025, 12, 31));
        auto t = open(QString::fromLatin1(kind.file));
        QMap<int, double> amounts2026, costs2026;
        int rows2025 = 0;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
            const int owner = t->field(QString::fromLatin1(kind.owner)).asInteger();
            const int year = t->field(QStringLiteral("U_Jahr")).asInteger();
            if (owner == 8 && year == 2025)
                ++rows2025;
            if (owner != 7 || year != 2026)
                continue;
            const int month = t->field(QStringLiteral("U_Monat")).asInteger();
            // The same month appearing twice would mean the year's rows were created again instead
            // of reused.
            EXPECT_FALSE(amounts2026.contains(month)) << "month twice: " << month;
            amounts2026[month] = t->field(QStringLiteral("U_Betrag")).asFloat();
            costs2026[month] = t->field(QStringLiteral("U_Kosten")).asFloat();
        }
        EXPECT_EQ(rows2025, 12);
        ASSERT_EQ(amounts2026.size(), 12);
        EXPECT_DOUBLE_EQ(amounts2026[3], 120.0);
        EXPECT_DOUBLE_EQ(costs2026[3], 1.73);
        EXPECT_DOUBLE_EQ(amounts2026[5], 0.0);
        // January was never booked; its zero row exists only because the whole year was created.
        EXPECT_DOUBLE_EQ(amounts2026[1], 0.0);
    }
}

TEST_F(Turnover, AYearWithSomeMonthsGetsTheMissingOnesWithKeysOfTheirOwn) {
    // These seed a year that already has February (key 40) and September (key 41), so the
    // remaining ten months must be added.
    for (const auto& [id, month, amount] : {std::tuple{40, 2, 11.0}, std::tuple{41, 9, 12.0}})
        addRow(QStringLiteral("KUmsatz.DB"), {{QStringLiteral("U_ID"), id},
                                              {QStringLiteral("U_Kunde"), 7},
                                              {QStringLiteral("U_Jahr"), 2026},
                                              {QStringLiteral("U_Monat"), month},
                                              {QStringLiteral("U_Betrag"), amount}});
    const auto year = [&] {
        QMap<int, double> amounts;
        QSet<int> ids;
        auto t = open(QStringLiteral("KUmsatz.DB"));
        for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
            const int month = t->field(QStringLiteral("U_Monat")).asInteger();
            EXPECT_FALSE(amounts.contains(month)) << "month twice: " << month;
            amounts[month] = t->field(QStringLiteral("U_Betrag")).asFloat();
            ids.insert(t->field(QStringLiteral("U_ID")).asInteger());
        }
        // If any added month reused a key, the set of keys would hold fewer entries than there are
        // months.
        EXPECT_EQ(ids.size(), amounts.size()) << "a key twice";
        return amounts;
    };
    // Nothing to add still makes the year's rows.
    AddKUmsatz(7, 0, 0, TPackedDate(2026, 3, 1));
    QMap<int, double> amounts = year();
    ASSERT_EQ(amounts.size(), 12);
    EXPECT_DOUBLE_EQ(amounts[2], 11.0);
    EXPECT_DOUBLE_EQ(amounts[9], 12.0);
    EXPECT_DOUBLE_EQ(amounts[3], 0.0);

    AddKUmsatz(7, 5, 0, TPackedDate(2026, 3, 20));
    AddKUmsatz(7, 1, 0, TPackedDate(2026, 9, 20));
    amounts = year();
    EXPECT_EQ(amounts.size(), 12);
    EXPECT_DOUBLE_EQ(amounts[3], 5.0);
    // September started at 12.0 and gains 1, giving 13.0. March gains 5 on top of its 0 row.
    EXPECT_DOUBLE_EQ(amounts[9], 13.0);
}

TEST_F(Turnover, SharedTurnoverTablesShowTheMonthName) {
    // Months 0 and 13 lie outside 1 to 12 and must get an empty name. The key month + 1 keeps
    // every key distinct and nonzero.
    for (int month : {1, 3, 12, 0, 13})
        addRow(QStringLiteral("LUmsatz.db"), {{QStringLiteral("U_ID"), month + 1},
                                              {QStringLiteral("U_Kunde"), 5},
                                              {QStringLiteral("U_Jahr"), 2026},
                                              {QStringLiteral("U_Monat"), month}});
    addRow(QStringLiteral("KUmsatz.DB"),
           {{QStringLiteral("U_ID"), 1}, {QStringLiteral("U_Monat"), 5}});
    addRow(QStringLiteral("AUmsatz.DB"),
           {{QStringLiteral("U_ID"), 1}, {QStringLiteral("U_Monat"), 10}});
    // A data module of its own gets the month-name rule before DataModuleCreate, and this test
    // reads the names from its tables.
    TDataModule1 dm;
    InstallTurnoverMonthNames(dm);
    dm.DataModuleCreate();
    QMap<int, QString> names;
    table::Table& lumsatz = dm.TabLUmsatz();
    lumsatz.open();
    for (lumsatz.first(); !lumsatz.eof(); lumsatz.next())
        names[lumsatz.field(QStringLiteral("U_Monat")).asInteger()] =
            lumsatz.field(QStringLiteral("U_MonatsName")).asString();
    const QMap<int, QString> expected{{1, QStringLiteral("Januar")},
                                      {3, QStringLiteral("März")},
                                      {12, QStringLiteral("Dezember")},
                                      {0, QString()},
                                      {13, QString()}};
    EXPECT_EQ(names, expected);
    dm.TabKUmsatz().open();
    EXPECT_EQ(dm.TabKUmsatz().field(QStringLiteral("U_Monatsname")).asString(),
              QStringLiteral("Mai"));
    dm.TabAUmsatz().open();
    EXPECT_EQ(dm.TabAUmsatz().field(QStringLiteral("U_MonatsName")).asString(),
              QStringLiteral("Oktober"));
}

} // namespace
