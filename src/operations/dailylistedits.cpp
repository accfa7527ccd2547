/*
 * Carries out the changes to the daily lists. Each public entry point runs its writes through
 * ChangeDailyLists, which refuses the change while another workstation holds the write lock of the
 * activities. It opens one transaction, commits only when the work lambda returns true, and turns
 * any other failure into a DbError that starts with the change's text. The helpers open their own
 * cursors with OpenTempTable and pass keys to one another. dailyTour turns a TglTour id into a
 * tour number and date. copyActivity and addActivityRow either raise the backlog of an existing
 * row or append a row with a fresh A_TOTID. Moves and deletions end with DropEmptiedDailyList.
 * Bulk completion locks the activities table and sends one UPDATE per daily tour.
 */
#include "operations/dailylistedits.h"

#include "core/data/dailyrules/appointmentrules.h"
#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/dbhelpers.h"
#include "core/values/rangeerrors.h"
#include "operations/dailylistwriter.h"
#include "operations/placedjobs.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QtNumeric>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

const QString kDb = u"LumoDB"_s;
const QString kTours = u"TglTour.DB"_s;
const QString kObjects = u"TglObj.DB"_s;
const QString kActivities = u"TglTaet.DB"_s;
const QString kFunctions = u"Tglfunc.db"_s;
// Raised when a row or daily tour that is looked up by key is no longer there.
const QString kRecordGone = u"Der Eintrag der Tagesliste wurde inzwischen gelöscht."_s;

void set(Table& t, const QString& field, const QVariant& value) {
    t.field(field).setValue(value);
}

// A TglTour row reduced to its key, tour number and date. The deletes fall back to tour number 0
// and an invalid date when the tour row is missing.
struct DailyTour {
    int id = 0;
    int tourNr = 0;
    QDate date;
};

// Uses a cursor of its own and gives nullopt when the id is missing. An empty A_Date gives an
// invalid QDate instead of an error.
std::optional<DailyTour> dailyTour(int id) {
    auto tours = OpenTempTable(kDb, kTours);
    if (!tours->locate({u"A_TourID"_s}, {id}))
        return std::nullopt;
    return DailyTour{id, FieldInt(*tours, u"A_TourNr"_s),
                     tours->field(u"A_Date"_s).asDateOr(QDate())};
}

// Whether another workstation holds the write lock of the activities, as a
// generation run does.
bool generatingElsewhere(table::Database& db) {
    table::Session* session = db.session();
    // Without a session there is no lock to probe, so the answer is no.
    if (!session)
        return false;
    try {
        // Only a RecordLocked failure counts as a generation run elsewhere. Any other TableError
        // goes on to the caller.
        session->checkWritable(db.lockKey(), table::physicalName(kActivities));
    } catch (const table::TableError& e) {
        if (e.kind() == table::TableError::RecordLocked)
            return true;
        throw;
    }
    return false;
}

// A DbError gives its own message. Any other exception gives its what() text, read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

// Gives backlog + by + 1. For example, backlog 2 raised by 3 gives 6. An int overflow, or a sum
// above 32767, raises the overflow error instead of being cut to qint16.
qint16 raisedBacklog(int backlog, int by) {
    int raised = 0;
    if (qAddOverflow(backlog, by, &raised) || qAddOverflow(raised, 1, &raised) ||
        raised > std::numeric_limits<qint16>::max())
        RaiseOverflowError();
    return qint16(raised);
}

// The rows of one object of a daily tour, by key.
QList<int> activityIds(int tglTourId, int objektNr) {
    // The leading fields of I_TourObjTaetig are the tour id and the object number, so an equal
    // start and end keep only this object's rows. Callers visit the rows later by these ids.
    auto rows = OpenTempTable(kDb, kActivities, u"I_TourObjTaetig"_s);
    rows->setRange({tglTourId, objektNr}, {tglTourId, objektNr});
    QList<int> ids;
    for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
        ids.append(FieldInt(*rows, u"A_TOTID"_s));
    return ids;
}

// Special functions are keyed by date, tour number, object and activity, not by row id. That is
// why the daily tour's date and number are needed to find one.
bool locateFunction(Table& functions, const DailyTour& tour, int objektNr, int taetigNr) {
    return functions.locate({u"FL_Date"_s, u"FL_TourNr"_s, u"FL_ObjNr"_s, u"FL_TaetigNr"_s},
                            {tour.date, tour.tourNr, objektNr, taetigNr});
}

// Removes the row the cursor stands on with its special function; its
// appointment loses the link only when asked (a moved row's appointment
// already points at the copy).
void removeActivityRow(Table& row, const DailyTour& tour, bool unlinkAppointment) {
    // The keys are read before anything is deleted, because they are needed for the function
    // lookup and the unlink.
    const int objektNr = FieldInt(row, u"A_ObjNr"_s);
    const int taetigNr = FieldInt(row, u"A_TaetigNr"_s);
    const int termId = FieldInt(row, u"A_TermID"_s);
    auto functions = OpenTempTable(kDb, kFunctions);
    if (locateFunction(*functions, tour, objektNr, taetigNr))
        functions->deleteRecord();
    // Row 0 and tour 0 are passed with the tour's date, which takes the appointment off this list.
    if (unlinkAppointment && termId != 0)
        LinkTermObjToTaglist(termId, 0, 0, tour.date);
    // The row itself goes last, after its fields were read and its function removed.
    row.deleteRecord();
}

// The source row (where the cursor stands) onto the object of the target
// daily tour: the backlog of the same activity there raised, or a copy.
// The key of the resulting row.
int copyActivity(Table& source, int targetTourId, int objektNr) {
    const int taetigNr = FieldInt(source, u"A_TaetigNr"_s);
    const int backlog = FieldInt(source, u"A_Rueckstand"_s);
    auto target = OpenTempTable(kDb, kActivities, u"I_TourObjTaetig"_s);
    // Activity number 0 never merges: it always gets a new copy. With a match, a target backlog of
    // 2 and a source backlog of 3 become 6.
    if (taetigNr != 0 && target->findKey({targetTourId, objektNr, taetigNr})) {
        target->edit();
        set(*target, u"A_Rueckstand"_s,
            raisedBacklog(FieldInt(*target, u"A_Rueckstand"_s), backlog));
        const int termId = FieldInt(source, u"A_TermID"_s);
        // The target keeps its own appointment. It takes the source's appointment only when it has
        // none.
        if (termId != 0 && FieldInt(*target, u"A_TermID"_s) == 0)
            set(*target, u"A_TermID"_s, termId);
        target->post();
        return FieldInt(*target, u"A_TOTID"_s);
    }
    // The id is drawn before append, so the key lies inside the caller's transaction.
    const int id = GetNextId(kDb, kActivities, u"A_TOTID"_s);
    const QString service = FieldText(source, u"A_ServiceID"_s);
    target->append();
    set(*target, u"A_TOTID"_s, id);
    set(*target, u"A_TourID"_s, targetTourId);
    set(*target, u"A_ObjNr"_s, objektNr);
    set(*target, u"A_TaetigNr"_s, taetigNr);
    set(*target, u"A_Source"_s, SourceMoved);
    set(*target, u"A_State"_s, StateOpen);
    set(*target, u"A_Rueckstand"_s, backlog);
    set(*target, u"A_LsID"_s, FieldInt(source, u"A_LsID"_s));
    set(*target, u"A_ServiceID"_s, service.isEmpty() ? u"*"_s : service);
    set(*target, u"A_TermID"_s, FieldInt(source, u"A_TermID"_s));
    // The four free texts are copied value for value from the source row.
    for (const char* text : {"A_Param", "A_ZusatzText", "A_TourText", "A_KontrollText"})
        set(*target, QString::fromLatin1(text), source.field(QString::fromLatin1(text)).value());
    target->post();
    return id;
}

// MoveDailyActivity inside a change; false when no row resulted.
bool moveActivity(TDataModule1& dm, int totId, int tourNr, const QDate& date) {
    auto source = OpenTempTable(kDb, kActivities);
    // The row may have been deleted since the form read it. The DbError then undoes the whole
    // change.
    if (!source->locate({u"A_TOTID"_s}, {totId}))
        throw DbError(kRecordGone);
    const int sourceTourId = FieldInt(*source, u"A_TourID"_s);
    const int objektNr = FieldInt(*source, u"A_ObjNr"_s);
    const std::optional<DailyTour> from = dailyTour(sourceTourId);
    if (!from)
        throw DbError(kRecordGone);
    // The target list may be created here. Returning false for 0 or for the row's own list makes
    // ChangeDailyLists undo anything already written.
    const int targetTourId = GetOrCreateTglTour(dm, tourNr, date);
    if (targetTourId == 0 || targetTourId == sourceTourId)
        return false;
    // The target object row is made when missing, with delivery note 0.
    const int targetObject = GetOrCreateTglObjekt(dm, tourNr, targetTourId, objektNr, 0);
    if (targetObject == 0)
        return false;
    auto objects = OpenTempTable(kDb, kObjects);
    // The description is copied only when it is not empty, so an existing description on the
    // target is not cleared.
    if (objects->locate({u"A_TourID"_s, u"A_ObjektNr"_s}, {sourceTourId, objektNr})) {
        const QString description = FieldText(*objects, u"A_ObjektBez"_s);
        if (!description.isEmpty())
            SetTglObjektBez(targetObject, description);
    }
    const int copy = copyActivity(*source, targetTourId, objektNr);
    // The appointment is linked to the resulting row, either the copy or the existing row whose
    // backlog was raised, with the new tour and date.
    if (const int termId = FieldInt(*source, u"A_TermID"_s); termId != 0)
        LinkTermObjToTaglist(termId, copy, tourNr, date);
    // The note is made under the day and tour the job left, so a later generation does not plan it
    // there again.
    NotePlacedElsewhere(from->date, from->tourNr, objektNr, FieldInt(*source, u"A_TaetigNr"_s));
    // The appointment is not unlinked: it was just linked to the copy, and clearing the link would
    // undo that.
    removeActivityRow(*source, *from, false);
    source.reset();
    DropEmptiedDailyList(sourceTourId, objektNr);
    return true;
}

// The special functions of an object's rows follow it to another list.
void moveFunctions(const DailyTour& from, int objektNr, int tourNr, const QDate& date) {
    auto functions = OpenTempTable(kDb, kFunctions, u"I_DTOT"_s);
    // The I_DTOT range selects the functions of this object on the source day and tour.
    functions->setRange({from.date, from.tourNr, objektNr}, {from.date, from.tourNr, objektNr});
    // Bookmarks are collected first and the range is dropped before editing. Changing FL_Date and
    // FL_TourNr takes each row out of the range, so editing during the walk would disturb it.
    QList<table::Bookmark> marks;
    // The notes of jobs placed elsewhere stay with the day they left.
    for (functions->first(); !functions->eof() && !functions->isEmpty(); functions->next())
        if (!IsPlacementNote(*functions))
            marks.append(functions->bookmark());
    // Without the range, gotoBookmark can reach rows whose keys no longer match it.
    functions->cancelRange();
    for (const table::Bookmark& mark : marks) {
        functions->gotoBookmark(mark);
        functions->edit();
        set(*functions, u"FL_Date"_s, date);
        set(*functions, u"FL_TourNr"_s, tourNr);
        functions->post();
    }
}

// The activity's master values for a manual row.
struct MasterActivityTexts {
    QString name, tourText, kontrollText;
};

// The activity is looked up by T_Nr in the master given. T_Match becomes the row's name text.
std::optional<MasterActivityTexts> masterActivity(Table& activities, int taetigNr) {
    if (!activities.locate({u"T_Nr"_s}, {taetigNr}))
        return std::nullopt;
    return MasterActivityTexts{FieldText(activities, u"T_Match"_s),
                               FieldText(activities, u"T_TextTour"_s),
                               FieldText(activities, u"T_TextKontroll"_s)};
}

// The row of AddDailyListActivityTo inside a change; 0 when the object does not exist.
int addActivityRow(TDataModule1& dm, int tglTourId, const DailyActivityValues& v) {
    // v.lsId is used only when the object row is made. The new activity row itself always gets
    // A_LsID 0.
    if (GetOrCreateTglObjekt(dm, v.tourNr, tglTourId, v.objektNr, v.lsId) == 0)
        return 0;
    auto rows = OpenTempTable(kDb, kActivities, u"I_TourObjTaetig"_s);
    // An existing row only has its backlog raised, by v.rueckstand + 1. All other values in v are
    // ignored.
    if (rows->findKey({tglTourId, v.objektNr, v.taetigNr})) {
        rows->edit();
        set(*rows, u"A_Rueckstand"_s,
            raisedBacklog(FieldInt(*rows, u"A_Rueckstand"_s), v.rueckstand));
        rows->post();
        return FieldInt(*rows, u"A_TOTID"_s);
    }
    const int id = GetNextId(kDb, kActivities, u"A_TOTID"_s);
    rows->append();
    set(*rows, u"A_TOTID"_s, id);
    set(*rows, u"A_TourID"_s, tglTourId);
    set(*rows, u"A_ObjNr"_s, v.objektNr);
    set(*rows, u"A_TaetigNr"_s, v.taetigNr);
    set(*rows, u"A_Source"_s, v.source);
    set(*rows, u"A_State"_s, v.state);
    set(*rows, u"A_Rueckstand"_s, v.rueckstand);
    set(*rows, u"A_LsID"_s, 0);
    set(*rows, u"A_ServiceID"_s, v.serviceId);
    set(*rows, u"A_TermID"_s, v.termId);
    set(*rows, u"A_ZusatzText"_s, v.zusatzText);
    set(*rows, u"A_Param"_s, v.param);
    set(*rows, u"A_TourText"_s, v.tourText);
    set(*rows, u"A_KontrollText"_s, v.kontrollText);
    rows->post();
    return id;
}

// Keeps other workstations off the activities while a bulk change writes
// them past the cursors: taken only when no other workstation edits a row.
class ActivitiesLock {
public:
    // When lockTable fails because something is locked, a generation elsewhere gives
    // DailyListsBusy. Otherwise another workstation is editing a row, which gives the plain
    // DbError below.
    ActivitiesLock() : m_rows(OpenTempTable(kDb, kActivities)) {
        try {
            m_rows->lockTable();
        } catch (const table::TableError& e) {
            if (e.kind() != table::TableError::RecordLocked)
                throw;
            if (generatingElsewhere(*m_rows->database()))
                throw DailyListsBusy();
            throw DbError(u"Einträge der Tageslisten werden gerade an einem anderen Arbeitsplatz "
                          u"bearbeitet."_s);
        }
    }
    // A destructor must not throw, so an unlock failure is swallowed.
    ~ActivitiesLock() {
        try {
            m_rows->unlockTable();
        } catch (...) {
            // The lock goes with the session at the latest.
        }
    }
    ActivitiesLock(const ActivitiesLock&) = delete;
    ActivitiesLock& operator=(const ActivitiesLock&) = delete;

private:
    // The cursor whose table lock this object holds. It stays open for as long as the lock object
    // lives.
    std::unique_ptr<Table> m_rows;
};

// Open rows of the daily tours become done, in one statement a tour.
int setOpenRowsDone(const QList<int>& tglTourIds, int objektNr) {
    auto db = table::aliases::database(kDb);
    // With objektNr 0 the object condition is left out and the whole tour is set. For tours {11,
    // 12} and object 0 this runs twice, with parameters {StateDone, 11, StateOpen} and then
    // {StateDone, 12, StateOpen}.
    const QString sql = u"UPDATE "_s + table::quoted(table::physicalName(kActivities)) +
                        u" SET \"A_State\" = ? WHERE \"A_TourID\" = ? AND \"A_State\" = ?"_s +
                        (objektNr != 0 ? u" AND \"A_ObjNr\" = ?"_s : QString());
    int changed = 0;
    for (const int id : tglTourIds) {
        QVariantList params{StateDone, id, StateOpen};
        if (objektNr != 0)
            params.append(objektNr);
        // The counts that execSql returns are summed. A sum past the int range raises the overflow
        // error.
        if (qAddOverflow(changed, db->execSql(sql, params), &changed))
            RaiseOverflowError();
    }
    return changed;
}

int bulkDone(const QString& what, const QList<int>& tglTourIds, int objektNr) {
    // An empty list returns 0 without opening a transaction or taking the lock.
    if (tglTourIds.isEmpty())
        return 0;
    int changed = 0;
    ChangeDailyLists(what, [&] {
        // The lock lives only as long as the lambda, so it is released when the lambda returns,
        // before ChangeDailyLists commits.
        const ActivitiesLock lock;
        changed = setOpenRowsDone(tglTourIds, objektNr);
        // The lambda always returns true, so the change commits even when no row was open.
        return true;
    });
    return changed;
}

QList<int> dailyToursOf(const QDate& day) {
    auto tours = OpenTempTable(kDb, kTours, u"I_DateTour"_s);
    // The date is the leading field of I_DateTour, so this range holds every daily tour of that
    // day.
    tours->setRange({day}, {day});
    QList<int> ids;
    for (tours->first(); !tours->eof() && !tours->isEmpty(); tours->next())
        ids.append(FieldInt(*tours, u"A_TourID"_s));
    return ids;
}

const QString kDoneFailed = u"Die offenen Positionen konnten nicht erledigt gesetzt werden."_s;

} // namespace

DailyListsBusy::DailyListsBusy()
    : DbError(u"An einem anderen Arbeitsplatz werden gerade Tageslisten erzeugt.\r"
              u"Bitte versuchen Sie es nach dem Ende der Erstellung noch einmal; "
              u"es wurde nichts geändert."_s) {}

bool ChangeDailyLists(const QString& what, const std::function<bool()>& work) {
    auto db = table::aliases::database(kDb);
    try {
        // The check comes before the transaction opens, so a busy refusal writes nothing.
        if (generatingElsewhere(*db))
            throw DailyListsBusy();
        // Leaving this scope without commit, through a false return or an exception, undoes what
        // work wrote, as the header promises.
        table::Transaction tx(*db);
        if (!work())
            return false;
        tx.commit();
        return true;
    } catch (const Abort&) {
        throw;
    } catch (const DailyListsBusy&) {
        throw;
    } catch (const table::TableError& e) {
        // A lock conflict during the work becomes DailyListsBusy only when a generation holds the
        // activities. Any other TableError carries the change's text, a carriage return and the
        // table's message.
        if (e.kind() == table::TableError::RecordLocked && generatingElsewhere(*db))
            throw DailyListsBusy();
        throw DbError(what + u'\r' + e.message());
    } catch (const std::exception& e) {
        throw DbError(what + u'\r' + errorText(e));
    }
}

QDate NextTourDate(int tourNr, const QDate& date) {
    auto tours = OpenTempTable(kDb, u"Touren.DB"_s);
    if (!tours->locate({u"TO_Nr"_s}, {tourNr}))
        return date;
    const QDate stored = tours->field(u"TO_NextDate"_s).asDateOr(QDate());
    QDate next = stored.isValid() ? stored : date;
    // The date moves forward by whole weeks until it lies after date. A stored date 10 days before
    // date gives 10 / 7 + 1 = 2 weeks, so the result is 4 days after date. A stored date equal to
    // date gives one week. A stored date already after date is kept.
    if (next <= date)
        next = next.addDays(7 * (next.daysTo(date) / 7 + 1));
    return next;
}

bool SetDailyActivityState(int totId, int state) {
    return ChangeDailyLists(u"Der Status der Tätigkeit konnte nicht geändert werden."_s, [&] {
        auto rows = OpenTempTable(kDb, kActivities);
        if (!rows->locate({u"A_TOTID"_s}, {totId}))
            throw DbError(kRecordGone);
        // When the row already has the state, false undoes the transaction and the caller learns
        // that nothing was written.
        if (FieldInt(*rows, u"A_State"_s) == state)
            return false;
        rows->edit();
        set(*rows, u"A_State"_s, state);
        rows->post();
        if (const int termId = FieldInt(*rows, u"A_TermID"_s); termId != 0) {
            auto appointments = OpenTempTable(kDb, u"TermObj.DB"_s);
            if (appointments->locate({u"T_ID"_s}, {termId})) {
                appointments->edit();
                set(*appointments, u"T_Erledigt"_s, state == StateSkipped || state == StateDone);
                appointments->post();
            }
        }
        return true;
    });
}

bool MoveDailyActivity(TDataModule1& dm, int totId, int tourNr, const QDate& date) {
    return ChangeDailyLists(u"Die Tätigkeit konnte nicht verlegt werden."_s,
                            [&] { return moveActivity(dm, totId, tourNr, date); });
}

ObjectMove MoveDailyObject(TDataModule1& dm, int tglTourId, int objektNr, int tourNr,
                           const QDate& date) {
    // This is read outside the transaction, so a missing tour raises a DbError without the move's
    // text.
    const std::optional<DailyTour> from = dailyTour(tglTourId);
    if (!from)
        throw DbError(kRecordGone);
    // The same tour and date need no transaction at all.
    if (from->tourNr == tourNr && from->date == date)
        return ObjectMove::SameList;
    bool same = false;
    const bool moved = ChangeDailyLists(u"Das Objekt konnte nicht verlegt werden."_s, [&] {
        const int target = GetOrCreateTglTour(dm, tourNr, date);
        if (target == 0)
            return false;
        // GetOrCreateTglTour can still resolve to this very list. A false return alone would read
        // as NotMoved, so the flag carries SameList out of the lambda.
        if (target == tglTourId) {
            same = true;
            return false;
        }
        // The ids are gathered before any row moves, from the source list.
        const QList<int> ids = activityIds(tglTourId, objektNr);
        // When the target already lists the object, each row is merged through moveActivity. Any
        // false return undoes every row moved before it.
        if (IntPairExists(kDb, kObjects, u"A_TourID;A_ObjektNr"_s, target, objektNr)) {
            for (const int id : ids)
                if (!moveActivity(dm, id, tourNr, date))
                    return false;
            // The object row went with its last activity; one without any goes now.
            DropEmptiedDailyList(tglTourId, objektNr);
            return true;
        }
        // Otherwise the object row is pointed at the target list, and its rows keep their ids.
        // That is why appointments are relinked with the unchanged id.
        auto objects = OpenTempTable(kDb, kObjects);
        if (!objects->locate({u"A_TourID"_s, u"A_ObjektNr"_s}, {tglTourId, objektNr}))
            throw DbError(kRecordGone);
        objects->edit();
        set(*objects, u"A_TourID"_s, target);
        objects->post();
        auto rows = OpenTempTable(kDb, kActivities);
        for (const int id : ids) {
            // A row deleted in the meantime is skipped instead of failing the move.
            if (!rows->locate({u"A_TOTID"_s}, {id}))
                continue;
            rows->edit();
            set(*rows, u"A_TourID"_s, target);
            rows->post();
            if (const int termId = FieldInt(*rows, u"A_TermID"_s); termId != 0)
                LinkTermObjToTaglist(termId, id, tourNr, date);
            NotePlacedElsewhere(from->date, from->tourNr, objektNr,
                                FieldInt(*rows, u"A_TaetigNr"_s));
        }
        rows.reset();
        // The special functions follow after the rows, keyed by the old day and tour number.
        moveFunctions(*from, objektNr, tourNr, date);
        DropEmptiedDailyList(tglTourId, objektNr);
        return true;
    });
    // SameList is checked first, because in that case the lambda also returned false.
    if (same)
        return ObjectMove::SameList;
    return moved ? ObjectMove::Moved : ObjectMove::NotMoved;
}

bool AddDailyListActivityTo(TDataModule1& dm, int tglTourId, const DailyActivityValues& values) {
    return ChangeDailyLists(u"Die Tätigkeit konnte nicht in die Tagesliste übernommen werden."_s,
                            [&] { return addActivityRow(dm, tglTourId, values) != 0; });
}

ManualAdd AddObjectToDailyTour(TDataModule1& dm, int tglTourId, int objektNr) {
    // This check runs outside the transaction. An object already on the list writes nothing.
    if (IntPairExists(kDb, kObjects, u"A_TourID;A_ObjektNr"_s, tglTourId, objektNr))
        return ManualAdd::AlreadyListed;
    const std::optional<DailyTour> tour = dailyTour(tglTourId);
    if (!tour)
        throw DbError(kRecordGone);
    const bool added =
        ChangeDailyLists(u"Das Objekt konnte nicht in die Tagesliste übernommen werden."_s, [&] {
            // A failure to make the object row undoes the change, and the caller gets NotFound.
            if (GetOrCreateTglObjekt(dm, tour->tourNr, tglTourId, objektNr, 0) == 0)
                return false;
            // Every ObjTaet row of the object is added, with no check whether it is due.
            auto objectActivities = OpenTempTable(kDb, u"ObjTaet.db"_s, u"I_TsObjekt"_s);
            objectActivities->setRange({objektNr}, {objektNr});
            auto master = OpenTempTable(kDb, u"Taetig.DB"_s);
            for (objectActivities->first();
                 !objectActivities->eof() && !objectActivities->isEmpty();
                 objectActivities->next()) {
                DailyActivityValues v;
                v.tourNr = tour->tourNr;
                v.objektNr = objektNr;
                v.taetigNr = FieldInt(*objectActivities, u"TS_Taetigkeit"_s);
                v.source = SourceManual;
                const QString service = FieldText(*objectActivities, u"TS_ServiceID"_s);
                v.serviceId = service.isEmpty() ? u"*"_s : service;
                v.param = FieldText(*objectActivities, u"TS_Param"_s);
                // An activity missing from the master gets a row with empty texts.
                if (const auto texts = masterActivity(*master, v.taetigNr)) {
                    v.zusatzText = texts->name;
                    v.tourText = texts->tourText;
                    v.kontrollText = texts->kontrollText;
                }
                // The return value is not used.
                addActivityRow(dm, tglTourId, v);
            }
            return true;
        });
    // NotFound also covers a change that ChangeDailyLists did not commit.
    return added ? ManualAdd::Added : ManualAdd::NotFound;
}

ManualAdd AddActivityToDailyObject(TDataModule1& dm, int tglTourId, int objektNr, int taetigNr) {
    // The duplicate check uses a cursor of its own and runs before the transaction.
    if (OpenTempTable(kDb, kActivities, u"I_TourObjTaetig"_s)
            ->findKey({tglTourId, objektNr, taetigNr}))
        return ManualAdd::AlreadyListed;
    const std::optional<DailyTour> tour = dailyTour(tglTourId);
    if (!tour)
        throw DbError(kRecordGone);
    auto master = OpenTempTable(kDb, u"Taetig.DB"_s);
    const std::optional<MasterActivityTexts> texts = masterActivity(*master, taetigNr);
    // An activity unknown to the master writes nothing.
    if (!texts)
        return ManualAdd::NotFound;
    DailyActivityValues v;
    v.tourNr = tour->tourNr;
    v.objektNr = objektNr;
    v.taetigNr = taetigNr;
    v.source = SourceManual;
    v.serviceId = u"*"_s;
    v.zusatzText = texts->name;
    v.tourText = texts->tourText;
    v.kontrollText = texts->kontrollText;
    // A false return (the object could not be found or made) is reported as NotFound.
    return AddDailyListActivityTo(dm, tglTourId, v) ? ManualAdd::Added : ManualAdd::NotFound;
}

void DeleteDailyActivity(int totId) {
    ChangeDailyLists(u"Die Tätigkeit konnte nicht gelöscht werden."_s, [&] {
        auto rows = OpenTempTable(kDb, kActivities);
        // A row that is already gone ends the change quietly, without an error.
        if (!rows->locate({u"A_TOTID"_s}, {totId}))
            return false;
        const int tglTourId = FieldInt(*rows, u"A_TourID"_s);
        const int objektNr = FieldInt(*rows, u"A_ObjNr"_s);
        const std::optional<DailyTour> tour = dailyTour(tglTourId);
        // A missing tour row still lets the row go, with tour number 0 and no date for the
        // function lookup. Its appointment is unlinked.
        removeActivityRow(*rows, tour.value_or(DailyTour{tglTourId, 0, QDate()}), true);
        rows.reset();
        DropEmptiedDailyList(tglTourId, objektNr);
        return true;
    });
}

bool DeleteDailyObject(int tglTourId, int objektNr) {
    bool kept = false;
    bool gone = false;
    ChangeDailyLists(u"Das Objekt konnte nicht gelöscht werden."_s, [&] {
        // An object that is no longer listed makes the lambda return false, so the result stays
        // false.
        if (!IntPairExists(kDb, kObjects, u"A_TourID;A_ObjektNr"_s, tglTourId, objektNr))
            return false;
        const DailyTour tour = dailyTour(tglTourId).value_or(DailyTour{tglTourId, 0, QDate()});
        auto rows = OpenTempTable(kDb, kActivities);
        for (const int id : activityIds(tglTourId, objektNr)) {
            if (!rows->locate({u"A_TOTID"_s}, {id}))
                continue;
            // Only generated rows go. Any other source keeps the object.
            if (FieldInt(*rows, u"A_Source"_s) == SourceAutomatic)
                removeActivityRow(*rows, tour, true);
            else
                kept = true;
        }
        rows.reset();
        // No row left to keep the object: it goes, and the list with it when
        // that was its last work.
        if (!kept)
            gone = true;
        // This is called in either case. When a row was kept, the object row is expected to stay.
        DropEmptiedDailyList(tglTourId, objektNr);
        return true;
    });
    // The result reflects only whether every row went. It does not check what DropEmptiedDailyList
    // removed.
    return gone;
}

int SetDayDone(const QDate& day) {
    return bulkDone(kDoneFailed, dailyToursOf(day), 0);
}

int SetDailyTourDone(int tglTourId) {
    return bulkDone(kDoneFailed, {tglTourId}, 0);
}

int SetDailyObjectDone(int tglTourId, int objektNr) {
    return bulkDone(kDoneFailed, {tglTourId}, objektNr);
}

QDate FirstDailyListDate(const QDate& today) {
    auto tours = OpenTempTable(kDb, kTours, u"I_DateTour"_s);
    // I_DateTour yields the tours by date, so the first valid date is the oldest. Rows with an
    // invalid date are skipped.
    for (tours->first(); !tours->eof() && !tours->isEmpty(); tours->next()) {
        const QDate date = tours->field(u"A_Date"_s).asDateOr(QDate());
        if (date.isValid())
            return date;
    }
    return today;
}

QDate ClosingLimit(const QDate& chosen, const QDate& today) {
    // For example, a limit chosen as today becomes two days before today. A limit chosen five days
    // back stays as it is.
    const QDate latest = today.addDays(-2);
    return chosen > latest ? latest : chosen;
}

int CloseDailyListsUpTo(const QDate& limit, const std::function<void(const QDate&)>& showDay) {
    // The days and their lists, read before anything changes.
    QList<std::pair<QDate, QList<int>>> days;
    {
        auto tours = OpenTempTable(kDb, kTours, u"I_DateTour"_s);
        // This relies on the I_DateTour order by date: the loop stops at the first date after
        // limit, and it groups equal dates that follow one another.
        for (tours->first(); !tours->eof() && !tours->isEmpty(); tours->next()) {
            const QDate date = tours->field(u"A_Date"_s).asDateOr(QDate());
            if (!date.isValid())
                continue;
            if (date > limit)
                break;
            // A new group starts only when the date changes from the previous tour.
            if (days.isEmpty() || days.last().first != date)
                days.append({date, {}});
            days.last().second.append(FieldInt(*tours, u"A_TourID"_s));
        }
    }
    int changed = 0;
    // Each day is its own transaction. When a day fails, bulkDone throws and the days before it
    // stay committed.
    for (const auto& [date, ids] : std::as_const(days)) {
        // An empty showDay function is skipped.
        if (showDay)
            showDay(date);
        const int n =
            bulkDone(u"Die Tageslisten vom %1 konnten nicht erledigt gesetzt werden."_s.arg(
                         date.toString(u"dd.MM.yyyy"_s)),
                     ids, 0);
        if (qAddOverflow(changed, n, &changed))
            RaiseOverflowError();
    }
    return changed;
}
