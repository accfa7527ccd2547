/*
 * Tests the daily list (PrintTagList) and the work report (PrintArbeitsbericht) against one tour
 * held in the fixture tables. SetUp fills the object, delivery-note, tour, tour-object and
 * activity tables and calls createModule once all rows exist. The tests then read what the fixture
 * collected from each print: classes, previews, pages, document and allTexts. From those they
 * check the order of the lines, the page split, the boxes, the captions and what prints when no
 * tour matches. listLines reduces the printed texts to the object headers, the activity lines and
 * the bracketed marks, so that their order can be compared as one list.
 */
#include "platform/table/table.h"
#include "printing/lists/listfixture.h"
#include "printing/operations/dailylistprints.h"
#include "printing/printingfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tour 4 on 03.03.2025 with objects 12 (three activities, backlogs 0, 1
// and none), 13 (three activities) and 14 (none); object 12 has delivery
// note LS-0040.
class DailyListPrints : public liststest::ListFixture {
protected:
    // The test data is written first, and createModule is called only after every table has its
    // rows.
    void SetUp() override {
        ListFixture::SetUp();
        // Object 15 is added too, but it is placed only on tour 2 (row A_TOID 9), so neither print
        // of tour 4 should show it; the work report test also uses it as the record the shared
        // object table stands on.
        for (const auto& [nr, match] : {std::pair{12, u"Haus Linde"_s},
                                        {13, u"Haus Eiche"_s},
                                        {14, u"Haus Birke"_s},
                                        {15, u"Haus Ahorn"_s}})
            addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                     {u"O_Nr"_s, nr},
                                     {u"O_Match"_s, match},
                                     {u"O_Name1"_s, QString(u"Name "_s + match)},
                                     {u"O_Strasse"_s, u"Weg %1"_s.arg(nr)},
                                     {u"O_Beschreibung"_s, u"Beschreibung %1"_s.arg(nr)},
                                     {u"O_Aktiv"_s, true}});
        // R_ID 40 is the value object 12's tour row carries in A_LsID, which links it to the
        // delivery note LS-0040.
        addRow(u"LSkopf.DB"_s, {{u"R_ID"_s, 40}, {u"R_Nr"_s, u"LS-0040"_s}});
        addRow(u"TglTour.DB"_s, {{u"A_TourID"_s, 1},
                                 {u"A_TourNr"_s, 4},
                                 {u"A_Date"_s, QDate(2025, 3, 3)},
                                 {u"A_Bezeichnung"_s, u"Nordtour"_s},
                                 {u"A_PersName"_s, u"MEIER"_s}});
        // A second tour on the same date with tour number 5, so the selection by tour number "4"
        // has something to leave out.
        addRow(u"TglTour.DB"_s,
               {{u"A_TourID"_s, 2}, {u"A_TourNr"_s, 5}, {u"A_Date"_s, QDate(2025, 3, 3)}});
        // key numbers the tour objects 1 to 3 and sets their times: object 12 gets key 1, giving
        // 09:00–09:30; object 13 gets 10:00–10:30; object 14 gets 11:00–11:30. The first test
        // looks for 09:00 and 09:30.
        int key = 0;
        for (const int nr : {12, 13, 14})
            addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, ++key},
                                    {u"A_TourID"_s, 1},
                                    {u"A_ObjektNr"_s, nr},
                                    {u"A_ObjektBez"_s, u"Bez %1"_s.arg(nr)},
                                    {u"A_VonUhr"_s, QTime(8 + key, 0)},
                                    {u"A_BisUhr"_s, QTime(8 + key, 30)},
                                    {u"A_LsID"_s, nr == 12 ? 40 : 0}});
        // A_TOID 9 stays clear of the keys 1 to 3 used above.
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 9}, {u"A_TourID"_s, 2}, {u"A_ObjektNr"_s, 15}});
        // The key restarts so that the six activity rows get A_TOTID 1 to 6.
        key = 0;
        // Only objects 12 and 13 get activities; A_TaetigNr is nr*10+a, for example 121, 122 and
        // 123 for object 12.
        for (const int nr : {12, 13})
            for (int a = 1; a <= 3; ++a) {
                // The third activity has a null A_ServiceID, so the first two print "[G]" and the
                // third prints "[]".
                QList<std::pair<QString, QVariant>> row{
                    {u"A_TOTID"_s, ++key},
                    {u"A_TourID"_s, 1},
                    {u"A_ObjNr"_s, nr},
                    {u"A_TaetigNr"_s, nr * 10 + a},
                    {u"A_TourText"_s, u"Tätigkeit %1-%2"_s.arg(nr).arg(a)},
                    {u"A_KontrollText"_s, u"Kontrolle %1-%2"_s.arg(nr).arg(a)},
                    {u"A_ServiceID"_s, a == 3 ? QVariant() : QVariant(u"G"_s)}};
                // A_Rueckstand is written only for a = 1 and 2, giving backlogs 0 and 1; the third
                // row has none, and the test expects "[]" for it.
                if (a < 3)
                    row.append({u"A_Rueckstand"_s, a - 1});
                addRow(u"TglTaet.DB"_s, row);
            }
        createModule();
    }
    // The texts of the daily list's object headers and activity lines.
    QStringList listLines() const {
        QStringList lines;
        // Keeps allTexts' order and picks texts starting with "Bez ", "Tätigkeit " or '['; every
        // backlog or service mark is one such bracketed text.
        for (const QString& t : allTexts())
            if (t.startsWith(u"Bez "_s) || t.startsWith(u"Tätigkeit "_s) || t.startsWith(u'['))
                lines << t;
        return lines;
    }
};

TEST_F(DailyListPrints, TheDailyListPrintsObjectAfterObjectWithMarksAndBoxes) {
    // The fourth argument shows up in previews, as the work report test checks, and the empty last
    // argument leaves the layout to the print.
    PrintTagList(u"03.03.2025"_s, u"4"_s, u"MEIER"_s, true, {});
    // The daily list is expected to print through the class TQRTagList01.
    EXPECT_EQ(classes.last(), u"TQRTagList01"_s);
    ASSERT_EQ(pages.size(), 1);
    // Each activity line is followed by two marks, its backlog and then its service, so object 12
    // yields Tätigkeit 12-1, [0], [G], and so on.
    EXPECT_EQ(
        listLines(),
        (QStringList{u"Bez 12"_s, u"Tätigkeit 12-1"_s, u"[0]"_s, u"[G]"_s, u"Tätigkeit 12-2"_s,
                     u"[1]"_s, u"[G]"_s, u"Tätigkeit 12-3"_s, u"[]"_s, u"[]"_s, u"Bez 13"_s,
                     u"Tätigkeit 13-1"_s, u"[0]"_s, u"[G]"_s, u"Tätigkeit 13-2"_s, u"[1]"_s,
                     u"[G]"_s, u"Tätigkeit 13-3"_s, u"[]"_s, u"[]"_s,
                     // An object without activities: one empty line with its box.
                     u"Bez 14"_s, u"[]"_s, u"[]"_s}));
    const QStringList all = allTexts();
    for (const QString& text : {u"Tagesliste für den"_s, u"03.03.2025"_s, u"Nordtour"_s, u"MEIER"_s,
                                u"Betreuer: Herr/Frau"_s, u"Erledigungs-Vermerk"_s, u"09:00"_s,
                                u"09:30"_s, u"Ende der Liste"_s, u"Seite"_s})
        EXPECT_TRUE(all.contains(text)) << text.toStdString();
    // Three group headers are expected, one each for objects 12, 13 and 14, which includes the
    // object without activities.
    EXPECT_EQ(all.count(u"Tätigkeits-Nr."_s), 3) << "one group header per object";
    // The empty boxes: one per activity line, framed.
    int boxes = 0;
    // Counts frames wider than 30 mm. There are seven activity lines, six real ones plus object
    // 14's empty one, so at least seven boxes are needed; other wide frames may raise the count.
    for (const report::Page& page : document.pages)
        for (const report::PageItem& item : page.items)
            if (const auto* frame = std::get_if<report::FrameItem>(&item))
                boxes += frame->rect.width() > 30 * report::kUnitsPerMm ? 1 : 0;
    EXPECT_GE(boxes, 7);
    // LS-0040 is linked to object 12, but the empty options argument keeps it off the page.
    EXPECT_FALSE(all.contains(u"LS-0040"_s)) << "the delivery note is an option";
}

TEST_F(DailyListPrints, TheWorkReportHasAPageForEachObjectAndOnePageNumber) {
    // The work report shares this object table, so the test moves it to object 15 first and checks
    // at the end that it is still there.
    table::Table& objekt = dm->TabObjekt();
    objekt.open();
    ASSERT_TRUE(objekt.locate({u"O_Nr"_s}, {15}));
    PrintArbeitsbericht(u"03.03.2025"_s, u"4"_s, u"MEIER"_s, false, {});
    EXPECT_EQ(classes.last(), u"TQRTagList2"_s);
    EXPECT_FALSE(previews.last());
    // One page for each of tour 4's objects, 12, 13 and 14, even for 14, which has no activities.
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(pages[p].contains(u"Arbeitsbericht für den"_s));
        // Page p carries object 12+p, so the pages follow the objects in order.
        EXPECT_TRUE(pages[p].contains(u"Bez %1"_s.arg(12 + p))) << "the object of the page";
        EXPECT_TRUE(pages[p].contains(u"MEIER"_s));
    }
    EXPECT_TRUE(pages[0].contains(u"Kontrolle 12-2"_s));
    EXPECT_TRUE(pages[1].contains(u"Tätigkeit 13-3"_s));
    // The page number text "Seite" is counted over all pages: only one is expected, on the last
    // page.
    int numbers = 0;
    for (const QStringList& page : pages)
        numbers += page.count(u"Seite"_s);
    EXPECT_EQ(numbers, 1);
    EXPECT_TRUE(pages[2].contains(u"Seite"_s)) << "after the last object";
    // The shared object table stays where it was.
    EXPECT_EQ(objekt.value(u"O_Nr"_s).toInt(), 15);
}

// The second line of each activity in the work report, its backlog and its
// service mark, stands under captions of its own.
TEST_F(DailyListPrints, TheWorkReportCaptionsTheBacklogAndTheServiceOfEachActivity) {
    PrintArbeitsbericht(u"03.03.2025"_s, u"4"_s, u"MEIER"_s, true, {});
    ASSERT_FALSE(document.pages.empty());
    const auto texts = papertest::paperTexts(document.pages[0]);
    // findText locates the caption texts; the ASSERTs stop the test before a null caption is
    // dereferenced.
    const papertest::PaperText* backlog = papertest::findText(texts, u"Rückst."_s);
    const papertest::PaperText* service = papertest::findText(texts, u"Dienst"_s);
    ASSERT_NE(backlog, nullptr);
    ASSERT_NE(service, nullptr);
    // Collects texts that stand under the caption and below its bottom edge, leaving out the
    // activity and control lines and anything 20 mm wide or wider, so that only the short backlog
    // and service values remain.
    const auto under = [&](const papertest::PaperText& caption) {
        QStringList values;
        for (const papertest::PaperText& t : texts)
            if (papertest::standsUnder(caption, t) && !t.text.startsWith(u"Kontrolle"_s) &&
                !t.text.startsWith(u"Tätigkeit"_s) && t.rect.top() > caption.rect.bottom() &&
                t.rect.width() < 20 * report::kUnitsPerMm)
                values << t.text;
        return values;
    };
    // Object 12: backlogs 0, 1 and none; services G, G and none.
    EXPECT_EQ(under(*backlog), (QStringList{u"0"_s, u"1"_s}));
    EXPECT_EQ(under(*service), (QStringList{u"G"_s, u"G"_s}));
    // overlaps is expected to find no texts printed over one another on the page.
    EXPECT_EQ(papertest::overlaps(texts), QStringList{});
}

TEST_F(DailyListPrints, NoMatchingListPrintsOnePageWithItsFrame) {
    // No tour exists on 04.03.2025; the list still prints one page with its end line and no object
    // or activity lines.
    PrintTagList(u"04.03.2025"_s, u"4"_s, u"MEIER"_s, true, {});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(allTexts().contains(u"Ende der Liste"_s));
    EXPECT_TRUE(listLines().isEmpty());
    PrintArbeitsbericht(u"04.03.2025"_s, u"4"_s, u"MEIER"_s, true, {});
    // The work report with no objects still gives one page, and that page carries the page number.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(allTexts().contains(u"Seite"_s));
    // A date string that cannot be read still gives one page; pages reflects only the latest
    // print, since its size is 1 again after each call.
    PrintTagList(u"kein Datum"_s, u"4"_s, u"MEIER"_s, true, {});
    EXPECT_EQ(pages.size(), 1);
    EXPECT_TRUE(listLines().isEmpty());
}

} // namespace
