/*
 * Checks a grid of twelve month rows that starts with the month of the date it is given. mark
 * writes a letter into the cell of a day inside those months and returns false for any day outside
 * them. cellText and cellKind read a cell by month row and day column, and a mark decides the kind
 * ahead of the weekend.
 */
#include "operations/termprevgrid.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using CellKind = TermPrevGrid::CellKind;

namespace {

TEST(TermPrevGrid, TwelveMonthsFromTheCurrentOne) {
    // From 20 March 2024 the grid runs from 1 March 2024 to the last day of February 2025, so row
    // 1 is March and row 12 is February.
    TermPrevGrid grid(QDate(2024, 3, 20));
    EXPECT_EQ(grid.startDate(), QDate(2024, 3, 1));
    EXPECT_EQ(grid.endDate(), QDate(2025, 2, 28));
    EXPECT_EQ(grid.monthTitle(1), u"03/2024"_s);
    EXPECT_EQ(grid.monthTitle(12), u"02/2025"_s);
    EXPECT_TRUE(grid.mark(u'P', QDate(2024, 4, 10)));
    EXPECT_EQ(grid.rowOf(QDate(2024, 4, 10)), 2);
    EXPECT_EQ(grid.cellText(2, 10), u"P"_s);
    // Outside the months nothing is written.
    EXPECT_FALSE(grid.mark(u'P', QDate(2024, 2, 29)));
    EXPECT_FALSE(grid.mark(u'T', QDate(2025, 3, 1)));
    EXPECT_TRUE(grid.mark(u'T', QDate(2025, 2, 28)));
    EXPECT_EQ(grid.cellText(12, 28), u"T"_s);
    // Row 13 lies past the twelve months and throws instead of returning an empty text.
    EXPECT_THROW(grid.cellText(13, 1), DbError);
}

TEST(TermPrevGrid, CellKindsFollowTheDayAndItsMark) {
    TermPrevGrid grid(QDate(2024, 3, 20));
    EXPECT_EQ(grid.cellKind(1, 1), CellKind::Plain);   // Friday 1 March
    EXPECT_EQ(grid.cellKind(1, 2), CellKind::Weekend); // Saturday
    EXPECT_EQ(grid.cellKind(2, 31), CellKind::Missing);
    EXPECT_EQ(grid.cellKind(12, 29), CellKind::Missing); // 2025 is no leap year
    grid.mark(u'P', QDate(2024, 3, 2));
    EXPECT_EQ(grid.cellKind(1, 2), CellKind::Planned) << "a mark wins over the weekend";
    grid.mark(u'T', QDate(2024, 3, 2));
    // The second mark on the same day, T, turns the cell Listed.
    EXPECT_EQ(grid.cellKind(1, 2), CellKind::Listed);
}

} // namespace
