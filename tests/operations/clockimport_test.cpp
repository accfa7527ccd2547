/*
 * Tests the clock import: parsing rate bands and splitting a clocked span over them, mapping
 * tariffs to time types, day classes, reading the holiday file, file naming and the reasons a
 * clock line is skipped. The `Clock` fixture writes a full set of clock files into one directory.
 * It then runs `ClockImport` for one month, with the protocol lines gathered in `log`. The fixture
 * tests check the booked records, month sums, protocol, messages and open transactions after a
 * full run, a reimport, skipped lines, missing files, a cancel and a failing insert. The last
 * tests load and save the tariff map and read month names from the program's file.
 */
#include "operations/clockholidays.h"
#include "operations/clockimport.h"
#include "platform/table/database.h"
#include "tariffmapscope.h"
#include "timeimportfixture.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace operationstest {
namespace {

// Bands from 06:00 (tariff 0) and 08:00 (tariff 1) on working days and the
// whole day as tariff 4 on a holiday that is a Sunday.
QList<TariffBand> bands() {
    // The first line gives class 0 two bands and the second gives class 4 one; "short" adds none,
    // so three bands result. A band ends where the next band of its class starts, else at 24:00.
    return ParseRateBands({u"00;06:00 00,08:00 01"_s, u"04;00:00 04"_s, u"short"_s});
}

// Each case gives the day class, the start and the length in minutes, and expects the pieces in
// order as time type and minutes. Bookings carry the object number passed in, here 10.
TEST(ClockBands, SplitARecordOverTheBandsOfItsDayClass) {
    TariffMapScope map;
    const struct {
        const char* name;
        int dayClass, start, duration;
        std::vector<std::pair<int, int>> pieces; // time type, minutes
    } cases[] = {
        {"AcrossTheBandChange", 0, 7 * 60, 120, {{1, 60}, {2, 60}}},
        {"EndingAtABandStartStaysInTheEarlierBand", 0, 6 * 60, 120, {{1, 120}}},
        {"StartingBeforeTheFirstBand", 0, 5 * 60, 240, {{1, 60}, {1, 120}, {2, 60}}},
        {"WithinOneBand", 0, 8 * 60 + 30, 60, {{2, 60}}},
        {"BeforeEveryBand", 0, 4 * 60, 60, {{1, 60}}},
        {"AClassWithoutBands", 1, 7 * 60, 120, {{1, 120}}},
        {"TariffFourIsIdleTime", 4, 10 * 60, 90, {{7, 90}}},
        {"PastMidnight", 0, 23 * 60, 120, {{2, 120}}},
        {"NoMinutes", 0, 7 * 60, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> pieces;
        for (const ClockBooking& b :
             SplitClockRecord(bands(), c.dayClass, c.start, c.duration, 10)) {
            EXPECT_EQ(b.objNr, 10);
            pieces.emplace_back(b.timeType, b.minutes);
        }
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(ClockBands, TariffsBookTheMapsTimeTypeElseTheirOwn) {
    TariffMapScope map;
    EXPECT_EQ(bands().size(), 3);
    // 05:59 lies before every band of class 0, giving -1. 08:00 is the start of band 1 and so
    // belongs to it.
    EXPECT_EQ(FindTariffBand(bands(), 0, 5 * 60 + 59), -1);
    EXPECT_EQ(FindTariffBand(bands(), 0, 8 * 60), 1);
    EXPECT_EQ(bands()[0].end, 8 * 60);
    EXPECT_EQ(bands()[1].end, 24 * 60);
    // With an empty map, tariffs 0 to 3 book types 1 to 4, tariff 4 books 7, and 5 and 6 book 1.
    const int unmapped[] = {1, 2, 3, 4, 7, 1, 1};
    for (int tariff = 0; tariff <= 6; ++tariff)
        EXPECT_EQ(TariffToTimeType(tariff), unmapped[tariff]) << tariff;
    // Two entries for tariff 2: the result 6 shows the first match wins.
    TariffMap() = {{2, u"Nacht"_s, 6}, {2, u"Doppelt"_s, 8}};
    EXPECT_EQ(TariffToTimeType(2), 6);
}

TEST(ClockBands, DayClassesAndTheMonthArrows) {
    const QDate monday(2004, 9, 6);
    // Without a holiday a weekday is class 0, Saturday 1 and Sunday 2. With a holiday a weekday or
    // Saturday is class 3 and a Sunday class 4.
    EXPECT_EQ(DayClassOf(monday, false), 0);
    EXPECT_EQ(DayClassOf(monday.addDays(5), false), 1);
    EXPECT_EQ(DayClassOf(monday.addDays(6), false), 2);
    EXPECT_EQ(DayClassOf(monday.addDays(2), true), 3);
    EXPECT_EQ(DayClassOf(monday.addDays(5), true), 3);
    EXPECT_EQ(DayClassOf(monday.addDays(6), true), 4);
    ClockMonth month{2004, 1};
    // Stepping back from month 1 wraps to month 12 of the year before, and stepping forward wraps
    // back.
    month.step(-1);
    EXPECT_EQ(std::pair(month.year, month.month), std::pair(2003, 12));
    month.step(1);
    EXPECT_EQ(std::pair(month.year, month.month), std::pair(2004, 1));
}

TEST(ClockHolidayFile, ReadsBothFormsAndNamesEveryEntryItCannotRead) {
    const auto entry = [](const char* text, const char* line) {
        return u"Feiertag.txt: Eintrag \"%1\" ist kein Datum (MMTT oder MM.TT) und wird nicht "
               u"als Feiertag gebucht. Zeile: %2"_s.arg(QString::fromUtf8(text),
                                                        QString::fromUtf8(line));
    };
    const QDate xmas(2026, 12, 25), boxing(2026, 12, 26), newYear(2026, 1, 1);
    // "12 25" has one character between month and day; "1226 1227" lacks a comma.
    const QString bad = u"2026 12 25,12.32,1x26,0230,1226 1227,1226,0000,0501,"_s;
    struct Case {
        QStringList lines;
        QList<QDate> days;
        QStringList problems;
    };
    // A line is the year, one separator and comma-separated entries in MMTT or MM.TT form, trimmed
    // of blanks. Only the first line of the requested year is read: in the fifth case the second
    // 2026 line adds nothing. Without any line for the year, one problem says so.
    const Case cases[] = {
        {{u"2026 1225,1226,0000,"_s}, {xmas, boxing}, {}},
        {{u"2026 12.25,12.26,00.00,"_s}, {xmas, boxing}, {}},
        // Either end mark ends the list; what follows it is not read.
        {{u"2026;0101, 12/25 ,00.00,1226"_s}, {newYear, xmas}, {}},
        {{u"2026 0101,0000,1226,"_s}, {newYear}, {}},
        {{u"2025 0101,"_s, u"2026 1225"_s, u"2026 1226"_s}, {xmas}, {}},
        {{bad},
         {xmas, boxing},
         {entry("12.32", bad.toUtf8()), entry("1x26", bad.toUtf8()), entry("0230", bad.toUtf8()),
          entry("1226 1227", bad.toUtf8())}},
        {{u"2025 1225,"_s}, {}, {u"Feiertag.txt: Für 2026 sind keine Feiertage eingetragen."_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u" | ").toStdString());
        const ClockHolidays read = ReadClockHolidays(c.lines, 2026);
        EXPECT_EQ(read.days, c.days);
        EXPECT_EQ(read.problems, c.problems);
    }
}

TEST(ClockFiles, AreNamedWithTheBlankPaddedClockNumber) {
    // The clock number is right-aligned in four characters with blanks. Then come the two-digit
    // year and month and the month's short name. Absence files use the same padding.
    EXPECT_EQ(ClockRecordFileName(17, 2004, 9), u"Export/  17_0409_Sep.txt"_s);
    EXPECT_EQ(ClockRecordFileName(1017, 2010, 3), u"Export/1017_1003_Mrz.txt"_s);
    EXPECT_EQ(ClockAbsenceFileName(17), u"Url_krnk/  17_UK.txt"_s);
    // Months outside 1 to 12 get "xxx".
    EXPECT_EQ(ClockMonthName(0), u"xxx"_s);
    EXPECT_EQ(ClockMonthName(13), u"xxx"_s);
}

TEST(ClockFiles, ALineThatBooksNothingIsSkippedWithItsReason) {
    const struct {
        const char* line;
        const char* reason; // empty: the line books
    } cases[] = {
        {"01 07:00,a,b,c,K,(10) Haus A,02:00", ""},
        {"02 00:00,a,b,c,K,,00:01", ""},
        {"03  7:30,a,b,c,K,,10:15", ""},
        {"16,xx:yy,K,a,b,(10),00:00", "keine gültige Uhrzeit oder Dauer"},
        {"16 07:00,a,b,c,K,(10),xx:yy", "keine gültige Uhrzeit oder Dauer"},
        {"16 07:00,a,b,c,K,(10)", "keine gültige Uhrzeit oder Dauer"},
        {"16 24:00,a,b,c,K,(10),01:00", "keine gültige Uhrzeit oder Dauer"},
        {"16 07:60,a,b,c,K,(10),01:00", "keine gültige Uhrzeit oder Dauer"},
        {"16 07:00,a,b,c,K,(10),-1:00", "keine gültige Uhrzeit oder Dauer"},
        {"16 07:00,a,b,c,K,(10),00:00", "Dauer 00:00"},
        {"31 07:00,a,b,c,K,(10),01:00", "kein Tag des Monats"},
        {"xx 07:00,a,b,c,K,(10),01:00", "kein Tag des Monats"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ClockLineSkipReason(QString::fromUtf8(c.line), 30), QString::fromUtf8(c.reason));
    }
}

// Employee 7 (clock 17) with a month of clock records, employee 8 (clock 18)
// without an absence table and employee 9 (clock 19) without records.
class Clock : public TimeImports {
protected:
    void SetUp() override {
        TimeImports::SetUp();
        // Type-1 bookings of employee 7 take this 500 through `P_Kostart1`. That is why 500
        // appears only on their records below.
        setField(u"Personal.DB"_s, u"P_Nr"_s, 7, u"P_Kostart1"_s, 500);
        addEmployee(9, u"Lenz", 11.0, 8.0, 40.0);
        dir = path(u"Chipdrive/"_s);
        QStringList persons;
        // Each person line needs at least 21 fields: field 2 is the clock number and field 20 the
        // personnel number. The last line is too short to carry them.
        for (const auto& [clockNr, persNr] : {std::pair(17, 7), {18, 8}, {19, 9}, {20, 99}}) {
            QStringList fields(22, u"x"_s);
            fields[2] = QString::number(clockNr);
            fields[20] = QString::number(persNr);
            persons << fields.join(u',');
        }
        persons << u"1,2,21,4"_s; // too short
        write(u"PERSONEN.TXT"_s, persons);
        // The same bands as `bands()`.
        write(u"RateStd.txt"_s, {u"00;06:00 00,08:00 01"_s, u"04;00:00 04"_s});
        // 5 September 2004 is a Sunday, the 8th a Wednesday.
        write(u"Feiertag.txt"_s, {u"2003;09.01,"_s, u"2004;09.05,09.08,12.25,00.00,09.09,"_s});
        write(
            u"Url_krnk/  17_UK.txt"_s,
            {u"2004;08;k,k,k"_s, u"2004;09;a,K,krank,a,a,a,a,a,a,a,a,a,u"_s, u"2004;09;k,k,k,k"_s});
        // Clock 19 has absences but no record file, which the protocol reports as having no export
        // data.
        write(u"Url_krnk/  19_UK.txt"_s, {u"2004;09;a"_s});
        // Monday to Friday 8:00, Saturday 4:00, Sunday none.
        write(u"Tagzeit.txt"_s, {u"  17"_s + QString(u",x"_s).repeated(28) +
                                 u",08:00;08:00;08:00;08:00;08:00;04:00;00:00;"_s});
        // Written in upper case, unlike `ClockRecordFileName`, yet the import still finds it. A
        // line without the time mark and the line for day 40 book nothing, and day 1 has two
        // lines.
        write(u"EXPORT/  17_0409_SEP.TXT"_s, {
                                                 u"01 07:00,a,b,c,K,(10) Haus A,02:00"_s,
                                                 u"02 06:00,a,b,c,K,,02:00"_s,
                                                 u"02 header without the mark"_s,
                                                 u"03 05:00,a,b,c,K,(0),04:00"_s,
                                                 u"05 10:00,a,b,c,K,(77),01:30"_s,
                                                 u"01 12:00,a,b,c,K,(11),01:00"_s,
                                                 u"40 12:00,a,b,c,K,(11),01:00"_s,
                                             });
    }
    void write(const QString& relative, const QStringList& lines) {
        writeFile(dir + relative, lines);
    }
    // Imports the fixture's month and gathers each protocol line in `log`.
    TimeImportResult import(const TimeImportProgress& progress = {}) {
        ClockImport run(dir, 2004, 9, {progress, [this](const QString& line) { log << line; }});
        return run.run();
    }
    // Bookings come back in no fixed order, so both sides are sorted before comparing.
    QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }

    TariffMapScope map;
    QString dir;
    QStringList log;
};

TEST_F(Clock, BooksTheBandsAbsencesAndHolidaysOfEveryPerson) {
    EXPECT_EQ(import(), TimeImportResult::Finished);
    const QString t = u"Objekt-Arbeitszeit"_s;
    // The 07:00 two-hour line splits at 08:00 into one hour of type 1 and one of type 2. The 12:00
    // line for object 11 books type 2.
    EXPECT_EQ(sorted(recordsOf(7, QDate(2004, 9, 1))),
              sorted({u"1 1 10 %1 12 500"_s.arg(t), u"1 2 10 %1 15 0"_s.arg(t),
                      u"1 2 11 %1 15 0"_s.arg(t)}));
    // 'K' with a target of 8:00 books half of it as sickness, without object.
    EXPECT_EQ(sorted(recordsOf(7, QDate(2004, 9, 2))),
              sorted({u"2 1 10 %1 12 500"_s.arg(t), u"4 5 0 %1 12 0"_s.arg(t)}));
    // "krank" counts as 'K'; the object (0) is none.
    EXPECT_EQ(sorted(recordsOf(7, QDate(2004, 9, 3))),
              sorted({u"1 1 0 %1 12 500"_s.arg(t), u"2 1 0 %1 12 500"_s.arg(t),
                      u"1 2 0 %1 15 0"_s.arg(t), u"4 5 0 %1 12 0"_s.arg(t)}));
    // A holiday on a Sunday takes the bands of class 4; an unknown object is none.
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 5)), QStringList{u"1.5 7 0 %1 12 0"_s.arg(t)});
    // A vacation day without clock records books nothing.
    EXPECT_TRUE(recordsOf(7, QDate(2004, 9, 13)).isEmpty());
    // Day 1 books 3 records, day 2 books 2, day 3 books 4 and day 5 books 1, giving 10.
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 10);
    // Sickness adds up over the month: four hours each on days 2 and 3 give 8.
    EXPECT_DOUBLE_EQ(sum(7, QDate(2004, 9, 1), "ZS_StdKrank"), 8);

    // The protocol starts with its header, then one line per booking: date, employee, object,
    // duration and time type.
    EXPECT_EQ(log.first(), u"Datum       Pnr Objekt Dauer Zeitart"_s);
    EXPECT_TRUE(log.contains(u"01.09.2004    7     10 01:00 Normalstunden"_s));
    EXPECT_TRUE(log.contains(u"02.09.2004    7      0 04:00 Krankheitsstunden"_s));
    EXPECT_TRUE(log.contains(u"05.09.2004    7      0 01:30 Leerlaufzeiten"_s));
    EXPECT_TRUE(
        log.contains(u"Für Mitarbeiter 8 wurde keine externe Jahresarbeitstabelle gefunden!"_s));
    EXPECT_TRUE(log.contains(u"Mitarbeiter    19 :Keine Exportdaten!"_s));
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{TimeFileImport::kFinished});
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    // After a finished run no transaction is left open.
    EXPECT_EQ(watch.insideTransaction, 0);
}

// The holidays as the clock's documentation writes them, without the dot;
// an entry the import cannot read is named in the protocol.
TEST_F(Clock, HolidaysWithoutTheDotCountAndAnUnreadableEntryIsNamed) {
    // "0905" and "0903" are read without the dot, "09.1" is named, and "0000" ends the list.
    write(u"Feiertag.txt"_s, {u"2004 0905,09.1,0903,0000,"_s});
    EXPECT_EQ(import(), TimeImportResult::Finished);
    const QString t = u"Objekt-Arbeitszeit"_s;
    // 5 September (a Sunday) takes the holiday bands of class 4.
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 5)), QStringList{u"1.5 7 0 %1 12 0"_s.arg(t)});
    // 3 September, a Friday, has no holiday bands (class 3): its four hours
    // book whole as tariff 0, and the holiday takes the place of its
    // absence code.
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 3)), QStringList{u"4 1 0 %1 12 500"_s.arg(t)});
    // The holiday problem is written right after the protocol header, before any booking line.
    EXPECT_EQ(log.at(1),
              u"Feiertag.txt: Eintrag \"09.1\" ist kein Datum (MMTT oder MM.TT) "
              u"und wird nicht als Feiertag gebucht. Zeile: 2004 0905,09.1,0903,0000,"_s);
}

TEST_F(Clock, AReimportReplacesTheDaysWithRecordsAndKeepsTheOthers) {
    // Day 1 gets clock lines and so is replaced; day 10 gets none and keeps its record.
    post(7, QDate(2004, 9, 1), 5, 10.0);
    post(7, QDate(2004, 9, 10), 3, 10.0);
    import();
    const QStringList first = sorted(recordsOf(7, QDate(2004, 9, 1)));
    const double sums = sum(7, QDate(2004, 9, 1), "ZS_EkGesamt");
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 10)).size(), 1);
    import();
    EXPECT_EQ(sorted(recordsOf(7, QDate(2004, 9, 1))), first);
    // 10 imported records plus day 10's one give 11, and a second import leaves the same count,
    // also for the cost entries.
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 11);
    EXPECT_EQ(count(u"Kosten.DB"_s), 11);
    // The month sum is unchanged, so replacing a day takes its old amounts out before adding the
    // new ones.
    EXPECT_DOUBLE_EQ(sum(7, QDate(2004, 9, 1), "ZS_EkGesamt"), sums);
}

// A line that books nothing keeps the day's records, also those of another
// import, and the protocol names it; a day with a line that books is
// replaced as before.
TEST_F(Clock, ALineThatBooksNothingDeletesNothingAndIsNamed) {
    // Records from another import on the days the file below will touch.
    post(7, QDate(2004, 9, 16), 2.5, 10.0, 1, 0, u"Import 2"_s);
    post(7, QDate(2004, 9, 17), 1.0, 10.0, 1, 0, u"Import 2"_s);
    post(7, QDate(2004, 9, 20), 3.0, 10.0, 1, 0, u"Import 2"_s);
    // Day 16 has an unreadable time and day 17 a zero duration, so both days keep their records.
    // Day 20 has one bad line and one good line, so it is replaced by the good one alone.
    write(u"EXPORT/  17_0409_SEP.TXT"_s, {
                                             u"16,xx:yy,K,a,b,(10),00:00"_s,
                                             u"17 08:00,a,b,c,K,(10),00:00"_s,
                                             u"20 09:00,a,b,c,K,(10),oops"_s,
                                             u"20 10:00,a,b,c,K,(10),01:00"_s,
                                         });
    EXPECT_EQ(import(), TimeImportResult::Finished);
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 16)), QStringList{u"2.5 1 0 Import 2 10 500"_s});
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 17)), QStringList{u"1 1 0 Import 2 10 500"_s});
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 20)), QStringList{u"1 2 10 Objekt-Arbeitszeit 15 0"_s});
    for (const QString& skipped :
         {u"Mitarbeiter 7: Zeile übersprungen (keine gültige Uhrzeit oder Dauer): "
          u"16,xx:yy,K,a,b,(10),00:00"_s,
          u"Mitarbeiter 7: Zeile übersprungen (Dauer 00:00): 17 08:00,a,b,c,K,(10),00:00"_s,
          u"Mitarbeiter 7: Zeile übersprungen (keine gültige Uhrzeit oder Dauer): "
          u"20 09:00,a,b,c,K,(10),oops"_s})
        EXPECT_TRUE(log.contains(skipped)) << skipped.toStdString();
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

TEST_F(Clock, AMissingPersonFileEndsTheImportAMissingTariffFileDoesNot) {
    post(7, QDate(2004, 9, 1), 5, 10.0);
    const QStringList before = snapshot();
    QFile::remove(dir + u"PERSONEN.TXT"_s);
    // Without a person file the import fails at once with an error and changes nothing.
    EXPECT_EQ(import(), TimeImportResult::Failed);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Es wurde keine externe Personaldatei gefunden!"_s});
    // A file whose only line is too short counts as having no entries, and it is found under a
    // name in other letter case.
    write(u"Personen.txt"_s, {u"1,2,17,4"_s});
    presenter.boxes.clear();
    EXPECT_EQ(import(), TimeImportResult::Failed);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Es wurden keine Einträge in der externen Personaldatei gefunden!"_s});
    EXPECT_EQ(snapshot(), before);

    QStringList fields(22, u"x"_s);
    fields[2] = u"17"_s;
    fields[20] = u"7"_s;
    write(u"Personen.txt"_s, {fields.join(u',')});
    QFile::remove(dir + u"RateStd.txt"_s);
    presenter.boxes.clear();
    // Without a tariff file the run still finishes after an error message. Each line books whole
    // as normal time, so day 1 has one record per line, two, and no overtime.
    EXPECT_EQ(import(), TimeImportResult::Finished);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Es wurde keine externe Tarifdatei!\r"
                          u"Alle Arbeitszeiten werden als Normalstunden gebucht."_s});
    EXPECT_EQ(recordsOf(7, QDate(2004, 9, 1)).size(), 2);
    EXPECT_DOUBLE_EQ(sum(7, QDate(2004, 9, 1), "ZS_StdUeb1"), 0);
}

TEST_F(Clock, ACancelOrAnErrorLeavesEverythingAsItWas) {
    post(7, QDate(2004, 9, 1), 5, 10.0);
    const QStringList before = snapshot();
    // The second member is asked with the count done so far and the run goes on while it returns
    // true. Here it stops after the first.
    TimeImportProgress stopAfterFirst{{}, [](int done) { return done < 1; }, {}};
    EXPECT_EQ(import(stopAfterFirst), TimeImportResult::Cancelled);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{TimeFileImport::kCancelled});

    presenter.boxes.clear();
    // The only type-7 booking is employee 7's holiday on a Sunday. Failing that insert rolls the
    // whole run back, and the user is shown the same cancel message.
    failOn(u"INSERT ON Zeiterf WHEN NEW.Z_Art = 7"_s);
    EXPECT_EQ(import(), TimeImportResult::Failed);
    stopFailing();
    // The protocol names whose booking failed.
    EXPECT_TRUE(log.last().startsWith(u"Mitarbeiter 7: "_s)) << log.last().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{TimeFileImport::kCancelled});
    EXPECT_EQ(watch.insideTransaction, 0);
}

TEST_F(Clock, TheTariffMapComesFromTheClockAndKeepsItsUmlauts) {
    write(u"RATEDEF.TXT"_s,
          {u"00 Normal"_s, u"01 Überstunden"_s, u"02 Nacht"_s, u"03 "_s, u"04 Sonntag"_s});
    ChipDriveImportPath = dir;
    // Reading stops at "03", whose name is empty, so "04" is never read and the map holds three
    // tariffs, each at time type 1.
    ASSERT_TRUE(LoadTariffMap(false));
    ASSERT_EQ(TariffMap().size(), 3);
    EXPECT_EQ(TariffMap()[1].name, u"Überstunden"_s);
    EXPECT_EQ(TariffMap()[1].timeType, 1);
    TariffMap()[1].timeType = 2;
    // Saves to `Cdtarif.txt`: the import path first, then tariff, time type and name per line. The
    // file is Latin-1 with CRLF line ends.
    ASSERT_TRUE(SaveTariffMap());
    QFile stored(ImExDir + u"Cdtarif.txt"_s);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), dir.toLatin1() + "\r\n00,01,Normal\r\n01,02,\xdc"
                                                 "berstunden\r\n"
                                                 "02,01,Nacht\r\n");

    ChipDriveImportPath.clear();
    TariffMap().clear();
    // With path and map cleared, loading without rereading the clock takes both back from the
    // saved file, including the changed time type.
    ASSERT_TRUE(LoadTariffMap(false));
    EXPECT_EQ(ChipDriveImportPath, dir);
    ASSERT_EQ(TariffMap().size(), 3);
    EXPECT_EQ(TariffMap()[1].name, u"Überstunden"_s);
    EXPECT_EQ(TariffToTimeType(1), 2);
    // Reading the clock's tariffs again makes every tariff normal time.
    ASSERT_TRUE(LoadTariffMap(true));
    EXPECT_EQ(TariffToTimeType(1), 1);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(Clock, WithoutTheClocksTariffsTheMapAsksForThePath) {
    ChipDriveImportPath = path(u"nirgends/"_s);
    // With no tariff file under the path, loading fails, the map stays empty and nothing is saved.
    EXPECT_FALSE(LoadTariffMap(false));
    EXPECT_TRUE(TariffMap().isEmpty());
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Der Pfad für zur Chipdrive-Installation ist nicht korrekt\r"
                          u"Legen Sie bitte zuerst den Importpfad fest."_s});
    EXPECT_FALSE(QFile::exists(ImExDir + u"Cdtarif.txt"_s));
}

TEST_F(Clock, MonthNamesComeFromTheProgramsFile) {
    // Each line names one month in order, trimmed of blanks. Months past the file's end keep their
    // built-in name, and reading a new file replaces the earlier names.
    writeFile(ProgramDir + u"Monthnam.txt"_s, {u"Jän"_s, u"Februar"_s, u" Feb "_s});
    ReadClockMonthNames();
    EXPECT_EQ(ClockMonthName(1), u"Jän"_s);
    EXPECT_EQ(ClockMonthName(2), u"Feb"_s);
    EXPECT_EQ(ClockMonthName(3), u"Mrz"_s);
    writeFile(ProgramDir + u"Monthnam.txt"_s, {u"Jan"_s});
    ReadClockMonthNames();
    EXPECT_EQ(ClockMonthName(1), u"Jan"_s);
}

} // namespace
} // namespace operationstest
