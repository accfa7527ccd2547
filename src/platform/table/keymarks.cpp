// The keys a table hands out: past every key it ever held or handed out.
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace table {

namespace {

// Internal like the table definitions: the layer's table lists, the check of
// a file's tables and the write guard pass over the names beginning so.
const QString kMarkTable = QStringLiteral("_domvera_keymarks");
const QString kDeleteTrigger = QStringLiteral("_domvera_keydel_");
const QString kKeyChangeTrigger = QStringLiteral("_domvera_keyupd_");

QString inSchema(const QString& schema) {
    return schema.isEmpty() ? QString() : quoted(schema) + QLatin1Char('.');
}

QString textLiteral(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString markTableSql(const QString& schema) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1%2(name TEXT PRIMARY KEY COLLATE NOCASE, "
                          "mark INTEGER) WITHOUT ROWID")
        .arg(inSchema(schema), kMarkTable);
}

// Raises a table's mark to a value above it; a mark never falls. A trigger's
// body names the mark table of its own file, without a schema.
QString raiseSql(const QString& schema, const QString& name, const QString& value) {
    return QStringLiteral("INSERT INTO %1%2(name, mark) VALUES(%3, %4) ON CONFLICT(name) DO "
                          "UPDATE SET mark = excluded.mark WHERE excluded.mark > mark")
        .arg(inSchema(schema), kMarkTable, name, value);
}

bool hasIntegerKey(const TableDef& def) {
    return !def.fields.isEmpty() && (def.fields.first().type == FieldType::Integer ||
                                     def.fields.first().type == FieldType::AutoInc);
}

void requireIntegerKey(const TableDef& def) {
    if (!hasIntegerKey(def))
        throw TableError(
            TableError::InvalidValue,
            QStringLiteral("Die Tabelle %1 hat keinen ganzzahligen Schlüssel.").arg(def.name));
}

} // namespace

void Database::installKeyMarksIn(const QString& schema, const QString& physical,
                                 const QString& key) {
    m_connection->exec(markTableSql(schema));
    const QString raise =
        raiseSql(QString(), textLiteral(physical), QStringLiteral("OLD.") + quoted(key));
    m_connection->exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1%2 AFTER DELETE ON %3 "
                                      "WHEN typeof(OLD.%4) = 'integer' BEGIN %5; END")
                           .arg(inSchema(schema), quoted(kDeleteTrigger + physical),
                                quoted(physical), quoted(key), raise));
    m_connection->exec(
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1%2 AFTER UPDATE OF %4 ON %3 "
                       "WHEN typeof(OLD.%4) = 'integer' AND OLD.%4 IS NOT NEW.%4 BEGIN %5; END")
            .arg(inSchema(schema), quoted(kKeyChangeTrigger + physical), quoted(physical),
                 quoted(key), raise));
}

bool Database::hasKeyMarks() {
    // Made once for the file: a run that asks for marks unit by unit need
    // not ask the schema each time.
    if (m_keyMarksReady)
        return true;
    StatementUse s(m_connection->cached(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1'")
            .arg(kMarkTable)));
    return s->step();
}

void Database::installKeyMarks(bool whenOpening) {
    if (m_keyMarksReady)
        return;
    // A file made before keys had marks gets them now: its tables count on
    // from the keys they hold, which stay as they are.
    QSet<QString> triggered;
    {
        StatementUse s(m_connection->cached(
            QStringLiteral("SELECT lower(tbl_name) FROM sqlite_master WHERE type = 'trigger' AND "
                           "substr(name, 1, %1) = '%2'")
                .arg(kDeleteTrigger.size())
                .arg(kDeleteTrigger)));
        while (s->step())
            triggered.insert(s->text(0));
    }
    QStringList missing;
    for (const QString& name : tableNames())
        if (!triggered.contains(name.toLower()))
            missing.append(name);
    if (missing.isEmpty() && hasKeyMarks()) {
        m_keyMarksReady = true;
        return;
    }
    // Nobody deletes rows of a write-protected file through this connection.
    if (whenOpening && m_connection->readOnly())
        return;
    try {
        Transaction tx(*this);
        m_connection->exec(markTableSql(QString()));
        for (const QString& physical : missing) {
            StatementUse s(m_connection->cached(
                QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE cid = 0")));
            s->bind(1, physical);
            if (s->step()) // a definition without its table has nothing to mark
                installKeyMarksIn(QString(), physical, s->text(0));
        }
        tx.commit();
        // Made inside a caller's transaction: gone again if that rolls back.
        if (m_depth > 0)
            m_keyMarksUncommitted = true;
    } catch (const TableError& e) {
        // Opening never fails for the marks of a busy file: the next key
        // handed out adds them, and raises what stands in the way.
        if (!whenOpening || e.kind() == TableError::Damaged)
            throw;
        return;
    }
    m_keyMarksReady = true;
}

void Database::raiseKeyMarkIn(const QString& schema, const QString& physical, qint64 mark) {
    // A run takes a key for every record: the statement's text is made once.
    static const QString inMain = raiseSql(QString(), QStringLiteral("?"), QStringLiteral("?"));
    StatementUse s(m_connection->cached(
        schema.isEmpty() ? inMain : raiseSql(schema, QStringLiteral("?"), QStringLiteral("?"))));
    s->bind(1, physical);
    s->bindInt64(2, mark);
    s->step();
}

void Database::flushKeyMarks() {
    // Taken from the map first: a failing raise leaves nothing to raise twice,
    // and the transaction it belongs to is rolled back anyway.
    const auto pending = std::exchange(m_pendingMarks, {});
    for (const auto& [table, mark] : pending)
        raiseKeyMarkIn(table.first, table.second, mark);
}

int Database::takeKeys(const QString& table, int count) {
    return takeKeys(tableDef(table), count);
}

int Database::takeKeys(const TableDef& def, int count) {
    return takeKeysIn(QString(), def, count);
}

int Database::takeKeysIn(const QString& schema, const TableDef& def, int count) {
    requireIntegerKey(def);
    if (count < 1)
        throw TableError(TableError::InvalidValue,
                         QStringLiteral("Es ist kein Schlüssel zu vergeben."));
    const QString physical = physicalName(def.name);
    const QString& key = def.fields.first().name;
    // A connection's own table: nobody else hands out its keys, nothing
    // stays behind it.
    const bool temporary = schema.isEmpty() && isTemporaryTable(physical);
    std::optional<Transaction> tx;
    if (!temporary && m_depth == 0)
        tx.emplace(*this);
    if (schema.isEmpty()) {
        if (!temporary)
            installKeyMarks(false);
    } else {
        installKeyMarksIn(schema, physical, key);
    }
    const QString lookup = schema + QLatin1Char('.') + physical + QLatin1Char('.') + key;
    auto sql = m_lastKeySql.constFind(lookup);
    if (sql == m_lastKeySql.cend()) {
        const QString largest =
            QStringLiteral("SELECT max(%1) FROM %2%3")
                .arg(quoted(key), temporary ? QStringLiteral("temp.") : inSchema(schema),
                     quoted(physical));
        sql = m_lastKeySql.insert(
            lookup, temporary
                        ? QStringLiteral("SELECT coalesce((%1), 0)").arg(largest)
                        : QStringLiteral("SELECT max(coalesce((%1), 0), coalesce((SELECT mark "
                                         "FROM %2%3 WHERE name = ?), 0))")
                              .arg(largest, inSchema(schema), kMarkTable));
    }
    qint64 last = 0;
    {
        StatementUse s(m_connection->cached(*sql));
        if (!temporary)
            s->bind(1, physical);
        if (s->step())
            last = s->int64(0);
    }
    const std::pair<QString, QString> pendingKey{schema, physical};
    if (!temporary) {
        const auto pending = m_pendingMarks.find(pendingKey);
        if (pending != m_pendingMarks.end())
            last = std::max(last, pending->second);
    }
    if (last > qint64(std::numeric_limits<int>::max()) - count)
        throw TableError(TableError::InvalidValue,
                         QStringLiteral("Der Zahlenbereich von %1 ist erschöpft.").arg(key));
    // A run takes keys record after record in one transaction: the mark is
    // raised once, when it commits, to the last key it took. Until then no
    // other connection can write, and this one asks the pending mark.
    if (!temporary)
        m_pendingMarks[pendingKey] = last + count;
    if (tx)
        tx->commit();
    return int(last + 1);
}

bool Database::claimKey(const TableDef& def, int key) {
    requireIntegerKey(def);
    const QString physical = physicalName(def.name);
    if (isTemporaryTable(physical))
        return true;
    installKeyMarks(false);
    flushKeyMarks();
    raiseKeyMarkIn(QString(), physical, key);
    return m_connection->changes() == 1;
}

qint64 Database::keyMark(const QString& table) {
    if (!hasKeyMarks())
        return 0;
    flushKeyMarks();
    StatementUse s(
        m_connection->cached(QStringLiteral("SELECT mark FROM %1 WHERE name = ?").arg(kMarkTable)));
    s->bind(1, physicalName(table));
    return s->step() ? s->int64(0) : 0;
}

void Database::raiseKeyMark(const QString& table, qint64 mark) {
    if (mark <= 0)
        return;
    installKeyMarks(false);
    flushKeyMarks();
    raiseKeyMarkIn(QString(), physicalName(table), mark);
}

void Database::takeKeyMarksOf(Database& other) {
    if (!other.hasKeyMarks())
        return;
    QList<std::pair<QString, qint64>> marks;
    {
        StatementUse s(other.m_connection->cached(
            QStringLiteral("SELECT name, mark FROM %1").arg(kMarkTable)));
        while (s->step())
            marks.append({s->text(0), s->int64(1)});
    }
    Transaction tx(*this);
    for (const auto& [name, mark] : marks)
        raiseKeyMark(name, mark);
    tx.commit();
}

} // namespace table
