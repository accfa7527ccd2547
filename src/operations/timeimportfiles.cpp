/*
 * Imports time records from one of two semicolon files in the client's import/export folder and
 * writes them in a single transaction. A TimeFileImport is first loaded with loadZeiterfDat or
 * loadZewtagDat, which fill m_lines and the period m_from..m_to. Then run checks every line
 * against the period and the master data, and collects the records to write. Bad lines lead to a
 * stop-or-skip question, all of it before any write. WriteInOneTransaction then deletes the period
 * if asked, appends the collected records and shows the closing box. ImportZeiterfDat and
 * ImportZewtagDat chain the load and the run.
 */
#include "operations/timeimportfiles.h"

#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/values/calendar.h"
#include "core/values/money.h"
#include "core/values/numberparsing.h"
#include "operations/timerecordservice.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

// Both closing boxes, shown by the load (an empty file), by run (a stop) and by
// WriteInOneTransaction.
const QString TimeFileImport::kFinished = u"Der Datenimport ist beendet."_s;
const QString TimeFileImport::kCancelled =
    u"Der Datenimport wurde abgebrochen. Es wurden keine Daten geändert."_s;

namespace {

// The text of the next field, cut from line with its ";"; nullopt (nothing
// cut) when no ";" is left.
std::optional<QString> takeField(QString& line) {
    const qsizetype end = line.indexOf(u';');
    if (end < 0)
        return std::nullopt;
    QString field = line.left(end);
    // The ";" goes too, so the next call starts at the next field: "3;12;x" gives "3" and leaves
    // "12;x".
    line.remove(0, end + 1);
    return field;
}

// The import file in ImExDir under any case of its name; the plain path
// when there is none.
QString importPath(const QString& name) {
    const QString found = FindFileIgnoringCase(ImExDir, name);
    // The fallback gives the missing-file message a path to name.
    return found.isEmpty() ? ImExDir + name : found;
}

} // namespace

int TakeIntField(QString& line) {
    const std::optional<QString> field = takeField(line);
    // -1 for a line with too few fields, which then fails the day and time-type range checks in
    // run.
    return field ? StrToIntZero(*field) : -1;
}

double TakeFloatField(QString& line) {
    const std::optional<QString> field = takeField(line);
    if (!field)
        return -1.0;
    QString plain = *field;
    // Blanks and tabs are dropped before parsing, so "7, 5" reads as 7.5.
    plain.remove(u' ').remove(u'\t');
    if (plain.isEmpty())
        return 0.0;
    plain.replace(u',', u'.');
    double value = 0;
    // NaN rather than -1 marks text that is no number; run's "!(x >= 0)" checks refuse NaN as well
    // as -1.
    if (!ReadPlainFloat(plain, value) || !std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

// The fields are taken in order and the rest is text. For example, "5;101;0;1;7,5;90;Montage"
// gives day 5, persNr 101, objNr 0, art 1, hours 7.5, amount 90, text "Montage".
TimeImportLine ParseTimeImportLine(QString line) {
    TimeImportLine f;
    f.day = TakeIntField(line);
    f.persNr = TakeIntField(line);
    f.objNr = TakeIntField(line);
    f.art = TakeIntField(line);
    f.hours = TakeFloatField(line);
    f.amount = TakeFloatField(line);
    f.text = line;
    return f;
}

std::optional<std::pair<int, int>> ParseZeiterfHeader(const QString& header) {
    const int year = StrToIntZero(header.left(4));
    // For "2024/03", left(4) is "2024" and mid(5) is "03", so the result is 2024 and 3. The fifth
    // character is not checked.
    const int month = StrToIntZero(header.mid(5));
    if (year < 1000 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    return std::pair{year, month};
}

QString MissingImportFileText(const QString& name) {
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(ImExDir));
    return u"Die Arbeitszeit-Importdatei %1 wurde nicht gefunden"_s.arg(
               QDir::toNativeSeparators(importPath(name))) +
           u"\r\rLegen Sie die Datei \"%1\" in den Import-/Exportordner des Mandanten:\r%2"_s.arg(
               name, folder);
}

QString DeleteExistingQuestion(const QDate& from, const QDate& to) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The month's name is used only when the period is exactly one calendar month; otherwise both
    // dates are shown as dd.MM.yyyy.
    const bool wholeMonth = from.isValid() && to.isValid() && from.day() == 1 &&
                            to == QDate(from.year(), from.month(), from.daysInMonth());
    const QString period = wholeMonth
                               ? QString(u"für "_s + german.standaloneMonthName(from.month()) +
                                         u' ' + QString::number(from.year()))
                               : QString(u"vom "_s + from.toString(u"dd.MM.yyyy"_s) + u" bis "_s +
                                         to.toString(u"dd.MM.yyyy"_s));
    return u"Möchten Sie vorhandene Datensätze löschen?\rBei Ja werden alle Zeitsätze aller "
           u"Mitarbeiter "_s +
           period +
           u" gelöscht, auch die von Mitarbeitern, die in der Importdatei nicht vorkommen."_s;
}

struct TimeFileImport::Planned {
    TimeRecordValues values;
};

TimeFileImport::TimeFileImport(TimeImportProgress progress) : m_progress(std::move(progress)) {}

bool TimeFileImport::readFile(const QString& name) {
    const QString path = importPath(name);
    // False both for a missing path and for a directory.
    if (!QFileInfo(path).isFile()) {
        ShowError(MissingImportFileText(name));
        return false;
    }
    if (!ReadImportTextFile(path, m_lines)) {
        ShowError(u"Lesefehler in Datei:\r"_s + path);
        return false;
    }
    return true;
}

bool TimeFileImport::loadZeiterfDat() {
    // Set before the read, so a failed load still leaves run in month mode.
    m_byWeekday = false;
    if (!readFile(QString::fromUtf16(kZeiterfDat)))
        return false;
    if (m_lines.isEmpty()) {
        // Lets ImportZeiterfDat report Finished instead of Failed for a file with no lines.
        m_nothingToDo = true;
        ShowInfo(kFinished);
        return false;
    }
    const QString header = m_lines.takeFirst();
    m_firstLineNr = 2;
    const auto period = ParseZeiterfHeader(header);
    if (!period) {
        ShowError(u"Fehlerhafte Zeitangabe (Jahr/Monat): ["_s + header + u"]"_s);
        return false;
    }
    m_from = QDate(period->first, period->second, 1);
    // m_to.day() is the month's length, which run uses as the highest valid day.
    m_to = QDate(period->first, period->second, DaysOfMonth(period->first, period->second));
    return true;
}

bool TimeFileImport::loadZewtagDat(const QDate& from, const QDate& to) {
    m_byWeekday = true;
    m_firstLineNr = 1;
    // The period is stored even when refused; run then fails on the invalid dates, and
    // ImportZewtagDat never reaches run.
    m_from = from;
    m_to = to;
    if (!from.isValid() || !to.isValid() || from > to)
        return false;
    return readFile(QString::fromUtf16(kZewtagDat));
}

TimeImportResult TimeFileImport::run(bool deleteExisting) {
    m_written = 0;
    // A run without a successful load has default, invalid dates and stops here.
    if (!m_from.isValid() || !m_to.isValid())
        return TimeImportResult::Failed;
    TimeRecordService service;
    if (!service.mayCreateRecords())
        return TimeImportResult::Failed;

    // Every line is checked, and every question asked, before anything is
    // written: no box may show while the transaction is open.
    service.rememberLookups(true);
    std::vector<Planned> planned;
    bool stop = false;
    // The file's line in question, by its number in the file and its text.
    int lineNr = 0;
    QString lineText;
    // A set, so a line skipped on several days counts once, and its numbers come out in ascending
    // order.
    std::set<int> skipped;
    const auto ask = [&](const QString& message) {
        // "Ja" stops the whole import. "Nein" skips only this line and goes on.
        stop = AskYesNo(message + u"\rZeile %1: %2"_s.arg(lineNr).arg(lineText) + u"\r"_s +
                        u"Verarbeitung abbrechen?"_s);
        if (!stop)
            skipped.insert(lineNr);
    };
    // The first failing check asks and returns, so each line raises at most one question per date.
    const auto check = [&](const TimeImportLine& f, const QDate& date) {
        if (!service.employeeExists(f.persNr))
            return ask(u"Ungültige Personalnummer: "_s + QString::number(f.persNr));
        if (f.objNr != 0 && !service.objektExists(f.objNr))
            return ask(u"Ungültiges Objekt: "_s + QString::number(f.objNr));
        if (f.art < 1 || f.art > 8)
            return ask(u"Ungültige Zeitart: "_s + QString::number(f.art));
        if (!(f.hours >= 0))
            return ask(u"Ungültiges Datenformat (Stunden)"_s);
        if (!(f.amount >= 0))
            return ask(u"Ungültiges Datenformat (Betrag)"_s);
        // A line of no hours passes and writes nothing.
        if (f.hours == 0)
            return;
        TimeRecordValues v;
        v.datum = date;
        v.persNr = f.persNr;
        v.objNr = f.objNr;
        v.art = f.art;
        v.stunden = f.hours;
        v.text = f.text;
        // The line's amount is for all its hours, so the hourly rate is amount over hours: 90 for
        // 7.5 hours gives 12.00. Hours of 0 returned earlier, so there is no division by zero.
        v.ekPreis = RoundCents(f.amount / f.hours);
        v.kostart = service.GetPersonalKostart(f.persNr, f.art);
        // A cost type the employee's record names but that no longer exists.
        if (!service.kostartExists(v.kostart))
            return ask(u"Kostenart: Sie müssen eine gültige Nummer eingeben"_s);
        planned.push_back({v});
    };
    if (!m_byWeekday) {
        const int days = m_to.day();
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QString line = m_lines.at(i).trimmed();
            if (line.isEmpty())
                continue;
            // The number comes from the list index, so blank lines still count in the numbering.
            lineNr = m_firstLineNr + int(i);
            lineText = line;
            const TimeImportLine f = ParseTimeImportLine(line);
            if (f.day < 1 || f.day > days)
                ask(u"Ungültiges Datenformat (Tag)"_s);
            else
                check(f, QDate(m_from.year(), m_from.month(), f.day));
            if (stop)
                break;
        }
    } else {
        // For each day of the period every line is scanned; a line with weekday 1 yields a record
        // for every Monday from m_from to m_to. A stop breaks the inner loop, and the loop
        // condition ends the outer one.
        for (QDate day = m_from; day <= m_to && !stop; day = day.addDays(1)) {
            const int weekday = day.dayOfWeek();
            for (qsizetype i = 0; i < m_lines.size(); ++i) {
                const QString line = m_lines.at(i).trimmed();
                if (line.isEmpty())
                    continue;
                lineNr = m_firstLineNr + int(i);
                lineText = line;
                const TimeImportLine f = ParseTimeImportLine(line);
                if (f.day < 1 || f.day > 7)
                    ask(u"Ungültiger Wochentag: "_s + QString::number(f.day));
                else if (f.day == weekday)
                    check(f, day);
                if (stop)
                    break;
            }
        }
    }
    if (stop) {
        // Nothing has been written yet, so a stop leaves the data unchanged.
        ShowInfo(kCancelled);
        return TimeImportResult::Cancelled;
    }

    // Set only on the writing path; a cancelled run keeps the previous count.
    m_skippedLines = int(skipped.size());
    return WriteInOneTransaction(
        service, m_progress, int(planned.size()),
        [&](TimeRecordBatch& batch) {
            // The deletion comes before the appends, so the new records are not removed with the
            // old ones.
            if (deleteExisting)
                batch.deleteRange(m_from, m_to);
            int done = 0;
            for (const Planned& p : planned) {
                batch.append(p.values);
                ++done;
                // A false step makes write return false, and WriteInOneTransaction then skips the
                // commit.
                if (m_progress.step && !m_progress.step(done))
                    return false;
            }
            // Set only after every planned record was appended.
            m_written = done;
            return true;
        },
        SkippedLinesText({skipped.begin(), skipped.end()}));
}

QString SkippedLinesText(const QList<int>& lineNrs) {
    if (lineNrs.isEmpty())
        return {};
    // A longer list would not fit the box.
    constexpr qsizetype kListed = 20;
    QStringList listed;
    for (qsizetype i = 0; i < lineNrs.size() && i < kListed; ++i)
        listed << QString::number(lineNrs.at(i));
    if (lineNrs.size() > kListed)
        listed << u"…"_s;
    // The singular wording is used for exactly one line.
    return lineNrs.size() == 1
               ? u"1 fehlerhafte Zeile wurde übersprungen (Zeile %1)."_s.arg(listed.first())
               : u"%1 fehlerhafte Zeilen wurden übersprungen (Zeilen %2)."_s.arg(lineNrs.size())
                     .arg(listed.join(u", "_s));
}

TimeImportResult WriteInOneTransaction(TimeRecordService& service,
                                       const TimeImportProgress& progress, int total,
                                       const std::function<bool(TimeRecordBatch&)>& write,
                                       const QString& finishedNote) {
    bool cancelled = false;
    QString error;
    try {
        // The batch lives only inside the try block; leaving it without commit ends the
        // transaction uncommitted, whether by return or by exception.
        TimeRecordBatch batch(service);
        if (progress.start)
            progress.start(total);
        cancelled = !write(batch);
        if (!cancelled)
            batch.commit();
    } catch (const Abort&) {
        cancelled = true;
    } catch (const DbError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The transaction has ended here, one way or the other.
    if (progress.finish)
        progress.finish();
    if (!error.isEmpty())
        ShowError(error);
    if (cancelled || !error.isEmpty()) {
        ShowInfo(TimeFileImport::kCancelled);
        // An error gives Failed even when a cancel happened too.
        return error.isEmpty() ? TimeImportResult::Cancelled : TimeImportResult::Failed;
    }
    ShowInfo(finishedNote.isEmpty() ? TimeFileImport::kFinished
                                    : TimeFileImport::kFinished + u"\r"_s + finishedNote);
    return TimeImportResult::Finished;
}

TimeImportResult ImportZeiterfDat(bool deleteExisting, const TimeImportProgress& progress) {
    TimeFileImport import(progress);
    if (!import.loadZeiterfDat())
        return import.nothingToDo() ? TimeImportResult::Finished : TimeImportResult::Failed;
    return import.run(deleteExisting);
}

TimeImportResult ImportZewtagDat(bool deleteExisting, const QDate& from, const QDate& to,
                                 const TimeImportProgress& progress) {
    TimeFileImport import(progress);
    if (!import.loadZewtagDat(from, to))
        return TimeImportResult::Failed;
    return import.run(deleteExisting);
}
