#pragma once

#include <QString>
#include <optional>

namespace table {
struct TableDef;
}

// A numeric field of the table as the left side of an equality test that the
// engine answers from the field's index (under the index's collation where a
// case-insensitive index leads with it); nullopt for a missing field and for
// texts, whose comparison the cursors make.
std::optional<QString> NumericSeekExpr(const table::TableDef& def, const QString& fieldName);
