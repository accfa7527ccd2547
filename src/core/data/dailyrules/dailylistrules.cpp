/*
 * Keeps the daily lists, in which a daily tour (TglTour) holds objects (TglObj) and each object
 * holds activities (TglTaet). InstallDailyListRules binds the rule sets of these tables, the
 * function list and the cost tables, together with the appointment rules. Deletes go downward
 * through the rules: a tour deletes its objects, an object deletes its automatic activities, and
 * an activity clears its appointment link and its function-list entry. A parent with rows left is
 * kept by throwing Abort. The create and rewrite functions used by the appointment link work on
 * cursors of their own. Removing or moving an appointment activity ends in DropEmptiedDailyList,
 * which drops an object left without activities and a tour left without any.
 */
#include "core/data/dailyrules/dailylistrules.h"

#include "core/data/dailyrules/appointmentrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/kostenauszeiterfass.h"
#include "core/data/recordrules.h"
#include "core/data/rulebuilders.h"
#include "core/messages/messagecatalog.h"
#include "core/rights/functionright.h"
#include "core/values/datetimevalue.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <QTime>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kTours = QStringLiteral("TglTour.DB");
const QString kObjects = QStringLiteral("TglObj.DB");
const QString kActivities = QStringLiteral("TglTaet.DB");

void set(Table& t, const char* field, const QVariant& value) {
    t.field(QString::fromLatin1(field)).setValue(value);
}

// Each multi-step change opens one of these and calls commit itself at the end. An early return or
// a throw leaves the function without that commit.
std::unique_ptr<table::Transaction> transaction() {
    return std::make_unique<table::Transaction>(*table::aliases::database(kDb));
}

bool hasActivities(int tglTourId, int objektNr) {
    // IntPairExists checks for a row that has both values in the two fields, listed with ";"
    // between them.
    return IntPairExists(kDb, kActivities, QStringLiteral("A_TourID;A_ObjNr"), tglTourId, objektNr);
}

// A list without work anywhere goes with the objects it still names: no
// list stands without work, to be shown, printed or refilled by a
// generation. True when it went.
bool dropListWithoutWork(int tglTourId) {
    // One activity row anywhere in the tour keeps the whole list, whatever objects it has.
    if (IntValueExists(kDb, kActivities, QStringLiteral("A_TourID"), tglTourId))
        return false;
    QList<int> left;
    {
        // The ids are gathered on an indexed range first and deleted on a second cursor, so the
        // deletes never run inside the range scan. The block closes the range cursor before the
        // deletes start.
        auto objects = OpenTempTable(kDb, kObjects, QStringLiteral("I_TourID"));
        objects->setRange({tglTourId}, {tglTourId});
        // The isEmpty test stops the loop on an empty range.
        for (objects->first(); !objects->eof() && !objects->isEmpty(); objects->next())
            left.append(FieldInt(*objects, "A_TOID"));
    }
    auto objects = OpenTempTable(kDb, kObjects);
    for (const int id : std::as_const(left))
        if (objects->locate({QStringLiteral("A_TOID")}, {id}))
            objects->deleteRecord();
    objects.reset();
    auto tours = OpenTempTable(kDb, kTours);
    // Returns true only when a tour row existed and was deleted. A tour that is already gone gives
    // false even though its objects were removed.
    const bool found = tours->locate({QStringLiteral("A_TourID")}, {tglTourId});
    if (found)
        tours->deleteRecord();
    return found;
}

// The daily tour's date and number; false when the tour row is gone.
bool dailyTourOf(int tglTourId, QDate& date, int& tourNr) {
    auto tours = OpenTempTable(kDb, kTours);
    if (!tours->locate({QStringLiteral("A_TourID")}, {tglTourId}))
        return false;
    const table::Field& d = tours->field(QStringLiteral("A_Date"));
    // A null A_Date gives an invalid QDate.
    date = d.isNull() ? QDate() : d.asDate();
    tourNr = FieldInt(*tours, "A_TourNr");
    return true;
}

// Only automatic rows go; the object stays while any other row is left.
void dailyObjectDeleteRule(TDataModule1& dm, Table& object) {
    WithOwnLock(object, [&] {
        Table& activities = dm.TabTglTaetig();
        // Opens the module's shared activity table for the length of this call.
        OpenForCall opened(activities);
        auto tx = transaction();
        activities.first();
        // After deleteRecord the cursor stands on the following row, so next is called only for a
        // row that is kept.
        while (!activities.eof() && !activities.isEmpty()) {
            if (FieldInt(activities, "A_Source") == SourceAutomatic)
                activities.deleteRecord();
            else
                activities.next();
        }
        // Also rows the view does not show (a filter) keep the object.
        const bool kept =
            hasActivities(FieldInt(object, "A_TourID"), FieldInt(object, "A_ObjektNr"));
        // Committing before the throw keeps the automatic rows deleted even when the object itself
        // stays.
        tx->commit();
        if (kept)
            throw Abort{};
    });
}

// Every object goes through its own rule; a refused one stays and keeps the tour.
void dailyTourDeleteRule(TDataModule1& dm, Table& tour) {
    WithOwnLock(tour, [&] {
        Table& objects = dm.TabTglObjekt();
        OpenForCall opened(objects);
        auto tx = transaction();
        objects.first();
        while (!objects.eof() && !objects.isEmpty()) {
            try {
                // Each delete runs the object's rule above. An Abort from it means that object
                // stays, and the loop moves past it.
                objects.deleteRecord();
            } catch (const Abort&) {
                objects.next();
            }
        }
        const bool kept =
            IntValueExists(kDb, kObjects, QStringLiteral("A_TourID"), FieldInt(tour, "A_TourID"));
        tx->commit();
        if (kept)
            throw Abort{};
    });
}

// A removed activity no longer holds its appointment, nor its special function.
void dailyActivityDeleteRule(TDataModule1& dm, Table& activity) {
    WithOwnLock(activity, [&] {
        auto tx = transaction();
        const int termId = FieldInt(activity, "A_TermID");
        QDate date;
        int tourNr = 0;
        const bool tourFound = dailyTourOf(FieldInt(activity, "A_TourID"), date, tourNr);
        // Clears the appointment's link and its daily-list flag. With the tour found, the
        // appointment also takes the tour's date. With the tour gone, the invalid date leaves its
        // date as it was.
        if (termId != 0)
            LinkTermObjToTaglist(termId, 0, 0, date);
        if (tourFound) {
            Table& functions = dm.TabFunclist();
            OpenForCall opened(functions);
            // The function-list entry is matched on date, tour, object and activity number, and
            // only while the tour row still exists.
            if (functions.locate({QStringLiteral("FL_Date"), QStringLiteral("FL_TourNr"),
                                  QStringLiteral("FL_ObjNr"), QStringLiteral("FL_TaetigNr")},
                                 {date, tourNr, FieldInt(activity, "A_ObjNr"),
                                  FieldInt(activity, "A_TaetigNr")}))
                functions.deleteRecord();
        }
        tx->commit();
    });
}

// A daily tour's number may change only to a tour that exists and has no
// list of its own that day: never two lists for one tour and date.
void checkDailyTourNumber(Table& tour) {
    const int tourNr = FieldInt(tour, "A_TourNr");
    const int id = FieldInt(tour, "A_TourID");
    // An edit that keeps the stored tour number passes without checks, so a list whose tour has
    // since left Touren.DB can still be saved.
    if (tour.state() == table::TableState::Edit) {
        auto stored = OpenTempTable(kDb, kTours);
        if (stored->locate({QStringLiteral("A_TourID")}, {id}) &&
            FieldInt(*stored, "A_TourNr") == tourNr)
            return;
    }
    if (!IntValueExists(kDb, QStringLiteral("Touren.DB"), QStringLiteral("TO_Nr"), tourNr))
        throw RefusedInput(QStringLiteral("Die Tour %1 gibt es nicht.").arg(tourNr));
    const table::Field& dateField = tour.field(QStringLiteral("A_Date"));
    const QDate date = dateField.isNull() ? QDate() : dateField.asDate();
    auto others = OpenTempTable(kDb, kTours, QStringLiteral("I_DateTour"));
    // The range covers all lists with this date and tour number. Any row other than this one
    // refuses: for example, list 13 changed to tour 5 on a date for which list 12 already has tour
    // 5 is refused.
    others->setRange({date, tourNr}, {date, tourNr});
    for (others->first(); !others->eof() && !others->isEmpty(); others->next())
        if (FieldInt(*others, "A_TourID") != id)
            throw RefusedInput(QStringLiteral("Die Tour %1 hat am %2 bereits eine Tagesliste.")
                                   .arg(tourNr)
                                   .arg(date.toString(QStringLiteral("dd.MM.yyyy"))));
}

// The two texts of an activity go into the customer's control report: on a
// list of a past day they change only with "ändern" of function 16
// ("Tageslisten-Rückerfassung"), however the row came to be stored.
void checkPastDayTexts(Table& activity) {
    constexpr FunctionRight kRecordPastDays = EditRightOf(16);
    // Inserts always pass. Edits pass when the user holds the right.
    if (activity.state() != table::TableState::Edit || Holds(kRecordPastDays))
        return;
    auto stored = OpenTempTable(kDb, kActivities);
    // A row not found in the file has no stored texts to compare, and passes.
    if (!stored->locate({QStringLiteral("A_TOTID")}, {FieldInt(activity, "A_TOTID")}))
        return;
    if (FieldText(*stored, "A_TourText") == FieldText(activity, "A_TourText") &&
        FieldText(*stored, "A_KontrollText") == FieldText(activity, "A_KontrollText"))
        return;
    QDate date;
    int tourNr = 0;
    // Only a list dated before today refuses. A list dated today or later, an undated one, or one
    // whose tour is gone lets the texts change.
    if (dailyTourOf(FieldInt(*stored, "A_TourID"), date, tourNr) && date.isValid() &&
        date < DailyListToday())
        throw RefusedInput(RefusalText(kRecordPastDays));
}

using rulebuilders::keyed;

std::vector<NumberedTableRules> dailyListRules(TDataModule1& dm) {
    TDataModule1* module = &dm;
    NumberedTableRules tours = keyed("TabTglTour", "A_TourID");
    tours.afterScroll = [](Table&) {
        if (const auto& enable = AppointmentRuleHooksRegistry().enableDetailGrids)
            enable();
    };
    tours.deleteCheck = [module](Table& t) { dailyTourDeleteRule(*module, t); };
    tours.postCheck = checkDailyTourNumber;

    NumberedTableRules objects = keyed("TabTglObjekt", "A_TOID");
    objects.deleteCheck = [module](Table& t) { dailyObjectDeleteRule(*module, t); };

    NumberedTableRules activities = keyed("TabTglTaetig", "A_TOTID");
    activities.deleteCheck = [module](Table& t) { dailyActivityDeleteRule(*module, t); };
    activities.postCheck = checkPastDayTexts;

    NumberedTableRules functions = keyed("TabFunclist", "FL_ID");
    // A new function-list row starts with the date taken from EmptyDate, zero numbers, an empty
    // parameter and not included.
    functions.defaults = [](Table& t) {
        set(t, "FL_Date", DateOfDateTime(EmptyDate));
        for (const char* zero : {"FL_TourNr", "FL_ObjNr", "FL_TaetigNr", "FL_Type"})
            set(t, zero, 0);
        set(t, "FL_Param", QString());
        set(t, "FL_Included", false);
    };

    return {tours,
            objects,
            activities,
            functions,
            keyed("TabKostH", "K_ID"),
            keyed("TabKostD", "K_ID"),
            keyed("TabKosten", "K_ID")};
}

// Text of a daily activity entered from an appointment: its text, else its short text.
QString appointmentText(Table& appointment) {
    const QString text = FieldText(appointment, "T_Text");
    // An appointment with neither text gives an empty text.
    return text.isEmpty() ? FieldText(appointment, "T_Kurztext") : text;
}

} // namespace

QString AppointmentActivityText() {
    // Written as A_ZusatzText of every activity entered from an appointment.
    return LoadMessage(65050);
}

int GetOrCreateTglTour(TDataModule1& dm, int tourNr, const QDate& date) {
    auto dailyTours = OpenTempTable(kDb, kTours);
    // An existing daily list for this tour and date is returned as it is, without being refreshed
    // from Touren.DB.
    if (dailyTours->locate({QStringLiteral("A_TourNr"), QStringLiteral("A_Date")}, {tourNr, date}))
        return FieldInt(*dailyTours, "A_TourID");
    // Looked up on a cursor of its own: a list filter on the shared tour
    // objects must not hide a tour from the daily lists.
    auto tours = OpenTempTable(kDb, QStringLiteral("Touren.DB"));
    if (!tours->locate({QStringLiteral("TO_Nr")}, {tourNr}))
        return 0;
    const int person = FieldInt(*tours, "TO_Person");
    auto staff = OpenTempTable(kDb, QStringLiteral("Personal.DB"));
    // A person not found in Personal.DB leaves A_PersName empty.
    const QString searchWord = staff->locate({QStringLiteral("P_Nr")}, {person})
                                   ? FieldText(*staff, "P_Match")
                                   : QString();
    // The new key is drawn through the module's tour table, while objects and activities draw
    // theirs from the file.
    const int id = GetNextId(dm.TabTglTour(), QStringLiteral("A_TourID"));
    dailyTours->append();
    set(*dailyTours, "A_TourID", id);
    set(*dailyTours, "A_TourNr", tourNr);
    set(*dailyTours, "A_Date", date);
    set(*dailyTours, "A_PersNr", person);
    set(*dailyTours, "A_PersName", searchWord);
    set(*dailyTours, "A_Bezeichnung", FieldText(*tours, "TO_Beschreibung"));
    set(*dailyTours, "A_Pattern", FieldText(*tours, "TO_ServPatt"));
    dailyTours->post();
    return id;
}

int GetOrCreateTglObjekt(TDataModule1& dm, int tourNr, int tglTourId, int objektNr, int lsId) {
    auto rows = OpenTempTable(kDb, kObjects);
    if (rows->locate({QStringLiteral("A_TourID"), QStringLiteral("A_ObjektNr")},
                     {tglTourId, objektNr})) {
        // A nonzero lsId fills only an empty A_LsID, so an existing value is never overwritten.
        if (lsId != 0 && FieldInt(*rows, "A_LsID") == 0) {
            rows->edit();
            set(*rows, "A_LsID", lsId);
            rows->post();
        }
        return FieldInt(*rows, "A_TOID");
    }
    Table& objekte = dm.TabObjekt();
    OpenForCall opened(objekte);
    if (!objekte.locate({QStringLiteral("O_Nr")}, {objektNr}))
        return 0;
    const QString match = FieldText(objekte, "O_Match");
    const int kunde = FieldInt(objekte, "O_Kunde");
    QVariant von, bis;
    GetTourObjektZeiten(tourNr, objektNr, von, bis);
    auto timeOf = [](const QVariant& v) {
        // A time missing from the tour's object times, or of another type, is stored as 00:00.
        return v.typeId() == QMetaType::QTime ? v.toTime() : QTime(0, 0);
    };
    const int id = GetNextId(kDb, kObjects, QStringLiteral("A_TOID"));
    rows->append();
    set(*rows, "A_TOID", id);
    set(*rows, "A_TourID", tglTourId);
    set(*rows, "A_ObjektNr", objektNr);
    set(*rows, "A_ObjektBez", match);
    set(*rows, "A_Kunde", kunde);
    set(*rows, "A_LsID", lsId);
    set(*rows, "A_VonUhr", timeOf(von));
    set(*rows, "A_BisUhr", timeOf(bis));
    rows->post();
    return id;
}

void SetTglObjektBez(int tglObjektId, const QString& text) {
    auto rows = OpenTempTable(kDb, kObjects);
    // When the row is missing, nothing is written.
    if (!rows->locate({QStringLiteral("A_TOID")}, {tglObjektId}))
        return;
    rows->edit();
    set(*rows, "A_ObjektBez", text);
    rows->post();
}

int AddTerminTglTaetig(TDataModule1& dm, int tglTourId, int objektNr, int terminId) {
    Table& appointment = dm.TabTermObj();
    auto rows = OpenTempTable(kDb, kActivities);
    const int id = GetNextId(kDb, kActivities, QStringLiteral("A_TOTID"));
    const QString text = appointmentText(appointment);
    rows->append();
    set(*rows, "A_TOTID", id);
    set(*rows, "A_TourID", tglTourId);
    set(*rows, "A_ObjNr", objektNr);
    set(*rows, "A_TaetigNr", 0);
    set(*rows, "A_Source", SourceAppointment);
    set(*rows, "A_State", 0);
    set(*rows, "A_Rueckstand", 0);
    set(*rows, "A_ServiceID", QStringLiteral("*"));
    set(*rows, "A_LsID", FieldInt(appointment, "T_LsID"));
    set(*rows, "A_TermID", terminId);
    set(*rows, "A_ZusatzText", AppointmentActivityText());
    set(*rows, "A_Param", QString());
    set(*rows, "A_TourText", text);
    set(*rows, "A_KontrollText", text);
    rows->post();
    return id;
}

bool RewriteTerminTglTaetig(TDataModule1& dm, int tglTaetigId, int tglTourId, int objektNr,
                            int terminId) {
    auto tx = transaction();
    auto rows = OpenTempTable(kDb, kActivities);
    // A missing row returns false with nothing changed. The caller then keeps its T_TglID.
    if (!rows->locate({QStringLiteral("A_TOTID")}, {tglTaetigId}))
        return false;
    // The old place is read before the edit, so the cleanup below looks at the place the row left.
    const int oldTourId = FieldInt(*rows, "A_TourID");
    const int oldObjektNr = FieldInt(*rows, "A_ObjNr");
    const QString text = appointmentText(dm.TabTermObj());
    rows->edit();
    set(*rows, "A_TourID", tglTourId);
    set(*rows, "A_ObjNr", objektNr);
    set(*rows, "A_TermID", terminId);
    set(*rows, "A_TourText", text);
    set(*rows, "A_KontrollText", text);
    rows->post();
    // The cursor is released before DropEmptiedDailyList opens cursors of its own on the same
    // file.
    rows.reset();
    // A moved row must not leave an empty object or list behind.
    if (oldTourId != tglTourId || oldObjektNr != objektNr)
        DropEmptiedDailyList(oldTourId, oldObjektNr);
    tx->commit();
    return true;
}

void DeleteTglTaetig(int tglTaetigId) {
    auto tx = transaction();
    auto rows = OpenTempTable(kDb, kActivities);
    if (!rows->locate({QStringLiteral("A_TOTID")}, {tglTaetigId}))
        return;
    // Tour and object are read before the delete, because the cleanup needs the place the row
    // stood in.
    const int tourId = FieldInt(*rows, "A_TourID");
    const int objektNr = FieldInt(*rows, "A_ObjNr");
    rows->deleteRecord();
    rows.reset();
    DropEmptiedDailyList(tourId, objektNr);
    tx->commit();
}

bool DropEmptiedDailyList(int tglTourId, int objektNr) {
    auto tx = transaction();
    // First the object goes when it has no activity left. Then the whole tour goes when no
    // activity of any object is left. For example, when the last activity of object 30 in tour 7
    // was removed, the object row is deleted, and if tour 7 has no other activity, its remaining
    // objects and the tour are deleted and true is returned.
    if (!hasActivities(tglTourId, objektNr)) {
        auto objects = OpenTempTable(kDb, kObjects);
        if (objects->locate({QStringLiteral("A_TourID"), QStringLiteral("A_ObjektNr")},
                            {tglTourId, objektNr}))
            objects->deleteRecord();
    }
    const bool dropped = dropListWithoutWork(tglTourId);
    tx->commit();
    return dropped;
}

QList<int> DailyListsOnlyOf(int objektNr) {
    auto db = table::aliases::database(kDb);
    const auto name = [&db](const QString& file) {
        return table::quoted(table::physicalName(db->tableDef(file).name));
    };
    // Gives the existing daily tours that name the object in an object or activity row and have no
    // activity of another object. Objects of other numbers without activities do not exclude a
    // list. coalesce makes a null A_ObjNr count as object 0, so for a nonzero objektNr such a row
    // excludes the list. For example, tour 4 with activities only for object 30 is returned for
    // 30, while one activity for object 31 keeps it out.
    table::StatementUse lists(db->connection().cached(
        QStringLiteral("SELECT \"A_TourID\" FROM %1 WHERE \"A_TourID\" IN ("
                       "SELECT \"A_TourID\" FROM %2 WHERE \"A_ObjektNr\" = ?1 "
                       "UNION SELECT \"A_TourID\" FROM %3 WHERE \"A_ObjNr\" = ?1 "
                       "EXCEPT SELECT \"A_TourID\" FROM %3 WHERE coalesce(\"A_ObjNr\", 0) <> ?1)")
            .arg(name(kTours), name(kObjects), name(kActivities))));
    lists->bindAll({objektNr});
    QList<int> ids;
    while (lists->step())
        if (!lists->isNull(0))
            ids.append(int(lists->int64(0)));
    return ids;
}

void DropDailyListsWithoutWork(const QList<int>& tglTourIds) {
    auto tx = transaction();
    // Each listed tour still goes only when it has no activity at all, so lists with work stay.
    for (const int id : tglTourIds)
        dropListWithoutWork(id);
    tx->commit();
}

void InstallDailyListRules(TDataModule1& dm) {
    // Registered as a table setup, so the bindings run later with the module passed to the setup.
    dm.AddTableSetup([](TDataModule1& module) {
        for (const NumberedTableRules& r : dailyListRules(module))
            BindNumberedTableRules(module, r);
        BindAppointmentRules(module);
        // The time recording reads the program's copy of the company switch.
        Table& company = module.TabFirmen();
        // A company table without this field gets no handler.
        if (table::Field* f = company.findField(QStringLiteral("F_KostenausZeiterfass")))
            f->onChange += [&company](table::Field&) { GetKostenAusZeiterfass(company); };
    });
}
