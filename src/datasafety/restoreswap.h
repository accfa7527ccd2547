#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace table {
class FileLock;
}

// A restore replaces the plain files of a directory in journaled steps, so
// that a failure or a kill at any moment leaves either the old files or a
// swap that the next restore (FinishInterruptedRestore) completes. Beside the
// target T lie, while a restore runs: the staging directory with the checked
// new files, the directory of retired old files, and a state file naming the
// phase in progress. Subdirectories of T are never touched, nor plain files
// that the restored kind does not own and the archive does not bring (backup
// archives above all): they stay in T.
//
// Several directories restored as one (a client's working and archive
// databases) share one journal: the state file of the first names the phase
// and the others, each other's state file names the first. Every phase runs
// over all of them, so the next start completes all or none.

struct RestoreWorkPaths {
    QString target;  // T without a trailing separator
    QString staging; // T + ".rst-neu"
    QString retired; // T + ".rst-alt"
    QString state;   // T + ".rst-stand"
    QString lock;    // T + ".rst-sperre", held while a process works on T's swap; removed after
    // The plain files of T the restored kind owns (wildcards, without regard
    // to case); empty: every file. Recorded in the journal with the phase.
    QStringList owned;
};
RestoreWorkPaths RestoreWorkPathsOf(const QString& targetDir, const QStringList& owned = {});

// Whether a plain file of T that the archive does not bring goes with the
// old files: the kind owns it and it is no backup archive.
bool SwapRemoves(const RestoreWorkPaths& paths, const QString& fileName);
// Whether the kind that owns these files (wildcards; empty: every file)
// owns the plain file; a backup archive is nobody's.
bool KindOwnsFile(const QStringList& owned, const QString& fileName);

// The hold on T's restore lock; empty while another process (a workstation
// sharing the program directory) works on T.
std::unique_ptr<table::FileLock> TryLockRestoreTarget(const RestoreWorkPaths& paths);

// The restore locks this process holds for one piece of work, each target's
// once; their lock files go with the set.
class RestoreLockSet {
public:
    RestoreLockSet();
    ~RestoreLockSet();
    RestoreLockSet(const RestoreLockSet&) = delete;
    RestoreLockSet& operator=(const RestoreLockSet&) = delete;
    // True when the set holds T's lock, taken now or before.
    bool hold(const RestoreWorkPaths& paths);
    // After a refused hold: whether the lock file beside T could not be
    // created (a folder without write access) rather than being held by
    // another process, and the system's error number (errno) then.
    bool lockFileRefused() const { return m_lockFileRefused; }
    int lockFileError() const { return m_lockFileError; }
    // T's lock is held by the caller outside the set.
    void heldElsewhere(const RestoreWorkPaths& paths);

private:
    std::map<QString, std::unique_ptr<table::FileLock>> m_locks;
    bool m_lockFileRefused = false;
    int m_lockFileError = 0;
};

enum class SwapOutcome {
    Swapped, // T holds exactly the staged files
    KeptOld, // T holds its old files again
    Pending, // the state file records where the next restore goes on
};

// Moves the complete, checked staging directory in place of T's plain files.
SwapOutcome SwapInStagedFiles(const RestoreWorkPaths& paths);
// The same for several targets as one; the caller holds every target's lock.
// placed (when given) runs once every new file is in place, before the
// journal goes: the restore is done from then on.
SwapOutcome SwapInStagedFiles(const QList<RestoreWorkPaths>& group,
                              const std::function<void()>& placed = {});

// A restore the start found interrupted and brought to an end: completed
// (the new files in place) or undone (the old files back).
struct FinishedRestore {
    QString target;
    bool completed = false;
};

// Completes or undoes what an interrupted restore of targetDir left (with
// every directory restored together with it), and removes stale working
// directories, a journal's unfinished copies among them. The caller holds
// T's lock; the locks of the others are taken into the set. True when
// nothing is pending; false, after a message, when the directory cannot be
// brought into a sound state. finished (when given) receives every directory
// whose interrupted restore was completed or undone here.
bool FinishInterruptedRestore(const QString& targetDir, RestoreLockSet& locks,
                              QList<FinishedRestore>* finished = nullptr);
bool FinishInterruptedRestore(const QString& targetDir);
// The same at start-up, under T's restore lock: a restore another
// workstation runs right now is left alone. True when T may be used.
bool FinishInterruptedRestoreAtStart(const QString& targetDir,
                                     QList<FinishedRestore>* finished = nullptr);
// The same for the data and filing directories of every client; false,
// after a message, when one of them must not be used.
bool FinishInterruptedClientRestores(QList<FinishedRestore>* finished = nullptr);

// For tests: a fault at each step of a restore.
enum class RestoreStep { Stage, Check, State, Retire, Place, Keep, UndoPlace, UndoRetire, Cleanup };
enum class FaultAction {
    Proceed,
    Fail, // the step fails as a full disk or a locked file would make it
    Kill, // the process stops here (RestoreKilled is raised past every clean-up)
};
using RestoreFault = std::function<FaultAction(RestoreStep step, const QString& item)>;
RestoreFault SetRestoreFault(RestoreFault fault);
struct RestoreKilled {};
// True when the installed fault makes this step fail; raises RestoreKilled on Kill.
bool RestoreFaultAt(RestoreStep step, const QString& item);
