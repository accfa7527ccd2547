#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QStringList>

// Building the control reports takes the finished rows out of the daily
// lists and then removes the daily objects and tours left empty; the day
// records of time entry ("Zeit Pers. (F4)") are read from exactly those. So
// a day whose lists building empties before time entry took it loses its
// normal working time for good.

// A day whose daily objects building would empty while employees of their
// tours have no time record that day, although time entry would give them
// one (daily hours, or the object's time window).
struct UntakenDay {
    QDate date;
    QStringList staff; // search names (or numbers), in staff-number order
};

// Those days, by date; staff that does not exist is left out.
QList<UntakenDay> DaysNotTakenIntoTimeEntry();
// The same for the immediate completion of these open rows (by A_TotID): it
// removes exactly them, and with them the daily objects they leave empty.
QList<UntakenDay> DaysNotTakenIntoTimeEntry(const QSet<int>& completedRows);

// The run that would empty the days.
enum class EmptyingRun { Building, ImmediateCompletion };
// The question the run asks about them; empty for no day.
QString UntakenDaysQuestion(const QList<UntakenDay>& days, EmptyingRun run = EmptyingRun::Building);

// The reminder on closing the daily lists after recording: time entry takes
// the days first, then building the control reports empties them.
QString DailyListsClosingHint();
