#include "core/data/recordrulesfixture.h"
#include "platform/table/table.h"

namespace {

using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

// Every table that refers to an employee by his number, and whether it
// follows a new number: the printed control reports keep the one they name.
const struct {
    const char* file;
    const char* field;
    bool follows;
} kStaffRefs[] = {
    {"Zeiterf.DB", "Z_PersNr", true},  {"Zeitsum.DB", "ZS_PersNo", true},
    {"Touren.DB", "TO_Person", true},  {"TourPers.DB", "TP_Pnr", true},
    {"TglTour.DB", "A_PersNr", true},  {"TermObj.DB", "T_PersNo", true},
    {"Schluess.DB", "S_PersNo", true}, {"Adress.DB", "A_PersonalNr", true},
    {"BerSatz.db", "B_PersNr", false},
};

class StaffRules : public RecordRules {
protected:
    void SetUp() override {
        RecordRules::SetUp();
        for (int nr : {103, 200}) {
            addRow(QStringLiteral("Personal.DB"),
                   {{QStringLiteral("P_ID"), nr}, {QStringLiteral("P_Nr"), nr}});
            for (const auto& ref : kStaffRefs)
                addRow(QString::fromLatin1(ref.file), {{QString::fromLatin1(ref.field), nr}});
        }
    }
    void renumber(int from, int to) {
        table::Table& t = shared(dm->TabPersonal());
        ASSERT_TRUE(t.locate({QStringLiteral("P_Nr")}, {from}));
        t.edit();
        t.field(QStringLiteral("P_Nr")).setValue(to);
        t.post();
    }
};

TEST_F(StaffRules, ARenumberedEmployeeTakesHisTimeAndPlansAlongAfterTheQuestion) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        presenter.boxes.clear();
        presenter.answers = {yes};
        renumber(103, 104);
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
        EXPECT_EQ(column(QStringLiteral("Personal.DB"), QStringLiteral("P_Nr")),
                  (QList<int>{yes ? 104 : 103, 200}));
        for (const auto& ref : kStaffRefs)
            EXPECT_EQ(column(QString::fromLatin1(ref.file), QString::fromLatin1(ref.field)),
                      (QList<int>{yes && ref.follows ? 104 : 103, 200}))
                << ref.file;
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("PERS-Renumber:103->104")));
}

} // namespace
