/*
 * Checks the German count messages: each builder writes the number into its sentence and turns
 * verb and noun into the singular only for a count of 1, keeping the plural for 0 and for larger
 * counts. Builders that take a second text are wrapped in lambdas that fix it, so every case is
 * called with the count alone.
 */
#include "operations/countedtexts.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each counted message for none, one and several: the singular for one only.
TEST(CountedTexts, ReadInTheSingularForOneAndKeepTheirWordingOtherwise) {
    // name and count label a failure; text is any builder reduced to a single int argument.
    struct Case {
        const char* name;
        std::function<QString(int)> text;
        int count;
        QString expected;
    };
    // Fixes the trailing text so the line builder fits the one-argument case.
    const auto reports = [](int n) { return ReportLinesText(n, u" gelöscht."_s); };
    const auto question = [](int n) { return MarkedReportsQuestion(n, u"löschen"_s); };
    // Questions put a carriage return between the count sentence and the question. In the report
    // question the pronoun and noun follow the count as well: diesen Kontrollbericht for 1, diese
    // Kontrollberichte otherwise. The objects question keeps the plural wording for 1.
    const Case cases[] = {
        {"archived time", ArchivedTimeRecordsText, 6,
         u"Es wurden 6 Zeitsätze in die Datenablage überstellt."_s},
        {"archived time", ArchivedTimeRecordsText, 1,
         u"Es wurde 1 Zeitsatz in die Datenablage überstellt."_s},
        {"archived time", ArchivedTimeRecordsText, 0,
         u"Es wurden 0 Zeitsätze in die Datenablage überstellt."_s},
        {"daily lists", CreatedDailyListsText, 1, u"Es wurde 1 Tagesliste erzeugt"_s},
        {"daily lists", CreatedDailyListsText, 3, u"Es wurden 3 Tageslisten erzeugt"_s},
        {"taken", TakenIntoReportsText, 1,
         u"Es wurde 1 Datensatz in die Berichtsdatei übernommen."_s},
        {"taken", TakenIntoReportsText, 12,
         u"Es wurden 12 Datensätze in die Berichtsdatei übernommen."_s},
        {"marked", question, 1,
         u"Es ist 1 Bericht markiert\rMöchten Sie diesen Kontrollbericht wirklich löschen?"_s},
        {"marked", question, 2,
         u"Es sind 2 Berichte markiert\rMöchten Sie diese Kontrollberichte wirklich löschen?"_s},
        {"lines", reports, 1, u"Es wurde 1 Berichtssatz gelöscht."_s},
        {"lines", reports, 5, u"Es wurden 5 Berichtssätze gelöscht."_s},
        {"printed", PrintedReportsText, 1, u"Es wurde 1 Bericht gedruckt."_s},
        {"printed", PrintedReportsText, 2, u"Es wurden 2 Berichte gedruckt."_s},
        {"archive printed", PrintedControlReportsText, 1,
         u"Es wurde 1 Kontrollbericht gedruckt."_s},
        {"archive printed", PrintedControlReportsText, 0,
         u"Es wurden 0 Kontrollberichte gedruckt."_s},
        {"objects", MarkedObjectsQuestion, 1,
         u"Es ist 1 Objekt markiert\rMöchten Sie diese Kontrollberichte wirklich drucken?"_s},
        {"objects", MarkedObjectsQuestion, 4,
         u"Es sind 4 Objekte markiert\rMöchten Sie diese Kontrollberichte wirklich drucken?"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(c.count), c.expected) << c.name << " " << c.count;
    // Only the opening of this text is checked, up to the two carriage returns after its first
    // sentence.
    EXPECT_TRUE(ExistingDailyListsText(1).startsWith(
        u"Es ist bereits 1 Tagesliste im ausgewählten Zeitraum vorhanden.\r\r"_s));
}

} // namespace
