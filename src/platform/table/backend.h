#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_mutex;
struct sqlite3_stmt;
struct sqlite3_value;

namespace table {

class Connection;
class Database;
enum class WriteKind;

// A table whose rows a statement writes, as the engine told while preparing it;
// an update names the columns it sets.
struct WrittenTable {
    QString name;
    WriteKind kind;
    QStringList columns;
};

// A column of a statement's current row, read through the engine's value
// calls: valid while the row is current.
class Cell {
public:
    explicit Cell(sqlite3_value* value) : m_value(value) {}
    bool isNull() const;
    qint64 int64() const;
    double real() const;
    QString text() const;
    QByteArrayView utf8() const;
    QVariant value() const; // as Statement::value gives it

private:
    sqlite3_value* m_value;
};

// One prepared statement. Values go in and out as QVariant in their stored
// form (text, integer, real, blob, null); the field-type mapping lives above.
class Statement {
public:
    Statement(Connection& connection, sqlite3_stmt* stmt, std::vector<WrittenTable> writes = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value); // index from 1
    void bindAll(const QVariantList& values);
    // Without a variant in between; the engine copies text and bytes.
    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const char* utf8, qsizetype length);
    void bindText(int index, QStringView text);
    void bindBlob(int index, const QByteArray& bytes);
    // The current value of a column of another statement on the same
    // connection, as stored; the engine copies it.
    void bindColumn(int index, const Statement& source, int column);
    // True while a row is available; raises on engine errors. A statement
    // that writes rows asks the write guard first (see writeguard.h).
    bool step();
    void reset();
    // A reset that leaves the parameters bound: for a statement whose every
    // use binds every parameter (a record's insert), where clearing them all
    // first is work without effect. A parameter given before is still known
    // as given, so binding it null nulls it.
    void resetKeepingBindings();

    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The UTF-8 text of a column, valid until the next step or reset.
    QByteArrayView utf8(int column) const;
    bool isNull(int column) const;
    Cell cell(int column) const;

private:
    // Every bind of a row goes through these: inline.
    void check(int rc) {
        if (rc != 0) // SQLITE_OK
            fail(rc);
    }
    [[noreturn]] void fail(int rc);
    char* textBuffer(int index, qsizetype capacity);
    void given(int index) {
        if (index >= 1 && size_t(index) <= m_given.size())
            m_given[size_t(index) - 1] = 1;
    }

    Connection& m_connection;
    sqlite3_stmt* m_stmt;
    std::vector<QByteArray> m_texts; // bound text, per parameter
    // The parameters given a value since the last reset; every other one is
    // null already (a reset clears them all), so binding it null again is
    // left out: a data run writing wide records binds mostly nulls.
    std::vector<char> m_given;
    std::vector<WrittenTable> m_writes;
};

// Resets a cached statement when the scope ends, so it never keeps a read
// transaction open.
class StatementUse {
public:
    // keepBindings: the statement is reset without clearing its parameters
    // (see Statement::resetKeepingBindings).
    explicit StatementUse(Statement& s, bool keepBindings = false)
        : m_s(s), m_keepBindings(keepBindings) {}
    ~StatementUse() {
        if (m_keepBindings)
            m_s.resetKeepingBindings();
        else
            m_s.reset();
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    Statement* operator->() { return &m_s; }
    Statement& operator*() { return m_s; }

private:
    Statement& m_s;
    bool m_keepBindings;
};

// The one place that talks to the engine: a connection with its collation,
// busy timeout, statement cache and error mapping. A connection and its
// statements serve one thread at a time (each worker opens its own), so the
// engine's lock around every call is left off: a run makes dozens of calls
// for every row it reads or writes.
class Connection {
public:
    Connection(const QString& file, int busyTimeoutMs, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& fileName() const { return m_file; }

    void exec(const QString& sql);
    // A statement kept for reuse; callers wrap it in StatementUse.
    Statement& cached(const QString& sql);
    std::unique_ptr<Statement> prepare(const QString& sql);
    void clearCache();
    // Changes whenever clearCache() drops statements, so holders of a cached
    // statement know to fetch it again.
    int cacheGeneration() const { return m_generation; }

    qint64 lastInsertRowId() const;
    int changes() const;
    // Rows inserted, changed or deleted through this connection since it was
    // opened: unchanged between two calls, nothing was written in between.
    qint64 totalChanges() const;
    bool inTransaction() const;
    // Whether the engine opened the file for reading only (a write-protected file).
    bool readOnly() const;
    void setBusyTimeout(int ms);

    // Copies the whole database into the file `target` through the engine's
    // online backup, so the copy is consistent even while others write.
    void backupTo(const QString& target);

    [[noreturn]] void raise(int code, const QString& context = {}) const;
    sqlite3* handle() const { return m_db; }

    // The database this connection serves: from then on the statements that
    // write rows of its tables are told to the write guard.
    void setOwner(Database* owner);
    Database* owner() const { return m_owner; }
    // Asks the write guard about the tables a statement writes.
    void checkWrites(const std::vector<WrittenTable>& writes);

private:
    static int authorize(void* self, int code, const char* a, const char* b, const char* schema,
                         const char* trigger);
    sqlite3_stmt* prepareCollecting(const char* sql, int bytes, const char** tail,
                                    std::vector<WrittenTable>& writes);

    QString m_file;
    Database* m_owner = nullptr;
    std::vector<WrittenTable>* m_collecting = nullptr;
    sqlite3* m_db = nullptr;
    void* m_collator = nullptr;
    int m_generation = 0;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_cache;
};

} // namespace table
