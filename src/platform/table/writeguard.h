#pragma once

#include <QString>
#include <QStringList>

namespace table {

class Database;
class Table;

enum class WriteKind { Insert, Edit, Delete };

// Who may write rows of the stored tables. The rights live above this
// library: the program installs a guard that decides by the logged-in user's
// rights; without one every write is allowed. The layer asks it when a cursor
// begins to change a record (edit, insert, delete) and when it writes one, and
// before any other statement writes rows of a table of the database's own
// files (the connection's temporary tables are never asked). A guard refuses
// by raising. What a write sets can be told: a cursor's post by the fields
// set since its edit began (Table::setFields), an update statement by the
// columns it sets.
class WriteGuard {
public:
    virtual ~WriteGuard() = default;
    virtual void checkCursor(Table& cursor, WriteKind kind) = 0;
    virtual void checkStatement(Database& db, const QString& table, WriteKind kind,
                                const QStringList& columns) = 0;
    // Whether the cursor may change a record now; says nothing.
    virtual bool allowsCursor(Table& cursor, WriteKind kind) = 0;
};

// Returns the guard installed before (nullptr: none).
WriteGuard* setWriteGuard(WriteGuard* guard);

// While one lives (on this thread) writes are not asked: the program's own
// bookkeeping, and what a cursor's write that passed the guard writes on its
// behalf (a record's rules, its cascade).
class UnguardedWrites {
public:
    UnguardedWrites();
    ~UnguardedWrites();
    UnguardedWrites(const UnguardedWrites&) = delete;
    UnguardedWrites& operator=(const UnguardedWrites&) = delete;
};

// Whether a guard is installed and asked on this thread now.
bool writesGuarded();
// The guard's verdict (raises to refuse); nothing while writes are unguarded.
void checkCursorWrite(Table& cursor, WriteKind kind);
void checkStatementWrite(Database& db, const QString& table, WriteKind kind,
                         const QStringList& columns = {});
// Whether the cursor may change a record now, without a message: for
// bookkeeping the program does only where the user may write.
bool mayWrite(Table& cursor, WriteKind kind = WriteKind::Edit);

} // namespace table
