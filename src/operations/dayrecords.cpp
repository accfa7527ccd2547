/*
 * Turns the daily lists of a day into an employee's time records. dayObjects collects the objects
 * of every daily tour of the day that the person belongs to, and plannedDay spreads the person's
 * daily hours over them. WriteDayRecords asks every question and makes every check first, then
 * replaces the day's records in one transaction with one record per object that has hours.
 * CreateDayRecords serves one person, and CreateDayRecordsForAll serves every employee with a
 * single question. The read-only cursors are opened at the first call that needs them and kept
 * while the object lives.
 */
#include "operations/dayrecords.h"

#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "operations/timerecordservice.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;
using table::Table;

namespace {

const QString kDayText = u"Objekt-Arbeitszeit"_s;

// A null field gives an invalid QTime, which ObjektTimeMinutes counts as 00:00.
QTime timeOf(Table& t, const QString& field) {
    const table::Field& f = t.field(field);
    return f.isNull() ? QTime() : f.asTime();
}

// With no hours to write the records of the day stay as they are.
bool hasHours(const TObjektTimeList& items) {
    for (const ObjektTimeItem& item : items)
        if (item.hours > 0)
            return true;
    return false;
}

// A registered hook decides instead of CheckCreateRight.
bool createAllowed() {
    const auto& hook = RecordRuleHooksRegistry().checkCreateRight;
    return hook ? hook(kZeiterfRight) : CheckCreateRight(kZeiterfRight);
}

} // namespace

// Invalid times count as midnight, and an end at or before the start gives 0: 22:00 to 02:00 is 0,
// not four hours.
int ObjektTimeMinutes(const QTime& von, const QTime& bis) {
    const QTime from = von.isValid() ? von : QTime(0, 0);
    const QTime to = bis.isValid() ? bis : QTime(0, 0);
    // Counted in whole milliseconds and cut to whole minutes: 08:00 to 10:30
    // is 150, never 149 as a fraction of a day may give.
    const int msecs = from.msecsTo(to);
    return msecs > 0 ? msecs / 60000 : 0;
}

// Each item with positive minutes gets its own hours, and what is left of dailyHours is shared
// equally over all items, timed or not. With 8 daily hours, 08:00 to 10:30 and one item without
// times, the rest is 5.5, so the items get 2.5 + 2.75 = 5.25 and 0 + 2.75 = 2.75. When the timed
// hours reach dailyHours, nothing is added.
void DistributeDayHours(TObjektTimeList& items, double dailyHours) {
    if (items.empty())
        return;
    double rest = dailyHours;
    for (ObjektTimeItem& item : items) {
        const int minutes = ObjektTimeMinutes(item.von, item.bis);
        if (minutes <= 0)
            continue;
        // 150 minutes give 2 + 30 / 60.0 = 2.5 hours.
        item.hours = minutes / 60 + (minutes % 60) / 60.0;
        rest -= item.hours;
    }
    if (rest <= 0)
        return;
    const double share = rest / double(items.size());
    for (ObjektTimeItem& item : items)
        item.hours += share;
}

struct DayRecords::Cursors {
    explicit Cursors(const std::shared_ptr<table::Database>& db)
        : dailyTours(db, u"TglTour.DB"_s), dailyObjects(db, u"TglObj.DB"_s),
          tours(db, u"Touren.db"_s), tourStaff(db, u"TourPers.DB"_s), staff(db, u"Personal.DB"_s) {
        dailyTours.setIndexName(u"I_DateTour"_s);
        dailyObjects.setIndexName(u"I_TourID"_s);
        tours.setIndexName(u"T_I_Nr"_s);
        tourStaff.setIndexName(u"I_TourNr"_s);
        staff.setIndexName(u"P_INr"_s);
        for (Table* t : {&dailyTours, &dailyObjects, &tours, &tourStaff, &staff}) {
            t->setReadOnly(true);
            t->open();
        }
    }
    Table dailyTours;
    Table dailyObjects;
    Table tours;
    Table tourStaff;
    Table staff;
};

DayRecords::DayRecords(TimeRecordCursor& records) : m_records(records) {}

DayRecords::~DayRecords() = default;

// The person belongs to the tour as its TO_Person in Touren.db or through a TourPers.DB row of the
// tour number; an unknown tour gives false.
bool DayRecords::IsPersonOnTour(int tourNr, int persNr) {
    if (!m_cursors)
        m_cursors = std::make_unique<Cursors>(table::aliases::database(u"LumoDB"_s));
    Table& tours = m_cursors->tours;
    if (!tours.locate({u"TO_Nr"_s}, {tourNr}))
        return false;
    if (FieldInt(tours, u"TO_Person"_s) == persNr)
        return true;
    Table& staff = m_cursors->tourStaff;
    staff.setRange({tourNr}, {tourNr});
    for (staff.first(); !staff.eof(); staff.next())
        if (FieldInt(staff, u"TP_Pnr"_s) == persNr)
            return true;
    return false;
}

// Every daily tour of the day is checked, so an object on two of the person's tours appears twice;
// the hours start at 0.
TObjektTimeList DayRecords::dayObjects(int persNr, const QDate& day) {
    if (!m_cursors)
        m_cursors = std::make_unique<Cursors>(table::aliases::database(u"LumoDB"_s));
    TObjektTimeList items;
    Table& tours = m_cursors->dailyTours;
    tours.setRange({day}, {day});
    for (tours.first(); !tours.eof(); tours.next()) {
        if (!IsPersonOnTour(FieldInt(tours, u"A_TourNr"_s), persNr))
            continue;
        const int tourId = FieldInt(tours, u"A_TourID"_s);
        Table& objects = m_cursors->dailyObjects;
        objects.setRange({tourId}, {tourId});
        for (objects.first(); !objects.eof(); objects.next())
            items.push_back({FieldInt(objects, u"A_ObjektNr"_s), timeOf(objects, u"A_VonUhr"_s),
                             timeOf(objects, u"A_BisUhr"_s), 0});
    }
    return items;
}

// The cursors exist once dayObjects has run. An unknown employee gets 0 daily hours, so only the
// items' own times count.
TObjektTimeList DayRecords::plannedDay(int persNr, const QDate& day) {
    TObjektTimeList items = dayObjects(persNr, day);
    if (items.empty())
        return items;
    Table& staff = m_cursors->staff;
    const double dailyHours =
        staff.locate({u"P_Nr"_s}, {persNr}) ? FieldFloat(staff, u"P_StundenProTag"_s) : 0.0;
    DistributeDayHours(items, dailyHours);
    return items;
}

// Leaves the record cursor showing just this person's day, which the delete loop of
// WriteDayRecords relies on.
bool DayRecords::dayHoldsRecords(int persNr, const QDate& day) {
    m_records.showDay(persNr, day);
    return !m_records.table().isEmpty();
}

// Quiet replaces existing records without asking; otherwise the user is asked.
DayRecordOutcome DayRecords::CreateDayRecords(int persNr, bool quiet, const QDate& day) {
    const TObjektTimeList items = plannedDay(persNr, day);
    if (items.empty()) {
        if (!quiet)
            ShowError(u"Keine Einträge gefunden!"_s);
        return DayRecordOutcome::NoDailyTours;
    }
    return WriteDayRecords(persNr, day, items,
                           quiet ? ExistingDayRecords::Replace : ExistingDayRecords::Ask);
}

DayRecordOutcome DayRecords::WriteDayRecords(int persNr, const QDate& day,
                                             const TObjektTimeList& items,
                                             ExistingDayRecords existing) {
    if (!hasHours(items))
        return DayRecordOutcome::NothingToWrite;

    // Every question and refusal before the transaction begins.
    TimeRecordService& service = m_records.service();
    // Keep, or a missing delete right, keeps a day that already has records, and nothing is
    // written for it even though there are hours.
    if (dayHoldsRecords(persNr, day)) {
        if (existing == ExistingDayRecords::Keep || !CheckDeleteRight(kZeiterfRight))
            return DayRecordOutcome::Kept;
        if (existing == ExistingDayRecords::Ask &&
            !AskYesNo(u"Möchten Sie vorhandene Datensätze löschen?"_s))
            return DayRecordOutcome::Kept;
    }
    Table& records = m_records.table();
    if (!createAllowed())
        return DayRecordOutcome::Kept;
    const double rate = service.CalcStundensatz(persNr, 1);
    const int kostart = service.GetPersonalKostart(persNr, 1);
    // An unknown cost type or object ends the run with an error message before the transaction, so
    // nothing is deleted.
    if (!service.kostartExists(kostart)) {
        ShowError(u"Kostenart: Sie müssen eine gültige Nummer eingeben"_s);
        throw Abort{};
    }
    for (const ObjektTimeItem& item : items)
        if (item.hours > 0 && !service.objektExists(item.objektNr)) {
            ShowError(u"Unbekanntes Objekt!"_s);
            throw Abort{};
        }

    table::Transaction tx(service.database());
    // The deletes and appends share the transaction, so the day's old records go only together
    // with the new ones. The loop goes back to the first row until the person's day is empty.
    for (records.first(); !records.isEmpty(); records.first())
        records.deleteRecord();
    for (const ObjektTimeItem& item : items) {
        if (item.hours <= 0)
            continue;
        m_records.append({day, persNr, item.objektNr, 1, item.hours, kDayText, rate, kostart});
    }
    tx.commit();
    return DayRecordOutcome::Written;
}

// Returns how many employees got their day written.
int DayRecords::CreateDayRecordsForAll(const QDate& day,
                                       const std::function<void()>& processEvents) {
    if (!m_cursors)
        m_cursors = std::make_unique<Cursors>(table::aliases::database(u"LumoDB"_s));
    QList<int> staffNrs;
    Table& staff = m_cursors->staff;
    // The numbers are collected first because plannedDay's locate moves this same staff cursor.
    for (staff.first(); !staff.eof() && !staff.isEmpty(); staff.next())
        staffNrs.append(FieldInt(staff, u"P_Nr"_s));

    // First every day is planned, so that the one question comes before
    // any employee's day is written.
    struct Planned {
        int persNr;
        TObjektTimeList items;
    };
    std::vector<Planned> planned;
    bool anyHeld = false;
    for (const int persNr : staffNrs) {
        TObjektTimeList items = plannedDay(persNr, day);
        if (hasHours(items)) {
            // Once one day with records is found, the later ones are no longer checked.
            anyHeld = anyHeld || dayHoldsRecords(persNr, day);
            planned.push_back({persNr, std::move(items)});
        }
        if (processEvents)
            processEvents();
    }
    // One answer covers every employee: without the delete right or with "No", every day that
    // already has records is kept.
    const ExistingDayRecords existing =
        anyHeld && CheckDeleteRight(kZeiterfRight) &&
                AskYesNo(u"Möchten Sie vorhandene Datensätze löschen?"_s)
            ? ExistingDayRecords::Replace
            : ExistingDayRecords::Keep;

    int written = 0;
    for (const Planned& p : planned) {
        if (WriteDayRecords(p.persNr, day, p.items, existing) == DayRecordOutcome::Written)
            ++written;
        if (processEvents)
            processEvents();
    }
    return written;
}
