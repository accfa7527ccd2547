/*
 * Checks the month overview of daily tour lists and the edits made from it. A model fills per-day
 * values for a month: the objects on a tour's list (a list without objects still shows 1), an
 * object's planned minutes and an activity's state letter. Free functions insert, delete, set done
 * and move activities, objects and whole lists. The fixture seeds lists, object rows and activity
 * rows for March 2024, and the helpers read the tables back as plain values or sorted strings, so
 * each test compares rows before and after an edit. A model needs setMonth before reload, and
 * reload then reads that month's lists.
 */
#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/worktables/worktable.h"
#include "core/values/minutes.h"
#include "dailylistfixture.h"
#include "operations/dailylistedits.h"
#include "operations/monthplantable.h"
#include "operations/monthtour.h"
#include "operations/monthtouredits.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace operationstest {
namespace {

// List dates in March 2024; their day numbers index the model's days arrays directly, so days[4]
// is the 4th.
const QDate kMon4(2024, 3, 4);
const QDate kTue5(2024, 3, 5);
const QDate kWed6(2024, 3, 6);

// March 2024. Tour 1 has a list on the 4th (object 10 from 8:00 to 9:30
// with activities 1 "R" (backlog 2), 2 "O", 3 printed; object 11 without
// times with activity 1 manual and 2, 3 generated) and on the 6th (object
// 10 with activity 2). Tour 2 has an empty list on the 5th, tour 3 a list
// on the 4th with object 11. A list in February and one in May lie outside.
class MonthTour : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        addActiveObject(10, 100, u"Haus A"_s);
        addActiveObject(11, 101, u"Haus B"_s);
        for (int nr = 1; nr <= 3; ++nr)
            addTaetigkeit(nr, u"Arbeit %1"_s.arg(nr));
        // addDailyTour takes list id, tour number and date: list ids 1 and 4 are tour 1's lists on
        // the 4th and 6th, and ids 5 and 6 fall in February and May to test the month bounds.
        addDailyTour(1, 1, kMon4);
        addDailyTour(2, 2, kTue5);
        addDailyTour(3, 3, kMon4);
        addDailyTour(4, 1, kWed6);
        addDailyTour(5, 1, QDate(2024, 2, 20));
        addDailyTour(6, 2, QDate(2024, 5, 2));
        // Object rows take row id, list id, object and times: row 2 has no times and row 4 equal
        // ones, and the model shows each as 1 minute; row 5 sits on the February list.
        addObjectRow(1, 1, 10, QTime(8, 0), QTime(9, 30));
        addObjectRow(2, 1, 11, {}, {});
        addObjectRow(3, 3, 11, {}, {});
        addObjectRow(4, 4, 10, QTime(8, 0), QTime(8, 0));
        addObjectRow(5, 5, 10, {}, {});
        // Activity rows take row id, list id, object, activity, source, state and backlog; row 7
        // is the only appointment row, which the edits leave untouched, and row 1's backlog of 2
        // gives it three executions for the move test.
        addTaet(1, 1, 10, 1, SourceAutomatic, StateOpen, 2);
        addTaet(2, 1, 10, 2, SourceAutomatic, StateOpen, 0);
        addTaet(3, 1, 10, 3, SourceAutomatic, StatePrinted, 0);
        addTaet(4, 1, 11, 1, SourceManual, StateOpen, 0);
        addTaet(5, 1, 11, 2, SourceAutomatic, StateOpen, 0);
        addTaet(6, 1, 11, 3, SourceAutomatic, StateDone, 0);
        addTaet(7, 3, 11, 1, SourceAppointment, StateOpen, 0);
        addTaet(8, 4, 10, 2, SourceAutomatic, StateOpen, 0);
        addTaet(9, 5, 10, 1, SourceAutomatic, StateOpen, 0);
    }
    // An invalid QTime is written as a null field, so the row has no times and the model counts
    // the visit as one minute.
    void addObjectRow(int id, int tourId, int objektNr, const QTime& von, const QTime& bis) {
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, id},
                                {u"A_TourID"_s, tourId},
                                {u"A_ObjektNr"_s, objektNr},
                                {u"A_VonUhr"_s, von.isValid() ? QVariant(von) : QVariant()},
                                {u"A_BisUhr"_s, bis.isValid() ? QVariant(bis) : QVariant()},
                                {u"A_LsID"_s, 0}});
    }
    // The additional text repeats the name addTaetigkeit gave the activity, so inserted rows can
    // be compared against it.
    void addTaet(int id, int tourId, int objektNr, int taetigNr, int source, int state,
                 int backlog) {
        addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, id},
                                 {u"A_TourID"_s, tourId},
                                 {u"A_ObjNr"_s, objektNr},
                                 {u"A_TaetigNr"_s, taetigNr},
                                 {u"A_Source"_s, source},
                                 {u"A_State"_s, state},
                                 {u"A_Rueckstand"_s, backlog},
                                 {u"A_ZusatzText"_s, u"Arbeit %1"_s.arg(taetigNr)}});
    }
    // Builds the model for March 2024 and reads its lists; the default today lies in another
    // month, which leaves todayCol at 0, and tests that need a real today pass one.
    MonthTourModel march(const QDate& today = QDate(2026, 1, 1)) {
        MonthTourModel m;
        m.setMonth(2024, 3, today);
        m.reload();
        return m;
    }
    // "tour/date/object/activity(source,state,backlog)" of every activity row.
    QStringList activityRows() {
        // Maps each list id to "tour number/day" so rows are named by tour and day instead of by
        // list id; an unknown id yields an empty prefix.
        QHash<int, QString> tours;
        for (const QVariantMap& t : rows(u"TglTour.DB"_s))
            tours.insert(
                t.value("A_TourID").toInt(),
                u"%1/%2"_s.arg(t.value("A_TourNr").toInt()).arg(t.value("A_Date").toDate().day()));
        QStringList result;
        // Example: row 2 after being set done reads "1/4/10/2(0,4,0)", that is tour 1, the 4th,
        // object 10, activity 2, source 0, state 4, backlog 0.
        for (const QVariantMap& a : rows(u"TglTaet.DB"_s))
            result.append(u"%1/%2/%3(%4,%5,%6)"_s.arg(tours.value(a.value("A_TourID").toInt()))
                              .arg(a.value("A_ObjNr").toInt())
                              .arg(a.value("A_TaetigNr").toInt())
                              .arg(a.value("A_Source").toInt())
                              .arg(a.value("A_State").toInt())
                              .arg(a.value("A_Rueckstand").toInt()));
        // Sorted so the result does not depend on the order in which the table returns rows, which
        // an edit may change.
        result.sort();
        return result;
    }
    // Object numbers of one list id in table order, duplicates kept.
    QList<int> objectNrsOf(int tourId) {
        QList<int> nrs;
        for (const QVariantMap& o : rows(u"TglObj.DB"_s))
            if (o.value("A_TourID").toInt() == tourId)
                nrs.append(o.value("A_ObjektNr").toInt());
        return nrs;
    }
    int backlogOf(int tourId, int objektNr, int taetigNr) {
        for (const QVariantMap& a : rows(u"TglTaet.DB"_s))
            if (a.value("A_TourID").toInt() == tourId && a.value("A_ObjNr").toInt() == objektNr &&
                a.value("A_TaetigNr").toInt() == taetigNr)
                return a.value("A_Rueckstand").toInt();
        // -1 marks a missing row, which the move tests use to see that a row was deleted.
        return -1;
    }
};

TEST_F(MonthTour, TheListsShowTheMonthsDayValues) {
    MonthTourModel m = march();
    EXPECT_EQ(m.caption(), u"Tourenübersicht für März 2024"_s);
    EXPECT_EQ(m.daysInMonth(), 31);
    EXPECT_TRUE(m.previousMonthHasLists());
    EXPECT_FALSE(m.nextMonthHasLists()) << "April has no list; May does not count";
    // March 1 2024 is a Friday, so the initials start with Friday's.
    EXPECT_EQ(m.weekdayInitials().left(7), u"FSSMDMD"_s);
    ASSERT_EQ(m.tours().size(), 3);
    EXPECT_EQ(m.tours()[0].nr, 1);
    // Tour 1's list on the 4th holds objects 10 and 11, so its day value is 2; the 6th holds only
    // object 10.
    EXPECT_EQ(m.tours()[0].days[4], 2);
    EXPECT_EQ(m.tours()[0].days[6], 1);
    EXPECT_EQ(m.tours()[0].days[20], 0) << "February's list stays out";
    EXPECT_EQ(m.tours()[1].days[5], 1) << "a list without objects shows 1";
    ASSERT_EQ(m.objects().size(), 2);
    // The selected tour is the first row, tour 1, so objects() lists its objects; 8:00 to 9:30
    // gives 90 minutes.
    EXPECT_EQ(m.objects()[0].days[4], 90);
    EXPECT_EQ(m.objects()[0].days[6], 1) << "equal times";
    // Object 11 has no times on the 4th and counts one minute, shown as 0:01.
    EXPECT_EQ(MinutesToStrZero(m.objects()[1].days[4], 1), u"0:01"_s);
    ASSERT_EQ(m.activities().size(), 3);
    // Open with backlog 2 shows R and keeps the backlog beside the letter; open shows O, printed
    // B, and a day without a row shows a space.
    EXPECT_EQ(m.activities()[0].letters[4], u'R');
    EXPECT_EQ(m.activities()[0].backlogs[4], 2);
    EXPECT_EQ(m.activities()[1].letters[4], u'O');
    EXPECT_EQ(m.activities()[1].letters[6], u'O');
    EXPECT_EQ(m.activities()[2].letters[4], u'B');
    EXPECT_EQ(m.activities()[2].letters[5], u' ');
}

TEST_F(MonthTour, TodaysColumnAndTheNeighbourMonths) {
    MonthTourModel m;
    m.setMonth(2024, 3, QDate(2024, 3, 17));
    // todayCol is today's day when today falls in the shown month and 0 otherwise.
    EXPECT_EQ(m.todayCol(), 17);
    m.setMonth(2024, 2, QDate(2024, 3, 17));
    EXPECT_EQ(m.todayCol(), 0);
    // Seen from February, January has no list and March has several.
    EXPECT_FALSE(m.previousMonthHasLists());
    EXPECT_TRUE(m.nextMonthHasLists());
    // reload reports whether the month has any list: February has list 5, April none.
    EXPECT_TRUE(m.reload());
    m.setMonth(2024, 4, QDate(2024, 3, 17));
    EXPECT_FALSE(m.reload());
}

TEST_F(MonthTour, HeaderClicksResortTheToursAndTheReloadKeepsTheSelection) {
    MonthTourModel m = march();
    // selectTour takes a row index; row 2 is tour 3.
    m.selectTour(2);
    ASSERT_EQ(m.selectedTourNr(), 3);
    // Only tour 2 has a list on the 5th and moves first, with 1 and 3 after it; the call sets
    // orderByDate and the selection stays on tour 3.
    EXPECT_TRUE(m.resortByDay(5));
    EXPECT_TRUE(m.orderByDate);
    QList<int> order;
    for (const MonthEntry& e : m.tours())
        order.append(e.nr);
    EXPECT_EQ(order, (QList<int>{2, 1, 3}));
    EXPECT_EQ(m.selectedTourNr(), 3);
    EXPECT_FALSE(m.resortByDay(7)) << "no list that day";
    // rememberSelection notes the selected tour so reload can select it again after rebuilding the
    // rows.
    m.rememberSelection();
    // With orderByDate set, reload sorts by the date of each tour's first list: tours 1 and 3 on
    // the 4th, tour 2 on the 5th.
    m.reload();
    order.clear();
    for (const MonthEntry& e : m.tours())
        order.append(e.nr);
    EXPECT_EQ(order, (QList<int>{1, 3, 2})) << "by the date of the first list";
    EXPECT_EQ(m.selectedTourNr(), 3);
    // resortByNumber returns true only when the order changed, and clears orderByDate.
    EXPECT_TRUE(m.resortByNumber());
    EXPECT_FALSE(m.orderByDate);
    EXPECT_FALSE(m.resortByNumber()) << "already in order";
    EXPECT_EQ(m.tours()[0].nr, 1);
    // setRemembered sets the remembered tour number directly; 9 matches no row.
    m.setRemembered(9, 0, 0);
    m.reload();
    EXPECT_EQ(m.selTour, 0) << "an unknown number selects the first row";
}

TEST_F(MonthTour, ThePopupIsEnabledByGridDateAndLetter) {
    const QDate today(2024, 3, 6);
    const QDate yesterday = today.addDays(-1), tomorrow = today.addDays(1);
    struct Case {
        MonthGrid grid;
        QDate date;
        char letter;
        QList<bool> items; // the nine items in menu order
    };
    // Each case gives the grid, the cell's date relative to today (the 6th), the letter or digit
    // in the cell and the nine expected items. For example an open O tomorrow only allows deleting
    // the activity, and a printed B tomorrow allows nothing.
    const Case cases[] = {
        {MonthGrid::Activities, yesterday, 'E', {0, 0, 0, 1, 1, 0, 0, 0, 0}},
        {MonthGrid::Activities, tomorrow, 'O', {0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {MonthGrid::Activities, today, 'O', {0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {MonthGrid::Activities, today, 'A', {0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {MonthGrid::Activities, tomorrow, 'B', {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MonthGrid::Tours, today, '2', {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {MonthGrid::Tours, tomorrow, '1', {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {MonthGrid::Objects, yesterday, '1', {0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {MonthGrid::Objects, tomorrow, '0', {0, 0, 0, 0, 0, 1, 0, 0, 1}},
        {MonthGrid::Activities, yesterday, ' ', {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // On the tour and object grids the letter passed is a digit, as the cases show.
        const MonthPopupItems p = MonthPopupFor(c.grid, c.date, QLatin1Char(c.letter), today);
        const QList<bool> got{p.allToursDone, p.allOpenDone,  p.setDone,      p.setOpen,     p.skip,
                              p.insertTaetig, p.deleteTaetig, p.insertObjekt, p.deleteObjekt};
        EXPECT_EQ(got, c.items) << int(c.grid) << ' ' << c.letter << ' '
                                << c.date.toString().toStdString();
        // any() must be true exactly when at least one of the nine items is enabled.
        EXPECT_EQ(p.any(), c.items.contains(true));
    }
}

TEST_F(MonthTour, AnActivityInsertedTwiceRaisesItsBacklog) {
    // MonthCell holds tour number, date, object and activity; tour 2's list on the 5th starts
    // empty.
    const MonthCell cell{2, kTue5, 10, 3};
    EXPECT_EQ(InsertTaetig(cell), 2) << "object row and activity row";
    EXPECT_EQ(objectNrsOf(2), QList<int>{10});
    EXPECT_EQ(backlogOf(2, 10, 3), 0);
    // The second insert finds the row and raises its backlog instead of adding a row, so it writes
    // one row.
    EXPECT_EQ(InsertTaetig(cell), 1);
    EXPECT_EQ(backlogOf(2, 10, 3), 1);
    int rowsOf3 = 0;
    for (const QVariantMap& a : rows(u"TglTaet.DB"_s))
        if (a.value("A_TourID").toInt() == 2) {
            ++rowsOf3;
            EXPECT_EQ(a.value("A_Source").toInt(), SourceManual);
            // Inserted rows are manual, carry "*" as service id and copy the activity's name as
            // text.
            EXPECT_EQ(a.value("A_ServiceID").toString(), u"*"_s);
            EXPECT_EQ(a.value("A_ZusatzText").toString(), u"Arbeit 3"_s);
        }
    EXPECT_EQ(rowsOf3, 1);
    EXPECT_EQ(InsertTaetig({2, kWed6, 10, 3}), 0) << "tour 2 has no list on the 6th";
}

TEST_F(MonthTour, StatesAndDeletesLeaveAppointmentRowsAlone) {
    // Tour 1's activity 2 of object 10 on the 4th is a generated row and takes the new state.
    EXPECT_EQ(SetTaetigState({1, kMon4, 10, 2}, StateDone), MonthEdit::Done);
    // Tour 3's activity 1 of object 11 is the appointment row: its state stays and the result
    // gives the reason.
    EXPECT_EQ(SetTaetigState({3, kMon4, 11, 1}, StateDone), MonthEdit::Appointment);
    EXPECT_EQ(SetTaetigState({3, kMon4, 11, 9}, StateDone), MonthEdit::NotFound);
    // Activity 0 means all open rows of the object. Tour 3's object holds only the appointment
    // row, which stays open, and the call returns 1. For tour 1's object 11 it returns 0 while
    // rows 4 and 5 become done, as the strings below show.
    EXPECT_EQ(SetOpenTaetigDone({3, kMon4, 11, 0}), 1);
    EXPECT_EQ(SetOpenTaetigDone({1, kMon4, 11, 0}), 0);
    EXPECT_EQ(DeleteTaetig({3, kMon4, 11, 1}), TaetigDelete::Appointment);
    // The list on the 6th holds only object 10 with activity 2, so deleting the activity removes
    // the object row and list id 4 with it.
    EXPECT_EQ(DeleteTaetig({1, kWed6, 10, 2}), TaetigDelete::DeletedWithObject);
    EXPECT_TRUE(objectNrsOf(4).isEmpty());
    EXPECT_EQ(count(u"TglTour.DB"_s), 5) << "a list without work goes as a whole";
    const QStringList after = activityRows();
    // State 4 is the done state set above; the appointment row keeps state 0.
    EXPECT_TRUE(after.contains(u"1/4/10/2(0,4,0)"_s));
    EXPECT_TRUE(after.contains(u"1/4/11/1(1,4,0)"_s));
    EXPECT_TRUE(after.contains(u"1/4/11/2(0,4,0)"_s));
    EXPECT_TRUE(after.contains(u"3/4/11/1(3,0,0)"_s));
}

TEST_F(MonthTour, DeletingAnObjectKeepsItWithItsManualRow) {
    // Object 11 of tour 1 has manual row 4 and generated rows 5 and 6: the generated rows go, the
    // object row stays for the manual one, and the call still returns true.
    EXPECT_TRUE(DeleteObjekt({1, kMon4, 11, 0}));
    EXPECT_EQ(objectNrsOf(1), (QList<int>{10, 11}));
    QStringList of11;
    for (const QString& r : activityRows())
        if (r.startsWith(u"1/4/11/"_s))
            of11.append(r);
    EXPECT_EQ(of11, QStringList{u"1/4/11/1(1,0,0)"_s});
    // Object 10's rows 1 to 3 are all generated, printed row 3 included, so the object row goes
    // too.
    EXPECT_TRUE(DeleteObjekt({1, kMon4, 10, 0}));
    EXPECT_EQ(objectNrsOf(1), QList<int>{11}) << "only generated rows: the object goes";
    // No object 10 is left on the list, so the call fails.
    EXPECT_FALSE(DeleteObjekt({1, kMon4, 10, 0}));
}

TEST_F(MonthTour, InsertingAnObjectAddsEveryActivityOfIt) {
    // Object 10 is given activities 2 and 3, and object 11 gets none.
    addObjTaet(1, 10, 2, 0, {});
    addObjTaet(2, 10, 3, 0, {});
    // The first insert adds the object row and one manual open row per activity; a second insert
    // finds the object already listed.
    EXPECT_EQ(InsertObjekt({2, kTue5, 10, 0}), ObjektInsert::Added);
    EXPECT_EQ(InsertObjekt({2, kTue5, 10, 0}), ObjektInsert::AlreadyListed);
    EXPECT_EQ(InsertObjekt({2, kTue5, 11, 0}), ObjektInsert::Failed) << "no activities";
    EXPECT_EQ(objectNrsOf(2), QList<int>{10});
    QStringList of2;
    for (const QString& r : activityRows())
        if (r.startsWith(u"2/5/"_s))
            of2.append(r);
    EXPECT_EQ(of2, (QStringList{u"2/5/10/2(1,0,0)"_s, u"2/5/10/3(1,0,0)"_s}));
}

// Executions of an activity: one per row plus its backlog.
TEST_F(MonthTour, MovingAnActivityKeepsItsExecutions) {
    // The pick gives the grid, tour number, date, object and activity; the trailing list holds
    // activity numbers for object picks and is empty here.
    MonthPick pick{MonthGrid::Activities, 1, kMon4, 10, 1, {}};
    // Backlog 2 moved later: one execution moves.
    EXPECT_EQ(MonMoveTaetig(pick, 1, kWed6), MonthMove::Moved);
    // Tour 1 has no row for activity 1 on the 6th, so a row with backlog 0 is made there, and the
    // source keeps 2 of its 3 executions as backlog 1.
    EXPECT_EQ(backlogOf(1, 10, 1), 1);
    EXPECT_EQ(backlogOf(4, 10, 1), 0);
    // Moved back earlier onto the existing row: the backlog moves.
    pick.date = kWed6;
    EXPECT_EQ(MonMoveTaetig(pick, 1, kMon4), MonthMove::Moved);
    EXPECT_EQ(backlogOf(1, 10, 1), 2) << "1 + 0 + 1";
    EXPECT_EQ(backlogOf(4, 10, 1), -1) << "backlog 0 moves the row";
    // Backlog 2 moved earlier onto a new row: the target gets 1, the source 0.
    addDailyTour(7, 2, QDate(2024, 3, 1));
    pick.date = kMon4;
    // Tour 2's list on the 1st lacks the activity, so a new row is made there.
    EXPECT_EQ(MonMoveTaetig(pick, 2, QDate(2024, 3, 1)), MonthMove::Moved);
    EXPECT_EQ(backlogOf(1, 10, 1), 0);
    EXPECT_EQ(backlogOf(7, 10, 1), 1);
    // An existing row earlier gets backlog + 2.
    pick = {MonthGrid::Activities, 1, kWed6, 10, 2, {}};
    // Row 20 gives tour 1's list on the 6th activity 1 with backlog 2 again, while row 1 on the
    // 4th now has backlog 0.
    addTaet(20, 4, 10, 1, SourceAutomatic, StateOpen, 2);
    pick.taetigNr = 1;
    // Executions before the move: 1 on the 4th and 3 on the 6th; after it: 3 and 1, so the total
    // of 4 is kept.
    EXPECT_EQ(MonMoveTaetig(pick, 1, kMon4), MonthMove::Moved);
    EXPECT_EQ(backlogOf(1, 10, 1), 2) << "0 + (2 - 1) + 1";
    EXPECT_EQ(backlogOf(4, 10, 1), 0);
    // Tour 2 has no list on the 6th.
    EXPECT_EQ(MonMoveTaetig(pick, 2, kWed6), MonthMove::TourNotFound);
    pick.taetigNr = 9;
    // Activity 9 is on no list.
    EXPECT_EQ(MonMoveTaetig(pick, 1, kMon4), MonthMove::TaetigNotFound);
}

TEST_F(MonthTour, TheDropTestRefusesWhatCannotMove) {
    struct Case {
        const char* what;
        MonthPick pick;
        MonthDrop drop;
        int todayCol;
        DropVerdict verdict;
        QStringList messages;
    };
    const QString invalid = u"Ungültige Auswahl!"_s;
    // Picks on the three grids; the object pick carries activity numbers 1 to 3.
    const MonthPick activity{MonthGrid::Activities, 1, kMon4, 10, 2, {}};
    const MonthPick tourDay{MonthGrid::Tours, 1, kMon4, 0, 0, {}};
    const MonthPick object{MonthGrid::Objects, 1, kMon4, 10, 0, {1, 2, 3}};
    // Each drop gives grid, tour, date, column and whether the target cell has a list. A refusal
    // puts its specific message, if any, before the general one.
    const Case cases[] = {
        {"onto the object grid",
         activity,
         {MonthGrid::Objects, 1, kWed6, 6, true},
         0,
         DropVerdict::Refused,
         {invalid}},
        {"same day and tour",
         activity,
         {MonthGrid::Tours, 1, kMon4, 4, true},
         0,
         DropVerdict::Same,
         {}},
        {"before today",
         activity,
         {MonthGrid::Tours, 1, kWed6, 6, true},
         7,
         DropVerdict::Refused,
         {invalid}},
        {"a day without list",
         activity,
         {MonthGrid::Tours, 2, kWed6, 6, false},
         0,
         DropVerdict::Refused,
         {invalid}},
        {"activity later",
         activity,
         {MonthGrid::Tours, 1, kWed6, 6, true},
         0,
         DropVerdict::Accepted,
         {}},
        {"tour day on another tour's row",
         tourDay,
         {MonthGrid::Tours, 2, kWed6, 6, false},
         0,
         DropVerdict::Refused,
         {invalid}},
        {"tour day onto a day with its list",
         tourDay,
         {MonthGrid::Tours, 1, kWed6, 6, true},
         0,
         DropVerdict::Refused,
         {u"Diese Tour existiert bereits zum angegebenen Datum!"_s, invalid}},
        {"tour day onto a free day",
         tourDay,
         {MonthGrid::Tours, 1, QDate(2024, 3, 8), 8, false},
         0,
         DropVerdict::Accepted,
         {}},
        {"tour with an appointment",
         {MonthGrid::Tours, 3, kMon4, 0, 0, {}},
         {MonthGrid::Tours, 3, kWed6, 6, false},
         0,
         DropVerdict::Refused,
         {u"In der Tour sind nicht manipulierbare Termineinträge enthalten!"_s, invalid}},
        {"object with an appointment",
         {MonthGrid::Objects, 3, kMon4, 11, 0, {1}},
         {MonthGrid::Tours, 1, kWed6, 6, true},
         0,
         DropVerdict::Refused,
         {u"Im Objekt sind nicht manipulierbare Termineinträge enthalten!"_s, invalid}},
        {"appointment row",
         {MonthGrid::Activities, 3, kMon4, 11, 1, {}},
         {MonthGrid::Tours, 1, kWed6, 6, true},
         0,
         DropVerdict::Refused,
         {MonthAppointmentRefusal(), invalid}},
        {"object", object, {MonthGrid::Tours, 1, kWed6, 6, true}, 0, DropVerdict::Accepted, {}},
    };
    for (const Case& c : cases) {
        QStringList messages;
        // messages is filled by the check and compared whole, so order and count both matter.
        EXPECT_EQ(CheckMonthDrop(c.pick, c.drop, c.todayCol, messages), c.verdict) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
    }
}

TEST_F(MonthTour, MovesOfAListAndOfAnObject) {
    // A Tglfunc row for tour 1's list on the 4th, to see that moving the list moves this row's
    // date as well.
    addRow(u"Tglfunc.db"_s, {{u"FL_ID"_s, 1},
                             {u"FL_Date"_s, kMon4},
                             {u"FL_TourNr"_s, 1},
                             {u"FL_ObjNr"_s, 10},
                             {u"FL_TaetigNr"_s, 2}});
    // The list takes the new date instead of being copied.
    EXPECT_EQ(MonMoveTour({MonthGrid::Tours, 1, kMon4, 0, 0, {}}, QDate(2024, 3, 8)),
              MonthMove::Moved);
    EXPECT_EQ(rows(u"TglTour.DB"_s)[0].value("A_Date").toDate(), QDate(2024, 3, 8));
    EXPECT_EQ(rows(u"Tglfunc.db"_s)[0].value("FL_Date").toDate(), QDate(2024, 3, 8));
    // The list has left the 4th, so a second move finds nothing.
    EXPECT_EQ(MonMoveTour({MonthGrid::Tours, 1, kMon4, 0, 0, {}}, kWed6), MonthMove::TourNotFound);
    // Object 10 of tour 1 (now on the 8th) onto tour 1's list of the 6th.
    const MonthPick object{MonthGrid::Objects, 1, QDate(2024, 3, 8), 10, 0, {1, 2, 3}};
    // The list on the 6th already holds object 10 with activity 2 and backlog 0.
    EXPECT_EQ(MonMoveObjekt(object, 1, kWed6), MonthMove::Moved);
    EXPECT_EQ(objectNrsOf(1), QList<int>{11});
    QStringList of6;
    for (const QString& r : activityRows())
        if (r.startsWith(u"1/6/10/"_s))
            of6.append(r);
    // Activity 1 arrives as a new manual row with its backlog 2. Activity 2 merges into the
    // existing row, whose backlog rises from 0 to 1. Printed activity 3 arrives as a new manual
    // open row.
    EXPECT_EQ(of6, (QStringList{u"1/6/10/1(1,0,2)"_s, u"1/6/10/2(0,0,1)"_s, u"1/6/10/3(1,0,0)"_s}));
}

// A visit moved onto a list that lacked the object keeps its planned time
// (not the single minute of a visit without times): the target tour's times
// for the object where that tour plans it, else those of the list it left.
TEST_F(MonthTour, AMovedVisitKeepsItsPlannedTime) {
    // Tour number 3 plans object 10 from 7:00 to 7:45.
    addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1},
                             {u"TO_TourNr"_s, 3},
                             {u"TO_Objekt"_s, 10},
                             {u"TO_VonUhr"_s, QTime(7, 0)},
                             {u"TO_BisUhr"_s, QTime(7, 45)}});
    // Planned minutes of object 10 on one list id, or -1 when the list lacks it.
    auto timesOn = [&](int tourId) {
        for (const QVariantMap& o : rows(u"TglObj.DB"_s))
            if (o.value("A_TourID").toInt() == tourId && o.value("A_ObjektNr").toInt() == 10)
                return PlannedMinutes(o.value("A_VonUhr").toTime(), o.value("A_BisUhr").toTime());
        return -1;
    };
    // Tour 2 does not plan object 10: the 90 minutes of tour 1's list go along.
    ASSERT_EQ(MonMoveObjekt({MonthGrid::Objects, 1, kMon4, 10, 0, {1, 2, 3}}, 2, kTue5),
              MonthMove::Moved);
    EXPECT_EQ(timesOn(2), 90);
    // Tour 3 plans it from 7:00 to 7:45.
    ASSERT_EQ(MonMoveObjekt({MonthGrid::Objects, 2, kTue5, 10, 0, {1, 2, 3}}, 3, kMon4),
              MonthMove::Moved);
    EXPECT_EQ(timesOn(3), 45);
}

TEST_F(MonthTour, AFailedObjectMoveLeavesEveryRowAsItWas) {
    // The second activity's target row cannot take more backlog.
    addTaet(21, 4, 10, 3, SourceAutomatic, StateOpen, 32767);
    // Snapshot of every activity row, to compare once the move has failed.
    const QStringList before = activityRows();
    const MonthPick object{MonthGrid::Objects, 1, kMon4, 10, 0, {1, 3}};
    try {
        // Activity 1 is handled before activity 3, so its change must also be undone when activity
        // 3 fails.
        MonMoveObjekt(object, 1, kWed6);
        ADD_FAILURE() << "the move went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(u"Bei der Datenübertragung sind Fehler aufgetreten!"_s))
            << e.message().toStdString();
    }
    // Activity rows and tour 1's object rows are both back as they were, so the move takes effect
    // whole or not at all.
    EXPECT_EQ(activityRows(), before);
    EXPECT_EQ(objectNrsOf(1), (QList<int>{10, 11}));
}

TEST_F(MonthTour, ThePrintTableHoldsTheListUnderAFreeName) {
    // Taking Tmppr000 first makes the work table choose the next free name.
    table::aliases::database(datatest::kDb)
        ->createTable({u"Tmppr000.db"_s, {{u"X_ID"_s, table::FieldType::Integer, 0}}, {}});
    MonthTourModel m = march();
    m.resortByDay(5);
    QString name;
    {
        // The work table lives in this block, and once it leaves scope its table is gone, as
        // checked below.
        const WorkTable work(datatest::kDb, MonthPlanTableDef());
        name = work.name();
        EXPECT_EQ(name, u"Tmppr001"_s);
        FillMonthPlanTable(work, MonthPlanRows(m.tours()));
        auto t = open(name);
        // The SORT index reads rows by tour number, while P_ID holds each tour's position in the
        // model's day-5 order: tour 2 first, then 1, then 3.
        t->setIndexName(u"SORT"_s);
        QList<int> ids, nrs;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
            ids.append(t->field(u"P_ID"_s).asInteger());
            nrs.append(t->field(u"P_TourNo"_s).asInteger());
        }
        EXPECT_EQ(ids, (QList<int>{1, 0, 2}));
        EXPECT_EQ(nrs, (QList<int>{1, 2, 3})) << "printed by tour number";
        t->first();
        // The first row is tour 1: P_F04 holds its 2 objects on the 4th and P_F05 holds 0 for the
        // 5th.
        EXPECT_EQ(t->field(u"P_F04"_s).asInteger(), 2);
        EXPECT_EQ(t->field(u"P_F05"_s).asInteger(), 0);
        EXPECT_EQ(t->definition().fields.size(), 34);
    }
    EXPECT_FALSE(table::aliases::database(datatest::kDb)->exists(name));
    // Activity rows store each letter as its character code, so a space is stored as 32.
    const QList<MonthPlanRow> letters = MonthPlanRows(m.activities());
    ASSERT_FALSE(letters.isEmpty());
    EXPECT_EQ(letters[0].days[4], int('R'));
    EXPECT_EQ(letters[0].days[5], 32);
}

TEST_F(MonthTour, ThePlansOverAllToursLeaveTheShownListsAlone) {
    MonthTourModel m = march();
    // objectsOfAllTours gathers objects across the lists of every tour, not only the selected one.
    const QList<MonthEntry> all = m.objectsOfAllTours();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].nr, 11);
    // Object 11 is on both lists of the 4th without times, so the day shows 1, not a sum.
    EXPECT_EQ(all[1].days[4], 1);
    const QList<MonthActivityEntry> of11 = m.activitiesOfAllTours(11);
    ASSERT_EQ(of11.size(), 3);
    EXPECT_EQ(of11[0].letters[4], u'O');
    EXPECT_EQ(of11[1].letters[4], u'O');
    // Activity 3's done row on tour 1 shows E.
    EXPECT_EQ(of11[2].letters[4], u'E');
    // The shown lists of the selected tour stay as march() built them.
    EXPECT_EQ(m.objects().size(), 2);
    EXPECT_EQ(m.activities().size(), 3);
    EXPECT_EQ(m.activities()[0].letters[4], u'R');
}

// Object and activity entries appear in the order the lists are walked (by
// tour number, or by date after a header click), within a list in the
// order of its index, each name read for its entry; where two lists of one
// day hold an object, the later one's value stands.
TEST_F(MonthTour, TheListsOverAllToursFollowTheWalkAndTheIndexes) {
    addActiveObject(12, 102, u"Haus C"_s);
    // Lists on the 2nd for tour 3 and on the 31st for tour 2.
    addDailyTour(7, 3, QDate(2024, 3, 2));
    addDailyTour(8, 2, QDate(2024, 3, 31));
    // Row 0 of tour 3's list lies before row 3 (object 11) in that list.
    addObjectRow(0, 3, 12, QTime(7, 0), QTime(7, 30));
    // Object 13 was never added as an object, so its entry has no name.
    addObjectRow(6, 7, 13, QTime(9, 0), QTime(11, 0));
    addObjectRow(7, 8, 12, QTime(6, 0), QTime(6, 20));
    // Tour 3's object 11 now plans 45 minutes on the 4th, and that value replaces the single
    // minute of tour 1's row.
    table::aliases::database(datatest::kDb)
        ->execSql(u"UPDATE \"TglObj\" SET \"A_VonUhr\" = '10:00:00.000', \"A_BisUhr\" = "
                  "'10:45:00.000' WHERE \"A_TOID\" = 3"_s);
    // Activities 5 and 4 of object 11 on tour 3's list, written in that order.
    addTaet(20, 3, 11, 5, SourceAutomatic, StateDone, 0);
    addTaet(21, 3, 11, 4, SourceAutomatic, StateSkipped, 0);
    struct Case {
        const char* what;
        bool byDate;
        QList<int> objects;
    };
    // By tour number: tour 1 gives 10 and 11, tour 2's list on the 31st gives 12, and tour 3 adds
    // 13. By date: the 2nd gives 13, then the 4th gives 10 and 11 from tour 1 and 12 from tour 3.
    const Case cases[] = {
        {"by tour number", false, {10, 11, 12, 13}},
        {"by date", true, {13, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        MonthTourModel m = march();
        m.orderByDate = c.byDate;
        const QList<MonthEntry> all = m.objectsOfAllTours();
        QList<int> nrs;
        for (const MonthEntry& e : all)
            nrs.append(e.nr);
        EXPECT_EQ(nrs, c.objects) << c.what;
        for (const MonthEntry& e : all) {
            if (e.nr == 11) {
                EXPECT_EQ(e.text, u"Haus B"_s) << c.what;
                EXPECT_EQ(e.days[4], 45) << c.what << ": tour 3's row comes after tour 1's";
            } else if (e.nr == 12) {
                EXPECT_EQ(e.text, u"Haus C"_s) << c.what;
                EXPECT_EQ(e.days[4], 30) << c.what;
                EXPECT_EQ(e.days[31], 20) << c.what;
            } else if (e.nr == 13) {
                EXPECT_EQ(e.text, QString()) << c.what << ": no such object";
                EXPECT_EQ(e.days[2], 120) << c.what;
            }
        }
        const QList<MonthActivityEntry> of11 = m.activitiesOfAllTours(11);
        QList<int> activities;
        for (const MonthActivityEntry& e : of11)
            activities.append(e.nr);
        // Activities 5 and 4 come out as 4, 5 in index order, not in the order they were written.
        EXPECT_EQ(activities, (QList<int>{1, 2, 3, 4, 5})) << c.what;
        ASSERT_EQ(of11.size(), 5) << c.what;
        // Skipped activity 4 shows A and done activity 5 shows E.
        EXPECT_EQ(of11[3].letters[4], u'A') << c.what;
        EXPECT_EQ(of11[4].letters[4], u'E') << c.what;
        EXPECT_EQ(of11[4].text, u"Arbeit 5"_s) << c.what;
    }
    // The shown lists of tour 3: its own lists only, in its walk.
    MonthTourModel m = march();
    // Row 2 is tour 3, and its objects follow its lists by date: 13 on the 2nd, then row 0's
    // object 12 and row 3's object 11 on the 4th.
    m.selectTour(2);
    ASSERT_EQ(m.selectedTourNr(), 3);
    QList<int> nrs;
    for (const MonthEntry& e : m.objects())
        nrs.append(e.nr);
    EXPECT_EQ(nrs, (QList<int>{13, 12, 11}));
    // Row 2 of those objects is 11, whose rows on tour 3's list are activities 1, 4 and 5.
    m.selectObjekt(2);
    QList<int> activities;
    for (const MonthActivityEntry& e : m.activities())
        activities.append(e.nr);
    EXPECT_EQ(activities, (QList<int>{1, 4, 5}));
}

} // namespace
} // namespace operationstest
