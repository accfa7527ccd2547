/*
 * Checks the text printed in the field F_REBriefkopf on six papers (three control reports, two
 * cost sum lists and the daily list) while the firm record is changed between prints. SetUp writes
 * the least data each paper needs: object 20's control report for 31.03.2026, object 10's cost
 * sums for March 2026, and tour 4 on 03.03.2025 with one object and one activity. setFirm rewrites
 * the firm's name, letterhead and sender line before each print. The single test prints every
 * paper under up to three firm settings and compares the joined head text, plus the sender line
 * for the control reports.
 */
#include "printing/documents/documentprintfixture.h"
#include "printing/operations/controlreportprints.h"
#include "printing/operations/dailylistprints.h"
#include "printing/operations/kostsumprints.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// setFirm writes this into F_Name1 each time; with both firm texts blank, the head is expected to
// equal it.
const QString kFirm = u"Hausmeisterdienst Sauber"_s;

// A control report of object 20 for 31 March 2026, the cost sums of March
// 2026 for object 10, and tour 4's daily list of 3 March 2026; the firm is
// "Hausmeisterdienst Sauber".
class FirmOnPaper : public docprint::DocumentPrintFixture {
protected:
    void SetUp() override {
        DocumentPrintFixture::SetUp();
        // Object 20 is the object of the control reports; object 10 carries the cost sums and the
        // tour stop.
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 20},
                                 {u"O_Nr"_s, 20},
                                 {u"O_Match"_s, u"Bürohaus Nord"_s},
                                 {u"O_Name1"_s, u"Bürohaus Nord GbR"_s}});
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 10}, {u"O_Nr"_s, 10}, {u"O_Match"_s, u"HAUS A"_s}});
        addRow(u"BerKopf.db"_s,
               {{u"B_ID"_s, 1}, {u"B_ObjektNr"_s, 20}, {u"B_DruckDatum"_s, QDate(2026, 3, 31)}});
        // One report line matching the control report filter below: object 20 and B_DruckTermin
        // 31.03.2026.
        addRow(u"BerSatz.db"_s, {{u"B_SID"_s, 1},
                                 {u"B_ObjektNr"_s, 20},
                                 {u"B_DruckTermin"_s, QDate(2026, 3, 31)},
                                 {u"B_TaetigNr"_s, 1},
                                 {u"B_State"_s, 4},
                                 {u"B_WieOft"_s, 1},
                                 {u"B_KontrollText"_s, u"Treppe gewischt"_s}});
        // The same row goes into both the head and the detail cost sum tables, so each cost print
        // has a group with a line.
        for (const QString& table : {u"KostSumH.db"_s, u"KostSumD.db"_s})
            addRow(table, {{u"K_ID"_s, 1},
                           {u"K_Jahr"_s, 2026},
                           {u"K_Monat"_s, 3},
                           {u"K_Kostart"_s, 0},
                           {u"K_ObjektID"_s, 10},
                           {u"K_ObjektNr"_s, 10},
                           {u"K_Zugang"_s, 100.0}});
        // The tour date 03.03.2025 is the date PrintTagList is called with below.
        addRow(u"TglTour.DB"_s,
               {{u"A_TourID"_s, 1}, {u"A_TourNr"_s, 4}, {u"A_Date"_s, QDate(2025, 3, 3)}});
        addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 1}, {u"A_TourID"_s, 1}, {u"A_ObjektNr"_s, 10}});
        addRow(u"TglTaet.DB"_s, {{u"A_TOTID"_s, 1},
                                 {u"A_TourID"_s, 1},
                                 {u"A_ObjNr"_s, 10},
                                 {u"A_TaetigNr"_s, 1},
                                 {u"A_TourText"_s, u"Treppe"_s}});
    }
    // Edits the first row of Firmen.DB and posts it before the next print. F_Name1 is always
    // kFirm, and passing {} blanks the letterhead or the sender line.
    void setFirm(const QString& letterhead, const QString& senderLine) {
        auto firma = open(u"Firmen.DB"_s);
        firma->first();
        firma->edit();
        firma->field(u"F_Name1"_s).setValue(kFirm);
        firma->field(u"F_REBriefkopf"_s).setValue(letterhead);
        firma->field(u"F_AbsenderZeileRg"_s).setValue(senderLine);
        firma->post();
    }
};

// hasSenderLine marks the papers for which the third check, with a sender line, is run.
struct Paper {
    const char* name;
    bool hasSenderLine;
    std::function<void()> print;
};

// The papers the firm hands out from its operations, headed by the
// letterhead: with the firm's texts still blank, the head names the firm;
// a letterhead prints as written; a sender line that names the firm leaves
// an empty letterhead empty.
TEST_F(FirmOnPaper, EveryPaperHeadedByTheLetterheadNamesTheFirm) {
    // The filter selects object 20's report lines dated 31.03.2026, the ones SetUp wrote.
    const QString filter = u"B_ObjektNr=20 AND B_DruckTermin=31.03.2026"_s;
    // K_ObjektID>=0 keeps the per-object rows; the cost type print uses K_Kostart>=0 instead.
    const QString period = u"K_Jahr=2026 AND K_Monat=3 AND K_ObjektID>=0"_s;
    const Paper papers[] = {
        {"Kontrollbericht summarisch", true,
         [&] { PrintKberichtSumm(20, 1, filter, QDate(2026, 3, 31), false, {}); }},
        {"Kontrollbericht gezählt", true,
         [&] { PrintKberichtGezaehlt(20, 1, filter, QDate(2026, 3, 31), false, {}); }},
        {"Kontrollbericht komplett", true,
         [&] { PrintKberichtKomplett(20, 1, filter, QDate(2026, 3, 31), false, {}); }},
        {"Objekt-Kosten", false,
         [&] { PrintKostSumObjekt(period, u"05.01.2027"_s, u"Monat 3/2026"_s, false, {}); }},
        {"Kostenarten-Übersicht", false,
         [&] {
             PrintKostSumKostart(u"K_Jahr=2026 AND K_Monat=3 AND K_Kostart>=0"_s, u"05.01.2027"_s,
                                 u"Monat 3/2026"_s, false, {});
         }},
        {"Tagesliste", false,
         [&] { PrintTagList(u"03.03.2025"_s, u"4"_s, u"MEIER"_s, false, {}); }},
    };
    const QString sender = u"Sauber · Hauptstr. 1 · 12345 Musterstadt"_s;
    for (const Paper& paper : papers) {
        SCOPED_TRACE(paper.name);
        // Joins every value printed for F_REBriefkopf with '|' and trims it, so a single printed
        // value compares directly with the expected text.
        auto head = [&] { return printed.of(u"F_REBriefkopf"_s).join(u'|').trimmed(); };
        setFirm({}, {});
        // outputs is zeroed so the ASSERT proves that the first print produced exactly one output.
        outputs = 0;
        paper.print();
        ASSERT_EQ(outputs, 1);
        EXPECT_EQ(head(), kFirm);
        setFirm(u"Sauber GmbH · Ihr Hausmeister"_s, {});
        paper.print();
        EXPECT_EQ(head(), u"Sauber GmbH · Ihr Hausmeister"_s);
        // The cost and daily list papers stop after the blank and the letterhead checks.
        if (!paper.hasSenderLine)
            continue;
        setFirm({}, sender);
        paper.print();
        // With a sender line set and the letterhead blank, the head is expected to print empty
        // rather than fall back to the firm name.
        EXPECT_EQ(head(), QString());
        EXPECT_EQ(printed.of(u"F_AbsenderZeileRg"_s), QStringList{sender});
    }
}

} // namespace
