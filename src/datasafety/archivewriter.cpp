#include "datasafety/archivewriter.h"

#include "core/files/databasefile.h"
#include "core/files/datafileaccess.h"
#include "core/files/filefailure.h"
#include "core/messages/messages.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archivenames.h"
#include "datasafety/archivestreams.h"
#include "datasafety/backupobserver.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/databasesnapshot.h"
#include "platform/errors.h"
#include "platform/table/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <cerrno>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kLimit = std::numeric_limits<qint32>::max();

struct SourceFile {
    QString path;
    QString ownName; // record.fileName differs when the archive cannot hold it
    TheaderRec record;
};

QString tooLargeText() {
    return u"größer als 2.147.483.647 Bytes"_s;
}

// The user's comment as record 0 can hold it: control characters become
// blanks, characters Windows-1252 lacks become "?".
QString storableComment(const QString& comment) {
    QString text;
    text.reserve(comment.size());
    for (const QChar c : comment) {
        if (c.category() == QChar::Other_Control)
            text += u' ';
        else if (IsStorableFileName(QString(c)))
            text += c;
        else if (!c.isLowSurrogate())
            text += u'?';
    }
    return text;
}

// The name each file is stored under: its own where the archive can hold
// and restore it (unique without regard to case, as the restore demands),
// else a free one of up to 66 characters. Own names are served first, so a
// stored name never takes another file's own.
QStringList storedNames(const QStringList& names) {
    QSet<QString> taken;
    QList<bool> own;
    for (const QString& name : names) {
        const bool keeps = IsPlainStoredFileName(name) && !taken.contains(name.toLower());
        own.append(keeps);
        if (keeps)
            taken.insert(name.toLower());
    }
    QStringList stored;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (own.at(i)) {
            stored.append(names.at(i));
            continue;
        }
        const QString name = StorableArchiveName(names.at(i), taken);
        taken.insert(name.toLower());
        stored.append(name);
    }
    return stored;
}

// The files to store, in enumeration order; empty message when all can be stored.
QString collectSources(const QString& mask, const QString& sourceDir,
                       const DatabaseSnapshot& snapshot, QList<SourceFile>& sources) {
    // "*.*" means every file, also those without an extension.
    const QString pattern = mask == u"*.*" ? u"*"_s : mask;
    QFileInfoList entries;
    for (const QFileInfo& entry : QDir(sourceDir).entryInfoList(
             {pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = entry.fileName();
        // Archives lying in the directory (a transport path set to it) are
        // not its data: an archive of them would grow with every backup.
        if (!name.startsWith(u'.') && !name.endsWith(u".LCK") &&
            !DatabaseSnapshot::isJournalFile(name) && !IsBackupArchiveFile(name))
            entries.append(entry);
    }
    QStringList names;
    for (const QFileInfo& entry : entries)
        names.append(entry.fileName());
    const QStringList stored = storedNames(names);
    qint64 total = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QFileInfo& entry = entries.at(i);
        const QString name = entry.fileName();
        SourceFile source;
        source.ownName = name;
        source.path = entry.absoluteFilePath();
        qint64 size = entry.size();
        QDateTime written = entry.lastModified();
        if (snapshot.taken() && name == DatabaseSnapshot::databaseFileName()) {
            source.path = snapshot.file();
            size = QFileInfo(source.path).size();
            written = snapshot.lastWrite();
        }
        if (size > kLimit)
            return u"Die Datei "_s + source.path + u" ist "_s + tooLargeText() +
                   u" und kann nicht gesichert werden!"_s;
        total += size;
        if (total > kLimit)
            return u"Die Dateien im Verzeichnis "_s + sourceDir + u" sind zusammen "_s +
                   tooLargeText() + u" und passen nicht in eine Sicherungsdatei!"_s;
        source.record.fileName = stored.at(i);
        source.record.fileSize = qint32(size);
        source.record.fileDate = ToDosDateTime(written);
        sources.append(source);
    }
    return {};
}

bool syncToDisk(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}

QString cannotCreateText(const QString& archivePath) {
    return u"Datei "_s + archivePath + u" kann nicht erzeugt werden!"_s;
}

// The second line says which part of the run failed and where, so that the
// user knows which disk to look at: packing on the local disk or copying to
// the target.
QString cannotWriteText(const QString& archivePath, const QString& where) {
    return u"In Datei "_s + archivePath + u" kann nicht geschrieben werden!\r"_s + where;
}

QString packingText(const QString& workDir, const QString& what) {
    return u"Beim Packen im Verzeichnis "_s + workDir + u" ließ sich "_s + what + u"."_s;
}

// An archive under a hidden working name in dir: no list shows it, and the
// clean-up of killed backups knows it (".FB...").
QString workingArchiveName(const QString& dir, const QString& archiveName) {
    return QDir(dir).filePath(u"."_s + archiveName + u".XXXXXX"_s);
}

bool sameDirectory(const QString& a, const QString& b) {
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

// Gives the finished archive its name: never over an existing file, and only
// once all of it lies beside that name, so that the name never stands for a
// part. Empty when done, else the message.
QString nameArchive(QTemporaryFile& archive, const QString& archivePath) {
    // Another workstation may have written an archive of this name meanwhile.
    if (QFileInfo::exists(archivePath))
        return u"Die Sicherungsdatei "_s + archivePath +
               u" ist bereits vorhanden und wird nicht überschrieben!"_s;
    // The archive holds the whole client: it is as private as the databases.
    errno = 0;
    if (!RestrictToDataFileAccess(archive.fileName()) || !archive.rename(archivePath)) {
        const int error = errno;
        return WithFileFailureReason(cannotCreateText(archivePath), error);
    }
    return {};
}

// Takes the finished archive, packed in the work directory, to its place.
// Packed where it belongs, it only takes its name; otherwise it is copied
// beside its name, brought to the disk and then named, the packed one going
// with its holder. Empty when done, else the message.
QString placeArchive(QTemporaryFile& packed, const QString& workDir, const QString& targetDir,
                     const QString& archivePath) {
    if (sameDirectory(workDir, targetDir)) {
        const QString failure = nameArchive(packed, archivePath);
        if (failure.isEmpty())
            packed.setAutoRemove(false);
        return failure;
    }
    const QString cannotWrite = cannotWriteText(
        archivePath, u"Die Sicherungsdatei ließ sich nicht ganz in das Verzeichnis "_s + targetDir +
                         u" kopieren."_s);
    // The copy beside the name is held against the clean-up of another
    // workstation's backup into the same directory.
    RemoveLeftoverBackupWork(targetDir);
    const BackupWorkHold hold(targetDir);
    QTemporaryFile copy(workingArchiveName(targetDir, QFileInfo(archivePath).fileName()));
    errno = 0;
    if (!copy.open()) {
        const int error = errno;
        return WithFileFailureReason(cannotCreateText(archivePath), error);
    }
    if (!packed.seek(0))
        return CannotReadMessage(packed.fileName());
    constexpr qint64 kChunk = 1 << 20;
    while (!packed.atEnd()) {
        const QByteArray chunk = packed.read(kChunk);
        if (chunk.isEmpty())
            return CannotReadMessage(packed.fileName());
        errno = 0;
        if (copy.write(chunk) != chunk.size()) {
            const int error = errno;
            return WithFileFailureReason(cannotWrite, error);
        }
    }
    errno = 0;
    if (!syncToDisk(copy)) {
        const int error = errno;
        return WithFileFailureReason(cannotWrite, error);
    }
    if (const QString failure = nameArchive(copy, archivePath); !failure.isEmpty())
        return failure;
    copy.setAutoRemove(false);
    return {};
}

} // namespace

BackupTotals& BackupTotals::operator+=(const BackupTotals& other) {
    files += other.files;
    bytes += other.bytes;
    packed += other.packed;
    renamed += other.renamed;
    return *this;
}

bool WriteBackupArchive(const QString& mask, const QString& sourceDir, const QString& archiveName,
                        const QString& comment, const QString& targetDir, int dbVersion,
                        BackupObserver& observer, BackupTotals* totals,
                        std::optional<CutOffRunKind> noteAs) {
    if (totals)
        *totals = {};
    const QString archivePath = QDir(targetDir).filePath(archiveName);
    if (dbVersion < 0 || dbVersion > 255) {
        ShowError(u"Die Datenbankversion "_s + QString::number(dbVersion) +
                  u" kann in einer Sicherungsdatei nicht angegeben werden!"_s);
        return false;
    }
    // The copy of the database and the archive while it is packed stay on
    // the local disk: a transport medium pulled meanwhile, or left after a
    // crash, carries finished archives only. What a killed backup left in
    // either directory goes first; this one is then held against the same
    // clean-up by another workstation.
    const QString workDir = BackupWorkDir();
    RemoveLeftoverBackupWork(targetDir);
    RemoveLeftoverBackupWork(workDir);
    const BackupWorkHold hold(workDir);
    // A backup cut off is told at the next start.
    std::optional<RunNote> note;
    if (noteAs)
        note.emplace(*noteAs, archiveName, QStringList{archivePath});
    std::unique_ptr<DatabaseSnapshot> snapshot;
    QList<SourceFile> sources;
    try {
        snapshot = std::make_unique<DatabaseSnapshot>(sourceDir, workDir);
    } catch (const DbError& e) {
        ShowError(e.message());
        return false;
    }
    if (const QString refusal = collectSources(mask, sourceDir, *snapshot, sources);
        !refusal.isEmpty()) {
        ShowError(refusal + u"\rDie Datensicherung wird abgebrochen!"_s);
        return false;
    }
    if (const QString damage = snapshot->damage(); !damage.isEmpty()) {
        // The copy is the database as it is: every later start checks it and
        // shows the damage, as after damage a read ran into.
        RememberDamagedClientDatabase(table::Database::fileIn(sourceDir));
        observer.setView(BackupView::Writing);
        observer.addRow({DatabaseSnapshot::databaseFileName(),
                         ByteColumn(QFileInfo(snapshot->file()).size()),
                         {},
                         u"BESCHÄDIGT"_s});
        ShowError(u"Die Datenbank\r"_s +
                  QDir::toNativeSeparators(table::Database::fileIn(sourceDir)) +
                  u"\rist beschädigt: "_s + damage +
                  u"\rEine Sicherung davon brächte den Schaden bei der Wiederherstellung "
                  u"zurück: Es wird keine Sicherungsdatei geschrieben.\rDie Datensicherung wird "
                  u"abgebrochen!"_s);
        return false;
    }

    // A directory that takes no archive is told before anything is packed,
    // with the reason, and before any file of the run is shown as saved.
    if (!sameDirectory(workDir, targetDir)) {
        QTemporaryFile probe(workingArchiveName(targetDir, archiveName));
        errno = 0;
        if (!probe.open()) {
            const int error = errno;
            ShowError(WithFileFailureReason(cannotCreateText(archivePath), error));
            return false;
        }
    }

    TheaderArray header(sources.size() + 1);
    TheaderRec& info = header[0];
    info.fileName = MakeArchiveInfo(dbVersion, storableComment(comment)).left(ArchiveNameLimit);
    info.fileDate = qint32(sources.size());
    info.dbVersion = quint8(dbVersion);
    qint64 total = 0;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        header[i + 1] = sources.at(i).record;
        total += sources.at(i).record.fileSize;
    }

    observer.setView(BackupView::Writing);
    observer.startProgress(0, total);
    observer.reserveRows(int(sources.size()) + 3);

    QTemporaryFile out(workingArchiveName(workDir, archiveName));
    // The rows of the files packed so far: a run that fails shows none of
    // them as saved.
    QList<int> packedRows;
    const auto fail = [&](const QString& message) {
        for (const int row : packedRows)
            observer.setCell(row, 3, NotSavedStatus());
        ShowError(message);
        out.remove();
        return false;
    };
    errno = 0;
    if (!out.open()) {
        const int error = errno;
        return fail(WithFileFailureReason(cannotCreateText(archivePath), error));
    }
    errno = 0;
    if (!WriteArchiveHeader(out, header)) {
        const int error = errno;
        return fail(WithFileFailureReason(
            cannotWriteText(
                archivePath,
                packingText(workDir, u"der Anfang der Sicherungsdatei nicht schreiben"_s)),
            error));
    }

    for (qsizetype i = 0; i < sources.size(); ++i) {
        TheaderRec& record = header[i + 1];
        const QString& path = sources.at(i).path;
        const int row =
            observer.addRow({sources.at(i).ownName, ByteColumn(record.fileSize), {}, {}});
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return fail(CannotOpenMessage(path));
        qint64 packed = 0;
        const qint64 before = info.fileSize;
        errno = 0;
        const StreamResult result =
            DeflateStream(in, record.fileSize, out, packed,
                          [&](qint64 done) { observer.stepProgress(before + done); });
        if (result == StreamResult::ReadFailed)
            return fail(CannotReadMessage(path));
        if (result == StreamResult::WriteFailed) {
            const int error = errno;
            observer.setCell(row, 3, u"FEHLER"_s);
            return fail(WithFileFailureReason(
                cannotWriteText(
                    archivePath,
                    packingText(workDir, sources.at(i).ownName +
                                             u" nicht in die Sicherungsdatei schreiben"_s)),
                error));
        }
        if (result != StreamResult::Done)
            return fail(u"Bei der Kompression der Daten ist ein Fehler aufgetreten!"_s);
        if (qint64(info.packedSize) + packed > kLimit)
            return fail(u"Die Sicherungsdatei "_s + archivePath + u" würde "_s + tooLargeText() +
                        u"!"_s);
        record.packedSize = qint32(packed);
        info.fileSize += record.fileSize;
        info.packedSize += qint32(packed);
        observer.stepProgress(info.fileSize);
        observer.setCell(row, 2, ByteColumn(packed));
        observer.setCell(row, 3, u"OK"_s);
        packedRows.append(row);
    }

    if (!out.seek(0))
        return fail(u"Fehler bei Repositionierung in Ausgabedatei!"_s);
    errno = 0;
    if (!WriteArchiveHeader(out, header) || !syncToDisk(out)) {
        const int error = errno;
        return fail(WithFileFailureReason(
            cannotWriteText(
                archivePath,
                packingText(workDir,
                            u"das Inhaltsverzeichnis der Sicherungsdatei nicht schreiben"_s)),
            error));
    }
    // The copy of the database is packed: it need not wait for the archive's copying.
    snapshot.reset();
    if (const QString failure = placeArchive(out, workDir, targetDir, archivePath);
        !failure.isEmpty())
        return fail(failure);
    QList<RenamedFile> renamed;
    for (const SourceFile& source : sources)
        if (source.ownName != source.record.fileName)
            renamed.append({source.ownName, source.record.fileName});
    if (!renamed.isEmpty())
        ShowInfo(RenamedFilesMessage(
            u"Diese Dateinamen kann eine Sicherungsdatei nicht aufnehmen (mehr als 66 Zeichen "
            u"oder Zeichen außerhalb von Windows-1252). Die Dateien wurden unter diesen Namen "
            u"gesichert und werden unter ihnen wiederhergestellt:"_s,
            renamed));
    if (totals)
        *totals = {int(sources.size()), info.fileSize, info.packedSize, renamed};
    return true;
}

QStringList BackupSummaryRow(const BackupTotals& totals) {
    // The sizes stand in their own columns beside the sentence.
    const QString sentence = totals.files == 1
                                 ? u"Es wurde 1 Datei gesichert"_s
                                 : u"Es wurden %1 Dateien gesichert"_s.arg(totals.files);
    return {sentence, ByteColumn(totals.bytes), ByteColumn(totals.packed), {}};
}

QString NotSavedStatus() {
    return u"nicht gesichert"_s;
}

QStringList BackupNotWrittenRow(const QString& archiveName) {
    return {u"Die Sicherungsdatei %1 wurde nicht geschrieben."_s.arg(archiveName), {}, {}, {}};
}

QStringList BackupPairTotalRow(const BackupTotals& totals) {
    const QString sentence = totals.files == 1
                                 ? u"Insgesamt wurde 1 Datei gesichert"_s
                                 : u"Insgesamt wurden %1 Dateien gesichert"_s.arg(totals.files);
    return {sentence, ByteColumn(totals.bytes), ByteColumn(totals.packed), {}};
}
