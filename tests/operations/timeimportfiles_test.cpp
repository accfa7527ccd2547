/*
 * Tests the reading of the time import files. ParseTimeImportLine splits a line into six fields
 * and a free text, and ParseZeiterfHeader reads the year and month at the head of Zeiterf.dat.
 * ImportZeiterfDat and ImportZewtagDat book each valid line as a time record with its cost entry
 * and monthly sums. A bad line asks the scripted presenter a question: No skips that line and the
 * closing info box lists it, Yes cancels the run. With deletion asked for, the period's records of
 * every employee go first, and a cancel, a refused header, a missing file or a failing post leaves
 * the database unchanged.
 */
#include "operations/timeimportfiles.h"
#include "platform/table/database.h"
#include "timeimportfixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace operationstest {
namespace {

// The question about a bad line: the message, the line by its number in the
// file and its text, and whether to stop.
QString badLine(const QString& message, int lineNr, const QString& line) {
    return message + u"\rZeile %1: %2\rVerarbeitung abbrechen?"_s.arg(lineNr).arg(line);
}

// One row of the parse table. Each field holds the value expected for the given line, where -1
// marks a field the line did not reach.
struct ParseCase {
    const char* line;
    int day, persNr, objNr, art;
    double hours, amount; // NaN: no number
    const char16_t* text;
};

class ParseLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLine, GivesSixFieldsAndTheRestAsText) {
    const ParseCase& c = GetParam();
    const TimeImportLine f = ParseTimeImportLine(QString::fromUtf8(c.line));
    EXPECT_EQ(f.day, c.day);
    EXPECT_EQ(f.persNr, c.persNr);
    EXPECT_EQ(f.objNr, c.objNr);
    EXPECT_EQ(f.art, c.art);
    // NaN never compares equal, not even to itself, so an expected NaN is checked with isnan
    // instead of EXPECT_DOUBLE_EQ.
    if (std::isnan(c.hours))
        EXPECT_TRUE(std::isnan(f.hours));
    else
        EXPECT_DOUBLE_EQ(f.hours, c.hours);
    if (std::isnan(c.amount))
        EXPECT_TRUE(std::isnan(f.amount));
    else
        EXPECT_DOUBLE_EQ(f.amount, c.amount);
    EXPECT_EQ(f.text, QString::fromUtf16(c.text));
}

const double kNaN = std::nan("");

// Each field ends at its ";". Decimals may use a comma or a point, and "1 000" reads 1000. From
// the first field that lacks its ";" on, every field reads -1 and the rest of the line becomes the
// text, as with "7". Text after the sixth ";" keeps its own semicolons.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLine,
    ::testing::Values(
        ParseCase{"14;12;103;1;2,5;31,25;Treppenhaus", 14, 12, 103, 1, 2.5, 31.25, u"Treppenhaus"},
        ParseCase{"14;12;103;1;2.5;31.25;Treppenhaus", 14, 12, 103, 1, 2.5, 31.25, u"Treppenhaus"},
        ParseCase{"5;12;0;1;4;0;", 5, 12, 0, 1, 4, 0, u""},
        // No ";" after the amount: it reads -1.
        ParseCase{"3;12;0;1;2,5;31,25", 3, 12, 0, 1, 2.5, -1, u"31,25"},
        ParseCase{"1;12;0;1;1;10;Flur;Keller", 1, 12, 0, 1, 1, 10, u"Flur;Keller"},
        ParseCase{"1;12;0;1;zwei;1 000;", 1, 12, 0, 1, kNaN, 1000, u""},
        ParseCase{"1;12;0;1;1,5,0;x;", 1, 12, 0, 1, kNaN, kNaN, u""},
        // Empty number fields stay 0; a day that is no number reads 0.
        ParseCase{"x;12;0;1;;;", 0, 12, 0, 1, 0, 0, u""},
        ParseCase{"7", -1, -1, -1, -1, -1, -1, u"7"}));

// Year and month may be split by "/" or "-", and the month may have one or two digits. A month
// outside 1 to 12, a header that is not numeric or is empty, and the year "0023" are refused,
// while 9999 is accepted.
TEST(ZeiterfHeader, TakesFourDigitYearsAndMonthsOneToTwelve) {
    const struct {
        const char* header;
        int year, month; // 0: refused
    } cases[] = {{"2024/02", 2024, 2}, {"2024-3", 2024, 3},   {"2023/13", 0, 0},
                 {"0023/05", 0, 0},    {"2024/00", 0, 0},     {"abcd/05", 0, 0},
                 {"", 0, 0},           {"9999/12", 9999, 12}, {"2024/-1", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const auto period = ParseZeiterfHeader(QString::fromUtf8(c.header));
        EXPECT_EQ(period.has_value(), c.year != 0);
        if (period) {
            EXPECT_EQ(*period, std::pair(c.year, c.month));
        }
    }
}

// Employee 7 books normal time to cost type 500; employee 8's record names
// for overtime the cost type 999, which does not exist.
class ImportFiles : public TimeImports {
protected:
    void SetUp() override {
        TimeImports::SetUp();
        // An art 1 line of employee 7 takes cost type 500 from P_Kostart1. Employee 8's art 2 line
        // looks up 999, which is why it is refused below.
        setField(u"Personal.DB"_s, u"P_Nr"_s, 7, u"P_Kostart1"_s, 500);
        setField(u"Personal.DB"_s, u"P_Nr"_s, 8, u"P_Kostart2"_s, 999);
    }
    void writeZeiterf(const QStringList& lines) { writeFile(ImExDir + u"Zeiterf.dat"_s, lines); }
    void writeZewtag(const QStringList& lines) { writeFile(ImExDir + u"Zewtag.dat"_s, lines); }
    QStringList questions() const { return presenter.texts(Kind::Question); }
    QStringList infos() const { return presenter.texts(Kind::Info); }
    QStringList errors() const { return presenter.texts(Kind::Error); }

    const QDate kMarch14 = QDate(2024, 3, 14);
};

TEST_F(ImportFiles, ALineBecomesARecordWithRateCostTypeCostEntryAndSums) {
    writeZeiterf({u"2024/03"_s, u"14;7;10;1;2,5;31,25;Treppenhaus"_s, u"  5;7;0;1;4;0;  "_s, u""_s,
                  u"6;7;0;1;0;10;nichts"_s});
    EXPECT_EQ(ImportZeiterfDat(false), TimeImportResult::Finished);
    // The first line has hours 2.5 and amount 31.25, which gives the rate 31.25 / 2.5 = 12.5 and
    // cost type 500. The second line is trimmed of its spaces and books 4 hours at rate 0. The
    // empty line is passed over without a question.
    EXPECT_EQ(recordsOf(7, kMarch14), QStringList{u"2.5 1 10 Treppenhaus 12.5 500"_s});
    EXPECT_EQ(recordsOf(7, QDate(2024, 3, 5)), QStringList{u"4 1 0  0 500"_s});
    // A line of 0 hours writes nothing.
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 2);
    // Each record brings exactly one cost entry.
    EXPECT_EQ(count(u"Kosten.DB"_s), 2);
    // The monthly normal hours add both records, 2.5 + 4 = 6.5. The costs are only the 31.25 of
    // the first, since the second's amount is 0.
    EXPECT_DOUBLE_EQ(sum(7, kMarch14, "ZS_StdNormal"), 6.5);
    EXPECT_DOUBLE_EQ(sum(7, kMarch14, "ZS_EkNormal"), 31.25);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch14), 31.25);
    EXPECT_EQ(infos(), QStringList{TimeFileImport::kFinished});
    EXPECT_TRUE(questions().isEmpty());
    // No transaction of the run is still open once it returns.
    EXPECT_EQ(watch.insideTransaction, 0);
}

TEST_F(ImportFiles, TwoIdenticalLinesGiveTwoRecordsAndTheTextKeepsItsSemicolons) {
    writeZeiterf({u"2024/03"_s, u"14;7;0;1;1;10;Flur;Keller"_s, u"14;7;0;1;1;10;Flur;Keller"_s});
    ImportZeiterfDat(false);
    // Identical lines are not merged: each books a record of its own.
    EXPECT_EQ(recordsOf(7, kMarch14), QStringList(2, u"1 1 0 Flur;Keller 10 500"_s));
}

TEST_F(ImportFiles, EachBadLineAsksItsQuestionAndNoSkipsOnlyThatLine) {
    const struct {
        const char16_t* line;
        const char16_t* message;
    } cases[] = {
        {u"3;7;0;1;2,5;31,25", u"Ungültiges Datenformat (Betrag)"},
        {u"0;7;0;1;1;1;", u"Ungültiges Datenformat (Tag)"},
        {u"32;7;0;1;1;1;", u"Ungültiges Datenformat (Tag)"},
        {u"3;99;0;1;1;1;", u"Ungültige Personalnummer: 99"},
        {u"3;7;55;1;1;1;", u"Ungültiges Objekt: 55"},
        {u"3;7;0;9;1;1;", u"Ungültige Zeitart: 9"},
        {u"3;7;0", u"Ungültiges Objekt: -1"},
        {u"3;7;0;1;-1;1;", u"Ungültiges Datenformat (Stunden)"},
        {u"3;7;0;1;zwei;1;", u"Ungültiges Datenformat (Stunden)"},
        {u"3;7;0;1;2;x;", u"Ungültiges Datenformat (Betrag)"},
        {u"3;8;0;2;2;20;", u"Kostenart: Sie müssen eine gültige Nummer eingeben"},
    };
    // Each case runs on a fresh file with deletion asked for, so only the good last line's record
    // stays and the count is 1 every time.
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE(line.toStdString());
        presenter.boxes.clear();
        // The bad line is the file's third, after an empty one.
        writeZeiterf({u"2024/03"_s, u""_s, u"  "_s + line, u"4;7;0;1;1;10;"_s});
        // The scripted No lets the run go on past the bad line.
        presenter.answers = {false};
        EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Finished);
        // The question quotes the line without its leading spaces, but numbers it from the header
        // on, the empty line included. "3;7;0" reports the object, the first field lacking its
        // ";", so the object is checked before the fields after it.
        EXPECT_EQ(questions(), QStringList{badLine(QString::fromUtf16(c.message), 3, line)});
        EXPECT_EQ(count(u"Zeiterf.DB"_s), 1);
        EXPECT_EQ(infos(), QStringList{TimeFileImport::kFinished +
                                       u"\r1 fehlerhafte Zeile wurde übersprungen (Zeile 3)."_s});
    }
}

// The closing box counts every bad line passed over, each once, also when
// the weekly pattern asked about it for several days.
TEST_F(ImportFiles, TheClosingBoxCountsTheLinesPassedOver) {
    writeZeiterf({u"2024/03"_s, u"0;7;0;1;1;1;"_s, u"4;7;0;1;1;10;"_s, u"3;99;0;1;1;1;"_s,
                  u"3;7;0;9;1;1;"_s});
    presenter.answers = {false, false, false};
    EXPECT_EQ(ImportZeiterfDat(false), TimeImportResult::Finished);
    EXPECT_EQ(infos(),
              QStringList{TimeFileImport::kFinished +
                          u"\r3 fehlerhafte Zeilen wurden übersprungen (Zeilen 2, 4, 5)."_s});
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 1);

    presenter.boxes.clear();
    writeZewtag({u"1;7;0;1;1;10;"_s, u"8;7;0;1;1;10;"_s});
    EXPECT_EQ(ImportZewtagDat(false, QDate(2024, 3, 4), QDate(2024, 3, 6)),
              TimeImportResult::Finished);
    // Weekday 8 is asked about once for each of the three days from 4 to 6 March.
    EXPECT_EQ(questions(),
              QStringList(3, badLine(u"Ungültiger Wochentag: 8"_s, 2, u"8;7;0;1;1;10;"_s)));
    EXPECT_EQ(infos(), QStringList{TimeFileImport::kFinished +
                                   u"\r1 fehlerhafte Zeile wurde übersprungen (Zeile 2)."_s});
    // One record from the first run plus Monday 4 March, since this run does not delete.
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 2);
}

// 2023 has no 29 February, so day 29 of that month is refused like day 0 or 32. The leap year 2024
// books it.
TEST_F(ImportFiles, DayTwentyNineCountsOnlyInALeapYearsFebruary) {
    writeZeiterf({u"2023/02"_s, u"29;7;0;1;1;10;"_s});
    ImportZeiterfDat(false);
    EXPECT_EQ(questions(),
              QStringList{badLine(u"Ungültiges Datenformat (Tag)"_s, 2, u"29;7;0;1;1;10;"_s)});
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 0);
    presenter.boxes.clear();
    writeZeiterf({u"2024/02"_s, u"29;7;0;1;1;10;"_s});
    ImportZeiterfDat(false);
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(recordsOf(7, QDate(2024, 2, 29)).size(), 1);
}

TEST_F(ImportFiles, DeletingEmptiesTheMonthOfEveryEmployeeAndRebuildsTheirSums) {
    post(7, QDate(2024, 3, 2), 3, 10.0);
    post(8, QDate(2024, 3, 31), 2, 10.0);
    post(8, QDate(2024, 4, 1), 1, 10.0);
    writeZeiterf({u"2024/03"_s, u"14;7;0;1;1;12;"_s});
    ImportZeiterfDat(true);
    // The deletion removes both employees' March records and keeps employee 8's April one. The
    // file adds one record, so two records and two cost entries remain.
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 2);
    EXPECT_EQ(count(u"Kosten.DB"_s), 2);
    EXPECT_DOUBLE_EQ(sum(7, kMarch14, "ZS_StdGesamt"), 1);
    EXPECT_DOUBLE_EQ(sum(7, kMarch14, "ZS_EkGesamt"), 12);
    // Employee 8 has no line: his March is rebuilt all the same, April stays.
    EXPECT_DOUBLE_EQ(sum(8, kMarch14, "ZS_StdGesamt"), 0);
    EXPECT_DOUBLE_EQ(sum(8, QDate(2024, 4, 1), "ZS_StdGesamt"), 1);
    // March costs are now only the new line's amount, 12.
    EXPECT_DOUBLE_EQ(monthCosts(kMarch14), 12);
    EXPECT_EQ(watch.insideTransaction, 0);
}

TEST_F(ImportFiles, ARefusedHeaderOrAMissingFileChangesNothing) {
    post(7, QDate(2024, 3, 2), 3, 10.0);
    const QStringList before = snapshot();
    const struct {
        QStringList file; // empty: no file
        QString error;
    } cases[] = {
        {{u"2023/13"_s, u"1;7;0;1;1;1;"_s}, u"Fehlerhafte Zeitangabe (Jahr/Monat): [2023/13]"_s},
        {{u"0023/05"_s}, u"Fehlerhafte Zeitangabe (Jahr/Monat): [0023/05]"_s},
        {{},
         u"Die Arbeitszeit-Importdatei "_s + ImExDir +
             u"Zeiterf.dat wurde nicht gefunden\r\rLegen Sie die Datei \"Zeiterf.dat\" in den "
             u"Import-/Exportordner des Mandanten:\r"_s +
             QDir::cleanPath(ImExDir)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        presenter.boxes.clear();
        // The file is removed first, so the missing-file case finds nothing left over from the
        // case before.
        QFile::remove(ImExDir + u"Zeiterf.dat"_s);
        if (!c.file.isEmpty())
            writeZeiterf(c.file);
        EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Failed);
        EXPECT_EQ(errors(), QStringList{c.error});
        EXPECT_TRUE(infos().isEmpty());
        // Deletion was asked for, yet a refused header or a missing file stops the run before
        // anything is deleted.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ImportFiles, AnEmptyFileIsFinishedWithoutDeleting) {
    post(7, QDate(2024, 3, 2), 3, 10.0);
    writeZeiterf({});
    EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Finished);
    EXPECT_EQ(infos(), QStringList{TimeFileImport::kFinished});
    // The record posted before survives, although deletion was asked for.
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 1);
}

TEST_F(ImportFiles, TheFileIsFoundUnderAnyCaseAndReadAsWindows1252) {
    // The name is in capitals and the text has umlauts; the file is still found and the text reads
    // back as written.
    writeFile(ImExDir + u"ZEITERF.DAT"_s, {u"2024/03"_s, u"14;7;0;1;1;10;Büro Größe"_s});
    EXPECT_EQ(ImportZeiterfDat(false), TimeImportResult::Finished);
    EXPECT_EQ(recordsOf(7, kMarch14), QStringList{u"1 1 0 Büro Größe 10 500"_s});
}

// A file saved as UTF-8 gives the same text as one in Windows-1252.
TEST_F(ImportFiles, AUtf8FileGivesTheSameTextAsAWindows1252One) {
    const QString text = u"14;7;0;1;1;10;Büro Größe"_s;
    // One pass writes the UTF-8 byte order mark and one does not; the lines end in \r\n.
    for (const QByteArray& mark : {QByteArray("\xEF\xBB\xBF"), QByteArray()}) {
        SCOPED_TRACE(mark.isEmpty() ? "without mark" : "with mark");
        QFile file(ImExDir + u"Zeiterf.dat"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mark + "2024/03\r\n" + text.toUtf8() + "\r\n");
        file.close();
        // Deletion is asked for in both passes, so the second pass replaces the first's record and
        // recordsOf finds exactly one.
        EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Finished);
        EXPECT_EQ(recordsOf(7, kMarch14), QStringList{u"1 1 0 Büro Größe 10 500"_s});
    }
}

// Whatever stops a run, the deletion and every record before it go back.
TEST_F(ImportFiles, ACancelAYesOrAnErrorLeavesEverythingAsItWas) {
    post(7, QDate(2024, 3, 2), 3, 10.0, 1, 10);
    post(8, QDate(2024, 3, 3), 2, 10.0);
    QStringList lines{u"2024/03"_s};
    // A thousand lines for employee 7, with days cycling 1 to 28 (i % 28 + 1). Only line i = 700
    // has 3,75 hours, and the trigger below singles it out.
    for (int i = 0; i < 1000; ++i)
        lines << u"%1;7;10;1;%2;20;Zeile %3"_s.arg(i % 28 + 1)
                     .arg(i == 700 ? u"3,75"_s : u"2"_s)
                     .arg(i);
    writeZeiterf(lines);
    const QStringList before = snapshot();

    // The cancel button at line 500.
    int started = 0;
    // The first callback receives the line count. The second is given the number done and answers
    // false from 500 on, which cancels.
    TimeImportProgress progress{
        [&](int total) { started = total; }, [](int done) { return done < 500; }, {}};
    EXPECT_EQ(ImportZeiterfDat(true, progress), TimeImportResult::Cancelled);
    EXPECT_EQ(started, 1000);
    // Both the deletion and the records booked before the cancel are undone.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(infos(), QStringList{TimeFileImport::kCancelled});

    // "Ja" to a bad line.
    presenter.boxes.clear();
    // Index 300 puts a line with no ";" after its amount among the good ones. The scripted Yes
    // answers its question and cancels.
    lines.insert(300, u"3;7;0;1;2,5;31,25"_s);
    writeZeiterf(lines);
    presenter.answers = {true};
    EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Cancelled);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(infos(), QStringList{TimeFileImport::kCancelled});

    // A post that fails at line 700.
    presenter.boxes.clear();
    lines.removeAt(300);
    writeZeiterf(lines);
    // The trigger aborts the insert of the 3.75-hour record, so the post of line i = 700 fails.
    table::aliases::database(datatest::kDb)
        ->execSql(u"CREATE TRIGGER test_fail BEFORE INSERT ON Zeiterf WHEN NEW.Z_Stunden = 3.75 "
                  "BEGIN SELECT RAISE(ABORT, 'Testfehler'); END"_s);
    EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Failed);
    stopFailing();
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().contains(u"Testfehler"_s));
    // A failure shows its error box and, like a cancel, the cancelled info.
    EXPECT_EQ(infos(), QStringList{TimeFileImport::kCancelled});
    EXPECT_EQ(watch.insideTransaction, 0);

    // The same file imports whole once nothing stops it.
    presenter.boxes.clear();
    EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Finished);
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 1000);
    // 999 lines of 2 hours plus the one of 3.75 give 1998 + 3.75 = 2001.75. The 3 hours posted
    // before were deleted.
    EXPECT_DOUBLE_EQ(sum(7, kMarch14, "ZS_StdGesamt"), 2001.75);
    EXPECT_DOUBLE_EQ(sum(8, kMarch14, "ZS_StdGesamt"), 0);
}

TEST_F(ImportFiles, ThePatternBooksEveryMatchingDayOfThePeriod) {
    // In March 2024, weekday 1 matches the Mondays 4, 11, 18 and 25, and weekday 6 the Saturdays
    // 2, 9, 16, 23 and 30: 9 records in all. The blank line is passed over.
    writeZewtag({u"1;7;10;1;2;24;Montag"_s, u"  "_s, u"6;7;0;2;1;15;Samstag"_s});
    EXPECT_EQ(ImportZewtagDat(false, QDate(2024, 3, 1), QDate(2024, 3, 31)),
              TimeImportResult::Finished);
    for (const int day : {4, 11, 18, 25})
        EXPECT_EQ(recordsOf(7, QDate(2024, 3, day)), QStringList{u"2 1 10 Montag 12 500"_s});
    for (const int day : {2, 9, 16, 23, 30})
        EXPECT_EQ(recordsOf(7, QDate(2024, 3, day)).size(), 1);
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 9);
    // Four Mondays of 2 normal hours make 8. The five Saturdays are art 2 and put 1 hour each, 5
    // in all, into ZS_StdUeb1.
    EXPECT_DOUBLE_EQ(sum(7, kMarch14, "ZS_StdNormal"), 8);
    EXPECT_DOUBLE_EQ(sum(7, kMarch14, "ZS_StdUeb1"), 5);
}

TEST_F(ImportFiles, AWeekdayOutsideOneToSevenAsksForEveryDayUntilYes) {
    writeZewtag({u"8;7;0;1;1;10;"_s, u"1;7;0;1;1;10;"_s});
    EXPECT_EQ(ImportZewtagDat(false, QDate(2024, 3, 1), QDate(2024, 3, 31)),
              TimeImportResult::Finished);
    // The bad line is asked about for each of the 31 days of March, and the Monday line still
    // books its four records.
    EXPECT_EQ(questions(),
              QStringList(31, badLine(u"Ungültiger Wochentag: 8"_s, 1, u"8;7;0;1;1;10;"_s)));
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 4);

    presenter.boxes.clear();
    // The third question's Yes cancels. The deletion asked for is undone, so the four records
    // stay.
    presenter.answers = {false, false, true};
    EXPECT_EQ(ImportZewtagDat(true, QDate(2024, 3, 1), QDate(2024, 3, 31)),
              TimeImportResult::Cancelled);
    EXPECT_EQ(questions().size(), 3);
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 4);
    EXPECT_EQ(infos(), QStringList{TimeFileImport::kCancelled});
}

// The deletion question keeps its words and says whose records of which
// month, or of which days, go.
TEST(ImportDeletionQuestion, NamesTheMonthOrThePeriodAndEveryEmployee) {
    const QString lead = u"Möchten Sie vorhandene Datensätze löschen?\rBei Ja werden alle "
                         u"Zeitsätze aller Mitarbeiter "_s;
    const QString tail =
        u" gelöscht, auch die von Mitarbeitern, die in der Importdatei nicht vorkommen."_s;
    const struct {
        QDate from, to;
        QString period;
    } cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 31), u"für März 2024"_s},
        {QDate(2024, 2, 1), QDate(2024, 2, 29), u"für Februar 2024"_s},
        {QDate(2024, 2, 1), QDate(2024, 2, 28), u"vom 01.02.2024 bis 28.02.2024"_s},
        {QDate(2024, 3, 2), QDate(2024, 4, 30), u"vom 02.03.2024 bis 30.04.2024"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteExistingQuestion(c.from, c.to), lead + c.period + tail);
}

TEST_F(ImportFiles, AMissingPatternFileDeletesNothing) {
    post(7, QDate(2024, 3, 2), 3, 10.0);
    // The file is looked for before anything is deleted, so the posted record stays.
    EXPECT_EQ(ImportZewtagDat(true, QDate(2024, 3, 1), QDate(2024, 3, 31)),
              TimeImportResult::Failed);
    EXPECT_EQ(errors(),
              QStringList{u"Die Arbeitszeit-Importdatei "_s + ImExDir +
                          u"Zewtag.dat wurde nicht gefunden\r\rLegen Sie die Datei "
                          u"\"Zewtag.dat\" in den Import-/Exportordner des Mandanten:\r"_s +
                          QDir::cleanPath(ImExDir)});
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 1);
}

TEST_F(ImportFiles, WithoutTheCreateRightNothingStarts) {
    post(7, QDate(2024, 3, 2), 3, 10.0);
    writeZeiterf({u"2024/03"_s, u"14;7;0;1;1;10;"_s});
    // Without the right the run fails before it asks anything or deletes.
    createAllowed = false;
    EXPECT_EQ(ImportZeiterfDat(true), TimeImportResult::Failed);
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 1);
    EXPECT_TRUE(questions().isEmpty());
}

} // namespace
} // namespace operationstest
