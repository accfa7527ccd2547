#include "core/data/worktables/worktable.h"

#include "core/data/worktables/temptablename.h"
#include "core/messages/syslog.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The work tables this process holds, by database and lower-case physical
// name, with the number of holds on each.
QHash<QString, int>& heldHere() {
    static QHash<QString, int> held;
    return held;
}

QString heldKey(const table::Database& db, const QString& physical) {
    return db.lockKey() + u'|' + physical.toLower();
}

} // namespace

// The hold on one work table's name: registered for this process and, as an
// exclusive opening, in the session registry that every workstation shares.
// A killed process's registrations go with its session.
class WorkTableClaim {
public:
    // Raises TableError (TableInUse) when another workstation holds the name.
    WorkTableClaim(std::shared_ptr<table::Database> db, const QString& name)
        : m_db(std::move(db)), m_physical(table::physicalName(name)),
          m_key(heldKey(*m_db, m_physical)) {
        if (table::Session* s = m_db->session())
            s->registerOpen(m_db->lockKey(), m_physical, true);
        ++heldHere()[m_key];
    }
    ~WorkTableClaim() {
        if (--heldHere()[m_key] <= 0)
            heldHere().remove(m_key);
        if (table::Session* s = m_db->session()) {
            try {
                s->unregisterOpen(m_db->lockKey(), m_physical, true);
            } catch (const std::exception& e) {
                // The registration ends with the session at the latest.
                WriteLog(u"Arbeitstabelle %1 bleibt angemeldet: "_s.arg(m_physical) +
                         QString::fromUtf8(e.what()));
            }
        }
    }
    WorkTableClaim(const WorkTableClaim&) = delete;
    WorkTableClaim& operator=(const WorkTableClaim&) = delete;

private:
    std::shared_ptr<table::Database> m_db;
    QString m_physical;
    QString m_key;
};

WorkTable::WorkTable(const QString& databaseName, table::TableDef def,
                     const NameProposer& proposeName)
    : m_databaseName(databaseName) {
    const std::shared_ptr<table::Database> db = table::aliases::database(databaseName);
    // Each failed creation means the name exists now, so the next proposal
    // differs; the bound only keeps a broken proposer from looping forever.
    for (int attempt = 0;; ++attempt) {
        def.name = proposeName ? proposeName() : GetTempTableName(u".db"_s);
        try {
            // The name is held before the table exists: a clean-up elsewhere
            // finds it registered from its first moment.
            auto claim = std::make_unique<WorkTableClaim>(db, def.name);
            db->createTable(def);
            m_name = def.name;
            m_claim = std::move(claim);
            return;
        } catch (const table::TableError& e) {
            // Held by another workstation that is about to create it: the
            // next proposal passes it over once it exists.
            const bool takenElsewhere =
                e.kind() == table::TableError::TableInUse || db->exists(def.name);
            if (attempt >= 1000 || !takenElsewhere)
                throw;
        }
    }
}

WorkTable::~WorkTable() {
    if (m_dropped)
        return;
    try {
        drop();
    } catch (const std::exception& e) {
        // A destructor cannot raise; the next start removes the table.
        WriteLog(u"Arbeitstabelle %1 bleibt: "_s.arg(m_name) + QString::fromUtf8(e.what()));
    }
}

void WorkTable::drop() {
    if (m_dropped)
        return;
    m_dropped = true;
    table::aliases::database(m_databaseName)->dropTable(m_name);
    m_claim.reset();
}

QStringList RemoveLeftoverWorkTables(const QString& databaseName) {
    const std::shared_ptr<table::Database> db = table::aliases::database(databaseName);
    QStringList dropped;
    for (const QString& name : db->tableNames()) {
        if (!IsWorkTableName(name) || heldHere().contains(heldKey(*db, table::physicalName(name))))
            continue;
        try {
            const WorkTableClaim claim(db, name);
            db->dropTable(name);
            dropped << name;
        } catch (const table::TableError&) {
            // Held by a live workstation, or dropped by one meanwhile.
        }
    }
    if (!dropped.isEmpty())
        WriteLog(u"Arbeitstabellen abgebrochener Läufe gelöscht: "_s + dropped.join(u", "_s));
    return dropped;
}
