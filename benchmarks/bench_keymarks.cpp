// What the key marks cost a data run: documents' invoice lines deleted and
// written anew, one document a transaction as data runs commit them, on the
// invoice lines' own table (its fields and indexes as a new installation
// creates them, 1,000 documents of 20 lines). Three sides do the same row
// changes, each on a file of its own:
// - "marks": the table layer on a file with the marks (the delete trigger
//   raises the mark for every line deleted, and every new line's key is
//   taken past the mark, one at a time as a run asks for them);
// - "nomarks": the same layer statements on a file without marks, the keys
//   counted on from the largest one;
// - "raw": raw prepared SQLite statements on a file without marks.
// The sides take turns within each iteration, so that none always meets a
// warm or a cold cache. "ratio" is marks over raw (a data run's cost per
// unit against raw SQLite), "marks_share" marks over nomarks (what the marks
// themselves add); the median over the repetitions is the figure to read.
// Run with --benchmark_repetitions=5; Arg 1 commits as the program does
// (synchronous), Arg 0 without (what is left is the work of the sides).
#include "dbstructure/tablecreator.h"
#include "dbstructure/tableschemas.h"
#include "platform/sql/germancollation.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDocuments = 1000;
constexpr int kLinesPerDocument = 20;
constexpr int kUnitsPerIteration = 200;
const QString kLines = QStringLiteral("RechSatz.DB");

int compareGerman(void* arg, int lenA, const void* a, int lenB, const void* b) {
    return static_cast<const sqltext::GermanCollation*>(arg)->compareUtf8(
        static_cast<const char*>(a), lenA, static_cast<const char*>(b), lenB);
}

void check(sqlite3* db, int rc, int expected) {
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The columns both sides write: key, document, position and the usual amounts.
const char* const kInsert =
    "INSERT INTO RechSatz(S_ID, S_Ref, S_PosNr, S_PosTyp, S_Menge, S_MengBez, S_EPreis, "
    "S_MwstKz, S_Mwst, S_MwstBetrag, S_Netto, S_Brutto, S_MatID, S_Text) "
    "VALUES(?, ?, ?, 1, 2.5, 'Std.', 18.5, 1, 19.0, 8.79, 46.25, 55.04, ?, ?)";
// The index on the document is the program's German one, as its statements ask it.
const char* const kDelete = "DELETE FROM RechSatz WHERE S_Ref COLLATE DE = ?";

const QByteArray kText = QByteArrayLiteral("Unterhaltsreinigung Treppenhaus laut Vertrag");

void bindLine(sqlite3_stmt* s, qint64 key, int document, int position) {
    sqlite3_bind_int64(s, 1, key);
    sqlite3_bind_int(s, 2, document);
    sqlite3_bind_int(s, 3, position * 10);
    sqlite3_bind_int(s, 4, position % 7 + 1);
    sqlite3_bind_text(s, 5, kText.constData(), int(kText.size()), SQLITE_STATIC);
}

void bindLine(table::Statement& s, qint64 key, int document, int position) {
    s.bindInt64(1, key);
    s.bindInt64(2, document);
    s.bindInt64(3, position * 10);
    s.bindInt64(4, position % 7 + 1);
    s.bindText(5, kText.constData(), kText.size());
}

// The raw side: its own connection on a file whose table has no marks.
class RawSide {
public:
    RawSide(const QString& file, bool synced) {
        static const sqltext::GermanCollation collation;
        sqlite3_open_v2(file.toUtf8(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(m_db, 5000);
        sqlite3_create_collation_v2(m_db, "DE", SQLITE_UTF8,
                                    const_cast<sqltext::GermanCollation*>(&collation),
                                    compareGerman, nullptr);
        exec(synced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
        exec("DROP TRIGGER IF EXISTS \"_domvera_keydel_RechSatz\"");
        exec("DROP TRIGGER IF EXISTS \"_domvera_keyupd_RechSatz\"");
        exec("DROP TABLE IF EXISTS _domvera_keymarks");
        m_insert = prepare(kInsert);
        m_delete = prepare(kDelete);
        m_last = prepare("SELECT coalesce(max(S_ID), 0) FROM RechSatz");
    }
    ~RawSide() {
        for (sqlite3_stmt* s : {m_insert, m_delete, m_last})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    void renew(int document) {
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_int(m_delete, 1, document);
        check(m_db, sqlite3_step(m_delete), SQLITE_DONE);
        sqlite3_reset(m_delete);
        check(m_db, sqlite3_step(m_last), SQLITE_ROW);
        qint64 key = sqlite3_column_int64(m_last, 0);
        sqlite3_reset(m_last);
        for (int p = 1; p <= kLinesPerDocument; ++p) {
            bindLine(m_insert, ++key, document, p);
            check(m_db, sqlite3_step(m_insert), SQLITE_DONE);
            sqlite3_reset(m_insert);
        }
        exec("COMMIT");
    }

private:
    void exec(const char* sql) {
        check(m_db, sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), 0);
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        check(m_db, sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr), SQLITE_OK);
        return s;
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr, *m_delete = nullptr, *m_last = nullptr;
};

// The table layer's side: the program's database object, on a file with
// marks or on one whose marks were taken away.
class LayerSide {
public:
    LayerSide(const QString& dir, bool synced, bool marked) : m_marked(marked) {
        table::Database::Options options;
        options.syncToDisk = synced;
        m_db = table::Database::open(dir, options);
        if (!marked)
            m_db->connection().exec(
                QStringLiteral("DROP TRIGGER IF EXISTS \"_domvera_keydel_RechSatz\"; "
                               "DROP TRIGGER IF EXISTS \"_domvera_keyupd_RechSatz\""));
        m_def = m_db->tableDef(kLines);
        m_insert = m_db->connection().prepare(QString::fromLatin1(kInsert));
    }
    void renew(int document) {
        table::Transaction tx(*m_db);
        m_db->execSqlOn(kLines, QString::fromLatin1(kDelete), {document});
        qint64 key = 0;
        if (!m_marked)
            key = m_db->selectValue(QStringLiteral("SELECT coalesce(max(S_ID), 0) FROM RechSatz"))
                      .toLongLong();
        for (int p = 1; p <= kLinesPerDocument; ++p) {
            bindLine(*m_insert, m_marked ? m_db->takeKeys(m_def) : ++key, document, p);
            m_insert->step();
            m_insert->reset();
        }
        tx.commit();
    }
    qint64 mark() { return m_db->keyMark(kLines); }

private:
    bool m_marked;
    std::shared_ptr<table::Database> m_db;
    table::TableDef m_def;
    std::unique_ptr<table::Statement> m_insert;
};

// The three files with the same 1,000 documents.
struct Files {
    QTemporaryDir root{QDir(QStringLiteral("/dev/shm")).exists()
                           ? QStringLiteral("/dev/shm/domvera-keymarks-XXXXXX")
                           : QDir::tempPath() + QStringLiteral("/domvera-keymarks-XXXXXX")};
    QString marked = root.filePath(QStringLiteral("marked"));
    QString unmarked = root.filePath(QStringLiteral("unmarked"));
    QString plain = root.filePath(QStringLiteral("plain"));
    Files() {
        for (const QString& dir : {marked, unmarked, plain}) {
            table::Database::Options options;
            options.syncToDisk = false;
            auto db = table::Database::open(dir, options);
            dbstructure::CreateTable(*db, kLines, false);
            auto insert = db->connection().prepare(QString::fromLatin1(kInsert));
            table::Transaction tx(*db);
            qint64 key = 0;
            for (int d = 1; d <= kDocuments; ++d)
                for (int p = 1; p <= kLinesPerDocument; ++p) {
                    bindLine(*insert, ++key, d, p);
                    insert->step();
                    insert->reset();
                }
            tx.commit();
        }
    }
};

void BM_RenewDocumentLines(benchmark::State& state) {
    const bool synced = state.range(0) != 0;
    static Files files;
    LayerSide marks(files.marked, synced, true);
    LayerSide noMarks(files.unmarked, synced, false);
    RawSide raw(table::Database::fileIn(files.plain), synced);
    static int next = 0;
    double seconds[3] = {};
    int turn = 0;
    for (auto _ : state) {
        const int first = next;
        next += kUnitsPerIteration;
        auto run = [&](int side) {
            const auto start = Clock::now();
            for (int u = 0; u < kUnitsPerIteration; ++u) {
                const int document = (first + u) % kDocuments + 1;
                if (side == 0)
                    marks.renew(document);
                else if (side == 1)
                    noMarks.renew(document);
                else
                    raw.renew(document);
            }
            seconds[side] += std::chrono::duration<double>(Clock::now() - start).count();
        };
        for (int k = 0; k < 3; ++k)
            run((turn + k) % 3);
        ++turn;
    }
    const double units = double(turn) * kUnitsPerIteration;
    state.counters["marks_us_per_unit"] = seconds[0] * 1e6 / units;
    state.counters["nomarks_us_per_unit"] = seconds[1] * 1e6 / units;
    state.counters["raw_us_per_unit"] = seconds[2] * 1e6 / units;
    state.counters["ratio"] = seconds[2] > 0 ? seconds[0] / seconds[2] : 0;
    state.counters["marks_share"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
    state.counters["mark"] = double(marks.mark());
}
BENCHMARK(BM_RenewDocumentLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
