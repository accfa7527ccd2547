#pragma once

#include "datasafety/restoreswap.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace table {
class Database;
class FileLock;
} // namespace table

// Runs whose cut-off (a kill, a crash, a power cut) the next start tells the
// user of: while such a run lasts, a note in the workstation's Windows
// directory names it, with when it began and what it works on, held locked
// by the run; the run removes it however it ends. A note the start finds
// unlocked tells of a run that was cut off, and the start words in one
// message what it found and what it did about it.

// TransportExport: a backup onto the transport medium ("Transport-Datenträger
// erstellen"). Export: a replacement of files in an export folder
// (filesetreplacement.h).
// VaultUpload, VaultDownload: one archive sent to or fetched from the FTP
// vault. DailyLists: the generation of daily lists over a range.
enum class CutOffRunKind {
    Backup,
    TransportExport,
    Restore,
    Import,
    Export,
    VaultUpload,
    VaultDownload,
    DailyLists
};

// What a run notes of its own beyond its kind, time and places, as pairs of
// key and value (an export: what its new files hold).
using RunDetails = QList<std::pair<QString, QString>>;

class RunNote {
public:
    // what: the archive written, restored or chosen in the vault, or the
    // file imported. place: the archive's full path (a backup), the
    // directories restored, the database directory an import writes, or the
    // local name a vault download gives its archive when that differs.
    RunNote(CutOffRunKind kind, QString what, QStringList places);
    ~RunNote();
    RunNote(const RunNote&) = delete;
    RunNote& operator=(const RunNote&) = delete;

    // An import, inside its transaction right before the commit: the
    // transaction records the run, so the next start tells a commit that
    // went through from one that was rolled back.
    void recordIn(const std::shared_ptr<table::Database>& db);
    // A restore, once every new file is in place and before its journal goes;
    // a vault transfer, once its archive is in place.
    void markDone();
    // Lines of the run's own ("key=value"), read back by the start as the
    // note's details; on disk before this returns, so that a step the run
    // takes next is never found without them.
    void addDetails(const RunDetails& details);
    // A daily-list run, inside the transaction of each list it makes: the
    // next start after a kill tells how many were made.
    void countIn(const std::shared_ptr<table::Database>& db);

private:
    // Names the database that records or counts the run in the note.
    void noteDatabase(const std::shared_ptr<table::Database>& db);

    QString m_file;
    QString m_token;
    QString m_database;
    std::unique_ptr<table::FileLock> m_lock;
    // The connection that recorded or counted the run and its thread: the
    // run's rows go through it while it is open, not through one opened anew.
    std::weak_ptr<table::Database> m_connection;
    Qt::HANDLE m_connectionThread = nullptr;
};

// A run that asks, once its files are in place, whether the bookings it
// handed over count as exported: while the hold lasts, the notes of the
// export switches made under it stay until the hold ends, so that a kill at
// the question is told at the next start ("... Als exportiert markiert wurde
// dabei nichts ..."). The transaction that answers the question records them
// (RecordHeldRunNotes): a start after a kill behind it has nothing to tell.
class HeldRunNotes {
public:
    HeldRunNotes();
    ~HeldRunNotes();
    HeldRunNotes(const HeldRunNotes&) = delete;
    HeldRunNotes& operator=(const HeldRunNotes&) = delete;

    // The hold of the run at hand, or none.
    static HeldRunNotes* current();
    void hold(std::unique_ptr<RunNote> note);
    // The run asks no question after all: its notes go now.
    void release() { m_notes.clear(); }

private:
    friend void RecordHeldRunNotes(const std::shared_ptr<table::Database>& db);
    HeldRunNotes* m_outer = nullptr;
    std::vector<std::unique_ptr<RunNote>> m_notes;
};

// Inside the transaction that answers the marking question.
void RecordHeldRunNotes(const std::shared_ptr<table::Database>& db);

// What a restore notes of its own: the day each backup it brings back was
// written, so that a start after a kill names whose data are in place.
RunDetails RestoredBackupDetails(const QList<QDate>& backupDates);

// At the start, once interrupted restores were finished and a killed
// backup's leftovers removed: the message on the runs of this program
// directory cut off since they began (empty when there were none); their
// notes are removed.
QString TakeCutOffRunsMessage(const QList<FinishedRestore>& finished);

// The same, shown in an information box when there is something to tell.
void TellCutOffRuns(const QList<FinishedRestore>& finished);
