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
