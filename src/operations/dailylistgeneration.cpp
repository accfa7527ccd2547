#include "operations/dailylistgeneration.h"

#include "commercial/companysettings.h"
#include "commercial/scheduling/activitydue.h"
#include "commercial/scheduling/fixtermtable.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/runtablelocks.h"
#include "core/messages/messages.h"
#include "core/values/calendar.h"
#include "core/values/conversions.h"
#include "core/values/datetext.h"
#include "core/values/packeddate.h"
#include "core/values/rangeerrors.h"
#include "datasafety/autobackup.h"
#include "datasafety/cutoffruns.h"
#include "operations/countedtexts.h"
#include "operations/dailylistmasters.h"
#include "operations/dailylistwriter.h"
#include "operations/placedjobs.h"
#include "platform/table/table.h"

#include <QtNumeric>
#include <optional>

namespace {

// Whether a tour runs on day: on its next date and, with a weekday, every
// seven days after it; never before it. Its weekday is not compared with
// the day's, and holidays are not skipped.
bool tourRunsOn(const PlanTour& tour, TDateTime day) {
    if (tour.weekday == 0)
        return tour.nextDate == day;
    const qint64 after = qint64(day) - qint64(tour.nextDate);
    return day >= tour.nextDate && after % 7 == 0;
}

QString servicePatternOf(const PlanTour& tour) {
    const QString pattern = TrimStr(tour.servicePattern);
    return pattern.isEmpty() ? QStringLiteral("*") : pattern;
}

void count(int& counter, int amount = 1) {
    if (qAddOverflow(counter, amount, &counter))
        RaiseOverflowError();
}

struct DayCounts {
    int tours = 0;
    int activities = 0;
};

// What every list of one run works with.
struct ListRun {
    TDataModule1& dm;
    QDate today;
    DailyListWriter& writer;
    DailyListMasters& masters;
    const PlacedJobs& placed;
    RunNote& note;
    // The month the fixed dates are carried from is stored with the run's
    // first list; the later lists need not read the company record for it.
    bool monthSettled = false;
};

// One tour on one day, in its own transaction; false when its list was
// already generated before or nothing fell due. A job placed elsewhere
// from that day (transferred, moved), or the whole list, is not planned
// there again.
bool generateTour(ListRun& run, const MasterTour& tour, const QDate& date, DayCounts& counts) {
    DailyListWriter& writer = run.writer;
    DailyListMasters& masters = run.masters;
    const PlacedJobs& placed = run.placed;
    if (placed.listPlaced(tour.plan.nr, date))
        return false;
    const TDateTime day = DateTimeOfDate(date);
    table::Transaction tx(*table::aliases::database(QStringLiteral("LumoDB")));
    writer.syncKeys();
    if (!writer.TakeDailyTour(tour))
        return false;
    const DueContext context{tour.plan.nr,
                             WeekdayOfDate(day),
                             servicePatternOf(tour.plan),
                             day,
                             &masters.intervals,
                             [&masters](int t, int o, int a, TDateTime d) {
                                 return masters.isFixedTermDay(t, o, a, d);
                             }};
    int added = 0;
    for (const MasterTourObject& object : tour.objects) {
        writer.beginObject(object);
        auto activities = masters.activities.find(object.objektNr);
        if (activities == masters.activities.end())
            continue;
        for (MasterActivity& a : *activities) {
            const DueAnswer answer = IsActivityDue(a.due, day, context, &a.carry);
            if (answer.startToStore != EmptyDate) {
                writer.storeStartDate(a.tsId, answer.startToStore);
                a.due.startDatum = answer.startToStore;
            }
            if (!answer.due ||
                placed.jobPlaced(tour.plan.nr, date, object.objektNr, a.due.taetigNr))
                continue;
            DailyActivityValues v;
            v.tourNr = tour.plan.nr;
            v.objektNr = object.objektNr;
            v.taetigNr = a.due.taetigNr;
            v.serviceId = a.due.serviceId.isEmpty() ? QStringLiteral("*") : a.due.serviceId;
            v.zusatzText = a.name;
            v.param = a.param;
            v.tourText = a.tourText;
            v.kontrollText = a.kontrollText;
            if (!writer.AddDailyListActivity(v))
                continue;
            count(added);
            if (a.func != 0)
                writer.AddDailyListFunction(tour.plan.nr, object.objektNr, a.due.taetigNr, a.func,
                                            a.param);
        }
    }
    // A firm's first lists fix the month its fixed dates are carried from:
    // settled with the list, so that a run cut off anywhere never leaves a
    // list without it.
    if (added > 0) {
        if (!run.monthSettled)
            SettleFixTermUpdateMonthOfLists(run.dm, run.today);
        // Counted with the list: a start after a kill says how many came.
        run.note.countIn(table::aliases::database(QStringLiteral("LumoDB")));
    }
    tx.commit();
    if (added > 0)
        run.monthSettled = true;
    // Only a list that got work this run counts: a tour with nothing due
    // gets no list at all.
    if (added == 0)
        return false;
    count(counts.tours);
    count(counts.activities, added);
    return true;
}

template <typename F> void call(const F& hook, auto&&... args) {
    if (hook)
        hook(std::forward<decltype(args)>(args)...);
}

} // namespace

bool ChooseDailyListRange(const QDate& today, const DailyListRunHooks& hooks, QDate& from,
                          QDate& to) {
    for (;;) {
        from = today;
        TDateTime end = DateTimeOfDate(today);
        IncMonthOfDate(end);
        to = DateOfDateTime(end).addDays(-1);
        if (!hooks.pickRange || !hooks.pickRange(from, to))
            return false;
        if (from < today) {
            ShowError(QStringLiteral("Sie können keine Tageslisten für Zeiträume vor dem\r "
                                     "aktuellen Tagesdatum erstellen!"));
            continue;
        }
        if (to < from)
            continue;
        break;
    }
    const qint64 days = from.daysTo(to) + 1;
    return days <= 31 ||
           AskYesNo(
               QStringLiteral("Möchten Sie wirklich für %1 Tage Tageslisten erstellen?").arg(days));
}

int GenerateDailyLists(TDataModule1& dm, const QDate& today, const QDate& from, const QDate& to,
                       const QDate& shownDay, const DailyListRunHooks& hooks) {
    DailyListMasters masters = LoadDailyListMasters(dm);
    DailyListWriter writer(masters);
    writer.lockActivities();
    // Lists that earlier versions left without objects are not shown again;
    // lists left without their carry month (by a run cut off in an earlier
    // version) get it first, before any of them goes.
    {
        table::Transaction tx(*table::aliases::database(QStringLiteral("LumoDB")));
        SettleFixTermUpdateMonthOfLists(dm, today);
        ClearEmptiedDailyLists();
        tx.commit();
    }
    const PlacedJobs placed = PlacedJobs::in(from, to);
    // A run cut off is told at the next start, with the lists it made.
    auto note =
        std::make_unique<RunNote>(CutOffRunKind::DailyLists,
                                  DateToStrDMY(DateTimeOfDate(from)) + QStringLiteral(" bis ") +
                                      DateToStrDMY(DateTimeOfDate(to)),
                                  QStringList());
    // The lists' other tables are written list after list as well: held
    // for the run, so that no list asks the lock registry again whether
    // another workstation has taken one of them over.
    std::optional<RunTableLocks> locks;
    locks.emplace(QStringLiteral("LumoDB"), DailyListWriter::heldTables());
    ListRun run{dm, today, writer, masters, placed, *note};
    call(hooks.setRunning, true);
    int total = 0;
    // Every table is given back before the closing message waits for the user.
    auto finish = [&] {
        note.reset();
        call(hooks.showDay, shownDay);
        call(hooks.setRunning, false);
        writer.unlockActivities();
        locks.reset();
        ShowInfo(CreatedDailyListsText(total));
    };
    try {
        const QString caption = QStringLiteral("Tageslisten-Erstellung:");
        for (QDate date = from; date <= to; date = date.addDays(1)) {
            call(hooks.showDay, date);
            writer.setDay(date);
            const TDateTime day = DateTimeOfDate(date);
            DayCounts counts;
            call(hooks.showState, caption, IntToStrWidth(0, 5) + IntToStrWidth(0, 5));
            for (const MasterTour& tour : masters.tours) {
                if (tour.objects.isEmpty() || !tourRunsOn(tour.plan, day))
                    continue;
                if (!generateTour(run, tour, date, counts))
                    continue;
                call(hooks.showState, caption,
                     IntToStrWidth(counts.tours, 5) + IntToStrWidth(counts.activities, 5));
            }
            count(total, counts.tours);
            call(hooks.processEvents);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return total;
}

int CreateDailyLists(TDataModule1& dm, const QDate& today, const QDate& shownDay,
                     const DailyListRunHooks& hooks) {
    QDate from, to;
    if (!ChooseDailyListRange(today, hooks, from, to))
        return 0;
    if (const int existing = CountGeneratedDailyLists(from, to); existing > 0) {
        if (!AskWarningOkCancel(ExistingDailyListsText(existing)))
            return 0;
    }
    // The company switch means what it means before the control reports: ticked,
    // the backup is made without a question; unticked, the user is asked.
    if (OfferRunBackup(dm, QStringLiteral("F_AutosichernTglErstell"),
                       QStringLiteral("Tageslistenerstellung"),
                       QStringLiteral("Autosicherung vor Tageslisten-Erstellung für den ") +
                           DateToStrDMY(DateTimeOfDate(shownDay))) == AutoBackupOutcome::Stopped)
        return 0;
    call(hooks.processEvents);
    return GenerateDailyLists(dm, today, from, to, shownDay, hooks);
}
