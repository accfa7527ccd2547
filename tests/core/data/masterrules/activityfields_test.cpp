/*
 * Tests the field rules of activity records in Taetig.DB through the data module's table objects.
 * Each test seeds rows with addRow, opens and refreshes a cursor, then locates a record by T_Nr
 * and edits it. It checks what the rules fill in, refuse or carry into other files, and ends by
 * cancelling or posting. The fixture's presenter records each message box and hands out the queued
 * answers to questions.
 */
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"
#include "platform/table/table.h"

namespace {

using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

// The search word fills the tour and control texts only while they are empty.
TEST_F(RecordRules, AnActivitysSearchWordFillsItsEmptyTexts) {
    addRow(QStringLiteral("Taetig.DB"),
           {{QStringLiteral("T_ID"), 1},
            {QStringLiteral("T_Nr"), 5},
            {QStringLiteral("T_TextKontroll"), QStringLiteral("Eigen")}});
    table::Table& t = dm->TabTaetig();
    if (!t.isOpen())
        t.open();
    // Refreshed after the rows are seeded, so that locate can find number 5.
    t.refresh();
    ASSERT_TRUE(t.locate({QStringLiteral("T_Nr")}, {5}));
    t.edit();
    t.field(QStringLiteral("T_Match")).setValue(QStringLiteral("FENSTER"));
    // The empty tour text takes the search word, while the control text already holding "Eigen"
    // keeps it.
    EXPECT_EQ(t.field(QStringLiteral("T_TextTour")).asString(), QStringLiteral("FENSTER"));
    EXPECT_EQ(t.field(QStringLiteral("T_TextKontroll")).asString(), QStringLiteral("Eigen"));
    t.field(QStringLiteral("T_Match")).setValue(QStringLiteral("GLAS"));
    // A second search word leaves the tour text alone, since it is no longer empty.
    EXPECT_EQ(t.field(QStringLiteral("T_TextTour")).asString(), QStringLiteral("FENSTER"));
    // Cancelling drops the edit, so nothing of this test reaches the file.
    t.cancel();
}

TEST_F(RecordRules, AnActivitysCostTypeMustExist) {
    addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 1}, {QStringLiteral("T_Nr"), 5}});
    addRow(QStringLiteral("Kostart.DB"), {{QStringLiteral("A_ID"), 1},
                                          {QStringLiteral("A_Nr"), 40},
                                          {QStringLiteral("A_RubrikNr"), 1}});
    table::Table& t = dm->TabTaetig();
    if (!t.isOpen())
        t.open();
    t.refresh();
    ASSERT_TRUE(t.locate({QStringLiteral("T_Nr")}, {5}));
    t.edit();
    // Both 0 and the seeded cost type 40 are accepted without any message box.
    for (int kostart : {0, 40}) {
        SCOPED_TRACE(kostart);
        t.field(QStringLiteral("T_KostArt")).setValue(kostart);
    }
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // No cost type 41 exists: the rule shows one error box and ends the assignment with Abort.
    EXPECT_THROW(t.field(QStringLiteral("T_KostArt")).setValue(41), Abort);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Kostenart: Sie müssen eine gültige Nummer eingeben")});
    t.cancel();
}

} // namespace

namespace {

// The activities' second cursor posts under the same rules, on its own record.
TEST_F(RecordRules, TheActivityLookupCursorChecksAndCarriesItsOwnRecord) {
    addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 1}, {QStringLiteral("T_Nr"), 5}});
    addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 2}, {QStringLiteral("T_Nr"), 6}});
    addRow(QStringLiteral("ObjTaet.db"),
           {{QStringLiteral("TS_ID"), 1}, {QStringLiteral("TS_Taetigkeit"), 5}});
    // A second cursor on the activity file, with its own current record apart from TabTaetig.
    table::Table& lookup = dm->TabLUTaetig();
    if (!lookup.isOpen())
        lookup.open();
    ASSERT_TRUE(lookup.locate({QStringLiteral("T_Nr")}, {5}));

    lookup.edit();
    // Number 6 belongs to the second activity, so the rule shows the taken-number error and sets
    // this record back to 5.
    lookup.field(QStringLiteral("T_Nr")).setValue(6);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error), QStringList{NumberTakenText()});
    EXPECT_EQ(lookup.field(QStringLiteral("T_Nr")).asInteger(), 5) << "its own number back";
    lookup.cancel();

    // One yes is queued for the question the renumbering post asks. After posting, the
    // object-activity row that pointed at 5 holds 9, and the other activity keeps 6.
    presenter.answers = {true};
    lookup.edit();
    lookup.field(QStringLiteral("T_Nr")).setValue(9);
    lookup.post();
    EXPECT_EQ(column(QStringLiteral("ObjTaet.db"), QStringLiteral("TS_Taetigkeit")), QList<int>{9});
    EXPECT_EQ(column(QStringLiteral("Taetig.DB"), QStringLiteral("T_Nr")), (QList<int>{9, 6}));
}

} // namespace
