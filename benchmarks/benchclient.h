#pragma once

// What the benchmarks of data runs share: a client per size with both
// databases built as a new installation builds them, the data module on the
// client being measured, and raw SQLite access to the same file with the
// program's own collation, for the comparison runs.

#include "commercial/commercialrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/files/programdirs.h"
#include "dbstructure/tablecreator.h"
#include "dbstructure/tableschemas.h"
#include "platform/sql/germancollation.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace benchclient {

inline void buildDatabase(const QString& dir, dbstructure::Database which) {
    const auto& schemas = dbstructure::TableSchemas::builtIn();
    auto db = table::Database::open(dir);
    for (const dbstructure::CreationStep& step : schemas.creationOrder(which)) {
        dbstructure::CreateTable(*db, step.table, false, schemas);
        if (step.rows != dbstructure::RowsRule::Copy &&
            step.rows != dbstructure::RowsRule::CopyWithFillIn)
            dbstructure::FillDefaults(*db, step.table, schemas);
    }
}

// Where a benchmark keeps its databases: on a memory file system when asked
// and there is one, so that the synced writes of a commit cost little and
// what is compared is the work of both sides. DOMVERA_BENCH_ON_DISK=1 keeps
// them in the temporary directory all the same, to see what a run costs
// where a firm's data lie, every commit synced to the disk.
inline QString scratchTemplate(bool inMemory) {
    static const bool onDisk = qEnvironmentVariableIntValue("DOMVERA_BENCH_ON_DISK") != 0;
    return inMemory && !onDisk && QDir(QStringLiteral("/dev/shm")).exists()
               ? QStringLiteral("/dev/shm/domvera-bench-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/domvera-bench-XXXXXX");
}

struct Client {
    explicit Client(bool inMemory) : root(scratchTemplate(inMemory)) {}
    QTemporaryDir root;
    QString data, archive;
};

// One client per size, kept for the whole run; the data module and the
// aliases point at the size being measured. fill writes the masters of a new
// client; setup prepares each new data module (rules); inMemory keeps a new
// client's files on the memory file system. switched, when given, tells
// whether the call brought up a new data module for the client.
inline Client& clientOf(int size, const std::function<void(int size)>& fill,
                        const std::function<void(TDataModule1&)>& setup = {}, bool inMemory = false,
                        bool* switched = nullptr) {
    static std::map<int, std::unique_ptr<Client>> clients;
    static std::unique_ptr<TDataModule1> dm;
    static int active = 0;
    auto& client = clients[size];
    const bool fresh = !client;
    if (fresh) {
        client = std::make_unique<Client>(inMemory);
        client->data = client->root.filePath(QStringLiteral("Data0001/"));
        client->archive = client->root.filePath(QStringLiteral("Ablg0001/"));
        buildDatabase(client->data, dbstructure::Database::Client);
        buildDatabase(client->archive, dbstructure::Database::Archive);
        QDir().mkpath(client->root.filePath(QStringLiteral("Netdir")));
        QDir().mkpath(client->root.filePath(QStringLiteral("Data0000")));
    }
    if (switched)
        *switched = active != size;
    if (active != size) {
        dm.reset();
        DataDir = client->data;
        AblageDir = client->archive;
        NetDir = client->root.filePath(QStringLiteral("Netdir/"));
        TemplateDataDir = client->root.filePath(QStringLiteral("Data0000/"));
        LogFileName = client->root.filePath(QStringLiteral("Syslog.txt"));
        table::aliases::define(QStringLiteral("LumoDB"), DataDir);
        table::aliases::define(QStringLiteral("AblageDB"), AblageDir);
        if (fresh)
            fill(size);
        dm = std::make_unique<TDataModule1>();
        dm->DataModuleCreate();
        if (setup)
            setup(*dm);
        active = size;
    }
    return *client;
}

// The rules a client's data module carries in the commercial runs: the
// record rules, then the commercial ones.
inline void installCommercialRules(TDataModule1& dm) {
    InstallRecordRules(dm);
    InstallCommercialRules(dm);
}

// clientOf for the commercial runs: each new data module gets their rules.
inline Client& commercialClientOf(int size, const std::function<void(int size)>& fill,
                                  bool inMemory = false, bool* switched = nullptr) {
    return clientOf(size, fill, installCommercialRules, inMemory, switched);
}

// The client's data file as filled once (no rules).
inline QString dataFileOf(int size, const std::function<void(int size)>& fill) {
    return table::Database::fileIn(clientOf(size, fill).data);
}

// The golden copy of the client's database: its working database as filled,
// copied aside the first time it is asked for (the client then being the one
// brought up), for restoreTables to put back what a run wrote.
inline QString pristineOf(const Client& client) {
    static std::map<const Client*, QString> pristines;
    QString& pristine = pristines[&client];
    if (pristine.isEmpty()) {
        const QString dir = client.root.filePath(QStringLiteral("Pristine"));
        table::aliases::database(QStringLiteral("LumoDB"))->backupTo(dir);
        pristine = table::Database::fileIn(dir);
    }
    return pristine;
}

// A table's name as stored in the database file.
inline QByteArray physical(const char* name) {
    return table::physicalName(QString::fromLatin1(name)).toUtf8();
}

// Writes the masters of a new client through one open cursor per table.
class RowWriter {
public:
    explicit RowWriter(std::shared_ptr<table::Database> db) : m_db(std::move(db)) {}

    void append(const char* file, const QList<std::pair<const char*, QVariant>>& values) {
        auto& t = m_cursors[QString::fromLatin1(file)];
        if (!t) {
            t = std::make_unique<table::Table>(m_db, QString::fromLatin1(file));
            t->open();
        }
        t->append();
        for (const auto& [name, value] : values)
            t->field(QString::fromLatin1(name)).setValue(value);
        t->post();
    }

private:
    std::shared_ptr<table::Database> m_db;
    std::map<QString, std::unique_ptr<table::Table>> m_cursors;
};

// A client of `customers` customers, each with an object, three invoices of
// three lines and an archived invoice: the tables a backup and a restore
// carry in the shape the program writes them.
inline void fillCustomersWithInvoices(int customers) {
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    {
        table::Transaction tx(*db);
        RowWriter rows(db);
        int head = 0;
        int line = 0;
        for (int nr = 1; nr <= customers; ++nr) {
            const QString match = QStringLiteral("Kunde %1").arg(nr);
            rows.append("Kunden.DB",
                        {{"K_ID", nr},
                         {"K_Nr", nr},
                         {"K_Match", match},
                         {"K_Name1", QStringLiteral("Hausverwaltung %1").arg(nr)},
                         {"K_Strasse", QStringLiteral("Lindenstraße %1").arg(nr)},
                         {"K_Plz", QStringLiteral("10115")},
                         {"K_Ort", QStringLiteral("Berlin")},
                         {"K_LastAccess", QDateTime(QDate(2026, 3, 2), QTime(9, nr % 60))}});
            rows.append("Objekte.DB", {{"O_ID", nr},
                                       {"O_Nr", nr},
                                       {"O_Match", match},
                                       {"O_Kunde", nr},
                                       {"O_Aktiv", true}});
            for (int i = 0; i < 3; ++i) {
                ++head;
                rows.append("Rechkopf.DB",
                            {{"R_ID", head},
                             {"R_Nr", QStringLiteral("RE-%1").arg(head, 6, 10, QLatin1Char('0'))},
                             {"R_KundenNr", nr},
                             {"R_ObjektNr", nr},
                             {"R_Kname1", QStringLiteral("Hausverwaltung %1").arg(nr)},
                             {"R_Netto", 100.0 + i},
                             {"R_Brutto", 119.0 + i},
                             {"R_DatumDruck", QDate(2026, 1 + i, 10)}});
                for (int l = 0; l < 3; ++l)
                    rows.append("Rechsatz.db",
                                {{"S_ID", ++line},
                                 {"S_Ref", head},
                                 {"S_PosNr", 100 * (l + 1)},
                                 {"S_Menge", 1.0 + l},
                                 {"S_EPreis", 33.33},
                                 {"S_KurzText", QStringLiteral("Treppenhausreinigung")}});
            }
        }
        tx.commit();
    }
    auto archive = table::aliases::database(QStringLiteral("AblageDB"));
    table::Transaction tx(*archive);
    RowWriter rows(archive);
    for (int nr = 1; nr <= customers; ++nr)
        rows.append("Rechkopf.DB",
                    {{"R_ID", nr},
                     {"R_Nr", QStringLiteral("AR-%1").arg(nr, 6, 10, QLatin1Char('0'))},
                     {"R_KundenNr", nr},
                     {"R_Brutto", 238.0},
                     {"R_DatumDruck", QDate(2025, 12, 10)}});
    tx.commit();
}

// A stored row: SQLite type and bytes per column.
using Row = std::vector<std::pair<int, QByteArray>>;

// The current row of a statement as stored, from column `first` on.
inline Row rowOf(sqlite3_stmt* s, int first = 0) {
    Row row;
    for (int c = first; c < sqlite3_column_count(s); ++c)
        row.emplace_back(sqlite3_column_type(s, c),
                         QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)),
                                    sqlite3_column_bytes(s, c)));
    return row;
}

// Binds a stored row's columns to the parameters from `first` on.
inline void bindRow(sqlite3_stmt* st, const Row& row, int first) {
    for (int c = 0; c < int(row.size()); ++c) {
        const auto& [type, bytes] = row[c];
        const int at = first + c;
        switch (type) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(st, at, bytes.toLongLong());
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(st, at, bytes.toDouble());
            break;
        case SQLITE_TEXT:
            sqlite3_bind_text(st, at, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(st, at, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
            break;
        default:
            sqlite3_bind_null(st, at);
        }
    }
}

// The column names of a table as stored.
inline std::vector<QByteArray> columnsOf(sqlite3* db, const QByteArray& table) {
    sqlite3_stmt* probe = nullptr;
    sqlite3_prepare_v2(db, QByteArray("SELECT * FROM " + table + " LIMIT 0"), -1, &probe, nullptr);
    std::vector<QByteArray> names;
    for (int c = 0; probe && c < sqlite3_column_count(probe); ++c)
        names.emplace_back(sqlite3_column_name(probe, c));
    sqlite3_finalize(probe);
    return names;
}

inline std::vector<Row> readAll(sqlite3* db, const QByteArray& table) {
    std::vector<Row> rows;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, QByteArray("SELECT * FROM " + table + " ORDER BY rowid"), -1, &s,
                       nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back(rowOf(s));
    sqlite3_finalize(s);
    return rows;
}

// A document as a run wrote it: its head and its lines (S_Ref is column 1).
struct DocumentRows {
    Row head;
    std::vector<Row> lines;
};

// Every document of a head and line table pair of the database file, heads in
// row order with their lines.
inline std::vector<DocumentRows> readDocuments(const QString& file, const QByteArray& headTable,
                                               const QByteArray& lineTable) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<DocumentRows> documents;
    std::map<qint64, size_t> byId;
    for (Row& head : readAll(db, headTable)) {
        byId[head[0].second.toLongLong()] = documents.size();
        documents.push_back({std::move(head), {}});
    }
    for (Row& line : readAll(db, lineTable))
        documents[byId.at(line[1].second.toLongLong())].lines.push_back(std::move(line));
    sqlite3_close(db);
    return documents;
}

// The indexes are ordered as the program orders texts: German, case-insensitive,
// through the program's own comparison, so that both sides pay the same for it.
inline int compareGerman(void* arg, int lenA, const void* a, int lenB, const void* b) {
    return static_cast<const sqltext::GermanCollation*>(arg)->compareUtf8(
        static_cast<const char*>(a), lenA, static_cast<const char*>(b), lenB);
}

// Opened for one thread, as the program opens its connections.
inline sqlite3* openRaw(const QString& file) {
    static const sqltext::GermanCollation collation;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_create_collation_v2(db, "DE", SQLITE_UTF8,
                                const_cast<sqltext::GermanCollation*>(&collation), compareGerman,
                                nullptr);
    // As the program's connections keep their temporary tables and journals.
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    return db;
}

// INSERT INTO table with one parameter per column.
inline sqlite3_stmt* prepareInsert(sqlite3* db, const QByteArray& table) {
    const size_t columns = columnsOf(db, table).size();
    QByteArray marks;
    for (size_t c = 0; c < columns; ++c)
        marks.append(c ? ",?" : "?");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, QByteArray("INSERT INTO " + table + " VALUES(" + marks + ")"), -1,
                       &insert, nullptr);
    if (!insert)
        throw std::runtime_error(sqlite3_errmsg(db));
    return insert;
}

inline void insertRow(sqlite3* db, sqlite3_stmt* insert, const Row& row) {
    bindRow(insert, row, 1);
    if (const int rc = sqlite3_step(insert); rc != SQLITE_DONE)
        throw std::runtime_error(std::string("insert: ") + sqlite3_errstr(rc) + ": " +
                                 sqlite3_errmsg(db));
    sqlite3_reset(insert);
}

// The row changes a run made on a connection, transaction by transaction,
// noted through the engine's hooks (table and rowid per change); replayed
// with prepared statements they are the raw work the run had to do.
class ChangeRecorder {
public:
    struct Change {
        int op; // SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE
        QByteArray table;
        qint64 rowid;
    };
    using Transactions = std::vector<std::vector<Change>>;

    explicit ChangeRecorder(sqlite3* db) : m_db(db) {
        sqlite3_update_hook(m_db, &ChangeRecorder::onUpdate, this);
        sqlite3_commit_hook(m_db, &ChangeRecorder::onCommit, this);
        sqlite3_rollback_hook(m_db, &ChangeRecorder::onRollback, this);
    }
    ~ChangeRecorder() {
        sqlite3_update_hook(m_db, nullptr, nullptr);
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
    }
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    const Transactions& transactions() const { return m_done; }
    // Every table the run wrote.
    std::vector<QByteArray> tables() const {
        std::vector<QByteArray> names;
        for (const auto& tx : m_done)
            for (const Change& c : tx)
                if (std::find(names.begin(), names.end(), c.table) == names.end())
                    names.push_back(c.table);
        return names;
    }

private:
    static void onUpdate(void* self, int op, const char* db, const char* table, sqlite3_int64 id) {
        if (std::string_view(db) == "main")
            static_cast<ChangeRecorder*>(self)->m_pending.push_back({op, table, id});
    }
    static int onCommit(void* self) {
        auto* r = static_cast<ChangeRecorder*>(self);
        if (!r->m_pending.empty())
            r->m_done.push_back(std::move(r->m_pending));
        r->m_pending.clear();
        return 0;
    }
    static void onRollback(void* self) { static_cast<ChangeRecorder*>(self)->m_pending.clear(); }

    sqlite3* m_db;
    std::vector<Change> m_pending;
    Transactions m_done;
};

// The rows of a table by rowid (the rowid first, then every column).
inline std::map<qint64, Row> rowsById(sqlite3* db, const QByteArray& table) {
    std::map<qint64, Row> rows;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, QByteArray("SELECT rowid, * FROM \"" + table + "\""), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        rows[sqlite3_column_int64(s, 0)] = rowOf(s, 1);
    sqlite3_finalize(s);
    return rows;
}

// The recorded changes as raw statements, one transaction each as the run
// committed them: an insert writes the row as it stood after the run (or
// before it, for a row the run deleted), an update the columns in which the
// row after the run differs from the row before it, as a program of its own
// would (every column where that cannot be told: a row the run made or
// removed, or one it left as it found it), a delete goes by rowid.
class ChangeReplay {
public:
    // before, after: the rows of every table written, read before and after the run.
    ChangeReplay(const ChangeRecorder::Transactions& transactions,
                 std::map<QByteArray, std::map<qint64, Row>> before,
                 std::map<QByteArray, std::map<qint64, Row>> after)
        : m_transactions(transactions), m_before(std::move(before)), m_after(std::move(after)) {}

    void run(const QString& file) {
        sqlite3* db = openRaw(file);
        std::map<QByteArray, Statements> statements;
        for (const auto& tx : m_transactions) {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (const ChangeRecorder::Change& c : tx) {
                Statements& s = statements[c.table];
                if (!s.insert)
                    s = prepare(db, c.table);
                if (c.op == SQLITE_DELETE) {
                    sqlite3_bind_int64(s.remove, 1, c.rowid);
                    step(db, s.remove);
                    continue;
                }
                const Row& row = rowOf(c.table, c.rowid, s.nulls);
                if (c.op == SQLITE_UPDATE) {
                    if (const std::vector<int> columns = changedColumns(c.table, c.rowid);
                        !columns.empty()) {
                        sqlite3_stmt* st = updateOf(db, c.table, s, columns);
                        Row changed;
                        for (int column : columns)
                            changed.push_back(row[size_t(column)]);
                        bindRow(st, changed, 2);
                        sqlite3_bind_int64(st, 1, c.rowid);
                        step(db, st);
                        continue;
                    }
                }
                sqlite3_stmt* st = c.op == SQLITE_INSERT ? s.insert : s.update;
                bindRow(st, row, 2);
                sqlite3_bind_int64(st, 1, c.rowid);
                step(db, st);
            }
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
        }
        for (auto& [name, s] : statements) {
            for (sqlite3_stmt* st : {s.insert, s.update, s.remove})
                sqlite3_finalize(st);
            for (auto& [columns, st] : s.updates)
                sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }

private:
    struct Statements {
        sqlite3_stmt* insert = nullptr;
        sqlite3_stmt* update = nullptr;
        sqlite3_stmt* remove = nullptr;
        Row nulls; // a row of the table's shape: null, or zero or empty where it must hold one
        std::vector<QByteArray> columns;
        std::map<std::vector<int>, sqlite3_stmt*> updates; // by the columns they set
    };

    // The columns of a row that differ after the run; none when the run made
    // or removed the row, or left it as it was.
    std::vector<int> changedColumns(const QByteArray& table, qint64 rowid) const {
        const auto b = m_before.find(table);
        const auto a = m_after.find(table);
        if (b == m_before.end() || a == m_after.end())
            return {};
        const auto before = b->second.find(rowid);
        const auto after = a->second.find(rowid);
        if (before == b->second.end() || after == a->second.end())
            return {};
        std::vector<int> columns;
        for (size_t c = 0; c < after->second.size() && c < before->second.size(); ++c)
            if (after->second[c] != before->second[c])
                columns.push_back(int(c));
        return columns;
    }

    static sqlite3_stmt* updateOf(sqlite3* db, const QByteArray& table, Statements& s,
                                  const std::vector<int>& columns) {
        sqlite3_stmt*& st = s.updates[columns];
        if (st)
            return st;
        QByteArray sets;
        for (size_t k = 0; k < columns.size(); ++k)
            sets += (k ? "," : "") + ("\"" + s.columns[size_t(columns[k])] + "\"") + "=?" +
                    QByteArray::number(int(k) + 2);
        const QByteArray sql = "UPDATE \"" + table + "\" SET " + sets + " WHERE rowid=?1";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return st;
    }

    static Statements prepare(sqlite3* db, const QByteArray& table) {
        const QByteArray quoted = "\"" + table + "\"";
        QByteArray names, marks, sets;
        int c = 0;
        Statements s;
        s.columns = columnsOf(db, quoted);
        for (const QByteArray& column : s.columns) {
            const QByteArray name = "\"" + column + "\"";
            names += "," + name;
            marks += ",?";
            sets += (c ? "," : "") + name + "=?" + QByteArray::number(c + 2);
            ++c;
        }
        // Null where the column allows it, else a zero or an empty text.
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(
            db, QByteArray("SELECT type, \"notnull\" FROM pragma_table_info('" + table + "')"), -1,
            &info, nullptr);
        while (info && sqlite3_step(info) == SQLITE_ROW) {
            const QByteArray type =
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).toUpper();
            if (sqlite3_column_int(info, 1) == 0)
                s.nulls.emplace_back(SQLITE_NULL, QByteArray());
            else if (type.contains("CHAR") || type.contains("TEXT"))
                s.nulls.emplace_back(SQLITE_TEXT, QByteArray(""));
            else
                s.nulls.emplace_back(SQLITE_INTEGER, QByteArray("0"));
        }
        sqlite3_finalize(info);
        const QByteArray insert =
            "INSERT INTO " + quoted + "(rowid" + names + ") VALUES(?" + marks + ")";
        const QByteArray update = "UPDATE " + quoted + " SET " + sets + " WHERE rowid=?1";
        const QByteArray remove = "DELETE FROM " + quoted + " WHERE rowid=?";
        sqlite3_prepare_v2(db, insert.constData(), -1, &s.insert, nullptr);
        sqlite3_prepare_v2(db, update.constData(), -1, &s.update, nullptr);
        sqlite3_prepare_v2(db, remove.constData(), -1, &s.remove, nullptr);
        if (!s.insert || !s.update || !s.remove)
            throw std::runtime_error(sqlite3_errmsg(db));
        return s;
    }

    const Row& rowOf(const QByteArray& table, qint64 rowid, const Row& nulls) const {
        for (const auto* rows : {&m_after, &m_before}) {
            const auto t = rows->find(table);
            if (t == rows->end())
                continue;
            if (const auto r = t->second.find(rowid); r != t->second.end())
                return r->second;
        }
        // Made and deleted again within the run: any row of the table has its
        // shape, and a table that holds none (a run's note) takes nulls.
        for (const auto* rows : {&m_after, &m_before})
            if (const auto t = rows->find(table); t != rows->end() && !t->second.empty())
                return t->second.begin()->second;
        return nulls;
    }

    static void step(sqlite3* db, sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }

    const ChangeRecorder::Transactions& m_transactions;
    std::map<QByteArray, std::map<qint64, Row>> m_before, m_after;
};
// A client's working and archive databases built once, kept on a memory file
// system where there is one: the synced writes of a commit then cost little,
// and what is compared is the work of both sides.
struct ArchivePair {
    QTemporaryDir root{scratchTemplate(true)};
    QString data, archive;

    // A pair with a new, empty client and archive database, ready to be filled.
    static std::unique_ptr<ArchivePair> empty() {
        auto pair = std::make_unique<ArchivePair>();
        pair->data = pair->root.filePath(QStringLiteral("data"));
        pair->archive = pair->root.filePath(QStringLiteral("ablage"));
        buildDatabase(pair->data, dbstructure::Database::Client);
        buildDatabase(pair->archive, dbstructure::Database::Archive);
        return pair;
    }
};

// Golden archive pairs by key: each filled once by fill, then kept for the
// whole program for runs on copies of it.
template <typename Key>
ArchivePair& archivePairOf(const Key& key, const std::function<void(ArchivePair&)>& fill) {
    static std::map<Key, std::unique_ptr<ArchivePair>> pairs;
    auto& pair = pairs[key];
    if (!pair) {
        pair = ArchivePair::empty();
        fill(*pair);
    }
    return *pair;
}

// Both databases of the pair copied into dir + "/data" and dir + "/ablage".
inline void copyPairInto(const ArchivePair& pair, const QString& dir) {
    // Spelled out as QString: a string builder would keep a reference to a
    // temporary that is gone when the pair is read.
    for (const auto& [from, to] :
         {std::pair<QString, QString>{pair.data, dir + QStringLiteral("/data")},
          std::pair<QString, QString>{pair.archive, dir + QStringLiteral("/ablage")}}) {
        QDir().mkpath(to);
        QFile::remove(table::Database::fileIn(to));
        QFile::copy(table::Database::fileIn(from), table::Database::fileIn(to));
    }
}

// Takes the export marks off every row of the invoice journal, so that an
// export run finds the rows it takes as the client was filled.
inline void clearJournalMarks(const QString& file) {
    sqlite3* db = openRaw(file);
    sqlite3_exec(db, "UPDATE RAListe SET R_Selected = 0, R_Exported = 0", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
}

inline void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
}

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
    return s;
}

// Wall-clock seconds of one piece of work.
inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wall-clock and processor seconds of one piece of work (the processor time
// of the whole process: the engine works on the calling thread alone).
struct Cost {
    double wall = 0, cpu = 0;
};
inline double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
inline Cost costOf(const std::function<void()>& work) {
    const double cpu = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processSeconds() - cpu};
}

// One size of a run compared with its raw counterpart: units (objects,
// records) for the cost per unit, a reset before each run (not timed), the
// engine's run and the raw run of the same work.
struct SizedRun {
    int units = 0;
    std::function<void()> reset, engine, raw;
    // Optional: a reference run, timed after the comparison in turns with
    // the raw run (each after a reset) and reported as
    // "<size>_reference_ratio" over it.
    std::function<void()> reference;
};

// The engine's and the raw run at a small and a large size, all four in
// every iteration in an order that turns with the iteration, so none always
// meets a warm or a cold cache. The iteration time is the engine's at the
// large size; the counters give per size the wall and processor ratio of
// engine over raw and the engine's microseconds per unit, and the growth of
// the cost per unit from the small to the large size (wall and processor,
// engine and raw).
inline void compareAtTwoSizes(benchmark::State& state, const SizedRun& small,
                              const SizedRun& large) {
    struct Totals {
        Cost engine, raw, reference;
    };
    Totals totals[2];
    const SizedRun* runs[2] = {&small, &large};
    int turn = 0;
    for (auto _ : state) {
        Cost largeEngine;
        // Four orders: small or large first, engine or raw first.
        const int first = turn % 2;
        const bool rawFirst = (turn / 2) % 2 == 1;
        ++turn;
        for (int k = 0; k < 2; ++k) {
            const int i = (first + k) % 2;
            const SizedRun& run = *runs[i];
            auto engine = [&] {
                run.reset();
                const Cost c = costOf(run.engine);
                totals[i].engine.wall += c.wall;
                totals[i].engine.cpu += c.cpu;
                if (i == 1)
                    largeEngine = c;
            };
            auto raw = [&] {
                run.reset();
                const Cost c = costOf(run.raw);
                totals[i].raw.wall += c.wall;
                totals[i].raw.cpu += c.cpu;
            };
            if (rawFirst) {
                raw();
                engine();
            } else {
                engine();
                raw();
            }
        }
        state.SetIterationTime(largeEngine.wall);
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    // The reference runs in turns with the raw run of their own afterwards,
    // so that they do not change what the engine and the raw run meet.
    Cost referenceRaw[2];
    for (int i = 0; i < 2; ++i) {
        const SizedRun& run = *runs[i];
        if (!run.reference)
            continue;
        for (int t = 0; t < turn; ++t) {
            auto timed = [&](const std::function<void()>& work, Cost& total) {
                run.reset();
                const Cost c = costOf(work);
                total.wall += c.wall;
                total.cpu += c.cpu;
            };
            if (t % 2 == 0) {
                timed(run.reference, totals[i].reference);
                timed(run.raw, referenceRaw[i]);
            } else {
                timed(run.raw, referenceRaw[i]);
                timed(run.reference, totals[i].reference);
            }
        }
    }
    const char* names[2] = {"small", "large"};
    double perUnit[2][4] = {};
    for (int i = 0; i < 2; ++i) {
        const Totals& t = totals[i];
        const double units = double(runs[i]->units);
        const std::string n = names[i];
        state.counters[n + "_ratio"] = ratio(t.engine.wall, t.raw.wall);
        if (runs[i]->reference)
            state.counters[n + "_reference_ratio"] = ratio(t.reference.wall, referenceRaw[i].wall);
        state.counters[n + "_cpu_ratio"] = ratio(t.engine.cpu, t.raw.cpu);
        state.counters[n + "_us_per_unit"] =
            benchmark::Counter(t.engine.wall * 1e6 / units, benchmark::Counter::kAvgIterations);
        state.counters[n + "_raw_us_per_unit"] =
            benchmark::Counter(t.raw.wall * 1e6 / units, benchmark::Counter::kAvgIterations);
        perUnit[i][0] = t.engine.wall / units;
        perUnit[i][1] = t.engine.cpu / units;
        perUnit[i][2] = t.raw.wall / units;
        perUnit[i][3] = t.raw.cpu / units;
    }
    state.counters["growth"] = ratio(perUnit[1][0], perUnit[0][0]);
    state.counters["cpu_growth"] = ratio(perUnit[1][1], perUnit[0][1]);
    state.counters["raw_growth"] = ratio(perUnit[1][2], perUnit[0][2]);
    state.counters["raw_cpu_growth"] = ratio(perUnit[1][3], perUnit[0][3]);
}

// compareAtTwoSizes over the runs sizeOf makes for the two sizes, their
// tables put back afterwards; a run that raises is the benchmark's error.
inline void compareSizes(benchmark::State& state, const std::function<SizedRun(int)>& sizeOf,
                         int small, int large) {
    try {
        const SizedRun smallRun = sizeOf(small);
        const SizedRun largeRun = sizeOf(large);
        compareAtTwoSizes(state, smallRun, largeRun);
        smallRun.reset();
        largeRun.reset();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Runs the two compared runs in turns, the first one first on even turns, so
// neither always meets a warm or a cold cache.
inline void takeTurns(int& turn, const std::function<void()>& a, const std::function<void()>& b) {
    if (turn++ % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}

// The main of a benchmark program: without a filter of its own only the
// benchmarks that defaultFilter names run (the small sizes).
inline int runMain(int argc, char** argv, const char* defaultFilter) {
    QCoreApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    static std::string filter;
    filter = std::string("--benchmark_filter=") + defaultFilter;
    if (std::none_of(args.begin(), args.end(), [](const char* a) {
            return std::string_view(a).starts_with("--benchmark_filter");
        }))
        args.push_back(filter.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The engine's run against the raw run of the same work, in turns, each
// after the reset that puts the data back; the iteration time is the
// engine's, "raw_ms" the raw run's and "ratio" engine over raw.
// Puts the tables back as they were filled.
inline void restoreTables(const std::vector<QByteArray>& tables, const QString& pristine) {
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    db->execSql(QStringLiteral("ATTACH DATABASE ? AS snap"), {pristine});
    for (const QByteArray& t : tables) {
        const QString name = QString::fromUtf8(t);
        db->execSql(QStringLiteral("DELETE FROM main.\"%1\"").arg(name));
        // A table the run made itself (a run's note) starts empty.
        if (db->selectValue(QStringLiteral("SELECT 1 FROM snap.sqlite_master WHERE name = ?"),
                            {name})
                .isValid())
            db->execSql(
                QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM snap.\"%1\"").arg(name));
    }
    db->execSql(QStringLiteral("DETACH DATABASE snap"));
    for (table::Table* t : DataModule1().tables())
        RefreshUnlessEditing(*t);
}

inline std::map<QByteArray, std::map<qint64, Row>>
readTables(const std::vector<QByteArray>& tables) {
    sqlite3* db = table::aliases::database(QStringLiteral("LumoDB"))->connection().handle();
    std::map<QByteArray, std::map<qint64, Row>> rows;
    for (const QByteArray& t : tables)
        rows[t] = rowsById(db, t);
    return rows;
}

struct TurnTimes {
    double engine = 0, raw = 0;
};
inline TurnTimes compareInTurns(benchmark::State& state, const std::function<void()>& reset,
                                const std::function<void()>& engine,
                                const std::function<void()>& raw) {
    TurnTimes total;
    int turn = 0;
    for (auto _ : state) {
        double engineNow = 0, rawNow = 0;
        auto runEngine = [&] {
            reset();
            engineNow = secondsOf(engine);
        };
        auto runRaw = [&] {
            reset();
            rawNow = secondsOf(raw);
        };
        takeTurns(turn, runRaw, runEngine);
        state.SetIterationTime(engineNow);
        total.engine += engineNow;
        total.raw += rawNow;
    }
    state.counters["raw_ms"] =
        benchmark::Counter(total.raw * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = total.raw > 0 ? total.engine / total.raw : 0;
    return total;
}

// A run recorded once on its client, transaction by transaction (the
// database as filled is kept aside the first time), and the replay of its
// row changes; reset puts the tables it wrote back as they were filled.
struct RecordedRun {
    std::vector<QByteArray> tables;
    ChangeRecorder::Transactions transactions;
    QString pristine, file;
    std::unique_ptr<ChangeReplay> replay;

    void reset() const { restoreTables(tables, pristine); }
    void runRaw() const { replay->run(file); }
    size_t changes() const {
        size_t n = 0;
        for (const auto& tx : transactions)
            n += tx.size();
        return n;
    }
};
inline std::shared_ptr<RecordedRun> recordRun(Client& client, const std::function<void()>& run) {
    auto recorded = std::make_shared<RecordedRun>();
    recorded->pristine = pristineOf(client);
    recorded->file = table::Database::fileIn(client.data);
    {
        auto db = table::aliases::database(QStringLiteral("LumoDB"));
        ChangeRecorder recorder(db->connection().handle());
        run();
        recorded->transactions = recorder.transactions();
        recorded->tables = recorder.tables();
    }
    const auto after = readTables(recorded->tables);
    recorded->reset();
    const auto before = readTables(recorded->tables);
    recorded->replay = std::make_unique<ChangeReplay>(recorded->transactions, before, after);
    // A replay that leaves other rows than the run did measures other work.
    recorded->runRaw();
    const auto replayed = readTables(recorded->tables);
    recorded->reset();
    for (const QByteArray& table : recorded->tables)
        if (replayed.at(table) != after.at(table))
            throw std::runtime_error("the replay leaves other rows in " + table.toStdString());
    return recorded;
}

// The engine's run against the replay of the very row changes it made: a
// first run records them, then run and replay take turns, the written tables
// put back before each. Counts the transactions and changed rows into the
// state's counters.
struct ReplayOutcome {
    double engineSeconds = 0;
    size_t transactions = 0;
};
inline ReplayOutcome compareWithReplay(benchmark::State& state, Client& client,
                                       const std::function<void()>& run) {
    const std::shared_ptr<RecordedRun> recorded = recordRun(client, run);
    const TurnTimes times = compareInTurns(
        state, [&] { recorded->reset(); }, run, [&] { recorded->runRaw(); });
    recorded->reset();
    state.counters["transactions"] = double(recorded->transactions.size());
    state.counters["rows_changed"] = double(recorded->changes());
    return {times.engine, recorded->transactions.size()};
}

// One size of compareAtTwoSizes for a run on a client of its own, against
// the replay of its row changes. activate brings the client up and says
// whether that took a new data module; the run is recorded there once. After
// such a switch the run goes once untimed before it is timed, so that the
// timed run meets what a working session has ready (statements prepared,
// tables open), as it would at one size alone.
inline SizedRun replayedSize(int units, const std::function<Client&(bool& switched)>& activate,
                             const std::function<void()>& run) {
    bool switched = false;
    Client& client = activate(switched);
    const std::shared_ptr<RecordedRun> recorded = recordRun(client, run);
    SizedRun sized;
    sized.units = units;
    sized.reset = [recorded, activate, run] {
        bool switched = false;
        activate(switched);
        recorded->reset();
        if (switched) {
            run();
            recorded->reset();
        }
    };
    sized.engine = run;
    sized.raw = [recorded] { recorded->runRaw(); };
    return sized;
}

} // namespace benchclient
