#pragma once

#include "datasafety/archiveformat.h"

#include <QString>
#include <QStringList>
#include <memory>

class BackupObserver;
class QFile;
class RunNote;

struct RestoreOptions {
    // When set, the archive must hold a database of this program that has
    // this table; otherwise the old data stay.
    QString requiredTable;
    // The files of the target the restored kind owns (wildcards, without
    // regard to case); empty: every file. Only these are taken from the
    // archive and only these leave the target; backup archives never do.
    QStringList ownedFiles;
};
// What an archive kind restores: "CCB" the client database and "CCA" the
// archive database (checked, owning their directories), the layouts,
// definitions, dunning templates and text modules owning their files only.
RestoreOptions RestoreOptionsForKind(const QString& ext);

struct RestoreResult {
    int files = 0;
    qint64 bytes = 0;
    int errors = 0; // files that could not be written
    // Files whose stored name another file of the archive holds already
    // (without regard to case): restored under a free name.
    QList<RenamedFile> renamed;
    // The row of the program's database among the rows reported, -1 when
    // the archive holds none: its status says what the check found.
    int databaseRow = -1;
    // The rows of the other files staged: they show "OK" only once the
    // restore went through.
    QList<int> stagedRows;
};

// The name each stored file is restored under, in header order: its stored
// name, or for the second and later of one name a free one that no stored
// name takes.
QStringList RestoredFileNames(const TheaderArray& header);

// Restores the archive into targetDir. Nothing on disk is touched before the
// whole archive was checked (length, sizes, sums, names) and its disk found
// to have room for the unpacked files beside the old ones (restoreroom.h);
// every file the kind owns is then inflated into a staging directory beside
// the target, the database is checked when the options ask for it, and only
// then the staged files take the place of the target's plain files that the
// kind owns, so that the target ends with exactly the archive's files
// besides those it does not own. A directory whose database this process
// holds open is refused. True when every file was restored; the messages of
// every failure are shown here.
bool RestoreBackupArchive(const QString& targetDir, const QString& archivePath,
                          BackupObserver& observer, const RestoreOptions& options = {},
                          RestoreResult* result = nullptr);

// One archive of a restore of several directories.
struct RestoreItem {
    QString targetDir;
    QString archivePath;
    RestoreOptions options;
};
// The note that names a restore of the items at the next start, should it be
// cut off (cutoffruns.h): the archives, the directories and the day each
// backup was written.
std::unique_ptr<RunNote> NoteRestoreRun(const QList<RestoreItem>& items);
// Restores every archive into its directory as one: all are checked and
// staged before the first directory changes, and one journal covers the
// swap, so that a failure or a kill leaves every directory old or every one
// new. The results come in the order of the items. note: the run the restore
// is part of, noted with NoteRestoreRun before the caller's first step and
// kept past its last (the databases opened again, the outcome shown);
// without one the restore notes itself for its own steps.
bool RestoreBackupArchives(const QList<RestoreItem>& items, BackupObserver& observer,
                           QList<RestoreResult>* results = nullptr, RunNote* note = nullptr);

// Inflates the streams of an open archive, positioned after its header, into
// targetDir (the restore's staging directory: a failure leaves the data as
// they were, and its messages say so) under RestoredFileNames: one row per file, "OK" or "FEHLER".
// With owned files given (as RestoreOptions::ownedFiles), only the files the
// kind owns are written; the others get the row "bleibt". With checkDatabase
// set, the row of the program's database is left without its status (the
// caller's check gives it) and noted in the result. Stops at the first failure,
// a file that cannot be written named with the system's reason (a full disk).
bool ExtractArchiveFiles(const QString& targetDir, QFile& archive, const TheaderArray& header,
                         BackupObserver& observer, RestoreResult& result,
                         const QStringList& owned = {}, bool checkDatabase = false);

// Deletes every plain file of dir (write protection removed first); at the
// first file that cannot be deleted it says so and stops. True when all went.
// A restore empties only its directory of retired files with it.
bool EmptyTargetDirectory(const QString& dir);
