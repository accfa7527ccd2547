/*
 * Tests the question shown before reports are created. With no time records, the question says
 * nothing has been recorded yet. Otherwise it names the latest time-record date. The answer queued
 * on the presenter becomes the function's result.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/dailyrules/berichteprompt.h"

#include <QDate>

namespace {

class BerichtePromptTest : public datatest::ClientDbFixture {
protected:
    void addTime(int id, const QDate& date, int pers, int obj) {
        addRow(QStringLiteral("Zeiterf.DB"), {{QStringLiteral("Z_ID"), id},
                                              {QStringLiteral("Z_Datum"), date},
                                              {QStringLiteral("Z_PersNr"), pers},
                                              {QStringLiteral("Z_ObjNr"), obj}});
    }
};

TEST_F(BerichtePromptTest, WithoutTimeRecordsTheQuestionSaysSo) {
    EXPECT_FALSE(GetLastZeiterfDatum().isValid());
    presenter.answers = {true};
    EXPECT_TRUE(ConfirmCreateBerichte());
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(presenter.boxes[0].text,
              QStringLiteral(
                  "Jetzt Berichte erstellen?\rEs wurden noch keine Arbeitszeitdaten erfasst!"));
}

// The rows are added out of date order, so the result must come from the largest date rather than
// the first or last row. Here 02.11.2025 beats 14.03.2025 and 31.12.2024.
TEST_F(BerichtePromptTest, TheLatestDateCountsWhateverTheRowOrder) {
    addTime(1, QDate(2025, 3, 14), 9, 1);
    addTime(2, QDate(2025, 11, 2), 1, 7);
    addTime(3, QDate(2024, 12, 31), 5, 5);
    EXPECT_EQ(GetLastZeiterfDatum(), QDate(2025, 11, 2));
    presenter.answers = {false};
    EXPECT_FALSE(ConfirmCreateBerichte());
    ASSERT_EQ(presenter.boxes.size(), 1);
    // The date is printed as dd.MM.yyyy, so 2 November 2025 becomes 02.11.2025.
    EXPECT_EQ(presenter.boxes[0].text,
              QStringLiteral("Jetzt Berichte erstellen?\rArbeitszeitdaten sind erfasst bis "
                             "einschließlich 02.11.2025."));
}

} // namespace
