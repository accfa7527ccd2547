#pragma once
// What a user's steps may not change: every table of the working and the
// archive database (row count and a hash of its rows in their stored order)
// and the files under the program directory.
#include "platform/table/backend.h"
#include "platform/table/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStringList>

namespace apptest {

using namespace Qt::StringLiterals;

struct TableState {
    qint64 rows = 0;
    QByteArray sum;
    friend bool operator==(const TableState&, const TableState&) = default;
};
using Snapshot = QMap<QString, TableState>;

inline const QStringList& SnapshotAliases() {
    static const QStringList aliases{u"LumoDB"_s, u"AblageDB"_s};
    return aliases;
}

// Every table of both databases; work tables and temporary tables are a
// run's own and left out.
inline Snapshot TakeSnapshot() {
    Snapshot result;
    for (const QString& alias : SnapshotAliases()) {
        const auto db = table::aliases::database(alias);
        for (const QString& name : db->tableNames()) {
            if (db->isTemporaryTable(name) || name.startsWith(u"Tmppr"_s, Qt::CaseInsensitive))
                continue;
            QStringList columns;
            for (const table::ColumnInfo& c : db->columns(name))
                columns << u"quote(\"%1\")"_s.arg(c.name);
            const QString quoted = u"\"%1\""_s.arg(name);
            TableState state;
            state.rows = db->selectValue(u"SELECT count(*) FROM "_s + quoted).toLongLong();
            const QString rows =
                db->selectValue(u"SELECT group_concat(%1, char(10)) FROM (SELECT * FROM %2 "
                                u"ORDER BY rowid)"_s.arg(columns.join(u"||'|'||"_s), quoted))
                    .toString();
            state.sum = QCryptographicHash::hash(rows.toUtf8(), QCryptographicHash::Sha1);
            result.insert(alias + u':' + name, state);
        }
    }
    return result;
}

// The tables whose rows differ, with their row counts; tables present in
// only one of the two (a work table) are not data.
inline QStringList ChangedTables(const Snapshot& before, const Snapshot& after) {
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto other = after.constFind(it.key());
        if (other != after.cend() && !(*other == *it))
            changed << u"%1 (%2 -> %3 Zeilen)"_s.arg(it.key()).arg(it->rows).arg(other->rows);
    }
    return changed;
}

// Rows written through both databases' connections since they were opened,
// temporary tables included: unchanged, no table can differ.
inline qint64 WrittenRows() {
    qint64 total = 0;
    for (const QString& alias : SnapshotAliases())
        if (const auto db = table::aliases::openedDatabase(alias))
            total += db->connection().totalChanges();
    return total;
}

// The files under a directory by relative path, with a hash of each; the
// databases (their tables are compared), the log and `leftOut` (directories
// or files, relative) are not.
using FileSnapshot = QMap<QString, QByteArray>;
inline FileSnapshot TakeFileSnapshot(const QString& root, const QStringList& leftOut) {
    FileSnapshot files;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        const QString name = it.fileName();
        if (name.startsWith(u"domvera.sqlite"_s) || name.startsWith(u"domvera.sessions"_s) ||
            name.compare(u"Syslog.txt"_s, Qt::CaseInsensitive) == 0)
            continue;
        bool skip = false;
        for (const QString& out : leftOut)
            skip = skip || relative == out || relative.startsWith(out + u'/');
        if (skip)
            continue;
        QFile file(path);
        QByteArray sum;
        if (file.open(QIODevice::ReadOnly))
            sum = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        files.insert(relative, sum);
    }
    return files;
}

inline QStringList ChangedFiles(const FileSnapshot& before, const FileSnapshot& after) {
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            changed << it.key() + u" (neu)"_s;
        else if (before.value(it.key()) != *it)
            changed << it.key() + u" (geändert)"_s;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            changed << it.key() + u" (gelöscht)"_s;
    return changed;
}

} // namespace apptest
