#pragma once

#include "datasafety/archiveformat.h"
#include "datasafety/cutoffruns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class BackupObserver;

struct BackupTotals {
    int files = 0;
    qint64 bytes = 0;
    qint64 packed = 0;
    QList<RenamedFile> renamed;
    BackupTotals& operator+=(const BackupTotals& other);
};

// Writes the archive `archiveName` in targetDir from the plain files of
// sourceDir that match mask ("*.*" is every file): names beginning with ".",
// the ".LCK" lock files and backup archives (IsBackupArchiveFile) are skipped; the program's
// database is taken from a consistent snapshot, never with its journal files. The snapshot and the
// archive while it is packed lie in the local work directory (BackupWorkDir), never in targetDir:
// only the finished archive goes there, copied under a hidden working name beside its own when
// targetDir is another directory, and named when complete, never over an existing file. On any
// failure nothing of the run is left and the error is shown. A file whose name the archive cannot
// hold (beyond 66 characters, characters outside Windows-1252, or taken by another file without
// regard to case) is stored under a free name of its own (StorableArchiveName) and listed in an
// information box at the end; sizes beyond 32 bits are refused before
// anything is written. The comment is cut so that the info text holds 66
// characters. True when the archive was written completely. A cut-off of
// the run is told at the next start as the run noteAs names (a backup, or
// an export onto the transport medium); none leaves that to the caller,
// whose note covers more than this archive (a pair of databases).
bool WriteBackupArchive(const QString& mask, const QString& sourceDir, const QString& archiveName,
                        const QString& comment, const QString& targetDir, int dbVersion,
                        BackupObserver& observer, BackupTotals* totals = nullptr,
                        std::optional<CutOffRunKind> noteAs = CutOffRunKind::Backup);

// The dialog's summary row below the files of a backup run.
QStringList BackupSummaryRow(const BackupTotals& totals);
// The status of a file row of a backup run that wrote no archive, in place
// of "OK": the file was packed, but no archive holds it.
QString NotSavedStatus();
// The row below the files of a backup run that wrote no archive.
QStringList BackupNotWrittenRow(const QString& archiveName);
// The row below the second archive of a pair (databases and archive
// database): the files and sizes of both archives together, so that the
// count does not stand under the second archive's files alone.
QStringList BackupPairTotalRow(const BackupTotals& totals);
