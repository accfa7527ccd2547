#pragma once

#include <QString>
#include <memory>

namespace table {
class Database;
}

// Deletes the booking-journal rows (raliste.db) of a document number and
// record kind unless the accounting exports have handed them on
// (R_Exported): the bookkeeper has an exported row, so it stays. Works in
// the caller's transaction on the connection given. True when an exported
// row stays.
bool DropUnexportedRaListRow(const std::shared_ptr<table::Database>& db, const QString& nr,
                             int satzart);
