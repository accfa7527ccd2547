#include "platform/table/recordhold.h"

#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

namespace table {

RecordHold::RecordHold(Table& table)
    : m_db(table.sharedDatabase()), m_session(m_db->session()), m_table(table.m_physical),
      m_key(table.keyText()) {
    if (m_key.isEmpty())
        throw TableError(TableError::InvalidState,
                         QStringLiteral("Die Tabelle %1 enthält keinen aktuellen Datensatz.")
                             .arg(table.tableName()));
    if (m_session)
        m_session->lockRecord(m_db->lockKey(), m_table, m_key);
}

RecordHold::~RecordHold() {
    // A client switch brings another session; the one the lock was taken in
    // gave up its locks when it ended.
    if (!m_session || m_db->session() != m_session)
        return;
    try {
        m_session->unlockRecord(m_db->lockKey(), m_table, m_key);
    } catch (const std::exception&) {
        // The registry stayed busy: the lock goes with the session at the
        // latest, as a crashed workstation's does.
    }
}

} // namespace table
