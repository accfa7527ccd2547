// The time-record archive run and the monthly list of the time views, each
// against raw prepared SQLite statements doing the same work, in turns.
//
// Archive: every record up to the limit read in date order, inserted into the
// archive under the next number, deleted from the client, and its cost entry
// deleted, all in one transaction over both databases; at 1,000 and 10,000
// records, and in BM_ArchiveAtTwoSizes at 10,000 and 100,000 with the growth
// of the cost per record.
// Month list: the month's records read once, summed per object, and one row
// per object written into a temporary table.
#include "benchclient.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "operations/monthtimesums.h"
#include "operations/timerecordarchive.h"
#include "platform/table/values.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The last day of 2025: every record fillGolden writes falls on or before it, so the archive run
// is expected to move them all.
const QDate kLimit(2025, 12, 31);
// June 2025, the month both month lists sum.
const TimeViewMonth kMonth{2025, 6};

using Golden = benchclient::ArchivePair;

// A client with `objects` objects and `records` time records spread over
// 2025 and them (each with its cost entry), written through the table layer
// with the values time entry writes.
void fillGolden(Golden& g, int records, int objects) {
    // All objects, records and cost entries go in under one transaction, committed only after the
    // last row.
    auto db = table::Database::open(g.data);
    table::Transaction tx(*db);
    table::Table objekte(db, u"Objekte.DB"_s), zeiterf(db, u"Zeiterf.DB"_s),
        kosten(db, u"Kosten.DB"_s);
    objekte.open();
    zeiterf.open();
    kosten.open();
    for (int o = 1; o <= objects; ++o) {
        objekte.append();
        objekte[u"O_ID"_s] = o;
        objekte[u"O_Nr"_s] = o;
        objekte[u"O_Match"_s] = u"OBJEKT %1"_s.arg(o);
        objekte.post();
    }
    for (int r = 1; r <= records; ++r) {
        // Days cycle through 2025: r = 1 gives 2 January, r = 364 gives 31 December, and r = 365
        // wraps to 1 January, so no record passes kLimit.
        const QDate day = QDate(2025, 1, 1).addDays(r % 365);
        zeiterf.append();
        zeiterf[u"Z_ID"_s] = r;
        zeiterf[u"Z_Datum"_s] = day;
        zeiterf[u"Z_PersNr"_s] = r % 40 + 1;
        // Objects are used in turn from 1 to `objects`, and each record's cost entry names the
        // same object in K_ObjID.
        zeiterf[u"Z_ObjNr"_s] = r % objects + 1;
        zeiterf[u"Z_Art"_s] = r % 3 + 1;
        zeiterf[u"Z_Text"_s] = u"Unterhaltsreinigung"_s;
        zeiterf[u"Z_Stunden"_s] = 2.5;
        zeiterf[u"Z_EkPreis"_s] = 14.5;
        zeiterf[u"Z_Aufschlag"_s] = 1.0;
        zeiterf[u"Z_Kostart"_s] = 500;
        zeiterf[u"Z_KostID"_s] = r;
        zeiterf.post();
        kosten.append();
        kosten[u"K_ID"_s] = r;
        kosten[u"K_Menge"_s] = 2.5;
        kosten[u"K_Betrag"_s] = 36.25;
        kosten[u"K_ObjID"_s] = r % objects + 1;
        kosten[u"K_Datum"_s] = day;
        kosten[u"K_KostArt"_s] = 500;
        kosten.post();
    }
    tx.commit();
}

// The pair is keyed by {records, objects}, so BM_ArchiveVsRaw at 10,000 and BM_ArchiveAtTwoSizes
// at 10,000 both ask for the key {10000, 100}.
Golden& goldenOf(int records, int objects) {
    return benchclient::archivePairOf<std::pair<int, int>>(
        std::pair{records, objects},
        [records, objects](Golden& g) { fillGolden(g, records, objects); });
}

void bindDate(sqlite3_stmt* s, int index, const QDate& day) {
    // As the table layer stores a date, so both sides compare alike.
    static const table::FieldDef date{u"Z_Datum"_s, table::FieldType::Date};
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `text` is destroyed
    // when this function returns.
    const QByteArray text = table::toStored(date, day).toString().toUtf8();
    sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

qint64 pragmaValue(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = benchclient::prepare(db, sql);
    sqlite3_step(s);
    const qint64 v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

// The same records moved by hand: numbered, copied and deleted in date
// order, their cost entries deleted in the order of their numbers, with a
// page cache that holds the transaction.
void archiveRaw(const QString& dir) {
    sqlite3* db = benchclient::openRaw(table::Database::fileIn(dir + u"/data"_s));
    // Attaching the archive lets one connection and one transaction span both files.
    benchclient::exec(db, QByteArray("ATTACH DATABASE '" +
                                     table::Database::fileIn(dir + u"/ablage"_s).toUtf8() +
                                     "' AS ablage")
                              .constData());
    // IMMEDIATE takes the write lock at the start instead of at the first write.
    benchclient::exec(db, "BEGIN IMMEDIATE");
    // The caps are 1 << 17 = 131,072 pages. The archive cache is sized for its own pages plus the
    // client's, since the moved rows grow it. For example, 5,000 client pages and 2,000 archive
    // pages give caches of 5,000 and 7,000.
    constexpr qint64 kMaxPages = 1 << 17;
    const qint64 work = pragmaValue(db, "PRAGMA main.page_count");
    const qint64 archive = pragmaValue(db, "PRAGMA ablage.page_count") + work;
    benchclient::exec(
        db, QByteArray("PRAGMA main.cache_size = " + QByteArray::number(std::min(work, kMaxPages)))
                .constData());
    benchclient::exec(db, QByteArray("PRAGMA ablage.cache_size = " +
                                     QByteArray::number(std::min(archive, kMaxPages)))
                              .constData());
    // rowid breaks ties between equal date, employee and object, so the numbering is the same on
    // every run.
    sqlite3_stmt* select =
        benchclient::prepare(db, "SELECT Z_ID, Z_KostID FROM main.Zeiterf WHERE Z_Datum IS NULL "
                                 "OR Z_Datum <= ? ORDER BY Z_Datum, Z_PersNr, Z_ObjNr, rowid");
    bindDate(select, 1, kLimit);
    // COALESCE turns an empty archive's NULL into 0, so the first moved record gets number 1.
    qint64 nextId = pragmaValue(db, "SELECT COALESCE(MAX(Z_ID), 0) FROM ablage.Zeiterf");
    struct Moved {
        qint64 id, archiveId, kostId;
    };
    std::vector<Moved> moved;
    // All ids are collected and the select finalized before any row is deleted, so the cursor
    // never walks rows that are being removed.
    while (sqlite3_step(select) == SQLITE_ROW)
        moved.push_back(
            {sqlite3_column_int64(select, 0), ++nextId, sqlite3_column_int64(select, 1)});
    sqlite3_finalize(select);
    sqlite3_stmt* read = benchclient::prepare(db, "SELECT * FROM main.Zeiterf WHERE Z_ID = ?");
    sqlite3_stmt* insert = benchclient::prepareInsert(db, "ablage.Zeiterf");
    sqlite3_stmt* remove = benchclient::prepare(db, "DELETE FROM main.Zeiterf WHERE Z_ID = ?");
    sqlite3_stmt* removeCost = benchclient::prepare(db, "DELETE FROM main.Kosten WHERE K_ID = ?");
    for (const Moved& m : moved) {
        sqlite3_bind_int64(read, 1, m.id);
        sqlite3_step(read);
        benchclient::Row row = benchclient::rowOf(read);
        sqlite3_reset(read);
        // Column 0 of the client row is replaced by the archive number; every other value is
        // copied as read.
        row[0] = {SQLITE_INTEGER, QByteArray::number(m.archiveId)};
        benchclient::insertRow(db, insert, row);
        sqlite3_bind_int64(remove, 1, m.id);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
    std::vector<qint64> costs;
    for (const Moved& m : moved)
        costs.push_back(m.kostId);
    // Sorting makes the cost deletes walk K_ID in ascending order, whatever the date order was.
    std::sort(costs.begin(), costs.end());
    for (const qint64 k : costs) {
        sqlite3_bind_int64(removeCost, 1, k);
        sqlite3_step(removeCost);
        sqlite3_reset(removeCost);
    }
    benchclient::exec(db, "COMMIT");
    // Statements are finalized before the connection is closed.
    for (sqlite3_stmt* s : {read, insert, remove, removeCost})
        sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

int archiveEngine(const QString& dir) {
    ArchiveConnection connection(dir + u"/data"_s, dir + u"/ablage"_s);
    // Returns how many records the engine moved, which the benchmarks check against the record
    // count.
    return ArchiveZeiterf(connection, kLimit).moved;
}

void BM_ArchiveVsRaw(benchmark::State& state) {
    const int records = int(state.range(0));
    Golden& golden = goldenOf(records, 100);
    const QString engineDir = golden.root.filePath(u"engine"_s);
    const QString rawDir = golden.root.filePath(u"raw"_s);
    int moved = 0;
    const benchclient::TurnTimes times = benchclient::compareInTurns(
        state,
        [&] {
            // Both directories are refilled from the golden pair, so each run starts from a full
            // client.
            benchclient::copyPairInto(golden, engineDir);
            benchclient::copyPairInto(golden, rawDir);
        },
        [&] { moved = archiveEngine(engineDir); }, [&] { archiveRaw(rawDir); });
    // Every record lies within kLimit, so a count short of `records` means the engine left some
    // behind.
    if (moved != records)
        state.SkipWithError("the run left records behind");
    // For example, an engine time of 0.2 s at 1,000 records gives 0.2 × 1e6 / 1,000 = 200;
    // kAvgIterations then divides by the iteration count.
    state.counters["per_record_us"] =
        benchmark::Counter(times.engine * 1e6 / records, benchmark::Counter::kAvgIterations);
}

// The run at 10,000 and 100,000 records (100 objects), each against the
// raw run, all four in every iteration.
void BM_ArchiveAtTwoSizes(benchmark::State& state) {
    auto sized = [](int records) {
        // The pointer lets the copied lambdas reach the shared golden pair.
        Golden* golden = &goldenOf(records, 100);
        const QString engineDir = golden->root.filePath(u"engine"_s);
        const QString rawDir = golden->root.filePath(u"raw"_s);
        return benchclient::SizedRun{records,
                                     [golden, engineDir, rawDir] {
                                         benchclient::copyPairInto(*golden, engineDir);
                                         benchclient::copyPairInto(*golden, rawDir);
                                     },
                                     [engineDir, records] {
                                         // The run throws instead of reporting, because the check
                                         // sits inside the timed run.
                                         if (archiveEngine(engineDir) != records)
                                             throw std::runtime_error("records left behind");
                                     },
                                     [rawDir] { archiveRaw(rawDir); }};
    };
    // Each size brings its own golden pair, engine directory and raw directory.
    benchclient::compareAtTwoSizes(state, sized(10000), sized(100000));
}

// The month list by hand: the month's records once, summed per object in
// memory, the objects in number order, one row each into a temporary table.
int monthListRaw(sqlite3* db) {
    // The temporary table belongs to this connection and outlives the call, so later turns reuse
    // it.
    benchclient::exec(
        db, "CREATE TEMP TABLE IF NOT EXISTS RawSum(ZS_ID INTEGER PRIMARY KEY, ZS_ObjektNo "
            "INTEGER, ZS_Monat INTEGER, ZS_Jahr INTEGER, H1 REAL, H2 REAL, H3 REAL, H4 REAL, "
            "H5 REAL, H6 REAL, H7 REAL, H8 REAL, HG REAL, C1 REAL, C2 REAL, C3 REAL, C4 REAL, "
            "C5 REAL, C6 REAL, C7 REAL, C8 REAL, CG REAL)");
    struct Sums {
        // Slots 0 to 7 hold kinds 1 to 8, and slot 8 holds the total. That matches H1–H8, HG and
        // C1–C8, CG: 18 doubles after the four integer columns, which makes 22 placeholders.
        double h[9] = {}, c[9] = {};
    };
    QHash<int, Sums> perObject;
    sqlite3_stmt* select =
        benchclient::prepare(db, "SELECT Z_ObjNr, Z_Stunden, Z_EkPreis, Z_Art, Z_Aufschlag "
                                 "FROM Zeiterf WHERE Z_Datum >= ? AND Z_Datum <= ?");
    bindDate(select, 1, kMonth.first());
    bindDate(select, 2, kMonth.last());
    while (sqlite3_step(select) == SQLITE_ROW) {
        // operator[] inserts zeroed sums the first time an object number appears.
        Sums& s = perObject[sqlite3_column_int(select, 0)];
        const double h = sqlite3_column_double(select, 1);
        // For example, 2.5 hours × 14.5 × 1.0 = 36.25, the amount fillGolden stores in K_Betrag.
        const double c = h * sqlite3_column_double(select, 2) * sqlite3_column_double(select, 4);
        const int art = sqlite3_column_int(select, 3);
        // A kind outside 1 to 8 still counts toward the totals in slot 8.
        if (art >= 1 && art <= 8) {
            s.h[art - 1] += h;
            s.c[art - 1] += c;
        }
        s.h[8] += h;
        s.c[8] += c;
    }
    sqlite3_finalize(select);
    benchclient::exec(db, "BEGIN");
    // This clears the rows of the previous turn, which the table still holds.
    benchclient::exec(db, "DELETE FROM temp.RawSum");
    sqlite3_stmt* objects = benchclient::prepare(db, "SELECT O_Nr FROM Objekte ORDER BY O_Nr");
    sqlite3_stmt* insert =
        benchclient::prepare(db, "INSERT INTO temp.RawSum VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                 "?,?,?,?,?,?,?,?,?)");
    int id = 0;
    const Sums none;
    while (sqlite3_step(objects) == SQLITE_ROW) {
        const int nr = sqlite3_column_int(objects, 0);
        const auto it = perObject.constFind(nr);
        // An object without records in the month gets the zero sums of `none`, so every object
        // still gets a row.
        const Sums& s = it == perObject.cend() ? none : *it;
        int i = 1;
        // ZS_ID runs from 1 in object-number order, so the final `id` equals the number of rows
        // written.
        sqlite3_bind_int(insert, i++, ++id);
        sqlite3_bind_int(insert, i++, nr);
        sqlite3_bind_int(insert, i++, kMonth.month);
        sqlite3_bind_int(insert, i++, kMonth.year);
        for (double v : s.h)
            sqlite3_bind_double(insert, i++, v);
        for (double v : s.c)
            sqlite3_bind_double(insert, i++, v);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(objects);
    sqlite3_finalize(insert);
    benchclient::exec(db, "COMMIT");
    return id;
}

void BM_MonthListVsRaw(benchmark::State& state) {
    const int objects = int(state.range(0));
    // Three records per object in the month on average.
    Golden& golden = goldenOf(objects * 36, objects);
    auto db = table::Database::open(golden.data);
    MonthSumTable sums(db);
    // A second, raw connection is opened on the same file the engine reads.
    sqlite3* raw = benchclient::openRaw(table::Database::fileIn(golden.data));
    int engineRows = 0, rawRows = 0;
    const benchclient::TurnTimes times = benchclient::compareInTurns(
        state, [] {},
        [&] { engineRows = BuildMonthList(sums, *db, *db, TimeViewMaster::Objekt, kMonth); },
        [&] { rawRows = monthListRaw(raw); });
    sqlite3_close_v2(raw);
    // Both sides must write exactly one row per object.
    if (engineRows != objects || rawRows != objects)
        state.SkipWithError("a list without a row per object");
    state.counters["per_object_us"] =
        benchmark::Counter(times.engine * 1e6 / objects, benchmark::Counter::kAvgIterations);
}

} // namespace

// UseManualTime reports the times the benchmark sets itself rather than wall time, and Iterations
// fixes the iteration count.
BENCHMARK(BM_ArchiveVsRaw)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveAtTwoSizes)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthListVsRaw)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The Qt application object is created before any benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
