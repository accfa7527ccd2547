#include "platform/table/backend.h"

#include "platform/sql/germancollation.h"
#include "platform/table/damagenotice.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"
#include "platform/table/writeguard.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace table {

namespace {

int compareGerman(void* arg, int lenA, const void* a, int lenB, const void* b) {
    return static_cast<const sqltext::GermanCollation*>(arg)->compareUtf8(
        static_cast<const char*>(a), lenA, static_cast<const char*>(b), lenB);
}

QString engineMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

// The engine counts every allocation under one lock of the whole process
// unless told otherwise before it starts; nothing here reads those counts,
// and connections on several threads (a page check) would queue at it.
// Where the engine was started before (by a library), it keeps counting.
void startEngineOnce() {
    static const bool started = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(started);
}

} // namespace

Statement::Statement(Connection& connection, sqlite3_stmt* stmt, std::vector<WrittenTable> writes)
    : m_connection(connection), m_stmt(stmt),
      m_given(size_t(sqlite3_bind_parameter_count(stmt)), 0), m_writes(std::move(writes)) {}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    given(index);
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::Long:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw TableError(TableError::InvalidValue,
                             QStringLiteral("Der Zahlenwert ist zu groß."));
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    default:
        bindText(index, value.toString());
        return;
    }
    if (rc != SQLITE_OK)
        m_connection.raise(rc);
}

void Statement::fail(int rc) {
    m_connection.raise(rc);
}

void Statement::bindNull(int index) {
    if (index >= 1 && size_t(index) <= m_given.size()) {
        char& given = m_given[size_t(index) - 1];
        if (!given)
            return;
        given = 0;
    }
    check(sqlite3_bind_null(m_stmt, index));
}

void Statement::bindInt64(int index, qint64 value) {
    given(index);
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bindDouble(int index, double value) {
    given(index);
    check(sqlite3_bind_double(m_stmt, index, value));
}

// Text is copied into a buffer of the parameter's own that lives as long as
// the statement, so the engine need not make a copy of its own. The buffer
// only grows: the length is given with the text.
char* Statement::textBuffer(int index, qsizetype capacity) {
    if (index < 1)
        m_connection.raise(SQLITE_RANGE);
    if (size_t(index) > m_texts.size())
        m_texts.resize(size_t(index));
    QByteArray& buffer = m_texts[size_t(index) - 1];
    // Never empty: an empty text is bound from a real buffer, not from none.
    if (buffer.size() < std::max<qsizetype>(capacity, 1))
        buffer.resize(std::max<qsizetype>(capacity, 1));
    return buffer.data();
}

void Statement::bindText(int index, const char* utf8, qsizetype length) {
    given(index);
    char* buffer = textBuffer(index, length);
    std::memcpy(buffer, utf8, size_t(length));
    check(sqlite3_bind_text64(m_stmt, index, buffer, sqlite3_uint64(length), SQLITE_STATIC,
                              SQLITE_UTF8));
}

void Statement::bindText(int index, QStringView text) {
    given(index);
    char* buffer = textBuffer(index, text.size() * 3);
    // Most stored text is ASCII, which is its own UTF-8; the encoder takes
    // over from the first other character.
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    qsizetype ascii = 0;
    while (ascii < size && in[ascii] < 0x80) {
        buffer[ascii] = char(in[ascii]);
        ++ascii;
    }
    qsizetype length = ascii;
    if (ascii < size) {
        QStringEncoder encoder(QStringEncoder::Utf8);
        length = encoder.appendToBuffer(buffer + ascii, text.mid(ascii)) - buffer;
    }
    check(sqlite3_bind_text64(m_stmt, index, buffer, sqlite3_uint64(length), SQLITE_STATIC,
                              SQLITE_UTF8));
}

void Statement::bindColumn(int index, const Statement& source, int column) {
    sqlite3_value* value = sqlite3_column_value(source.m_stmt, column);
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        bindNull(index);
        return;
    }
    given(index);
    check(sqlite3_bind_value(m_stmt, index, value));
}

void Statement::bindBlob(int index, const QByteArray& bytes) {
    given(index);
    check(sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                              SQLITE_TRANSIENT));
}

void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::step() {
    // Asked once per run of the statement, before it writes anything.
    if (!m_writes.empty() && writesGuarded() && !sqlite3_stmt_busy(m_stmt))
        m_connection.checkWrites(m_writes);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The extended code of the failed step, then a reset so the statement can be reused.
    const int code = sqlite3_extended_errcode(m_connection.handle());
    const QString msg = engineMessage(m_connection.handle());
    sqlite3_reset(m_stmt);
    m_connection.raise(code, msg);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    std::fill(m_given.begin(), m_given.end(), 0);
}

void Statement::resetKeepingBindings() {
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView Statement::utf8(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(p, sqlite3_column_bytes(m_stmt, column));
}

Cell Statement::cell(int column) const {
    return Cell(sqlite3_column_value(m_stmt, column));
}

bool Cell::isNull() const {
    return sqlite3_value_type(m_value) == SQLITE_NULL;
}

qint64 Cell::int64() const {
    return sqlite3_value_int64(m_value);
}

double Cell::real() const {
    return sqlite3_value_double(m_value);
}

QString Cell::text() const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(m_value));
    return QString::fromUtf8(p, sqlite3_value_bytes(m_value));
}

QByteArrayView Cell::utf8() const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(m_value));
    return QByteArrayView(p, sqlite3_value_bytes(m_value));
}

QVariant Cell::value() const {
    switch (sqlite3_value_type(m_value)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(m_value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(m_value));
    case SQLITE_TEXT:
        return QVariant(text());
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(m_value));
        return QVariant(QByteArray(p, sqlite3_value_bytes(m_value)));
    }
    default:
        return QVariant();
    }
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Connection::Connection(const QString& file, int busyTimeoutMs, bool create) : m_file(file) {
    startEngineOnce();
    if (!create && !QFile::exists(file))
        throw TableError(TableError::NotFound,
                         QStringLiteral("Die Datenbank \"%1\" wurde nicht gefunden.").arg(file));
    // One thread at a time (see the class): no lock around every call.
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = engineMessage(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw TableError(
            TableError::NotFound,
            QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden: %2").arg(file, msg));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    auto* collation = new sqltext::GermanCollation;
    m_collator = collation;
    sqlite3_create_collation_v2(m_db, "DE", SQLITE_UTF8, collation, compareGerman, nullptr);
}

Connection::~Connection() {
    m_cache.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    delete static_cast<sqltext::GermanCollation*>(m_collator);
}

void Connection::exec(const QString& sql) {
    // Statement by statement, so that each is told to the write guard
    // before it runs.
    const QByteArray utf8 = sql.toUtf8();
    const char* next = utf8.constData();
    const char* const end = next + utf8.size();
    while (next < end) {
        std::vector<WrittenTable> writes;
        const char* tail = nullptr;
        sqlite3_stmt* stmt = prepareCollecting(next, int(end - next), &tail, writes);
        next = tail ? tail : end;
        if (!stmt) // blanks or a comment
            continue;
        Statement statement(*this, stmt, std::move(writes));
        while (statement.step()) {
        }
    }
}

sqlite3_stmt* Connection::prepareCollecting(const char* sql, int bytes, const char** tail,
                                            std::vector<WrittenTable>& writes) {
    sqlite3_stmt* stmt = nullptr;
    m_collecting = m_owner ? &writes : nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, bytes, SQLITE_PREPARE_PERSISTENT, &stmt, tail);
    m_collecting = nullptr;
    if (rc != SQLITE_OK)
        raise(rc, engineMessage(m_db));
    return stmt;
}

void Connection::setOwner(Database* owner) {
    m_owner = owner;
    sqlite3_set_authorizer(m_db, owner ? &Connection::authorize : nullptr, this);
}

int Connection::authorize(void* self, int code, const char* a, const char* b, const char* schema,
                          const char*) {
    auto* connection = static_cast<Connection*>(self);
    if (!connection->m_collecting || !a)
        return SQLITE_OK;
    WriteKind kind;
    switch (code) {
    case SQLITE_INSERT:
        kind = WriteKind::Insert;
        break;
    case SQLITE_UPDATE:
        kind = WriteKind::Edit;
        break;
    case SQLITE_DELETE:
        kind = WriteKind::Delete;
        break;
    default:
        return SQLITE_OK;
    }
    // The connection's temporary tables, the engine's own and the layer's
    // table definitions are nobody's data.
    if ((schema && std::strcmp(schema, "temp") == 0) || std::strncmp(a, "sqlite_", 7) == 0 ||
        std::strncmp(a, kBookkeepingPrefix.data(), size_t(kBookkeepingPrefix.size())) == 0)
        return SQLITE_OK;
    const QString name = QString::fromUtf8(a);
    // An update is told once per column it sets.
    const QString column = kind == WriteKind::Edit && b ? QString::fromUtf8(b) : QString();
    std::vector<WrittenTable>& writes = *connection->m_collecting;
    for (WrittenTable& w : writes)
        if (w.kind == kind && w.name == name) {
            if (!column.isEmpty() && !w.columns.contains(column))
                w.columns.append(column);
            return SQLITE_OK;
        }
    writes.push_back({name, kind, column.isEmpty() ? QStringList() : QStringList{column}});
    return SQLITE_OK;
}

void Connection::checkWrites(const std::vector<WrittenTable>& writes) {
    if (!m_owner)
        return;
    for (const WrittenTable& w : writes)
        checkStatementWrite(*m_owner, w.name, w.kind, w.columns);
}

Statement& Connection::cached(const QString& sql) {
    // By the text as it is: a run asks for its statements many times per
    // record, and converting the text to look it up would cost each time.
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return *it->second;
    auto stmt = prepare(sql);
    auto& ref = *stmt;
    m_cache.emplace(sql, std::move(stmt));
    return ref;
}

std::unique_ptr<Statement> Connection::prepare(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    std::vector<WrittenTable> writes;
    sqlite3_stmt* stmt = prepareCollecting(utf8.constData(), int(utf8.size()), nullptr, writes);
    if (!stmt) // empty text
        throw TableError(TableError::Other, QStringLiteral("Leere SQL-Anweisung."));
    return std::make_unique<Statement>(*this, stmt, std::move(writes));
}

void Connection::clearCache() {
    m_cache.clear();
    ++m_generation;
}

qint64 Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes() const {
    return sqlite3_changes(m_db);
}

qint64 Connection::totalChanges() const {
    return sqlite3_total_changes64(m_db);
}

bool Connection::inTransaction() const {
    return !sqlite3_get_autocommit(m_db);
}

bool Connection::readOnly() const {
    return sqlite3_db_readonly(m_db, "main") == 1;
}

void Connection::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(m_db, ms);
}

void Connection::backupTo(const QString& target) {
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(target.toUtf8().constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(dest);
        throw TableError(
            TableError::Other,
            QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden.").arg(target));
    }
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", m_db, "main");
    if (!backup) {
        const QString msg = engineMessage(dest);
        sqlite3_close_v2(dest);
        throw TableError(TableError::Other,
                         QStringLiteral("Datensicherung fehlgeschlagen: %1").arg(msg));
    }
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    // A backup copy needs no -wal file beside it: switch it to the rollback journal.
    if (rc == SQLITE_DONE)
        sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close_v2(dest);
    if (rc != SQLITE_DONE)
        raise(rc);
}

void Connection::raise(int code, const QString& context) const {
    const QString detail = context.isEmpty() ? engineMessage(m_db) : context;
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw TableError(TableError::KeyViolation, QStringLiteral("Schlüsselverletzung."));
        throw TableError(TableError::InvalidValue,
                         QStringLiteral("Ungültiger Feldwert: %1").arg(detail));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw TableError(
            TableError::Busy,
            QStringLiteral("Die Datenbank ist durch einen anderen Benutzer gesperrt."));
    case SQLITE_FULL:
        throw TableError(TableError::DiskFull, QStringLiteral("Der Datenträger ist voll."));
    case SQLITE_READONLY:
        // Named by its file: the registry of the workstations lies in a
        // folder of its own, apart from the database a caller names.
        throw TableError(TableError::Other,
                         QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: sie oder "
                                        "ihr Verzeichnis ist schreibgeschützt.")
                             .arg(QDir::toNativeSeparators(m_file)));
    case SQLITE_CANTOPEN:
        // An open file whose journal cannot be made beside it.
        throw TableError(TableError::Other,
                         QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: ihr "
                                        "Verzeichnis fehlt oder ist schreibgeschützt.")
                             .arg(QDir::toNativeSeparators(m_file)));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        NoticeDamage(m_file);
        throw TableError(TableError::Damaged,
                         QStringLiteral("Die Datenbankdatei \"%1\" ist beschädigt.").arg(m_file));
    case SQLITE_IOERR:
        throw TableError(
            TableError::Other,
            QStringLiteral("Lese- oder Schreibfehler in der Datenbank: %1").arg(detail));
    default:
        throw TableError(TableError::Other, QStringLiteral("Datenbankfehler: %1").arg(detail));
    }
}

} // namespace table
