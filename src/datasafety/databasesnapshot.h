#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace table {
class FileLock;
}

// The hold of a backup that writes into a directory: while it lasts, no
// other process takes the hidden working copies there for leftovers. The
// hold ends with its holder, however that ends (also kill -9); the last
// holder removes the lock file.
class BackupWorkHold {
public:
    explicit BackupWorkHold(const QString& dir);
    ~BackupWorkHold();
    BackupWorkHold(const BackupWorkHold&) = delete;
    BackupWorkHold& operator=(const BackupWorkHold&) = delete;

private:
    std::unique_ptr<table::FileLock> m_lock;
};

// The hidden lock file of a directory that backups write into.
QString BackupWorkLockName();

// Removes what killed backups and vault transfers left in the directory:
// the hidden database copies (".snapshot-..."), unfinished archives
// (".FB...") and encrypted transfer copies ("Ftptemp..."), which hold client
// data where nobody looks, and a lock file left with them. Does nothing
// while a backup of any process writes there, and writes nothing into a
// directory that holds none of them. The number of items removed.
int RemoveLeftoverBackupWork(const QString& dir);
// The same for the backup and transport paths in force, every client's own
// backup directory (where backups make their working copies) and the
// program directory, at start-up.
void RemoveLeftoverBackupWorkAtStart();

// Where backups make their working copies (the database copy, the archive
// while it is packed): the active client's own backup directory below the
// program directory, on the local disk, wherever the archive goes. Without
// a program directory (a tool) the system's temporary directory. Created
// when missing.
QString BackupWorkDir();

// A consistent copy of the program's database in a directory, taken through
// the database engine so that a database in use (with its -wal, -shm or
// -journal files beside it) is archived as one state. The copy lives in a
// hidden working directory below workDir and is removed with this object.
class DatabaseSnapshot {
public:
    // Takes the copy when sourceDir holds a database; raises DbError when the
    // copy cannot be made.
    DatabaseSnapshot(const QString& sourceDir, const QString& workDir);
    ~DatabaseSnapshot();
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;

    bool taken() const { return !m_file.isEmpty(); }
    QString file() const { return m_file; }
    // The later write time of the database file and its log.
    QDateTime lastWrite() const { return m_lastWrite; }
    // What the page-by-page check finds wrong with the copy, in German;
    // empty when it is sound. A damaged copy is never archived: restored, it
    // would bring the damage back.
    QString damage() const;

    // The database file's name in a directory ("domvera.sqlite").
    static QString databaseFileName();
    // Whether a file of the directory belongs to the live database's
    // journal and is never archived.
    static bool isJournalFile(const QString& fileName);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QDateTime m_lastWrite;
};
