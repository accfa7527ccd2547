/*
 * Predicts which days a run that empties the daily lists would remove before time entry has
 * recorded them. emptiedVisits replays the run's rule (TakesRow) over the daily-list rows to find
 * the daily objects left without rows. untakenDays maps those to their dated daily tour and its
 * staff, and keeps the employees time entry would credit who have no time record that day. The
 * public functions supply the rule for report building or immediate completion and format the
 * question.
 */
#include "operations/untakendays.h"

#include "core/data/dbhelpers.h"
#include "operations/dailylistedits.h"
#include "operations/dayrecords.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QTime>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

// Every table here is opened read-only; the check never writes.
std::unique_ptr<Table> reading(const QString& alias, const QString& file) {
    auto t = std::make_unique<Table>(table::aliases::database(alias), file);
    t->setReadOnly(true);
    t->open();
    return t;
}

QTime timeOf(Table& t, const QString& field) {
    const table::Field& f = t.field(field);
    // A null time becomes an invalid QTime for ObjektTimeMinutes.
    return f.isNull() ? QTime() : f.asTime();
}

using VisitKey = std::pair<int, int>; // daily tour id, object number

struct Visit {
    bool taken = false;    // building takes a row of it
    bool stays = false;    // a row stays: the daily object is kept
    bool windowed = false; // the object has a time window that day
};

struct Person {
    QString name;
    bool dailyHours = false;
};

// Whether the run takes a daily-list row out of the lists.
using TakesRow = std::function<bool(Table& row, bool objectExists)>;

// The daily objects the run would empty, with whether they have a time window.
QHash<VisitKey, Visit> emptiedVisits(const TakesRow& takes) {
    QSet<int> objects;
    {
        auto o = reading(u"LumoDB"_s, u"Objekte.DB"_s);
        // Numbers of the existing objects, for the rule's objectExists argument.
        for (o->first(); !o->eof(); o->next())
            objects.insert(FieldInt(*o, u"O_Nr"_s));
    }
    QHash<VisitKey, Visit> visits;
    {
        auto rows = reading(u"LumoDB"_s, u"TglTaet.DB"_s);
        for (rows->first(); !rows->eof(); rows->next()) {
            const int objektNr = FieldInt(*rows, u"A_ObjNr"_s);
            Visit& v = visits[{FieldInt(*rows, u"A_TourID"_s), objektNr}];
            // A daily object can hold several rows; one taken row and one kept row set both flags.
            if (takes(*rows, objects.contains(objektNr)))
                v.taken = true;
            else
                v.stays = true;
        }
    }
    QHash<VisitKey, Visit> emptied;
    auto dailyObjects = reading(u"LumoDB"_s, u"TglObj.DB"_s);
    for (dailyObjects->first(); !dailyObjects->eof(); dailyObjects->next()) {
        const VisitKey key{FieldInt(*dailyObjects, u"A_TourID"_s),
                           FieldInt(*dailyObjects, u"A_ObjektNr"_s)};
        Visit v = visits.value(key);
        // Emptied only when some row is taken and none stays; a daily object without rows has
        // neither flag and is skipped.
        if (!v.taken || v.stays)
            continue;
        // A positive ObjektTimeMinutes for the day's from and until times counts as a time window.
        v.windowed = ObjektTimeMinutes(timeOf(*dailyObjects, u"A_VonUhr"_s),
                                       timeOf(*dailyObjects, u"A_BisUhr"_s)) > 0;
        emptied.insert(key, v);
    }
    return emptied;
}

// The staff of a tour: its leader and its further staff.
QList<int> tourStaff(int tourNr) {
    QList<int> staff;
    auto tours = reading(u"LumoDB"_s, u"Touren.db"_s);
    // The leader counts only when the tour is found in Touren.db; the further staff come from
    // TourPers.DB through its tour-number index.
    if (tours->locate({u"TO_Nr"_s}, {tourNr}))
        staff << FieldInt(*tours, u"TO_Person"_s);
    auto more = reading(u"LumoDB"_s, u"TourPers.DB"_s);
    more->setIndexName(u"I_TourNr"_s);
    more->setRange({tourNr}, {tourNr});
    for (more->first(); !more->eof(); more->next())
        staff << FieldInt(*more, u"TP_Pnr"_s);
    return staff;
}

// Whether time entry holds a record of the employee on the day, in the
// working tables or, moved there meanwhile, in the archive.
class TimeRecords {
public:
    TimeRecords() {
        m_tables.push_back(reading(u"LumoDB"_s, u"Zeiterf.DB"_s));
        // The archive table is opened only where AblageDB has one, so has() searches one or two
        // tables.
        if (table::aliases::database(u"AblageDB"_s)->exists(u"Zeiterf.DB"_s))
            m_tables.push_back(reading(u"AblageDB"_s, u"Zeiterf.DB"_s));
    }
    bool has(int persNr, const QDate& day) {
        for (const auto& t : m_tables)
            if (t->locate({u"Z_PersNr"_s, u"Z_Datum"_s}, {persNr, day}))
                return true;
        return false;
    }

private:
    std::vector<std::unique_ptr<Table>> m_tables;
};

QList<UntakenDay> untakenDays(const TakesRow& takes) {
    const QHash<VisitKey, Visit> emptied = emptiedVisits(takes);
    // Nothing emptied: the staff and tour tables are not read.
    if (emptied.isEmpty())
        return {};
    QHash<int, Person> people;
    {
        auto staff = reading(u"LumoDB"_s, u"Personal.DB"_s);
        for (staff->first(); !staff->eof(); staff->next()) {
            const int nr = FieldInt(*staff, u"P_Nr"_s);
            const QString match = staff->field(u"P_Match"_s).asString().trimmed();
            // The search name is trimmed, or the number is used when it is empty; daily hours mean
            // P_StundenProTag above 0.
            people.insert(nr, {match.isEmpty() ? QString::number(nr) : match,
                               staff->field(u"P_StundenProTag"_s).asFloatOr(0) > 0});
        }
    }
    QHash<int, QList<int>> staffOfTour;
    TimeRecords records;
    QMap<QDate, QMap<int, QString>> untaken;
    auto tours = reading(u"LumoDB"_s, u"TglTour.DB"_s);
    for (auto it = emptied.begin(); it != emptied.end(); ++it) {
        // A visit whose daily tour is missing or carries no valid date is left out.
        if (!tours->locate({u"A_TourID"_s}, {it.key().first}))
            continue;
        const QDate day = tours->field(u"A_Date"_s).asDateOr(QDate());
        const int tourNr = FieldInt(*tours, u"A_TourNr"_s);
        if (!day.isValid())
            continue;
        // Staff are read once per tour number, since several emptied objects can share it.
        if (!staffOfTour.contains(tourNr))
            staffOfTour.insert(tourNr, tourStaff(tourNr));
        for (int persNr : staffOfTour.value(tourNr)) {
            const auto person = people.constFind(persNr);
            // Employees missing from Personal.DB are dropped; an employee without daily hours
            // counts only for an object with a time window.
            if (person == people.cend() || (!person->dailyHours && !it->windowed))
                continue;
            // The lookup in the time tables is skipped once the employee is already listed for
            // that day.
            if (!untaken.value(day).contains(persNr) && !records.has(persNr, day))
                untaken[day].insert(persNr, person->name);
        }
    }
    QList<UntakenDay> days;
    // The QMap keys keep dates ascending and, within a day, staff numbers ascending, although the
    // visits come from an unordered hash.
    for (auto it = untaken.begin(); it != untaken.end(); ++it)
        days.append({it.key(), it.value().values()});
    return days;
}

} // namespace

QList<UntakenDay> DaysNotTakenIntoTimeEntry() {
    // Building takes the done and skipped rows of existing objects.
    return untakenDays([](Table& row, bool objectExists) {
        return objectExists && FieldInt(row, u"A_State"_s) != StateOpen;
    });
}

QList<UntakenDay> DaysNotTakenIntoTimeEntry(const QSet<int>& completedRows) {
    // With no completed rows nothing is emptied, and no table is read.
    if (completedRows.isEmpty())
        return {};
    // Object existence is ignored here: only the listed rows are taken.
    return untakenDays([&completedRows](Table& row, bool) {
        return completedRows.contains(FieldInt(row, u"A_TotID"_s));
    });
}

QString UntakenDaysQuestion(const QList<UntakenDay>& days, EmptyingRun run) {
    if (days.isEmpty())
        return {};
    constexpr int kShown = 10;
    QStringList lines;
    // At most 10 days are listed: 13 days give 10 lines plus „… und 3 weitere Tage“.
    for (qsizetype i = 0; i < days.size() && i < kShown; ++i)
        lines << days[i].date.toString(u"dd.MM.yyyy"_s) + u": "_s + days[i].staff.join(u", "_s);
    if (days.size() > kShown)
        lines << u"… und %1 weitere Tage"_s.arg(days.size() - kShown);
    // The wording is singular only for exactly one day; the closing sentence depends on the run.
    const bool one = days.size() == 1;
    const bool building = run == EmptyingRun::Building;
    return (one ? u"Dieser Tag der Tageslisten ist noch nicht in die Zeiterfassung übernommen:"_s
                : u"Diese Tage der Tageslisten sind noch nicht in die Zeiterfassung übernommen:"_s) +
           u'\r' + lines.join(u'\r') + u'\r' +
           (building ? u"Das Erzeugen der Berichte nimmt die erledigten Einträge"_s
                     : u"Die Soforterledigung nimmt die markierten Einträge"_s) +
           u" aus den Tageslisten; „Zeit Pers. (F4)“ findet danach für %1 nichts mehr."
           "\rMöchten Sie trotzdem jetzt %2?"_s.arg(one ? u"diesen Tag"_s : u"diese Tage"_s,
                                                    building ? u"Berichte erstellen"_s
                                                             : u"erledigen"_s);
}

QString DailyListsClosingHint() {
    return u"Denken Sie bitte daran, zuerst die Arbeitszeiten der erledigten Tageslisten in die "
           u"Zeiterfassung zu übernehmen (\"Zeit Pers. (F4)\" bzw. \"Zeit alle (F5)\").\r"
           u"Überstellen Sie die Tageslisten erst danach in die Kontrollberichtsdatei "
           u"(\"->Berichte -> Erzeugen\")."_s;
}
