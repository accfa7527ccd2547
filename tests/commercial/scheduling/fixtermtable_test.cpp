/*
 * Tests the table of fixed dates. Each TglFterm.DB row holds twelve month texts for a tour, object
 * and activity, and the days marked in them are fixed dates; WriteFixTermMonths stores them and
 * IsFixedTermDay and ReadFixTermMonths read them. AdvanceFixTermine moves the marks of every month
 * passed since the firm's last carried month into that month's slot, shifted to the same weekday a
 * year on. It notes the last carried month in F_FixtermUpdateMonth, which GetFixTermUpdateMonth
 * derives from the daily lists while it is unset. Months are counted in a running index.
 */
#include "commercial/commercialrulesfixture.h"
#include "commercial/scheduling/fixtermmonths.h"
#include "commercial/scheduling/fixtermtable.h"

#include <QDate>

using commercialtest::CommercialRules;

namespace {

// 15 March 2026: month index 315.
const QDate kFixTermToday(2026, 3, 15);
// March 2026 is 315 in the running month index, so December 2025 is 312.
constexpr int kCurrent = 315;

class FixTermTable : public CommercialRules {
protected:
    void SetUp() override {
        CommercialRules::SetUp();
        // Each test starts without fixed-date rows. Tours 4 and 5, object 7 and activity 3 are the
        // keys every row below uses.
        table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("TglFterm.DB"));
        // The tours, the object and the activity whose fixed dates the rows are.
        for (int tour : {4, 5})
            addRow(QStringLiteral("Touren.DB"),
                   {{QStringLiteral("TO_ID"), tour}, {QStringLiteral("TO_Nr"), tour}});
        addRow(QStringLiteral("Objekte.DB"),
               {{QStringLiteral("O_ID"), 7}, {QStringLiteral("O_Nr"), 7}});
        addRow(QStringLiteral("Taetig.DB"),
               {{QStringLiteral("T_ID"), 3}, {QStringLiteral("T_Nr"), 3}});
    }
    // Row with every month marked on its 10th (and the 3rd for the second row).
    void addFixTerm(int id, int tourNr) {
        QList<std::pair<QString, QVariant>> values{{QStringLiteral("TF_ID"), id},
                                                   {QStringLiteral("TF_TourNr"), tourNr},
                                                   {QStringLiteral("TF_ObjNr"), 7},
                                                   {QStringLiteral("TF_TaetigNr"), 3}};
        for (int m = 1; m <= 12; ++m)
            values.append({FixTermFieldName(m), original(id)});
        addRow(QStringLiteral("TglFterm.DB"), values);
    }
    static QString original(int id) {
        // Marks are zero-based, so index 9 is the 10th. Row 1 also marks the 3rd and any other row
        // the 21st, so the two rows' texts differ.
        MonthMarks marks{};
        marks[9] = true;
        marks[id == 1 ? 2 : 20] = true;
        return EncodeMonthMarks(marks);
    }
    FixTermMonths stored(int tourNr) {
        FixTermMonths months;
        EXPECT_TRUE(ReadFixTermMonths(tourNr, 7, 3, months));
        return months;
    }
    int updateMonth() {
        // Reads the firm's last carried month, or 0 when the field is null.
        return shared(dm->TabFirmen()).field(QStringLiteral("F_FixtermUpdateMonth")).asIntegerOr(0);
    }
};

// Unset, the last carried month is the one before the firm's first daily
// list: every month it has worked in is carried by its first run.
TEST_F(FixTermTable, UnsetUpdateMonthIsTheMonthBeforeTheFirstDailyList) {
    // Expected is the month before the first list's month, but never later than the month before
    // today. A first list in December 2025 gives 311, while one in March or April 2026 gives 314.
    const struct {
        const char* name;
        QDate firstList; // invalid: none
        int expected;
    } cases[] = {
        {"no daily list", QDate(), kCurrent - 1},
        {"lists since December", QDate(2025, 12, 7), 311},
        {"lists since this month", QDate(2026, 3, 2), kCurrent - 1},
        {"a list made ahead", QDate(2026, 4, 6), kCurrent - 1},
    };
    setCompanyField(QStringLiteral("F_FixtermUpdateMonth"), QVariant());
    for (const auto& c : cases) {
        table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("TglTour.DB"));
        if (c.firstList.isValid()) {
            // The row with the later date is added first, so the earliest A_Date decides, not the
            // insertion order.
            addRow(QStringLiteral("TglTour.DB"), {{QStringLiteral("A_TourID"), 2},
                                                  {QStringLiteral("A_TourNr"), 1},
                                                  {QStringLiteral("A_Date"), QDate(2026, 5, 4)}});
            addRow(QStringLiteral("TglTour.DB"), {{QStringLiteral("A_TourID"), 1},
                                                  {QStringLiteral("A_TourNr"), 2},
                                                  {QStringLiteral("A_Date"), c.firstList}});
        }
        EXPECT_EQ(GetFixTermUpdateMonth(*dm, kFixTermToday), c.expected) << c.name;
    }
    // A stored month is returned as it stands, whatever the lists say.
    setCompanyField(QStringLiteral("F_FixtermUpdateMonth"), 300);
    EXPECT_EQ(GetFixTermUpdateMonth(*dm, kFixTermToday), 300);
}

// A firm that starts in December 2026 marks Thursday 17 December for its
// Thursday tour; its first report run is on 5 January 2027. That run carries
// December: the date stands on Thursday 16 December 2027, not on Friday the
// 17th, and the run notes December 2026 as carried.
TEST_F(FixTermTable, TheFirstJanuaryRunOfANewFirmCarriesDecemberToTheSameWeekday) {
    setCompanyField(QStringLiteral("F_FixtermUpdateMonth"), QVariant());
    table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("TglTour.DB"));
    addRow(QStringLiteral("TglTour.DB"), {{QStringLiteral("A_TourID"), 1},
                                          {QStringLiteral("A_TourNr"), 4},
                                          {QStringLiteral("A_Date"), QDate(2026, 12, 10)}});
    const QDate marked(2026, 12, 17);
    ASSERT_EQ(marked.dayOfWeek(), Qt::Thursday);
    FixTermMonths months;
    // Every month starts as 31 '-' characters. Only December gets a mark, at index 16, which is
    // the 17th.
    for (QString& m : months)
        m = QString(31, u'-');
    MonthMarks december{};
    december[16] = true;
    months[11] = EncodeMonthMarks(december);
    WriteFixTermMonths(4, 7, 3, months);
    EXPECT_EQ(IsFixedTermDay(4, 7, 3, DateTimeOfDate(marked)), DateTimeOfDate(marked));

    const QDate firstRun(2027, 1, 5);
    // With the first list in December 2026, November counts as carried. The run in January 2027
    // therefore carries one month, December, and returns that count.
    EXPECT_EQ(AdvanceFixTermine(*dm, firstRun), 1);
    EXPECT_EQ(updateMonth(), FixTermMonthIndex(2026, 12));
    const QDate carried(2027, 12, 16);
    EXPECT_EQ(carried.dayOfWeek(), Qt::Thursday);
    EXPECT_EQ(IsFixedTermDay(4, 7, 3, DateTimeOfDate(carried)), DateTimeOfDate(carried));
    EXPECT_EQ(IsFixedTermDay(4, 7, 3, DateTimeOfDate(QDate(2027, 12, 17))), EmptyDate);
    // The months still ahead keep their marks; a second run changes nothing.
    EXPECT_EQ(stored(4)[0], QString(31, u'-'));
    // A second run in the same month finds no month passed, and December's slot stays the shifted
    // text.
    EXPECT_EQ(AdvanceFixTermine(*dm, firstRun), 0);
    EXPECT_EQ(stored(4)[11], ShiftFixTermMonth(FixTermMonthIndex(2026, 12), months[11]));
}

// A first run with nothing to carry notes the month before it, so the next
// run carries exactly the months that have passed since.
TEST_F(FixTermTable, AFirstRunWithNothingToCarryNotesItsMonth) {
    setCompanyField(QStringLiteral("F_FixtermUpdateMonth"), QVariant());
    table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("TglTour.DB"));
    addFixTerm(1, 4);
    // Without daily lists, the noted month becomes 314 (February). Nothing is carried and
    // February's slot keeps its marks.
    EXPECT_EQ(AdvanceFixTermine(*dm, kFixTermToday), 0);
    EXPECT_EQ(updateMonth(), kCurrent - 1);
    EXPECT_EQ(stored(4)[1], original(1));
    // By 2 April, March has passed. Its marks move into the March slot, shifted from index 315,
    // while February stays untouched.
    EXPECT_EQ(AdvanceFixTermine(*dm, QDate(2026, 4, 2)), 1);
    EXPECT_EQ(stored(4)[2], ShiftFixTermMonth(kCurrent, original(1)));
    EXPECT_EQ(stored(4)[1], original(1));
}

TEST_F(FixTermTable, EveryPassedMonthIsCarriedOnceAndAtMostTheLastTwelve) {
    struct Case {
        const char* name;
        int lastCarried;
        int firstCarried; // the months firstCarried .. kCurrent - 1 move
    };
    // The run returns kCurrent - firstCarried. With two months passed, 313 and 314 move and it
    // returns 2. A pause of 13 months or more still carries only 303..314, since the row holds
    // twelve slots.
    const Case cases[] = {
        {"carried last month", kCurrent - 1, kCurrent},
        {"two months passed", kCurrent - 3, kCurrent - 2},
        {"a pause of 12 months", kCurrent - 13, kCurrent - 12},
        {"a pause of 13 months", kCurrent - 14, kCurrent - 12},
        {"a pause of 23 months", kCurrent - 24, kCurrent - 12},
        {"a pause of 25 months", kCurrent - 26, kCurrent - 12},
    };
    for (const Case& c : cases) {
        table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("TglFterm.DB"));
        addFixTerm(1, 4);
        addFixTerm(2, 5);
        setCompanyField(QStringLiteral("F_FixtermUpdateMonth"), c.lastCarried);
        EXPECT_EQ(AdvanceFixTermine(*dm, kFixTermToday), kCurrent - c.firstCarried) << c.name;
        // The noted month never goes back: when last month was already carried it stays 314, and
        // any earlier month becomes 314.
        EXPECT_EQ(updateMonth(), qMax(c.lastCarried, kCurrent - 1)) << c.name;
        for (int id : {1, 2}) {
            FixTermMonths expected;
            for (int m = 1; m <= 12; ++m)
                expected[m - 1] = original(id);
            // Carried month i overwrites the slot of its month of the year.
            for (int i = c.firstCarried; i < kCurrent; ++i)
                expected[MonthOfFixTermMonth(i) - 1] = ShiftFixTermMonth(i, original(id));
            EXPECT_EQ(stored(id + 3), expected) << c.name << " row " << id;
        }
        // A second run in the same month changes nothing.
        const FixTermMonths after = stored(4);
        EXPECT_EQ(AdvanceFixTermine(*dm, kFixTermToday), 0) << c.name;
        EXPECT_EQ(stored(4), after) << c.name;
    }
}

TEST_F(FixTermTable, ARowHeldElsewhereLeavesEveryRowAndTheMonthAsTheyWere) {
    addFixTerm(1, 4);
    addFixTerm(2, 5);
    setCompanyField(QStringLiteral("F_FixtermUpdateMonth"), kCurrent - 3);
    {
        // While row 2 is held, the run raises DbError and leaves row 1's slots and the noted month
        // unchanged, so carrying happens for all rows or for none.
        datatest::HeldElsewhere held(QStringLiteral("TglFterm.DB"), QStringLiteral("TF_ID"), 2);
        EXPECT_THROW(AdvanceFixTermine(*dm, kFixTermToday), DbError);
        EXPECT_EQ(stored(4)[0], original(1));
        EXPECT_EQ(stored(4)[1], original(1));
        EXPECT_EQ(updateMonth(), kCurrent - 3);
    }
    // Once the hold ends, the same two months, 313 and 314, move into the January and February
    // slots.
    EXPECT_EQ(AdvanceFixTermine(*dm, kFixTermToday), 2);
    EXPECT_EQ(stored(4)[0], ShiftFixTermMonth(kCurrent - 2, original(1)));
    EXPECT_EQ(stored(5)[1], ShiftFixTermMonth(kCurrent - 1, original(2)));
}

TEST_F(FixTermTable, MarkedDaysAreFixedDatesOfTheirTourObjectAndActivity) {
    FixTermMonths months;
    MonthMarks march{};
    march[14] = true;
    months[2] = EncodeMonthMarks(march);
    // A one-character "+" text is enough to mark 1 April, and the lookup finds it in 2031 as well,
    // since the row holds months, not years.
    months[3] = QStringLiteral("+");
    WriteFixTermMonths(4, 7, 3, months);
    const TDateTime day = DateTimeOfDate(QDate(2025, 3, 15));
    EXPECT_EQ(IsFixedTermDay(4, 7, 3, day), day);
    EXPECT_EQ(IsFixedTermDay(4, 7, 3, day + 1), EmptyDate);
    EXPECT_EQ(IsFixedTermDay(5, 7, 3, day), EmptyDate);
    const TDateTime april1 = DateTimeOfDate(QDate(2031, 4, 1));
    EXPECT_EQ(IsFixedTermDay(4, 7, 3, april1), april1);
    // The lookups leave the data module's fixed-date table closed.
    EXPECT_FALSE(dm->TabTglFixTerm().isOpen());

    // Saving again replaces the row's texts.
    months[2] = QString(31, u'-');
    WriteFixTermMonths(4, 7, 3, months);
    EXPECT_EQ(IsFixedTermDay(4, 7, 3, day), EmptyDate);
    // Writing the same tour, object and activity again updates the one row instead of adding
    // another.
    EXPECT_EQ(open(QStringLiteral("TglFterm.DB"))->recordCount(), 1);
}

} // namespace
