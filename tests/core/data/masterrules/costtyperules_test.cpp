/*
 * Tests what renumbering, adding and deleting a cost type in Kostart.DB does to the other files,
 * driving TabKostart and reading results back with column(). A renumber rewrites the matching
 * cost-type values in six other files without asking anything. A new record gets the next key, the
 * first free number and VAT code 1. A delete asks one question with counts, sets the number to 0
 * on activities and articles, and leaves bookings and time records on the old number. As long as
 * those still carry it, that number is neither proposed nor accepted when typed.
 */
#include "core/data/recordrulesfixture.h"

namespace {

using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

// A renumbered cost type is carried into every field that holds a cost-type
// number, whichever tables use it, without a question.
TEST_F(RecordRules, ARenumberedCostTypeIsCarriedIntoEveryCostTypeField) {
    // File and field pairs that hold a cost-type number, whatever the field is named.
    const struct {
        const char* file;
        const char* field;
    } uses[] = {
        {"Zeiterf.DB", "Z_Kostart"},      {"Personal.DB", "P_Kostart3"},
        {"BestSatz.DB", "S_KostenKonto"}, {"RechSatz.DB", "S_ErloesKonto"},
        {"ORgDef.db", "T_ErloesKonto"},   {"KostSumD.db", "K_Kostart"},
    };
    addRow(QStringLiteral("Kostart.DB"), {{QStringLiteral("A_ID"), 1},
                                          {QStringLiteral("A_Nr"), 5},
                                          {QStringLiteral("A_RubrikNr"), 1}});
    for (const auto& use : uses) {
        // Each file gets a row on 5 and one on 9, so the result {6, 9} shows that only rows on the
        // renumbered cost type change.
        addRow(QString::fromLatin1(use.file), {{QString::fromLatin1(use.field), 5}});
        addRow(QString::fromLatin1(use.file), {{QString::fromLatin1(use.field), 9}});
    }
    table::Table& t = dm->TabKostart();
    if (!t.isOpen())
        t.open();
    t.refresh();
    ASSERT_TRUE(t.locate({QStringLiteral("A_Nr")}, {5}));
    t.edit();
    t.field(QStringLiteral("A_Nr")).setValue(6);
    t.post();
    // An empty box list means the renumber asked no question and showed no message.
    EXPECT_TRUE(presenter.boxes.isEmpty());
    for (const auto& use : uses)
        EXPECT_EQ(column(QString::fromLatin1(use.file), QString::fromLatin1(use.field)),
                  (QList<int>{6, 9}))
            << use.file << " " << use.field;
}

TEST_F(RecordRules, ANewCostTypeGetsTheFirstFreeNumberAndItsDefaults) {
    // The only row has key 1 and number 1, so the new record's expected 2 and 2 are the next key
    // and the first free number.
    addRow(QStringLiteral("Kostart.DB"),
           {{QStringLiteral("A_ID"), 1}, {QStringLiteral("A_Nr"), 1}});
    table::Table& t = dm->TabKostart();
    if (!t.isOpen())
        t.open();
    t.append();
    EXPECT_EQ(t.field(QStringLiteral("A_ID")).asInteger(), 2);
    EXPECT_EQ(t.field(QStringLiteral("A_Nr")).asInteger(), 2);
    EXPECT_EQ(t.field(QStringLiteral("A_MwstKz")).asInteger(), 1);
    EXPECT_FALSE(t.field(QStringLiteral("A_Personal")).asBoolean());
    t.cancel();
}

// A deleted cost type lets go of the activities, articles and staff set up
// to book on it, naming them; what was booked keeps its number, which no new
// cost type is given while that history carries it.
TEST_F(RecordRules, ADeletedCostTypeIsTakenFromItsUsersAndKeptByItsHistory) {
    addRow(QStringLiteral("Kostart.DB"), {{QStringLiteral("A_ID"), 1},
                                          {QStringLiteral("A_Nr"), 1},
                                          {QStringLiteral("A_RubrikNr"), 1}});
    addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 1},
                                         {QStringLiteral("T_Nr"), 1},
                                         {QStringLiteral("T_KostArt"), 1}});
    // An activity on cost type 9 is not touched by deleting cost type 1.
    addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 2},
                                         {QStringLiteral("T_Nr"), 2},
                                         {QStringLiteral("T_KostArt"), 9}});
    addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), 1},
                                          {QStringLiteral("A_ArtNo"), QStringLiteral("000001")},
                                          {QStringLiteral("A_Kostart"), 1}});
    // A booking and two time records on cost type 1 form the history that keeps the number.
    addRow(QStringLiteral("Kosten.DB"),
           {{QStringLiteral("K_ID"), 1}, {QStringLiteral("K_KostArt"), 1}});
    addRow(QStringLiteral("Zeiterf.DB"),
           {{QStringLiteral("Z_ID"), 1}, {QStringLiteral("Z_Kostart"), 1}});
    addRow(QStringLiteral("Zeiterf.DB"),
           {{QStringLiteral("Z_ID"), 2}, {QStringLiteral("Z_Kostart"), 1}});
    table::Table& t = dm->TabKostart();
    if (!t.isOpen())
        t.open();
    t.refresh();
    ASSERT_TRUE(t.locate({QStringLiteral("A_Nr")}, {1}));
    // One yes answers the single delete question.
    presenter.answers = {true};
    t.deleteRecord();
    // The counts come from the seeded rows: 1 activity and 1 article are cleared, while 1 booking
    // and 2 time records keep number 1.
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{DeleteQuestionText(
                  QStringLiteral("Bei 1 Tätigkeit und 1 Artikel wird die Nummer 1 auf 0 gesetzt.\r"
                                 "1 Kostenbuchung und 2 Arbeitszeiten behalten die Nummer 1; sie "
                                 "wird nicht neu vergeben."))});
    EXPECT_EQ(column(QStringLiteral("Taetig.DB"), QStringLiteral("T_KostArt")), (QList<int>{0, 9}));
    EXPECT_EQ(column(QStringLiteral("Artikel.DB"), QStringLiteral("A_Kostart")), QList<int>{0});
    EXPECT_EQ(column(QStringLiteral("Kosten.DB"), QStringLiteral("K_KostArt")), QList<int>{1});
    EXPECT_EQ(column(QStringLiteral("Zeiterf.DB"), QStringLiteral("Z_Kostart")),
              (QList<int>{1, 1}));

    // Kostart.DB is now empty, yet the proposal is 2, because 1 is still held by the history.
    // Typing 1 is refused with DbError.
    t.append();
    EXPECT_EQ(t.field(QStringLiteral("A_Nr")).asInteger(), 2);
    EXPECT_THROW(t.field(QStringLiteral("A_Nr")).setValue(1), DbError);
    t.cancel();
    // After the cancel the file holds no cost type: the appended record was never stored and the
    // deleted one is gone.
    EXPECT_TRUE(column(QStringLiteral("Kostart.DB"), QStringLiteral("A_Nr")).isEmpty());
}

} // namespace
