#include "core/data/dailylistfixture.h"
#include "operations/untakendays.h"
#include "platform/table/database.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tour 4 led by BERG (8 hours a day) with HAHN (no daily hours) as further
// staff; tour 5 led by KOCH (no daily hours). Their daily lists of March.
class UntakenDays : public datatest::DailyLists {
protected:
    void SetUp() override {
        DailyLists::SetUp();
        for (const char* file : {"Zeiterf.DB", "TourPers.DB"})
            table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
        addStaff(7, u"Berg"_s, u"BERG"_s);
        addStaff(8, u"Hahn"_s, u"HAHN"_s);
        addStaff(9, u"Koch"_s, u"KOCH"_s);
        auto staff = open(u"Personal.DB"_s);
        ASSERT_TRUE(staff->locate({u"P_Nr"_s}, {7}));
        staff->edit();
        staff->field(u"P_StundenProTag"_s).setValue(8.0);
        staff->post();
        addTour(4, 1, 7);
        addTour(5, 1, 9);
        addRow(u"TourPers.DB"_s, {{u"TP_ID"_s, 1}, {u"TP_TourNr"_s, 4}, {u"TP_Pnr"_s, 8}});
        addActiveObject(10, 100, u"HAUS A"_s);
    }
    // A daily list of the tour on the day visiting object 10 with one row.
    void visit(int id, int tourNr, const QDate& date, int state, const QTime& von = {},
               const QTime& bis = {}) {
        addDailyTour(id, tourNr, date);
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, id},
                                {u"A_TourID"_s, id},
                                {u"A_ObjektNr"_s, 10},
                                {u"A_VonUhr"_s, von.isValid() ? QVariant(von) : QVariant()},
                                {u"A_BisUhr"_s, bis.isValid() ? QVariant(bis) : QVariant()}});
        addActivity(id, id, 10, 0, 1);
        auto rows = open(u"TglTaet.DB"_s);
        ASSERT_TRUE(rows->locate({u"A_TOTID"_s}, {id}));
        rows->edit();
        rows->field(u"A_State"_s).setValue(state);
        rows->post();
    }
    void timeRecord(int id, int persNr, const QDate& date) {
        addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, id},
                                 {u"Z_PersNr"_s, persNr},
                                 {u"Z_Datum"_s, date},
                                 {u"Z_ObjNr"_s, 10},
                                 {u"Z_Stunden"_s, 1.0}});
    }
    static QDate day(int d) { return QDate(2026, 3, d); }
};

TEST_F(UntakenDays, NamesTheDaysBuildingWouldEmptyBeforeTimeEntryTookThem) {
    visit(1, 4, day(2), 4); // done: building empties it; BERG has hours, HAHN none
    visit(2, 4, day(3), 2); // skipped, but BERG took the day already
    timeRecord(1, 7, day(3));
    visit(3, 4, day(4), 0); // open: the list stays
    visit(4, 5, day(5), 4); // KOCH has no hours and the object no time window
    visit(5, 5, day(6), 4, QTime(8, 0), QTime(10, 30)); // a time window gives KOCH time
    const QList<UntakenDay> days = DaysNotTakenIntoTimeEntry();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date, day(2));
    EXPECT_EQ(days[0].staff, QStringList{u"BERG"_s});
    EXPECT_EQ(days[1].date, day(6));
    EXPECT_EQ(days[1].staff, QStringList{u"KOCH"_s});
    // With a window HAHN gets time too; time records take the days.
    auto objects = open(u"TglObj.DB"_s);
    ASSERT_TRUE(objects->locate({u"A_TOID"_s}, {1}));
    objects->edit();
    objects->field(u"A_VonUhr"_s).setValue(QTime(7, 0));
    objects->field(u"A_BisUhr"_s).setValue(QTime(7, 30));
    objects->post();
    EXPECT_EQ(DaysNotTakenIntoTimeEntry().value(0).staff, (QStringList{u"BERG"_s, u"HAHN"_s}));
    timeRecord(2, 7, day(2));
    timeRecord(3, 8, day(2));
    timeRecord(4, 9, day(6));
    EXPECT_TRUE(DaysNotTakenIntoTimeEntry().isEmpty());
}

// The immediate completion removes exactly the rows it completes: a daily
// object it empties loses the day, one that keeps another row (open, done
// or skipped) does not.
TEST_F(UntakenDays, NamesTheDaysCompletingTheMarkedRowsWouldEmpty) {
    visit(1, 4, day(2), 0);       // open, completed alone: emptied
    visit(2, 4, day(3), 0);       // open, with a second open row left
    addActivity(20, 2, 10, 0, 2); // ... which is not completed
    visit(3, 4, day(4), 0);       // open, with a done row that stays
    addActivity(30, 3, 10, 0, 3);
    visit(4, 5, day(5), 0, QTime(8, 0), QTime(9, 0)); // KOCH by the time window
    visit(5, 4, day(6), 4);                           // done: the completion leaves it alone
    {
        auto rows = open(u"TglTaet.DB"_s);
        ASSERT_TRUE(rows->locate({u"A_TOTID"_s}, {30}));
        rows->edit();
        rows->field(u"A_State"_s).setValue(4);
        rows->post();
    }
    const QList<UntakenDay> days = DaysNotTakenIntoTimeEntry(QSet<int>{1, 2, 3, 4});
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date, day(2));
    EXPECT_EQ(days[0].staff, QStringList{u"BERG"_s});
    EXPECT_EQ(days[1].date, day(5));
    EXPECT_EQ(days[1].staff, QStringList{u"KOCH"_s});
    // Completing both rows of the second day empties it too; nothing marked, nothing asked.
    EXPECT_EQ(DaysNotTakenIntoTimeEntry(QSet<int>{2, 20}).value(0).date, day(3));
    EXPECT_TRUE(DaysNotTakenIntoTimeEntry(QSet<int>{}).isEmpty());
    timeRecord(1, 7, day(2));
    EXPECT_EQ(DaysNotTakenIntoTimeEntry(QSet<int>{1, 4}).size(), 1);

    const QString question = UntakenDaysQuestion(days, EmptyingRun::ImmediateCompletion);
    EXPECT_TRUE(question.startsWith(u"Diese Tage der Tageslisten sind noch nicht in die "
                                    u"Zeiterfassung übernommen:\r02.03.2026: BERG\r"
                                    u"05.03.2026: KOCH\r"_s))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith(u"\rDie Soforterledigung nimmt die markierten Einträge aus den "
                                  u"Tageslisten; „Zeit Pers. (F4)“ findet danach für diese Tage "
                                  u"nichts mehr.\rMöchten Sie trotzdem jetzt erledigen?"_s))
        << question.toStdString();
}

TEST_F(UntakenDays, TheQuestionNamesUpToTenDaysAndTheirStaff) {
    EXPECT_TRUE(UntakenDaysQuestion({}).isEmpty());
    const QString one = UntakenDaysQuestion({{day(2), {u"BERG"_s, u"HAHN"_s}}});
    EXPECT_TRUE(one.startsWith(u"Dieser Tag der Tageslisten ist noch nicht in die Zeiterfassung "
                               u"übernommen:\r02.03.2026: BERG, HAHN\r"_s))
        << one.toStdString();
    EXPECT_TRUE(one.endsWith(u"„Zeit Pers. (F4)“ findet danach für diesen Tag nichts mehr."
                             u"\rMöchten Sie trotzdem jetzt Berichte erstellen?"_s))
        << one.toStdString();
    QList<UntakenDay> many;
    for (int d = 1; d <= 12; ++d)
        many.append({day(d), {u"BERG"_s}});
    const QString question = UntakenDaysQuestion(many);
    EXPECT_TRUE(question.contains(u"für diese Tage nichts mehr"_s));
    const QStringList lines = question.split(u'\r');
    EXPECT_EQ(lines.value(10), u"10.03.2026: BERG"_s);
    EXPECT_EQ(lines.value(11), u"… und 2 weitere Tage"_s);
}

} // namespace
