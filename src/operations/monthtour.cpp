/*
 * Turns one calendar month of daily tour lists into the three grids of the month overview: tours
 * with the count of object rows per day, the objects of the selected tour with planned minutes per
 * day, and the activities of the selected object with a state letter and backlog per day.
 * monthTours reads the month's lists from TglTour.DB, RowsByList groups the object or activity
 * rows of all those lists, read by one statement, and EntriesByNr merges them into entries by
 * number in the order of the walk. WalkScope keeps one read transaction and one read of the
 * month's lists for all the builds of one reload, selection or print, nested calls included.
 * reload and the select methods rebuild the lower lists top-down after each change of the selected
 * tour or object.
 */
#include "operations/monthtour.h"

#include "core/values/calendar.h"
#include "core/values/conversions.h"
#include "operations/dailylistedits.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/datetimecodec.h"
#include "platform/table/values.h"

#include <QHash>
#include <QTime>
#include <algorithm>
#include <functional>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"LumoDB"_s;
const QString kTours = u"TglTour.DB"_s;
const QString kObjects = u"TglObj.DB"_s;
const QString kActivities = u"TglTaet.DB"_s;

// The entries of a list by number: a later row of an entry finds it, a new
// number appends one at the end, so the entries keep the order of the walk.
template <typename Entry> class EntriesByNr {
public:
    // Indexes the entries already in the list; for a duplicate number QHash::insert keeps the last
    // position.
    explicit EntriesByNr(QList<Entry>& list) : m_list(list) {
        for (qsizetype i = 0; i < list.size(); ++i)
            m_at.insert(list[i].nr, i);
    }
    // text() is asked only for a new entry.
    Entry& of(int nr, const auto& text) {
        // The returned reference is only good until the next call, since an append may move the
        // list's storage; callers use it at once.
        auto it = m_at.constFind(nr);
        if (it == m_at.constEnd()) {
            Entry e;
            e.nr = nr;
            e.text = text();
            m_list.append(std::move(e));
            it = m_at.insert(nr, m_list.size() - 1);
        }
        return m_list[*it];
    }

private:
    QList<Entry>& m_list;
    QHash<int, qsizetype> m_at;
};

QString sqlName(const QString& name) {
    return table::quoted(table::physicalName(name));
}

// The lists from ?1 to ?2 in the daily tours' date index.
QString monthRange() {
    // The month is a closed range: rows dated on the first and on the last day both count.
    return u"\"A_Date\" >= ?1 COLLATE DE AND \"A_Date\" <= ?2 COLLATE DE"_s;
}

// The month's lists (of one tour, or of all) as a condition on the list
// number of the rows below them; parameters ?1 and ?2 are the month's first
// and last day, ?3 the tour.
QString listsOfMonth(bool oneTour) {
    // The subquery's closing parenthesis comes from either branch; only the one-tour form uses
    // parameter ?3.
    return u"\"A_TourID\" COLLATE DE IN (SELECT \"A_TourID\" FROM "_s + sqlName(kTours) +
           u" WHERE "_s + monthRange() +
           (oneTour ? u" AND \"A_TourNr\" = ?3 COLLATE DE)"_s : u")"_s);
}

void bindMonth(table::Statement& s, const QDate& first, const QDate& last,
               std::optional<int> tourNr) {
    // Both dates are bound through the Date field type so that they are encoded the way A_Date is
    // compared.
    static const table::FieldDef date{u"A_Date"_s, table::FieldType::Date};
    table::bindTyped(s, 1, date, first);
    table::bindTyped(s, 2, date, last);
    // ?3 is bound only for the one-tour form of the statement, which is the only form that has it.
    if (tourNr)
        s.bindInt64(3, *tourNr);
}

// A null number reads as 0.
int intOr0(const table::Cell& cell) {
    return cell.isNull() ? 0 : int(cell.int64());
}

// The object's name as the lookup of object numbers gives it: O_Match of the
// object with the number (unique in the index "O_INr"), empty without one.
QString objectName(int nr) {
    auto db = table::aliases::database(kDb);
    table::StatementUse s(db->connection().cached(u"SELECT \"O_Match\" FROM "_s +
                                                  sqlName(u"Objekte.DB"_s) +
                                                  u" WHERE \"O_Nr\" = ? COLLATE DE"_s));
    s->bindInt64(1, nr);
    // No matching object and a null O_Match both give an empty name.
    return s->step() && !s->isNull(0) ? s->text(0) : QString();
}

// Rows below the month's lists, read by one statement for the month (list
// number first, in list order) and kept by list.
template <typename Row> class RowsByList {
public:
    // The statement must deliver each list's rows together: a new range starts whenever the list
    // number differs from the row before, so a number coming back after another one would restart
    // its range and lose the earlier rows. Example: list numbers 5, 5, 7 give ranges 5 = {0, 2}
    // and 7 = {2, 3}. The empty check opens the first range even when the first list number equals
    // the initial m_last of 0.
    RowsByList(table::Statement& s, const std::function<Row(const table::Statement&)>& read) {
        while (s.step()) {
            const int id = int(s.int64(0));
            if (m_rows.empty() || id != m_last) {
                m_ranges.insert(id, {m_rows.size(), m_rows.size()});
                m_last = id;
            }
            m_rows.push_back(read(s));
            ++m_ranges[id].second;
        }
    }
    // The rows of one list (none for a list without rows).
    std::span<const Row> of(int listId) const {
        const auto it = m_ranges.constFind(listId);
        if (it == m_ranges.constEnd())
            return {};
        // The range is stored as begin and end positions; subspan takes a start and a count, hence
        // the difference.
        return std::span<const Row>(m_rows).subspan(it->first, it->second - it->first);
    }

private:
    std::vector<Row> m_rows;
    QHash<int, std::pair<size_t, size_t>> m_ranges;
    int m_last = 0;
};

struct ObjectRow {
    int objektNr = 0;
    int minutes = 0;
};

// The object rows of the month's lists, each list's rows in the order of
// the index "I_TourID" (the row number after the list).
RowsByList<ObjectRow> objectRowsOfMonth(const QDate& first, const QDate& last,
                                        std::optional<int> tourNr) {
    auto db = table::aliases::database(kDb);
    // Ordering by list number first keeps each list's rows together, as RowsByList requires.
    table::StatementUse s(db->connection().cached(
        u"SELECT \"A_TourID\", \"A_ObjektNr\", \"A_VonUhr\", \"A_BisUhr\" FROM "_s +
        sqlName(kObjects) + u" WHERE "_s + listsOfMonth(tourNr.has_value()) +
        u" ORDER BY \"A_TourID\" COLLATE DE, rowid"_s));
    bindMonth(*s, first, last, tourNr);
    return RowsByList<ObjectRow>(*s, [](const table::Statement& r) {
        // A time is decoded from the cell's text; a null cell gives an invalid QTime, which
        // PlannedMinutes counts as midnight.
        auto time = [&](int column) {
            const table::Cell cell = r.cell(column);
            if (cell.isNull())
                return QTime();
            const QByteArrayView text = cell.utf8();
            return table::codec::readTime(text.data(), text.size());
        };
        return ObjectRow{intOr0(r.cell(1)), PlannedMinutes(time(2), time(3))};
    });
}

struct ActivityRow {
    int taetigNr = 0;
    int state = 0;
    int backlog = 0;
    QString text;
};

// The activity rows of one object on the month's lists, each list's rows in
// the order of the index "I_TourObjTaetig" (the row number after the
// activity).
RowsByList<ActivityRow> activityRowsOfMonth(const QDate& first, const QDate& last,
                                            std::optional<int> tourNr, int objektNr) {
    auto db = table::aliases::database(kDb);
    // Parameter ?4 is the object; the order by list number first again keeps each list's rows
    // together.
    table::StatementUse s(db->connection().cached(
        u"SELECT \"A_TourID\", \"A_TaetigNr\", \"A_State\", \"A_Rueckstand\", "
        "\"A_ZusatzText\" FROM "_s +
        sqlName(kActivities) + u" WHERE "_s + listsOfMonth(tourNr.has_value()) +
        u" AND \"A_ObjNr\" = ?4 COLLATE DE ORDER BY \"A_TourID\" COLLATE DE, "
        "\"A_TaetigNr\" COLLATE DE, rowid"_s));
    bindMonth(*s, first, last, tourNr);
    s->bindInt64(4, objektNr);
    return RowsByList<ActivityRow>(*s, [](const table::Statement& r) {
        return ActivityRow{intOr0(r.cell(1)), intOr0(r.cell(2)), intOr0(r.cell(3)),
                           r.cell(4).isNull() ? QString() : r.cell(4).text()};
    });
}

// A row of an activity already listed only sets that day's cells, so a later row for the same
// activity and day overwrites the earlier one.
void addActivityDays(EntriesByNr<MonthActivityEntry>& list, std::span<const ActivityRow> rows,
                     int day) {
    for (const ActivityRow& r : rows) {
        MonthActivityEntry& e = list.of(r.taetigNr, [&] { return r.text; });
        e.backlogs[day] = r.backlog;
        e.letters[day] = TaetigLetter(r.state, r.backlog);
    }
}

// Falls back to 0, the first row, when the number is not listed, and also for an empty list, where
// 0 is what the selection getters expect.
int indexOfNr(const auto& list, int nr) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].nr == nr)
            return i;
    return 0;
}

} // namespace

// An open activity splits on its backlog: state open with backlog 2 gives 'R', with backlog 0 'O';
// moved and transferred share 'V'.
QChar TaetigLetter(int state, int backlog) {
    switch (state) {
    case StateOpen:
        return backlog > 0 ? u'R' : u'O';
    case StateMoved:
    case StateTransferred:
        return u'V';
    case StateSkipped:
        return u'A';
    case StateDone:
        return u'E';
    case StatePrinted:
        return u'B';
    case StateArchived:
        return u'X';
    default:
        return u' ';
    }
}

// Invalid times count as 00:00. secsTo turns negative when bis lies before von, and the division
// truncates toward zero. Examples: 08:00 to 08:30 gives 30; 09:00 to 08:00 gives -60 and so 1; no
// times at all give 0 and so 1.
int PlannedMinutes(const QTime& von, const QTime& bis) {
    const QTime from = von.isValid() ? von : QTime(0, 0);
    const QTime to = bis.isValid() ? bis : QTime(0, 0);
    const int minutes = from.secsTo(to) / 60;
    return minutes > 0 ? minutes : 1;
}

bool MonthPopupItems::any() const {
    return allToursDone || allOpenDone || setDone || setOpen || skip || insertTaetig ||
           deleteTaetig || insertObjekt || deleteObjekt;
}

// A day counts as past when it is today or earlier. Example: an activity cell 'E' of yesterday
// enables setOpen and skip; the same cell tomorrow enables nothing, since deleteTaetig needs 'O',
// 'V' or 'R'.
MonthPopupItems MonthPopupFor(MonthGrid grid, const QDate& date, QChar letter, const QDate& today) {
    MonthPopupItems items;
    if (letter == u' ' || letter.isNull())
        return items;
    const bool past = date <= today;
    const bool tours = grid == MonthGrid::Tours;
    const bool objects = grid == MonthGrid::Objects;
    const bool activities = grid == MonthGrid::Activities;
    items.allToursDone = tours && past;
    items.allOpenDone = (tours || objects) && past;
    items.setDone = activities && past && (letter == u'O' || letter == u'A');
    items.setOpen = activities && past && (letter == u'E' || letter == u'A');
    items.skip = activities && past && (letter == u'O' || letter == u'E');
    items.insertTaetig = objects && !past;
    items.deleteTaetig =
        activities && !past && (letter == u'O' || letter == u'V' || letter == u'R');
    items.insertObjekt = tours && !past;
    items.deleteObjekt = objects && !past;
    return items;
}

// An invalid month answers false without reading the database.
bool MonthHasDailyLists(int year, int month) {
    const QDate first(year, month, 1);
    if (!first.isValid())
        return false;
    auto db = table::aliases::database(kDb);
    table::StatementUse s(db->connection().cached(u"SELECT 1 FROM "_s + sqlName(kTours) +
                                                  u" WHERE "_s + monthRange() + u" LIMIT 1"_s));
    bindMonth(*s, first, first.addMonths(1).addDays(-1), std::nullopt);
    return s->step();
}

// m_todayCol is 0 when today lies outside the month. The day before the first and the day after
// the last give the neighbour months across year ends, e.g. January 2026 tests December 2025. Both
// tests run in one deferred read transaction.
void MonthTourModel::setMonth(int year, int month, const QDate& today) {
    m_year = year;
    m_month = month;
    m_first = QDate(year, month, 1);
    m_last = m_first.addMonths(1).addDays(-1);
    m_days = DaysOfMonth(year, month);
    m_todayCol = today >= m_first && today <= m_last ? today.day() : 0;
    const QDate before = m_first.addDays(-1);
    const QDate after = m_last.addDays(1);
    table::Transaction read(*table::aliases::database(kDb), table::TransactionLock::Deferred);
    m_hasPrevious = MonthHasDailyLists(before.year(), before.month());
    m_hasNext = MonthHasDailyLists(after.year(), after.month());
    read.commit();
}

// Steps from m_first, so setMonth must have run first.
void MonthTourModel::previousMonth(const QDate& today) {
    const QDate d = m_first.addMonths(-1);
    setMonth(d.year(), d.month(), today);
}

void MonthTourModel::nextMonth(const QDate& today) {
    const QDate d = m_first.addMonths(1);
    setMonth(d.year(), d.month(), today);
}

QString MonthTourModel::caption() const {
    return u"Tourenübersicht für "_s + GetMonthName(m_month) + IntToStrWidth(m_year, 5);
}

QString MonthTourModel::weekdayInitials() const {
    QString initials;
    for (int d = 1; d <= m_days; ++d)
        initials += GetDayShortName(WeekdayOfYMD(m_year, m_month, d)).left(1);
    return initials;
}

// The month's lists read once, and every read of one reload or selection in
// one read transaction: the builds see one state of the file, and the engine
// takes its shared lock once instead of once per statement.
class MonthTourModel::WalkScope {
public:
    // Only the outermost scope, the one that finds no walk open, owns it: it opens the transaction
    // before reading the lists so that the read lies inside it. A nested scope, such as the one
    // selectObjekt opens inside selectTour, does nothing and reuses the outer walk.
    explicit WalkScope(const MonthTourModel& model) : m_model(model), m_owner(!model.m_walk) {
        if (!m_owner)
            return;
        m_read.emplace(*table::aliases::database(kDb), table::TransactionLock::Deferred);
        m_model.m_walk = m_model.monthTours();
    }
    // Dropping the walk makes the next build outside a scope read the lists afresh; this also runs
    // when an exception leaves the scope.
    ~WalkScope() {
        if (m_owner)
            m_model.m_walk.reset();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    // Ends the read transaction; left without it (an exception), the scope
    // rolls the transaction back, which changes nothing.
    void finish() {
        // A nested scope holds no transaction, so its finish does nothing.
        if (m_read)
            m_read->commit();
    }

private:
    const MonthTourModel& m_model;
    bool m_owner;
    std::optional<table::Transaction> m_read;
};

// Inside a WalkScope this returns a copy of the walk read when the scope opened.
QList<MonthTourModel::DailyTour> MonthTourModel::monthTours() const {
    if (m_walk)
        return *m_walk;
    QList<DailyTour> result;
    // One statement for the month's lists, read whole: the range walk of a
    // cursor costs several times the rows.
    auto db = table::aliases::database(kDb);
    table::StatementUse s(db->connection().cached(
        u"SELECT \"A_TourID\", \"A_TourNr\", \"A_Date\", \"A_Bezeichnung\" FROM "_s +
        sqlName(kTours) + u" WHERE "_s + monthRange() +
        u" ORDER BY \"A_Date\" COLLATE DE, \"A_TourNr\" COLLATE DE, \"A_TourID\""_s));
    bindMonth(*s, m_first, m_last, std::nullopt);
    while (s->step()) {
        result.append({int(s->cell(0).int64()), int(s->cell(1).int64()),
                       table::readTyped(s->cell(2), table::FieldType::Date).toDate(),
                       s->cell(3).isNull() ? QString() : s->cell(3).text()});
    }
    // Read by date through the range; the tour order is the same walk
    // through the tour-and-date index.
    if (!orderByDate)
        std::stable_sort(result.begin(), result.end(), [](const DailyTour& a, const DailyTour& b) {
            return a.tourNr < b.tourNr;
        });
    return result;
}

// Each tour appears once, in walk order; a day with two lists of the same tour keeps the count of
// the later one.
void MonthTourModel::buildTourList() {
    m_tours.clear();
    m_objects.clear();
    m_activities.clear();
    // The object rows of every list of the month counted by one statement.
    QHash<int, int> objectsOf;
    {
        auto db = table::aliases::database(kDb);
        table::StatementUse s(db->connection().cached(
            u"SELECT \"A_TourID\", COUNT(*) FROM "_s + sqlName(kObjects) + u" WHERE "_s +
            listsOfMonth(false) + u" GROUP BY \"A_TourID\" COLLATE DE"_s));
        bindMonth(*s, m_first, m_last, std::nullopt);
        while (s->step())
            objectsOf.insert(int(s->int64(0)), int(s->int64(1)));
    }
    EntriesByNr<MonthEntry> tours(m_tours);
    for (const DailyTour& t : monthTours()) {
        MonthEntry& e = tours.of(t.tourNr, [&] { return t.text; });
        // At least 1, so a list without object rows still marks its day as having a list.
        e.days[t.date.day()] = std::max(objectsOf.value(t.id), 1);
    }
}

// All rows are read before the walk and only looked up per list; the object's name is read only
// when the object first appears. A later row of the same object and day overwrites the minutes.
QList<MonthEntry> MonthTourModel::objectEntries(std::optional<int> tourNr) const {
    QList<MonthEntry> list;
    EntriesByNr<MonthEntry> entries(list);
    const RowsByList<ObjectRow> rows = objectRowsOfMonth(m_first, m_last, tourNr);
    for (const DailyTour& t : monthTours()) {
        if (tourNr && t.tourNr != *tourNr)
            continue;
        for (const ObjectRow& r : rows.of(t.id))
            entries.of(r.objektNr, [&] { return objectName(r.objektNr); }).days[t.date.day()] =
                r.minutes;
    }
    return list;
}

QList<MonthActivityEntry> MonthTourModel::activityEntries(std::optional<int> tourNr,
                                                          int objektNr) const {
    QList<MonthActivityEntry> list;
    EntriesByNr<MonthActivityEntry> entries(list);
    const RowsByList<ActivityRow> rows = activityRowsOfMonth(m_first, m_last, tourNr, objektNr);
    for (const DailyTour& t : monthTours())
        if (!tourNr || t.tourNr == *tourNr)
            addActivityDays(entries, rows.of(t.id), t.date.day());
    return list;
}

void MonthTourModel::buildObjektList(int tourNr) {
    m_objects = objectEntries(tourNr);
}

void MonthTourModel::buildTaetigList(int tourNr, int objektNr) {
    m_activities = activityEntries(tourNr, objektNr);
}

// Opens its own scope so a print outside a reload still reads the month's lists once; m_objects
// stays untouched.
QList<MonthEntry> MonthTourModel::objectsOfAllTours() const {
    WalkScope walk(*this);
    QList<MonthEntry> list = objectEntries(std::nullopt);
    walk.finish();
    return list;
}

QList<MonthActivityEntry> MonthTourModel::activitiesOfAllTours(int objektNr) const {
    WalkScope walk(*this);
    QList<MonthActivityEntry> list = activityEntries(std::nullopt, objektNr);
    walk.finish();
    return list;
}

int MonthTourModel::selectedTourNr() const {
    return selTour < m_tours.size() ? m_tours[selTour].nr : 0;
}
QString MonthTourModel::selectedTourText() const {
    return selTour < m_tours.size() ? m_tours[selTour].text : QString();
}
int MonthTourModel::selectedObjektNr() const {
    return selObj < m_objects.size() ? m_objects[selObj].nr : 0;
}
QString MonthTourModel::selectedObjektText() const {
    return selObj < m_objects.size() ? m_objects[selObj].text : QString();
}
int MonthTourModel::selectedTaetigNr() const {
    return selTaetig < m_activities.size() ? m_activities[selTaetig].nr : 0;
}

// A row out of range selects the first row; selectObjekt(0) then runs inside this scope and
// rebuilds the activities.
void MonthTourModel::selectTour(int row) {
    WalkScope walk(*this);
    selTour = row >= 0 && row < m_tours.size() ? row : 0;
    buildObjektList(selectedTourNr());
    selectObjekt(0);
    walk.finish();
}

// Without objects the activities are cleared without a query, and selTaetig always restarts at the
// first row.
void MonthTourModel::selectObjekt(int row) {
    WalkScope walk(*this);
    selObj = row >= 0 && row < m_objects.size() ? row : 0;
    selTaetig = 0;
    if (m_objects.isEmpty())
        m_activities.clear();
    else
        buildTaetigList(selectedTourNr(), selectedObjektNr());
    walk.finish();
}

void MonthTourModel::rememberSelection() {
    setRemembered(selectedTourNr(), selectedObjektNr(), selectedTaetigNr());
}

void MonthTourModel::setRemembered(int tourNr, int objektNr, int taetigNr) {
    m_rememberTour = tourNr;
    m_rememberObj = objektNr;
    m_rememberTaetig = taetigNr;
}

// The order matters: each lower list is built for the row just selected above it, and each
// selection is looked up by its remembered number, falling back to the first row. An empty month
// leaves all three lists empty, since buildTourList cleared them, and zeroes the selections.
bool MonthTourModel::reload() {
    WalkScope walk(*this);
    buildTourList();
    if (m_tours.isEmpty()) {
        selTour = selObj = selTaetig = 0;
        walk.finish();
        return false;
    }
    selTour = indexOfNr(m_tours, m_rememberTour);
    buildObjektList(selectedTourNr());
    selObj = indexOfNr(m_objects, m_rememberObj);
    selTaetig = 0;
    if (!m_objects.isEmpty()) {
        buildTaetigList(selectedTourNr(), selectedObjektNr());
        selTaetig = indexOfNr(m_activities, m_rememberTaetig);
    }
    walk.finish();
    return true;
}

// Sets orderByDate even when it returns false; the list is reordered in place, not read again.
// Example: tours 3, 1, 2 where only 2 has a list on day 5 become 2, 3, 1, and the selection
// follows its tour number.
bool MonthTourModel::resortByDay(int day) {
    orderByDate = true;
    if (day < 1 || day > 31)
        return false;
    const bool any = std::any_of(m_tours.cbegin(), m_tours.cend(),
                                 [day](const MonthEntry& e) { return e.days[day] != 0; });
    if (!any)
        return false;
    const int selected = selectedTourNr();
    std::stable_partition(m_tours.begin(), m_tours.end(),
                          [day](const MonthEntry& e) { return e.days[day] != 0; });
    selTour = indexOfNr(m_tours, selected);
    return true;
}

// Clears orderByDate in every case; an order already ascending is left as it is and answers false.
bool MonthTourModel::resortByNumber() {
    orderByDate = false;
    const int selected = selectedTourNr();
    QList<MonthEntry> sorted = m_tours;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MonthEntry& a, const MonthEntry& b) { return a.nr < b.nr; });
    bool changed = false;
    for (int i = 0; i < sorted.size(); ++i)
        changed = changed || sorted[i].nr != m_tours[i].nr;
    if (!changed)
        return false;
    m_tours = sorted;
    selTour = indexOfNr(m_tours, selected);
    return true;
}

// The first entry with the number decides; a tour that is not listed answers false.
bool MonthTourModel::tourHasList(int tourNr, int day) const {
    if (day < 1 || day > 31)
        return false;
    for (const MonthEntry& e : m_tours)
        if (e.nr == tourNr)
            return e.days[day] != 0;
    return false;
}
