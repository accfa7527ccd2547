// The monthly tour overview over clients of 1,000 and 10,000 daily tours
// (ten tours a day, three objects a list, two activities an object; March
// holds the same 300 lists in both, the other months the rest): building the
// month's three lists as the window opens, against reading the same rows
// with raw prepared SQLite statements; and filling the plan print table,
// against raw prepared inserts of the same rows. BM_ObjectPlanVsRaw: the
// object plan over all tours, built and printed into its table, at 100 and
// 1,000 objects against the raw run of the same reads and row changes (see
// there). Run with
//   --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include "benchclient.h"
#include "core/data/worktables/worktable.h"
#include "operations/monthplantable.h"
#include "operations/monthtour.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QTime>
#include <array>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

const QDate kMarch(2026, 3, 1);
constexpr int kMarchLists = 300;

// The masters and daily lists of a client, written through one cursor per
// table: objects 1..n, and lists whose objects each get two activities.
class ListWriter {
public:
    explicit ListWriter(std::shared_ptr<table::Database> db) : m_rows(std::move(db)) {}
    void objects(int count) {
        for (int nr = 1; nr <= count; ++nr)
            m_rows.append("Objekte.DB", {{"O_ID", nr},
                                         {"O_Nr", nr},
                                         {"O_Match", QStringLiteral("Objekt %1").arg(nr)},
                                         {"O_Aktiv", true}});
    }
    // times(o) gives the from and to time of the list's o-th object.
    void list(int id, const QDate& date, int tourNr, const QList<int>& objects,
              const std::function<std::pair<QTime, QTime>(int o)>& times) {
        m_rows.append("TglTour.DB", {{"A_TourID", id},
                                     {"A_Date", date},
                                     {"A_TourNr", tourNr},
                                     {"A_Bezeichnung", QStringLiteral("Tour %1").arg(tourNr)}});
        for (int o = 0; o < objects.size(); ++o) {
            const auto [von, bis] = times(o + 1);
            m_rows.append("TglObj.DB", {{"A_TOID", ++m_objId},
                                        {"A_TourID", id},
                                        {"A_ObjektNr", objects[o]},
                                        {"A_VonUhr", von},
                                        {"A_BisUhr", bis}});
            for (int a = 1; a <= 2; ++a)
                m_rows.append("TglTaet.DB",
                              {{"A_TOTID", ++m_rowId},
                               {"A_TourID", id},
                               {"A_ObjNr", objects[o]},
                               {"A_TaetigNr", a},
                               {"A_Source", 0},
                               {"A_State", 0},
                               {"A_Rueckstand", 0},
                               {"A_ZusatzText", QStringLiteral("Tätigkeit %1").arg(a)}});
        }
    }

private:
    benchclient::RowWriter m_rows;
    int m_objId = 0, m_rowId = 0;
};

void fillLists(int tours) {
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    table::Transaction tx(*db);
    ListWriter lists(db);
    lists.objects(30);
    for (int id = 1; id <= tours; ++id) {
        // March first, then the days before it, ten lists a day.
        const int day = (id - 1) / 10;
        const QDate date = id <= kMarchLists ? kMarch.addDays(day)
                                             : kMarch.addDays(-1 - (id - kMarchLists - 1) / 10);
        const int tourNr = (id - 1) % 10 + 1;
        lists.list(id, date, tourNr, {tourNr * 3 - 2, tourNr * 3 - 1, tourNr * 3}, [](int) {
            return std::pair{QTime(8, 0), QTime(9, 15)};
        });
    }
    tx.commit();
}

QString fileOf(int tours) {
    return table::Database::fileIn(benchclient::clientOf(tours, fillLists).data);
}

void BM_MonthLists(benchmark::State& state) {
    const int tours = int(state.range(0));
    fileOf(tours);
    int entries = 0;
    for (auto _ : state) {
        MonthTourModel model;
        model.setMonth(kMarch.year(), kMarch.month(), kMarch);
        model.reload();
        entries = int(model.tours().size() + model.objects().size() + model.activities().size());
    }
    state.counters["entries"] = entries;
    state.counters["tours"] = tours;
}

// The same rows through prepared statements: the month's lists by date, the
// object count of each, the object rows of the first tour's lists and the
// activity rows of its first object.
void BM_RawMonthReads(benchmark::State& state) {
    const int tours = int(state.range(0));
    sqlite3* db = benchclient::openRaw(fileOf(tours));
    sqlite3_stmt* lists =
        benchclient::prepare(db, "SELECT A_TourID, A_TourNr, A_Date, A_Bezeichnung FROM TglTour "
                                 "WHERE A_Date >= ? COLLATE DE AND A_Date <= ? COLLATE DE ORDER BY "
                                 "A_Date COLLATE DE, A_TourNr COLLATE DE");
    sqlite3_stmt* objects = benchclient::prepare(
        db, "SELECT A_ObjektNr, A_VonUhr, A_BisUhr FROM TglObj WHERE A_TourID = ? COLLATE DE");
    sqlite3_stmt* activities = benchclient::prepare(
        db, "SELECT A_TaetigNr, A_State, A_Rueckstand, A_ZusatzText FROM TglTaet "
            "WHERE A_TourID = ? COLLATE DE AND A_ObjNr = ? COLLATE DE");
    const QByteArray from = kMarch.toString(Qt::ISODate).toUtf8();
    const QByteArray to = kMarch.addMonths(1).addDays(-1).toString(Qt::ISODate).toUtf8();
    qint64 read = 0;
    for (auto _ : state) {
        read = 0;
        std::vector<std::pair<int, int>> ids;
        sqlite3_bind_text(lists, 1, from.constData(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(lists, 2, to.constData(), int(to.size()), SQLITE_STATIC);
        while (sqlite3_step(lists) == SQLITE_ROW) {
            ids.emplace_back(sqlite3_column_int(lists, 0), sqlite3_column_int(lists, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(lists, 3));
        }
        sqlite3_reset(lists);
        // The tour list, then the first tour's objects and activities.
        for (int pass = 0; pass < 3; ++pass)
            for (const auto& [id, nr] : ids) {
                if (pass > 0 && nr != 1)
                    continue;
                if (pass < 2) {
                    sqlite3_bind_int(objects, 1, id);
                    while (sqlite3_step(objects) == SQLITE_ROW) {
                        benchmark::DoNotOptimize(sqlite3_column_text(objects, 1));
                        ++read;
                    }
                    sqlite3_reset(objects);
                } else {
                    sqlite3_bind_int(activities, 1, id);
                    sqlite3_bind_int(activities, 2, 1);
                    while (sqlite3_step(activities) == SQLITE_ROW) {
                        benchmark::DoNotOptimize(sqlite3_column_text(activities, 3));
                        ++read;
                    }
                    sqlite3_reset(activities);
                }
            }
    }
    for (sqlite3_stmt* s : {lists, objects, activities})
        sqlite3_finalize(s);
    sqlite3_close(db);
    state.counters["rows"] = double(read);
    state.counters["tours"] = tours;
}

QList<MonthPlanRow> planRows() {
    QList<MonthPlanRow> rows;
    for (int nr = 1; nr <= 1000; ++nr) {
        MonthPlanRow row{nr, QStringLiteral("Objekt %1").arg(nr), {}};
        for (int d = 1; d <= 31; ++d)
            row.days[d] = (nr + d) % 3 ? 75 : 0;
        rows.append(row);
    }
    return rows;
}

void BM_FillPlanTable(benchmark::State& state) {
    fileOf(1000);
    const QList<MonthPlanRow> rows = planRows();
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<WorkTable> work;
        work.emplace(QStringLiteral("LumoDB"), MonthPlanTableDef());
        state.ResumeTiming();
        FillMonthPlanTable(*work, rows);
        state.PauseTiming();
        work.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows.size());
}

void BM_RawPlanInserts(benchmark::State& state) {
    const QString file = fileOf(1000);
    const QList<MonthPlanRow> rows = planRows();
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<WorkTable> work;
        work.emplace(QStringLiteral("LumoDB"), MonthPlanTableDef());
        sqlite3* db = benchclient::openRaw(file);
        sqlite3_stmt* insert =
            benchclient::prepareInsert(db, table::physicalName(work->name()).toUtf8());
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows.size(); ++i) {
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_int(insert, 2, rows[i].nr);
            const QByteArray name = rows[i].text.toUtf8();
            sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            for (int d = 1; d <= 31; ++d)
                sqlite3_bind_int(insert, 3 + d, rows[i].days[d]);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(insert);
        sqlite3_close(db);
        work.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows.size());
}

// The object plan over all tours ("Druck Objekt-Liste") in clients of 100
// and 1,000 objects: tours of ten objects with a list every day of February
// and March, each object with its times and two activities. The run builds
// March's object list over every tour and fills the plan print table,
// created and dropped as the print does it (the month set as the window
// holds it); the raw run reads the same lists and object rows through the
// same two statements for the month, looks each object's name up once, and
// writes the same table rows, meta row included, in the same transactions.
constexpr int kPlanClients = 1 << 20; // the client keys of this benchmark: the offset plus objects
const QDate kFebruary(2026, 2, 1);
const QDate kPlanToday(2026, 4, 15);

void fillPlanClient(int key) {
    const int objects = key - kPlanClients;
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    table::Transaction tx(*db);
    ListWriter lists(db);
    lists.objects(objects);
    int listId = 0;
    for (QDate day = kFebruary; day < kMarch.addMonths(1); day = day.addDays(1))
        for (int tourNr = 1; tourNr <= objects / 10; ++tourNr) {
            QList<int> ofTour;
            for (int o = 1; o <= 10; ++o)
                ofTour.append(tourNr * 10 - 10 + o);
            lists.list(++listId, day, tourNr, ofTour, [](int o) {
                return std::pair{QTime(7 + o % 4, 0), QTime(8 + o % 4, 15 * (o % 3))};
            });
        }
    tx.commit();
}

// On the memory file system: the commits' synced writes, the same on both
// sides, would hide the work.
benchclient::Client& planClient(int objects) {
    return benchclient::clientOf(kPlanClients + objects, fillPlanClient, {}, true);
}

// The window's model holds the month from its opening on; the print builds
// the list over all tours and fills the table.
void engineObjectPlan(int objects) {
    static std::map<int, MonthTourModel> models;
    MonthTourModel& model = models[objects];
    if (model.year() == 0)
        model.setMonth(kMarch.year(), kMarch.month(), kPlanToday);
    const QList<MonthPlanRow> rows = MonthPlanRows(model.objectsOfAllTours());
    const WorkTable work(QStringLiteral("LumoDB"), MonthPlanTableDef());
    FillMonthPlanTable(work, rows);
    if (rows.size() != objects)
        throw std::runtime_error("the plan misses objects");
}

// What the raw run needs of a client: its connection, kept open as the
// program keeps its own, and the statements the print table's creation runs.
struct RawPlanClient {
    sqlite3* db = nullptr;
    QByteArray createTable, createIndex, metaRow;
    int objects = 0;
};

RawPlanClient& rawPlanClient(int objects) {
    static std::map<int, RawPlanClient> clients;
    RawPlanClient& c = clients[objects];
    if (c.db)
        return c;
    const QString file = table::Database::fileIn(planClient(objects).data);
    c.objects = objects;
    {
        const WorkTable work(QStringLiteral("LumoDB"), MonthPlanTableDef());
        auto db = table::aliases::database(QStringLiteral("LumoDB"));
        const QString physical = table::physicalName(work.name());
        // The statements the engine ran, on a table of the raw run's own.
        auto read = [&](const char* sql) {
            return db->selectValue(QString::fromLatin1(sql), {physical})
                .toString()
                .replace(physical, QStringLiteral("RawPlan"))
                .toUtf8();
        };
        c.createTable = read("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        c.createIndex = read("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?");
        c.metaRow = read("SELECT definition FROM _domvera_tables WHERE name = ?");
    }
    c.db = benchclient::openRaw(file);
    return c;
}

int rawMinutes(sqlite3_stmt* s, int column) {
    // "HH:mm:ss.zzz" as stored; no time is midnight.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!t || sqlite3_column_bytes(s, column) < 5)
        return 0;
    return ((t[0] - '0') * 10 + (t[1] - '0')) * 60 + (t[3] - '0') * 10 + (t[4] - '0');
}

void rawObjectPlan(RawPlanClient& c) {
    sqlite3* db = c.db;
    const QByteArray from = kMarch.toString(Qt::ISODate).toUtf8();
    const QByteArray to = kMarch.addMonths(1).addDays(-1).toString(Qt::ISODate).toUtf8();
    // Every read in one read transaction, as the build reads.
    benchclient::exec(db, "BEGIN");
    // The month's lists by tour number and date.
    struct List {
        int id, tourNr, day;
    };
    std::vector<List> lists;
    sqlite3_stmt* tours = benchclient::prepare(
        db, "SELECT A_TourID, A_TourNr, A_Date FROM TglTour WHERE A_Date >= ?1 COLLATE DE AND "
            "A_Date <= ?2 COLLATE DE ORDER BY A_Date COLLATE DE, A_TourNr COLLATE DE, A_TourID");
    sqlite3_bind_text(tours, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(tours, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    while (sqlite3_step(tours) == SQLITE_ROW)
        lists.push_back(
            {sqlite3_column_int(tours, 0), sqlite3_column_int(tours, 1),
             std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(tours, 2)) + 8)});
    sqlite3_finalize(tours);
    std::stable_sort(lists.begin(), lists.end(),
                     [](const List& a, const List& b) { return a.tourNr < b.tourNr; });
    // Their object rows in one statement, kept by list.
    struct ObjectRow {
        int nr, minutes;
    };
    std::vector<ObjectRow> objectRows;
    QHash<int, std::pair<size_t, size_t>> ofList;
    sqlite3_stmt* rows = benchclient::prepare(
        db, "SELECT A_TourID, A_ObjektNr, A_VonUhr, A_BisUhr FROM TglObj WHERE A_TourID "
            "COLLATE DE IN (SELECT A_TourID FROM TglTour WHERE A_Date >= ?1 COLLATE DE AND "
            "A_Date <= ?2 COLLATE DE) ORDER BY A_TourID COLLATE DE, rowid");
    sqlite3_bind_text(rows, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(rows, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const int list = sqlite3_column_int(rows, 0);
        auto range = ofList.find(list);
        if (range == ofList.end())
            range = ofList.insert(list, {objectRows.size(), objectRows.size()});
        const int minutes = rawMinutes(rows, 3) - rawMinutes(rows, 2);
        objectRows.push_back({sqlite3_column_int(rows, 1), minutes > 0 ? minutes : 1});
        ++range->second;
    }
    sqlite3_finalize(rows);
    // The walk: entries by object in the order met, each name read once.
    struct Entry {
        int nr;
        QByteArray name;
        std::array<int, 32> days{};
    };
    std::vector<Entry> entries;
    QHash<int, size_t> at;
    sqlite3_stmt* name =
        benchclient::prepare(db, "SELECT O_Match FROM Objekte WHERE O_Nr = ? COLLATE DE");
    for (const List& list : lists) {
        const auto range = ofList.constFind(list.id);
        if (range == ofList.cend())
            continue;
        for (size_t r = range->first; r < range->second; ++r) {
            const ObjectRow& row = objectRows[r];
            auto it = at.constFind(row.nr);
            if (it == at.constEnd()) {
                sqlite3_bind_int(name, 1, row.nr);
                QByteArray text;
                if (sqlite3_step(name) == SQLITE_ROW)
                    text = reinterpret_cast<const char*>(sqlite3_column_text(name, 0));
                sqlite3_reset(name);
                entries.push_back({row.nr, text, {}});
                it = at.insert(row.nr, entries.size() - 1);
            }
            entries[*it].days[list.day] = row.minutes;
        }
    }
    sqlite3_finalize(name);
    benchclient::exec(db, "COMMIT");

    benchclient::exec(db, "BEGIN IMMEDIATE");
    benchclient::exec(db, c.createTable.constData());
    benchclient::exec(db, c.createIndex.constData());
    sqlite3_stmt* meta =
        benchclient::prepare(db, "INSERT OR REPLACE INTO _domvera_tables VALUES('RawPlan', ?)");
    sqlite3_bind_text(meta, 1, c.metaRow.constData(), int(c.metaRow.size()), SQLITE_STATIC);
    sqlite3_step(meta);
    sqlite3_finalize(meta);
    benchclient::exec(db, "COMMIT");

    sqlite3_stmt* insert = benchclient::prepareInsert(db, "RawPlan");
    benchclient::exec(db, "BEGIN IMMEDIATE");
    for (size_t i = 0; i < entries.size(); ++i) {
        sqlite3_bind_int(insert, 1, int(i));
        sqlite3_bind_int(insert, 2, entries[i].nr);
        sqlite3_bind_text(insert, 3, entries[i].name.constData(), int(entries[i].name.size()),
                          SQLITE_STATIC);
        for (int d = 1; d <= 31; ++d)
            sqlite3_bind_int(insert, 3 + d, entries[i].days[d]);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    benchclient::exec(db, "COMMIT");
    sqlite3_finalize(insert);

    benchclient::exec(db, "BEGIN IMMEDIATE");
    benchclient::exec(db, "DROP TABLE RawPlan");
    benchclient::exec(db, "DELETE FROM _domvera_tables WHERE name = 'RawPlan'");
    benchclient::exec(db, "COMMIT");
    if (int(entries.size()) != c.objects)
        throw std::runtime_error("the raw plan misses objects");
}

void BM_ObjectPlanVsRaw(benchmark::State& state) {
    // A client made the current one opens its database afresh; one print
    // before the measured ones reads its pages in, as the opened window has.
    static int current = 0;
    auto sized = [](int objects) {
        RawPlanClient* raw = &rawPlanClient(objects);
        return benchclient::SizedRun{objects,
                                     [objects] {
                                         if (current == objects)
                                             return;
                                         planClient(objects);
                                         engineObjectPlan(objects);
                                         current = objects;
                                     },
                                     [objects] { engineObjectPlan(objects); },
                                     [raw] { rawObjectPlan(*raw); }};
    };
    benchclient::compareAtTwoSizes(state, sized(100), sized(1000));
}

} // namespace

BENCHMARK(BM_MonthLists)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawMonthReads)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectPlanVsRaw)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPlanTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPlanInserts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
