#pragma once

#include "platform/table/database.h"
#include "platform/table/values.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

namespace datatest {

// The row count and a hash of every row of a table in its stored order:
// equal before and after exactly when nothing of the table changed.
inline QByteArray TableChecksum(const QString& name,
                                const QString& alias = QStringLiteral("LumoDB")) {
    const auto db = table::aliases::database(alias);
    const QString table = table::physicalName(name);
    QStringList columns;
    for (const table::ColumnInfo& c : db->columns(table))
        columns << QStringLiteral("quote(\"%1\")").arg(c.name);
    const QString quoted = QStringLiteral("\"%1\"").arg(table);
    const QString count =
        db->selectValue(QStringLiteral("SELECT count(*) FROM ") + quoted).toString();
    const QString rows =
        db->selectValue(QStringLiteral("SELECT group_concat(%1, char(10)) FROM (SELECT * FROM %2 "
                                       "ORDER BY rowid)")
                            .arg(columns.join(QStringLiteral("||'|'||")), quoted))
            .toString();
    return count.toUtf8() + ':' +
           QCryptographicHash::hash(rows.toUtf8(), QCryptographicHash::Sha1).toHex();
}

} // namespace datatest
