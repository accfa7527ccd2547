/*
 * Entry points for backing up, restoring and deleting archives of the client's databases and of
 * four file kinds; each checks rights, builds BackupDialogArgs and hands them to RunBackupDialog.
 * The dialog and the vault transfers are reached only through the function table of
 * DataSafetyWindowsRegistry, and a missing dialog is reported as a DbError instead of being
 * skipped. RunBackupDialog pauses timer work, closes the client's open tables for the run and
 * reopens them after it. The result is set to 1 (no run completed) before each run and read back
 * afterwards to decide on the vault upload. A database restore also gets hooks that release and
 * reopen the client's databases.
 */
#include "datasafety/backupentries.h"

#include "core/data/clientswitch.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/timerworkpause.h"
#include "core/doorgate.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/rights/functionright.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "core/settings/programsettings.h"
#include "core/values/datetext.h"
#include "datasafety/datasafety.h"
#include "datasafety/opendatasets.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/session.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBackupMenu = 48; // "Datensicherungs-Menü"
constexpr int kRestore = 51;    // "Daten-Restauration"
const QString kPrefix = u"FB"_s;
const QString kMask = u"*.*"_s;
const QString kClientAlias = u"LumoDB"_s;

// Per kind: the archive extension, the start of the default backup comment (today's date is
// appended) and a function that returns the directory to archive.
struct KindData {
    QString ext;
    QString commentPrefix;
    QString (*dir)();
};

// The directory globals are read when a run starts, so a directory changed since the program
// started is the one used.
QString qrfdDir() {
    return QrfdDir;
}
QString imExDir() {
    return ImExDir;
}
QString wordDir() {
    return WordDir;
}
QString textbstDir() {
    return TextbstDir;
}

// Databases yields a null dir function, so backupDataKind and restoreDataKind, which call
// data.dir(), must only get the four file kinds; the database entries build their own arguments.
KindData kindData(BackupKind kind) {
    switch (kind) {
    case BackupKind::Layouts:
        return {u"CCL"_s, u"Sicherung der Formular-Layouts am "_s, &qrfdDir};
    case BackupKind::Definitions:
        return {u"CCE"_s, u"Sicherung der Import/Export-Definitionen am "_s, &imExDir};
    case BackupKind::DunningTemplates:
        return {u"CCM"_s, u"Sicherung der Mahnungbrief-Vorlagen am "_s, &wordDir};
    case BackupKind::TextModules:
        return {u"CCT"_s, u"Sicherung der Textbausteine am "_s, &textbstDir};
    case BackupKind::Databases:
        break;
    }
    return {u"CCB"_s, {}, nullptr};
}

// Sets every field except userCount, the two hooks and atOnce, which keep their defaults of 1,
// empty and false; dbVersion is always CurrentDbVersion, and prefix and mask are the fixed "FB"
// and "*.*".
BackupDialogArgs argsFor(int mode, const QString& target, const QString& source,
                         const QString& source2, const QString& comment, const QString& ext,
                         const QString& ext2) {
    BackupDialogArgs args;
    args.mode = mode;
    args.dbVersion = CurrentDbVersion;
    args.prefix = kPrefix;
    args.targetPath = target;
    args.sourceDir = source;
    args.sourceDir2 = source2;
    args.comment = comment;
    args.ext = ext;
    args.ext2 = ext2;
    args.mask = kMask;
    return args;
}

const DataSafetyWindows& windows() {
    return DataSafetyWindowsRegistry();
}

// A program without the dialog's window (a test of a library below it)
// says so instead of pretending to have backed up.
void requireDialog() {
    if (!windows().backupDialog)
        throw DbError(u"Der Datensicherungsdialog steht nicht zur Verfügung."_s);
}

// Every entry starts with no run completed and the dialog at hand.
bool enter(BackupKind kind, int mode) {
    requireDialog();
    // The result is set to 1 before the rights check, so a refused right leaves GetBackupResult at
    // "no run completed" and uploadAfterVaultBackup uploads nothing.
    SetBackupResult(1);
    return CheckBackupRights(kind, mode);
}

// Workstations on the client's databases. Without an open database (a
// start-up whose client is damaged) the workstations registered right now:
// one of them may still have the database open.
int userCount() {
    // With the client alias open, the engine's count is used; otherwise, without a network
    // directory, the count is 1, this workstation alone.
    if (table::aliases::openedDatabase(kClientAlias))
        return GetBdeUserCount();
    if (NetDir.isEmpty())
        return 1;
    // A session opened on NetDir only to read how many workstations are registered.
    table::Session probe(NetDir, u"Datensicherung"_s);
    return probe.userCount();
}

// The client's databases are released for a restore and afterwards opened
// again as a client switch opens them, with the forms' tables and the title.
void releaseClientDatabases() {
    // Without a data module nothing is released, and reopenClientDatabases then also returns
    // early, so the two hooks stay paired.
    if (HasDataModule1())
        DataModule1().CloseDatabases();
}

void reopenClientDatabases() {
    if (!HasDataModule1())
        return;
    // A failed reopen would leave the program running without its client's databases, so the error
    // is shown and the event loop is told to exit with code 1.
    if (!OpenMandant()) {
        ShowError(u"Die Datenbanken des Mandanten "_s + QString::number(MandantNr) +
                  u" können nicht wieder geöffnet werden.\rDas Programm wird beendet."_s);
        QCoreApplication::exit(1);
        return;
    }
    // The dialog is still open: the timer work waits until it has closed.
    DataModule1().DisableTimerWork();
    RefreshMainTitle();
}

void setDatabaseRestoreHooks(BackupDialogArgs& args) {
    args.userCount = userCount();
    args.releaseDatabases = &releaseClientDatabases;
    args.reopenDatabases = &reopenClientDatabases;
}

// Uploads only after a vault backup that completed (result 0) and only when an upload function is
// registered; the file sent is LastArchivePath, the last main archive written.
void uploadAfterVaultBackup(int mode) {
    if (mode == VaultBackup && GetBackupResult() == 0 && windows().ftpUpload)
        windows().ftpUpload(LastArchivePath());
}

// Fetches archives of the kind from the vault; true when the first fetched
// is to be restored at once.
bool fetchFromVault(const QString& ext, const QString& ext2) {
    // ftpDownload fills name with the first archive fetched; a missing download function, a false
    // return or an empty name each end the restore before the dialog opens.
    QString name;
    if (!windows().ftpDownload || !windows().ftpDownload(ext, ext2, name) || name.isEmpty())
        return false;
    // Stored so that LastArchivePath names the fetched archive while the dialog runs.
    SetLastArchivePath(name);
    return AskYesNo(u"Sicherungsdaten sofort aktivieren?"_s);
}

void backupDataKind(BackupKind kind, int mode) {
    if (!enter(kind, mode))
        return;
    const KindData data = kindData(kind);
    // Transport backups go to TransportDir, local and vault backups to BackupDir; the comment is,
    // for example, "Sicherung der Textbausteine am " followed by TodayStr().
    RunBackupDialog(argsFor(mode, mode == TransportBackup ? TransportDir : BackupDir, data.dir(),
                            {}, data.commentPrefix + TodayStr(), data.ext, {}));
    uploadAfterVaultBackup(mode);
}

void restoreDataKind(BackupKind kind, int mode) {
    if (!enter(kind, mode))
        return;
    const KindData data = kindData(kind);
    // The count is taken before the vault download and passed as it was then.
    const int users = userCount();
    if (mode == VaultRestore && !fetchFromVault(data.ext, {}))
        return;
    // File-kind restores get no release or reopen hooks, only the user count.
    BackupDialogArgs args = argsFor(mode, mode == TransportRestore ? TransportDir : BackupDir,
                                    data.dir(), {}, {}, data.ext, {});
    args.userCount = users;
    RunBackupDialog(args);
}

void deleteDataKindBackups(BackupKind kind) {
    if (!enter(kind, DeleteBackupsMode))
        return;
    // File-kind archives are always deleted from BackupDir; the database deletion takes its
    // directory from the caller.
    RunBackupDialog(argsFor(DeleteBackupsMode, BackupDir, {}, {}, {}, kindData(kind).ext, {}));
}

} // namespace

// A function-local static, so the whole program shares one table; an entry nobody registered tests
// false in the checks below.
DataSafetyWindows& DataSafetyWindowsRegistry() {
    static DataSafetyWindows windows;
    return windows;
}

// The vault needs all four functions: dialog, upload, download and clean-up. Any other service
// value gives false.
bool DataSafetyWindowsAvailable(int service) {
    const DataSafetyWindows& w = windows();
    switch (DataSafetyService(service)) {
    case DataSafetyService::DatabaseBackup:
    case DataSafetyService::FileGroupBackup:
        return bool(w.backupDialog);
    case DataSafetyService::Vault:
        return w.backupDialog && w.ftpUpload && w.ftpDownload && w.ftpCleanUp;
    case DataSafetyService::PathForm:
        return bool(w.pathForm);
    case DataSafetyService::FtpForm:
        return bool(w.ftpSettingsForm);
    default:
        return false;
    }
}

// Each right is a pair of function number and right bit. For example, a transport restore of a
// file kind needs only export51, while one of the databases needs create51 and export48. An
// unknown mode gives an empty list.
QList<BackupRight> BackupRightsOf(BackupKind kind, int mode) {
    const BackupRight create48{kBackupMenu, rbCreate};
    const BackupRight export48{kBackupMenu, rbExport};
    const BackupRight delete48{kBackupMenu, rbDelete};
    const BackupRight create51{kRestore, rbCreate};
    const BackupRight export51{kRestore, rbExport};
    const BackupRight delete51{kRestore, rbDelete};
    const bool databases = kind == BackupKind::Databases;
    switch (mode) {
    case LocalBackup:
        return {create48};
    case TransportBackup:
        return databases ? QList<BackupRight>{create48, export48} : QList<BackupRight>{export48};
    case VaultBackup:
        return {create48, export48};
    case LocalRestore:
        return {create51};
    case TransportRestore:
        return databases ? QList<BackupRight>{create51, export48} : QList<BackupRight>{export51};
    case VaultRestore:
        return databases ? QList<BackupRight>{create51, export48}
                         : QList<BackupRight>{create51, export51};
    case DeleteBackupsMode:
        return {databases ? delete48 : delete51};
    default:
        return {};
    }
}

// Checks the rights in list order and stops at the first one missing; an empty list passes.
bool CheckBackupRights(BackupKind kind, int mode) {
    // The refusal names the backup function and right the user lacks.
    for (const BackupRight& right : BackupRightsOf(kind, mode))
        if (!CheckFunctionRight({right.function, quint8(right.bit)}))
            return false;
    return true;
}

void RunBackupDialog(const BackupDialogArgs& args) {
    // Set again here so that a refused door or a thrown error leaves the result at 1.
    SetBackupResult(1);
    // Every table of the client closes while the dialog works: what the
    // windows hold is settled first, or the backup does not begin.
    if (!PassDoor(Door::StartsRun, u"Datensicherung"_s))
        return;
    // Held until the function returns, so timer work stays paused through the reopen of the tables
    // as well.
    const TimerWorkPause pause;
    TOpenList openList;
    // requireDialog runs before closeAll, so a missing dialog throws before anything is closed;
    // reopenAll runs after both catch paths. Abort ends the run with no message and no log entry,
    // while DbError is logged and shown.
    try {
        requireDialog();
        openList.closeAll(kClientAlias);
        windows().backupDialog(args);
    } catch (const Abort&) {
    } catch (const DbError& error) {
        WriteLog(u"Datensicherung: "_s + error.message());
        ShowError(error.message());
    }
    // Pending events are processed before the tables reopen, and only when an application object
    // exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    openList.reopenAll();
}

// The entries ------------------------------------------------------------------

namespace {

void backupDatabasesIn(int mode, const QString& comment, bool atOnce) {
    // DataDir is written as the "CCB" archive and AblageDir as the second archive, "CCA", of the
    // same run.
    BackupDialogArgs args = argsFor(mode, mode == TransportBackup ? TransportDir : BackupDir,
                                    DataDir, AblageDir, comment, u"CCB"_s, u"CCA"_s);
    args.atOnce = atOnce;
    RunBackupDialog(args);
}

} // namespace

void BackupDatabases(int mode, const QString& comment, bool atOnce) {
    if (!enter(BackupKind::Databases, mode))
        return;
    backupDatabasesIn(mode, comment, atOnce);
    uploadAfterVaultBackup(mode);
}

// Leaves out the rights check of enter but keeps the dialog check and the result reset; the run is
// always a local backup.
void BackupDatabasesBeforeRun(const QString& comment, bool atOnce) {
    requireDialog();
    SetBackupResult(1);
    backupDatabasesIn(LocalBackup, comment, atOnce);
}

void RestoreDatabases(int mode) {
    if (!enter(BackupKind::Databases, mode))
        return;
    const int users = userCount();
    // A vault restore with nothing fetched, or with the question about activating at once
    // declined, opens no dialog.
    if (mode == VaultRestore && !fetchFromVault(u"CCB"_s, u"CCA"_s))
        return;
    BackupDialogArgs args = argsFor(mode, mode == TransportRestore ? TransportDir : BackupDir,
                                    DataDir, AblageDir, {}, u"CCB"_s, u"CCA"_s);
    setDatabaseRestoreHooks(args);
    // The count taken before the vault download replaces the one that setDatabaseRestoreHooks has
    // just taken.
    args.userCount = users;
    RunBackupDialog(args);
}

void DeleteDatabaseBackups(const QString& dir) {
    if (!enter(BackupKind::Databases, DeleteBackupsMode))
        return;
    RunBackupDialog(argsFor(DeleteBackupsMode, dir, {}, {}, {}, u"CCB"_s, u"CCA"_s));
}

void BackupFormularLayouts() {
    backupDataKind(BackupKind::Layouts, LocalBackup);
}
void BackupFormularLayoutsToDrive() {
    backupDataKind(BackupKind::Layouts, TransportBackup);
}
void BackupFormularLayoutsToVault() {
    backupDataKind(BackupKind::Layouts, VaultBackup);
}
void RestoreFormularLayouts() {
    restoreDataKind(BackupKind::Layouts, LocalRestore);
}
void RestoreFormularLayoutsFromDrive() {
    restoreDataKind(BackupKind::Layouts, TransportRestore);
}
void RestoreFormularLayoutsFromVault() {
    restoreDataKind(BackupKind::Layouts, VaultRestore);
}
void DeleteFormularLayoutBackups() {
    deleteDataKindBackups(BackupKind::Layouts);
}

void BackupImportExportDefinitionen() {
    backupDataKind(BackupKind::Definitions, LocalBackup);
}
void BackupImportExportDefinitionenToDrive() {
    backupDataKind(BackupKind::Definitions, TransportBackup);
}
void BackupImportExportDefinitionenToVault() {
    backupDataKind(BackupKind::Definitions, VaultBackup);
}
void RestoreImportExportDefinitionen() {
    restoreDataKind(BackupKind::Definitions, LocalRestore);
}
void RestoreImportExportDefinitionenFromDrive() {
    restoreDataKind(BackupKind::Definitions, TransportRestore);
}
void RestoreImportExportDefinitionenFromVault() {
    restoreDataKind(BackupKind::Definitions, VaultRestore);
}
void DeleteImportExportDefinitionBackups() {
    deleteDataKindBackups(BackupKind::Definitions);
}

void BackupMahnbriefVorlagen() {
    backupDataKind(BackupKind::DunningTemplates, LocalBackup);
}
void BackupMahnbriefVorlagenToDrive() {
    backupDataKind(BackupKind::DunningTemplates, TransportBackup);
}
void BackupMahnbriefVorlagenToVault() {
    backupDataKind(BackupKind::DunningTemplates, VaultBackup);
}
void RestoreMahnbriefVorlagen() {
    restoreDataKind(BackupKind::DunningTemplates, LocalRestore);
}
void RestoreMahnbriefVorlagenFromDrive() {
    restoreDataKind(BackupKind::DunningTemplates, TransportRestore);
}
void RestoreMahnbriefVorlagenFromVault() {
    restoreDataKind(BackupKind::DunningTemplates, VaultRestore);
}
void DeleteMahnbriefVorlagenBackups() {
    deleteDataKindBackups(BackupKind::DunningTemplates);
}

void BackupTextbausteine() {
    backupDataKind(BackupKind::TextModules, LocalBackup);
}
void BackupTextbausteineToDrive() {
    backupDataKind(BackupKind::TextModules, TransportBackup);
}
void BackupTextbausteineToVault() {
    backupDataKind(BackupKind::TextModules, VaultBackup);
}
void RestoreTextbausteine() {
    restoreDataKind(BackupKind::TextModules, LocalRestore);
}
void RestoreTextbausteineFromDrive() {
    restoreDataKind(BackupKind::TextModules, TransportRestore);
}
void RestoreTextbausteineFromVault() {
    restoreDataKind(BackupKind::TextModules, VaultRestore);
}
void DeleteTextbausteineBackups() {
    deleteDataKindBackups(BackupKind::TextModules);
}

// The order matters: a missing clean-up function throws; unconfigured FTP shows either the damage
// text or the setup hint; only then is the delete right of the backup menu checked.
void CleanUpVault() {
    if (!windows().ftpCleanUp)
        throw DbError(u"Das Aufräumen des Tresors steht nicht zur Verfügung."_s);
    if (!IsFtpConfigured()) {
        const QString damage = FtpSettingsDamage();
        ShowError(damage.isEmpty() ? u"Sie müssen zuerst Ihren Ftp-Zugang einrichten!"_s : damage);
        return;
    }
    if (!CheckDeleteRight(kBackupMenu))
        return;
    windows().ftpCleanUp();
}

void ShowPathForm() {
    // An unregistered form throws instead of silently doing nothing, as do the FTP settings below.
    if (!windows().pathForm)
        throw DbError(u"Die Einstellung der Sicherungspfade steht nicht zur Verfügung."_s);
    windows().pathForm();
}

void ShowFtpSettings() {
    if (!windows().ftpSettingsForm)
        throw DbError(u"Die Einrichtung des Ftp-Zugangs steht nicht zur Verfügung."_s);
    windows().ftpSettingsForm();
}
