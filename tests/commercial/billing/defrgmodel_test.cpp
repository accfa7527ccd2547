/*
 * Tests TDefRgModel, the calendar editor behind a billing definition's periods, and the
 * LoadRgTermine/SaveRgTermine store behind it. The calendar covers two years, 2002 and 2003: rows
 * 1 to 12 are the months of 2002, rows 13 to 24 those of 2003, and the columns are days 1 to 31.
 * Load sorts and renumbers the periods. Presses, drags and right clicks on cells then create, move
 * or date the selected period. CheckOk and CompletenessError check that every period is complete.
 * Tests that expect messages swap in a RecordingPresenter and restore the previous presenter at
 * the end.
 */
#include "commercial/billing/defrgmodel.h"
#include "commercial/billing/rgtermine.h"
#include "commercial/dates.h"
#include "core/data/recordrulesfixture.h"
#include "core/framefixture.h"
#include "core/values/rangeerrors.h"

#include <gtest/gtest.h>

namespace {

using testdates::calDay;

// The cell of a date of the calendar.
struct At {
    // Maps a date to its row and day column through CellOfDate, failing the test when the date
    // lies outside the calendar.
    int row = 0;
    int day = 0;
    explicit At(const QDate& date) { EXPECT_TRUE(TDefRgModel::CellOfDate(date, row, day)); }
};

// A period whose bill date and creation date both fall on its end.
TRgPeriod period(const QDate& start, const QDate& end, int nr = 1) {
    return {nr, start, end, end, end};
}

// A month of 2002 as a period created on the 25th.
TRgPeriod month(int m) {
    // The number 99 is never kept: Load renumbers every period it is given.
    const QDate start = calDay(1, m);
    const QDate end = start.addDays(start.daysInMonth() - 1);
    return {99, start, end, end, calDay(25, m)};
}

QList<QDate> starts(const TDefRgModel& model) {
    QList<QDate> result;
    for (const TRgPeriod& p : model.Periods())
        result.append(p.RangeStart);
    return result;
}

// Load sorts by range start and keeps equal starts in their given order, so the one with bill date
// 3.2 stays first. It swaps a reversed range, so 20.3 to 10.3 becomes 10.3 to 20.3. It numbers the
// periods from 1 and selects none (0).
TEST(DefRgModel, LoadingSortsByStartRenumbersAndSwapsReversedRanges) {
    TDefRgModel model;
    TRgPeriod reversed = period(calDay(20, 3), calDay(10, 3), 7);
    TRgPeriod sameStartFirst = period(calDay(1, 2), calDay(5, 2), 1);
    sameStartFirst.BillDate = calDay(3, 2);
    TRgPeriod sameStartSecond = period(calDay(1, 2), calDay(9, 2), 1);
    model.Load({reversed, sameStartFirst, period(calDay(1, 1), calDay(31, 1), 3), sameStartSecond});
    EXPECT_EQ(starts(model),
              (QList<QDate>{calDay(1, 1), calDay(1, 2), calDay(1, 2), calDay(10, 3)}));
    EXPECT_EQ(model.Periods()[1].BillDate, calDay(3, 2)) << "equal starts keep their order";
    EXPECT_EQ(model.Periods()[3].RangeEnd, calDay(20, 3));
    for (int i = 0; i < model.Count(); ++i)
        EXPECT_EQ(model.Periods()[i].Nr, i + 1);
    EXPECT_EQ(model.Selected(), 0);
}

// One period over MaxPeriods throws DbError; exactly MaxPeriods load.
TEST(DefRgModel, MoreThanTheLimitOfPeriodsAbortsTheOpening) {
    TDefRgModel model;
    QList<TRgPeriod> periods;
    for (int i = 0; i <= TDefRgModel::MaxPeriods; ++i)
        periods.append(period(calDay(1, 1).addDays(i), calDay(1, 1).addDays(i)));
    EXPECT_THROW(model.Load(periods), DbError);
    periods.removeLast();
    model.Load(periods);
    EXPECT_EQ(model.Count(), TDefRgModel::MaxPeriods);
}

// Thirteen periods: the twelve months of 2002 and January 2003. Selecting period 2 marks the
// February cells of row 2. Cells of days a month lacks are missing, such as 30.2 or 31.4.2003, and
// row 25 has no dates.
TEST(DefRgModel, CellsShowDaysNumbersMarksPaletteAndSelection) {
    TDefRgModel model;
    QList<TRgPeriod> periods;
    for (int m = 1; m <= 12; ++m)
        periods.append(month(m));
    periods.append(period(calDay(1, 1, 2003), calDay(31, 1, 2003)));
    model.Load(periods);
    model.Select(2);

    EXPECT_EQ(TDefRgModel::DateOfCell(1, 1), calDay(1, 1));
    EXPECT_EQ(TDefRgModel::DateOfCell(14, 28), calDay(28, 2, 2003));
    EXPECT_FALSE(TDefRgModel::DateOfCell(2, 29).isValid());
    EXPECT_FALSE(TDefRgModel::DateOfCell(25, 1).isValid());
    EXPECT_TRUE(model.CellAt(2, 30).missing);
    EXPECT_TRUE(model.CellAt(16, 31).missing) << "April 2003 has 30 days";

    // A covered day shows its period number right-aligned in two characters. The creation day
    // shows "E" and the bill day "R", and "R" also wins on 31.3, where the range ends. Palettes
    // run from 1 to 12, so period 13 uses palette 1.
    const TDefRgModel::Cell march = model.CellAt(At(calDay(10, 3)).row, At(calDay(10, 3)).day);
    EXPECT_EQ(march.nr, 3);
    EXPECT_EQ(march.palette, 3);
    EXPECT_EQ(march.text(), QStringLiteral(" 3"));
    EXPECT_FALSE(march.selected);
    EXPECT_TRUE(model.CellAt(2, 10).selected);
    EXPECT_EQ(model.CellAt(At(calDay(25, 3)).row, 25).text(), QStringLiteral("E"));
    EXPECT_EQ(model.CellAt(At(calDay(31, 3)).row, 31).text(), QStringLiteral("R"));
    const TDefRgModel::Cell thirteenth = model.CellAt(13, 5);
    EXPECT_EQ(thirteenth.text(), QStringLiteral("13"));
    EXPECT_EQ(thirteenth.palette, 1) << "the palette starts again after twelve";
    EXPECT_EQ(model.CellAt(14, 5).period, 0);
    EXPECT_EQ(model.CellAt(14, 5).text(), QString());
    EXPECT_EQ(model.ListRow(3),
              (QStringList{QStringLiteral("3"), QStringLiteral("01.03.2002"),
                           QStringLiteral("31.03.2002"), QStringLiteral("31.03.2002"),
                           QStringLiteral("25.03.2002")}));
}

// A left press on a day no period covers adds a one-day period with all four dates on that day and
// starts a drag. Sorted before June, it becomes number 1 and the selection.
TEST(DefRgModel, ClickOnAFreeDayMakesAOneDayPeriodThatPassesTheCheck) {
    frametest::RecordingPresenter presenter;
    MessagePresenter* previous = SetMessagePresenter(&presenter);
    TDefRgModel model;
    model.Load({period(calDay(1, 6), calDay(30, 6))});
    const At click(calDay(14, 2));
    ASSERT_TRUE(model.PressLeft(click.row, click.day));
    EXPECT_TRUE(model.Dragging());
    ASSERT_EQ(model.Count(), 2);
    EXPECT_EQ(model.Selected(), 1) << "sorted before the June period";
    const TRgPeriod& p = model.Periods()[0];
    EXPECT_EQ(p.Nr, 1);
    EXPECT_EQ(p.RangeStart, calDay(14, 2));
    EXPECT_EQ(p.RangeEnd, calDay(14, 2));
    EXPECT_EQ(p.BillDate, calDay(14, 2));
    EXPECT_EQ(p.CreateDate, calDay(14, 2));
    EXPECT_TRUE(model.CheckOk());
    EXPECT_TRUE(presenter.boxes.isEmpty());
    model.Release();
    EXPECT_FALSE(model.Dragging());
    EXPECT_FALSE(model.PressLeft(2, 30)) << "a day February lacks";
    EXPECT_EQ(model.Count(), 2);
    SetMessagePresenter(previous);
}

// A press is refused on a day taken in the same year of the calendar, but a 2002 period does not
// block the same day in 2003. At MaxPeriods no period is added, while a press on a covered cell
// still selects that period.
TEST(DefRgModel, NewPeriodsRespectTheLimitAndTheSameDayOfTheSecondYear) {
    TDefRgModel model;
    model.Load({period(calDay(5, 3, 2003), calDay(5, 3, 2003))});
    EXPECT_FALSE(model.PressLeft(At(calDay(5, 3)).row, 5)) << "05.03.2003 is taken";
    EXPECT_EQ(model.Count(), 1);

    model.Load({period(calDay(5, 3), calDay(5, 3))});
    EXPECT_TRUE(model.PressLeft(At(calDay(5, 3, 2003)).row, 5)) << "the first year does not block";
    EXPECT_EQ(model.Count(), 2);
    EXPECT_EQ(model.Selected(), 2);

    QList<TRgPeriod> full;
    for (int i = 0; i < TDefRgModel::MaxPeriods; ++i)
        full.append(period(calDay(1, 1).addDays(i), calDay(1, 1).addDays(i)));
    model.Load(full);
    EXPECT_FALSE(model.PressLeft(At(calDay(1, 12)).row, 1));
    EXPECT_EQ(model.Count(), TDefRgModel::MaxPeriods);
    EXPECT_TRUE(model.PressLeft(1, 1)) << "a period's cell is still selected";
    EXPECT_EQ(model.Selected(), 1);
}

// Only a press starts a drag, and only until the release. Dragging before the start moves the
// start, but only across free days. A day inside the range pulls the end back, and the start's own
// day changes nothing. Dragging the end forward may cross another period and leave the two ranges
// overlapping.
TEST(DefRgModel, DraggingMovesStartAndEndWithinFreeDays) {
    TDefRgModel model;
    model.Load({period(calDay(1, 4), calDay(10, 4)), period(calDay(15, 4), calDay(20, 4))});
    auto drag = [&model](const QDate& x) {
        const At at(x);
        return model.DragTo(at.row, at.day);
    };
    EXPECT_FALSE(drag(calDay(12, 4))) << "no drag before a press";
    ASSERT_TRUE(model.PressLeft(At(calDay(17, 4)).row, 17));
    EXPECT_EQ(model.Selected(), 2);

    EXPECT_FALSE(drag(calDay(5, 4))) << "the start backwards over another period";
    EXPECT_EQ(model.Periods()[1].RangeStart, calDay(15, 4));
    EXPECT_TRUE(drag(calDay(12, 4))) << "the start backwards over free days";
    EXPECT_EQ(model.Periods()[1].RangeStart, calDay(12, 4));
    EXPECT_TRUE(drag(calDay(16, 4))) << "the end pulled back inside the period";
    EXPECT_EQ(model.Periods()[1].RangeEnd, calDay(16, 4));
    EXPECT_TRUE(drag(calDay(12, 4)));
    EXPECT_EQ(model.Periods()[1].RangeStart, calDay(12, 4));
    EXPECT_EQ(model.Periods()[1].RangeEnd, calDay(16, 4)) << "the start's own day changes nothing";
    model.Release();

    ASSERT_TRUE(model.PressLeft(At(calDay(3, 4)).row, 3));
    EXPECT_EQ(model.Selected(), 1);
    EXPECT_TRUE(drag(calDay(14, 4))) << "the end forwards over another period";
    EXPECT_EQ(model.Periods()[0].RangeEnd, calDay(14, 4));
    EXPECT_EQ(model.Periods()[1].RangeStart, calDay(12, 4)) << "the two ranges now overlap";
    EXPECT_TRUE(model.CellAt(At(calDay(13, 4)).row, 13).period == 2)
        << "the later period is drawn over the earlier";
    model.Release();
    EXPECT_FALSE(drag(calDay(30, 4))) << "the release ended the drag";
}

// The blocking check compares days within the same year of the calendar, so January 2002 does not
// stop a drag inside January 2003.
TEST(DefRgModel, DraggingInTheSecondYearLooksAtItsOwnDays) {
    TDefRgModel model;
    model.Load(
        {period(calDay(1, 1), calDay(31, 1)), period(calDay(10, 1, 2003), calDay(20, 1, 2003))});
    ASSERT_TRUE(model.PressLeft(At(calDay(15, 1, 2003)).row, 15));
    const At x(calDay(2, 1, 2003));
    EXPECT_TRUE(model.DragTo(x.row, x.day)) << "January 2002 does not block January 2003";
    EXPECT_EQ(model.Periods()[1].RangeStart, calDay(2, 1, 2003));
}

// A right press works only with a selection and on an existing day. Its flag chooses the date it
// sets: true sets the bill date and false the creation date.
TEST(DefRgModel, RightButtonSetsInvoiceOrCreationDateOfTheSelection) {
    TDefRgModel model;
    model.Load({period(calDay(1, 5), calDay(31, 5))});
    const At may28(calDay(28, 5));
    EXPECT_FALSE(model.PressRight(may28.row, may28.day, false)) << "nothing selected";
    model.Select(1);
    EXPECT_TRUE(model.PressRight(may28.row, may28.day, false));
    EXPECT_EQ(model.Periods()[0].CreateDate, calDay(28, 5));
    const At june2(calDay(2, 6));
    EXPECT_TRUE(model.PressRight(june2.row, june2.day, true));
    EXPECT_EQ(model.Periods()[0].BillDate, calDay(2, 6));
    EXPECT_EQ(model.CellAt(june2.row, june2.day).text(), QStringLiteral("R"));
    EXPECT_EQ(model.Periods()[0].CreateDate, calDay(28, 5));
    EXPECT_FALSE(model.PressRight(2, 30, true));
}

// After a delete the periods are renumbered. The selection keeps its index, or moves to the last
// period when that index is past the end, and drops to 0 when none are left. Deleting with nothing
// left does nothing. DeleteAllAsked asks each time and clears only on a yes.
TEST(DefRgModel, DeletingRenumbersAndKeepsASelection) {
    frametest::RecordingPresenter presenter;
    MessagePresenter* previous = SetMessagePresenter(&presenter);
    TDefRgModel model;
    model.Load({month(1), month(2), month(3)});
    model.Select(2);
    model.DeleteSelected();
    EXPECT_EQ(starts(model), (QList<QDate>{calDay(1, 1), calDay(1, 3)}));
    EXPECT_EQ(model.Periods()[1].Nr, 2);
    EXPECT_EQ(model.Selected(), 2);
    model.DeleteSelected();
    EXPECT_EQ(model.Selected(), 1) << "beyond the last: the last one";
    model.DeleteSelected();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.Selected(), 0);
    model.DeleteSelected();

    model.Load({month(1), month(2)});
    presenter.answers = {false};
    EXPECT_FALSE(model.DeleteAllAsked());
    EXPECT_EQ(model.Count(), 2);
    presenter.answers = {true};
    EXPECT_TRUE(model.DeleteAllAsked());
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              (QStringList{QStringLiteral("Gesamte Tabelle löschen?"),
                           QStringLiteral("Gesamte Tabelle löschen?")}));
    SetMessagePresenter(previous);
}

// CompletenessError names the first gap in list order. A period without a start sorts first, so
// its gap is reported on row 1. A missing end swaps into a missing start on loading, so it is
// reported the same way. Missing bill or creation dates stay on row 2. CheckOk shows the same text
// as an error message.
TEST(DefRgModel, OkNamesTheFirstGapInListOrder) {
    struct Case {
        const char* name;
        TRgPeriod second;
        QString expected;
    };
    const QDate none;
    const Case cases[] = {
        {"complete", {2, calDay(1, 2), calDay(28, 2), calDay(28, 2), calDay(25, 2)}, QString()},
        {"start",
         {2, none, calDay(28, 2), none, none},
         QStringLiteral("Fehler in Zeile 1: Bereichsanfang nicht definiert")},
        {"end",
         {2, calDay(1, 2), none, none, none},
         QStringLiteral("Fehler in Zeile 1: Bereichsanfang nicht definiert")},
        {"invoice date",
         {2, calDay(1, 2), calDay(28, 2), none, none},
         QStringLiteral("Fehler in Zeile 2: Rechnungsdatum nicht definiert")},
        {"creation date",
         {2, calDay(1, 2), calDay(28, 2), calDay(28, 2), none},
         QStringLiteral("Fehler in Zeile 2: Erstelldatum nicht definiert")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frametest::RecordingPresenter presenter;
        MessagePresenter* previous = SetMessagePresenter(&presenter);
        TDefRgModel model;
        model.Load({month(1), c.second});
        EXPECT_EQ(model.CompletenessError(), c.expected);
        EXPECT_EQ(model.CheckOk(), c.expected.isEmpty());
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                  c.expected.isEmpty() ? QStringList() : QStringList{c.expected});
        SetMessagePresenter(previous);
    }
    TDefRgModel model;
    model.Load({{1, calDay(1, 2), none, calDay(1, 2), calDay(1, 2)}, month(3)});
    EXPECT_EQ(model.CompletenessError(),
              QStringLiteral("Fehler in Zeile 1: Bereichsanfang nicht definiert"))
        << "a range without end is swapped into one without start";
}

// A move of three pixels along either axis counts as a drag, and (2, -2) does not.
TEST(DefRgModel, DragNeedsThreePixels) {
    EXPECT_FALSE(TDefRgModel::IsDragMove(2, -2));
    EXPECT_TRUE(TDefRgModel::IsDragMove(3, 0));
    EXPECT_TRUE(TDefRgModel::IsDragMove(0, -3));
}

// Runs against the record-rules fixture's tables, where definition 1 starts with twelve monthly
// periods.
class RgTermineStore : public datatest::RecordRules {};

// The twelve months are loaded in reverse, so the stored order and numbers come from Load's
// sorting. Each save replaces only definition 7's rows: saving an empty list clears them, and
// definitions 1 and 2 keep their rows.
TEST_F(RgTermineStore, SavingReplacesTheDefinitionsPeriodsInRangeOrder) {
    const QList<TRgPeriod> before = LoadRgTermine(1);
    ASSERT_EQ(before.size(), 12) << "the default monthly definition";
    const int otherRows = LoadRgTermine(2).size();

    // Definition 7, whose periods are saved.
    addRow(QStringLiteral("IvDefH.DB"),
           {{QStringLiteral("I_ID"), 7}, {QStringLiteral("I_DefNo"), 7}});
    TDefRgModel model;
    QList<TRgPeriod> twelve;
    for (int m = 12; m >= 1; --m)
        twelve.append(month(m));
    model.Load(twelve);
    ASSERT_TRUE(model.CheckOk());
    SaveRgTermine(7, model.Periods());

    const QList<TRgPeriod> stored = LoadRgTermine(7);
    ASSERT_EQ(stored.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(stored[i].Nr, i + 1);
        EXPECT_EQ(stored[i].RangeStart, calDay(1, i + 1));
        EXPECT_EQ(stored[i].CreateDate, calDay(25, i + 1));
    }
    model.Select(1);
    model.DeleteSelected();
    SaveRgTermine(7, model.Periods());
    EXPECT_EQ(LoadRgTermine(7).size(), 11);
    SaveRgTermine(7, {});
    EXPECT_TRUE(LoadRgTermine(7).isEmpty());
    EXPECT_EQ(LoadRgTermine(1).size(), 12);
    EXPECT_EQ(LoadRgTermine(2).size(), otherRows);
}

// A row that has only a range start reads back as number 1, with invalid end and creation dates.
TEST_F(RgTermineStore, NullsReadAsNumberOneAndUnsetDates) {
    addRow(QStringLiteral("IvDef.DB"), {{QStringLiteral("ID"), 900},
                                        {QStringLiteral("Def"), 9},
                                        {QStringLiteral("RangeStart"), calDay(1, 4)}});
    const QList<TRgPeriod> stored = LoadRgTermine(9);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Nr, 1);
    EXPECT_EQ(stored[0].RangeStart, calDay(1, 4));
    EXPECT_FALSE(stored[0].RangeEnd.isValid());
    EXPECT_FALSE(stored[0].CreateDate.isValid());
}

TEST_F(RgTermineStore, AFailedSaveLeavesTheStoredPeriods) {
    // With row 12 of IvDef.DB held through HeldElsewhere, the save throws and definition 1 keeps
    // its twelve stored periods.
    datatest::HeldElsewhere held(QStringLiteral("IvDef.DB"), QStringLiteral("ID"), 12);
    TDefRgModel model;
    model.Load({month(1)});
    EXPECT_ANY_THROW(SaveRgTermine(1, model.Periods()));
    EXPECT_EQ(LoadRgTermine(1).size(), 12);
}

} // namespace
