/*
 * Takes consistent database copies for backups in hidden working directories and removes what
 * killed backups left there. A BackupWorkHold takes a shared lock on a hidden lock file in the
 * directory a backup writes into. RemoveLeftoverBackupWork takes that same file exclusively, so it
 * clears the hidden copies, unfinished archives and transfer copies only while no holder in any
 * process is active. DatabaseSnapshot copies the live database through the engine's backup into a
 * QTemporaryDir below the work directory, notes the later write time of the database and its -wal
 * log, and checks the copy on demand through damage().
 */
#include "datasafety/databasesnapshot.h"

#include "core/files/databasefile.h"
#include "core/files/filefailure.h"
#include "core/files/programdirs.h"
#include "core/settings/programsettings.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/filelock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

QString workLockFile(const QString& dir) {
    return QDir(dir).filePath(BackupWorkLockName());
}

} // namespace

// Hidden beside the archives; the archive lists never show it.
QString BackupWorkLockName() {
    return u".sicherung-arbeit"_s;
}

BackupWorkHold::BackupWorkHold(const QString& dir)
    : m_lock(std::make_unique<table::FileLock>(workLockFile(dir))) {
    // A directory that takes no lock file takes no archive either: the
    // writer reports that itself.
    m_lock->lockShared();
}

// The last backup to let go removes the lock file: a transport medium goes
// to another computer without a file of ours on it.
BackupWorkHold::~BackupWorkHold() {
    // The exclusive lock is taken only when no other holder keeps its shared lock, so with other
    // backups still writing here the lock file stays in place.
    if (m_lock->tryLockExclusive())
        m_lock->unlockAndRemove();
}

// Returns 0 for a path that is no directory, for a directory with neither leftovers nor a lock
// file, and while a backup holds the lock.
int RemoveLeftoverBackupWork(const QString& dir) {
    if (!QFileInfo(dir).isDir())
        return 0;
    // A clean directory (a transport medium above all) is only looked at.
    const QDir directory(dir);
    const QFileInfoList leftovers =
        directory.entryInfoList({u".snapshot-*"_s, u".FB*"_s, u"Ftptemp*"_s},
                                QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // This check comes before the FileLock below, so a directory without leftovers or lock file is
    // left exactly as it was.
    if (leftovers.isEmpty() && !QFileInfo::exists(workLockFile(dir)))
        return 0;
    table::FileLock lock(workLockFile(dir));
    if (!lock.tryLockExclusive())
        return 0; // a backup writes there now
    int removed = 0;
    for (const QFileInfo& entry : leftovers) {
        // A real directory is removed with its contents; a symbolic link is removed as a link and
        // its target is not entered.
        const bool gone = entry.isDir() && !entry.isSymLink()
                              ? QDir(entry.absoluteFilePath()).removeRecursively()
                              : QFile::remove(entry.absoluteFilePath());
        removed += gone ? 1 : 0;
    }
    // The lock file goes with the lock, so a cleaned directory is left without a file of ours.
    lock.unlockAndRemove();
    return removed;
}

QString BackupWorkDir() {
    // A tool without a program directory gets the system temporary directory; otherwise it is the
    // backup directory of the active client MandantNr. mkpath creates missing parents and leaves
    // an existing directory alone.
    const QString dir = ProgramDir.isEmpty() ? QDir::tempPath() : GetMandantDtbuDir(MandantNr);
    QDir().mkpath(dir);
    return dir;
}

void RemoveLeftoverBackupWorkAtStart() {
    // The program directory holds the vault's temporary files.
    QStringList dirs{BackupDir, TransportDir, ProgramDir};
    // Clients 0 through MaxMandantNr, both included; empty paths are skipped below.
    for (int mandant = 0; mandant <= MaxMandantNr; ++mandant)
        dirs.append(GetMandantDtbuDir(mandant));
    for (const QString& dir : dirs)
        if (!dir.isEmpty())
            RemoveLeftoverBackupWork(dir);
}

DatabaseSnapshot::DatabaseSnapshot(const QString& sourceDir, const QString& workDir) {
    const QString live = table::Database::fileIn(sourceDir);
    // No database file leaves m_dir and m_file empty, so taken() is false and damage() returns
    // empty.
    if (!QFileInfo::exists(live))
        return;
    // errno is cleared first so that the value read right after belongs to this attempt and can
    // give the reason in the message.
    errno = 0;
    // QTemporaryDir fills the XXXXXX with random characters; the ".snapshot-" prefix is one
    // RemoveLeftoverBackupWork matches, so a copy left by a killed process is found at the next
    // start.
    m_dir = std::make_unique<QTemporaryDir>(QDir(workDir).filePath(u".snapshot-XXXXXX"_s));
    const int failure = errno;
    if (!m_dir->isValid())
        throw DbError(
            WithFileFailureReason(u"Im Verzeichnis "_s + workDir +
                                      u" kann keine Arbeitskopie der Datenbank angelegt werden!"_s,
                                  failure));
    try {
        table::Database::Options options;
        options.create = false;
        // create is false so a database cannot be created here by the open; backupTo writes the
        // engine's consistent copy into the temporary directory.
        table::Database::open(sourceDir, options)->backupTo(m_dir->path());
    } catch (const DbError& e) {
        throw DbError(u"Von der Datenbank im Verzeichnis "_s + sourceDir +
                      u" kann keine Sicherungskopie erstellt werden:\r"_s + e.message());
    }
    // Set only after the copy succeeded, so taken() is true only for a finished copy.
    m_file = table::Database::fileIn(m_dir->path());
    m_lastWrite = QFileInfo(live).lastModified();
    const QFileInfo log(live + u"-wal"_s);
    // Example: database file written at 10:00 and its -wal at 10:05 gives 10:05.
    if (log.exists() && log.lastModified() > m_lastWrite)
        m_lastWrite = log.lastModified();
}

DatabaseSnapshot::~DatabaseSnapshot() = default;

QString DatabaseSnapshot::damage() const {
    if (!taken())
        return {};
    // The copy is checked, not the live file, so the database in use is not touched by the check.
    const DatabaseFileCheck check =
        InspectDatabaseFile(m_dir->path(), true, DatabaseFileUse::Unshared);
    return check.state == DatabaseFileState::Damaged ? check.problem : QString();
}

QString DatabaseSnapshot::databaseFileName() {
    // fileIn on "." yields the database path in the current directory; only the file name is kept.
    return QFileInfo(table::Database::fileIn(u"."_s)).fileName();
}

bool DatabaseSnapshot::isJournalFile(const QString& fileName) {
    const QString db = databaseFileName();
    // Only exact matches count: the database name followed by "-wal", "-shm" or "-journal".
    return fileName == db + u"-wal"_s || fileName == db + u"-shm"_s ||
           fileName == db + u"-journal"_s;
}
