/*
 * Checks the monthly time-sum lists and the detail lists of single records, for objects and for
 * employees. SetUp creates a temporary work table with the structure of ZeitsumO.DB. It also adds
 * two objects and one employee and renames time type 2; TearDown drops the work table again. The
 * helpers sumRow and record write monthly sum rows into the work table and time records into
 * Zeiterf.DB of a chosen database alias, numbering both from one shared counter. The print
 * functions read the work table and the time records, and the document print fixture records what
 * was printed per field, the output count and the paper pages. The tests check formatting, totals,
 * captions, empty lists, archive selection and the layout of the shipped detail lists.
 */
#include "platform/table/database.h"
#include "printing/documents/documentprintfixture.h"
#include "printing/operations/zeitsumprints.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using docprint::Printed;

// Objects 10 "HAUS A" and 11 "HAUS B", employee 7 "BERG", time type 2
// named "Überst."; the views' work table is a temporary table of the
// connection, filled by the test.
class ZeitSumPrints : public docprint::DocumentPrintFixture {
protected:
    void SetUp() override {
        DocumentPrintFixture::SetUp();
        auto& db = *table::aliases::database(u"LumoDB"_s);
        // The definition of the real sums table is copied and only its name changed, so the prints
        // read the work table as they would read ZeitsumO.DB.
        table::TableDef def = db.tableDef(u"ZeitsumO.DB"_s);
        def.name = work;
        db.createTemporaryTable(def);
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 10}, {u"O_Nr"_s, 10}, {u"O_Match"_s, u"HAUS A"_s}});
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 11}, {u"O_Nr"_s, 11}, {u"O_Match"_s, u"HAUS B"_s}});
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 7}, {u"P_Nr"_s, 7}, {u"P_Match"_s, u"BERG"_s}});
        auto types = open(u"Zeitart.DB"_s);
        // Time type 2 must already exist; its short text is changed to "Überst." so the tests can
        // tell it apart from the captions designed into the layout.
        ASSERT_TRUE(types->locate({u"ZA_Type"_s}, {2}));
        types->edit();
        types->field(u"ZA_Kurztext"_s).setValue(u"Überst."_s);
        types->post();
    }
    void TearDown() override {
        // The work table is dropped before the base TearDown runs.
        table::aliases::database(u"LumoDB"_s)->dropTable(work);
        DocumentPrintFixture::TearDown();
    }
    // Every sum row falls in March 2026. The total hours are normal plus overtime hours, while the
    // total costs equal the normal costs alone.
    void sumRow(int nr, double normalHours, double normalCosts, double ueb1Hours = 0) {
        // The id counter is shared with record, so ids never repeat across the two tables.
        addRow(work, {{u"ZS_ID"_s, ++m_id},
                      {u"ZS_ObjektNo"_s, nr},
                      {u"ZS_Monat"_s, 3},
                      {u"ZS_Jahr"_s, 2026},
                      {u"ZS_StdNormal"_s, normalHours},
                      {u"ZS_EkNormal"_s, normalCosts},
                      {u"ZS_StdUeb1"_s, ueb1Hours},
                      {u"ZS_StdGesamt"_s, normalHours + ueb1Hours},
                      {u"ZS_EkGesamt"_s, normalCosts}});
    }
    // The alias chooses the database the record goes to, which the archive test uses. Each record
    // gets a purchase price of 12.0 and the comment "Treppe"; the cost type stays null unless one
    // is given.
    void record(const QString& alias, int persNr, int objNr, const QDate& day, double hours,
                int art = 1, const QVariant& kostart = {}) {
        addRow(u"Zeiterf.DB"_s,
               {{u"Z_ID"_s, ++m_id},
                {u"Z_Datum"_s, day},
                {u"Z_PersNr"_s, persNr},
                {u"Z_ObjNr"_s, objNr},
                {u"Z_Art"_s, art},
                {u"Z_Stunden"_s, hours},
                {u"Z_EkPreis"_s, 12.0},
                {u"Z_Text"_s, u"Treppe"_s},
                {u"Z_Kostart"_s, kostart}},
               alias);
    }

    const QString work = u"TmpZeitsumTest"_s;
    int m_id = 0;
};

// The normal hours 10.25 + 4.5 give 14.75. With the hour of overtime, the total is 15.75. The
// costs 123 + 54 give 177.
TEST_F(ZeitSumPrints, TheMonthListPrintsRowsAndSumsWithTheRegionalCommaSumsPaddedToTen) {
    sumRow(10, 10.25, 123.0);
    sumRow(11, 4.5, 54.0, 1.0);
    PrintZeitSumObjMonat(work, u"Monat 3/2026"_s, false, {});
    ASSERT_EQ(outputs, 1);
    // Row values get two decimals and a decimal comma, so 4.5 prints as "4,50 Std".
    EXPECT_EQ(printed.of(u"ZS_StdNormal"_s), (QStringList{u"10,25 Std"_s, u"4,50 Std"_s}));
    EXPECT_EQ(printed.of(u"K_Bezeichnung"_s), (QStringList{u"HAUS A"_s, u"HAUS B"_s}));
    // The sums are right-aligned to ten characters: five spaces followed by "14,75".
    EXPECT_EQ(printed.of(u"L_SummeNormal"_s), QStringList{u"     14,75 Std"_s});
    EXPECT_EQ(printed.of(u"L_SummeGesamt"_s), QStringList{u"     15,75 Std"_s});
    EXPECT_EQ(printed.of(u"L_SummeNormalW"_s), QStringList{money(177.0)});
    EXPECT_EQ(printed.of(u"L_Titel2"_s), QStringList{u"Monat 3/2026"_s});
    EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"Objekt-Zeiten"_s});
    // The time types' short texts caption the columns; the designed ones stay for the rest.
    EXPECT_EQ(printed.of(u"L_Ueb1"_s), QStringList{u"Überst."_s});
    EXPECT_EQ(printed.of(u"L_Gesamt"_s), QStringList{u"Gesamt"_s});

    // The employee variant reads the same work table with its own title and number caption.
    PrintZeitSumPersMonat(work, u"Monat 3/2026"_s, false, {});
    EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"Personal-Zeiten"_s});
    EXPECT_EQ(printed.of(u"L_Nr"_s), QStringList{u"PersNr."_s});
}

// The two sum rows add up to 14.75 normal hours.
TEST_F(ZeitSumPrints, APrintFromThePreviewSumsOnceAndColumnsSwitchedOffKeepTheTotals) {
    sumRow(10, 10.25, 123.0);
    sumRow(11, 4.5, 54.0);
    // The preview's own print runs the report a second time.
    QStringList sums;
    // The output hook paginates the same report twice, each time with a fresh spy, as a print from
    // the preview would.
    SetReportOutput([&](report::Report& rep, bool, QWidget*) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto spy = docprint::spyOn(rep);
            report::paginate(rep);
            sums << spy->of(u"L_SummeNormal"_s);
        }
    });
    // The layout switches off the normal-hour, normal-cost and total-hour columns.
    const QString layout =
        writeLayoutOf(60001, u"TQRZeitSumOM"_s,
                      enable({u"ZS_StdNormal"_s, u"ZS_EkNormal"_s, u"ZS_StdGesamt"_s}, false));
    PrintZeitSumObjMonat(work, u"Monat 3/2026"_s, true, layout);
    // Both passes show 14,75: the sums start again on the second run and do not double to 29,50,
    // and the switched-off columns still count.
    EXPECT_EQ(sums, (QStringList{u"     14,75 Std"_s, u"     14,75 Std"_s}));
}

// A list names the firm it comes from: its heading when the company data
// hold one, else the firm's name in its place.
TEST_F(ZeitSumPrints, TheListHeadIsTheFirmsHeadingOrElseItsName) {
    // The heading cases are null, blank and a real text. The first two print the firm's name
    // instead.
    const struct {
        QVariant heading;
        QString printed;
    } cases[] = {{QVariant(), u"Hausmeisterdienst Sauber"_s},
                 {u"  "_s, u"Hausmeisterdienst Sauber"_s},
                 {u"Sauber GmbH · Listen"_s, u"Sauber GmbH · Listen"_s}};
    // Each case rewrites the first firm record before printing. A missing value reads as empty
    // after value(0), so the comparison fails instead of crashing.
    for (const auto& c : cases) {
        auto firma = open(u"Firmen.DB"_s);
        firma->first();
        firma->edit();
        firma->field(u"F_Name1"_s).setValue(u"Hausmeisterdienst Sauber"_s);
        firma->field(u"F_REListenKopf"_s).setValue(c.heading);
        firma->post();
        PrintZeitSumObjMonat(work, u"Monat 3/2026"_s, false, {});
        EXPECT_EQ(printed.of(u"F_REListenkopf"_s).value(0).trimmed(), c.printed)
            << c.heading.toString().toStdString();
    }
}

TEST_F(ZeitSumPrints, AnEmptyMonthListPrintsHeadersAndZeroSums) {
    // The work table has no rows.
    PrintZeitSumObjMonat(work, u"Monat 3/2026"_s, false, {});
    ASSERT_EQ(outputs, 1);
    EXPECT_EQ(printed.of(u"L_Summen"_s), QStringList{u"Gesamtsummen"_s});
    // A zero sum is padded to ten characters as well: six spaces followed by "0,00".
    EXPECT_EQ(printed.of(u"L_SummeGesamt"_s), QStringList{u"      0,00 Std"_s});
    EXPECT_EQ(printed.of(u"L_SummeGesamtW"_s), QStringList{money(0)});
    EXPECT_TRUE(printed.of(u"ZS_StdNormal"_s).isEmpty());
}

TEST_F(ZeitSumPrints, TheDetailListPrintsTheFilteredRecordsWithTheViewsSums) {
    // This sum row for object 10 supplies the sums printed under the detail lines.
    sumRow(10, 3.5, 42.0);
    // Four records are added. The filter keeps only the two of object 10 in March: the 9.0 hours
    // on object 11 and the 9.0 hours in April stay out.
    record(u"LumoDB"_s, 7, 10, QDate(2026, 3, 2), 1.5);
    record(u"LumoDB"_s, 7, 10, QDate(2026, 3, 3), 2.0, 2);
    record(u"LumoDB"_s, 7, 11, QDate(2026, 3, 3), 9.0);
    record(u"LumoDB"_s, 7, 10, QDate(2026, 4, 1), 9.0);
    const QString filter = u"Z_ObjNr=10 AND Z_Datum>=01.03.2026 AND Z_Datum<=31.03.2026"_s;
    PrintZeitSumObjDetail(work, u"Monat 3/2026"_s, filter, u"10"_s, u"HAUS A"_s, false, false, {});
    ASSERT_EQ(outputs, 1);
    EXPECT_EQ(printed.of(u"Z_Stunden"_s), (QStringList{u"1,50 Std"_s, u"2,00 Std"_s}));
    EXPECT_EQ(printed.of(u"K_Mitarbeiter"_s), (QStringList{u"BERG"_s, u"BERG"_s}));
    // Time type 1 is captioned "Normal"; type 2 shows the short text set in SetUp.
    EXPECT_EQ(printed.of(u"K_Stundenart"_s), (QStringList{u"Normal"_s, u"Überst."_s}));
    EXPECT_EQ(printed.of(u"ZS_StdNormal"_s), QStringList{u"3,50 Std"_s});
    EXPECT_EQ(printed.of(u"ZS_EkNormal"_s), QStringList{money(42.0)});
    EXPECT_EQ(printed.of(u"L_Monat"_s), QStringList{u"Monat 3/2026"_s});
    EXPECT_EQ(printed.of(u"L_Ende"_s), QStringList{u"Ende der Liste"_s});
    EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"Objekt-Arbeitszeiten"_s});

    // Switched on by a layout, the optional labels carry number and name.
    const QString layout = writeLayoutOf(61001, u"TQRZeitSumOD"_s,
                                         enable({u"L_ObjNr"_s, u"L_ObjBez"_s, u"L_Titel2"_s}));
    PrintZeitSumObjDetail(work, u"Monat 3/2026"_s, filter, u"10"_s, u"HAUS A"_s, false, false,
                          layout);
    EXPECT_EQ(printed.of(u"L_ObjNr"_s), QStringList{u"10"_s});
    EXPECT_EQ(printed.of(u"L_ObjBez"_s), QStringList{u"HAUS A"_s});
}

TEST_F(ZeitSumPrints, AnArchivedMonthReadsArchivedRecordsWithTheCurrentSumsRow) {
    // The sum row is keyed by 7, the employee number this list selects.
    sumRow(7, 4.0, 48.0);
    // The archive database gets 4 hours and the current one 8, so the printed hours show which
    // database was read.
    record(u"AblageDB"_s, 7, 10, QDate(2026, 3, 2), 4.0);
    record(u"LumoDB"_s, 7, 11, QDate(2026, 3, 5), 8.0);
    const QString filter = u"Z_PersNr=7 AND Z_Datum>=01.03.2026 AND Z_Datum<=31.03.2026"_s;
    // The archive flag is true, so only the archived record is listed, while the sums still come
    // from the work table.
    PrintZeitSumPersDetail(work, u"Monat 3/2026"_s, filter, u"7"_s, u"BERG"_s, true, false, {});
    ASSERT_EQ(outputs, 1);
    EXPECT_EQ(printed.of(u"Z_Stunden"_s), QStringList{u"4,00 Std"_s});
    EXPECT_EQ(printed.of(u"K_Objektbez"_s), QStringList{u"HAUS A"_s});
    EXPECT_EQ(printed.of(u"ZS_StdNormal"_s), QStringList{u"4,00 Std"_s});
    EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"PersonalArbeitszeiten"_s});

    // Without the archive flag, the current database's 8 hours are listed.
    PrintZeitSumPersDetail(work, u"Monat 3/2026"_s, filter, u"7"_s, u"BERG"_s, false, false, {});
    EXPECT_EQ(printed.of(u"Z_Stunden"_s), QStringList{u"8,00 Std"_s});
}

TEST_F(ZeitSumPrints, AnEmptyPeriodPrintsHeadersAndTheEndOfTheList) {
    // No time records exist, so the detail list has only its frame.
    const QString filter = u"Z_ObjNr=10 AND Z_Datum>=01.03.2026 AND Z_Datum<=31.03.2026"_s;
    PrintZeitSumObjDetail(work, u"Monat 3/2026"_s, filter, u"10"_s, u"HAUS A"_s, false, false, {});
    ASSERT_EQ(outputs, 1);
    EXPECT_EQ(printed.of(u"L_Stunden"_s), QStringList{u"Stunden"_s});
    EXPECT_EQ(printed.of(u"L_Ende"_s), QStringList{u"Ende der Liste"_s});
    EXPECT_TRUE(printed.of(u"Z_Stunden"_s).isEmpty());
}

// The shipped detail lists say whose hours they list, on every page, and
// every value of their lines stands under its caption; the cost type is
// named, not only numbered.
TEST_F(ZeitSumPrints, TheShippedDetailListsNameWhoseHoursTheyListAndCaptionEveryColumn) {
    // The longest name of the shipped cost types.
    addRow(u"Kostart.DB"_s,
           {{u"A_ID"_s, 501}, {u"A_Nr"_s, 501}, {u"A_Text"_s, u"Reparaturen und Wartung"_s}});
    // Enough records for a second page.
    for (int i = 0; i < 70; ++i)
        record(u"LumoDB"_s, 7, 10, QDate(2026, 3, 1 + i % 28), 1.5, 1, 501);
    // The same March date range is appended to each case's filter.
    const QString month = u" AND Z_Datum>=01.03.2026 AND Z_Datum<=31.03.2026"_s;
    const struct {
        // The form type only names the case in the failure trace.
        int formType;
        // The key the case's sum row is written under: object 10 or employee 7.
        int sumsOf;
        std::function<void()> print;
        QString title, who, number, name;
        QList<std::pair<QString, QString>> columns; // caption, a value of the first line
    } cases[] = {
        {61000,
         10,
         [&] {
             PrintZeitSumObjDetail(work, u"Monat 3/2026"_s, u"Z_ObjNr=10"_s + month, u"10"_s,
                                   u"HAUS A"_s, false, false, {});
         },
         u"Objekt-Arbeitszeiten"_s,
         u"Objekt:"_s,
         u"10"_s,
         u"HAUS A"_s,
         {{u"Datum"_s, u"01.03.2026"_s},
          {u"Pers-Nr."_s, u"7"_s},
          {u"Mitarbeiter"_s, u"BERG"_s},
          {u"Stunden"_s, u"1,50 Std"_s},
          {u"Stundenart"_s, u"Normal"_s},
          {u"K-Nr."_s, u"501"_s},
          {u"Kostenart"_s, u"Reparaturen und Wartung"_s},
          {u"Kommentar"_s, u"Treppe"_s}}},
        {63000,
         7,
         [&] {
             PrintZeitSumPersDetail(work, u"Monat 3/2026"_s, u"Z_PersNr=7"_s + month, u"7"_s,
                                    u"BERG"_s, false, false, {});
         },
         u"Personal-Arbeitszeiten"_s,
         u"Mitarbeiter:"_s,
         u"7"_s,
         u"BERG"_s,
         {{u"Datum"_s, u"01.03.2026"_s},
          {u"ObjNr."_s, u"10"_s},
          {u"Objektbezeichnung"_s, u"HAUS A"_s},
          {u"Stunden"_s, u"1,50 Std"_s},
          {u"Stundenart"_s, u"Normal"_s},
          {u"K-Nr."_s, u"501"_s},
          {u"Kostenart"_s, u"Reparaturen und Wartung"_s},
          {u"Kommentar"_s, u"Treppe"_s}}},
    };
    // Both cases write into the same work table, so the object's row is still present while the
    // employee case runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formType);
        // The sum row matches the records: 70 × 1.5 = 105 hours, and 105 × 12 = 1260 in costs.
        sumRow(c.sumsOf, 105.0, 1260.0);
        c.print();
        ASSERT_GE(paper.pages.size(), 2u);
        EXPECT_EQ(printed.of(u"L_Monat"_s), QStringList{u"Monat 3/2026"_s});
        const auto first = papertest::paperTexts(paper.pages[0]);
        for (const QString& text : {c.who, c.number, c.name})
            EXPECT_NE(papertest::findText(first, text), nullptr) << text.toStdString();
        // No two text boxes on the first page may cover each other by more than a pixel each way.
        EXPECT_EQ(papertest::overlaps(first), QStringList{});
        // A text wider than its box would show only in part.
        for (const papertest::PaperText& t : first)
            EXPECT_FALSE(t.cut) << t.text.toStdString();
        // Each caption must be found, and the value of the first line must stand below it,
        // overlapping it horizontally.
        for (const auto& [caption, value] : c.columns) {
            const papertest::PaperText* head = papertest::findText(first, caption);
            ASSERT_NE(head, nullptr) << caption.toStdString();
            EXPECT_TRUE(std::ranges::any_of(first,
                                            [&](const papertest::PaperText& t) {
                                                return t.text == value &&
                                                       papertest::standsUnder(*head, t);
                                            }))
                << value.toStdString() << " under " << caption.toStdString();
        }
        // A later page still says whose hours it lists.
        const auto second = papertest::paperTexts(paper.pages[1]);
        EXPECT_NE(papertest::findText(second, c.title), nullptr);
        // The second page's subtitle reads, for the object case, "Monat 3/2026 [ 10 HAUS A ]".
        EXPECT_NE(papertest::findText(second,
                                      u"Monat 3/2026 [ "_s + c.number + u" "_s + c.name + u" ]"_s),
                  nullptr);
        EXPECT_EQ(papertest::overlaps(second), QStringList{});
    }
}

} // namespace
