#include "core/gui/datasafetymenu.h"

#include "core/files/programdirs.h"
#include "core/gui/mainform.h"
#include "core/gui/menuentryrights.h"
#include "core/importdefinitions.h"
#include "core/messages/messages.h"
#include "core/values/datetext.h"
#include "datasafety/accounting/accountingexports.h"
#include "datasafety/autobackup.h"
#include "datasafety/backupentries.h"
#include "datasafety/datasafety.h"
#include "datasafety/datasafetyrights.h"
#include "datasafety/interchangeentries.h"
#include "datasafety/shippeddefinitions.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QMenu>
#include <QPoint>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;
using Service = DataSafetyService;

namespace {
std::function<void()>& dbReorgOpener() {
    static std::function<void()> opener;
    return opener;
}
} // namespace

void SetDbReorgOpener(std::function<void()> opener) {
    dbReorgOpener() = std::move(opener);
}

namespace {

// What an entry of a service not built yet waits for.
QString waitsFor(Service service) {
    switch (service) {
    case Service::DatabaseBackup:
        return u"die Datensicherung der Datenbanken"_s;
    case Service::FileGroupBackup:
        return u"die Sicherung der Layouts, Definitionen, Vorlagen und Textbausteine"_s;
    case Service::Vault:
        return u"die Übertragung in den Tresor"_s;
    case Service::PathForm:
        return u"die Einstellung der Sicherungspfade"_s;
    case Service::FtpForm:
        return u"die Einrichtung des Ftp-Zugangs"_s;
    case Service::ImportExport:
        return u"den Datenimport und -export"_s;
    case Service::Datev:
        return u"die Datev-Schnittstelle"_s;
    case Service::ArchiveBrowsers:
        return u"die Datenablage"_s;
    case Service::DocumentViewer:
        return u"die Dokumentanzeige"_s;
    }
    return {};
}

// Empty when the service is part of this build.
QString waiting(Service service) {
    return IsDataSafetyServiceAvailable(service) ? QString() : waitsFor(service);
}

QList<FunctionRight> needsOf(BackupKind kind, int mode) {
    QList<FunctionRight> needs;
    for (const BackupRight& right : BackupRightsOf(kind, mode))
        needs.append({right.function, quint8(right.bit)});
    return needs;
}

// An entry of the backup menu: enabled exactly when its service is built and
// the user holds the rights of its backup mode.
QAction* addBackupEntry(QMenu* menu, QWidget* owner, const QString& caption, Service service,
                        BackupKind kind, int mode, std::function<void()> action) {
    return AddGatedEntry(menu, owner, caption, needsOf(kind, mode), std::move(action),
                         waiting(service));
}

QString withDateAndTime(const QString& pattern) {
    QString text = pattern;
    const qsizetype first = text.indexOf(u"%s"_s);
    if (first >= 0)
        text.replace(first, 2, TodayStr());
    const qsizetype second = text.indexOf(u"%s"_s);
    if (second >= 0)
        text.replace(second, 2, NowTimeStr());
    return text;
}

const QString kNoFtp = u"Sie müssen zuerst Ihren Ftp-Zugang einrichten!"_s;

// The four file groups in menu order, with their entries of each mode.
const BackupKind kGroups[4] = {BackupKind::Layouts, BackupKind::Definitions,
                               BackupKind::DunningTemplates, BackupKind::TextModules};

struct GroupEntry {
    QString caption;
    BackupKind kind;
    int mode;
    void (*action)();
};

// A submenu that moves the databases and the four file groups to or from a
// transport medium or the vault; each group's caption ends with the verb.
struct TransferMenu {
    QString title;
    QString databaseCaption;
    Service databaseService;
    std::function<void()> databaseAction;
    QString verb;
    Service groupService;
    int mode;
    void (*groups[4])();
    bool needsFtp = false; // the vault: every entry needs the FTP access first
};

std::function<void()> withFtp(std::function<void()> action) {
    return [action = std::move(action)] {
        if (!IsFtpConfigured()) {
            const QString damage = FtpSettingsDamage();
            ShowError(damage.isEmpty() ? kNoFtp : damage);
            return;
        }
        action();
    };
}

void addTransferMenu(QMenu* menu, QWidget* owner, const TransferMenu& t) {
    const auto guarded = [&t](const std::function<void()>& action) {
        return t.needsFtp ? withFtp(action) : action;
    };
    QMenu* sub = menu->addMenu(t.title);
    addBackupEntry(sub, owner, t.databaseCaption, t.databaseService, BackupKind::Databases, t.mode,
                   guarded(t.databaseAction));
    const QString names[4] = {u"Formular-Layouts"_s, u"Import/Export-Definitionen"_s,
                              u"Mahnbrief-Vorlagen"_s, u"Textbausteine"_s};
    for (int i = 0; i < 4; ++i)
        addBackupEntry(sub, owner, names[i] + u' ' + t.verb, t.groupService, kGroups[i], t.mode,
                       guarded(t.groups[i]));
    FinishMenu(sub);
}

// The import and export entries work on the client's definitions: those it
// lacks of the shipped ones are written first (after the rights were checked).
std::function<void()> withDefinitions(std::function<void()> action) {
    return [action = std::move(action)] {
        EnsureShippedDefinitions(ImExDir);
        action();
    };
}

void chooseImportFile(const ImportDefinition& def, QWidget* owner) {
    const QString fileName = ImExDir + def.definitionFile;
    SfileSetting setting = ReadSfileSetting(fileName);
    if (setting.state == SfileSetting::FileMissing) {
        ShowError(MissingImportDefinitionMessage(fileName));
        return;
    }
    if (setting.state != SfileSetting::Found)
        return;
    const QString chosen = QFileDialog::getOpenFileName(
        owner, QString(), ImportFileDialogStart(setting.current, ImExDir));
    if (chosen.isEmpty())
        return;
    if (!WriteSfileSetting(fileName, setting, QDir::toNativeSeparators(chosen)))
        ShowError(u"Die Datei\r%1\rkonnte nicht gespeichert werden."_s.arg(fileName));
}

// The directory picker of the export-path entries: it lets the user create
// a new directory.
DirectoryChooser directoryChooser(QWidget* owner) {
    return [owner](const QString& start) {
        return QFileDialog::getExistingDirectory(owner, QString(), start);
    };
}

QPoint ownerAt(QWidget* owner, int dx, int dy) {
    return owner ? QPoint(owner->x() + dx, owner->y() + dy) : QPoint(dx, dy);
}

// The definition editor at the window's left edge just below it.
void editDefinition(QWidget* owner, const QString& file) {
    const QPoint at = ownerAt(owner, 0, owner ? owner->height() : 0);
    EditDefinitionFile(ImExDir + file, at.x(), at.y());
}

void runImport(const ImportDefinition& def) {
    if (OfferAutomaticBackupAsking(AutoBackupSwitch::Ask, ImportBackupQuestion(),
                                   def.backupComment + TodayStr()) == AutoBackupOutcome::Stopped)
        return;
    QCoreApplication::processEvents();
    RunImport(def.table, def.caption, def.definitionFile, def.dataFile, def.keyField);
}

void runCustomerExport(QWidget* owner, const InterchangeEntry& e) {
    if (OfferAutomaticBackupAsking(AutoBackupSwitch::Ask, ExportBackupQuestion(),
                                   u"Autosicherung vor Export der Kundendaten am "_s +
                                       TodayStr()) == AutoBackupOutcome::Stopped)
        return;
    // The customers the customer list shows now.
    const QPoint at = ownerAt(owner, 200, 200);
    RunExport(u"TabKunden"_s, u"Datenexport : Kundendaten"_s, e.definitionFile, e.outputFile,
              TableFilterText(u"TabKunden"_s), at.x(), at.y());
}

// What an entry of the table does, and what it waits for while its service
// is not part of this build.
struct EntryWork {
    std::function<void()> run;
    QString waiting;
    // Editing a definition or choosing a folder leaves the windows as they are.
    Door door = Door::StartsRun;
};

EntryWork workOf(const InterchangeEntry& e, QWidget* owner) {
    using Kind = InterchangeEntry::Kind;
    switch (e.kind) {
    case Kind::Import:
        return {withDefinitions([def = ImportDefinitionOf(e)] { runImport(def); }),
                waiting(Service::ImportExport)};
    case Kind::ImportFile:
        return {
            withDefinitions([def = ImportDefinitionOf(e), owner] { chooseImportFile(def, owner); }),
            {},
            Door::OpensWindow};
    case Kind::Definition:
        return {withDefinitions([owner, file = e.definitionFile] { editDefinition(owner, file); }),
                waiting(Service::ImportExport), Door::OpensWindow};
    case Kind::CustomerExport:
        return {withDefinitions([owner, e] { runCustomerExport(owner, e); }),
                waiting(Service::ImportExport)};
    case Kind::ExportPath:
        return {withDefinitions([owner, e] {
                    SetExportPath(e.definitionFile, e.outputFile, directoryChooser(owner));
                }),
                {},
                Door::OpensWindow};
    case Kind::AccountingExport:
        return {withDefinitions([caption = e.caption] { RunAccountingExport(caption); }),
                IsAccountingExportInstalled() ? QString() : u"die Fibu- und Lohnexporte"_s};
    case Kind::ExportForm:
        return {&ShowExportForm, waiting(Service::ImportExport)};
    case Kind::Datev:
        return {&ShowDatevForm, waiting(Service::Datev)};
    }
    return {};
}

} // namespace

void FillDatensicherungMenu(QMenu* menu, QWidget* owner) {
    addBackupEntry(menu, owner, u"Datenbanken sichern"_s, Service::DatabaseBackup,
                   BackupKind::Databases, LocalBackup, [] {
                       BackupDatabases(
                           LocalBackup,
                           withDateAndTime(u"Manuelle Datensicherung am %s um %s Uhr"_s));
                   });
    addBackupEntry(menu, owner, u"Datenbanken wiederherstellen"_s, Service::DatabaseBackup,
                   BackupKind::Databases, LocalRestore, [] { RestoreDatabases(LocalRestore); });
    menu->addSeparator();
    const GroupEntry groups[] = {
        {u"Formular-Layouts sichern"_s, BackupKind::Layouts, LocalBackup, &BackupFormularLayouts},
        {u"Formular-Layout wiederherstellen"_s, BackupKind::Layouts, LocalRestore,
         &RestoreFormularLayouts},
        {u"Import/Export-Definitionen sichern"_s, BackupKind::Definitions, LocalBackup,
         &BackupImportExportDefinitionen},
        {u"Import/Export-Definitionen wiederherstellen"_s, BackupKind::Definitions, LocalRestore,
         &RestoreImportExportDefinitionen},
        {u"Mahnbrief-Vorlagen sichern"_s, BackupKind::DunningTemplates, LocalBackup,
         &BackupMahnbriefVorlagen},
        {u"Mahnbrief-Vorlagen wiederherstellen"_s, BackupKind::DunningTemplates, LocalRestore,
         &RestoreMahnbriefVorlagen},
        {u"Textbausteine sichern"_s, BackupKind::TextModules, LocalBackup, &BackupTextbausteine},
        {u"Textbausteine wiederherstellen"_s, BackupKind::TextModules, LocalRestore,
         &RestoreTextbausteine},
    };
    for (const GroupEntry& g : groups)
        addBackupEntry(menu, owner, g.caption, Service::FileGroupBackup, g.kind, g.mode, g.action);
    menu->addSeparator();

    const TransferMenu transfers[] = {
        {u"Transport-Datenträger erstellen"_s,
         u"Datenbanken exportieren"_s,
         Service::DatabaseBackup,
         [] {
             BackupDatabases(TransportBackup, withDateAndTime(u"Datenexport am %s um %s Uhr"_s));
         },
         u"exportieren"_s,
         Service::FileGroupBackup,
         TransportBackup,
         {&BackupFormularLayoutsToDrive, &BackupImportExportDefinitionenToDrive,
          &BackupMahnbriefVorlagenToDrive, &BackupTextbausteineToDrive}},
        {u"Transport-Datenträger einlesen"_s,
         u"Datenbanken importieren"_s,
         Service::DatabaseBackup,
         [] { RestoreDatabases(TransportRestore); },
         u"importieren"_s,
         Service::FileGroupBackup,
         TransportRestore,
         {&RestoreFormularLayoutsFromDrive, &RestoreImportExportDefinitionenFromDrive,
          &RestoreMahnbriefVorlagenFromDrive, &RestoreTextbausteineFromDrive}},
        {u"Daten in Tresor ablegen"_s,
         u"Datenbanken versenden"_s,
         Service::Vault,
         [] {
             BackupDatabases(VaultBackup,
                             withDateAndTime(u"Tresor-Datensicherung am %s um %s Uhr"_s));
         },
         u"versenden"_s,
         Service::Vault,
         VaultBackup,
         {&BackupFormularLayoutsToVault, &BackupImportExportDefinitionenToVault,
          &BackupMahnbriefVorlagenToVault, &BackupTextbausteineToVault},
         true},
        {u"Daten aus Tresor abrufen"_s,
         u"Datenbanken empfangen"_s,
         Service::Vault,
         [] { RestoreDatabases(VaultRestore); },
         u"empfangen"_s,
         Service::Vault,
         VaultRestore,
         {&RestoreFormularLayoutsFromVault, &RestoreImportExportDefinitionenFromVault,
          &RestoreMahnbriefVorlagenFromVault, &RestoreTextbausteineFromVault},
         true},
    };
    for (const TransferMenu& transfer : transfers)
        addTransferMenu(menu, owner, transfer);

    QMenu* deleting = menu->addMenu(u"Sicherungsdaten löschen"_s);
    addBackupEntry(deleting, owner, u"Datenbank-Sicherungen löschen"_s, Service::DatabaseBackup,
                   BackupKind::Databases, DeleteBackupsMode,
                   [] { DeleteDatabaseBackups(BackupDir); });
    const GroupEntry deletes[] = {
        {u"Sicherungen der Formularlayouts löschen"_s, BackupKind::Layouts, DeleteBackupsMode,
         &DeleteFormularLayoutBackups},
        {u"Sicherungen der Import/Export-Definitionen löschen"_s, BackupKind::Definitions,
         DeleteBackupsMode, &DeleteImportExportDefinitionBackups},
        {u"Sicherungen der Mahnbrief-Vorlagen löschen"_s, BackupKind::DunningTemplates,
         DeleteBackupsMode, &DeleteMahnbriefVorlagenBackups},
        {u"Sicherungen der Textbausteine löschen"_s, BackupKind::TextModules, DeleteBackupsMode,
         &DeleteTextbausteineBackups},
    };
    for (const GroupEntry& g : deletes)
        addBackupEntry(deleting, owner, g.caption, Service::FileGroupBackup, g.kind, g.mode,
                       g.action);
    // The vault's archives are files on the server: the client's tables stay open.
    AddGatedEntry(deleting, owner, u"Tresor aufräumen"_s, {DeleteRightOf(kBackupMenuFunction)},
                  &CleanUpVault, waiting(Service::Vault), Door::OpensWindow);
    FinishMenu(deleting);

    menu->addSeparator();
    // The two forms open with "ansehen" of their function and change their
    // settings only with its "ändern".
    AddGatedEntry(menu, owner, u"Pfade einstellen"_s, {{kBackupPathsFunction, rbView}},
                  &ShowPathForm, waiting(Service::PathForm), Door::OpensWindow);
    AddGatedEntry(menu, owner, u"Ftp-Zugang einrichten"_s, {{kFtpAccessFunction, rbView}},
                  &ShowFtpSettings, waiting(Service::FtpForm), Door::OpensWindow);
    // The reorganisation form lives with the database maintenance, which
    // installs its opener; without one the entry stays disabled.
    AddGatedEntry(
        menu, owner, u"Datenreorganisation"_s, {{kReorganisationFunction, rbView}},
        [] {
            if (dbReorgOpener())
                dbReorgOpener()();
        },
        dbReorgOpener() ? QString() : u"die Datenreorganisation"_s);
}

void FillImportExportMenu(QMenu* menu, QWidget* owner) {
    QHash<QString, QMenu*> submenus;
    for (const InterchangeEntry& e : InterchangeEntries()) {
        QMenu* target = menu;
        if (!e.submenu.isEmpty()) {
            QMenu*& sub = submenus[e.submenu];
            if (!sub)
                sub = menu->addMenu(e.submenu);
            target = sub;
        }
        EntryWork work = workOf(e, owner);
        AddGatedEntry(target, owner, e.caption, e.needs, std::move(work.run), work.waiting,
                      work.door);
        if (e.separatorAfter)
            target->addSeparator();
    }
    for (QMenu* sub : std::as_const(submenus))
        FinishMenu(sub);
}
