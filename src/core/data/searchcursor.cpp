#include "core/data/searchcursor.h"

#include "platform/table/database.h"
#include "platform/table/table.h"

#include <map>
#include <vector>

namespace {

// The cursors given back while a run holds them, by database, table and
// index. A use nested in another of the same table gets a cursor of its own.
struct HeldCursors {
    int depth = 0;
    std::map<QString, std::vector<std::unique_ptr<table::Table>>> idle;
};

HeldCursors& held() {
    static HeldCursors h;
    return h;
}

QString keyOf(const QString& databaseName, const QString& tableName, const QString& indexName) {
    return databaseName.toLower() + u'\n' + tableName.toLower() + u'\n' + indexName.toLower();
}

} // namespace

LentSearchTable::LentSearchTable(const QString& databaseName, const QString& tableName,
                                 const QString& indexName)
    : m_index(indexName) {
    HeldCursors& h = held();
    if (h.depth > 0) {
        m_key = keyOf(databaseName, tableName, indexName);
        auto it = h.idle.find(m_key);
        if (it != h.idle.end() && !it->second.empty()) {
            std::unique_ptr<table::Table> kept = std::move(it->second.back());
            it->second.pop_back();
            // The alias may point at another client now: its cursor is not this one's.
            if (kept->database() == table::aliases::database(databaseName).get()) {
                m_table = std::move(kept);
                return;
            }
        }
    }
    m_table = OpenSearchTable(databaseName, tableName, indexName);
}

LentSearchTable::~LentSearchTable() {
    HeldCursors& h = held();
    // A cursor its use opened another way (a filter, another order) is not
    // what the next use expects.
    if (m_key.isEmpty() || h.depth == 0 || !m_table->isOpen() || m_table->isFiltered() ||
        m_table->indexName().compare(m_index, Qt::CaseInsensitive) != 0)
        return;
    try {
        m_table->leaveForSearch();
    } catch (const std::exception&) {
        // Not to be lent again: it closes as an unlent cursor would.
        return;
    }
    h.idle[m_key].push_back(std::move(m_table));
}

SearchCursorsHeld::SearchCursorsHeld() {
    ++held().depth;
}

SearchCursorsHeld::~SearchCursorsHeld() {
    HeldCursors& h = held();
    if (--h.depth == 0)
        h.idle.clear();
}
