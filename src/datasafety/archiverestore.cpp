#include "datasafety/archiverestore.h"

#include "core/files/databasefile.h"
#include "core/files/filefailure.h"
#include "core/files/filehelpers.h"
#include "core/messages/messages.h"
#include "datasafety/archivenames.h"
#include "datasafety/archivestreams.h"
#include "datasafety/backupobserver.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/databasesnapshot.h"
#include "datasafety/restoreroom.h"
#include "datasafety/restoreswap.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/filelock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <cerrno>
#include <future>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString notThisProgramsDatabase(const QString& archivePath) {
    return u"Die Sicherungsdatei "_s + archivePath +
           u" enthält keine Datenbank dieses Programms.\rDie bisherigen Daten bleiben unverändert."_s;
}

// Whether the staged files hold a database of this program with the table.
// Opening it may leave journal files the archive did not hold: they go.
bool holdsProgramDatabase(const QString& staging, const QString& table,
                          const TheaderArray& header) {
    const QString file = table::Database::fileIn(staging);
    if (!QFileInfo::exists(file))
        return false;
    bool found = false;
    try {
        table::Database::Options options;
        options.create = false;
        found = table::Database::open(staging, options)->exists(table);
    } catch (const DbError&) {
        found = false;
    }
    QSet<QString> stored;
    for (const TheaderRec& record : header)
        stored.insert(record.fileName);
    for (const QString& name : QDir(staging).entryList(QDir::Files | QDir::Hidden))
        if (DatabaseSnapshot::isJournalFile(name) && !stored.contains(name))
            QFile::remove(QDir(staging).filePath(name));
    return found;
}

const QString kNothingChanged = u"die bisherigen Daten bleiben unverändert."_s;

// Whether a restore unpacks the stored file: every file, or those its kind owns.
bool unpacks(const QStringList& owned, const QString& fileName) {
    return owned.isEmpty() || KindOwnsFile(owned, fileName);
}

// An archive that cannot be restored (cut, damaged, unreadable): named with
// the reason, and that nothing of it took the target's place.
QString notRestored(const QString& why) {
    return why + u"\rSie wird nicht wiederhergestellt; "_s + kNothingChanged;
}

// A restore that stops before anything was unpacked.
QString abandoned(const QString& why) {
    return why + u"\rDie Datenrestauration wird abgebrochen; "_s + kNothingChanged;
}

QString cannotCreateFolder(const QString& folder, int error) {
    return abandoned(WithFileFailureReason(
        u"Das Verzeichnis "_s + folder + u" kann nicht angelegt werden!"_s, error));
}

// besideOf: the target, when the folder is the one that holds it.
QString cannotWriteFolder(const QString& folder, int error, const QString& besideOf = {}) {
    const QString why = WithFileFailureReason(
        u"In das Verzeichnis "_s + folder + u" kann nicht geschrieben werden!"_s, error);
    if (besideOf.isEmpty())
        return abandoned(why);
    return why +
           u"\rDie Datenrestauration braucht es für ihre Arbeitsdateien neben dem Verzeichnis "_s +
           besideOf + u" und wird abgebrochen; "_s + kNothingChanged;
}

// Whether a new file can be made in dir: a probe is created and removed at
// once. Empty when it can; else the system's error number (0: none known).
std::optional<int> writeRefusal(const QString& dir) {
    QTemporaryFile probe(QDir(dir).filePath(u".rst-probe-XXXXXX"_s));
    errno = 0;
    if (probe.open())
        return std::nullopt;
    return errno;
}

} // namespace

RestoreOptions RestoreOptionsForKind(const QString& ext) {
    const auto is = [&ext](const QString& kind) {
        return ext.compare(kind, Qt::CaseInsensitive) == 0;
    };
    if (is(u"CCB"_s))
        return {u"Firmen.DB"_s, {}};
    if (is(u"CCA"_s))
        return {u"Rechkopf.DB"_s, {}};
    // The other directories hold more than the kind: the import/export
    // folder the data files of imports and exports, for example.
    if (is(u"CCL"_s))
        return {{}, {u"*.qfd"_s}};
    if (is(u"CCE"_s))
        return {{}, {u"*.imp"_s, u"*.exp"_s}};
    if (is(u"CCM"_s))
        return {{}, {u"*.rtf"_s, u"*.doc"_s, u"*.dot"_s}};
    if (is(u"CCT"_s))
        return {{}, {u"*.rtf"_s, u"*.txt"_s}};
    return {};
}

QStringList RestoredFileNames(const TheaderArray& header) {
    QSet<QString> taken;
    for (qsizetype i = 1; i < header.size(); ++i)
        taken.insert(header.at(i).fileName.toLower());
    QSet<QString> used;
    QStringList names;
    for (qsizetype i = 1; i < header.size(); ++i) {
        QString name = header.at(i).fileName;
        if (used.contains(name.toLower())) {
            name = StorableArchiveName(name, taken);
            taken.insert(name.toLower());
        }
        used.insert(name.toLower());
        names.append(name);
    }
    return names;
}

bool ExtractArchiveFiles(const QString& targetDir, QFile& archive, const TheaderArray& header,
                         BackupObserver& observer, RestoreResult& result, const QStringList& owned,
                         bool checkDatabase) {
    if (!archive.seek(qint64(header.size()) * ArchiveRecordSize)) {
        ShowError(notRestored(CannotReadMessage(archive.fileName())));
        return false;
    }
    const QStringList names = RestoredFileNames(header);
    qint64 passed = 0; // the bytes of the files left in the archive, for the progress
    for (qsizetype i = 1; i < header.size(); ++i) {
        const TheaderRec& record = header.at(i);
        const QString& name = names.at(i - 1);
        // A backup of a folder holds every file that lay there; the files
        // of other kinds in it (data files of imports and exports) are newer
        // in the folder than in any archive and stay as they are.
        if (!unpacks(owned, record.fileName)) {
            observer.addRow({record.fileName, ByteColumn(record.fileSize), u"bleibt"_s, {}});
            if (!archive.seek(archive.pos() + record.packedSize)) {
                ShowError(notRestored(CannotReadMessage(archive.fileName())));
                return false;
            }
            passed += record.fileSize;
            observer.stepProgress(passed + result.bytes);
            continue;
        }
        if (name != record.fileName)
            result.renamed.append({record.fileName, name});
        const int row = observer.addRow({record.fileName, ByteColumn(record.fileSize), {}, {}});
        const QString path = QDir(targetDir).filePath(name);
        // Named with the system's reason (a disk run full half-way): the
        // files unpacked so far never take the target's place.
        const auto writeFailed = [&](int error) {
            observer.setCell(row, 2, u"FEHLER"_s);
            result.errors = 1;
            ShowError(
                notRestored(WithFileFailureReason(u"Die Sicherungsdatei "_s + archive.fileName() +
                                                      u" kann nicht entpackt werden: Die Datei "_s +
                                                      path + u" kann nicht geschrieben werden!"_s,
                                                  error)));
            return false;
        };
        if (RestoreFaultAt(RestoreStep::Stage, record.fileName))
            return writeFailed(0);
        // Unbuffered, so that the stored time is set after the last byte.
        QFile out(path);
        FileFailure failure;
        if (!failure.check([&out] {
                return out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
            }))
            return writeFailed(failure.error());
        const qint64 before = passed + result.bytes;
        errno = 0;
        const StreamResult streamed =
            InflateStream(archive, record.packedSize, record.fileSize, out,
                          [&](qint64 done) { observer.stepProgress(before + done); });
        if (streamed == StreamResult::WriteFailed)
            return writeFailed(errno != 0                                  ? errno
                               : out.error() == QFileDevice::ResourceError ? ENOSPC
                                                                           : 0);
        if (streamed == StreamResult::ReadFailed) {
            ShowError(notRestored(CannotReadMessage(archive.fileName())));
            return false;
        }
        if (streamed != StreamResult::Done) {
            observer.setCell(row, 2, u"FEHLER"_s);
            ShowError(notRestored(u"Bei der Dekompression der Daten aus der Sicherungsdatei "_s +
                                  archive.fileName() + u" ist ein Fehler aufgetreten!"_s));
            return false;
        }
        const QDateTime written = FromDosDateTime(record.fileDate);
        if (written.isValid())
            out.setFileTime(written, QFileDevice::FileModificationTime);
        if (checkDatabase && name == DatabaseSnapshot::databaseFileName())
            result.databaseRow = row;
        else
            result.stagedRows.append(row);
        ++result.files;
        result.bytes += record.fileSize;
        observer.stepProgress(passed + result.bytes);
    }
    return true;
}

bool EmptyTargetDirectory(const QString& dir) {
    const QDir directory(dir);
    for (const QString& name : directory.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = directory.filePath(name);
        if (!DeleteFileForced(path)) {
            ShowInfoQuiet(
                u"Die Datei "_s + path +
                u" konnte nicht gelöscht werden.\r\rDas Löschen des Datenverzeichnisses wird abgebrochen!"_s);
            return false;
        }
    }
    return true;
}

namespace {

// One archive of a restore, checked and locked before anything is staged.
struct PreparedRestore {
    RestoreItem item;
    RestoreWorkPaths paths;
    std::unique_ptr<QFile> archive;
    TheaderArray header;
    RestoreResult result;
    std::future<DatabaseFileCheck> check;
};

// A databases archive: its database is checked before it is put in place.
bool checksDatabase(const PreparedRestore& p) {
    return !p.item.options.requiredTable.isEmpty();
}

// Opens and checks the archive and its target. False after the message.
bool prepare(PreparedRestore& p, RestoreLockSet& locks) {
    const QString& archivePath = p.item.archivePath;
    p.archive = std::make_unique<QFile>(archivePath);
    if (!p.archive->open(QIODevice::ReadOnly)) {
        ShowError(CannotOpenMessage(archivePath) + u"\rDie Datenrestauration wird abgebrochen!"_s);
        return false;
    }
    const int count = ReadArchiveHeader(*p.archive, p.header);
    if (count < 0) {
        ShowError(notRestored(UnreadableHeaderMessage(*p.archive, archivePath)));
        return false;
    }
    if (count == 0) {
        ShowError(NoArchiveDataMessage());
        return false;
    }
    if (const QString damage = ArchiveDamage(p.header, p.archive->size(), archivePath);
        !damage.isEmpty()) {
        ShowError(notRestored(damage));
        return false;
    }
    if (HoldsOpenDatabase(p.paths.target)) {
        ShowError(u"Die Datenbank im Verzeichnis "_s + p.paths.target +
                  u" ist geöffnet und kann nicht wiederhergestellt werden!"_s);
        return false;
    }
    // The restore works beside the target: its lock, staging and journal
    // lie in the folder that holds it.
    const QString parent = QFileInfo(p.paths.target).path();
    errno = 0;
    if (!QDir().mkpath(parent)) {
        ShowError(cannotCreateFolder(parent, errno));
        return false;
    }
    // Another workstation's restore of the same directory must not be
    // taken for an interrupted one.
    if (!locks.hold(p.paths)) {
        if (locks.lockFileRefused())
            ShowError(cannotWriteFolder(parent, locks.lockFileError(), p.paths.target));
        else
            ShowError(u"Im Verzeichnis "_s + p.paths.target +
                      u" läuft bereits eine Datenrestauration."_s);
        return false;
    }
    if (!FinishInterruptedRestore(p.paths.target, locks))
        return false;
    errno = 0;
    if (!QDir().mkpath(p.paths.target)) {
        ShowError(cannotCreateFolder(p.paths.target, errno));
        return false;
    }
    // The old files leave the target and the new ones come in only at the
    // swap: a target that takes no file says so now, with the system's
    // reason, before anything is unpacked.
    if (const std::optional<int> refusal = writeRefusal(p.paths.target)) {
        ShowError(cannotWriteFolder(p.paths.target, *refusal));
        return false;
    }
    errno = 0;
    if (!QDir().mkpath(p.paths.staging)) {
        ShowError(cannotCreateFolder(p.paths.staging, errno));
        return false;
    }
    return true;
}

// Inflates the archive into its staging directory. The page-by-page check
// of its database begins right then on a worker thread, on the file as it
// was written, while the next archive of the run is inflated; settle takes
// its finding.
bool stage(PreparedRestore& p, BackupObserver& observer) {
    observer.setCaption(p.item.archivePath);
    observer.showComment(ArchiveCommentOf(p.header.first().fileName));
    observer.reserveRows(int(p.header.size()) + 2);
    observer.startProgress(0, p.header.first().fileSize);
    const bool checked = checksDatabase(p);
    const bool extracted = ExtractArchiveFiles(p.paths.staging, *p.archive, p.header, observer,
                                               p.result, p.item.options.ownedFiles, checked);
    p.archive->close();
    if (!extracted)
        return false;
    if (checked)
        p.check = std::async(std::launch::async, [dir = p.paths.staging] {
            return InspectDatabaseFile(dir, true, DatabaseFileUse::Unshared);
        });
    return true;
}

// Waits for the check of the staged database and says what it found: the
// database's row shows it before any message.
bool settle(PreparedRestore& p, BackupObserver& observer) {
    const DatabaseFileCheck check = p.check.valid() ? p.check.get() : DatabaseFileCheck{};
    const auto status = [&](const QString& text) {
        if (p.result.databaseRow >= 0)
            observer.setCell(p.result.databaseRow, 2, text);
    };
    if (RestoreFaultAt(RestoreStep::Check, p.paths.staging) ||
        (checksDatabase(p) &&
         !holdsProgramDatabase(p.paths.staging, p.item.options.requiredTable, p.header))) {
        status(u"FEHLER"_s);
        ShowError(notThisProgramsDatabase(p.item.archivePath));
        return false;
    }
    // An archive written before backups checked what they pack may hold a
    // damaged database: restored, it would bring the damage back.
    if (check.state == DatabaseFileState::Damaged) {
        status(u"BESCHÄDIGT"_s);
        ShowError(notRestored(u"Die Sicherungsdatei "_s + p.item.archivePath +
                              u" enthält eine beschädigte Datenbank: "_s + check.problem));
        return false;
    }
    return true;
}

// Once the staged files are in place: every file restored says so.
void showRestored(const PreparedRestore& p, BackupObserver& observer) {
    for (const int row : p.result.stagedRows)
        observer.setCell(row, 2, u"OK"_s);
    if (p.result.databaseRow >= 0)
        observer.setCell(p.result.databaseRow, 2, u"OK"_s);
}

// What each restore unpacks beside its target: the files its kind owns.
QList<UnpackedFiles> unpackedFiles(const std::vector<PreparedRestore>& restores) {
    QList<UnpackedFiles> unpacked;
    for (const PreparedRestore& p : restores) {
        UnpackedFiles files{p.paths.target, QFileInfo(p.paths.staging).path(), {}};
        for (qsizetype i = 1; i < p.header.size(); ++i)
            if (unpacks(p.item.options.ownedFiles, p.header.at(i).fileName))
                files.sizes.append(p.header.at(i).fileSize);
        unpacked.append(files);
    }
    return unpacked;
}

// No staging directory goes while a check still reads it.
void endChecks(std::vector<PreparedRestore>& restores) {
    for (PreparedRestore& p : restores)
        if (p.check.valid())
            p.check.wait();
}

} // namespace

std::unique_ptr<RunNote> NoteRestoreRun(const QList<RestoreItem>& items) {
    QStringList archives;
    QStringList targets;
    QList<QDate> dates;
    for (const RestoreItem& item : items) {
        archives.append(QFileInfo(item.archivePath).fileName());
        targets.append(item.targetDir);
        dates.append(BackupArchiveDate(item.archivePath));
    }
    auto note = std::make_unique<RunNote>(CutOffRunKind::Restore, archives.join(u", "_s), targets);
    note->addDetails(RestoredBackupDetails(dates));
    return note;
}

bool RestoreBackupArchives(const QList<RestoreItem>& items, BackupObserver& observer,
                           QList<RestoreResult>* resultsOut, RunNote* callersNote) {
    std::vector<PreparedRestore> restores(size_t(items.size()));
    const auto finish = [&](bool ok) {
        if (resultsOut) {
            resultsOut->clear();
            for (const PreparedRestore& p : restores)
                resultsOut->append(p.result);
        }
        return ok;
    };
    observer.setView(BackupView::Restoring);
    if (!items.isEmpty())
        observer.setCaption(items.first().archivePath);
    QList<RestoreWorkPaths> group;
    for (qsizetype i = 0; i < items.size(); ++i) {
        restores[size_t(i)].item = items.at(i);
        restores[size_t(i)].paths =
            RestoreWorkPathsOf(items.at(i).targetDir, items.at(i).options.ownedFiles);
        group.append(restores[size_t(i)].paths);
    }
    for (qsizetype i = 0; i < group.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (group.at(i).target == group.at(j).target)
                throw DbError(u"Das Verzeichnis "_s + group.at(i).target +
                              u" kann nicht zweimal in einem Zug wiederhergestellt werden."_s);
    // A restore cut off is told at the next start, with what the start did.
    const std::unique_ptr<RunNote> ownNote = callersNote ? nullptr : NoteRestoreRun(items);
    RunNote& note = callersNote ? *callersNote : *ownNote;
    try {
        RestoreLockSet locks;
        for (size_t i = 0; i < restores.size(); ++i)
            if (!prepare(restores[i], locks)) {
                // The working folders of those already prepared go with the
                // run: a later directory refused leaves nothing beside them.
                for (size_t j = 0; j < i; ++j)
                    QDir(restores[j].paths.staging).removeRecursively();
                return finish(false);
            }
        const auto dropStaged = [&] {
            endChecks(restores);
            for (const PreparedRestore& other : restores)
                QDir(other.paths.staging).removeRecursively();
            return finish(false);
        };
        // Before anything is unpacked: the disks must take the new files
        // beside the old ones.
        if (const QString missing = MissingRoom(unpackedFiles(restores)); !missing.isEmpty()) {
            ShowError(abandoned(missing));
            return dropStaged();
        }
        for (PreparedRestore& p : restores)
            if (!stage(p, observer))
                return dropStaged();
        for (PreparedRestore& p : restores)
            if (!settle(p, observer))
                return dropStaged();

        switch (SwapInStagedFiles(group, [&note] { note.markDone(); })) {
        case SwapOutcome::Swapped: {
            // Each database was checked once, as it was written: opening it
            // again does not check it a second time.
            for (const PreparedRestore& p : restores)
                if (checksDatabase(p))
                    NoteDatabaseChecked(p.item.targetDir);
            QList<RenamedFile> renamed;
            for (const PreparedRestore& p : restores) {
                showRestored(p, observer);
                observer.addRow(
                    {p.result.files == 1
                         ? u"Es wurde 1 Datei wiederhergestellt."_s
                         : u"Es wurden %1 Dateien wiederhergestellt."_s.arg(p.result.files),
                     ByteColumn(p.result.bytes),
                     {},
                     {}});
                renamed += p.result.renamed;
            }
            if (!renamed.isEmpty())
                ShowInfo(RenamedFilesMessage(
                    u"Diese Dateien tragen in der Sicherungsdatei den Namen einer anderen Datei "
                    u"und wurden unter einem freien Namen wiederhergestellt:"_s,
                    renamed));
            return finish(true);
        }
        case SwapOutcome::KeptOld:
            ShowError(u"Die wiederhergestellten Dateien konnten nicht in das Verzeichnis "_s +
                      group.first().target +
                      u" übernommen werden.\rDie bisherigen Daten bleiben erhalten."_s);
            break;
        case SwapOutcome::Pending:
            ShowError(u"Die Datenrestauration im Verzeichnis "_s + group.first().target +
                      u" konnte nicht abgeschlossen werden.\r"_s +
                      u"Sie wird beim nächsten Programmstart fortgesetzt."_s);
            break;
        }
        for (PreparedRestore& p : restores)
            p.result.errors = qMax(p.result.errors, 1);
        return finish(false);
    } catch (const RestoreKilled&) {
        return finish(false);
    }
}

bool RestoreBackupArchive(const QString& targetDir, const QString& archivePath,
                          BackupObserver& observer, const RestoreOptions& options,
                          RestoreResult* resultOut) {
    QList<RestoreResult> results;
    const bool ok = RestoreBackupArchives({{targetDir, archivePath, options}}, observer, &results);
    if (resultOut)
        *resultOut = results.value(0);
    return ok;
}
