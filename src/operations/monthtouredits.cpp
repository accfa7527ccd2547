/*
 * Applies the monthly overview's edits to the daily lists. The tour table maps a tour and date to
 * a list id, the object table holds each object's visit on that list, and the activity table holds
 * the jobs under the object. Each public action finds its rows through the helpers above it and
 * runs its writes inside ChangeDailyLists with its own error text. SetTaetigState and DeleteTaetig
 * refuse appointment rows, DeleteObjekt removes only generated rows, and CheckMonthDrop refuses
 * drags that would move appointments. Removing or moving work also removes its special function
 * and drops an object row left without activities, and moves note the job as placed elsewhere for
 * the day it leaves.
 */
#include "operations/monthtouredits.h"

#include "commercial/documents/deliverynoteentries.h"
#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/values/rangeerrors.h"
#include "operations/dailylistedits.h"
#include "operations/placedjobs.h"
#include "platform/table/table.h"

#include <QtNumeric>
#include <limits>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

// The key order of the indexes used below: I_DateTour is date then tour number, I_TourObjTaetig is
// list id, object, activity, and I_DTOT is date, tour number, object, activity.
const QString kDb = u"LumoDB"_s;
const QString kTours = u"TglTour.DB"_s;
const QString kObjects = u"TglObj.DB"_s;
const QString kActivities = u"TglTaet.DB"_s;
const QString kFunctions = u"Tglfunc.db"_s;
const QString kInvalid = u"Ungültige Auswahl!"_s;
const QString kMoveFailed = u"Bei der Datenübertragung sind Fehler aufgetreten!"_s;

void set(Table& t, const QString& field, const QVariant& value) {
    t.field(field).setValue(value);
}

// The id of the tour's daily list on date; 0 when there is none.
int dailyTourId(int tourNr, const QDate& date) {
    // findKey takes the date first because I_DateTour is keyed that way.
    auto tours = OpenTempTable(kDb, kTours, u"I_DateTour"_s);
    if (!tours->findKey({date, tourNr}))
        return 0;
    return FieldInt(*tours, u"A_TourID"_s);
}

// A cursor on the activity rows of one object of a daily list.
std::unique_ptr<Table> activityRows(int tglTourId, int objektNr) {
    auto rows = OpenTempTable(kDb, kActivities, u"I_TourObjTaetig"_s);
    // Equal lower and upper bounds on the first two key fields limit the cursor to the rows of
    // this one object on this list.
    rows->setRange({tglTourId, objektNr}, {tglTourId, objektNr});
    return rows;
}

// The activity row of a cell, the cursor standing on it; null when missing.
std::unique_ptr<Table> locateActivity(int tglTourId, int objektNr, int taetigNr) {
    auto rows = OpenTempTable(kDb, kActivities, u"I_TourObjTaetig"_s);
    // A list id of 0 means dailyTourId found no list, so the search is skipped. The returned
    // cursor owns its table and stands on the found row.
    if (tglTourId == 0 || !rows->findKey({tglTourId, objektNr, taetigNr}))
        return nullptr;
    return rows;
}

bool isAppointment(Table& row) {
    return FieldInt(row, u"A_Source"_s) == SourceAppointment;
}

bool objectHasAppointments(int tglTourId, int objektNr) {
    auto rows = activityRows(tglTourId, objektNr);
    for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
        if (isAppointment(*rows))
            return true;
    return false;
}

bool hasActivities(int tglTourId, int objektNr) {
    auto rows = activityRows(tglTourId, objektNr);
    rows->first();
    return !rows->eof() && !rows->isEmpty();
}

bool tourHasAppointments(int tglTourId) {
    auto rows = OpenTempTable(kDb, kActivities, u"I_TourObjTaetig"_s);
    // A range on the first key field only covers the activity rows of every object on the list.
    rows->setRange({tglTourId}, {tglTourId});
    for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
        if (isAppointment(*rows))
            return true;
    return false;
}

// Removes the row under the cursor with its special function.
void removeActivity(Table& row, int tourNr, const QDate& date) {
    // Special functions are keyed by date and tour number rather than by list id, so the caller
    // passes the list's tour and date. A row with no function is still deleted.
    auto functions = OpenTempTable(kDb, kFunctions, u"I_DTOT"_s);
    if (functions->findKey(
            {date, tourNr, FieldInt(row, u"A_ObjNr"_s), FieldInt(row, u"A_TaetigNr"_s)}))
        functions->deleteRecord();
    // The activity row is deleted last because the function's key is read from it.
    row.deleteRecord();
}

// The object row goes with its last activity, the list with its last work;
// true when the object went.
bool dropEmptyObject(int tglTourId, int objektNr) {
    // Callers close their own activity cursors before this call, so the check sees the table after
    // their deletes.
    if (hasActivities(tglTourId, objektNr))
        return false;
    DropEmptiedDailyList(tglTourId, objektNr);
    return true;
}

// Returns backlog + by + 1 and raises an overflow error when an addition overflows int or the sum
// exceeds qint16. For example, a row at 1 raised by 2 ends at 4.
qint16 raisedBacklog(int backlog, int by) {
    int raised = 0;
    if (qAddOverflow(backlog, by, &raised) || qAddOverflow(raised, 1, &raised) ||
        raised > std::numeric_limits<qint16>::max())
        RaiseOverflowError();
    return qint16(raised);
}

// The planned times of an object's visit on a daily list.
struct VisitTimes {
    QVariant from, to;
};

// Both times are empty QVariants when there is no list or the object is not on it.
VisitTimes listedTimes(int tglTourId, int objektNr) {
    auto objects = OpenTempTable(kDb, kObjects);
    if (tglTourId == 0 || !objects->locate({u"A_TourID"_s, u"A_ObjektNr"_s}, {tglTourId, objektNr}))
        return {};
    return {objects->field(u"A_VonUhr"_s).value(), objects->field(u"A_BisUhr"_s).value()};
}

// An object new on a list takes its times on that tour, as the generation
// does; on a tour that does not plan it, the times of the list it was moved
// from, so that a moved visit keeps its planned time.
VisitTimes plannedTimes(int tourNr, int objektNr, const VisitTimes& carried) {
    // The tour's own planning of the object in TourObj.db wins. The carried times are used only
    // when that row is missing, and from AddTaetigToDay they are empty.
    auto tourObjects = OpenTempTable(kDb, u"TourObj.db"_s);
    if (tourObjects->locate({u"TO_TourNr"_s, u"TO_Objekt"_s}, {tourNr, objektNr}))
        return {tourObjects->field(u"TO_VonUhr"_s).value(),
                tourObjects->field(u"TO_BisUhr"_s).value()};
    return carried;
}

// Writes a fresh A_TOID, no delivery note (A_LsID 0) and the object's description cut to 40
// characters. It reports true unconditionally.
bool appendObjectRow(int tglTourId, int objektNr, const VisitTimes& times) {
    auto objects = OpenTempTable(kDb, kObjects);
    objects->append();
    set(*objects, u"A_TOID"_s, GetNextId(kDb, kObjects, u"A_TOID"_s));
    set(*objects, u"A_TourID"_s, tglTourId);
    set(*objects, u"A_ObjektNr"_s, objektNr);
    set(*objects, u"A_VonUhr"_s, times.from);
    set(*objects, u"A_BisUhr"_s, times.to);
    set(*objects, u"A_Kunde"_s, GetObjektKundeByNr(objektNr));
    set(*objects, u"A_LsID"_s, 0);
    set(*objects, u"A_ObjektBez"_s, GetObjektMatchByNr(objektNr).left(40));
    objects->post();
    return true;
}

bool appendActivityRow(int tglTourId, int objektNr, int backlog, int taetigNr) {
    auto master = OpenTempTable(kDb, u"Taetig.DB"_s);
    // False without writing when the activity is missing from Taetig.DB. The backlog is
    // range-checked before anything is appended.
    if (!master->locate({u"T_Nr"_s}, {taetigNr}))
        return false;
    if (backlog < std::numeric_limits<qint16>::min() ||
        backlog > std::numeric_limits<qint16>::max())
        RaiseOverflowError();
    auto rows = OpenTempTable(kDb, kActivities);
    rows->append();
    set(*rows, u"A_TOTID"_s, GetNextId(kDb, kActivities, u"A_TOTID"_s));
    set(*rows, u"A_TourID"_s, tglTourId);
    set(*rows, u"A_ObjNr"_s, objektNr);
    set(*rows, u"A_TaetigNr"_s, taetigNr);
    set(*rows, u"A_Source"_s, SourceManual);
    set(*rows, u"A_State"_s, StateOpen);
    set(*rows, u"A_Rueckstand"_s, backlog);
    set(*rows, u"A_LsID"_s, 0);
    set(*rows, u"A_TermID"_s, 0);
    set(*rows, u"A_ServiceID"_s, u"*"_s);
    set(*rows, u"A_ZusatzText"_s, FieldText(*master, u"T_Match"_s));
    set(*rows, u"A_TourText"_s, master->field(u"T_TextTour"_s).value());
    set(*rows, u"A_KontrollText"_s, master->field(u"T_TextKontroll"_s).value());
    rows->post();
    return true;
}

MonthMove moved(bool done) {
    return done ? MonthMove::Moved : MonthMove::NotMoved;
}

} // namespace

QString MonthAppointmentRefusal() {
    return u"Sie können Termineinträge in der Monatsplanung nicht manipulieren!\r"
           u"Verwenden Sie dazu bitte die Standard-Tageslistenverwaltung."_s;
}

// The result stays NotFound when there is no list or no row. It becomes Appointment, with no edit,
// for an appointment row. The state is written as given, without a range check.
MonthEdit SetTaetigState(const MonthCell& cell, int state) {
    MonthEdit result = MonthEdit::NotFound;
    ChangeDailyLists(u"Der Status der Tätigkeit konnte nicht geändert werden."_s, [&] {
        auto row =
            locateActivity(dailyTourId(cell.tourNr, cell.date), cell.objektNr, cell.taetigNr);
        if (!row)
            return false;
        if (isAppointment(*row)) {
            result = MonthEdit::Appointment;
            return false;
        }
        row->edit();
        set(*row, u"A_State"_s, state);
        row->post();
        result = MonthEdit::Done;
        return true;
    });
    return result;
}

int SetOpenTaetigDone(const MonthCell& cell) {
    int appointments = 0;
    ChangeDailyLists(u"Die offenen Termine konnten nicht erledigt gesetzt werden."_s, [&] {
        const int tourId = dailyTourId(cell.tourNr, cell.date);
        if (tourId == 0)
            return false;
        auto rows = activityRows(tourId, cell.objektNr);
        QList<table::Bookmark> open;
        // A first pass counts appointment rows and bookmarks open ones, and a second pass edits
        // the bookmarks, so the scan finishes before any row is edited.
        for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next()) {
            if (isAppointment(*rows))
                ++appointments;
            else if (FieldInt(*rows, u"A_State"_s) == StateOpen)
                open.append(rows->bookmark());
        }
        for (const table::Bookmark& mark : std::as_const(open)) {
            rows->gotoBookmark(mark);
            rows->edit();
            set(*rows, u"A_State"_s, StateDone);
            rows->post();
        }
        return !open.isEmpty();
    });
    // The count comes back even when nothing was set done: two appointment rows and no open row
    // give 2.
    return appointments;
}

namespace {

// On an existing list there are three outcomes. A row already there has its backlog raised and
// gives 1. An object already listed gets a new activity row and gives 1. Otherwise the object row
// is appended first and the result is 2. For example, backlog 2 onto a row holding 1 leaves 1 + 2
// + 1 = 4. The carried times matter only on the last path.
int addTaetigToDay(int tourNr, int objektNr, int backlog, int taetigNr, const QDate& date,
                   const VisitTimes& carried) {
    const int tourId = dailyTourId(tourNr, date);
    if (tourId == 0)
        return 0;
    if (auto row = locateActivity(tourId, objektNr, taetigNr)) {
        row->edit();
        set(*row, u"A_Rueckstand"_s, raisedBacklog(FieldInt(*row, u"A_Rueckstand"_s), backlog));
        row->post();
        return 1;
    }
    if (IntPairExists(kDb, kObjects, u"A_TourID;A_ObjektNr"_s, tourId, objektNr))
        return appendActivityRow(tourId, objektNr, backlog, taetigNr) ? 1 : 0;
    appendObjectRow(tourId, objektNr, plannedTimes(tourNr, objektNr, carried));
    return appendActivityRow(tourId, objektNr, backlog, taetigNr) ? 2 : 0;
}

} // namespace

// No carried times here, so a new object row takes the tour's planned times or none.
int AddTaetigToDay(int tourNr, int objektNr, int backlog, int taetigNr, const QDate& date) {
    return addTaetigToDay(tourNr, objektNr, backlog, taetigNr, date, {});
}

int InsertTaetig(const MonthCell& cell) {
    int result = 0;
    ChangeDailyLists(u"Beim Einfügen von Datensätzen ist ein Fehler aufgetreten!"_s, [&] {
        // The result is 0, 1 or 2 as AddTaetigToDay gives it.
        result = AddTaetigToDay(cell.tourNr, cell.objektNr, 0, cell.taetigNr, cell.date);
        return result != 0;
    });
    return result;
}

TaetigDelete DeleteTaetig(const MonthCell& cell) {
    TaetigDelete result = TaetigDelete::NotFound;
    ChangeDailyLists(u"Beim Löschen von Datensätzen ist ein Fehler aufgetreten!"_s, [&] {
        const int tourId = dailyTourId(cell.tourNr, cell.date);
        auto row = locateActivity(tourId, cell.objektNr, cell.taetigNr);
        if (!row)
            return false;
        if (isAppointment(*row)) {
            result = TaetigDelete::Appointment;
            return false;
        }
        removeActivity(*row, cell.tourNr, cell.date);
        // The cursor is closed before dropEmptyObject opens its own on the same table.
        row.reset();
        // DeletedWithObject means the deleted row was the object's last activity row.
        result = dropEmptyObject(tourId, cell.objektNr) ? TaetigDelete::DeletedWithObject
                                                        : TaetigDelete::Deleted;
        return true;
    });
    return result;
}

ObjektInsert InsertObjekt(const MonthCell& cell) {
    // The AlreadyListed test runs outside the change, on the same list id the change then uses.
    const int tourId = dailyTourId(cell.tourNr, cell.date);
    if (tourId != 0 &&
        IntPairExists(kDb, kObjects, u"A_TourID;A_ObjektNr"_s, tourId, cell.objektNr))
        return ObjektInsert::AlreadyListed;
    int best = 0;
    ChangeDailyLists(u"Beim Einfügen von Datensätzen ist ein Fehler aufgetreten!"_s, [&] {
        if (tourId == 0)
            return false;
        // A cursor of its own: the object form's activities keep their record.
        auto objectActivities = OpenTempTable(kDb, u"ObjTaet.db"_s, u"I_TsObjekt"_s);
        objectActivities->setRange({cell.objektNr}, {cell.objektNr});
        // The activity numbers are collected before any is added, so this cursor is not moved
        // while the other tables are written.
        QList<int> taetigNrs;
        for (objectActivities->first(); !objectActivities->eof() && !objectActivities->isEmpty();
             objectActivities->next())
            taetigNrs.append(FieldInt(*objectActivities, u"TS_Taetigkeit"_s));
        // best keeps the highest result, so results 2 then 1 leave 2. A single 0 sets best to 0
        // and stops, giving Failed even after earlier activities of this change were added. An
        // object without ObjTaet.db rows also gives Failed.
        for (const int nr : std::as_const(taetigNrs)) {
            const int r = AddTaetigToDay(cell.tourNr, cell.objektNr, 0, nr, cell.date);
            if (r == 0) {
                best = 0;
                return false;
            }
            best = std::max(best, r);
        }
        return best != 0;
    });
    return best != 0 ? ObjektInsert::Added : ObjektInsert::Failed;
}

bool DeleteObjekt(const MonthCell& cell) {
    bool found = false;
    ChangeDailyLists(u"Beim Löschen von Datensätzen ist ein Fehler aufgetreten!"_s, [&] {
        const int tourId = dailyTourId(cell.tourNr, cell.date);
        if (tourId == 0 ||
            !IntPairExists(kDb, kObjects, u"A_TourID;A_ObjektNr"_s, tourId, cell.objektNr))
            return false;
        // found is set as soon as the object is listed, even if it has no generated row to remove.
        found = true;
        auto rows = activityRows(tourId, cell.objektNr);
        QList<table::Bookmark> generated;
        // Only rows of source SourceAutomatic are bookmarked. Manual and appointment rows stay,
        // and then so does the object row, because dropEmptyObject still finds activities.
        for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
            if (FieldInt(*rows, u"A_Source"_s) == SourceAutomatic)
                generated.append(rows->bookmark());
        // Deletion happens after the scan, through the bookmarks taken during it.
        for (const table::Bookmark& mark : std::as_const(generated)) {
            rows->gotoBookmark(mark);
            removeActivity(*rows, cell.tourNr, cell.date);
        }
        rows.reset();
        dropEmptyObject(tourId, cell.objektNr);
        return true;
    });
    return found;
}

std::optional<DayDeliveryNote> DeliveryNoteOfDay(const MonthCell& cell) {
    const int tourId = dailyTourId(cell.tourNr, cell.date);
    auto objects = OpenTempTable(kDb, kObjects);
    if (tourId == 0 || !objects->locate({u"A_TourID"_s, u"A_ObjektNr"_s}, {tourId, cell.objektNr}))
        return std::nullopt;
    DayDeliveryNote note;
    // toid is the object row's own id, which StoreDeliveryNoteId later uses to find the row again.
    note.toid = FieldInt(*objects, u"A_TOID"_s);
    if (const int lsId = FieldInt(*objects, u"A_LsID"_s); lsId != 0)
        note.nr = GetOpenLSNrById(lsId);
    // When A_LsID is 0 or names no open note, FindOpenLSOfObjekt fills the number, which may stay
    // empty.
    if (note.nr.isEmpty())
        FindOpenLSOfObjekt(cell.objektNr, kLsTypTageslisten, note.nr);
    return note;
}

void StoreDeliveryNoteId(int toid, int lsId) {
    ChangeDailyLists(u"Der Lieferschein konnte nicht in der Tagesliste vermerkt werden."_s, [&] {
        auto objects = OpenTempTable(kDb, kObjects);
        // The object row is found by A_TOID alone, so neither tour nor date is needed. An unknown
        // toid writes nothing.
        if (!objects->locate({u"A_TOID"_s}, {toid}))
            return false;
        objects->edit();
        set(*objects, u"A_LsID"_s, lsId);
        objects->post();
        return true;
    });
}

DropVerdict CheckMonthDrop(const MonthPick& pick, const MonthDrop& drop, int todayCol,
                           QStringList& messages) {
    // The target tour is the drop row's tour on the tour grid and the picked tour otherwise.
    // Dropping onto the picked tour's own date gives Same with no message.
    const int targetTour = drop.grid == MonthGrid::Tours ? drop.tourNr : pick.tourNr;
    if (targetTour == pick.tourNr && drop.date == pick.date)
        return DropVerdict::Same;
    // The optional reason is appended before the general message, so the general message always
    // comes last.
    const auto refuse = [&messages](const QString& why = {}) {
        if (!why.isEmpty())
            messages.append(why);
        messages.append(kInvalid);
        return DropVerdict::Refused;
    };
    if (drop.grid != MonthGrid::Tours || drop.column < todayCol)
        return refuse();
    // A drop from the object or activity grid needs a list on the target day to receive the work.
    if (pick.grid != MonthGrid::Tours && !drop.targetHasList)
        return refuse();
    const int sourceId = dailyTourId(pick.tourNr, pick.date);
    switch (pick.grid) {
    case MonthGrid::Tours:
        // A list keeps its tour number, staff and pattern: only its date may change.
        if (drop.tourNr != pick.tourNr)
            return refuse();
        // Both the grid's flag and the database are checked, so an existing list blocks the move
        // even when the grid does not flag it.
        if (drop.targetHasList || dailyTourId(drop.tourNr, drop.date) != 0)
            return refuse(u"Diese Tour existiert bereits zum angegebenen Datum!"_s);
        // With no source list the appointment scan is skipped.
        if (sourceId != 0 && tourHasAppointments(sourceId))
            return refuse(u"In der Tour sind nicht manipulierbare Termineinträge enthalten!"_s);
        break;
    case MonthGrid::Objects:
        // Nothing to carry: an object without rows on that day.
        if (sourceId == 0 || !hasActivities(sourceId, pick.objektNr))
            return refuse();
        if (objectHasAppointments(sourceId, pick.objektNr))
            return refuse(u"Im Objekt sind nicht manipulierbare Termineinträge enthalten!"_s);
        break;
    case MonthGrid::Activities: {
        // A missing row and an appointment row both get the appointment refusal text.
        auto row = locateActivity(sourceId, pick.objektNr, pick.taetigNr);
        if (!row || isAppointment(*row))
            return refuse(MonthAppointmentRefusal());
        break;
    }
    }
    return DropVerdict::Accepted;
}

// Only the tour row's A_Date changes. Its objects and activities keep their A_TourID and move with
// it. The result stays TourNotFound when the tour has no list on the picked date.
MonthMove MonMoveTour(const MonthPick& pick, const QDate& targetDate) {
    MonthMove result = MonthMove::TourNotFound;
    ChangeDailyLists(kMoveFailed, [&] {
        auto tours = OpenTempTable(kDb, kTours, u"I_DateTour"_s);
        if (!tours->findKey({pick.date, pick.tourNr}))
            return false;
        tours->edit();
        set(*tours, u"A_Date"_s, targetDate);
        tours->post();
        // The special functions of its rows are keyed by date and follow it.
        auto functions = OpenTempTable(kDb, kFunctions, u"I_DTOT"_s);
        functions->setRange({pick.date, pick.tourNr}, {pick.date, pick.tourNr});
        QList<table::Bookmark> marks;
        // The notes of jobs placed elsewhere stay with their day, which the
        // whole list now leaves too.
        for (functions->first(); !functions->eof() && !functions->isEmpty(); functions->next())
            if (!IsPlacementNote(*functions))
                marks.append(functions->bookmark());
        // The range on the old date is cancelled before the rows get the new date, which takes
        // them out of that range.
        functions->cancelRange();
        for (const table::Bookmark& mark : std::as_const(marks)) {
            functions->gotoBookmark(mark);
            functions->edit();
            set(*functions, u"FL_Date"_s, targetDate);
            functions->post();
        }
        functions.reset();
        // The whole-list note is written for the old date after the function cursor is closed.
        NoteListPlacedElsewhere(pick.date, pick.tourNr);
        result = MonthMove::Moved;
        return true;
    });
    return result;
}

// Only the activity numbers kept in the pick are moved. A number with no source row, or one the
// target does not take, is skipped and stays on the source. Moved rows carry their backlog, and a
// row already on the target is raised by it plus one. The result is Moved when at least one row
// moved.
MonthMove MonMoveObjekt(const MonthPick& pick, int targetTourNr, const QDate& targetDate) {
    bool any = false;
    ChangeDailyLists(kMoveFailed, [&] {
        const int sourceId = dailyTourId(pick.tourNr, pick.date);
        if (sourceId == 0)
            return false;
        // The times are read once, before the loop, so each new target object row can fall back to
        // the source visit's times.
        const VisitTimes times = listedTimes(sourceId, pick.objektNr);
        for (const int taetigNr : pick.objectActivities) {
            auto row = locateActivity(sourceId, pick.objektNr, taetigNr);
            if (!row)
                continue;
            const int backlog = FieldInt(*row, u"A_Rueckstand"_s);
            if (addTaetigToDay(targetTourNr, pick.objektNr, backlog, taetigNr, targetDate, times) ==
                0)
                continue;
            // The source row is looked up again on a new cursor after the target has been written.
            row = locateActivity(sourceId, pick.objektNr, taetigNr);
            removeActivity(*row, pick.tourNr, pick.date);
            NotePlacedElsewhere(pick.date, pick.tourNr, pick.objektNr, taetigNr);
            any = true;
        }
        // This runs whether or not anything moved. The source object row goes only when no
        // activity is left.
        dropEmptyObject(sourceId, pick.objektNr);
        return any;
    });
    return moved(any);
}

MonthMove MonMoveTaetig(const MonthPick& pick, int targetTourNr, const QDate& targetDate) {
    MonthMove result = MonthMove::NotMoved;
    ChangeDailyLists(kMoveFailed, [&] {
        // The target list is checked first, so TourNotFound refers to the target. A missing source
        // list yields TaetigNotFound through locateActivity.
        if (dailyTourId(targetTourNr, targetDate) == 0) {
            result = MonthMove::TourNotFound;
            return false;
        }
        const int sourceId = dailyTourId(pick.tourNr, pick.date);
        auto row = locateActivity(sourceId, pick.objektNr, pick.taetigNr);
        if (!row) {
            result = MonthMove::TaetigNotFound;
            return false;
        }
        const int n = FieldInt(*row, u"A_Rueckstand"_s);
        row.reset();
        const VisitTimes times = listedTimes(sourceId, pick.objektNr);
        int added = 0;
        // With backlog 0 the whole row moves. Otherwise a row with backlog n counts n + 1
        // executions, and one is split off. A later date keeps n - 1 on the source and sends
        // backlog 0. An earlier date leaves 0 on the source and sends n - 1. With n = 3 that is 2
        // kept and 0 sent, or 0 kept and 2 sent: four executions either way.
        if (n == 0) {
            added =
                addTaetigToDay(targetTourNr, pick.objektNr, 0, pick.taetigNr, targetDate, times);
            if (added != 0) {
                row = locateActivity(sourceId, pick.objektNr, pick.taetigNr);
                removeActivity(*row, pick.tourNr, pick.date);
                row.reset();
                NotePlacedElsewhere(pick.date, pick.tourNr, pick.objektNr, pick.taetigNr);
                dropEmptyObject(sourceId, pick.objektNr);
            }
        } else {
            const bool later = targetDate > pick.date;
            row = locateActivity(sourceId, pick.objektNr, pick.taetigNr);
            row->edit();
            set(*row, u"A_Rueckstand"_s, later ? n - 1 : 0);
            row->post();
            row.reset();
            added = addTaetigToDay(targetTourNr, pick.objektNr, later ? 0 : n - 1, pick.taetigNr,
                                   targetDate, times);
        }
        // A target that takes nothing would lose executions: nothing changes then.
        if (added == 0)
            return false;
        result = MonthMove::Moved;
        return true;
    });
    return result;
}
