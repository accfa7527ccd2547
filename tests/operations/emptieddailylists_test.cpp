#include "dailylistfixture.h"
#include "operations/controlreports.h"
#include "operations/dailylistedits.h"
#include "operations/monthtouredits.h"
#include "operations/placedjobs.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <functional>

namespace operationstest {
namespace {

using namespace Qt::StringLiterals;

const QDate kNextMonday(2026, 3, 9);
constexpr int kWeekly = 1;

// Tours 1 and 2 run on Mondays from 2 March 2026 (today) with object 10,
// whose activity 1 is due every week; object 11 has none.
class EmptiedDailyLists : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        today = kToday;
        setCompanyField(u"F_AutosichernTglErstell"_s, true);
        addStaff(3, u"Meier"_s, u"MEIER"_s);
        addActiveObject(10, 100, u"Haus A"_s);
        addActiveObject(11, 101, u"Haus B"_s);
        addPlanTour(1, 1, kToday, u"*"_s);
        addPlanTour(2, 1, kToday, u"*"_s);
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1}, {u"TO_TourNr"_s, 1}, {u"TO_Objekt"_s, 10}});
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 2}, {u"TO_TourNr"_s, 2}, {u"TO_Objekt"_s, 10}});
        addTaetigkeit(1, u"Treppe"_s);
        addTaetigkeit(2, u"Fenster"_s);
        addObjTaet(1, 10, 1, kWeekly, kToday);
    }
    bool listExists(int tglTourId) {
        for (const QVariantMap& t : rows(u"TglTour.DB"_s))
            if (t.value("A_TourID").toInt() == tglTourId)
                return true;
        return false;
    }
    int objectRowsOf(int tglTourId) {
        int n = 0;
        for (const QVariantMap& o : rows(u"TglObj.DB"_s))
            n += o.value("A_TourID").toInt() == tglTourId ? 1 : 0;
        return n;
    }
};

// One way of taking the only work off a list.
struct EmptyingPath {
    const char* name;
    bool appointmentRow; // the work is an appointment's row, not a generated one
    std::function<void(EmptiedDailyLists&, TDataModule1&)> empty;
};

void PrintTo(const EmptyingPath& path, std::ostream* os) {
    *os << path.name;
}

class EveryPath : public EmptiedDailyLists, public ::testing::WithParamInterface<EmptyingPath> {
protected:
    // Daily tour 1: tour 1 today with object 10 (row 1: activity 1, or the
    // appointment 7) and object 11 without work. Daily tour 2: tour 2 today
    // with object 10 (row 2: activity 2). Daily tour 3: tour 1 next Monday
    // with object 10 (row 3: activity 1).
    void SetUp() override {
        EmptiedDailyLists::SetUp();
        addDailyTour(1, 1, kToday);
        addDailyTour(2, 2, kToday);
        addDailyTour(3, 1, kNextMonday);
        addDailyObject(1, 1, 10);
        addDailyObject(2, 1, 11);
        addDailyObject(3, 2, 10);
        addDailyObject(4, 3, 10);
        if (GetParam().appointmentRow) {
            addActivity(1, 1, 10, 3, 0, 7);
            addRow(u"TermObj.DB"_s, {{u"T_ID"_s, 7},
                                     {u"T_Objekt"_s, 10},
                                     {u"T_Date"_s, kToday},
                                     {u"T_TourNr"_s, 1},
                                     {u"T_TglID"_s, 1},
                                     {u"T_Taglist"_s, true},
                                     {u"T_Erledigt"_s, false}});
        } else {
            addActivity(1, 1, 10, 0, 1);
        }
        addActivity(2, 2, 10, 0, 2);
        addActivity(3, 3, 10, 0, 1);
    }
};

// Whatever takes the last work off a list, the list goes as a whole, with
// the object row that had none: no tour stands on the day without work, to
// be shown with "1" in the monthly overview, printed empty or refilled.
TEST_P(EveryPath, TheListLeftWithoutWorkGoesAsAWhole) {
    GetParam().empty(*this, *dm);
    EXPECT_FALSE(listExists(1));
    EXPECT_EQ(objectRowsOf(1), 0);
    EXPECT_TRUE(listExists(2));
    EXPECT_TRUE(listExists(3));
}

// Appointment 7 changed and posted through the data module, as its window does.
void editAppointment(TDataModule1& dm, const QString& field, const QVariant& value) {
    table::Table& t = dm.TabTermObj();
    if (!t.isOpen())
        t.open();
    t.refresh();
    ASSERT_TRUE(t.locate({u"T_ID"_s}, {7}));
    t.edit();
    t.field(field).setValue(value);
    t.post();
}

const MonthPick kPickedActivity{MonthGrid::Activities, 1, kToday, 10, 1, {}};

INSTANTIATE_TEST_SUITE_P(
    DailyLists, EveryPath,
    ::testing::Values(
        EmptyingPath{"Transfer", false,
                     [](EmptiedDailyLists&, TDataModule1& dm) {
                         ASSERT_TRUE(MoveDailyActivity(dm, 1, 1, NextTourDate(1, kToday)));
                     }},
        EmptyingPath{"MoveToAnotherTour", false,
                     [](EmptiedDailyLists&, TDataModule1& dm) {
                         ASSERT_TRUE(MoveDailyActivity(dm, 1, 2, kToday));
                     }},
        EmptyingPath{"ObjectMovedRowByRow", false,
                     [](EmptiedDailyLists&, TDataModule1& dm) {
                         ASSERT_EQ(MoveDailyObject(dm, 1, 10, 2, kToday), ObjectMove::Moved);
                     }},
        EmptyingPath{"ObjectMovedWhole", false,
                     [](EmptiedDailyLists&, TDataModule1& dm) {
                         ASSERT_EQ(MoveDailyObject(dm, 1, 10, 2, kNextMonday), ObjectMove::Moved);
                     }},
        EmptyingPath{"ActivityDeleted", false,
                     [](EmptiedDailyLists&, TDataModule1&) { DeleteDailyActivity(1); }},
        EmptyingPath{
            "ObjectDeleted", false,
            [](EmptiedDailyLists&, TDataModule1&) { ASSERT_TRUE(DeleteDailyObject(1, 10)); }},
        EmptyingPath{
            "OverviewDeletesTheActivity", false,
            [](EmptiedDailyLists&, TDataModule1&) {
                ASSERT_EQ(DeleteTaetig({1, kToday, 10, 1}), TaetigDelete::DeletedWithObject);
            }},
        EmptyingPath{"OverviewDeletesTheObject", false,
                     [](EmptiedDailyLists&, TDataModule1&) {
                         ASSERT_TRUE(DeleteObjekt({1, kToday, 10, 0}));
                     }},
        EmptyingPath{"OverviewMovesTheActivity", false,
                     [](EmptiedDailyLists&, TDataModule1&) {
                         ASSERT_EQ(MonMoveTaetig(kPickedActivity, 2, kToday), MonthMove::Moved);
                     }},
        EmptyingPath{"OverviewMovesTheObject", false,
                     [](EmptiedDailyLists&, TDataModule1&) {
                         ASSERT_EQ(
                             MonMoveObjekt({MonthGrid::Objects, 1, kToday, 10, 0, {1}}, 2, kToday),
                             MonthMove::Moved);
                     }},
        EmptyingPath{"CompletedAtOnce", false,
                     [](EmptiedDailyLists&, TDataModule1&) {
                         table::aliases::database(datatest::kDb)
                             ->execSql(u"UPDATE TglTaet SET A_State = 0"_s);
                         const QList<OpenActivity> open = OpenActivitiesBefore(kNextMonday);
                         ASSERT_FALSE(open.isEmpty());
                         ASSERT_EQ(open.first().totId, 1);
                         CompleteOpenActivity(open.first(), kToday);
                     }},
        EmptyingPath{"TakenIntoTheReports", false,
                     [](EmptiedDailyLists&, TDataModule1&) {
                         ASSERT_TRUE(SetDailyActivityState(1, StateDone));
                         CreateBerichte(kNextMonday);
                     }},
        EmptyingPath{"AppointmentTakenOff", true,
                     [](EmptiedDailyLists&, TDataModule1& dm) {
                         editAppointment(dm, u"T_Taglist"_s, false);
                     }},
        EmptyingPath{
            "AppointmentMovedToAnotherTour", true,
            [](EmptiedDailyLists&, TDataModule1& dm) { editAppointment(dm, u"T_TourNr"_s, 2); }}),
    [](const ::testing::TestParamInfo<EmptyingPath>& info) { return info.param.name; });

// A transferred job is placed: generating its day again plans it neither
// there nor twice on the day it went to, whether that day's list was
// generated before the transfer or made by it. A list moved to another day
// in the monthly overview is placed the same way.
TEST_F(EmptiedDailyLists, ARegenerationLeavesATransferredJobWhereItWent) {
    const QDate to = kNextMonday.addDays(6);
    // Next Monday's list generated first: the job rides on its backlog.
    ranges = {{kToday, to}};
    ASSERT_EQ(CreateDailyLists(*dm, kToday, shownDay, hooks), 4);
    ASSERT_EQ(lists(), (QStringList{u"1 02.03.: 10/1(0,0)"_s, u"2 02.03.: 10/1(0,0)"_s,
                                    u"1 09.03.: 10/1(0,0)"_s, u"2 09.03.: 10/1(0,0)"_s}));
    ASSERT_TRUE(MoveDailyActivity(*dm, 1, 1, NextTourDate(1, kToday)));
    // Tour 2's list of today goes to Wednesday in the overview.
    ASSERT_EQ(MonMoveTour({MonthGrid::Tours, 2, kToday, 0, 0, {}}, kToday.addDays(2)),
              MonthMove::Moved);
    const QStringList placed{u"1 09.03.: 10/1(0,1)"_s, u"2 04.03.: 10/1(0,0)"_s,
                             u"2 09.03.: 10/1(0,0)"_s};
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    EXPECT_EQ(sorted(lists()), sorted(placed));
    presenter.answers = {true}; // "existing lists are not overwritten": OK
    ranges = {{kToday, to}};
    EXPECT_EQ(CreateDailyLists(*dm, kToday, shownDay, hooks), 0);
    EXPECT_EQ(sorted(lists()), sorted(placed));

    // Next Monday's list made by the transfer: its generation completes it.
    for (const char* file : {"TglTour.DB", "TglObj.DB", "TglTaet.DB", "Tglfunc.db"})
        table::aliases::database(datatest::kDb)->emptyTable(QString::fromLatin1(file));
    ranges = {{kToday, kToday}};
    ASSERT_EQ(CreateDailyLists(*dm, kToday, shownDay, hooks), 2);
    // The rows made anew have keys of their own, past those of the rows emptied.
    const int job = table::aliases::database(datatest::kDb)
                        ->selectValue(u"SELECT a.A_TOTID FROM TglTaet a JOIN TglTour t ON "
                                      u"t.A_TourID = a.A_TourID WHERE t.A_TourNr = 1"_s)
                        .toInt();
    ASSERT_TRUE(MoveDailyActivity(*dm, job, 1, kNextMonday));
    EXPECT_EQ(lists(), (QStringList{u"2 02.03.: 10/1(0,0)"_s, u"1 09.03.: 10/1(2,0)"_s}));
    presenter.answers = {true};
    ranges = {{kToday, to}};
    EXPECT_EQ(CreateDailyLists(*dm, kToday, shownDay, hooks), 2);
    EXPECT_EQ(sorted(lists()), sorted({u"2 02.03.: 10/1(0,0)"_s, u"1 09.03.: 10/1(2,1)"_s,
                                       u"2 09.03.: 10/1(0,0)"_s}));
    // The notes are no special functions of the lists.
    auto functions = OpenTempTable(datatest::kDb, u"Tglfunc.db"_s);
    for (functions->first(); !functions->eof() && !functions->isEmpty(); functions->next())
        EXPECT_TRUE(IsPlacementNote(*functions));
}

// Lists that earlier versions left without objects are cleared by the next
// generation, and their days generated as days without a list.
TEST_F(EmptiedDailyLists, AGenerationClearsTheEmptyListsOfEarlierVersions) {
    addDailyTour(1, 1, kToday.addDays(-7));
    addDailyTour(2, 1, kToday);
    addDailyTour(3, 2, kToday);
    addDailyObject(1, 3, 11);
    ranges = {{kToday, kToday}};
    EXPECT_EQ(CreateDailyLists(*dm, kToday, shownDay, hooks), 2);
    EXPECT_EQ(lists(), (QStringList{u"2 02.03.: 10/1(0,0)"_s, u"1 02.03.: 10/1(0,0)"_s}));
    EXPECT_EQ(objectRowsOf(3), 2) << "a list with an object is completed as before";
}

} // namespace
} // namespace operationstest
