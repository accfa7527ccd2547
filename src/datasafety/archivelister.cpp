/*
 * Lists the backup archives that match a wildcard mask as rows of an observer's list or delete
 * view, and orders such rows by a date-and-sequence key taken from each archive name.
 * ListBackupArchives switches the observer's view first, then reads each matching file's header
 * record with ReadArchiveInfo and skips any file it cannot open or read. The shorter overload uses
 * CurrentDbVersion as the lowest version shown.
 */
#include "datasafety/archivelister.h"

#include "core/settings/programsettings.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archivenames.h"
#include "datasafety/backupobserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

QString CutArchiveStatus() {
    return u"unvollständig"_s;
}

int ListBackupArchives(const QString& mask, bool deleteMode, BackupObserver& observer,
                       int minVersion) {
    observer.setView(deleteMode ? BackupView::Delete : BackupView::List);
    const QFileInfo pattern(mask);
    // Only files are matched, hidden and system ones included, and they come in name order, so
    // rows are added alphabetically.
    const QFileInfoList files =
        QDir(pattern.path())
            .entryInfoList({pattern.fileName()}, QDir::Files | QDir::Hidden | QDir::System,
                           QDir::Name);
    int rows = 0;
    for (const QFileInfo& file : files) {
        QFile archive(file.absoluteFilePath());
        TheaderRec info;
        if (!archive.open(QIODevice::ReadOnly) || !ReadArchiveInfo(archive, info))
            continue;
        // Delete mode lists archives of every version and shows the version in a fifth cell
        // instead.
        if (!deleteMode && info.dbVersion < minVersion)
            continue;
        // What the header announces tells a copy cut off before it is chosen.
        const QString status = deleteMode              ? u"Nein"_s
                               : IsArchiveCut(archive) ? CutArchiveStatus()
                                                       : u"OK"_s;
        QStringList cells{file.fileName(), ByteColumn(file.size()), status,
                          ArchiveCommentOf(info.fileName)};
        if (deleteMode)
            cells << VersionColumn(info.dbVersion);
        observer.addRow(cells);
        ++rows;
    }
    return rows;
}

int ListBackupArchives(const QString& mask, bool deleteMode, BackupObserver& observer) {
    return ListBackupArchives(mask, deleteMode, observer, CurrentDbVersion);
}

void SortArchiveRows(QList<QStringList>& rows, bool newestFirst) {
    // The stable sort keeps rows with equal keys in their current order.
    std::stable_sort(rows.begin(), rows.end(),
                     [newestFirst](const QStringList& a, const QStringList& b) {
                         // A row with no cells gives an empty name and so an empty key, which
                         // sorts before every other key in ascending order.
                         const QString ka = BackupRowKey(a.value(0));
                         const QString kb = BackupRowKey(b.value(0));
                         return newestFirst ? ka > kb : ka < kb;
                     });
}
