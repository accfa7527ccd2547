/*
 * Keeps each tour's next execution date from falling behind today. AdvanceNextDate applies the
 * rule to plain dates. The table versions apply it to the current record of a Touren.db cursor, or
 * walk every tour of a table opened by OpenTempTable. ActivityMatchesWeekday leaves the weekday
 * and service test to MatchTourDay.
 */
#include "operations/tournextdate.h"

#include "commercial/scheduling/servicematch.h"
#include "core/data/dbhelpers.h"
#include "core/values/calendar.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

namespace {

const QString kNextDate = QStringLiteral("TO_NextDate");
const QString kWeekday = QStringLiteral("TO_Wochentag");

TDateTime nextDateOf(table::Table& tours) {
    return DateTimeOfDate(tours.field(kNextDate).asDateOr(QDate()));
}

} // namespace

TDateTime AdvanceNextDate(TDateTime nextDate, int weekday, TDateTime today) {
    if (nextDate == EmptyDate)
        nextDate = today;
    if (weekday < 1 || weekday > 7)
        return nextDate;
    // Days from today to the next day of the weekday, 0 when today is that day: today weekday 5
    // and tour weekday 2 give (2 − 5 + 7) % 7 = 4, so first is today + 4.
    const TDateTime first = today + (weekday - WeekdayOfDate(today) + 7) % 7;
    return nextDate >= first ? nextDate : first;
}

TDateTime NextDateOnWeekday(TDateTime nextDate, int weekday, TDateTime today) {
    if (weekday < 1 || weekday > 7)
        return nextDate;
    const TDateTime from = nextDate == EmptyDate || nextDate < today ? today : nextDate;
    // Unlike AdvanceNextDate, a future date is itself moved forward to the weekday instead of
    // being kept.
    return from + (weekday - WeekdayOfDate(from) + 7) % 7;
}

bool AdvanceNextDate(table::Table& tours, TDateTime today) {
    if (tours.isEmpty())
        return false;
    bool changed = false;
    CancelEditOnError(tours, [&] {
        // A null date is written as today and posted first, so the weekday step below starts from
        // a stored date.
        if (tours.field(kNextDate).isNull()) {
            EnsureEditOrInsert(tours);
            tours.field(kNextDate).setValue(DateOfDateTime(today));
            tours.post();
            changed = true;
        }
        const TDateTime current = nextDateOf(tours);
        const TDateTime next = AdvanceNextDate(current, FieldInt(tours, kWeekday), today);
        if (next == current)
            return;
        EnsureEditOrInsert(tours);
        tours.field(kNextDate).setValue(DateOfDateTime(next));
        tours.field(kWeekday).setValue(WeekdayOfDate(next));
        changed = true;
    });
    return changed;
}

int UpdateAllNextDates(TDateTime today) {
    auto tours = OpenTempTable(QStringLiteral("LumoDB"), QStringLiteral("Touren.db"));
    int changed = 0;
    for (; !tours->eof() && !tours->isEmpty(); tours->next()) {
        // A null field is compared as EmptyDate, which AdvanceNextDate turns into today, so such
        // tours are written too.
        const TDateTime current = tours->field(kNextDate).isNull() ? EmptyDate : nextDateOf(*tours);
        const TDateTime next = AdvanceNextDate(current, FieldInt(*tours, kWeekday), today);
        if (next == current)
            continue;
        try {
            CancelEditOnError(*tours, [&] {
                tours->edit();
                tours->field(kNextDate).setValue(DateOfDateTime(next));
                // A tour without weekday (0) keeps 0 rather than taking the weekday of its new
                // date.
                if (FieldInt(*tours, kWeekday) != 0)
                    tours->field(kWeekday).setValue(WeekdayOfDate(next));
                tours->post();
            });
            ++changed;
        } catch (const table::TableError& e) {
            // A record locked elsewhere is skipped without being counted; any other table error
            // ends the run.
            if (e.kind() != table::TableError::RecordLocked)
                throw;
        }
    }
    return changed;
}

bool ActivityMatchesWeekday(int tourWeekday, const QString& weekdayPattern,
                            const QString& serviceId, const QString& tourPattern) {
    // MatchTourDay takes the tour's pattern before the activity's weekday pattern; only its result
    // 0 counts as a match.
    return MatchTourDay(tourWeekday, tourPattern, weekdayPattern, serviceId) == 0;
}
