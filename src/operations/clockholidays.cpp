/*
 * Reads the holidays of one year from the clock's holiday file: the first line that starts with
 * the year is split into entries, and each must have the shape MMDD or MM.DD and be a real date of
 * that year.
 */
#include "operations/clockholidays.h"

#include <initializer_list>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Callers check the text's length first, so every position lies inside it.
bool digitsAt(const QString& text, std::initializer_list<qsizetype> positions) {
    for (qsizetype at : positions)
        if (!text[at].isDigit())
            return false;
    return true;
}

// Month and day of an entry "MMDD" or "MM.DD" (any one character between);
// nothing for another shape.
std::optional<std::pair<int, int>> monthAndDay(const QString& entry) {
    if (entry.size() == 4 && digitsAt(entry, {0, 1, 2, 3}))
        return std::pair(entry.left(2).toInt(), entry.mid(2).toInt());
    if (entry.size() == 5 && digitsAt(entry, {0, 1, 3, 4}) && !entry[2].isDigit())
        return std::pair(entry.left(2).toInt(), entry.mid(3).toInt());
    return std::nullopt;
}

} // namespace

ClockHolidays ReadClockHolidays(const QStringList& lines, int year) {
    ClockHolidays result;
    const QString yearText = QString::number(year);
    for (const QString& line : lines) {
        // Only the first line of the year counts; the function returns after it even when that
        // line gives no day.
        if (line.left(4) != yearText)
            continue;
        for (const QString& raw : line.mid(5).split(u',')) {
            const QString entry = raw.trimmed();
            if (entry.isEmpty())
                break;
            const auto md = monthAndDay(entry);
            // Example: "<year>,0101,12.25,0000,0501" gives two days, and the 0501 after the end
            // mark is never read.
            if (md && md->first == 0 && md->second == 0)
                break;
            const QDate day = md ? QDate(year, md->first, md->second) : QDate();
            // A wrong shape ("1a25") or a day that does not exist ("1302", "0230") is named and
            // skipped.
            if (!day.isValid()) {
                result.problems << u"Feiertag.txt: Eintrag \"%1\" ist kein Datum (MMTT oder "
                                   u"MM.TT) und wird nicht als Feiertag gebucht. Zeile: %2"_s.arg(
                                       entry, line.trimmed());
                continue;
            }
            result.days << day;
        }
        return result;
    }
    result.problems << u"Feiertag.txt: Für %1 sind keine Feiertage eingetragen."_s.arg(year);
    return result;
}
