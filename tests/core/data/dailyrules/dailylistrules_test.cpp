/*
 * Tests the daily-list rules on the tour, object and activity tables of a daily list. They cover
 * finding or creating rows for a tour and day, deletes that cascade upward once a parent is left
 * empty, and deletes that are refused when a row is held elsewhere or an activity with a nonzero
 * fourth addActivity argument is present. They also cover key and default values of new rows,
 * hooks and the company cost switch. Each case builds rows through the DailyLists fixture, runs a
 * rule or a table operation, then reads the files back through rows, count and ids.
 */
#include "core/data/dailylistfixture.h"
#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/masterrules/kostenauszeiterfass.h"
#include "platform/errors.h"

namespace {

using datatest::kDb;

class DailyListRules : public datatest::DailyLists {
protected:
    // Every case starts with staff 7 on tour 3, which runs on tomorrow's weekday, and active
    // objects 10 and 11. Only object 10 is scheduled on the tour, from 8:00 to 9:30, and several
    // checks rely on object 11 being outside that schedule.
    void SetUp() override {
        DailyLists::SetUp();
        addStaff(7, QStringLiteral("Meier"), QStringLiteral("MEIER"));
        addTour(3, tomorrow.dayOfWeek(), 7);
        addActiveObject(10, 500, QStringLiteral("Haus Linde"));
        addActiveObject(11, 501, QStringLiteral("Haus Eiche"));
        addTourObject(3, 10, QTime(8, 0), QTime(9, 30));
    }
    // Collects the key field of each row in the order rows returns them, so comparing with a QList
    // literal checks that order as well as the members.
    QList<int> ids(const char* file, const char* keyField) {
        QList<int> result;
        for (const QVariantMap& row : rows(QString::fromLatin1(file)))
            result.append(row[QString::fromLatin1(keyField)].toInt());
        return result;
    }
    // Positions the shared daily-tour table on the tour that the object row names, then the object
    // table on the object itself, so both parent and child are current before deleteRecord. A
    // failed locate is recorded, but the table is still returned.
    table::Table& dailyObject(int id) {
        table::Table& tours = shared(dm->TabTglTour());
        auto row = open(QStringLiteral("TglObj.DB"));
        EXPECT_TRUE(row->locate({QStringLiteral("A_TOID")}, {id}));
        EXPECT_TRUE(tours.locate({QStringLiteral("A_TourID")},
                                 {row->field(QStringLiteral("A_TourID")).asInteger()}));
        table::Table& objects = dm->TabTglObjekt();
        EXPECT_TRUE(objects.locate({QStringLiteral("A_TOID")}, {id}));
        return objects;
    }
    // Returns the shared daily-tour table positioned on the given key, ready for edit, post or
    // deleteRecord.
    table::Table& dailyTour(int id) {
        table::Table& tours = shared(dm->TabTglTour());
        EXPECT_TRUE(tours.locate({QStringLiteral("A_TourID")}, {id}));
        return tours;
    }
};

// The table starts empty, so the keys come out as 1 and 2. The same tour and day returns the first
// key again, a date seven days later makes a new row, and the unknown tour 99 gives 0 without
// adding a row.
TEST_F(DailyListRules, GetOrCreateTglTourFindsOrCreatesOneRowPerTourAndDay) {
    const int first = GetOrCreateTglTour(*dm, 3, tomorrow);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(GetOrCreateTglTour(*dm, 3, tomorrow), first);
    const int nextWeek = GetOrCreateTglTour(*dm, 3, tomorrow.addDays(7));
    EXPECT_EQ(nextWeek, 2);
    EXPECT_EQ(GetOrCreateTglTour(*dm, 99, tomorrow), 0) << "unknown tour";
    EXPECT_EQ(ids("TglTour.DB", "A_TourID"), (QList<int>{1, 2}));
    const QVariantMap row = rows(QStringLiteral("TglTour.DB"))[0];
    // The new row takes the staff's stored short name MEIER, not Meier, and the description Tour 3
    // from the tour number.
    EXPECT_EQ(row[QStringLiteral("A_PersName")].toString(), QStringLiteral("MEIER"));
    EXPECT_EQ(row[QStringLiteral("A_Bezeichnung")].toString(), QStringLiteral("Tour 3"));
}

// The first call passes delivery note 0, so the row starts without one. The call with 77 fills it,
// and the later 88 leaves it as 77.
TEST_F(DailyListRules, GetOrCreateTglObjektKeepsOneRowAndTakesTheFirstDeliveryNote) {
    const int tour = GetOrCreateTglTour(*dm, 3, tomorrow);
    const int id = GetOrCreateTglObjekt(*dm, 3, tour, 10, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(GetOrCreateTglObjekt(*dm, 3, tour, 10, 77), id);
    EXPECT_EQ(GetOrCreateTglObjekt(*dm, 3, tour, 10, 88), id);
    EXPECT_EQ(GetOrCreateTglObjekt(*dm, 3, tour, 12, 0), 0) << "unknown object";
    const auto objects = rows(QStringLiteral("TglObj.DB"));
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0][QStringLiteral("A_LsID")].toInt(), 77);
    EXPECT_EQ(objects[0][QStringLiteral("A_ObjektBez")].toString(), QStringLiteral("Haus Linde"));
    EXPECT_EQ(objects[0][QStringLiteral("A_VonUhr")].toTime(), QTime(8, 0));

    // Object 11 is not in tour 3's schedule, so its row gets the start time 00:00 instead of a
    // scheduled time.
    const int other = GetOrCreateTglObjekt(*dm, 3, tour, 11, 0);
    const auto second = rows(QStringLiteral("TglObj.DB"))[1];
    EXPECT_EQ(second[QStringLiteral("A_TOID")].toInt(), other);
    EXPECT_EQ(second[QStringLiteral("A_VonUhr")].toTime(), QTime(0, 0)) << "not in the tour";

    // Renaming changes only the stored description of that row. An unknown key, as checked below,
    // must not throw.
    SetTglObjektBez(other, QStringLiteral("Eiche, Garten"));
    EXPECT_EQ(rows(QStringLiteral("TglObj.DB"))[1][QStringLiteral("A_ObjektBez")].toString(),
              QStringLiteral("Eiche, Garten"));
    EXPECT_NO_THROW(SetTglObjektBez(999, QStringLiteral("x")));
}

// Activities 1 and 2 sit on object 10 and activity 3 on object 11, all in daily tour 1. Deleting
// an activity removes its object only once that object has no activity left, and removes the tour
// only once it has no object left. The unknown key 999 changes nothing.
TEST_F(DailyListRules, DeleteTglTaetigDropsObjectsAndToursThatBecameEmpty) {
    addDailyTour(1, 3, tomorrow);
    addDailyObject(1, 1, 10);
    addDailyObject(2, 1, 11);
    addActivity(1, 1, 10, 0);
    addActivity(2, 1, 10, 1);
    addActivity(3, 1, 11, 0);

    DeleteTglTaetig(1);
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), (QList<int>{1, 2})) << "object 10 still has a row";
    DeleteTglTaetig(2);
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), QList<int>{2});
    EXPECT_EQ(count(QStringLiteral("TglTour.DB")), 1);
    DeleteTglTaetig(999);
    DeleteTglTaetig(3);
    EXPECT_EQ(count(QStringLiteral("TglTaet.DB")), 0);
    EXPECT_EQ(count(QStringLiteral("TglObj.DB")), 0);
    EXPECT_EQ(count(QStringLiteral("TglTour.DB")), 0);
}

// Activity 2 has a nonzero fourth argument and survives, so deleting object row 1 removes only
// activity 1, then throws Abort. It shows no box and leaves the table out of edit mode. Object row
// 2 holds only activity 3, so it goes together with it.
TEST_F(DailyListRules, ADailyObjectKeepsItsManualActivitiesAndItself) {
    addDailyTour(1, 3, tomorrow);
    addDailyObject(1, 1, 10);
    addDailyObject(2, 1, 11);
    addActivity(1, 1, 10, 0);
    addActivity(2, 1, 10, 1);
    addActivity(3, 1, 11, 0);

    EXPECT_THROW(dailyObject(1).deleteRecord(), Abort);
    EXPECT_EQ(ids("TglTaet.DB", "A_TOTID"), (QList<int>{2, 3}));
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), (QList<int>{1, 2}));
    EXPECT_TRUE(presenter.boxes.isEmpty()) << "refused silently";
    EXPECT_FALSE(dm->TabTglObjekt().isEditing());

    dailyObject(2).deleteRecord();
    EXPECT_EQ(ids("TglTaet.DB", "A_TOTID"), QList<int>{2});
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), QList<int>{1});
}

// With activity 2 held by another connection, the delete fails with DbError. Even activity 1,
// which could otherwise go, stays, and neither an edit nor a transaction is left open.
TEST_F(DailyListRules, AnActivityHeldElsewhereStopsTheObjectDeleteWithNothingRemoved) {
    addDailyTour(1, 3, tomorrow);
    addDailyObject(1, 1, 10);
    addActivity(1, 1, 10, 0);
    addActivity(2, 1, 10, 0);
    {
        datatest::HeldElsewhere held(QStringLiteral("TglTaet.DB"), QStringLiteral("A_TOTID"), 2);
        EXPECT_THROW(dailyObject(1).deleteRecord(), DbError);
    }
    EXPECT_EQ(ids("TglTaet.DB", "A_TOTID"), (QList<int>{1, 2}));
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), QList<int>{1});
    EXPECT_FALSE(dm->TabTglObjekt().isEditing());
    EXPECT_EQ(table::aliases::database(kDb)->transactionDepth(), 0);
}

// Object row 1 keeps activity 2 (fourth argument 2), so object row 1 and tour 1 stay and the
// delete throws Abort. Object row 2 and activity 3 are still removed. Tour 2 holds only activity 4
// with a zero argument, so it goes whole.
TEST_F(DailyListRules, ADailyTourLosesItsRemovableObjectsAndStaysWhileOneIsKept) {
    addDailyTour(1, 3, tomorrow);
    addDailyTour(2, 3, tomorrow.addDays(7));
    addDailyObject(1, 1, 10);
    addDailyObject(2, 1, 11);
    addDailyObject(3, 2, 10);
    addActivity(1, 1, 10, 0);
    addActivity(2, 1, 10, 2);
    addActivity(3, 1, 11, 0);
    addActivity(4, 2, 10, 0);

    EXPECT_THROW(dailyTour(1).deleteRecord(), Abort);
    EXPECT_EQ(ids("TglTour.DB", "A_TourID"), (QList<int>{1, 2}));
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), (QList<int>{1, 3}));
    EXPECT_EQ(ids("TglTaet.DB", "A_TOTID"), (QList<int>{2, 4}));

    dailyTour(2).deleteRecord();
    EXPECT_EQ(ids("TglTour.DB", "A_TourID"), QList<int>{1});
    EXPECT_EQ(ids("TglTaet.DB", "A_TOTID"), QList<int>{2});
    EXPECT_EQ(table::aliases::database(kDb)->transactionDepth(), 0);
}

// Activity 1 names function number 5 and appointment 40, and activity 2 names function number 6.
// Appointment 40 is dated three days out and is linked to daily list 1 and tour 3.
TEST_F(DailyListRules, ARemovedActivityReleasesItsAppointmentAndItsSpecialFunction) {
    addDailyTour(1, 3, tomorrow);
    addDailyObject(1, 1, 10);
    addActivity(1, 1, 10, 0, 5, 40);
    addActivity(2, 1, 10, 0, 6);
    addRow(QStringLiteral("TermObj.DB"), {{QStringLiteral("T_ID"), 40},
                                          {QStringLiteral("T_Date"), today.addDays(3)},
                                          {QStringLiteral("T_TglID"), 1},
                                          {QStringLiteral("T_TourNr"), 3},
                                          {QStringLiteral("T_Taglist"), true}});
    for (int taetigNr : {5, 6})
        addRow(QStringLiteral("Tglfunc.db"), {{QStringLiteral("FL_ID"), taetigNr},
                                              {QStringLiteral("FL_Date"), tomorrow},
                                              {QStringLiteral("FL_TourNr"), 3},
                                              {QStringLiteral("FL_ObjNr"), 10},
                                              {QStringLiteral("FL_TaetigNr"), taetigNr}});

    // Deleting the object clears the appointment's list key, tour number and list flag, and sets
    // its date to the list's date, tomorrow. Both function rows for that day, tour, object and
    // activity number are removed.
    dailyObject(1).deleteRecord();

    const QVariantMap appointment = rows(QStringLiteral("TermObj.DB"))[0];
    EXPECT_EQ(appointment[QStringLiteral("T_TglID")].toInt(), 0);
    EXPECT_EQ(appointment[QStringLiteral("T_TourNr")].toInt(), 0);
    EXPECT_FALSE(appointment[QStringLiteral("T_Taglist")].toBool());
    EXPECT_EQ(appointment[QStringLiteral("T_Date")].toDate(), tomorrow) << "the daily list's date";
    EXPECT_EQ(ids("Tglfunc.db", "FL_ID"), QList<int>{}) << "both activities went";
    EXPECT_FALSE(dm->TabFunclist().isOpen()) << "opened only for the rule";
}

// The queued true confirms the delete question. Tour 3 and its schedule go, and so does the daily
// list built from it, since each of its activities has a zero fourth argument.
TEST_F(DailyListRules, DeletingATourTakesItsAutomaticDailyListsAlong) {
    addDailyTour(1, 3, tomorrow);
    addDailyObject(1, 1, 10);
    addActivity(1, 1, 10, 0);
    addActivity(2, 1, 10, 0);
    presenter.answers = {true};
    table::Table& tours = shared(dm->TabTour());
    ASSERT_TRUE(tours.locate({QStringLiteral("TO_Nr")}, {3}));
    tours.deleteRecord();
    EXPECT_EQ(count(QStringLiteral("Touren.db")), 0);
    EXPECT_EQ(count(QStringLiteral("TourObj.db")), 0);
    for (const char* file : {"TglTour.DB", "TglObj.DB", "TglTaet.DB"})
        EXPECT_EQ(count(QString::fromLatin1(file)), 0) << file;
}

// Activity 2 has a nonzero fourth argument, so the tour delete fails as a whole with a DbError.
// Its message names the daily lists and says nothing was deleted. The tour, its schedule and all
// list rows stay, with no transaction open and no edit left.
TEST_F(DailyListRules, ATourWhoseDailyListHoldsManualWorkIsNotDeletedAtAll) {
    addDailyTour(1, 3, tomorrow);
    addDailyObject(1, 1, 10);
    addDailyObject(2, 1, 11);
    addActivity(1, 1, 10, 0);
    addActivity(2, 1, 11, 1);
    presenter.answers = {true};
    table::Table& tours = shared(dm->TabTour());
    ASSERT_TRUE(tours.locate({QStringLiteral("TO_Nr")}, {3}));
    try {
        tours.deleteRecord();
        FAIL() << "deleted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Tageslisten"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Es wurde nichts gelöscht."))) << e.what();
    }
    EXPECT_EQ(count(QStringLiteral("Touren.db")), 1);
    EXPECT_EQ(count(QStringLiteral("TourObj.db")), 1);
    EXPECT_EQ(ids("TglTaet.DB", "A_TOTID"), (QList<int>{1, 2})) << "the automatic row too";
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), (QList<int>{1, 2}));
    EXPECT_EQ(count(QStringLiteral("TglTour.DB")), 1);
    EXPECT_EQ(table::aliases::database(kDb)->transactionDepth(), 0);
    EXPECT_FALSE(tours.isEditing());
}

// Object 10 is the only work of lists 1 and 3 (3 also names object 11,
// without work) and shares list 2 with object 11's work: its delete
// question names the two lists its delete leaves without work, and they go
// whole; list 2 stays with object 11.
TEST_F(DailyListRules, DeletingAnObjectTakesTheDailyListsItLeavesWithoutWork) {
    // List n is dated n-1 weeks after tomorrow and holds object row n for object 10, with activity
    // n, fourth argument 1 and function 4.
    for (int id = 1; id <= 3; ++id) {
        addDailyTour(id, 3, tomorrow.addDays(7 * (id - 1)));
        addDailyObject(id, id, 10);
        addActivity(id, id, 10, 1, 4);
    }
    addDailyObject(4, 2, 11);
    addActivity(4, 2, 11, 1, 4);
    addDailyObject(5, 3, 11);
    presenter.answers = {true};
    table::Table& objects = shared(dm->TabObjekt());
    ASSERT_TRUE(objects.locate({QStringLiteral("O_Nr")}, {10}));
    objects.deleteRecord();
    const QStringList asked = presenter.texts(MessagePresenter::Kind::Question);
    ASSERT_EQ(asked.size(), 1);
    // The counts are object rows 1 to 3 of object 10, lists 1 and 3 (left without work), and
    // activities 1 to 3. List 2 keeps object row 4 and activity 4 for object 11.
    EXPECT_TRUE(asked.first().contains(
        QStringLiteral("3 Tageslisteneinträge, 2 Tageslisten und 3 Tätigkeiten in Tageslisten")))
        << asked.first().toStdString();
    EXPECT_EQ(ids("TglTour.DB", "A_TourID"), QList<int>{2});
    EXPECT_EQ(ids("TglObj.DB", "A_TOID"), QList<int>{4});
    EXPECT_EQ(ids("TglTaet.DB", "A_TOTID"), QList<int>{4});
}

// With daily tour 4 already present, the next tour key is 5, while the other, empty tables start
// at key 1.
TEST_F(DailyListRules, NewRowsGetTheNextKeyAndSpecialFunctionsTheirDefaults) {
    addDailyTour(4, 3, tomorrow);
    const struct {
        const char* table;
        const char* keyField;
        int key;
    } cases[] = {{"TabTglTour", "A_TourID", 5},
                 {"TabFunclist", "FL_ID", 1},
                 {"TabKostH", "K_ID", 1},
                 {"TabKostD", "K_ID", 1},
                 {"TabKosten", "K_ID", 1}};
    for (const auto& c : cases) {
        table::Table& t = shared(dm->table(QString::fromLatin1(c.table)));
        t.append();
        EXPECT_EQ(t.field(QString::fromLatin1(c.keyField)).asInteger(), c.key) << c.table;
        // Only new function-list rows are checked for defaults: the date 1899-12-30, zero numbers,
        // an empty parameter where asStringOr would give "?" for null, and a non-null false flag.
        if (QByteArray(c.table) == "TabFunclist") {
            EXPECT_EQ(t.field(QStringLiteral("FL_Date")).asDate(), QDate(1899, 12, 30));
            for (const char* zero : {"FL_TourNr", "FL_ObjNr", "FL_TaetigNr", "FL_Type"})
                EXPECT_EQ(t.field(QString::fromLatin1(zero)).value(), QVariant(0)) << zero;
            EXPECT_EQ(t.field(QStringLiteral("FL_Param")).asStringOr(QStringLiteral("?")),
                      QString());
            EXPECT_FALSE(t.field(QStringLiteral("FL_Included")).isNull());
            EXPECT_FALSE(t.field(QStringLiteral("FL_Included")).asBoolean());
        }
        // cancel discards the appended row so that no table keeps a new record.
        t.cancel();
    }
}

// The hook counts calls to enableDetailGrids. The counter is reset after shared, so anything
// triggered while opening the table does not count; one move by next must give exactly one call.
TEST_F(DailyListRules, ScrollingTheDailyToursEnablesTheFormsDetailGrids) {
    addDailyTour(1, 3, tomorrow);
    addDailyTour(2, 3, tomorrow.addDays(7));
    int calls = 0;
    AppointmentRuleHooksRegistry().enableDetailGrids = [&] { ++calls; };
    table::Table& tours = shared(dm->TabTglTour());
    calls = 0;
    tours.next();
    EXPECT_EQ(calls, 1);
}

// Writing the company field updates the program-wide switch at once in both directions. The saved
// value is put back so later tests see it unchanged.
TEST_F(DailyListRules, TheCostSwitchOfTheCompanyReachesTheProgramsCopy) {
    const bool saved = KostenAusZeiterfassOn;
    setCompanyField(QStringLiteral("F_KostenausZeiterfass"), false);
    EXPECT_FALSE(KostenAusZeiterfassOn);
    setCompanyField(QStringLiteral("F_KostenausZeiterfass"), true);
    EXPECT_TRUE(KostenAusZeiterfassOn);
    KostenAusZeiterfassOn = saved;
}

} // namespace

// Tours 4 and 5 also run on tomorrow's weekday, and tour 4 already has daily list 2 for tomorrow.
// Posting number 4, 0 or 99 fails with the matching message, and each cancel restores number 3.
TEST_F(DailyListRules, ADailyToursNumberChangesOnlyToAFreeExistingTour) {
    addTour(4, tomorrow.dayOfWeek());
    addTour(5, tomorrow.dayOfWeek());
    addDailyTour(1, 3, tomorrow);
    addDailyTour(2, 4, tomorrow);
    table::Table& tour = dailyTour(1);
    for (const auto& [nr, message] :
         {std::pair{4, QStringLiteral("Die Tour 4 hat am %1 bereits eine Tagesliste.")
                           .arg(tomorrow.toString(QStringLiteral("dd.MM.yyyy")))},
          {0, QStringLiteral("Die Tour 0 gibt es nicht.")},
          {99, QStringLiteral("Die Tour 99 gibt es nicht.")}}) {
        tour.edit();
        tour.field(QStringLiteral("A_TourNr")).setValue(nr);
        try {
            tour.post();
            ADD_FAILURE() << "took " << nr;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), message);
        }
        tour.cancel();
    }
    EXPECT_EQ(rows(QStringLiteral("TglTour.DB"))[0].value("A_TourNr").toInt(), 3);
    // Another field of the list changes whatever its number.
    tour.edit();
    tour.field(QStringLiteral("A_Bezeichnung")).setValue(QStringLiteral("Sondertour"));
    tour.post();
    tour.edit();
    tour.field(QStringLiteral("A_TourNr")).setValue(5);
    tour.post();
    EXPECT_EQ(rows(QStringLiteral("TglTour.DB"))[0].value("A_TourNr").toInt(), 5);
}
