/*
 * Tests DuplicateTour and NewTourNumberProblem on a small set of tours built in SetUp. Tour 4 has
 * three object rows, a staff row and a fixed-date row; tour 5 has one object row. visits() lists a
 * tour's object rows with their times in index order, so a copy and its source can be compared row
 * by row. Each failure case is checked to leave the tour list at 4 and 5 and tour 9 without object
 * rows.
 */
#include "operations/tourduplicate.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "tourfixture.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace {

class TourDuplicate : public operationstest::Tours {
protected:
    void SetUp() override {
        Tours::SetUp();
        // Emptying these two tables means column() sees only the rows added below, so any rows a
        // copy wrongly added would show.
        for (const char* file : {"TourPers.DB", "TglFterm.DB"})
            table::aliases::database(datatest::kDb)->emptyTable(QString::fromLatin1(file));
        // Tour 4 gets values in every copied field, plus an empty service pattern and kind 2, so
        // the tests can see which fields are carried over and which change.
        addRow(u"Touren.db"_s, {{u"TO_ID"_s, 1},
                                {u"TO_Nr"_s, 4},
                                {u"TO_Beschreibung"_s, u"Innenstadt Dienstag"_s},
                                {u"TO_Person"_s, 3},
                                {u"TO_Wochentag"_s, 2},
                                {u"TO_NextDate"_s, QDate(2026, 3, 10)},
                                {u"TO_ServPatt"_s, QString()},
                                {u"TO_Kind"_s, 2}});
        addTour(5, 3);
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 3}, {u"P_Nr"_s, 3}});
        for (int nr : {21, 22, 23})
            addActiveObject(nr, 1, u"Objekt %1"_s.arg(nr));
        // Visited in key order: 22, 21, 23.
        addVisit(4, 22, QTime(9, 0), QTime(9, 40), 1);
        // Visit 21 has no times; visits() writes each missing time as -, so the row reads 21 ---.
        addVisit(4, 21, QVariant(), QVariant(), 2);
        addVisit(4, 23, QTime(7, 15), QTime(8, 0), 3);
        addVisit(5, 21, QTime(12, 0), QTime(13, 0));
        // These staff and fixed-date rows of tour 4 are expected not to follow the copy.
        addRow(u"TourPers.DB"_s, {{u"TP_ID"_s, 1}, {u"TP_TourNr"_s, 4}, {u"TP_Pnr"_s, 8}});
        addRow(u"TglFterm.DB"_s, {{u"TF_ID"_s, 1},
                                  {u"TF_TourNr"_s, 4},
                                  {u"TF_ObjNr"_s, 22},
                                  {u"TF_TaetigNr"_s, 1},
                                  {u"TF_Termine03"_s, u"+"_s}});
    }
    // "object von-bis" of the tour's rows in their order.
    QStringList visits(int tourNr) {
        auto t = open(u"TourObj.db"_s);
        // The tour-number index with a range of one number gives only that tour's rows, in the
        // index's order.
        t->setIndexName(u"T_I_TourNr"_s);
        t->setRange({tourNr}, {tourNr});
        QStringList result;
        const auto time = [](const table::Field& f) {
            return f.isNull() ? u"-"_s : f.value().toTime().toString(u"hh:mm"_s);
        };
        for (t->first(); !t->eof(); t->next())
            result.append(u"%1 %2-%3"_s.arg(t->field(u"TO_Objekt"_s).asInteger())
                              .arg(time(t->field(u"TO_VonUhr"_s)), time(t->field(u"TO_BisUhr"_s))));
        return result;
    }
};

TEST_F(TourDuplicate, TheCopyHasTheObjectsAndTimesButNoStaffKindOrFixedDates) {
    const int id = DuplicateTour(4, 9);
    // The new tour's ID is returned. The copy keeps description, employee, weekday and next date,
    // while its kind drops to 0.
    EXPECT_EQ(id, 6);
    auto tours = open(u"Touren.db"_s);
    ASSERT_TRUE(tours->locate({u"TO_Nr"_s}, {9}));
    EXPECT_EQ(tours->field(u"TO_ID"_s).asInteger(), 6);
    EXPECT_EQ(tours->field(u"TO_Beschreibung"_s).asString(), u"Innenstadt Dienstag"_s);
    EXPECT_EQ(tours->field(u"TO_Person"_s).asInteger(), 3);
    EXPECT_EQ(tours->field(u"TO_Wochentag"_s).asInteger(), 2);
    EXPECT_EQ(tours->field(u"TO_NextDate"_s).asDate(), QDate(2026, 3, 10));
    EXPECT_EQ(tours->field(u"TO_ServPatt"_s).asString(), u"*"_s) << "an empty pattern becomes *";
    EXPECT_EQ(tours->field(u"TO_Kind"_s).asInteger(), 0);
    // The rows keep the source order 22, 21, 23, even though 23 starts earliest.
    EXPECT_EQ(visits(9), (QStringList{u"22 09:00-09:40"_s, u"21 ---"_s, u"23 07:15-08:00"_s}));
    EXPECT_EQ(visits(4), visits(9)) << "the original keeps its objects";
    // Staff and fixed dates stay with tour 4 only.
    EXPECT_EQ(column(u"TourPers.DB"_s, u"TP_TourNr"_s), QList<int>{4});
    EXPECT_EQ(column(u"TglFterm.DB"_s, u"TF_TourNr"_s), QList<int>{4});
}

TEST_F(TourDuplicate, ATakenKeptOrInvalidNumberIsRefused) {
    struct Case {
        int nr;
        const char* problem;
    };
    // 5 and 4 are existing tours, and 0 and -3 are out of range. 7 is still carried by an
    // appointment of a deleted tour, added below, and 6 is free.
    const Case cases[] = {{5, "Die Tourennummmer ist bereits vergeben!"},
                          {4, "Die Tourennummmer ist bereits vergeben!"},
                          {0, "Die eingegebene Nummer ist unzulässig!"},
                          {-3, "Die eingegebene Nummer ist unzulässig!"},
                          {7, "Die Nummer 7 gehört einer früheren Tour: 1 Termin trägt sie noch. "
                              "Bitte wählen Sie eine andere Nummer."},
                          {6, ""}};
    // An appointment of a deleted tour 7.
    addRow(u"TermObj.DB"_s, {{u"T_ID"_s, 1}, {u"T_TourNr"_s, 7}});
    for (const Case& c : cases) {
        EXPECT_EQ(NewTourNumberProblem(c.nr), QString::fromUtf8(c.problem)) << c.nr;
        // Only refused numbers are tried with DuplicateTour, so tour 6 is never created and the
        // list stays at 4 and 5.
        if (*c.problem) {
            EXPECT_THROW(DuplicateTour(4, c.nr), DbError) << c.nr;
        }
    }
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
}

// The trigger lets the copy's first object row for tour 9 in and aborts the second, so everything
// written before it must be rolled back.
TEST_F(TourDuplicate, AFailureAfterTheFirstObjectLeavesNoTour) {
    // The second object row of the copy cannot be written.
    table::aliases::database(datatest::kDb)
        ->execSql(u"CREATE TRIGGER refuse_second BEFORE INSERT ON TourObj "
                  u"WHEN NEW.TO_TourNr = 9 AND "
                  u"(SELECT count(*) FROM TourObj WHERE TO_TourNr = 9) >= 1 "
                  u"BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END"_s);
    try {
        DuplicateTour(4, 9);
        FAIL() << "the copy went through";
    } catch (const DbError& e) {
        // The message starts with a fixed sentence and a carriage return, followed by the cause.
        EXPECT_TRUE(e.message().startsWith(u"Die Tour wurde nicht dupliziert:\r"_s))
            << e.message().toStdString();
    }
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
    EXPECT_TRUE(visits(9).isEmpty());
    EXPECT_EQ(visits(4).size(), 3);
}

// A tour left from before whose employee is gone: the copy is refused naming
// the employee as the tour list shows it, not by the table's field name.
TEST_F(TourDuplicate, AnEmployeeNoLongerThereIsNamedByTheListsCaption) {
    // With Personal.DB empty, tour 4's employee 3 no longer exists.
    table::aliases::database(datatest::kDb)->emptyTable(u"Personal.DB"_s);
    try {
        DuplicateTour(4, 9);
        FAIL() << "the copy went through";
    } catch (const DbError& e) {
        // The employee is named by the list's caption followed by the number, and the field name
        // TO_Person must not appear.
        EXPECT_TRUE(e.message().contains(u"Mitarbeiter: Mitarbeiter 3"_s))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u"TO_Person"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
}

TEST_F(TourDuplicate, WithoutTheCreateRightNothingIsCopied) {
    // With creating refused, the copy throws Abort after asking for right 14 once, and no tour is
    // added.
    createAllowed = false;
    EXPECT_THROW(DuplicateTour(4, 9), Abort);
    EXPECT_EQ(askedRights, QList<int>{14});
    EXPECT_EQ(column(u"Touren.db"_s, u"TO_Nr"_s), (QList<int>{4, 5}));
}

} // namespace
