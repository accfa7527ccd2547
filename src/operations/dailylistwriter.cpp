/*
 * Writes the daily lists of a generation run into the tour, object, activity and function tables
 * through cursors it opens itself and keeps for the whole run. TakeDailyTour takes up the day's
 * list of a tour or holds it back as pending. beginObject and AddDailyListActivity then add object
 * and activity rows, and the tour row is appended only together with the first row that needs it.
 * AddDailyListFunction adds special functions. Each of the four tables draws its primary keys from
 * a KeyCounter, which syncKeys brings up to date at the start of every transaction, while an
 * Appender places each new row's values into named columns.
 */
#include "operations/dailylistwriter.h"

#include "core/data/dbhelpers.h"
#include "core/values/calendar.h"
#include "core/values/rangeerrors.h"
#include "operations/dailylistmasters.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

#include <QtNumeric>
#include <initializer_list>
#include <limits>
#include <vector>

using table::Table;

namespace {

// kDb is the alias every cursor here opens; the four files are the tables whose new keys are
// counted.
const QString kDb = QStringLiteral("LumoDB");
const QString kTours = QStringLiteral("TglTour.DB");
const QString kObjects = QStringLiteral("TglObj.DB");
const QString kActivities = QStringLiteral("TglTaet.DB");
const QString kFunctions = QStringLiteral("Tglfunc.db");

// Field and key names are written as C strings and read as Latin-1.
QString name(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

// Appends rows whose fields are named once: values come in the order of the names.
class DailyListWriter::Appender {
public:
    // Each name is resolved to its column index once, so append only has to place values.
    Appender(Table& table, std::initializer_list<const char*> fields) : m_table(table) {
        for (const char* f : fields)
            m_columns.push_back(table.field(name(f)).index());
    }
    // The row starts with fieldCount empty values and only the named columns are set, so the
    // values must be as many as the names. For example, names A_TourID and A_Date with values {7,
    // day} put 7 into A_TourID's column and the day into A_Date's, and every other column stays
    // unset.
    void append(std::initializer_list<QVariant> values) {
        QVariantList row(m_table.fieldCount());
        auto value = values.begin();
        for (int column : m_columns)
            row[column] = *value++;
        m_table.appendRecord(row);
    }

private:
    Table& m_table;
    std::vector<int> m_columns;
};

namespace {

// Walks the cursor's range from its start and stops at the first row with A_Source 0, so the
// cursor is left on that row; an empty range gives false.
bool scanForAutomatic(Table& ranged) {
    for (ranged.first(); !ranged.eof() && !ranged.isEmpty(); ranged.next())
        if (FieldInt(ranged, QStringLiteral("A_Source")) == 0)
            return true;
    return false;
}

// The cursor is ordered by the given index, so setRange bounds apply to that index's key.
std::unique_ptr<Table> rangedCursor(const QString& file, const QString& index) {
    return OpenTempTable(kDb, file, index);
}

} // namespace

// The next primary key of a table, counted on within the run's
// transaction: past its last key and past every key the table ever handed
// out (a deleted row's, one another workstation took for a row not yet
// stored), taken up again at every sync, inside the transaction, from what
// other workstations did meanwhile. The rows written hold the keys counted,
// so no mark is raised for them one by one.
class DailyListWriter::KeyCounter {
public:
    // The first sync already puts the counter past every stored and marked key, so take never
    // hands out an existing one.
    KeyCounter(const QString& file, const char* keyField)
        : m_cursor(OpenTempTable(kDb, file)), m_file(file), m_key(name(keyField)) {
        sync();
    }
    // rowsMayHaveCome: another connection may have committed since the last
    // sync; without that no row past the counter can have come.
    void sync(bool rowsMayHaveCome = true) {
        // Rows keyed at or past m_next can only have come from another connection, and the last of
        // them lifts the counter past its key: with m_next 10 and stored keys 10 and 12, m_next
        // becomes 13.
        if (rowsMayHaveCome) {
            m_cursor->setRange({m_next}, {});
            if (!m_cursor->isEmpty()) {
                m_cursor->last();
                m_next = qMax(m_next, plusOne(FieldInt(*m_cursor, m_key)));
            }
        }
        // The key mark covers keys handed out without a stored row: a mark of 20 with m_next 13
        // gives 21. A mark at int's maximum leaves no int key after it and raises the overflow
        // error instead.
        const qint64 mark = m_cursor->database()->keyMark(m_file);
        if (mark >= m_next) {
            if (mark >= std::numeric_limits<int>::max())
                RaiseOverflowError();
            m_next = int(mark) + 1;
        }
    }
    // Returns the current key and advances; at int's maximum plusOne raises the overflow error
    // rather than wrapping.
    int take() {
        const int key = m_next;
        m_next = plusOne(m_next);
        return key;
    }

private:
    static int plusOne(int key) {
        int next = 0;
        if (qAddOverflow(key, 1, &next))
            RaiseOverflowError();
        return next;
    }
    std::unique_ptr<Table> m_cursor;
    QString m_file;
    QString m_key;
    int m_next = 1;
};

// I_TourObjTaetig starts with the tour id, so the range holds exactly the tour's activity rows.
bool HasAutomaticRows(int tglTourId) {
    auto rows = rangedCursor(kActivities, QStringLiteral("I_TourObjTaetig"));
    rows->setRange({tglTourId}, {tglTourId});
    return scanForAutomatic(*rows);
}

// Walks every tour row in table order and keeps those whose date lies in from .. to; a row without
// a date is read as the empty QDate and left to DateInRange.
int CountGeneratedDailyLists(const QDate& from, const QDate& to) {
    auto tours = OpenTempTable(kDb, kTours);
    auto activities = rangedCursor(kActivities, QStringLiteral("I_TourObjTaetig"));
    const TDateTime first = DateTimeOfDate(from);
    const TDateTime last = DateTimeOfDate(to);
    int count = 0;
    for (; !tours->eof() && !tours->isEmpty(); tours->next()) {
        const TDateTime date =
            DateTimeOfDate(tours->field(QStringLiteral("A_Date")).asDateOr(QDate()));
        if (!DateInRange(date, first, last))
            continue;
        const int id = FieldInt(*tours, QStringLiteral("A_TourID"));
        activities->setRange({id}, {id});
        // The addition only runs for a tour with a generated row, and an overflowing count raises
        // the overflow error.
        if (scanForAutomatic(*activities) && qAddOverflow(count, 1, &count))
            RaiseOverflowError();
    }
    return count;
}

// The appenders take the plain cursors by reference; this works because m_tours and the other
// three are declared, and so built, before m_newTour and the rest.
DailyListWriter::DailyListWriter(const DailyListMasters& masters)
    : m_masters(masters), m_tours(OpenTempTable(kDb, kTours)),
      m_objects(OpenTempTable(kDb, kObjects)), m_activities(OpenTempTable(kDb, kActivities)),
      m_functions(OpenTempTable(kDb, kFunctions)),
      m_dayTours(rangedCursor(kTours, QStringLiteral("I_DateTour"))),
      m_tourActivities(rangedCursor(kActivities, QStringLiteral("I_TourObjTaetig"))),
      m_tourObjects(rangedCursor(kObjects, QStringLiteral("I_TourID"))),
      m_startDates(OpenTempTable(kDb, QStringLiteral("ObjTaet.db"))),
      m_tourKeys(std::make_unique<KeyCounter>(kTours, "A_TourID")),
      m_objectKeys(std::make_unique<KeyCounter>(kObjects, "A_TOID")),
      m_activityKeys(std::make_unique<KeyCounter>(kActivities, "A_TOTID")),
      m_functionKeys(std::make_unique<KeyCounter>(kFunctions, "FL_ID")),
      m_newTour(std::make_unique<Appender>(
          *m_tours,
          std::initializer_list<const char*>{"A_TourID", "A_TourNr", "A_Date", "A_PersNr",
                                             "A_PersName", "A_Bezeichnung", "A_Pattern"})),
      m_newObject(std::make_unique<Appender>(
          *m_objects,
          std::initializer_list<const char*>{"A_TOID", "A_TourID", "A_ObjektNr", "A_ObjektBez",
                                             "A_Kunde", "A_LsID", "A_VonUhr", "A_BisUhr"})),
      m_newActivity(std::make_unique<Appender>(
          *m_activities,
          std::initializer_list<const char*>{"A_TOTID", "A_TourID", "A_ObjNr", "A_TaetigNr",
                                             "A_Source", "A_State", "A_Rueckstand", "A_LsID",
                                             "A_ServiceID", "A_TermID", "A_ZusatzText", "A_Param",
                                             "A_TourText", "A_KontrollText"})),
      m_newFunction(std::make_unique<Appender>(
          *m_functions, std::initializer_list<const char*>{"FL_ID", "FL_Date", "FL_TourNr",
                                                           "FL_ObjNr", "FL_TaetigNr", "FL_Type",
                                                           "FL_Param", "FL_Included"})) {}

// Releasing in the destructor ends the lock with the writer, also when an exception unwinds the
// run.
DailyListWriter::~DailyListWriter() {
    unlockActivities();
}

// Only a RecordLocked error becomes the German message; any other error passes through unchanged.
// m_locked is set only after the lock succeeds, so unlockActivities never releases a lock this
// writer did not take.
void DailyListWriter::lockActivities() {
    try {
        m_activities->lockTable();
    } catch (const table::TableError& e) {
        if (e.kind() != table::TableError::RecordLocked)
            throw;
        throw DbError(QStringLiteral("An einem anderen Arbeitsplatz werden gerade Tageslisten "
                                     "erzeugt (TglTaet.DB ist gesperrt).\r"
                                     "Es wurden keine Tageslisten erstellt."));
    }
    m_locked = true;
}

void DailyListWriter::unlockActivities() {
    if (m_locked)
        m_activities->unlockTable();
    m_locked = false;
}

QStringList DailyListWriter::heldTables() {
    return {kTours, kObjects, kFunctions};
}

// m_day dates every tour and function row written until the next call, and the day cursor is
// narrowed to that day's tours.
void DailyListWriter::setDay(const QDate& day) {
    m_day = day;
    m_dayTours->setRange({day}, {day});
}

// othersEpoch changes when another connection commits. With the same epoch as at the last call,
// the counters skip their range scan and only read the key marks again.
void DailyListWriter::syncKeys() {
    // While no other connection wrote, the rows past each counter are the
    // ones this run wrote.
    const quint64 epoch = m_tours->database()->othersEpoch();
    const bool othersCommitted = epoch != m_othersEpoch;
    m_othersEpoch = epoch;
    for (KeyCounter* keys :
         {m_tourKeys.get(), m_objectKeys.get(), m_activityKeys.get(), m_functionKeys.get()})
        keys->sync(othersCommitted);
}

// The per-tour state is reset before the search, so a refused tour keeps no pending list, current
// object or listed rows of the previous one.
bool DailyListWriter::TakeDailyTour(const MasterTour& tour) {
    m_tourNr = tour.plan.nr;
    m_pendingTour = nullptr;
    m_object = nullptr;
    m_listedObjects.clear();
    m_listedActivities.clear();
    // An existing list is found by day and tour number. A list holding a generated row is refused
    // untouched; otherwise its rows are loaded so the run adds only what is missing.
    if (m_dayTours->findKey({m_day, m_tourNr})) {
        const int id = FieldInt(*m_dayTours, QStringLiteral("A_TourID"));
        m_tourActivities->setRange({id}, {id});
        if (scanForAutomatic(*m_tourActivities))
            return false;
        m_tourId = id;
        m_tourIsNew = false;
        loadExistingRows();
        return true;
    }
    // A missing list is written with its first row: a tour with nothing due
    // that day gets no list.
    m_tourId = 0;
    m_tourIsNew = true;
    // The master tour is kept by pointer until its first row, so it must outlive the tour's rows.
    m_pendingTour = &tour;
    return true;
}

// The tour key is taken only here, so a tour that never receives a row uses up no key.
void DailyListWriter::writePendingTour() {
    if (!m_pendingTour)
        return;
    const MasterTour& tour = *m_pendingTour;
    m_tourId = m_tourKeys->take();
    m_newTour->append({m_tourId, m_tourNr, m_day, tour.person,
                       m_masters.staffMatch.value(tour.person), tour.description,
                       tour.plan.servicePattern});
    m_pendingTour = nullptr;
}

// Fills the sets from the stored list: the object numbers and the (object, activity) pairs already
// there.
void DailyListWriter::loadExistingRows() {
    m_tourObjects->setRange({m_tourId}, {m_tourId});
    for (; !m_tourObjects->eof() && !m_tourObjects->isEmpty(); m_tourObjects->next())
        m_listedObjects.insert(FieldInt(*m_tourObjects, QStringLiteral("A_ObjektNr")));
    m_tourActivities->setRange({m_tourId}, {m_tourId});
    for (; !m_tourActivities->eof() && !m_tourActivities->isEmpty(); m_tourActivities->next())
        m_listedActivities.insert({FieldInt(*m_tourActivities, QStringLiteral("A_ObjNr")),
                                   FieldInt(*m_tourActivities, QStringLiteral("A_TaetigNr"))});
}

void DailyListWriter::beginObject(const MasterTourObject& object) {
    m_object = &object;
    m_objectListed = m_listedObjects.contains(object.objektNr);
}

bool DailyListWriter::AddDailyListActivity(const DailyActivityValues& v) {
    // An object gets its row once per list. An object missing from masters.objects rejects the
    // activity before anything is written, the pending tour row included.
    if (!m_objectListed) {
        const auto object = m_masters.objects.constFind(v.objektNr);
        if (object == m_masters.objects.cend())
            return false;
        // The times come from the current master object only when its number matches; otherwise
        // the object row gets 00:00 to 00:00.
        const bool known = m_object && m_object->objektNr == v.objektNr;
        // The pending tour row must come first, so that m_tourId holds the new tour key the object
        // row points to.
        writePendingTour();
        m_newObject->append({m_objectKeys->take(), m_tourId, v.objektNr, object->match,
                             object->kunde, v.lsId, known ? m_object->von : QTime(0, 0),
                             known ? m_object->bis : QTime(0, 0)});
        m_listedObjects.insert(v.objektNr);
        m_objectListed = true;
    }
    const std::pair<int, int> key{v.objektNr, v.taetigNr};
    // An activity already on the list is not added again; its backlog rises instead.
    if (m_listedActivities.contains(key)) {
        raiseBacklog(v.objektNr, v.taetigNr, v.rueckstand);
        return true;
    }
    // The activity row's A_LsID is always 0; only the object row takes v.lsId.
    m_newActivity->append({m_activityKeys->take(), m_tourId, v.objektNr, v.taetigNr, v.source,
                           v.state, v.rueckstand, 0, v.serviceId, v.termId, v.zusatzText, v.param,
                           v.tourText, v.kontrollText});
    m_listedActivities.insert(key);
    return true;
}

// The backlog becomes the stored value (null read as 0) plus rueckstand plus 1 and must fit a
// qint16: a stored 2 with rueckstand 3 becomes 6. A row deleted since loadExistingRows refuses the
// input.
void DailyListWriter::raiseBacklog(int objektNr, int taetigNr, int rueckstand) {
    m_tourActivities->setRange({m_tourId}, {m_tourId});
    if (!m_tourActivities->locate({QStringLiteral("A_ObjNr"), QStringLiteral("A_TaetigNr")},
                                  {objektNr, taetigNr}))
        throw RefusedInput(
            QStringLiteral("Der Datensatz wurde von einem anderen Benutzer gelöscht."));
    CancelEditOnError(*m_tourActivities, [&] {
        m_tourActivities->edit();
        table::Field& backlog = m_tourActivities->field(QStringLiteral("A_Rueckstand"));
        int raised = 0;
        if (qAddOverflow(backlog.asIntegerOr(0), rueckstand, &raised) ||
            qAddOverflow(raised, 1, &raised) || raised > std::numeric_limits<qint16>::max())
            RaiseOverflowError();
        backlog.setValue(raised);
        m_tourActivities->post();
    });
}

// Matches on the day's date and the tour number passed in, not on m_tourNr.
bool DailyListWriter::functionExists(int tourNr, int objektNr, int taetigNr) {
    return m_functions->locate({QStringLiteral("FL_Date"), QStringLiteral("FL_TourNr"),
                                QStringLiteral("FL_ObjNr"), QStringLiteral("FL_TaetigNr")},
                               {m_day, tourNr, objektNr, taetigNr});
}

void DailyListWriter::AddDailyListFunction(int tourNr, int objektNr, int taetigNr, int type,
                                           const QString& param) {
    // A list completed by the run may already hold the function of an
    // activity whose backlog rose: it is not written a second time.
    if (!m_tourIsNew && functionExists(tourNr, objektNr, taetigNr))
        return;
    // A new function row is written with FL_Included false.
    m_newFunction->append(
        {m_functionKeys->take(), m_day, tourNr, objektNr, taetigNr, type, param, false});
}

// A TS_ID without a row changes nothing; otherwise only the date part of start is stored.
void DailyListWriter::storeStartDate(int tsId, TDateTime start) {
    m_startDates->setRange({tsId}, {tsId});
    if (m_startDates->isEmpty())
        return;
    CancelEditOnError(*m_startDates, [&] {
        m_startDates->edit();
        m_startDates->field(QStringLiteral("TS_StartDatum")).setValue(DateOfDateTime(start));
        m_startDates->post();
    });
}
