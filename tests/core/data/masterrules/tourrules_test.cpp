#include "core/data/masterrules/orphanrows.h"
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/tableerror.h"

#include <algorithm>

namespace {

using datatest::kDb;
using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

// Every table that refers to a tour by its number.
const struct {
    const char* file;
    const char* keyField;
    const char* field;
} kTourRefs[] = {
    {"TourObj.db", "T_TourID", "TO_TourNr"},
    {"TourPers.DB", "TP_ID", "TP_TourNr"},
    {"TglFterm.DB", nullptr, "TF_TourNr"},
    {"TglTour.DB", "A_TourID", "A_TourNr"},
};

class TourRules : public RecordRules {
protected:
    void addTourWithDependants(int id, int nr) {
        addRow(QStringLiteral("Touren.db"),
               {{QStringLiteral("TO_ID"), id}, {QStringLiteral("TO_Nr"), nr}});
        for (const auto& ref : kTourRefs) {
            QList<std::pair<QString, QVariant>> values{{QString::fromLatin1(ref.field), nr}};
            if (ref.keyField)
                values.append({QString::fromLatin1(ref.keyField), id});
            addRow(QString::fromLatin1(ref.file), values);
        }
    }
    table::Table& tourWithNr(int nr) {
        table::Table& t = dm->TabTour();
        if (!t.isOpen())
            t.open();
        t.refresh();
        EXPECT_TRUE(t.locate({QStringLiteral("TO_Nr")}, {nr}));
        return t;
    }
    void expectRefs(const QList<int>& expected) {
        for (const auto& ref : kTourRefs)
            EXPECT_EQ(column(QString::fromLatin1(ref.file), QString::fromLatin1(ref.field)),
                      expected)
                << ref.file;
    }
};

TEST_F(TourRules, ARenumberedTourCarriesItsNumberIntoItsObjectsStaffAndDailyLists) {
    addTourWithDependants(1, 1);
    addTourWithDependants(2, 5);
    presenter.answers = {true};
    table::Table& t = tourWithNr(1);
    t.edit();
    t.field(QStringLiteral("TO_Nr")).setValue(3);
    EXPECT_FALSE(t.isEditing()) << "posted by the change rule";
    expectRefs({3, 5});
}

TEST_F(TourRules, DeletingATourRemovesEveryDependantThroughTheDailyListRules) {
    addTourWithDependants(1, 1);
    addTourWithDependants(2, 5);
    int dailyListDeletes = 0;
    dm->TabTglTour().beforeDelete += [&](table::Table&) { ++dailyListDeletes; };
    presenter.answers = {true};
    tourWithNr(1).deleteRecord();
    EXPECT_EQ(dailyListDeletes, 1);
    expectRefs({5});
    EXPECT_EQ(column(QStringLiteral("Touren.db"), QStringLiteral("TO_Nr")), QList<int>{5});
}

TEST_F(TourRules, ATourWhoseDailyListRowIsKeptIsNotDeletedAtAll) {
    addTourWithDependants(1, 1);
    // A daily-list rule that keeps its row.
    dm->TabTglTour().beforeDelete += [](table::Table&) { throw Abort{}; };
    presenter.answers = {true};
    table::Table& t = tourWithNr(1);
    try {
        t.deleteRecord();
        FAIL() << "deleted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Die Tour kann nicht gelöscht werden")))
            << e.what();
    }
    expectRefs({1});
    EXPECT_EQ(column(QStringLiteral("Touren.db"), QStringLiteral("TO_Nr")), QList<int>{1});
    EXPECT_EQ(table::aliases::database(kDb)->transactionDepth(), 0);
    EXPECT_FALSE(t.isEditing());
}

// A new tour whose typed number was refused has the number put back, which
// here is another tour's: storing it is refused with the one message of the
// taken number, the number put back is not judged again, and the new tour
// stays to be mended or cancelled.
// A typed number refused in a new tour goes back to the proposal, not to
// the number of the tour shown before; a proposal stored meanwhile by
// another tour is refused once at the store, and the tour stays pending with
// the next proposal.
TEST_F(TourRules, ANewTourUnderATakenNumberIsRefusedOnceAndStaysPending) {
    addTourWithDependants(1, 1);
    table::Table& t = tourWithNr(1);
    t.append();
    ASSERT_EQ(t.field(QStringLiteral("TO_Nr")).asIntegerOr(0), 2);
    for (const int typed : {0, 1}) {
        SCOPED_TRACE(typed);
        presenter.boxes.clear();
        t.field(QStringLiteral("TO_Nr")).setValue(typed);
        EXPECT_EQ(presenter.texts(Kind::Error).size(), 1) << "the typed number refused";
        EXPECT_EQ(t.field(QStringLiteral("TO_Nr")).asIntegerOr(0), 2) << "the proposal";
    }
    addRow(QStringLiteral("Touren.db"),
           {{QStringLiteral("TO_ID"), 9}, {QStringLiteral("TO_Nr"), 2}});
    presenter.boxes.clear();
    try {
        t.post();
        FAIL() << "stored under a taken number";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), NumberTakenShortText());
    }
    EXPECT_EQ(presenter.texts(Kind::Error).join(u" | "), QString());
    EXPECT_EQ(t.state(), table::TableState::Insert);
    EXPECT_EQ(t.field(QStringLiteral("TO_Nr")).asIntegerOr(0), 3);
    EXPECT_EQ(column(QStringLiteral("Touren.db"), QStringLiteral("TO_Nr")), (QList<int>{1, 2}));
    t.post();
    // In key order: the new tour was given its key before the other was stored.
    EXPECT_EQ(column(QStringLiteral("Touren.db"), QStringLiteral("TO_Nr")), (QList<int>{1, 3, 2}));
}

// A deleted employee's number typed into a tour's staff is refused at once,
// named as gone with the rows that keep it, and the row keeps its value; one
// deleted by another workstation after it was typed is named as gone where
// the row is stored, and the row goes.
TEST_F(TourRules, AGoneEmployeeInATourStaffIsNamedAsGoneWhereTypedAndWhereStored) {
    addTourWithDependants(1, 1);
    addRow(QStringLiteral("Zeiterf.DB"),
           {{QStringLiteral("Z_ID"), 1}, {QStringLiteral("Z_PersNr"), 9}});
    addRow(QStringLiteral("Personal.DB"),
           {{QStringLiteral("P_ID"), 8}, {QStringLiteral("P_Nr"), 8}});
    tourWithNr(1);
    table::Table& staff = shared(dm->TabTourPers());
    staff.append();
    try {
        staff.field(QStringLiteral("TP_Pnr")).setValue(9);
        FAIL() << "a deleted employee taken";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.namingField(QStringLiteral("P.-Nr.")),
                  QStringLiteral("P.-Nr.: Mitarbeiter 9 ist nicht mehr vorhanden (die Nummer "
                                 "trägt nur noch 1 Arbeitszeit)."));
    }
    EXPECT_TRUE(staff.field(QStringLiteral("TP_Pnr")).isNull());
    staff.field(QStringLiteral("TP_Pnr")).setValue(8);
    table::aliases::database(kDb)->execSql(QStringLiteral("DELETE FROM Personal WHERE P_Nr = 8"));
    try {
        staff.post();
        FAIL() << "stored without its employee";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Der Eintrag wurde nicht gespeichert: Der gewählte "
                                 "Datensatz (Mitarbeiter 8) ist nicht mehr vorhanden."));
    }
    EXPECT_EQ(column(QStringLiteral("TourPers.DB"), QStringLiteral("TP_ID")), QList<int>{1});
}

// Rows of tours that are gone would be taken over by the next tour given
// their number, and its daily lists would plan them: the reorganisation
// removes them and names them. Daily lists already made stay as the days'
// record; rows of existing tours and those without tour stay too.
TEST_F(TourRules, RowsOfToursThatAreGoneAreRemovedAndNamed) {
    addTourWithDependants(1, 1);
    for (const auto& ref : kTourRefs) {
        for (const int nr : {7, 0}) {
            QList<std::pair<QString, QVariant>> values{{QString::fromLatin1(ref.field), nr}};
            if (ref.keyField)
                values.append({QString::fromLatin1(ref.keyField), 10 + nr});
            addRow(QString::fromLatin1(ref.file), values);
        }
    }
    addRow(QStringLiteral("TourObj.db"),
           {{QStringLiteral("T_TourID"), 30}, {QStringLiteral("TO_TourNr"), 7}});
    addRow(QStringLiteral("TourObj.db"),
           {{QStringLiteral("T_TourID"), 31}, {QStringLiteral("TO_TourNr"), 9}});

    const QList<OrphanRows> removed =
        RemoveOrphanRows(table::aliases::database(kDb), RowsOwner::Tour);

    for (const auto& ref : kTourRefs) {
        QList<int> left = column(QString::fromLatin1(ref.file), QString::fromLatin1(ref.field));
        std::sort(left.begin(), left.end());
        const bool dailyLists = QString::fromLatin1(ref.file) == QStringLiteral("TglTour.DB");
        EXPECT_EQ(left, dailyLists ? QList<int>({0, 1, 7}) : QList<int>({0, 1})) << ref.file;
    }
    ASSERT_EQ(removed.size(), 4);
    EXPECT_EQ(removed[0].file, QStringLiteral("TourObj.db"));
    EXPECT_EQ(removed[0].masterNr, 7);
    EXPECT_EQ(removed[0].count, 2);
    EXPECT_EQ(removed[1].masterNr, 9);
    EXPECT_EQ(
        RemovedOrphanRowsText(RowsOwner::Tour, removed).split(QLatin1Char('\r')),
        (QStringList{
            QStringLiteral("Diese Einträge gehörten zu keiner Tour mehr und wurden entfernt:"),
            QStringLiteral("Objekte (TourObj.db) der Tour 7: 2 Einträge"),
            QStringLiteral("Objekte (TourObj.db) der Tour 9: 1 Eintrag"),
            QStringLiteral("Mitarbeiter (TourPers.DB) der Tour 7: 1 Eintrag"),
            QStringLiteral("Fixtermine (TglFTerm.DB) der Tour 7: 1 Eintrag"),
        }));
    EXPECT_TRUE(logText().contains(QStringLiteral("Einträge ohne Tour entfernt: TourObj.db, "
                                                  "Tour 7, 2")));
    EXPECT_TRUE(RemoveOrphanRows(table::aliases::database(kDb), RowsOwner::Tour).isEmpty());
}

} // namespace
