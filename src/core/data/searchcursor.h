#pragma once

#include <QString>
#include <memory>

namespace table {
class Table;
}

// A cursor of the caller's own opened for a search or a range alone: no
// record is current and nothing is counted or read ahead until locate(),
// setRange() or a move. For cursors a data run opens per record, where
// counting the whole table on every open would grow with the table.
std::unique_ptr<table::Table> OpenSearchTable(const QString& databaseName, const QString& tableName,
                                              const QString& indexName = {});

// A search cursor (as OpenSearchTable opens one) lent for one use. While a
// run holds SearchCursorsHeld, the cursor given back stays open for the next
// use of the same table and index, set back as just opened: a run that reads
// or writes a few rows per record does not open and close its cursors for
// each record. For uses that set no events or filter of their own.
class LentSearchTable {
public:
    LentSearchTable(const QString& databaseName, const QString& tableName,
                    const QString& indexName = {});
    ~LentSearchTable();
    LentSearchTable(const LentSearchTable&) = delete;
    LentSearchTable& operator=(const LentSearchTable&) = delete;

    table::Table& operator*() const { return *m_table; }
    table::Table* operator->() const { return m_table.get(); }

private:
    QString m_key; // where it goes back to; empty when no run holds cursors
    QString m_index;
    std::unique_ptr<table::Table> m_table;
};

// The scope of a run whose lent cursors stay open until it ends.
class SearchCursorsHeld {
public:
    SearchCursorsHeld();
    ~SearchCursorsHeld();
    SearchCursorsHeld(const SearchCursorsHeld&) = delete;
    SearchCursorsHeld& operator=(const SearchCursorsHeld&) = delete;
};
