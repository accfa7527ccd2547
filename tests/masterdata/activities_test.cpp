/*
 * Tests the activity helpers. Copying the current record of the shared activities table gives it a
 * new number and ID and keeps every other field. A cost type number is turned into its name, or
 * "Undefiniert" when no such name is found. The drag data of an activity round-trips only its
 * number. The record-rules fixture supplies company fields, rows and the shared table instances
 * that these functions work on.
 */
#include "core/data/recordrulesfixture.h"
#include "masterdata/activities.h"

#include <QDate>
#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class Activities : public datatest::RecordRules {};

TEST_F(Activities, ACopyTakesEverythingButTheNumber) {
    // With rows 10 and 11 present and the company minimum at 10, the copy is expected to get 12,
    // one past the highest number, and ID 3, one past the highest ID.
    setCompanyField(u"F_MinNrTaetig"_s, 10);
    addCostType(1, 901);
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1},
                            {u"T_Nr"_s, 10},
                            {u"T_Match"_s, u"FENSTER"_s},
                            {u"T_Gruppe"_s, u"Glas"_s},
                            {u"T_SaisonVon"_s, QDate(2000, 4, 1)},
                            {u"T_SaisonBis"_s, QDate(2000, 10, 31)},
                            {u"T_TextTour"_s, u"{\\rtf1 Fenster putzen}"_s},
                            {u"T_BasisEinheit"_s, u"Stunde"_s},
                            {u"T_BasisPreis"_s, 28.5},
                            {u"T_BasisMinuten"_s, 60.0},
                            {u"T_KostArt"_s, 901},
                            {u"T_Func"_s, 2}});
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 2}, {u"T_Nr"_s, 11}});
    // The copy works on the data module's shared instance, so the cursor must first sit on the
    // record to copy.
    table::Table& shared = this->shared(dm->TabTaetig());
    ASSERT_TRUE(shared.locate({u"T_Nr"_s}, {10}));

    // The new number is both returned and left as the current record of the shared table.
    EXPECT_EQ(CopyTaetigRecord(shared), 12);
    EXPECT_EQ(shared.field(u"T_Nr"_s).asInteger(), 12);
    EXPECT_EQ(shared.field(u"T_ID"_s).asInteger(), 3);
    for (const QString& field : {u"T_Match"_s, u"T_Gruppe"_s, u"T_SaisonVon"_s, u"T_SaisonBis"_s,
                                 u"T_TextTour"_s, u"T_BasisEinheit"_s, u"T_BasisPreis"_s,
                                 u"T_BasisMinuten"_s, u"T_KostArt"_s, u"T_Func"_s}) {
        // A separately opened table reads the stored original, because the shared cursor now sits
        // on the copy.
        auto original = open(u"Taetig.DB"_s);
        ASSERT_TRUE(original->locate({u"T_Nr"_s}, {10}));
        EXPECT_EQ(shared.field(field).value(), original->field(field).value())
            << field.toStdString();
    }
}

TEST_F(Activities, TheCostTypeNameOrUndefiniert) {
    addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 901}, {u"A_Text"_s, u"Reinigung"_s}});
    // Called for its effect of opening the shared cost-type table that the name lookup reads.
    shared(dm->TabKostart());
    EXPECT_EQ(TaetigKostartName(901), u"Reinigung"_s);
    EXPECT_EQ(TaetigKostartName(902), u"Undefiniert"_s);
    // An unknown number and zero both give the same fallback text.
    EXPECT_EQ(TaetigKostartName(0), u"Undefiniert"_s);
}

TEST(ActivityDrag, TheDragDataCarriesTheActivityNumberOnly) {
    std::unique_ptr<QMimeData> data(TaetigDragData(4711));
    EXPECT_EQ(TaetigNrOfDragData(*data), 4711);
    QMimeData text;
    text.setText(u"4711"_s);
    // Plain text holding the same digits yields 0, so the number is read only from the format that
    // TaetigDragData writes.
    EXPECT_EQ(TaetigNrOfDragData(text), 0);
}

} // namespace
