/*
 * Forwards write checks to one guard that all threads share. The checks are skipped when no guard
 * is installed, or while an UnguardedWrites object lives on the calling thread. That thread's
 * counter lets such scopes nest.
 */
#include "platform/table/writeguard.h"

namespace table {

namespace {

WriteGuard* g_guard = nullptr;
thread_local int t_unguarded = 0;

} // namespace

WriteGuard* setWriteGuard(WriteGuard* guard) {
    WriteGuard* previous = g_guard;
    g_guard = guard;
    return previous;
}

UnguardedWrites::UnguardedWrites() {
    ++t_unguarded;
}

UnguardedWrites::~UnguardedWrites() {
    --t_unguarded;
}

bool writesGuarded() {
    return g_guard && t_unguarded == 0;
}

void checkCursorWrite(Table& cursor, WriteKind kind) {
    if (writesGuarded())
        g_guard->checkCursor(cursor, kind);
}

void checkStatementWrite(Database& db, const QString& table, WriteKind kind,
                         const QStringList& columns) {
    if (writesGuarded())
        g_guard->checkStatement(db, table, kind, columns);
}

bool mayWrite(Table& cursor, WriteKind kind) {
    // When writes are unguarded this returns true, and the short-circuit keeps a null guard from
    // being called.
    return !writesGuarded() || g_guard->allowsCursor(cursor, kind);
}

} // namespace table
