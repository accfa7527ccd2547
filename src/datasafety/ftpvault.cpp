/*
 * Carries backup archives between the backup directory and an FTP vault. Uploads encrypt each
 * chosen archive into a local temporary file and store it under a hidden working name. Downloads
 * retrieve an archive, check it and decrypt it before it takes a local name, and the vault can
 * also be listed and pruned. FtpVaultTransfer holds m_rows, whose choice column is both the user's
 * mark (Ja/Nein) and the row's outcome (OK, ERR or a progress word); prepareUpload, listDownloads
 * or listVault fill it and the run methods walk it. Every run clears the client's abort flag,
 * connects, enters the vault directory, stops at its first failing row, closes the connection and
 * reports through finishRun and a RunFailureLog.
 */
#include "datasafety/ftpvault.h"

#include "core/files/aesfile.h"
#include "core/files/datafileaccess.h"
#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/values/datetext.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archivenames.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/databasesnapshot.h"
#include "datasafety/ftpclient.h"
#include "datasafety/ftplistline.h"
#include "datasafety/runfailurelog.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// The quota maxMB counts decimal megabytes, while freeSpaceLine divides by kMiB: a quota of 10
// gives 10000000 free bytes, which the protocol shows as 9 MB.
constexpr qint64 kBytesPerMB = 1000000;
constexpr qint64 kMiB = 1048576;

const QString kYes = u"Ja"_s;
const QString kNo = u"Nein"_s;
const QString kOk = u"OK"_s;
const QString kErr = u"ERR"_s;

QString directoryHint() {
    return u"\rÜberprüfen Sie, ob das eingestellte Zielverzeichnis\rauf Ihrem FTP-Server eingerichtet ist!"_s;
}

QString loginRefusedText() {
    return u"Der FTP-Server hat die Anmeldung abgelehnt!\rBitte prüfen Sie Benutzername und "
           u"Passwort "
           u"unter \"Ftp-Zugang einrichten\"."_s;
}

QString freeSpaceLine(qint64 free) {
    return u"Freier Speicherplatz: "_s + QString::number(free / kMiB) + u" MB"_s;
}

QString stamp() {
    return TodayStr() + u" um "_s + NowTimeStr() + u" Uhr"_s;
}

// Replaces `to` by `from` in one step (both in one directory).
bool replaceFile(const QString& from, const QString& to) {
    // The error_code overload reports failure instead of throwing; an existing target is replaced,
    // and any error gives false with both files left to the caller.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(),
                            QFile::encodeName(to).toStdString(), error);
    return !error;
}

void removeIfThere(const QString& file) {
    if (QFileInfo::exists(file))
        DeleteFileForced(file);
}

// A local temporary file of a transfer, gone with its holder on every way
// out; the hold on the program directory keeps another process from taking
// it for the leftover of a killed run meanwhile.
class LocalTemporary {
public:
    // m_hold is declared first, so the hold is taken before a leftover of the same name is
    // removed, and it is still held when the destructor body removes the file.
    explicit LocalTemporary(QString path) : m_hold(ProgramDir), m_path(std::move(path)) {
        removeIfThere(m_path);
    }
    ~LocalTemporary() { removeIfThere(m_path); }
    LocalTemporary(const LocalTemporary&) = delete;
    LocalTemporary& operator=(const LocalTemporary&) = delete;
    const QString& path() const { return m_path; }

private:
    BackupWorkHold m_hold;
    QString m_path;
};

const QString kWorkEnd = u".teil"_s;
constexpr qsizetype kArchiveNameLength = 20; // FB08.12.2026v000.CCB

// This computer in the working names of its uploads.
QString workstationTag() {
    QString tag;
    for (const QChar c : QSysInfo::machineHostName())
        tag += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    return tag.isEmpty() ? u"_"_s : tag;
}

// Whether a decrypted file begins as every archive does, with its info text
// ("240:comment"). A key other than the archive's turns the first block
// into noise; damage in the vault leaves it as it was.
bool beginsLikeAnArchive(const QString& plain) {
    // False when the file cannot be opened or no info record can be read from it, which counts as
    // noise.
    QFile file(plain);
    TheaderRec info;
    if (!file.open(QIODevice::ReadOnly) || !ReadArchiveInfo(file, info))
        return false;
    const QString& text = info.fileName;
    return text.size() >= 4 && text.at(0).isDigit() && text.at(1).isDigit() &&
           text.at(2).isDigit() && text.at(3) == u':';
}

// What is wrong with an archive decrypted from the vault file vaultName,
// which came whole; empty when it is sound. Noise from its first byte
// means a key other than the archive's, which the message blames.
QString decryptedArchiveProblem(const QString& plain, const QString& vaultName) {
    // The info-text test only runs once CheckArchiveFile has found damage: it chooses between
    // blaming the key and blaming the file.
    const QString damage = CheckArchiveFile(plain);
    if (damage.isEmpty())
        return {};
    if (!beginsLikeAnArchive(plain))
        return u"Die Datei %1 im Tresor lässt sich mit dem eingestellten Chiffrierschlüssel nicht "
               u"entschlüsseln: Sie wurde mit einem anderen Schlüssel verschlüsselt.\rTragen Sie "
               u"unter \"Ftp-Zugang einrichten\" den Chiffrierschlüssel ein, mit dem sie abgelegt "
               u"wurde. Die Datei im Tresor bleibt unverändert."_s.arg(vaultName);
    return u"Die Datei %1 im Tresor ist beschädigt: Entschlüsselt ist sie keine lesbare "
           u"Sicherungsdatei.\r"_s.arg(vaultName) +
           damage;
}

} // namespace

QString FtpTempFileName(const QString& archiveName) {
    return ProgramDir + u"Ftptemp"_s + archiveName;
}

QString VaultWorkName(const QString& archiveName) {
    // The leading '.' keeps a working file out of the download and cleanup lists, which skip dot
    // names. Archive name A with tag PC-1 gives ".A.PC-1.teil".
    return u'.' + archiveName + u'.' + workstationTag() + kWorkEnd;
}

std::optional<VaultWork> ParseVaultWorkName(const QString& name) {
    if (!name.startsWith(u'.') || !name.endsWith(kWorkEnd))
        return std::nullopt;
    // With A being 20 characters, ".A.PC-1.teil" gives inner "A.PC-1" of 26 characters; the dot at
    // index 20 splits it into archive A and workstation "PC-1". An inner of 21 characters or fewer
    // (no tag) is rejected.
    const QString inner = name.mid(1, name.size() - 1 - kWorkEnd.size());
    const QString archive = inner.left(kArchiveNameLength);
    if (inner.size() <= kArchiveNameLength + 1 || inner.at(kArchiveNameLength) != u'.' ||
        !IsBackupArchiveName(archive))
        return std::nullopt;
    return VaultWork{archive, inner.mid(kArchiveNameLength + 1)};
}

bool IsStaleVaultWork(const VaultWork& work, const QDateTime& listed, const QDate& today) {
    // Another computer's upload may still run today; one listed on a day
    // before yesterday cannot, whatever the server's time zone.
    return work.workstation == workstationTag() || !listed.isValid() ||
           listed.date() < today.addDays(-1);
}

FtpVaultTransfer::FtpVaultTransfer(FtpObserver& observer, const FtpSettingsRecord& settings)
    : m_observer(observer), m_settings(settings),
      m_client(std::make_unique<FtpClient>(
          FtpClient::Account{settings.ftpHost, settings.ftpUser, settings.ftpPassword})) {
    // The client calls onTick on the calling thread during a call, so the observer sees progress
    // while the call blocks.
    m_client->onTick = [this] { m_observer.progress(m_client->bytesDone()); };
}

FtpVaultTransfer::~FtpVaultTransfer() = default;

void FtpVaultTransfer::setChoice(int row, bool yes) {
    if (row >= 0 && row < m_rows.size())
        setRowChoice(row, yes ? kYes : kNo);
}

void FtpVaultTransfer::toggleChoice(int row) {
    if (row >= 0 && row < m_rows.size())
        setRowChoice(row, m_rows.at(row).choice == kNo ? kYes : kNo);
}

bool FtpVaultTransfer::anyMarked() const {
    // The error dialog is a side effect: callers start nothing when no row is marked Ja.
    if (std::any_of(m_rows.begin(), m_rows.end(), [](const FtpRow& r) { return r.choice == kYes; }))
        return true;
    ShowError(u"Sie haben keine Listeneinträge gewählt!"_s);
    return false;
}

void FtpVaultTransfer::setRowChoice(int row, const QString& choice) {
    m_rows[row].choice = choice;
    m_observer.rowChanged(row);
}

void FtpVaultTransfer::abort() {
    // Read before abort() so the dialog and the transfer line appear only when a call was actually
    // running; the two closing protocol lines are written either way.
    const bool running = m_client->transferRunning();
    m_client->abort();
    if (running) {
        ShowError(u"Der FTP-Transfer wurde abgebrochen"_s);
        m_observer.protocol(u"Der FTP-Transfer wurde abgebrochen"_s);
    }
    m_observer.protocol(u"Die Funktion wurde abgebrochen"_s);
    m_observer.protocol(u"Beendet: "_s + stamp());
}

bool FtpVaultTransfer::aborted() const {
    return m_client->aborted();
}

bool FtpVaultTransfer::connect() {
    // A second call in the same run reuses the open connection; closeConnection resets the flag.
    if (m_connected)
        return true;
    m_observer.statusText(u"Verbinde mit FTP-Server. Einen Moment bitte..."_s);
    if (!m_client->connect()) {
        m_observer.statusText({});
        if (aborted())
            return false;
        // The server answered and refused: the connection is not to blame,
        // the user name or the password is.
        if (m_client->loginRefused()) {
            ShowError(loginRefusedText());
            m_observer.protocol(u"Der FTP-Server hat die Anmeldung abgelehnt!"_s);
        } else {
            ShowError(
                u"Keine FTP-Verbindung möglich!\rStellen Sie sicher, dass Ihr Internetzugang aktiv\roder auf \"automatisch verbinden\" eingestellt ist!"_s);
            m_observer.protocol(u"Keine FTP-Verbindung möglich!"_s);
        }
        // The printed protocol is the record of the run: it says why.
        if (const QString why = m_client->lastError(); !why.isEmpty())
            m_observer.protocol(why);
        return false;
    }
    m_connected = true;
    m_observer.statusText(u"Verbunden"_s);
    m_observer.protocol(u"FTP-Verbindung aktiv"_s);
    return true;
}

bool FtpVaultTransfer::enterVault(bool create, bool listing) {
    const QString dir = m_settings.ftpDirectory.trimmed();
    // An empty directory stays in the login directory. The plain change is tried first; creation
    // is tried only when asked and not aborted, so a list or download never creates the vault.
    if (dir.isEmpty() || m_client->changeDir(dir, false) ||
        (create && !aborted() && m_client->changeDir(dir, true)))
        return true;
    const QString what = listing ? u"Listenabruf"_s : u"Transfer"_s;
    // After an abort the dialog is skipped, but the protocol still records the failed step.
    if (!aborted())
        ShowError(what + u" konnte nicht ausgeführt werden."_s + directoryHint());
    m_observer.protocol(what + u" konnte nicht ausgeführt werden."_s);
    return false;
}

void FtpVaultTransfer::closeConnection() {
    m_client->close();
    m_connected = false;
}

void FtpVaultTransfer::finishRun(const QString& what, bool ok, const QString& done,
                                 const QString& failed, RunFailureLog& log) {
    m_observer.stateLine({});
    m_observer.progress(0);
    // The middle word follows the outcome: beendet when ok, abgebrochen after an abort, otherwise
    // fehlgeschlagen.
    m_observer.protocol(what +
                        (ok          ? u" beendet: "_s
                         : aborted() ? u" abgebrochen: "_s
                                     : u" fehlgeschlagen: "_s) +
                        stamp());
    if (ok) {
        ShowInfo(done);
        return;
    }
    // The log names the first failure the user saw, or the abort.
    if (aborted())
        log.fail(u"Die Übertragung wurde abgebrochen."_s);
    ShowError(failed);
    log.fail();
}

bool FtpVaultTransfer::listVaultDirectory(QList<TFTPListItem>& items) {
    items.clear();
    QStringList lines;
    // A server that refuses "*.*" is asked for a plain LIST inside the client, so this fails only
    // when both fail.
    if (!m_client->list(u"*.*"_s, lines))
        return false;
    const QDate today = QDate::currentDate();
    for (const QString& line : lines) {
        const TFTPListItem item = ParseFtpListLine(line, today);
        const std::optional<VaultWork> work =
            item.kind == u'-' ? ParseVaultWorkName(item.name) : std::nullopt;
        if (!work || !IsStaleVaultWork(*work, item.modTime, today)) {
            items << item;
            continue;
        }
        // What an upload cut off left under its working name goes.
        if (aborted() || !m_client->remove(item.name)) {
            items << item;
            continue;
        }
        m_observer.protocol(u"Unvollständige Übertragung von "_s + work->archive +
                            u" vom Server gelöscht."_s);
    }
    return true;
}

qint64 FtpVaultTransfer::freeSpace() {
    qint64 used = 0;
    QList<TFTPListItem> items;
    // If the listing fails, nothing counts as used and the whole quota is free. Kept working
    // files, including another computer's upload in progress, do count. With maxMB 0 free is at
    // most 0, so uploadRow refuses every file, even an empty one.
    if (listVaultDirectory(items)) {
        for (const TFTPListItem& item : items)
            if (item.kind == u'-' && !item.name.isEmpty())
                used += m_client->size(item.name);
    }
    return qint64(m_settings.maxMB) * kBytesPerMB - used;
}

bool FtpVaultTransfer::prepareUpload(const QString& archivePath) {
    m_rows.clear();
    const QFileInfo info(archivePath);
    m_uploadDir = info.absolutePath();
    // A row starts marked Ja with the file's size; a file that cannot be opened or has no readable
    // info record adds no row.
    const auto addRow = [this](const QString& path) {
        QFile file(path);
        TheaderRec record;
        if (!file.open(QIODevice::ReadOnly) || !ReadArchiveInfo(file, record))
            return false;
        // The comment as the restore list shows it, without the version.
        m_rows.append(
            {QFileInfo(path).fileName(), ArchiveCommentOf(record.fileName), kYes, file.size()});
        return true;
    };
    if (!addRow(archivePath)) {
        ShowError(CannotOpenMessage(archivePath));
        m_observer.rowsChanged();
        return false;
    }
    // A missing or unreadable companion with the same base name and the extension .CCA is skipped
    // silently; only the main archive is required.
    if (archivePath.contains(u"CCB"_s))
        addRow(m_uploadDir + u'/' + info.completeBaseName() + u".CCA"_s);
    m_observer.rowsChanged();
    return true;
}

bool FtpVaultTransfer::uploadRow(int row, qint64& free) {
    const QString name = m_rows.at(row).name;
    m_observer.selectRow(row);
    setRowChoice(row, u"senden.."_s);
    const QString local = m_uploadDir + u'/' + name;
    const qint64 size = QFileInfo(local).size();
    // The check uses the plain archive's size, not the larger encrypted one, and free is reduced
    // by that same size after a successful store.
    if (size >= free) {
        ShowError(u"Nicht genügend Speicherplatz auf dem Server!"_s);
        m_observer.protocol(u"Nicht genügend Speicherplatz auf dem Server!"_s);
        setRowChoice(row, kErr);
        return false;
    }
    QString error;
    // A kill before the archive has its name in the vault is told at the
    // next start.
    RunNote note(CutOffRunKind::VaultUpload, name, {});
    try {
        // Declared inside the try, the temporary file is removed before the catch runs; encryption
        // errors arrive as DbError.
        const LocalTemporary temp(FtpTempFileName(name));
        EncryptFileAes(local, temp.path(), m_settings.cipherKey);
        m_observer.progressMaximum(QFileInfo(temp.path()).size());
        if (m_client->store(temp.path(), name, VaultWorkName(name)))
            note.markDone();
        else
            error = m_client->lastError();
    } catch (const DbError& e) {
        error = e.message();
        if (!aborted())
            ShowError(error);
    }
    if (!error.isEmpty()) {
        m_observer.protocol(name + u" (ERR)"_s);
        if (!aborted())
            m_observer.protocol(error);
        setRowChoice(row, kErr);
        return false;
    }
    m_observer.protocol(name + u" (OK)"_s);
    setRowChoice(row, kOk);
    free -= size;
    m_observer.protocol(freeSpaceLine(free));
    return true;
}

bool FtpVaultTransfer::runUpload() {
    RunFailureLog log(u"Tresor-Versand"_s);
    // The abort flag stays set after an abort until a run clears it, so this must come before any
    // client call of the run.
    m_client->clearAbort();
    RemoveLeftoverBackupWork(ProgramDir);
    m_observer.stateLine(u"Daten werden versendet..."_s);
    bool ok = false;
    if (connect() && enterVault(true, false)) {
        qint64 free = freeSpace();
        m_observer.protocol(freeSpaceLine(free));
        m_observer.protocol(u"Transfer zum Ftp-Server beginnt."_s);
        ok = true;
        // Only Ja rows are sent, and the loop stops at the first failed row, leaving later Ja rows
        // unsent.
        for (int row = 0; row < m_rows.size() && ok && !aborted(); ++row)
            if (m_rows.at(row).choice == kYes)
                ok = uploadRow(row, free);
    }
    closeConnection();
    ok = ok && !aborted();
    // The log names what is still to be sent, whatever stopped the run.
    QStringList unsent;
    // Rows still at Ja, at ERR or stuck at "senden.." are named as unsent; OK rows and rows the
    // user set to Nein are not.
    for (const FtpRow& row : m_rows)
        if (row.choice != kOk && row.choice != kNo)
            unsent << row.name;
    if (!unsent.isEmpty())
        log.setUndone(u"Nicht versandt: "_s + unsent.join(u", "_s) + u'.');
    finishRun(u"Upload"_s, ok, u"Datentransfer beendet"_s,
              u"Beim DatenTransfer ist ein Fehler aufgetreten!"_s, log);
    return ok;
}

int FtpVaultTransfer::listInto(const QString& ext, const QString& ext2) {
    m_rows.clear();
    // The view is emptied first, so a failed listing shows no rows from an earlier call.
    m_observer.rowsChanged();
    if (!connect())
        return -1;
    m_observer.protocol(u"Liste der bereitstehenden Daten wird abgerufen"_s);
    if (!enterVault(false, true))
        return -1;
    QList<TFTPListItem> items;
    if (!listVaultDirectory(items)) {
        if (!aborted())
            ShowError(u"Listenabruf konnte nicht ausgeführt werden."_s + directoryHint());
        m_observer.protocol(u"Listenabruf konnte nicht ausgeführt werden."_s);
        return -1;
    }
    const bool everyKind = ext.isEmpty();
    for (const TFTPListItem& item : items) {
        if (aborted())
            break;
        // An upload under way (or cut off) is no archive: its working name
        // starts with "." and is skipped with the other hidden files.
        if (item.kind == u'?' || item.kind == u'D' || item.name.startsWith(u'.'))
            continue;
        // Only names of the archive form: they become local file names.
        if (!IsBackupArchiveName(item.name) ||
            (!everyKind && !MatchesBackupKind(item.name, ext, ext2)))
            continue;
        m_rows.append({item.name, DescribeBackupFile(item.name), kNo, item.size});
    }
    const bool newestFirst = !everyKind;
    // Servers list in no fixed order: the full name settles equal keys.
    std::sort(m_rows.begin(), m_rows.end(), [newestFirst](const FtpRow& a, const FtpRow& b) {
        const QString ka = BackupRowKey(a.name) + a.name;
        const QString kb = BackupRowKey(b.name) + b.name;
        return newestFirst ? ka > kb : ka < kb;
    });
    m_observer.protocol(u"Listenabruf beendet."_s);
    m_observer.rowsChanged();
    // Returns -1 when connect, entering the vault or listing failed (each has already reported), 0
    // after an abort, otherwise the number of rows.
    return aborted() ? 0 : int(m_rows.size());
}

int FtpVaultTransfer::listDownloads(const QString& ext, const QString& ext2) {
    m_client->clearAbort();
    m_ext = ext;
    m_ext2 = ext2;
    m_firstFetched.clear();
    m_observer.stateLine(u"Datenliste wird abgerufen..."_s);
    RunFailureLog log(u"Tresor-Abruf"_s);
    // An empty second extension reaches listInto as "###", while m_ext2 keeps it empty so that
    // localName sees no pair.
    const int count = listInto(ext, ext2.isEmpty() ? u"###"_s : ext2);
    closeConnection();
    if (count <= 0) {
        m_observer.stateLine({});
        if (aborted())
            log.fail(u"Die Übertragung wurde abgebrochen."_s);
        ShowError(u"Es stehen keine Dateien zum Download bereit!"_s);
        // A vault that could not be read is a failure; an empty one is none.
        if (count < 0)
            log.fail();
        return 0;
    }
    m_observer.stateLine(u"Bitte Dateien markieren"_s);
    return count;
}

QString FtpVaultTransfer::localName(const QString& vaultName) {
    const QString stem = QFileInfo(vaultName).completeBaseName();
    const QString ext = QFileInfo(vaultName).suffix();
    // A stem already renamed in this run maps to the same new stem, so a companion follows its
    // main archive even if no file of its extension exists locally.
    if (const auto it = m_localStems.constFind(stem); it != m_localStems.cend())
        return *it + u'.' + ext;
    // The archives of one run (a database archive and its companion) are
    // named apart together, so that they keep one number.
    const bool pair = !m_ext2.isEmpty() && (ext == m_ext || ext == m_ext2);
    const QStringList family = pair ? QStringList{m_ext, m_ext2} : QStringList{ext};
    // A pair is renamed when either extension is taken locally: with only a local .CCB present, a
    // downloaded .CCA of that stem is renamed as well.
    const bool taken = std::any_of(family.begin(), family.end(), [&](const QString& e) {
        return QFileInfo::exists(QDir(BackupDir).filePath(stem + u'.' + e));
    });
    if (!taken)
        return vaultName;
    // The date is read from the ten characters after the two-character prefix; an unreadable date
    // or no free name gives an empty name, which downloadRow marks ERR.
    const QDate day = QDate::fromString(vaultName.mid(2, 10), u"dd.MM.yyyy"_s);
    QString name;
    QString companion;
    if (!day.isValid() || !NextArchiveName(BackupDir, vaultName.left(2), family.first(),
                                           pair ? family.last() : QString(), name, companion, day))
        return {};
    m_localStems.insert(stem, QFileInfo(name).completeBaseName());
    return QFileInfo(name).completeBaseName() + u'.' + ext;
}

bool FtpVaultTransfer::downloadRow(int row, bool deleteAfterDownload, bool& deletedAll) {
    const FtpRow entry = m_rows.at(row);
    m_observer.selectRow(row);
    setRowChoice(row, u"empf..."_s);
    m_observer.progressMaximum(entry.size);
    const QString localFileName = localName(entry.name);
    if (localFileName.isEmpty()) {
        m_observer.protocol(entry.name + u" (ERR)"_s);
        setRowChoice(row, kErr);
        return false;
    }
    const QString local = QDir(BackupDir).filePath(localFileName);
    // The archive is checked under a working name before it replaces one of ours.
    const QString plain = QDir(BackupDir).filePath(u"."_s + entry.name + u".neu"_s);
    QString error;
    QString incomplete;
    // The working name is no leftover for another workstation's backup.
    const BackupWorkHold hold(BackupDir);
    // A kill before the archive has its name in the backup directory is
    // told at the next start, naming the archive chosen in the vault (and
    // the local name it was to get when that differs).
    RunNote note(CutOffRunKind::VaultDownload, entry.name,
                 localFileName == entry.name ? QStringList() : QStringList{localFileName});
    // Declared after the hold and the note, the temporary file is removed before either of them is
    // released.
    const LocalTemporary temp(FtpTempFileName(entry.name));
    if (!QDir().mkpath(BackupDir) || !m_client->retrieve(entry.name, temp.path())) {
        error = m_client->lastError();
    } else if (const qint64 expected = ExpectedAesFileSize(temp.path()),
               got = QFileInfo(temp.path()).size();
               expected > got) {
        // Cut off in its upload: no key would make it readable.
        incomplete = u"Die Datei %1 im Tresor ist unvollständig: sie enthält %2 von %3 Bytes. Ihre "
                     u"Übertragung in den Tresor wurde abgebrochen, daher lässt sie sich nicht "
                     u"entschlüsseln.\rLöschen Sie sie mit \"Tresor aufräumen\" und legen Sie die "
                     u"Sicherung erneut im Tresor ab."_s.arg(entry.name, ByteCountText(got),
                                                             ByteCountText(expected));
    } else {
        try {
            DecryptFileAes(temp.path(), plain, m_settings.cipherKey);
            // Only a sound archive replaces one of ours.
            error = decryptedArchiveProblem(plain, entry.name);
            // Access is restricted before the rename, so the archive never stands under its name
            // with wider access.
            if (error.isEmpty() && (!RestrictToDataFileAccess(plain) || !replaceFile(plain, local)))
                error = u"Datei "_s + local + u" kann nicht erzeugt werden!"_s;
            if (error.isEmpty())
                note.markDone();
        } catch (const DbError& e) {
            error = e.message();
        }
    }
    // After a successful rename the working file no longer exists; on every failure this removes
    // the partial result.
    removeIfThere(plain);
    if (!incomplete.isEmpty()) {
        ShowError(incomplete);
        m_observer.protocol(entry.name + u" (ERR)"_s);
        m_observer.protocol(u"%1 ist unvollständig (%2 von %3 Bytes)."_s.arg(
            entry.name, ByteCountText(QFileInfo(temp.path()).size()),
            ByteCountText(ExpectedAesFileSize(temp.path()))));
        setRowChoice(row, kErr);
        return false;
    }
    if (!error.isEmpty()) {
        if (!aborted())
            ShowError(u"Decrypt-Error:"_s + error);
        m_observer.protocol(entry.name + u" (ERR)"_s);
        setRowChoice(row, kErr);
        return false;
    }
    m_observer.protocol(localFileName == entry.name
                            ? QString(entry.name + u" (OK)"_s)
                            : entry.name + u" (OK, gespeichert als "_s + localFileName +
                                  u", da eine Sicherung dieses Namens schon vorhanden ist)"_s);
    setRowChoice(row, kOk);
    if (m_firstFetched.isEmpty())
        m_firstFetched = localFileName;
    // A failed server delete does not fail the row, but it clears deletedAll, so runDownload
    // reports the run as failed.
    if (deleteAfterDownload) {
        if (m_client->remove(entry.name)) {
            m_observer.protocol(entry.name + u" vom Server gelöscht."_s);
        } else {
            m_observer.protocol(entry.name + u" konnte nicht vom Server gelöscht werden."_s);
            deletedAll = false;
        }
    }
    return true;
}

bool FtpVaultTransfer::runDownload(bool deleteAfterDownload) {
    if (!anyMarked())
        return false;
    RunFailureLog log(u"Tresor-Abruf"_s);
    m_client->clearAbort();
    m_observer.stateLine(u"Daten werden heruntergeladen..."_s);
    bool ok = false;
    bool deletedAll = true;
    // The stem mapping lives for one run, so names chosen earlier do not carry over to later
    // downloads.
    m_localStems.clear();
    RemoveLeftoverBackupWork(ProgramDir);
    if (connect() && enterVault(false, false)) {
        m_observer.protocol(u"Transfer vom Ftp-Server beginnt."_s);
        ok = true;
        for (int row = 0; row < m_rows.size() && ok && !aborted(); ++row)
            if (m_rows.at(row).choice == kYes)
                ok = downloadRow(row, deleteAfterDownload, deletedAll);
    }
    closeConnection();
    // A download whose server delete failed makes the run fail even though every marked archive
    // arrived.
    ok = ok && deletedAll && !aborted();
    finishRun(u"Download"_s, ok, u"Datenaustausch beendet"_s,
              u"Beim Datenaustausch ist ein Fehler aufgetreten!"_s, log);
    return ok;
}

int FtpVaultTransfer::listVault() {
    m_client->clearAbort();
    m_observer.stateLine(u"Datenliste wird abgerufen..."_s);
    const int count = listInto({}, {});
    closeConnection();
    // A negative count has already shown its error; only a readable, empty vault gets the info
    // message, and callers always receive 0 or more.
    m_observer.stateLine(count > 0 ? u"Bitte Dateien markieren"_s : QString());
    // A vault that could not be read has said so: it is not an empty one.
    if (count == 0 && !aborted())
        ShowInfo(u"Es wurden keine Sicherungsdateien gefunden"_s);
    return qMax(count, 0);
}

bool FtpVaultTransfer::deleteMarked() {
    if (!anyMarked())
        return false;
    RunFailureLog log(u"Tresor aufräumen"_s);
    m_client->clearAbort();
    m_observer.stateLine(u"Daten werden gelöscht..."_s);
    bool ok = false;
    if (connect() && enterVault(false, true)) {
        ok = true;
        for (int row = 0; row < m_rows.size() && ok && !aborted(); ++row) {
            if (m_rows.at(row).choice != kYes)
                continue;
            const QString name = m_rows.at(row).name;
            m_observer.selectRow(row);
            // The first refused delete stops the loop; its row shows ERR and later marked rows
            // stay Ja.
            ok = m_client->remove(name);
            setRowChoice(row, ok ? kOk : kErr);
            m_observer.protocol(ok ? name + u" vom Server gelöscht."_s : name + u" (ERR)"_s);
        }
    }
    closeConnection();
    ok = ok && !aborted();
    finishRun(u"Aufräumen"_s, ok, u"Der Tresor wurde aufgeräumt"_s,
              u"Beim Aufräumen des Tresors ist ein Fehler aufgetreten!"_s, log);
    return ok;
}

bool FtpUploadArchives(const QString& archivePath, FtpObserver& observer) {
    FtpVaultTransfer transfer(observer);
    // The upload runs only when the main archive could be read into the rows.
    return transfer.prepareUpload(archivePath) && transfer.runUpload();
}

bool FtpDownloadArchives(const QString& ext, const QString& ext2, FtpObserver& observer,
                         const FtpDownloadChoice& choose, QString& name) {
    name.clear();
    FtpVaultTransfer transfer(observer);
    if (transfer.listDownloads(ext, ext2) == 0)
        return false;
    // choose shows the list; no value means the user cancelled, otherwise the value says whether
    // downloaded archives are deleted from the server.
    const std::optional<bool> deleteAfterDownload = choose(transfer);
    if (!deleteAfterDownload)
        return false;
    transfer.runDownload(*deleteAfterDownload);
    name = transfer.firstFetched();
    // Success means at least one archive arrived, even if a later row or a server delete failed;
    // name is the local name of the first one.
    return !name.isEmpty();
}
