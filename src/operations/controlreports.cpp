/*
 * Builds control reports from finished daily-list rows and keeps them afterwards. CreateBerichte
 * takes each activity row whose state is not open and either counts it into an existing report
 * line (BerSatz) or adds a new line, then deletes the row from the daily lists. Each report has
 * one head (BerKopf) per object and report date; the head holds the range of tour dates and the
 * number of positions. The report date comes from the object's interval pattern: either a day mask
 * containing '*' or a list of dd.mm entries. The remaining functions mark, count as printed, move
 * to the archive database, delete and read the heads and lines, mostly through the shared helpers
 * Names, Query, ReportWriter and DailyRowRemover.
 */
#include "operations/controlreports.h"

#include "commercial/documents/documentservices.h"
#include "commercial/scheduling/fixtermtable.h"
#include "core/data/dailyrules/appointmentrules.h"
#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/datamodule.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "operations/dailylistedits.h"
#include "operations/placedjobs.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/datetimecodec.h"
#include "platform/table/values.h"

#include <QHash>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The database aliases and table names that every query here uses; Names turns a table name into
// the quoted physical name of the connection it was built on.
const QString kDb = u"LumoDB"_s;
const QString kArchiveDb = u"AblageDB"_s;
const QString kHeads = u"BerKopf.db"_s;
const QString kLines = u"BerSatz.db"_s;
const QString kArchiveSchema = u"ablage"_s;

// An invalid date binds as SQL null, so an "=" comparison against it matches no row.
QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(table::codec::dateText(d)) : QVariant();
}

QDate readDate(const table::Statement& s, int column) {
    return table::readTyped(s, column, table::FieldType::Date).toDate();
}

// Null reads as 0. A value outside the int range throws instead of being truncated.
int readInt(const table::Statement& s, int column) {
    if (s.isNull(column))
        return 0;
    const qint64 v = s.int64(column);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DbError(u"Ein Zahlenwert der Berichtsdaten liegt außerhalb des gültigen Bereichs."_s);
    return int(v);
}

// The quoted names of the tables a run writes, on one connection: the
// working tables of the alias's own database, or both databases of an
// archive connection.
class Names {
public:
    // Looks up each table definition only once per Names object and caches the quoted name under
    // the logical table name.
    explicit Names(table::Database& db) : m_db(db) {}
    QString operator()(const QString& table) {
        auto it = m_names.find(table);
        if (it == m_names.end())
            it = m_names.insert(table,
                                table::quoted(table::physicalName(m_db.tableDef(table).name)));
        return *it;
    }

private:
    table::Database& m_db;
    QHash<QString, QString> m_names;
};

// One statement kept prepared for the run, reset after each use.
class Query {
public:
    // Prepares the statement once, so a loop can bind and step it for each row. bind resets first,
    // so a statement left in the middle of a result can be reused.
    Query(table::Database& db, const QString& sql) : m_s(db.connection().prepare(sql)) {}
    Query& bind(const QVariantList& params) {
        m_s->reset();
        m_s->bindAll(params);
        return *this;
    }
    bool next() { return m_s->step(); }
    // Runs the statement; the rows it changed.
    int run(table::Database& db, const QVariantList& params) {
        bind(params);
        // Steps until the statement is finished; the connection's changes() count read next
        // belongs to the statement that ran last, so it is taken before the reset.
        while (m_s->step()) {
        }
        const int changed = db.connection().changes();
        m_s->reset();
        return changed;
    }
    table::Statement& operator*() { return *m_s; }
    void done() { m_s->reset(); }

private:
    std::unique_ptr<table::Statement> m_s;
};

// The number of days in the month, for example 28 for a February outside a leap year.
int lastDayOfMonth(int year, int month) {
    return QDate(year, month, 1).daysInMonth();
}

// These defaults stand for an object whose interval or mode column is null.
struct ObjectSettings {
    int interval = 1;
    int mode = 1;
};

// The report settings of every object, read once for a run.
QHash<int, ObjectSettings> objectSettings(table::Database& db) {
    Names names(db);
    Query q(db, u"SELECT \"O_Nr\", \"O_BerichtIntervall\", \"O_BerichtModus\" FROM %1"_s.arg(
                    names(u"Objekte.DB"_s)));
    QHash<int, ObjectSettings> result;
    q.bind({});
    while (q.next()) {
        ObjectSettings s;
        // A null interval or mode reads as 1. OpenActivitiesBefore and MarkBerichteByModus treat
        // null as 1 in the same way, so all three agree on which mode an object has.
        s.interval = (*q).isNull(1) ? 1 : readInt(*q, 1);
        s.mode = (*q).isNull(2) ? 1 : readInt(*q, 2);
        result.insert(readInt(*q, 0), s);
    }
    return result;
}

// The patterns of the report intervals, read once each.
class Patterns {
public:
    // Calls GetZahlIntervPattern at most once per interval id for the lifetime of this object,
    // which is one build run.
    QString of(int intervalId) {
        auto it = m_patterns.find(intervalId);
        if (it == m_patterns.end())
            it = m_patterns.insert(intervalId, GetZahlIntervPattern(intervalId));
        return *it;
    }

private:
    QHash<int, QString> m_patterns;
};

// Which lines of an activity an execution may be counted into. The counted
// report keeps done and skipped executions in lines of their own, so that
// its count says how often the work was done and how often it was skipped.
enum class LineKind { Any = 0, Done = 1, Skipped = 2 };

// Only the counted mode keeps done and skipped executions apart. In findLine's CASE, Done (1)
// selects lines with B_State of at least 4, Skipped (2) selects lines below 4, and Any (0) selects
// every line.
LineKind lineKindFor(int mode, int state) {
    if (mode != ModeCounted)
        return LineKind::Any;
    return state == StateSkipped ? LineKind::Skipped : LineKind::Done;
}

// The statements that write one report line and its head, shared by
// building and the immediate completion.
class ReportWriter {
public:
    // The member order matters: m_names is declared before the Query members, so it is built
    // before their SQL asks it for table names.
    explicit ReportWriter(table::Database& db)
        : m_db(db), m_names(db), m_headDef(db.tableDef(kHeads)), m_lineDef(db.tableDef(kLines)),
          m_findLine(db, u"SELECT \"B_SID\" FROM %1 WHERE \"B_ObjektNr\" COLLATE DE = ? AND "
                         "\"B_DruckTermin\" COLLATE DE = ? AND \"B_TaetigNr\" COLLATE DE = ? AND "
                         "CASE ? WHEN 1 THEN COALESCE(\"B_State\", 0) >= 4 "
                         "WHEN 2 THEN COALESCE(\"B_State\", 0) < 4 ELSE 1 END "
                         "ORDER BY \"B_SID\" LIMIT 1"_s.arg(m_names(kLines))),
          m_findHead(
              db, u"SELECT \"B_ID\", \"B_TourFirst\", \"B_TourLast\", \"B_Positionen\" "
                  "FROM %1 WHERE \"B_ObjektNr\" COLLATE DE = ? AND \"B_DruckDatum\" COLLATE DE = ? "
                  "ORDER BY \"B_ID\" LIMIT 1"_s.arg(m_names(kHeads))),
          m_insertHead(db, u"INSERT INTO %1(\"B_ID\", \"B_ObjektNr\", \"B_DruckDatum\", "
                           "\"B_TourFirst\", \"B_TourLast\", \"B_Positionen\", \"B_Gedruckt\", "
                           "\"B_Selected\") VALUES(?, ?, ?, ?, ?, 0, 0, 0)"_s.arg(m_names(kHeads))),
          m_updateHead(db, u"UPDATE %1 SET \"B_TourFirst\" = ?, \"B_TourLast\" = ?, "
                           "\"B_Positionen\" = ? WHERE \"B_ID\" = ?"_s.arg(m_names(kHeads))),
          // A done execution counted into the line of a skipped one makes the
          // line done: otherwise the first skip of a period would keep every
          // later execution off a report that leaves skipped activities out.
          m_countLine(db, u"UPDATE %1 SET \"B_WieOft\" = COALESCE(\"B_WieOft\", 0) + 1, "
                          "\"B_State\" = MAX(COALESCE(\"B_State\", 0), ?) "
                          "WHERE \"B_SID\" = ?"_s.arg(m_names(kLines))) {}

    table::Database& db() { return m_db; }
    Names& names() { return m_names; }

    // The existing line of the activity in the report that an execution of
    // the kind is counted into; 0 when none.
    int findLine(int objektNr, const QDate& reportDate, int taetigNr, LineKind kind) {
        // When several lines of the activity qualify, ORDER BY B_SID LIMIT 1 picks the one with
        // the lowest key, so repeated executions keep going into that same line.
        m_findLine.bind({objektNr, dateValue(reportDate), taetigNr, int(kind)});
        const int id = m_findLine.next() ? readInt(*m_findLine, 0) : 0;
        m_findLine.done();
        return id;
    }
    // B_WieOft goes up by one. MAX only ever raises B_State to the execution's state and never
    // lowers it.
    void countIntoLine(int lineId, int state) { m_countLine.run(m_db, {state, lineId}); }
    // A new B_SID taken from the key allocation of the database.
    int nextLineKey() { return m_db.takeKeys(m_lineDef); }

    // The head of (object, report date), made when missing, widened to the
    // tour date; B_Positionen + 1 for a new line.
    void updateHead(int objektNr, const QDate& reportDate, const QDate& tourDate, bool newLine) {
        // A missing head is inserted with 0 positions, and both tour-date fields are set to
        // tourDate. For a new line, the update that follows then sets the positions to 1.
        m_findHead.bind({objektNr, dateValue(reportDate)});
        if (!m_findHead.next()) {
            m_findHead.done();
            const int id = m_db.takeKeys(m_headDef);
            m_insertHead.run(m_db, {id, objektNr, dateValue(reportDate), dateValue(tourDate),
                                    dateValue(tourDate)});
            if (newLine)
                m_updateHead.run(m_db, {dateValue(tourDate), dateValue(tourDate), 1, id});
            return;
        }
        const int id = readInt(*m_findHead, 0);
        QDate first = readDate(*m_findHead, 1);
        QDate last = readDate(*m_findHead, 2);
        int positions = readInt(*m_findHead, 3);
        m_findHead.done();
        // An invalid tour date leaves the range unchanged. A valid one widens it: a head spanning
        // the 5th to the 12th becomes the 3rd to the 12th for a tour on the 3rd.
        if (tourDate.isValid()) {
            if (!first.isValid() || first > tourDate)
                first = tourDate;
            if (!last.isValid() || last < tourDate)
                last = tourDate;
        }
        // The guard stops the position count from overflowing int when one more line is added.
        if (newLine && positions == std::numeric_limits<int>::max())
            throw DbError(u"Der Bericht hat zu viele Positionen."_s);
        m_updateHead.run(m_db,
                         {dateValue(first), dateValue(last), positions + (newLine ? 1 : 0), id});
    }

private:
    table::Database& m_db;
    Names m_names;
    table::TableDef m_headDef, m_lineDef;
    Query m_findLine, m_findHead, m_insertHead, m_updateHead, m_countLine;
};

// The statements that take a daily-list row out of the lists.
class DailyRowRemover {
public:
    // Both deletes are prepared once, so they can be reused for every row of a build run.
    explicit DailyRowRemover(table::Database& db, Names& names)
        : m_db(db),
          m_deleteFunction(
              db,
              u"DELETE FROM %1 WHERE \"FL_Date\" COLLATE DE = ? AND \"FL_TourNr\" COLLATE DE = ? "
              "AND \"FL_ObjNr\" COLLATE DE = ? AND \"FL_TaetigNr\" COLLATE DE = ?"_s.arg(
                  names(u"Tglfunc.db"_s))),
          m_deleteRow(db, u"DELETE FROM %1 WHERE \"A_TOTID\" = ?"_s.arg(names(u"TglTaet.DB"_s))) {}
    // The row with its special function; its appointment loses the link
    // (with the row's date).
    void remove(int totId, const QDate& date, int tourNr, int objektNr, int taetigNr, int termId) {
        // Deletes the special-function rows of the same date, tour, object and activity. An
        // undated row binds null here and matches none of them.
        m_deleteFunction.run(m_db, {dateValue(date), tourNr, objektNr, taetigNr});
        // A termId of 0 means the row has no linked appointment.
        if (termId != 0)
            LinkTermObjToTaglist(termId, 0, 0, date);
        // If another workstation deleted the row first, no row changes; the call throws before the
        // caller reaches its commit.
        if (m_deleteRow.run(m_db, {totId}) != 1)
            throw RefusedInput(u"Der Eintrag der Tagesliste wurde inzwischen gelöscht."_s);
    }

private:
    table::Database& m_db;
    Query m_deleteFunction, m_deleteRow;
};

// A daily-list row as building reads it.
struct DailyRow {
    // A row of TglTaet, joined with its tour for the date and tour number and with its object row.
    int totId = 0;
    int objektNr = 0;
    int taetigNr = 0;
    int state = 0;
    QDate date;
    int tourNr = 0;
};

// A DbError gives its own message; any other exception gives its what() text, read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Position i of the mask (counting from 1) stands for day i. The search starts at the date's day
// and moves forward; moving past the mask's end wraps to position 1 of the next month. For
// example, with a single '*' at 16 and day 20, the mask is padded with '0' to 20 characters, so
// the search wraps and returns day 16 of the next month.
QDate NextMarkedDay(const QString& mask, const QDate& date) {
    if (!date.isValid() || !mask.contains(u'*'))
        return {};
    const int d = date.day();
    QString pattern = mask;
    if (pattern.size() < d)
        pattern = pattern.leftJustified(d, u'0');
    int year = date.year();
    int month = date.month();
    int pos = d;
    // At most one full turn through the pattern, back to position d.
    for (qsizetype steps = 0; steps < pattern.size(); ++steps) {
        // A marked position beyond the month's end is cut to the last day: a '*' at 31, reached in
        // a February of 28 days, gives the 28th.
        if (pattern.at(pos - 1) == u'*')
            return QDate(year, month, std::min(pos, lastDayOfMonth(year, month)));
        if (++pos > pattern.size()) {
            pos = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        if (pos == d)
            break;
    }
    return {};
}

// The list consists of six-character entries "dd.mm;"; the missing final ';' is added so the last
// entry is read too. Entries are tried in list order, first for the date's year and then for the
// following year. For "15.03;15.09" and the 1st of October, the 15th of March of the next year is
// returned. Impossible dates such as 31.02 are skipped.
QDate NextListedDate(const QString& list, const QDate& date) {
    if (!date.isValid() || list.isEmpty())
        return {};
    QString entries = list;
    if (!entries.endsWith(u';'))
        entries += u';';
    for (int year : {date.year(), date.year() + 1}) {
        for (qsizetype at = 0; at + 6 <= entries.size(); at += 6) {
            const int day = entries.mid(at, 2).toInt();
            const int month = entries.mid(at + 3, 2).toInt();
            const QDate candidate(year, month, day);
            if (candidate.isValid() && candidate >= date)
                return candidate;
        }
    }
    return {};
}

QDate ReportDateFor(const QString& pattern, const QDate& date) {
    if (!date.isValid())
        return {};
    const QDate monthEnd(date.year(), date.month(), date.daysInMonth());
    if (pattern.isEmpty())
        return monthEnd;
    const QDate found =
        pattern.contains(u'*') ? NextMarkedDay(pattern, date) : NextListedDate(pattern, date);
    return found.isValid() ? found : monthEnd;
}

QDate ReportDateForInterval(int intervalId, const QDate& date) {
    return ReportDateFor(GetZahlIntervPattern(intervalId), date);
}

QDate NextBerichtDatum(int objektNr, const QDate& tourDate) {
    auto db = table::aliases::database(kDb);
    const QVariant interval =
        db->selectValue(u"SELECT \"O_BerichtIntervall\" FROM %1 WHERE \"O_Nr\" = ? LIMIT 1"_s.arg(
                            Names(*db)(u"Objekte.DB"_s)),
                        {objektNr});
    // A null O_BerichtIntervall is read as interval 1.
    return ReportDateForInterval(interval.isNull() ? 1 : interval.toInt(), tourDate);
}

// Open rows stay in the lists. States other than skipped and done are dropped, which means the row
// leaves the list without a report line. The complete mode, or the lack of a fitting line, gives a
// new line; otherwise the execution is counted into the existing line.
DailyRowUse ClassifyDailyRow(int state, int mode, bool lineExists) {
    if (state == StateOpen)
        return DailyRowUse::Stay;
    if (state != StateSkipped && state != StateDone)
        return DailyRowUse::Drop;
    if (mode == ModeComplete || !lineExists)
        return DailyRowUse::NewLine;
    return DailyRowUse::Count;
}

int DeleteOldDailyFunctions(const QDate& today) {
    auto db = table::aliases::database(kDb);
    // Removes special functions that have no date or are dated before today, and returns how many
    // rows it deleted.
    return db->execSql(u"DELETE FROM %1 WHERE \"FL_Date\" IS NULL OR \"FL_Date\" < ?"_s.arg(
                           Names(*db)(u"Tglfunc.db"_s)),
                       {dateValue(today)});
}

int DeleteEmptyDailyLists() {
    auto db = table::aliases::database(kDb);
    Names names(*db);
    table::Transaction tx(*db);
    // Deletes the object rows of the daily lists that no longer have any activity row. Its count
    // is added to ClearEmptiedDailyLists' count, and both run in one transaction.
    int deleted = db->execSql(u"DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 J WHERE "
                              u"J.\"A_TourID\" COLLATE DE = %1.\"A_TourID\" "
                              "AND J.\"A_ObjNr\" COLLATE DE = %1.\"A_ObjektNr\")"_s.arg(
                                  names(u"TglObj.DB"_s), names(u"TglTaet.DB"_s)));
    deleted += ClearEmptiedDailyLists(*db);
    tx.commit();
    return deleted;
}

ReportBuildResult CreateBerichte(const QDate& today, const ReportBuildProgress& progress) {
    // The months of the firm's first lists, before building empties them.
    SettleFixTermUpdateMonth(DataModule1(), today);
    auto db = table::aliases::database(kDb);
    ReportBuildResult result;
    // Rows of objects missing from Objekte.DB are never collected below, so they stay in the
    // lists.
    const QHash<int, ObjectSettings> objects = objectSettings(*db);
    Patterns patterns;
    ReportWriter writer(*db);
    Names& names = writer.names();

    // The finished rows of objects that exist, in the order of the lists:
    // date, tour, object row, activity row.
    std::vector<DailyRow> rows;
    {
        Query q(
            *db,
            u"SELECT J.\"A_TOTID\", J.\"A_ObjNr\", J.\"A_TaetigNr\", "
            "COALESCE(J.\"A_State\", 0), T.\"A_Date\", T.\"A_TourNr\" "
            "FROM %1 T JOIN %2 O ON O.\"A_TourID\" = T.\"A_TourID\" "
            "JOIN %3 J ON J.\"A_TourID\" = O.\"A_TourID\" AND J.\"A_ObjNr\" = O.\"A_ObjektNr\" "
            "WHERE COALESCE(J.\"A_State\", 0) <> 0 "
            "ORDER BY T.\"A_Date\", T.\"A_TourNr\", T.\"A_TourID\", O.\"A_TOID\", J.\"A_TOTID\""_s
                .arg(names(u"TglTour.DB"_s), names(u"TglObj.DB"_s), names(u"TglTaet.DB"_s)));
        q.bind({});
        while (q.next()) {
            const table::Statement& s = *q;
            // The SQL keeps only rows whose state is not 0, reading null as 0; the state is
            // checked again per row under its transaction.
            DailyRow row{readInt(s, 0), readInt(s, 1),  readInt(s, 2),
                         readInt(s, 3), readDate(s, 4), readInt(s, 5)};
            if (objects.contains(row.objektNr))
                rows.push_back(row);
        }
    }

    // The row as it stands now, inside its transaction: another workstation
    // may have taken or changed it since the list was read.
    Query current(*db, u"SELECT COALESCE(J.\"A_State\", 0), COALESCE(J.\"A_TermID\", 0) FROM %1 J "
                       "WHERE J.\"A_TOTID\" = ?"_s.arg(names(u"TglTaet.DB"_s)));
    // Copies the activity's texts and its reserve value, the tour's number and person, and the
    // customer of the object row of the same tour. B_WieOft starts at 1 and B_TextModified at 0.
    // The parameters are bound in this order: line key, tour date, report date, TOTID.
    Query insertLine(
        *db,
        u"INSERT INTO %1(\"B_SID\", \"B_TourDatum\", \"B_TourNr\", \"B_PersNr\", \"B_ObjektNr\", "
        "\"B_TaetigNr\", \"B_State\", \"B_ZusatzText\", \"B_TourText\", \"B_KontrollText\", "
        "\"B_Kunde\", \"B_Rueckstand\", \"B_TextModified\", \"B_DruckTermin\", \"B_WieOft\") "
        "SELECT ?, ?, COALESCE(T.\"A_TourNr\", 0), COALESCE(T.\"A_PersNr\", 0), "
        "COALESCE(J.\"A_ObjNr\", 0), COALESCE(J.\"A_TaetigNr\", 0), COALESCE(J.\"A_State\", 0), "
        "J.\"A_ZusatzText\", J.\"A_TourText\", J.\"A_KontrollText\", "
        "COALESCE((SELECT O.\"A_Kunde\" FROM %3 O WHERE O.\"A_TourID\" COLLATE DE = J.\"A_TourID\" "
        "AND "
        "O.\"A_ObjektNr\" = J.\"A_ObjNr\" LIMIT 1), 0), COALESCE(J.\"A_Rueckstand\", 0), 0, ?, 1 "
        "FROM %2 J JOIN %4 T ON T.\"A_TourID\" = J.\"A_TourID\" WHERE J.\"A_TOTID\" = ?"_s.arg(
            names(kLines), names(u"TglTaet.DB"_s), names(u"TglObj.DB"_s), names(u"TglTour.DB"_s)));
    DailyRowRemover remover(*db, names);

    // Each row is taken in its own transaction, so rows committed before a failure stay in the
    // reports and out of the lists.
    try {
        for (const DailyRow& row : rows) {
            table::Transaction tx(*db);
            current.bind({row.totId});
            if (!current.next()) {
                current.done();
                continue; // taken elsewhere meanwhile
            }
            const int state = readInt(*current, 0);
            const int termId = readInt(*current, 1);
            current.done();
            // A row reopened since the list was read stays where it is.
            if (state == StateOpen)
                continue;
            const ObjectSettings settings = objects.value(row.objektNr);
            // An undated tour uses today's date both for the report date and for the head's range.
            const QDate tourDate = row.date.isValid() ? row.date : today;
            const QDate reportDate = ReportDateFor(patterns.of(settings.interval), tourDate);
            // In the complete mode no line is ever looked up, so every execution becomes a line of
            // its own.
            const int lineId = settings.mode == ModeComplete
                                   ? 0
                                   : writer.findLine(row.objektNr, reportDate, row.taetigNr,
                                                     lineKindFor(settings.mode, state));
            // Stay cannot happen here because open rows were skipped above. Drop writes nothing to
            // the report, but the row is still removed below.
            switch (ClassifyDailyRow(state, settings.mode, lineId != 0)) {
            case DailyRowUse::Stay:
            case DailyRowUse::Drop:
                break;
            case DailyRowUse::Count:
                // Counting widens the head's range without adding a position.
                writer.countIntoLine(lineId, state);
                writer.updateHead(row.objektNr, reportDate, tourDate, false);
                break;
            case DailyRowUse::NewLine:
                // The head is updated before the line is inserted, and only the new line raises
                // the head's position count.
                writer.updateHead(row.objektNr, reportDate, tourDate, true);
                insertLine.run(*db, {writer.nextLineKey(), dateValue(tourDate),
                                     dateValue(reportDate), row.totId});
                break;
            }
            remover.remove(row.totId, row.date, row.tourNr, row.objektNr, row.taetigNr, termId);
            tx.commit();
            ++result.taken;
            if (progress)
                progress(result.taken);
        }
    } catch (const Abort&) {
        db->invalidateCursors();
        throw;
    } catch (const std::exception& e) {
        db->invalidateCursors();
        throw DbError(u"Bei der Datenübertragung sind Fehler aufgetreten!\r"_s + errorText(e));
    }
    db->invalidateCursors();
    // Old special functions are deleted after every build, while empty lists are cleared only when
    // at least one row was taken.
    result.oldFunctionsDeleted = DeleteOldDailyFunctions(today);
    if (result.taken > 0)
        result.emptyListsDeleted = DeleteEmptyDailyLists();
    return result;
}

QList<OpenActivity> OpenActivitiesBefore(const QDate& today) {
    auto db = table::aliases::database(kDb);
    Names names(*db);
    // Open means A_State is exactly 0, so a null state is not listed here. The inner join leaves
    // out rows whose object is missing.
    Query q(
        *db,
        u"SELECT J.\"A_TOTID\", T.\"A_Date\", T.\"A_TourNr\", T.\"A_Bezeichnung\", "
        "T.\"A_PersNr\", J.\"A_ObjNr\", O.\"O_Match\", O.\"O_BerichtIntervall\", "
        "O.\"O_BerichtModus\", O.\"O_Kunde\", J.\"A_TaetigNr\", J.\"A_TourID\", J.\"A_TourText\" "
        "FROM %1 J JOIN %2 T ON T.\"A_TourID\" = J.\"A_TourID\" "
        "JOIN %3 O ON J.\"A_ObjNr\" = O.\"O_Nr\" "
        "WHERE T.\"A_Date\" < ? AND J.\"A_State\" = 0 "
        "ORDER BY T.\"A_Date\", T.\"A_TourNr\", J.\"A_ObjNr\", J.\"A_TaetigNr\", J.\"A_TOTID\""_s
            .arg(names(u"TglTaet.DB"_s), names(u"TglTour.DB"_s), names(u"Objekte.DB"_s)));
    q.bind({dateValue(today)});
    QList<OpenActivity> result;
    while (q.next()) {
        const table::Statement& s = *q;
        OpenActivity a;
        a.totId = readInt(s, 0);
        a.date = readDate(s, 1);
        a.tourNr = readInt(s, 2);
        a.tourName = s.isNull(3) ? QString() : s.text(3);
        a.persNr = readInt(s, 4);
        a.objektNr = readInt(s, 5);
        a.objektName = s.isNull(6) ? QString() : s.text(6);
        a.interval = s.isNull(7) ? 1 : readInt(s, 7);
        a.mode = s.isNull(8) ? 1 : readInt(s, 8);
        a.kunde = readInt(s, 9);
        a.taetigNr = readInt(s, 10);
        a.tourId = readInt(s, 11);
        // The tour text is kept as raw bytes rather than decoded as text.
        a.tourText = s.isNull(12) ? QByteArray() : s.value(12).toByteArray();
        result.append(a);
    }
    return result;
}

CompletedActivity CompleteOpenActivity(const OpenActivity& row, const QDate& completedOn) {
    auto db = table::aliases::database(kDb);
    CompletedActivity done;
    // Without a valid completion date, the tour date of the row is used both as the completion
    // date and as the date for the report date.
    done.completedOn = completedOn.isValid() ? completedOn : row.date;
    done.reportDate = ReportDateForInterval(row.interval, done.completedOn);
    try {
        ReportWriter writer(*db);
        Names& names = writer.names();
        table::Transaction tx(*db);
        Query current(*db, u"SELECT COALESCE(\"A_TermID\", 0) FROM %1 WHERE \"A_TOTID\" = ? AND "
                           "COALESCE(\"A_State\", 0) = 0"_s.arg(names(u"TglTaet.DB"_s)));
        current.bind({row.totId});
        // The row is checked again inside the transaction, so an activity that was completed or
        // removed meanwhile is refused.
        if (!current.next())
            throw DbError(u"Die Tätigkeit ist nicht mehr offen."_s);
        const int termId = readInt(*current, 0);
        current.done();

        // The counted mode looks only for a done line, because this execution is done.
        int lineId = row.mode == ModeComplete
                         ? 0
                         : writer.findLine(row.objektNr, done.reportDate, row.taetigNr,
                                           lineKindFor(row.mode, StateDone));
        const bool newLine = lineId == 0;
        writer.updateHead(row.objektNr, done.reportDate, done.completedOn, newLine);
        if (newLine) {
            lineId = writer.nextLineKey();
            // A new line starts with B_WieOft 0; the update below adds 1 to it, so a new line ends
            // up at 1 and an existing line at 3 ends up at 4.
            Query(*db, u"INSERT INTO %1(\"B_SID\", \"B_DruckTermin\", \"B_ObjektNr\", "
                       "\"B_TaetigNr\", \"B_WieOft\", \"B_Rueckstand\", \"B_TextModified\") "
                       "VALUES(?, ?, ?, ?, 0, 0, 0)"_s.arg(names(kLines)))
                .run(*db, {lineId, dateValue(done.reportDate), row.objektNr, row.taetigNr});
        }
        // The line takes the tour data and texts of the latest execution.
        Query(*db, u"UPDATE %1 SET \"B_TourNr\" = ?, \"B_TourDatum\" = ?, \"B_PersNr\" = ?, "
                   "\"B_Kunde\" = ?, \"B_State\" = 4, "
                   "\"B_Rueckstand\" = (SELECT COALESCE(\"A_Rueckstand\", 0) FROM %2 WHERE "
                   "\"A_TOTID\" = ?), "
                   "\"B_WieOft\" = COALESCE(\"B_WieOft\", 0) + 1, "
                   "\"B_ZusatzText\" = (SELECT \"A_ZusatzText\" FROM %2 WHERE \"A_TOTID\" = ?), "
                   "\"B_TourText\" = (SELECT \"A_TourText\" FROM %2 WHERE \"A_TOTID\" = ?), "
                   "\"B_KontrollText\" = (SELECT \"A_KontrollText\" FROM %2 WHERE \"A_TOTID\" = ?) "
                   "WHERE \"B_SID\" = ?"_s.arg(names(kLines), names(u"TglTaet.DB"_s)))
            .run(*db, {row.tourNr, dateValue(done.completedOn), row.persNr, row.kunde, row.totId,
                       row.totId, row.totId, row.totId, lineId});
        // The activity row and its special functions go in the same transaction as the report
        // line.
        DailyRowRemover(*db, names)
            .remove(row.totId, row.date, row.tourNr, row.objektNr, row.taetigNr, termId);
        // The object row and the daily list when this row was their last.
        DropEmptiedDailyList(row.tourId, row.objektNr);
        tx.commit();
    } catch (const Abort&) {
        db->invalidateCursors();
        throw;
    } catch (const std::exception& e) {
        db->invalidateCursors();
        throw DbError(u"Die Tätigkeit %1 konnte nicht erledigt werden.\r"_s.arg(row.taetigNr) +
                      errorText(e));
    }
    db->invalidateCursors();
    return done;
}

QString CompletionProtocolLine(int taetigNr, const CompletedActivity& done) {
    // The activity number is right-aligned in a field of four characters, so 12 becomes "  12";
    // longer numbers are not cut. Both dates are written as dd.MM.yyyy.
    return QString::number(taetigNr).rightJustified(4, u' ') + u" erledigt am :"_s +
           done.completedOn.toString(u"dd.MM.yyyy"_s) + u" Druckdatum: "_s +
           done.reportDate.toString(u"dd.MM.yyyy"_s);
}

QString BerichtFilter(int objektNr, const QDate& reportDate, bool skippedIgnored) {
    // The filter is text with the report date written as dd.MM.yyyy. Leaving skipped lines out
    // adds the condition B_State >= StateDone.
    QString filter = u"B_ObjektNr=%1 AND B_DruckTermin=%2"_s.arg(objektNr).arg(
        reportDate.toString(u"dd.MM.yyyy"_s));
    if (skippedIgnored)
        filter += u" AND B_State>=%1"_s.arg(int(StateDone));
    return filter;
}

bool LinePrints(const ReportLine& line, bool skippedIgnored) {
    // The same rule as BerichtFilter, applied to a line that has already been read.
    return !skippedIgnored || line.state >= StateDone;
}

int BerichtFormType(int mode) {
    // Summary uses form 26000, counted uses 27000, and any other mode uses 28000.
    switch (mode) {
    case ModeSummary:
        return 26000;
    case ModeCounted:
        return 27000;
    default:
        return 28000;
    }
}

int CountMarkedBerichte(const QString& alias) {
    auto db = table::aliases::database(alias);
    // An alias whose database has no head table counts 0 marked heads.
    if (!db->exists(kHeads))
        return 0;
    return db
        ->selectValue(u"SELECT COUNT(*) FROM %1 WHERE COALESCE(\"B_Selected\", 0) <> 0"_s.arg(
            Names(*db)(kHeads)))
        .toInt();
}

void SetBerichtMark(int headId, bool marked, const QString& alias) {
    auto db = table::aliases::database(alias);
    // Sets B_Selected to 1 or 0 for the one head with this B_ID.
    db->execSql(u"UPDATE %1 SET \"B_Selected\" = ? WHERE \"B_ID\" = ?"_s.arg(Names(*db)(kHeads)),
                {marked ? 1 : 0, headId});
}

void MarkAllBerichte(bool marked) {
    auto db = table::aliases::database(kDb);
    // Changes every head of the working database only, never the archive.
    db->execSql(u"UPDATE %1 SET \"B_Selected\" = ?"_s.arg(Names(*db)(kHeads)), {marked ? 1 : 0});
}

int MarkBerichteByModus(int mode) {
    auto db = table::aliases::database(kDb);
    Names names(*db);
    // Only sets marks, never clears them. An object with a null mode counts as mode 1, and heads
    // whose object is missing are not marked. Returns the number of changed heads.
    return db->execSql(
        u"UPDATE %1 SET \"B_Selected\" = 1 WHERE EXISTS (SELECT 1 FROM %2 O WHERE O.\"O_Nr\" = "
        "%1.\"B_ObjektNr\" AND COALESCE(O.\"O_BerichtModus\", 1) = ?)"_s.arg(
            names(kHeads), names(u"Objekte.DB"_s)),
        {mode});
}

int MarkBerichteByDate(const QDate& from, const QDate& to) {
    auto db = table::aliases::database(kDb);
    // Undated heads are marked too. An invalid bound date becomes null, and then only the undated
    // heads match.
    return db->execSql(
        u"UPDATE %1 SET \"B_Selected\" = 1 WHERE \"B_DruckDatum\" IS NULL OR "
        "(\"B_DruckDatum\" >= ? AND \"B_DruckDatum\" <= ?)"_s.arg(Names(*db)(kHeads)),
        {dateValue(from), dateValue(to)});
}

void ProposedMarkRange(QDate& from, QDate& to) {
    auto db = table::aliases::database(kDb);
    const QString heads = Names(*db)(kHeads);
    // From is the earliest report date. To is the latest report date minus 365 days, raised to
    // from when it would be earlier or is missing. With the latest 500 days after the earliest, to
    // falls 135 days after from; with only 100 days between them, to equals from. An empty table
    // leaves both dates invalid.
    from = table::fromStored(table::FieldType::Date,
                             db->selectValue(u"SELECT MIN(\"B_DruckDatum\") FROM %1"_s.arg(heads)))
               .toDate();
    const QDate latest =
        table::fromStored(table::FieldType::Date,
                          db->selectValue(u"SELECT MAX(\"B_DruckDatum\") FROM %1"_s.arg(heads)))
            .toDate();
    to = latest.isValid() ? latest.addDays(-365) : QDate();
    if (from.isValid() && (!to.isValid() || to < from))
        to = from;
}

void CountBerichtPrinted(int headId, bool clearMark, const QString& alias) {
    auto db = table::aliases::database(alias);
    // Adds one to the print count and, in the same statement, clears the mark when asked.
    db->execSql(u"UPDATE %1 SET \"B_Gedruckt\" = COALESCE(\"B_Gedruckt\", 0) + 1%2 "
                "WHERE \"B_ID\" = ?"_s.arg(Names(*db)(kHeads),
                                           clearMark ? u", \"B_Selected\" = 0"_s : QString()),
                {headId});
}

void SetArchivedBerichtPrinted(int headId) {
    auto db = table::aliases::database(kArchiveDb);
    Names names(*db);
    // Both updates run in one transaction on the archive database.
    table::Transaction tx(*db);
    // Only done lines become printed: a skipped one stays skipped, so that a
    // reprint leaves it out again where the object leaves skipped ones out.
    db->execSql(u"UPDATE %1 SET \"B_State\" = 5 WHERE COALESCE(\"B_State\", 0) >= 4 AND "
                "EXISTS (SELECT 1 FROM %2 H WHERE "
                "H.\"B_ID\" = ? AND H.\"B_ObjektNr\" = %1.\"B_ObjektNr\" AND "
                "H.\"B_DruckDatum\" = %1.\"B_DruckTermin\")"_s.arg(names(kLines), names(kHeads)),
                {headId});
    // The head's mark is cleared and its print count goes up by one.
    db->execSql(u"UPDATE %1 SET \"B_Selected\" = 0, \"B_Gedruckt\" = COALESCE(\"B_Gedruckt\", 0) "
                "+ 1 WHERE \"B_ID\" = ?"_s.arg(names(kHeads)),
                {headId});
    tx.commit();
}

namespace {

// A head chosen for moving or deleting; its lines are found by object and report date.
struct MarkedHead {
    int id = 0;
    int objektNr = 0;
    QDate reportDate;
};

// The marked heads of existing objects, by object and report date.
std::vector<MarkedHead> markedHeads(table::Database& db, const QString& heads,
                                    const QString& objects) {
    Query q(db, u"SELECT H.\"B_ID\", H.\"B_ObjektNr\", H.\"B_DruckDatum\" FROM %1 H WHERE "
                "COALESCE(H.\"B_Selected\", 0) <> 0 AND EXISTS (SELECT 1 FROM %2 O WHERE "
                "O.\"O_Nr\" = H.\"B_ObjektNr\") ORDER BY H.\"B_ObjektNr\", H.\"B_DruckDatum\", "
                "H.\"B_ID\""_s.arg(heads, objects));
    std::vector<MarkedHead> result;
    q.bind({});
    while (q.next())
        result.push_back({readInt(*q, 0), readInt(*q, 1), readDate(*q, 2)});
    return result;
}

// The names come in the order of the table definition; the callers drop the first name as the key.
QStringList fieldNames(const table::TableDef& def) {
    QStringList names;
    for (const auto& f : def.fields)
        names << f.name;
    return names;
}

} // namespace

void CreateArchiveBerichtTables() {
    ArchiveConnection c;
    table::Database& db = c.database();
    table::Transaction tx(db);
    // Creates each report table that is missing from the archive schema, using the working table's
    // definition.
    for (const QString& name : {kHeads, kLines})
        if (!db.existsIn(kArchiveSchema, name))
            db.createTableIn(kArchiveSchema, c.workingDef(name));
    tx.commit();
}

ReportMoveResult MoveMarkedBerichte(const ReportMoveProgress& progress) {
    ArchiveConnection c;
    table::Database& db = c.database();
    {
        table::Transaction tx(db);
        for (const QString& name : {kHeads, kLines})
            if (!db.existsIn(kArchiveSchema, name))
                db.createTableIn(kArchiveSchema, c.workingDef(name));
        tx.commit();
    }
    const QString heads = c.workingTable(kHeads);
    const QString lines = c.workingTable(kLines);
    const QString archHeads = c.archiveTable(kHeads);
    const QString archLines = c.archiveTable(kLines);
    const table::TableDef headDef = c.workingDef(kHeads);
    const table::TableDef lineDef = c.workingDef(kLines);

    // Every field but the key, by name.
    QStringList headFields = fieldNames(headDef);
    headFields.removeFirst();
    QStringList lineFields = fieldNames(lineDef);
    lineFields.removeFirst();
    auto quotedList = [](const QStringList& names) {
        QStringList q;
        for (const QString& n : names)
            q << table::quoted(n);
        return q.join(u", "_s);
    };

    Query lineRows(db, u"SELECT \"B_SID\" FROM %1 WHERE \"B_ObjektNr\" COLLATE DE = ? AND "
                       "\"B_DruckTermin\" COLLATE DE = ? ORDER BY \"B_SID\""_s.arg(lines));
    // Copies every field except the key and gives the archive row its own new key.
    Query copyLine(db,
                   u"INSERT INTO %1(\"B_SID\", %2) SELECT ?, %2 FROM %3 WHERE \"B_SID\" = ?"_s.arg(
                       archLines, quotedList(lineFields), lines));
    Query findArchHead(
        db, u"SELECT \"B_ID\", \"B_TourFirst\", \"B_TourLast\", "
            "COALESCE(\"B_Positionen\", 0) FROM %1 WHERE \"B_ObjektNr\" COLLATE DE = ? AND "
            "\"B_DruckDatum\" COLLATE DE = ? ORDER BY \"B_ID\" LIMIT 1"_s.arg(archHeads));
    Query copyHead(db,
                   u"INSERT INTO %1(\"B_ID\", %2) SELECT ?, %2 FROM %3 WHERE \"B_ID\" = ?"_s.arg(
                       archHeads, quotedList(headFields), heads));
    Query widenHead(db, u"UPDATE %1 SET \"B_Positionen\" = ?, \"B_TourFirst\" = ?, "
                        "\"B_TourLast\" = ? WHERE \"B_ID\" = ?"_s.arg(archHeads));
    Query readHead(
        db, u"SELECT \"B_TourFirst\", \"B_TourLast\" FROM %1 WHERE \"B_ID\" = ?"_s.arg(heads));
    Query deleteLines(
        db,
        u"DELETE FROM %1 WHERE \"B_ObjektNr\" COLLATE DE = ? AND \"B_DruckTermin\" COLLATE DE = ?"_s
            .arg(lines));
    Query deleteHead(db, u"DELETE FROM %1 WHERE \"B_ID\" = ?"_s.arg(heads));

    ReportMoveResult result;
    // Each marked head is moved in its own transaction. Marked heads of missing objects are not
    // moved.
    for (const MarkedHead& head : markedHeads(db, heads, c.workingTable(u"Objekte.DB"_s))) {
        table::Transaction tx(db);
        std::vector<int> lineIds;
        lineRows.bind({head.objektNr, dateValue(head.reportDate)});
        while (lineRows.next())
            lineIds.push_back(readInt(*lineRows, 0));
        lineRows.done();
        // A head without lines is deleted without being copied to the archive.
        if (!lineIds.empty()) {
            // Reserves one archive key per line and hands them out one after another: three lines
            // starting at key k get k, k+1 and k+2.
            int nextLine = db.takeKeysIn(kArchiveSchema, lineDef, int(lineIds.size()));
            for (int id : lineIds)
                copyLine.run(db, {nextLine++, id});
            findArchHead.bind({head.objektNr, dateValue(head.reportDate)});
            // An archive head for the same object and report date already exists, so its positions
            // and range are merged with this head's instead of making a second head.
            if (findArchHead.next()) {
                const int archId = readInt(*findArchHead, 0);
                QDate first = readDate(*findArchHead, 1);
                QDate last = readDate(*findArchHead, 2);
                // The sum is taken in 64 bits so that an overflow is caught before the value is
                // narrowed to int.
                const qint64 positions = qint64(readInt(*findArchHead, 3)) + qint64(lineIds.size());
                findArchHead.done();
                if (positions > std::numeric_limits<int>::max())
                    throw DbError(u"Der Bericht der Datenablage hat zu viele Positionen."_s);
                readHead.bind({head.id});
                if (readHead.next()) {
                    const QDate f = readDate(*readHead, 0);
                    const QDate l = readDate(*readHead, 1);
                    if (f.isValid() && (!first.isValid() || f < first))
                        first = f;
                    if (l.isValid() && (!last.isValid() || l > last))
                        last = l;
                }
                readHead.done();
                widenHead.run(db, {int(positions), dateValue(first), dateValue(last), archId});
            } else {
                findArchHead.done();
                // A copied head keeps its own position count and tour-date range.
                copyHead.run(db, {db.takeKeysIn(kArchiveSchema, headDef, 1), head.id});
            }
        }
        // The deleted-line count, not the copied count, goes into the result and the progress.
        const int deleted = deleteLines.run(db, {head.objektNr, dateValue(head.reportDate)});
        deleteHead.run(db, {head.id});
        tx.commit();
        ++result.reports;
        result.lines += deleted;
        if (progress)
            progress(result.lines);
    }
    return result;
}

ReportMoveResult DeleteMarkedBerichte(const ReportMoveProgress& progress) {
    auto db = table::aliases::database(kDb);
    Names names(*db);
    Query deleteLines(
        *db,
        u"DELETE FROM %1 WHERE \"B_ObjektNr\" COLLATE DE = ? AND \"B_DruckTermin\" COLLATE DE = ?"_s
            .arg(names(kLines)));
    Query deleteHead(*db, u"DELETE FROM %1 WHERE \"B_ID\" = ?"_s.arg(names(kHeads)));
    ReportMoveResult result;
    try {
        // Each head and its lines are deleted in one transaction; heads of missing objects stay.
        for (const MarkedHead& head : markedHeads(*db, names(kHeads), names(u"Objekte.DB"_s))) {
            table::Transaction tx(*db);
            const int deleted = deleteLines.run(*db, {head.objektNr, dateValue(head.reportDate)});
            deleteHead.run(*db, {head.id});
            tx.commit();
            ++result.reports;
            result.lines += deleted;
            if (progress)
                progress(result.lines);
        }
    } catch (...) {
        // Any exception invalidates the cursors and is rethrown unchanged.
        db->invalidateCursors();
        throw;
    }
    db->invalidateCursors();
    return result;
}

int DeleteArchivedBerichteUpTo(const QDate& limit) {
    auto db = table::aliases::database(kArchiveDb);
    // Returns 0 when either archive table is missing.
    if (!db->exists(kHeads) || !db->exists(kLines))
        return 0;
    Names names(*db);
    table::Transaction tx(*db);
    // An invalid limit binds null and deletes nothing. Only the number of deleted heads is
    // returned.
    db->execSql(u"DELETE FROM %1 WHERE \"B_DruckTermin\" <= ?"_s.arg(names(kLines)),
                {dateValue(limit)});
    const int heads = db->execSql(
        u"DELETE FROM %1 WHERE \"B_DruckDatum\" <= ?"_s.arg(names(kHeads)), {dateValue(limit)});
    tx.commit();
    return heads;
}

void DeleteBericht(const QString& alias, int headId) {
    auto db = table::aliases::database(alias);
    Names names(*db);
    table::Transaction tx(*db);
    // IS instead of = lets a head with a null report date also take the lines whose B_DruckTermin
    // is null.
    db->execSql(u"DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 H WHERE H.\"B_ID\" = ? AND "
                "H.\"B_ObjektNr\" = %1.\"B_ObjektNr\" AND H.\"B_DruckDatum\" IS "
                "%1.\"B_DruckTermin\")"_s.arg(names(kLines), names(kHeads)),
                {headId});
    db->execSql(u"DELETE FROM %1 WHERE \"B_ID\" = ?"_s.arg(names(kHeads)), {headId});
    tx.commit();
}

QList<ReportObject> ReportObjects() {
    auto db = table::aliases::database(kDb);
    Names names(*db);
    // The left join keeps objects without a customer, whose customer name stays empty.
    Query q(*db, u"SELECT O.\"O_Nr\", O.\"O_Match\", K.\"K_Match\" FROM %1 O LEFT JOIN %2 K ON "
                 "K.\"K_Nr\" = O.\"O_Kunde\" ORDER BY O.\"O_Nr\""_s.arg(names(u"Objekte.DB"_s),
                                                                        names(u"Kunden.DB"_s)));
    QList<ReportObject> result;
    q.bind({});
    while (q.next()) {
        const table::Statement& s = *q;
        result.append({readInt(s, 0), s.isNull(1) ? QString() : s.text(1),
                       s.isNull(2) ? QString() : s.text(2)});
    }
    return result;
}

QList<ReportHead> ReportHeads(const QString& alias, int objektNr) {
    auto db = table::aliases::database(alias);
    QList<ReportHead> result;
    // An alias without a head table gives an empty list.
    if (!db->exists(kHeads))
        return result;
    Names names(*db);
    // The object names come from the client's objects also for the archive.
    QHash<int, QString> objectNames;
    for (const ReportObject& o : ReportObjects())
        objectNames.insert(o.nr, o.match);
    // A negative object number lists the heads of all objects, ordered by report date, object and
    // key.
    Query q(*db, u"SELECT \"B_ID\", \"B_ObjektNr\", \"B_DruckDatum\", \"B_TourFirst\", "
                 "\"B_TourLast\", \"B_Positionen\", \"B_Gedruckt\", COALESCE(\"B_Selected\", 0) "
                 "FROM %1 %2 ORDER BY %3"_s.arg(
                     names(kHeads), objektNr < 0 ? QString() : u"WHERE \"B_ObjektNr\" = ?"_s,
                     objektNr < 0 ? u"\"B_DruckDatum\", \"B_ObjektNr\", \"B_ID\""_s
                                  : u"\"B_DruckDatum\", \"B_ID\""_s));
    q.bind(objektNr < 0 ? QVariantList{} : QVariantList{objektNr});
    while (q.next()) {
        const table::Statement& s = *q;
        ReportHead h;
        h.id = readInt(s, 0);
        h.objektNr = readInt(s, 1);
        // A head whose object is missing gets an empty object name.
        h.objektName = objectNames.value(h.objektNr);
        h.reportDate = readDate(s, 2);
        h.first = readDate(s, 3);
        h.last = readDate(s, 4);
        h.positions = readInt(s, 5);
        h.printed = readInt(s, 6);
        h.selected = readInt(s, 7) != 0;
        result.append(h);
    }
    return result;
}

QList<ReportLine> ReportLines(const QString& alias, int objektNr, const QDate& reportDate) {
    auto db = table::aliases::database(alias);
    QList<ReportLine> result;
    if (!db->exists(kLines))
        return result;
    // The lines of one report, ordered by activity and then by key, the same key order in which
    // findLine counts executions into lines.
    Query q(
        *db,
        u"SELECT \"B_SID\", \"B_TaetigNr\", \"B_ZusatzText\", \"B_WieOft\", "
        "\"B_TourDatum\", COALESCE(\"B_State\", 0) FROM %1 WHERE \"B_ObjektNr\" COLLATE DE = ? AND "
        "\"B_DruckTermin\" COLLATE DE = ? "
        "ORDER BY \"B_TaetigNr\", \"B_SID\""_s.arg(Names(*db)(kLines)));
    q.bind({objektNr, dateValue(reportDate)});
    while (q.next()) {
        const table::Statement& s = *q;
        result.append({readInt(s, 0), readInt(s, 1), s.isNull(2) ? QString() : s.text(2),
                       readInt(s, 3), readDate(s, 4), readInt(s, 5)});
    }
    return result;
}
