/*
 * Imports one month of chip-card clock data as time records. run reads the clock's person list,
 * rate bands, holidays and daily targets from the import path, then, inside WriteInOneTransaction,
 * importPerson reads each person's absence codes and clock lines, deletes each booked day once and
 * appends bookings split by tariff band. Tariff numbers become time types through a tariff map
 * kept in a static list, built from the clock's Ratedef.Txt or read from the program's own map
 * file and saved back to it. The month names, replaceable from Monthnam.txt, form the record file
 * names.
 */
#include "operations/clockimport.h"

#include "core/data/lookups/lookups.h"
#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "core/files/paths.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/values/calendar.h"
#include "core/values/conversions.h"
#include "core/values/minutes.h"
#include "core/values/numberparsing.h"
#include "operations/clockholidays.h"
#include "operations/timerecordservice.h"
#include "platform/errors.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <set>

using namespace Qt::StringLiterals;

// The clock installation's folder: LoadTariffMap looks for Ratedef.Txt there and sets it from the
// map file's first line, and SaveTariffMap writes it back as that line.
QString ChipDriveImportPath;

namespace {

constexpr int kMinutesOfDay = 1440;

const std::array<QString, 12> kDefaultMonthNames = {u"Jan"_s, u"Feb"_s, u"Mrz"_s, u"Apr"_s,
                                                    u"Mai"_s, u"Jun"_s, u"Jul"_s, u"Aug"_s,
                                                    u"Sep"_s, u"Okt"_s, u"Nov"_s, u"Dez"_s};
// ReadClockMonthNames overwrites these from January on and never resets them to the defaults, so a
// shorter file leaves the later months as they were.
std::array<QString, 12> g_monthNames = kDefaultMonthNames;

// The map file found in ImExDir under any letter case, or, when there is none, the path to create
// it under.
QString tariffMapPath() {
    const QString found = FindFileIgnoringCase(ImExDir, QString::fromUtf16(kTariffMapFile));
    return found.isEmpty() ? ImExDir + QString::fromUtf16(kTariffMapFile) : found;
}

// "hh:mm" at position `at` (0-based) of the text, 0 when it is not there.
int minutesAt(const QString& text, qsizetype at) {
    return StrToMinutes(text.mid(at, 5));
}

// A clock record's "hh:mm" at position `at`, strictly: digits on both sides
// of the colon and minutes below 60; hours up to maxHours. A time the clock
// did not write (garbage, blanks) gives nullopt instead of a made-up 0.
std::optional<int> clockMinutesAt(const QString& text, qsizetype at, int maxHours) {
    // Example: " 7:05" trims to "7:05", colon at 1 and size 4, giving 425; "07:5" (size 4, colon
    // at 2) and "123:45" (whose five characters "123:4" put the colon at 3) give nullopt.
    const QString part = text.mid(at, 5).trimmed();
    const qsizetype colon = part.indexOf(u':');
    if (colon < 1 || colon > 2 || part.size() != colon + 3)
        return std::nullopt;
    for (qsizetype i = 0; i < part.size(); ++i)
        if (i != colon && !part[i].isDigit())
            return std::nullopt;
    const int hours = part.left(colon).toInt();
    const int minutes = part.mid(colon + 1).toInt();
    if (hours > maxHours || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

// The text after the n-th ","; nullopt when the text has fewer.
std::optional<QString> afterComma(const QString& text, int n) {
    // With n 0 the whole text comes back; afterComma("a,b,c", 2) gives "c".
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = text.indexOf(u',', at + 1);
        if (at < 0)
            return std::nullopt;
    }
    return text.mid(at + 1);
}

} // namespace

QList<TReflistEntry>& TariffMap() {
    // One list shared by the load, save and lookup functions below, alive for the whole program.
    static QList<TReflistEntry> map;
    return map;
}

bool SaveTariffMap() {
    // The file holds the installation path, then one "TT,YY,name" line per entry with tariff and
    // time type zero-padded to two digits, which LoadTariffMap reads back by position.
    QStringList lines{ChipDriveImportPath};
    for (const TReflistEntry& e : std::as_const(TariffMap()))
        lines << IntToStrZero(e.tariff, 2) + u',' + IntToStrZero(e.timeType, 2) + u',' + e.name;
    const QString path = tariffMapPath();
    if (WriteTextDataFile(path, lines))
        return true;
    ShowError(u"Die Datei %1 kann nicht geschrieben werden!"_s.arg(path));
    return false;
}

// The map is emptied first, so every failure leaves it empty. reload, or a missing map file,
// rebuilds it from Ratedef.Txt with every tariff on time type 1 and saves it when store is set;
// otherwise the map file is read, and an unreadable or empty one still returns true with an empty
// map.
bool LoadTariffMap(bool reload, bool store) {
    QList<TReflistEntry>& map = TariffMap();
    map.clear();
    const QString mapPath = tariffMapPath();
    QStringList lines;
    if (reload || !QFileInfo(mapPath).isFile()) {
        const QString ratedef =
            ChipDriveImportPath.isEmpty()
                ? QString()
                : FindPathIgnoringCase(LocalPath(ChipDriveImportPath), u"Ratedef.Txt"_s);
        if (ratedef.isEmpty() || !ReadImportTextFile(ratedef, lines)) {
            ShowError(u"Der Pfad für zur Chipdrive-Installation ist nicht korrekt\r"
                      u"Legen Sie bitte zuerst den Importpfad fest."_s);
            return false;
        }
        for (const QString& line : std::as_const(lines)) {
            const QString name = line.mid(3);
            if (name.isEmpty())
                break;
            // A Ratedef line has the tariff in its first two characters and the name from the
            // fourth on; the first line without a name ends the list.
            map.append({StrToIntZero(line.left(2)), name, 1});
        }
        return !store || SaveTariffMap();
    }
    if (!ReadTextDataFile(mapPath, lines) || lines.isEmpty())
        return true;
    // A later reload finds Ratedef.Txt through the path set here.
    ChipDriveImportPath = LocalPath(lines.takeFirst());
    for (const QString& line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        // Positions match SaveTariffMap's "TT,YY,name": tariff at 0, type at 3, name from 6.
        const int type = StrToIntZero(line.mid(3, 2));
        // A time type the program does not know books normal time.
        map.append({StrToIntZero(line.left(2)), line.mid(6), type >= 1 && type <= 8 ? type : 1});
    }
    return true;
}

// The first map entry with the tariff decides; without one, tariffs 1 to 4 give the fixed types
// below and any other, among them the tariff 0 that SplitClockRecord uses for time outside every
// band, gives 1.
int TariffToTimeType(int tariff) {
    for (const TReflistEntry& e : std::as_const(TariffMap()))
        if (e.tariff == tariff)
            return e.timeType;
    switch (tariff) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 7;
    default:
        return 1;
    }
}

void ReadClockMonthNames() {
    QStringList lines;
    const QString path = FindFileIgnoringCase(ProgramDir, u"Monthnam.txt"_s);
    if (path.isEmpty() || !ReadTextDataFile(path, lines))
        return;
    // Each three-character line, in file order, names the next month; other lines are passed over,
    // and reading stops at the twelfth name.
    size_t month = 0;
    for (const QString& line : std::as_const(lines)) {
        const QString name = line.trimmed();
        if (name.size() != 3)
            continue;
        g_monthNames[month++] = name;
        if (month == g_monthNames.size())
            break;
    }
}

QString ClockMonthName(int month) {
    // A month outside 1 to 12 gives "xxx" instead of reading past the array.
    return month >= 1 && month <= 12 ? g_monthNames[size_t(month - 1)] : u"xxx"_s;
}

// Example with the default names: clock 12, a year ending in 24 and month 3 give "Export/", the
// clock number at width 4, then "_2403_Mrz.txt".
QString ClockRecordFileName(int clockNr, int year, int month) {
    return u"Export/"_s + IntToStrWidth(clockNr, 4) + u'_' + IntToStrZero(year % 100, 2) +
           IntToStrZero(month, 2) + u'_' + ClockMonthName(month) + u".txt"_s;
}

QString ClockAbsenceFileName(int clockNr) {
    return u"Url_krnk/"_s + IntToStrWidth(clockNr, 4) + u"_UK.txt"_s;
}

// An empty text means the line is booked; importPerson relies on it, since it then reads the start
// and the field after the sixth comma without checking again. Starts allow hours up to 23,
// durations up to 99.
QString ClockLineSkipReason(const QString& line, int daysOfMonth) {
    const int day = StrToIntZero(line.left(2));
    if (day < 1 || day > daysOfMonth)
        return u"kein Tag des Monats"_s;
    const auto durationText = afterComma(line, 6);
    const std::optional<int> start = clockMinutesAt(line, 3, 23);
    const std::optional<int> duration =
        durationText ? clockMinutesAt(*durationText, 0, 99) : std::nullopt;
    if (!start || !duration)
        return u"keine gültige Uhrzeit oder Dauer"_s;
    if (*duration == 0)
        return u"Dauer 00:00"_s;
    return {};
}

// A rate line is a day class in its first two characters and, from the fourth on, comma-separated
// entries of "hh:mm" with a two-digit tariff at offset 6. Example: "00,06:00 01,18:00 02" gives
// class 0 the bands 360 to 1080 with tariff 1 and 1080 to 1440 with tariff 2. Lines of ten
// characters or fewer are skipped.
QList<TariffBand> ParseRateBands(const QStringList& lines) {
    QList<TariffBand> bands;
    for (const QString& line : lines) {
        if (line.size() <= 10)
            continue;
        const int dayClass = StrToIntZero(line.left(2));
        // first keeps the next line's first entry from setting the end of this line's last band.
        const qsizetype first = bands.size();
        for (const QString& raw : line.mid(3).split(u',')) {
            const QString entry = raw.trimmed();
            if (entry.isEmpty())
                continue;
            // The band before ends where this one starts.
            const int start = minutesAt(entry, 0);
            if (bands.size() > first)
                bands.last().end = start;
            bands.append({dayClass, start, kMinutesOfDay, StrToIntZero(entry.mid(6, 2))});
        }
    }
    return bands;
}

// Searching from the back returns the last listed band of the class that has started by the
// minute, so bands must be listed in rising start order; a minute past 1440 finds the class's last
// band. -1 means the minute lies before every band of the class, or the class has none.
int FindTariffBand(const QList<TariffBand>& bands, int dayClass, int minute) {
    for (qsizetype i = bands.size() - 1; i >= 0; --i)
        if (bands[i].dayClass == dayClass && bands[i].start <= minute)
            return int(i);
    return -1;
}

// Qt numbers weekdays 1 (Monday) to 7 (Sunday): workdays give 0, Saturday 1, Sunday 2, a holiday
// 3, or 4 on a Sunday; the rate file's day classes use these numbers.
int DayClassOf(const QDate& day, bool holiday) {
    const int weekday = day.dayOfWeek();
    if (holiday)
        return weekday == 7 ? 4 : 3;
    return weekday == 7 ? 2 : (weekday == 6 ? 1 : 0);
}

// The record is walked band by band from its start until the band its end falls in, which takes
// all the rest. Example with the bands of ParseRateBands: class 0, start 1000, duration 180 ends
// at 1180 in the 18:00 band, so 80 minutes go to tariff 1 and 100 to tariff 2.
std::vector<ClockBooking> SplitClockRecord(const QList<TariffBand>& bands, int dayClass, int start,
                                           int duration, int objNr) {
    std::vector<ClockBooking> pieces;
    const auto book = [&](int tariff, int minutes) {
        if (minutes >= 1)
            pieces.push_back({objNr, TariffToTimeType(tariff), minutes});
    };
    // For a record over midnight the end minute passes 1440 and falls in the class's last band.
    const int endBand = FindTariffBand(bands, dayClass, start + duration);
    // No band holds the end, as also with no bands at all (a missing RateStd.txt): the whole
    // duration is booked under tariff 0.
    if (endBand < 0) {
        book(0, duration);
        return pieces;
    }
    int current = start;
    int remaining = duration;
    while (remaining > 0) {
        const int band = FindTariffBand(bands, dayClass, current);
        if (band == endBand)
            break;
        int stepEnd = 0;
        int tariff = 0;
        if (band >= 0) {
            stepEnd = bands[band].end;
            tariff = bands[band].tariff;
        } else {
            // Before the class's first band: up to the next band start, as
            // time without a band.
            stepEnd = kMinutesOfDay + 1;
            for (const TariffBand& b : bands)
                if (b.dayClass == dayClass && b.start > current)
                    stepEnd = std::min(stepEnd, b.start);
        }
        const int minutes = std::min(stepEnd - current, remaining);
        // Bands out of order would not move on: the rest goes to the end band.
        if (minutes <= 0)
            break;
        book(tariff, minutes);
        remaining -= minutes;
        // A band that reaches the end of the day continues at minute 0.
        current = stepEnd >= kMinutesOfDay ? 0 : stepEnd;
    }
    book(bands[endBand].tariff, remaining);
    return pieces;
}

// addMonths carries the year: month 12 stepped by 1 becomes month 1 of the next year, and negative
// steps go back.
void ClockMonth::step(int months) {
    const QDate moved = QDate(year, month, 1).addMonths(months);
    year = moved.year();
    month = moved.month();
}

// A clock person and the staff member the records go to.
struct ClockImport::Person {
    int persNr = 0;
    int clockNr = 0;
};

// The import path is made local once here; every file of the import is looked up below it.
ClockImport::ClockImport(QString importPath, int year, int month, ClockImportObserver observer)
    : m_path(LocalPath(std::move(importPath))), m_year(year), m_month(month),
      m_observer(std::move(observer)) {}

QString ClockImport::file(const QString& relative) const {
    return FindPathIgnoringCase(m_path, relative);
}

// lines is cleared first, so a missing or unreadable file leaves it empty, and callers that ignore
// the result see no lines.
bool ClockImport::readLines(const QString& relative, QStringList& lines) const {
    lines.clear();
    const QString path = file(relative);
    return !path.isEmpty() && ReadImportTextFile(path, lines);
}

// Caches each time type's long text, so the lookup runs once per type rather than once per
// protocol line.
QString ClockImport::langtext(int timeType) {
    auto it = m_langtexts.find(timeType);
    if (it == m_langtexts.end())
        it = m_langtexts.emplace(timeType, GetZeitartLangtext(timeType)).first;
    return it->second;
}

void ClockImport::protocol(const QString& line) const {
    // Without a protocol callback the line is dropped.
    if (m_observer.protocol)
        m_observer.protocol(line);
}

// Reads the shared files, then books every person in one WriteInOneTransaction call; a person's
// DbError is named in the protocol and passed on, and m_written counts the records appended.
TimeImportResult ClockImport::run() {
    m_written = 0;
    protocol(u"Datum       Pnr Objekt Dauer Zeitart"_s);
    // Read before any record file name is formed, so the names follow the current Monthnam.txt.
    ReadClockMonthNames();
    TimeRecordService service;
    if (!service.mayCreateRecords())
        return TimeImportResult::Failed;
    service.rememberLookups(true);

    // Field 3 is the clock's person number, field 21 the personnel number;
    // both must be followed by a ",".
    QStringList lines;
    if (!readLines(u"Personen.txt"_s, lines)) {
        ShowError(u"Es wurde keine externe Personaldatei gefunden!"_s);
        return TimeImportResult::Failed;
    }
    std::vector<Person> persons;
    for (const QString& line : std::as_const(lines)) {
        const QStringList fields = line.split(u',');
        // Fewer than 22 fields means no comma after field 21; persons numbered 0 or with no such
        // employee are skipped as well.
        if (fields.size() < 22)
            continue;
        const Person p{StrToIntZero(fields[20]), StrToIntZero(fields[2])};
        if (p.persNr != 0 && service.employeeExists(p.persNr))
            persons.push_back(p);
    }
    if (persons.empty()) {
        ShowError(u"Es wurden keine Einträge in der externen Personaldatei gefunden!"_s);
        return TimeImportResult::Failed;
    }
    if (!readLines(u"RateStd.txt"_s, lines)) {
        ShowError(u"Es wurde keine externe Tarifdatei!\r"
                  u"Alle Arbeitszeiten werden als Normalstunden gebucht."_s);
        // With no bands every record is booked under tariff 0, as SplitClockRecord shows.
        m_bands.clear();
    } else {
        m_bands = ParseRateBands(lines);
        if (m_bands.isEmpty())
            ShowError(u"Es wurden keine Tarifdefinitionen gefunden!\r"
                      u"Alle Arbeitszeiten werden als Normalstunden gebucht."_s);
    }
    // Without the file no day is a holiday; an entry it cannot read is named.
    m_holidays.clear();
    if (readLines(u"Feiertag.txt"_s, lines)) {
        const ClockHolidays holidays = ReadClockHolidays(lines, m_year);
        m_holidays = holidays.days;
        for (const QString& problem : holidays.problems)
            protocol(problem);
    }
    // A missing Tagzeit.txt leaves m_targets empty, so every daily target is 0 and no absence is
    // booked.
    readLines(u"Tagzeit.txt"_s, m_targets);

    return WriteInOneTransaction(
        service, m_observer.progress, int(persons.size()), [&](TimeRecordBatch& batch) {
            int done = 0;
            for (const Person& person : persons) {
                try {
                    importPerson(service, batch, person);
                } catch (const DbError& e) {
                    // The protocol names whose booking failed.
                    protocol(u"Mitarbeiter %1: %2"_s.arg(person.persNr).arg(e.message()));
                    throw;
                }
                ++done;
                const auto& step = m_observer.progress.step;
                // step gets the count of persons done; false stops the loop before the next person
                // and returns false.
                if (step && !step(done))
                    return false;
            }
            return true;
        });
}

// A person without a line for the month in the absence file, or without a bookable clock line,
// gets nothing written, not even a deletion.
void ClockImport::importPerson(TimeRecordService& service, TimeRecordBatch& batch,
                               const Person& person) {
    const int days = DaysOfMonth(m_year, m_month);
    // Absence codes, one per day: the person's line of the month.
    QString codes(days, u'a');
    QStringList lines;
    bool found = false;
    if (readLines(ClockAbsenceFileName(person.clockNr), lines)) {
        for (const QString& line : std::as_const(lines)) {
            // The line's year is at 0 to 3 and its month at 5 and 6; the day entries start at 8.
            if (StrToIntZero(line.left(4)) != m_year || StrToIntZero(line.mid(5, 2)) != m_month)
                continue;
            found = true;
            const QStringList entries = line.mid(8).split(u',');
            for (int day = 0; day < days && day < entries.size(); ++day) {
                const QString& entry = entries[day];
                if (entry.isEmpty())
                    break;
                // A one-character entry is kept as written, a longer one becomes its first
                // character upper-cased: "k" books the full target, "kx" (as 'K') half of it.
                codes[day] = entry.size() == 1 ? entry[0] : entry[0].toUpper();
            }
            break;
        }
    }
    if (!found) {
        protocol(u"Für Mitarbeiter %1 wurde keine externe Jahresarbeitstabelle gefunden!"_s.arg(
            person.persNr));
        return;
    }
    // Holidays overwrite the day's code with 'F', so no absence is booked on them and DayClassOf
    // treats the day as a holiday.
    for (const QDate& holiday : std::as_const(m_holidays))
        if (holiday.month() == m_month)
            codes[holiday.day() - 1] = u'F';

    // The clock records: lines with ",K,", the object "(n)" carried on. A
    // line that books nothing is skipped and named in the protocol: it must
    // not replace the day's records (those of other imports among them).
    struct Record {
        int day, start, duration, objNr;
    };
    std::vector<Record> records;
    // The result is ignored: a missing record file leaves lines empty and ends in the "Keine
    // Exportdaten" line below.
    readLines(ClockRecordFileName(person.clockNr, m_year, m_month), lines);
    int objNr = 0;
    for (const QString& line : std::as_const(lines)) {
        if (!line.contains(u",K,"_s))
            continue;
        const QString why = ClockLineSkipReason(line, days);
        if (!why.isEmpty()) {
            protocol(u"Mitarbeiter %1: Zeile übersprungen (%2): %3"_s.arg(person.persNr)
                         .arg(why, line.trimmed()));
            continue;
        }
        if (const auto rest = afterComma(line, 5)) {
            const qsizetype open = rest->indexOf(u'(');
            const qsizetype close = open < 0 ? -1 : rest->indexOf(u')', open + 1);
            // No "(" gives close -1, which is not above open -1, and a "(" without ")" gives close
            // below open; either way the previous objNr stays.
            if (close > open) {
                objNr = StrToIntZero(rest->mid(open + 1, close - open - 1));
                // An object that does not exist books to object 0, and that 0 carries on to the
                // next lines until another "(n)".
                if (!service.objektExists(objNr))
                    objNr = 0;
            }
        }
        // The dereference relies on ClockLineSkipReason, which refused any line without a sixth
        // comma.
        records.push_back({StrToIntZero(line.left(2)), minutesAt(line, 3),
                           minutesAt(*afterComma(line, 6), 0), objNr});
    }
    if (records.empty()) {
        // Names the clock number, not the personnel number, at width 5.
        protocol(u"Mitarbeiter "_s + IntToStrWidth(person.clockNr, 5) + u" :"_s +
                 u"Keine Exportdaten!"_s);
        return;
    }

    // Daily targets Monday to Sunday after the 29th "," of the person's line.
    std::array<int, 7> targets{};
    for (const QString& line : std::as_const(m_targets)) {
        if (StrToIntZero(line.left(4)) != person.clockNr)
            continue;
        // Each target is "hh:mm" six characters apart, Monday at 0 and Sunday at 36; a line with
        // fewer than 29 commas leaves all seven at 0, and only the clock number's first line
        // counts.
        if (const auto rest = afterComma(line, 29))
            for (size_t i = 0; i < targets.size(); ++i)
                targets[i] = minutesAt(*rest, qsizetype(i) * 6);
        break;
    }

    const auto bookTime = [&](const QDate& date, const ClockBooking& b) {
        if (b.minutes < 1)
            return;
        protocol(date.toString(u"dd.MM.yyyy"_s) + IntToStrWidth(person.persNr, 5) +
                 IntToStrWidth(b.objNr, 7) + u' ' + MinutesToStrZero(b.minutes, 2) + u' ' +
                 langtext(b.timeType));
        TimeRecordValues v;
        v.datum = date;
        v.persNr = person.persNr;
        v.objNr = b.objNr;
        v.art = b.timeType;
        // Minutes become decimal hours: 90 minutes are 1.5.
        v.stunden = b.minutes / 60.0;
        v.text = u"Objekt-Arbeitszeit"_s;
        // Rate and cost type come from the service for this person and time type.
        v.ekPreis = service.CalcStundensatz(person.persNr, b.timeType);
        v.kostart = service.GetPersonalKostart(person.persNr, b.timeType);
        batch.append(v);
        ++m_written;
    };
    // Each day's records go once and its absence is booked once, also when
    // the day's records stand apart in the file.
    std::set<int> deleted, absenceBooked;
    // Absences are booked only for days that have a clock record, always on object 0. Example: a
    // Monday target of 480 minutes with code 'K' books 240 minutes of time type 5, with 'k' all
    // 480.
    const auto bookAbsence = [&](int day) {
        if (!absenceBooked.insert(day).second)
            return;
        const QDate date(m_year, m_month, day);
        // dayOfWeek runs 1 to 7 from Monday, the order of the targets.
        const int target = targets[size_t(date.dayOfWeek() - 1)];
        if (target <= 0)
            return;
        switch (codes[day - 1].unicode()) {
        case u'K':
            return bookTime(date, {0, 5, target / 2});
        case u'U':
            return bookTime(date, {0, 6, target / 2});
        case u'k':
            return bookTime(date, {0, 5, target});
        case u'u':
            return bookTime(date, {0, 6, target});
        default:
            return;
        }
    };
    int previous = 0;
    for (const Record& r : records) {
        const QDate date(m_year, m_month, r.day);
        // At each change of day the previous day's absence is booked, and the new day's stored
        // records are deleted the first time the day is met, before any booking for it.
        if (r.day != previous) {
            if (previous != 0)
                bookAbsence(previous);
            if (deleted.insert(r.day).second)
                batch.deleteDay(person.persNr, date);
            previous = r.day;
        }
        // The day class follows the weekday and the holiday code, not the absence code.
        const int dayClass = DayClassOf(date, codes[r.day - 1] == u'F');
        for (const ClockBooking& b :
             SplitClockRecord(m_bands, dayClass, r.start, r.duration, r.objNr))
            bookTime(date, b);
    }
    // The last day's absence; previous is a real day here because records is not empty.
    bookAbsence(previous);
}
