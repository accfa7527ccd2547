#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

class QTimer;

namespace table {

class Connection;
class FileLock;

// One entry of the list of connected sessions.
struct SessionInfo {
    int number = 0;
    QString userName; // at most 15 characters
    QString host;
    qint64 pid = 0;
};

// A workstation's membership in the shared registry of sessions and record
// locks. The registry is a small database file in a directory every
// workstation reaches (the network control directory). A session counts as
// alive while its heartbeat is fresh and, on the same host, while its process
// exists; dead sessions are purged together with their locks.
class Session {
public:
    struct Options {
        std::function<QDateTime()> clock; // default: the system clock
        int staleAfterSeconds = 60;       // heartbeat age after which a session is dead
        qint64 pid = 0;                   // default: this process
        QString host;                     // default: this host's name
        int busyTimeoutMs = 5000;
        // Beats by timer while an event loop runs (also in modal dialogs);
        // -1: a quarter of staleAfterSeconds, 0: only explicit beat() calls.
        int autoBeatMs = -1;
    };

    Session(const QString& registryDirectory, const QString& userName, Options options);
    Session(const QString& registryDirectory, const QString& userName);
    ~Session(); // leaves the registry and drops this session's locks
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int number() const { return m_number; }
    const QString& userName() const { return m_user; }

    // Renews the heartbeat; the owner calls it from a timer well inside
    // staleAfterSeconds. A session that others purged meanwhile joins again.
    void beat();
    // The live sessions ordered by number (dead ones are purged first).
    QList<SessionInfo> users();
    int userCount() { return int(users().size()); }

    // Record locks: key is the record's primary key as text; "*" stands for the table.
    // True when the lock was entered in the registry, false when this
    // session's own table lock covers the record or this session holds it
    // already. The locks of one record are counted: it stays locked until
    // every holder of this session gave it back (a paper held for its
    // editor stays held when the editor's own edits of it end).
    bool lockRecord(const QString& database, const QString& table, const QString& key);
    // Raises RecordLocked when another session holds the record (or its
    // table), without an entry of its own: for a record edited inside the
    // caller's write transaction, or one about to be.
    // Within the caller's write transaction `serial` the others' locks are
    // read once, as for checkWritableIn; outside one (serial 0) every call
    // reads them.
    void checkRecordFree(const QString& database, const QString& table, const QString& key,
                         quint64 serial = 0);
    void unlockRecord(const QString& database, const QString& table, const QString& key);
    void lockTable(const QString& database, const QString& table);
    void unlockTable(const QString& database, const QString& table);
    // Whether this session holds the table's write lock.
    bool holdsTableLock(const QString& database, const QString& table) const;
    // Raises RecordLocked when another session holds the table's write lock.
    void checkWritable(const QString& database, const QString& table);
    // The same for a write of the caller's write transaction `serial`: the
    // table locks of the others are read once per transaction, for all of
    // its tables together.
    void checkWritableIn(const QString& database, const QString& table, quint64 serial);

    // Open registrations for exclusive use of a table. Further opens of a
    // table this session has registered already are counted here only: the
    // registry entry stands for all of them.
    void registerOpen(const QString& database, const QString& table, bool exclusive);
    void unregisterOpen(const QString& database, const QString& table, bool exclusive);
    // While a data run holds them (scopes nest), the tables it opens stay
    // registered past their last close until the run ends: a cursor opened
    // and closed for every record the run writes enters the registry once,
    // not twice a record. Exclusive opens go as before. The release takes
    // the registrations no cursor uses any more out in one write; where the
    // registry is busy they stay for the next release or the session's end.
    void holdOpens();
    void releaseOpens() noexcept;

private:
    bool alive(qint64 heartbeatMs, const QString& host, qint64 pid) const;
    void purgeDead();
    int insertSelf();
    // The heartbeat inside the caller's write transaction: one that others
    // purged meanwhile joins again with the registrations it holds.
    void beatInTransaction();
    bool renewHeartbeat(); // false when the registry has no entry for this session
    bool heartbeatFresh() const;
    void insertOpen(const QString& database, const QString& table, bool exclusive);
    void deleteOpen(const QString& database, const QString& table, bool exclusive);
    void insertLock(const QString& database, const QString& table, const QString& key);
    qint64 nowMs() const;
    int otherHolder(const QString& database, const QString& table, const QString& key);
    // Who holds a lock, as the message names them: the user and the
    // workstation of the session; "einem anderen Benutzer" when it is gone.
    QString holderText(int session);
    QString lockedText(const QString& table, const QString& key, int holder);

    std::unique_ptr<FileLock> m_presence; // held shared while this session lives
    std::unique_ptr<Connection> m_db;
    std::unique_ptr<QTimer> m_timer;
    QString m_user;
    Options m_options;
    int m_number = 0;
    struct OpenKey {
        QString database, table; // table folded as the registry compares it
        bool exclusive = false;
        bool operator<(const OpenKey& o) const {
            return std::tie(database, table, exclusive) <
                   std::tie(o.database, o.table, o.exclusive);
        }
    };
    // This session's registrations and their open count; 0 for one a run
    // holds that no cursor uses.
    std::map<OpenKey, int> m_opens;
    int m_heldOpens = 0;                          // the runs holding registrations, nested
    using TableKey = std::pair<QString, QString>; // database, folded table name
    std::set<TableKey> m_tableLocks;              // tables this session holds the write lock of
    // Record locks taken under one of those table locks, not entered in the registry.
    std::map<TableKey, std::set<QString>> m_coveredLocks;
    // How many times this session holds each record it locked (database,
    // folded table name, key).
    std::map<std::tuple<QString, QString, QString>, int> m_recordHolds;
    // lockRecord for a record this session does not hold yet, or a table.
    bool lockRecordOnce(const QString& database, const QString& table, const QString& key,
                        const TableKey& tableKey);
    qint64 m_lastBeatMs = 0;
    bool claimsWrite(const QString& database, const QString& table);
    QString m_checkedTable, m_checkedFolded; // the table checkWritable was last asked for
    // The others' locks as they stood when transaction m_othersLocksSerial
    // of database m_othersLocksDb first asked: the tables they held the write
    // lock of, and the records (folded table name, key).
    void readOthersLocks(const QString& database, quint64 serial);
    std::set<QString> m_othersLocks;
    std::set<std::pair<QString, QString>> m_othersRecordLocks;
    QString m_othersLocksDb;
    quint64 m_othersLocksSerial = 0;
};

} // namespace table
