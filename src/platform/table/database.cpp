/*
 * Opens one engine file per directory and keeps each table's definition as JSON text in a meta
 * table beside the tables. resolve() turns a logical table name into a physical one, caching
 * parsed definitions and checking them against the file again only when other connections may have
 * written. Table objects attach themselves, and schema changes and statements close or invalidate
 * them. Transaction nests: the outermost begins and commits, inner ones use numbered savepoints,
 * and both move m_depth and a serial that the definition and epoch caches rely on. The aliases
 * namespace maps case-insensitive names to a directory and options, and opens the database on
 * first use.
 */
#include "platform/table/database.h"

#include "platform/table/backend.h"
#include "platform/table/damagenotice.h"
#include "platform/table/datetimecodec.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace table {

namespace {

// The directories of the databases this process holds open, resolved, one
// entry per open database; databases are also opened in worker threads.
QMutex g_openMutex;
// The constructor appends and the destructor removes one entry each, so a directory opened twice
// is listed twice until both close; every access holds g_openMutex.
QStringList g_openDirectories;

// The meta table has one row per persistent table: the physical name, unique regardless of case,
// and the definition as compact JSON.
const QString kMetaTable = QStringLiteral("_domvera_tables");

// Field types are stored as their integer value, so the order of FieldType's enumerators is part
// of the stored format.
QJsonObject toJson(const TableDef& def) {
    QJsonArray fields;
    for (const auto& f : def.fields)
        fields.append(QJsonObject{{"name", f.name}, {"type", int(f.type)}, {"size", f.size}});
    QJsonArray indexes;
    for (const auto& i : def.indexes)
        indexes.append(QJsonObject{{"name", i.name},
                                   {"fields", QJsonArray::fromStringList(i.fields)},
                                   {"caseInsensitive", i.caseInsensitive},
                                   {"unique", i.unique},
                                   {"descending", i.descending}});
    return {{"name", def.name}, {"fields", fields}, {"indexes", indexes}};
}

// Reverses toJson. A missing key yields an empty string, 0 or false rather than an error, so only
// definitionObject decides whether stored text is usable.
TableDef fromJson(const QJsonObject& o) {
    TableDef def;
    def.name = o.value("name").toString();
    for (const auto& v : o.value("fields").toArray()) {
        const auto f = v.toObject();
        def.fields.append({f.value("name").toString(), FieldType(f.value("type").toInt()),
                           f.value("size").toInt()});
    }
    for (const auto& v : o.value("indexes").toArray()) {
        const auto i = v.toObject();
        IndexDef idx;
        idx.name = i.value("name").toString();
        for (const auto& n : i.value("fields").toArray())
            idx.fields.append(n.toString());
        idx.caseInsensitive = i.value("caseInsensitive").toBool();
        idx.unique = i.value("unique").toBool();
        idx.descending = i.value("descending").toBool();
        def.indexes.append(idx);
    }
    return def;
}

// The stored text of a definition as its object; none when it is no longer one.
std::optional<QJsonObject> definitionObject(const QByteArray& text) {
    // A parse error and valid JSON that is not an object, such as an array or a bare value, both
    // count as no definition.
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Joins the physical table name and the logical index name with an underscore and quotes the
// result; table kunden with index nr gives the quoted form of kunden_nr.
QString indexName(const QString& physical, const QString& logical) {
    return quoted(physical + QLatin1Char('_') + logical);
}

// Whether the engine's index `stored` is one of the definition's.
bool definesIndex(const TableDef& def, const QString& physical, const QString& stored) {
    return std::any_of(def.indexes.cbegin(), def.indexes.cend(), [&](const IndexDef& idx) {
        // Both sides are compared in quoted form and without case, because sqlite_master lists
        // index names unquoted.
        return indexName(physical, idx.name).compare(quoted(stored), Qt::CaseInsensitive) == 0;
    });
}

// A definition as the meta table stores it.
QString definitionText(const TableDef& def) {
    // Compact form. resolve() compares this text with the stored one byte for byte, so the cached
    // text and the stored text must be exactly the same.
    return QString::fromUtf8(QJsonDocument(toJson(def)).toJson(QJsonDocument::Compact));
}

// The column list of CREATE TABLE: every field, the first the primary key.
QString columnsSql(const TableDef& def) {
    // A table without fields is refused before any SQL runs, because the first field becomes the
    // primary key.
    if (def.fields.isEmpty())
        throw TableError(TableError::InvalidValue,
                         QStringLiteral("Die Tabelle %1 hat keine Felder.").arg(def.name));
    QStringList cols;
    for (const auto& f : def.fields)
        cols.append(quoted(f.name) + QLatin1Char(' ') + sqlType(f.type));
    // For fields Nr (INTEGER) and Name (TEXT) this yields a column for each, followed by PRIMARY
    // KEY over the quoted Nr.
    cols.append(QStringLiteral("PRIMARY KEY(%1)").arg(quoted(def.fields.first().name)));
    return cols.join(QStringLiteral(", "));
}

// The largest integer in the first field (the key) of a table of the main
// file, 0 when it holds none. Not cached: no statement may keep the table
// referenced past its drop.
qint64 largestIntegerKey(Connection& connection, const QString& physical) {
    QString key;
    {
        const std::unique_ptr<Statement> s = connection.prepare(
            QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE cid = 0"));
        s->bind(1, physical);
        // A table the file does not know has no column with cid 0, so the result is 0.
        if (!s->step())
            return 0;
        key = s->text(0);
    }
    // typeof filters out a maximum that is not an integer: a largest key stored as text or real
    // makes CASE give NULL, and so does max over an empty table; both return 0.
    const std::unique_ptr<Statement> s =
        connection.prepare(QStringLiteral("SELECT CASE typeof(m) WHEN 'integer' THEN m END FROM "
                                          "(SELECT max(%1) AS m FROM %2)")
                               .arg(quoted(key), quoted(physical)));
    return s->step() && !s->isNull(0) ? s->int64(0) : 0;
}

[[noreturn]] void notFound(const QString& table) {
    throw TableError(TableError::NotFound,
                     QStringLiteral("Die Tabelle %1 wurde nicht gefunden.").arg(table));
}

} // namespace

// Every database is the single file of this fixed name inside its directory; opening and backupTo
// both build the path here.
QString Database::fileIn(const QString& directory) {
    return QDir(directory).filePath(QStringLiteral("domvera.sqlite"));
}

// Construction does the whole setup and may throw; callers and the aliases registry share the
// resulting pointer.
std::shared_ptr<Database> Database::open(const QString& directory, Options options) {
    return std::shared_ptr<Database>(new Database(directory, options));
}

Database::Database(const QString& directory, Options options) : m_directory(directory) {
    codec::keepLocalTimeZone();
    // The directory is made only when create is set.
    if (options.create)
        QDir().mkpath(directory);
    m_connection =
        std::make_unique<Connection>(fileIn(directory), options.busyTimeoutMs, options.create);
    // Taken after the connection has opened the file, because canonicalFilePath is empty for a
    // file that does not exist yet. It keys the session's locks and the list of open directories.
    m_lockKey = QFileInfo(fileIn(directory)).canonicalFilePath();
    if (!options.syncToDisk)
        m_connection->exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // Savepoints journal the pages they change: a data run that keeps one
    // per record would otherwise write each page into a scratch file again.
    // The connection's temporary tables (work tables of runs) live in memory
    // as well; they end with the connection either way.
    m_connection->exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    // Without a journal mode in the options, the file keeps whatever mode it already has.
    if (options.journalMode)
        m_connection->exec(*options.journalMode == JournalMode::Wal
                               ? QStringLiteral("PRAGMA journal_mode=WAL")
                               : QStringLiteral("PRAGMA journal_mode=DELETE"));
    // Made on every open if missing. COLLATE NOCASE keeps names unique regardless of case, which
    // matches the lower-cased keys of the caches.
    m_connection->exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(name TEXT PRIMARY KEY COLLATE NOCASE, "
                       "definition TEXT NOT NULL)")
            .arg(kMetaTable));
    installKeyMarks(true);
    m_connection->setOwner(this);
    // Registered last, so a constructor that throws leaves no entry behind; no destructor runs for
    // an object that was never fully constructed.
    const QMutexLocker locker(&g_openMutex);
    g_openDirectories.append(QFileInfo(m_lockKey).absolutePath());
}

Database::~Database() {
    // Iterates over a copy, so a close that detaches the table does not disturb the loop.
    for (Table* t : QList<Table*>(m_tables))
        t->close();
    const QMutexLocker locker(&g_openMutex);
    g_openDirectories.removeOne(QFileInfo(m_lockKey).absolutePath());
}

QStringList Database::openDirectories() {
    const QMutexLocker locker(&g_openMutex);
    // Returns a copy made under the lock, so callers can use it after the lock is released.
    return g_openDirectories;
}

QString Database::fileName() const {
    return m_connection->fileName();
}

JournalMode Database::journalMode() {
    StatementUse s(m_connection->cached(QStringLiteral("PRAGMA journal_mode")));
    s->step();
    // Any mode other than wal, such as delete or truncate, is reported as Rollback.
    return s->value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0
               ? JournalMode::Wal
               : JournalMode::Rollback;
}

// Returns the physical name of a logical table, or an empty string when the file has no such
// table, and refreshes the cached definition on the way. A temporary table wins over a file table
// of the same name and is never checked against the file.
QString Database::resolve(const QString& table) {
    const QString key = physicalName(table).toLower();
    if (auto it = m_tempDefs.constFind(key); it != m_tempDefs.cend())
        return physicalName(it->name);
    // Other connections may have created or changed the table: ask the file.
    if (auto it = m_defs.constFind(key); it != m_defs.cend()) {
        // Within a transaction nobody else changes what it read (its lock or
        // its snapshot holds), so a definition is asked of the file once per
        // transaction, not for every cursor a run opens; and not again as
        // long as no other connection wrote to the file at all.
        if (m_depth > 0) {
            const auto checked = m_defsChecked.constFind(key);
            // The earlier check counts only if it was stamped in this transaction with the current
            // epoch; the epoch moves when another connection has committed.
            if (checked != m_defsChecked.cend() && *checked == othersEpoch())
                return physicalName(it->name);
        }
        // Unchanged since it was last read: the parsed definition still
        // holds. The engine compares the stored text where it lies instead
        // of handing it over to be compared here.
        const QByteArray known = m_defTexts.value(key);
        StatementUse same(m_connection->cached(
            QStringLiteral("SELECT definition = ? FROM %1 WHERE name = ?").arg(kMetaTable)));
        same->bindText(1, known.constData(), known.size());
        // The name is looked up through the meta table's case-insensitive key.
        same->bind(2, physicalName(table));
        // A 0 result (changed text), a NULL result or no row (table dropped) all fall through to
        // the full read below.
        if (same->step() && same->int64(0) == 1) {
            noteDefChecked(key);
            return physicalName(it->name);
        }
    }
    StatementUse s(m_connection->cached(
        QStringLiteral("SELECT definition FROM %1 WHERE name = ?").arg(kMetaTable)));
    s->bind(1, physicalName(table));
    // No row means the table is gone from the file: every cache for it is dropped, and the empty
    // result tells the caller it does not exist.
    if (!s->step()) {
        m_defs.remove(key);
        m_defTexts.remove(key);
        m_defsChecked.remove(key);
        forgetShape(key);
        return {};
    }
    const QByteArray json = s->value(0).toString().toUtf8();
    // Text equal to the cached text keeps the parsed definition; only the check is noted.
    if (auto it = m_defs.constFind(key); it != m_defs.cend() && m_defTexts.value(key) == json) {
        noteDefChecked(key);
        return physicalName(it->name);
    }
    // The engine reads the text of a page whatever bytes it holds: a
    // definition that is no longer one tells of a damaged page.
    const std::optional<QJsonObject> stored = definitionObject(json);
    if (!stored) {
        // The notice comes before the throw, so the file is marked for a thorough check even if a
        // caller catches the error.
        NoticeDamage(fileName());
        throw TableError(
            TableError::Damaged,
            QStringLiteral("Die Datenbankdatei \"%1\" ist beschädigt.").arg(fileName()));
    }
    // A new or changed text replaces the parsed definition, and the row-id and field-name caches
    // built from the old one are dropped.
    TableDef def = fromJson(*stored);
    m_defs.insert(key, def);
    m_defTexts.insert(key, json);
    noteDefChecked(key);
    forgetShape(key); // the table may have been made anew
    return physicalName(def.name);
}

// Returns false at the first stored definition that does not parse as a JSON object. A file
// without the meta table counts as readable, since it has no definitions to check.
bool Database::definitionsReadable(Connection& connection) {
    {
        StatementUse meta(
            connection.cached(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'")
                                  .arg(kMetaTable)));
        if (!meta->step() || meta->int64(0) == 0)
            return true;
    }
    StatementUse s(connection.cached(QStringLiteral("SELECT definition FROM %1").arg(kMetaTable)));
    while (s->step())
        if (!definitionObject(s->value(0).toString().toUtf8()))
            return false;
    return true;
}

bool Database::exists(const QString& table) {
    return !resolve(table).isEmpty();
}

QStringList Database::tableNames() {
    QStringList names;
    StatementUse s(
        m_connection->cached(QStringLiteral("SELECT name FROM %1 ORDER BY name").arg(kMetaTable)));
    while (s->step())
        names.append(s->value(0).toString());
    return names;
}

bool Database::keyIsRowId(const TableDef& def) {
    // Only a key field whose SQL type is INTEGER can be the row id. The answer is cached per
    // lower-cased physical name until forgetShape.
    if (def.fields.isEmpty() || sqlType(def.fields.first().type) != QLatin1String("INTEGER"))
        return false;
    const QString physical = physicalName(def.name);
    const QString key = physical.toLower();
    if (auto it = m_rowIdKeys.constFind(key); it != m_rowIdKeys.cend())
        return *it;
    // An INTEGER primary key is the row id itself, unless the file says otherwise.
    StatementUse s(m_connection->cached(
        QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0 AND "
                       "(pk > 1 OR name <> ? COLLATE NOCASE OR upper(type) <> 'INTEGER')")));
    s->bind(1, physical);
    s->bind(2, def.fields.first().name);
    const bool rowId = s->step() && s->int64(0) == 0;
    m_rowIdKeys.insert(key, rowId);
    return rowId;
}

// ORing 0x20 into each code makes ASCII letters of either case hash alike: 'A' (0x41) becomes
// 0x61, the code of 'a'. Other characters that differ only in that bit, such as '@' and '`', also
// collide. The last step folds the upper bits into the lower ones that the probe mask keeps.
quint32 foldedNameHash(QStringView name) {
    quint32 h = 2166136261u;
    for (const QChar c : name)
        h = (h ^ (c.unicode() | 0x20u)) * 16777619u;
    return h ^ (h >> 16);
}

// Built once per table until forgetShape: a lower-cased map and an exact map from name to field
// index, an open-addressing table keyed by foldedNameHash, and whether every name is ASCII.
const Database::FieldNames& Database::fieldNames(const TableDef& def) {
    const QString key = physicalName(def.name).toLower();
    if (auto it = m_fieldNames.constFind(key); it != m_fieldNames.cend())
        return *it;
    FieldNames names;
    // The size is a power of two, at least 16 and at least twice the field count, so the table is
    // at most half full and a mask replaces modulo. For 20 fields: 16 < 40 gives 32, 32 < 40 gives
    // 64, and 64 stays.
    size_t size = 16;
    while (size < 2 * size_t(def.fields.size()))
        size *= 2;
    auto probe = std::make_shared<std::vector<int>>(size, -1);
    for (int i = 0; i < def.fields.size(); ++i) {
        const QString& name = def.fields[i].name;
        names.lower.insert(name.toLower(), i);
        names.exact.insert(name, i);
        // Linear probing: a taken slot moves on by one and wraps through the mask. -1 marks a free
        // slot, and one always exists because the table is at most half full.
        size_t at = foldedNameHash(name) & (size - 1);
        while ((*probe)[at] >= 0)
            at = (at + 1) & (size - 1);
        (*probe)[at] = i;
        for (const QChar c : name)
            names.ascii = names.ascii && c.unicode() < 0x80;
    }
    names.probe = std::move(probe);
    // insert returns an iterator to the stored copy, so the reference points into m_fieldNames.
    return *m_fieldNames.insert(key, names);
}

void Database::forgetShape(const QString& key) {
    m_rowIdKeys.remove(key);
    m_fieldNames.remove(key);
}

// resolve refreshes m_defs first, so the copy returned matches the file's current text; a
// temporary definition takes precedence.
TableDef Database::tableDef(const QString& table) {
    if (resolve(table).isEmpty())
        notFound(table);
    const QString key = physicalName(table).toLower();
    return m_tempDefs.contains(key) ? m_tempDefs.value(key) : m_defs.value(key);
}

// The shape caches are dropped first. A file table's definition is written with INSERT OR REPLACE,
// which replaces any row of the same name regardless of case. The definition, text and check
// caches are then set to what was written, so resolve finds the text unchanged.
void Database::storeDef(const TableDef& def, bool temporary) {
    const QString key = physicalName(def.name).toLower();
    forgetShape(key);
    if (temporary) {
        m_tempDefs.insert(key, def);
        return;
    }
    StatementUse s(m_connection->cached(
        QStringLiteral("INSERT OR REPLACE INTO %1 VALUES(?, ?)").arg(kMetaTable)));
    const QString json = definitionText(def);
    s->bindAll({physicalName(def.name), json});
    s->step();
    m_defs.insert(key, def);
    m_defTexts.insert(key, json.toUtf8());
    noteDefChecked(key);
}

// Outside a transaction nothing is recorded, so resolve asks the file every time.
void Database::noteDefChecked(const QString& key) {
    if (m_depth > 0)
        m_defsChecked.insert(key, othersEpoch());
}

// data_version is read at most once per transaction serial. The epoch only grows: a changed
// version, or one that could not be read (-1), starts a new epoch, so every check stamped with the
// old epoch is redone.
quint64 Database::othersEpoch() {
    if (m_epochSerial != m_transactionSerial) {
        // The engine counts the commits of other connections: what this one
        // found in the file before still holds while the count stands. Read
        // in the transaction, it speaks for the transaction's snapshot.
        StatementUse s(m_connection->cached(QStringLiteral("PRAGMA data_version")));
        const qint64 version = s->step() ? s->int64(0) : -1;
        if (version < 0 || version != m_dataVersion)
            ++m_othersEpoch;
        m_dataVersion = version;
        m_epochSerial = m_transactionSerial;
    }
    return m_othersEpoch;
}

void Database::createIndexes(const QString& physical, const QList<IndexDef>& indexes,
                             bool temporary) {
    createIndexesIn(temporary ? QStringLiteral("temp") : QString(), physical, indexes);
}

// Each index needs one to four fields. A bad index throws after earlier indexes of the list were
// already made; createTable, rebuildIndexes and addIndexes call this inside a transaction, so the
// throw rolls those back.
void Database::createIndexesIn(const QString& schema, const QString& physical,
                               const QList<IndexDef>& indexes) {
    TableDef def;
    def.name = physical;
    for (const auto& idx : indexes) {
        if (idx.fields.isEmpty() || idx.fields.size() > 4)
            throw TableError(
                TableError::InvalidValue,
                QStringLiteral("Der Index %1 muss ein bis vier Felder haben.").arg(idx.name));
        QStringList cols;
        // A case-insensitive index puts the DE collation on every column, and a descending index
        // makes every column descending.
        for (const auto& f : idx.fields)
            cols.append(quoted(f) +
                        (idx.caseInsensitive ? QStringLiteral(" COLLATE DE") : QString()) +
                        (idx.descending ? QStringLiteral(" DESC") : QString()));
        // For a unique index nr on kunden over Nr, descending, in temp: CREATE UNIQUE INDEX
        // temp.(quoted kunden_nr) ON (quoted kunden)((quoted Nr) DESC).
        m_connection->exec(QStringLiteral("CREATE %1INDEX %2%3 ON %4(%5)")
                               .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                                    schema.isEmpty() ? QString() : schema + QLatin1Char('.'),
                                    indexName(physical, idx.name), quoted(physical),
                                    cols.join(QStringLiteral(", "))));
    }
}

void Database::createTable(const TableDef& def) {
    // exists goes through resolve, so a temporary table of the same name also blocks the new one.
    if (exists(def.name))
        throw TableError(TableError::Other,
                         QStringLiteral("Die Tabelle %1 existiert bereits.").arg(def.name));
    const QString physical = physicalName(def.name);
    // Table, indexes, key marks and definition are made in one transaction, so a failure at any
    // step leaves no half-made table.
    Transaction tx(*this);
    m_connection->exec(
        QStringLiteral("CREATE TABLE %1(%2)").arg(quoted(physical), columnsSql(def)));
    createIndexes(physical, def.indexes, false);
    installKeyMarksIn(QString(), physical, def.fields.first().name);
    storeDef(def, false);
    tx.commit();
}

// Looks only in the meta table of the named attached schema, without going through this database's
// caches.
bool Database::existsIn(const QString& schema, const QString& table) {
    StatementUse s(m_connection->cached(
        QStringLiteral("SELECT 1 FROM %1.%2 WHERE name = ?").arg(quoted(schema), kMetaTable)));
    s->bind(1, physicalName(table));
    return s->step();
}

// Unlike createTable, it writes the definition row directly and leaves this database's caches
// alone, because they describe only the main file.
void Database::createTableIn(const QString& schema, const TableDef& def) {
    if (existsIn(schema, def.name))
        throw TableError(TableError::Other,
                         QStringLiteral("Die Tabelle %1 existiert bereits.").arg(def.name));
    const QString physical = physicalName(def.name);
    Transaction tx(*this);
    m_connection->exec(QStringLiteral("CREATE TABLE %1.%2(%3)")
                           .arg(quoted(schema), quoted(physical), columnsSql(def)));
    createIndexesIn(quoted(schema), physical, def.indexes);
    installKeyMarksIn(schema, physical, def.fields.first().name);
    StatementUse s(m_connection->cached(
        QStringLiteral("INSERT INTO %1.%2 VALUES(?, ?)").arg(quoted(schema), kMetaTable)));
    s->bindAll({physical, definitionText(def)});
    s->step();
    tx.commit();
}

// A temporary table exists only on this connection: it gets no meta row and no key marks, and its
// definition is kept only in m_tempDefs. No transaction is opened.
void Database::createTemporaryTable(const TableDef& def) {
    const QString physical = physicalName(def.name);
    if (m_tempDefs.contains(physical.toLower()))
        throw TableError(TableError::Other,
                         QStringLiteral("Die Tabelle %1 existiert bereits.").arg(def.name));
    m_connection->exec(
        QStringLiteral("CREATE TEMP TABLE %1(%2)").arg(quoted(physical), columnsSql(def)));
    createIndexes(physical, def.indexes, true);
    storeDef(def, true);
}

bool Database::isTemporaryTable(const QString& table) const {
    return m_tempDefs.contains(physicalName(table).toLower());
}

void Database::dropTable(const QString& table) {
    const QString physical = resolve(table);
    if (physical.isEmpty())
        notFound(table);
    // Tables open on it are closed before it goes away.
    for (Table* t : QList<Table*>(m_tables))
        if (samePhysicalTable(t->tableName(), physical))
            t->close();
    const QString key = physical.toLower();
    forgetShape(key);
    // remove returns how many entries it took out, so a temporary table is dropped outside any
    // transaction and the file caches stay untouched.
    if (m_tempDefs.remove(key)) {
        m_connection->exec(QStringLiteral("DROP TABLE temp.%1").arg(quoted(physical)));
        return;
    }
    m_connection->clearCache(); // statements on the dropped table would keep it referenced
    Transaction tx(*this);
    // Dropping deletes no row through a trigger: the keys the rows held stay
    // given for the table made anew under the name.
    raiseKeyMark(physical, largestIntegerKey(*m_connection, physical));
    m_connection->exec(QStringLiteral("DROP TABLE %1").arg(quoted(physical)));
    StatementUse s(
        m_connection->cached(QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(kMetaTable)));
    s->bind(1, physical);
    s->step();
    m_defs.remove(key);
    m_defTexts.remove(key);
    m_defsChecked.remove(key);
    tx.commit();
}

void Database::emptyTable(const QString& table) {
    const QString physical = resolve(table);
    if (physical.isEmpty())
        notFound(table);
    // Deletes every row but keeps the table and its definition. Every cursor of the database is
    // invalidated, not only those on this table.
    m_connection->exec(QStringLiteral("DELETE FROM %1").arg(quoted(physical)));
    invalidateCursors();
}

void Database::packTable(const QString& table) {
    const QString physical = resolve(table);
    if (physical.isEmpty())
        notFound(table);
    // Packing renumbers records: nobody else may have the table open meanwhile.
    if (m_session)
        m_session->registerOpen(m_lockKey, physical, true);
    try {
        m_connection->exec(QStringLiteral("REINDEX %1").arg(quoted(physical)));
        // VACUUM cannot run inside a transaction, so inside one only the REINDEX happens. The
        // statement cache is cleared before the VACUUM.
        if (m_depth == 0) {
            m_connection->clearCache();
            m_connection->exec(QStringLiteral("VACUUM"));
        }
    } catch (...) {
        if (m_session)
            m_session->unregisterOpen(m_lockKey, physical, true);
        throw;
    }
    if (m_session)
        m_session->unregisterOpen(m_lockKey, physical, true);
    // true tells cursors that row ids may have changed, which VACUUM can do.
    invalidateCursors(true);
}

void Database::rebuildIndexes(const QString& table, const QList<IndexDef>& indexes) {
    TableDef def = tableDef(table);
    const QString physical = physicalName(def.name);
    const bool temporary = m_tempDefs.contains(physical.toLower());
    // Cached statements are cleared before any index is dropped.
    m_connection->clearCache();
    Transaction tx(*this);
    // Drop every secondary index the engine holds for the table, also ones the
    // definition lost track of.
    QStringList existing;
    QStringList ownSql; // indexes made outside any definition, by their own text
    {
        StatementUse s(
            m_connection->cached(QStringLiteral("SELECT name, sql FROM %1 WHERE type = 'index' AND "
                                                "tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL")
                                     .arg(temporary ? QStringLiteral("sqlite_temp_master")
                                                    : QStringLiteral("sqlite_master"))));
        s->bind(1, physical);
        while (s->step()) {
            const QString name = s->value(0).toString();
            existing.append(name);
            // An index counts as made by its own text only if neither the old definition nor the
            // new list names it. Indexes whose sql is NULL, which the engine makes for UNIQUE or
            // primary-key constraints, are excluded by the query.
            if (!definesIndex(def, physical, name) &&
                std::none_of(indexes.cbegin(), indexes.cend(), [&](const IndexDef& idx) {
                    return indexName(physical, idx.name)
                               .compare(quoted(name), Qt::CaseInsensitive) == 0;
                }))
                ownSql.append(s->value(1).toString());
        }
    }
    // Every listed index is dropped, also those the new list names again, so each is rebuilt from
    // the new definition.
    for (const auto& name : existing)
        m_connection->exec(QStringLiteral("DROP INDEX %1%2")
                               .arg(temporary ? QStringLiteral("temp.") : QString(), quoted(name)));
    createIndexes(physical, indexes, temporary);
    // An index a rule added by its own text (a unique number per stock list)
    // is built anew as it was; one the rows no longer fit, or over a field
    // the table lost, stays away instead of failing the whole rebuild.
    for (const auto& sql : ownSql) {
        // Each is tried in its own savepoint, so a failing one rolls back alone. Busy is rethrown
        // because it says nothing about the index and has to abort the whole rebuild.
        Transaction one(*this);
        try {
            m_connection->exec(sql);
            one.commit();
        } catch (const TableError& e) {
            if (e.kind() == TableError::Busy)
                throw;
        }
    }
    def.indexes = indexes;
    storeDef(def, temporary);
    tx.commit();
    invalidateCursors();
}

// Adds only indexes whose names, compared without case, are neither in the definition nor earlier
// in the same list, and returns how many. With nr already defined, a list of NR and name adds 1.
int Database::addIndexes(const QString& table, const QList<IndexDef>& indexes) {
    TableDef def = tableDef(table);
    const QString physical = physicalName(def.name);
    const bool temporary = m_tempDefs.contains(physical.toLower());
    QList<IndexDef> added;
    for (const IndexDef& idx : indexes) {
        const auto named = [&idx](const IndexDef& other) {
            return other.name.compare(idx.name, Qt::CaseInsensitive) == 0;
        };
        if (std::none_of(def.indexes.cbegin(), def.indexes.cend(), named) &&
            std::none_of(added.cbegin(), added.cend(), named))
            added.append(idx);
    }
    if (added.isEmpty())
        return 0;
    Transaction tx(*this);
    createIndexes(physical, added, temporary);
    def.indexes += added;
    storeDef(def, temporary);
    tx.commit();
    return int(added.size());
}

// Lists the columns the file actually has, in their order. A column the definition also names
// takes the definition's type and size; one it does not name gets String and 0.
QList<ColumnInfo> Database::columns(const QString& table) {
    const TableDef def = tableDef(table);
    QList<ColumnInfo> result;
    StatementUse s(
        m_connection->cached(QStringLiteral("SELECT name, type FROM pragma_table_info(?)")));
    s->bind(1, physicalName(def.name));
    while (s->step()) {
        ColumnInfo c{s->value(0).toString(), s->value(1).toString(), FieldType::String, 0};
        for (const auto& f : def.fields)
            if (f.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                c.type = f.type;
                c.size = f.size;
            }
        result.append(c);
    }
    return result;
}

void Database::copyTable(const QString& table, Database& target, const QString& targetName) {
    TableDef def = tableDef(table);
    const QString physical = physicalName(def.name);
    if (!targetName.isEmpty())
        def.name = targetName;
    // An existing target table is dropped first, outside the transaction. It is then made anew and
    // filled inside the target's transaction.
    if (target.exists(def.name))
        target.dropTable(def.name);
    Transaction tx(target);
    target.createTable(def);
    QStringList marks;
    for (int i = 0; i < def.fields.size(); ++i)
        marks.append(QStringLiteral("?"));
    auto insert = target.connection().prepare(
        QStringLiteral("INSERT INTO %1 VALUES(%2)")
            .arg(quoted(physicalName(def.name)), marks.join(QLatin1Char(','))));
    // Rows are read ordered by the first column and bound by position, so the source's columns
    // must follow the definition's fields in order.
    auto read =
        m_connection->prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(quoted(physical)));
    while (read->step()) {
        for (int c = 0; c < def.fields.size(); ++c)
            insert->bind(c + 1, read->value(c));
        insert->step();
        insert->reset();
    }
    // The target's key mark is raised to the source table's mark.
    target.raiseKeyMark(def.name, keyMark(table));
    tx.commit();
}

// Prepares the statement afresh, steps it to the end ignoring any rows, and returns changes(), the
// rows changed by the last completed INSERT, UPDATE or DELETE. Every cursor is invalidated,
// whatever the statement did.
int Database::execSql(const QString& sql, const QVariantList& params) {
    auto s = m_connection->prepare(sql);
    s->bindAll(params);
    while (s->step()) {
    }
    const int changed = m_connection->changes();
    invalidateCursors();
    return changed;
}

void Database::requireWritable(const QString& physical) {
    // Databases without a session and bookkeeping tables need no check. Inside a transaction the
    // check is made against the transaction serial.
    if (!m_session || isBookkeepingTable(physical))
        return;
    if (m_depth == 0) {
        m_session->checkWritable(m_lockKey, physical);
        return;
    }
    m_session->checkWritableIn(m_lockKey, physical, m_transactionSerial);
}

// Unlike execSql, the statement is cached by its text, and invalidation is narrower: only cursors
// on the named table, and only when totalChanges moved.
int Database::execSqlOn(const QString& table, const QString& sql, const QVariantList& params) {
    const QString physical = physicalName(table);
    // A statement's write honours another workstation's table lock as a
    // cursor's does.
    requireWritable(physical);
    int changed = 0;
    const qint64 changesBefore = m_connection->totalChanges();
    {
        StatementUse s(m_connection->cached(sql));
        s->bindAll(params);
        while (s->step()) {
        }
        changed = m_connection->changes();
    }
    // A statement that changed no row leaves every cursor's record as it
    // was: the clean-ups run before each new record mostly find nothing.
    if (isBookkeepingTable(physical) || m_connection->totalChanges() == changesBefore)
        return changed;
    for (Table* t : QList<Table*>(m_tables))
        if (samePhysicalTable(t->tableName(), physical))
            t->invalidate(false);
    return changed;
}

QVariant Database::selectValue(const QString& sql, const QVariantList& params) {
    StatementUse s(m_connection->cached(sql));
    s->bindAll(params);
    // Returns the first column of the first row, or an invalid QVariant when there is no row;
    // later rows are never read.
    return s->step() ? s->value(0) : QVariant();
}

void Database::backupTo(const QString& directory) {
    QDir().mkpath(directory);
    const QString target = fileIn(directory);
    // Leftover files at the target, including WAL, shared-memory and rollback-journal files, are
    // removed first, so the copy does not sit next to a stale journal.
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(target + suffix);
    m_connection->backupTo(target);
}

void Database::checkpoint() {
    // TRUNCATE writes the WAL back into the file and empties the WAL file; in rollback mode there
    // is nothing to do.
    if (journalMode() == JournalMode::Wal)
        m_connection->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void Database::closeTables() {
    for (Table* t : QList<Table*>(m_tables))
        t->close();
    checkpoint();
}

void Database::attach(Table* table) {
    // Adding a table that is already attached does nothing.
    if (!m_tables.contains(table))
        m_tables.append(table);
}

void Database::detach(Table* table) {
    m_tables.removeAll(table);
}

void Database::noteTableWritten(const QString& physical) {
    noteTableWritten(tableWriteCounter(physical));
}

// Counters are keyed by the lower-cased physical name; a table never written reads 0.
quint64 Database::tableWrites(const QString& physical) const {
    const auto it = m_tableWrites.find(physical.toLower());
    return it == m_tableWrites.end() ? 0 : it->second;
}

quint64& Database::tableWriteCounter(const QString& physical) {
    // operator[] creates a zero counter on first use.
    return m_tableWrites[physical.toLower()];
}

void Database::invalidateCursors(bool rowIdsChanged) {
    for (Table* t : QList<Table*>(m_tables))
        t->invalidate(rowIdsChanged);
}

namespace {

// Data runs open a transaction per unit and a savepoint per record: these
// statements are prepared once per connection instead of parsed every time.
void runCached(Connection& connection, const QString& sql) {
    StatementUse s(connection.cached(sql));
    s->step();
}

// A savepoint statement of a nesting level: a data run opens one per record,
// so the texts of the common levels are made once.
QString savepointSql(bool release, int level) {
    // Levels 0 to 7 come from the table built once; deeper or negative levels are formatted on
    // each call. Release at level 3 gives RELEASE sp3.
    constexpr int kKept = 8;
    static const auto kept = [] {
        std::array<std::array<QString, kKept>, 2> texts;
        for (int i = 0; i < kKept; ++i) {
            texts[0][size_t(i)] = QStringLiteral("SAVEPOINT sp%1").arg(i);
            texts[1][size_t(i)] = QStringLiteral("RELEASE sp%1").arg(i);
        }
        return texts;
    }();
    if (level >= 0 && level < kKept)
        return kept[release ? 1 : 0][size_t(level)];
    return (release ? QStringLiteral("RELEASE sp%1") : QStringLiteral("SAVEPOINT sp%1")).arg(level);
}

} // namespace

// m_level is the depth before this transaction. Level 0 begins a real transaction, deferred or
// immediate; deeper levels open savepoint sp<level>. Only an outermost transaction bumps
// m_transactionSerial, which the per-transaction caches compare against.
Transaction::Transaction(Database& db, TransactionLock lock) : m_db(db), m_level(db.m_depth) {
    if (m_level > 0)
        runCached(*db.m_connection, savepointSql(false, m_level));
    else if (lock == TransactionLock::Deferred)
        runCached(*db.m_connection, QStringLiteral("BEGIN DEFERRED"));
    else
        runCached(*db.m_connection, QStringLiteral("BEGIN IMMEDIATE"));
    ++db.m_depth;
    if (m_level == 0)
        ++db.m_transactionSerial;
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // An unfinished transaction rolls back here; at the outermost level the noted edits are locked
    // before the rollback.
    if (m_level == 0)
        m_db.lockEditsPastTransaction();
    --m_db.m_depth;
    // Definitions written in what is rolled back are gone again: asked anew;
    // so may be the mark table made in it.
    m_db.m_defsChecked.clear();
    // Marks set up in this transaction are treated as not ready, so they are set up again.
    if (m_db.m_keyMarksUncommitted) {
        m_db.m_keyMarksReady = false;
        m_db.m_keyMarksUncommitted = false;
    }
    // Pending marks are dropped only at the outermost level; a savepoint rollback keeps them for
    // the enclosing transaction.
    if (m_level == 0)
        m_db.m_pendingMarks.clear();
    try {
        if (m_level == 0)
            m_db.m_connection->exec(QStringLiteral("ROLLBACK"));
        else
            m_db.m_connection->exec(QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(m_level));
    } catch (const std::exception&) {
        // The engine already rolled back (e.g. after a full disk); nothing is left open.
    }
    // Either way the cursors must not show rows that are gone.
    try {
        m_db.invalidateCursors();
    } catch (const std::exception&) {
        // A cursor that cannot read its record now reads it again when next used.
    }
}

void Transaction::commit() {
    if (m_done)
        return;
    if (m_level == 0) {
        // Entered before the commit: another workstation never sees what was
        // written before it sees the record locked.
        m_db.lockEditsPastTransaction();
        // Marks are flushed before COMMIT so they become part of the same commit. If COMMIT
        // throws, m_done stays false and the destructor rolls back.
        m_db.flushKeyMarks();
        runCached(*m_db.m_connection, QStringLiteral("COMMIT"));
        m_db.m_keyMarksUncommitted = false;
    } else
        runCached(*m_db.m_connection, savepointSql(true, m_level));
    m_done = true;
    --m_db.m_depth;
}

quint64 Database::writeLockSerial() const {
    // Non-zero only while this connection holds the write lock on main inside a transaction; a
    // deferred transaction that has only read gives 0.
    return m_depth > 0 && sqlite3_txn_state(m_connection->handle(), "main") == SQLITE_TXN_WRITE
               ? m_transactionSerial
               : 0;
}

bool Database::fileWritable() const {
    return sqlite3_db_readonly(m_connection->handle(), "main") == 0;
}

void Database::noteEditUnderTransaction(Table* table) {
    m_editsUnderTransaction.push_back(table);
}

void Database::forgetEditUnderTransaction(Table* table) {
    std::erase(m_editsUnderTransaction, table);
}

// The list is swapped out first, so it is empty even if a table adds to it during the loop, and
// each noted table is locked once.
void Database::lockEditsPastTransaction() noexcept {
    std::vector<Table*> edits;
    edits.swap(m_editsUnderTransaction);
    for (Table* table : edits)
        table->lockPastTransaction();
}

namespace aliases {
namespace {
// One alias: where its file lives, how to open it, and the database once opened.
struct Entry {
    QString directory;
    Database::Options options;
    std::shared_ptr<Database> db;
};
QHash<QString, Entry>& registry() {
    static QHash<QString, Entry> r;
    return r;
}
// Aliases are looked up lower-cased; an undefined alias throws NotFound.
Entry& entry(const QString& alias) {
    auto it = registry().find(alias.toLower());
    if (it == registry().end())
        throw TableError(TableError::NotFound,
                         QStringLiteral("Der Datenbank-Alias %1 ist nicht definiert.").arg(alias));
    return *it;
}
} // namespace

// Redefining an alias closes the open database's tables and replaces the entry; the old database
// object lives on for as long as others hold it.
void define(const QString& alias, const QString& directory, Database::Options options) {
    auto it = registry().find(alias.toLower());
    if (it != registry().end() && it->db)
        it->db->closeTables();
    registry().insert(alias.toLower(), Entry{directory, options, nullptr});
}

// Opens lazily with the stored options on first use; later calls share the same database.
std::shared_ptr<Database> database(const QString& alias) {
    Entry& e = entry(alias);
    if (!e.db)
        e.db = Database::open(e.directory, e.options);
    return e.db;
}

QString directory(const QString& alias) {
    return entry(alias).directory;
}

bool defined(const QString& alias) {
    return registry().contains(alias.toLower());
}

// Never opens: returns null when the alias is undefined or not yet opened.
std::shared_ptr<Database> openedDatabase(const QString& alias) {
    const auto it = registry().constFind(alias.toLower());
    return it == registry().cend() ? nullptr : it->db;
}

// Closes the tables and drops the registry's pointer; the entry stays defined and other holders
// keep the database.
void close(const QString& alias) {
    Entry& e = entry(alias);
    if (e.db) {
        e.db->closeTables();
        e.db.reset();
    }
}

// Closes first when defined, then removes the entry; an unknown alias is ignored.
void remove(const QString& alias) {
    if (registry().contains(alias.toLower()))
        close(alias);
    registry().remove(alias.toLower());
}

} // namespace aliases

} // namespace table
