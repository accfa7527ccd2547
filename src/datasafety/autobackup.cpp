/*
 * Offers a database backup before a run and turns what happened into an AutoBackupOutcome.
 * OfferAutomaticBackupAsking first settles the open windows through PassDoor. It then checks the
 * shared service from AutoBackupServiceRegistry for availability, asks only for the Ask switch,
 * and hands over to RunAutomaticBackup. That function calls the service's backup and reads its
 * result. A nonzero result is logged, shown as an error and becomes Stopped.
 */
#include "datasafety/autobackup.h"

#include "core/doorgate.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "datasafety/backupdialog.h"
#include "datasafety/datasafety.h"

using namespace Qt::StringLiterals;

AutoBackupService DefaultAutoBackupService() {
    // The unasked variant differs only in passing true to BackupDatabasesBeforeRun; the result is
    // read straight from GetBackupResult.
    return {[] { return IsDataSafetyServiceAvailable(DataSafetyService::DatabaseBackup); },
            [](const QString& comment) { BackupDatabasesBeforeRun(comment); },
            [](const QString& comment) { BackupDatabasesBeforeRun(comment, true); },
            &GetBackupResult};
}

AutoBackupService& AutoBackupServiceRegistry() {
    // Function-local static, built on first use; whatever is assigned through the returned
    // reference holds for every later offer.
    static AutoBackupService service = DefaultAutoBackupService();
    return service;
}

AutoBackupOutcome OfferAutomaticBackup(AutoBackupSwitch sw, const QString& operation,
                                       const QString& comment) {
    return OfferAutomaticBackupAsking(
        sw,
        QStringLiteral("Sie sollten vor der %1 eine Datensicherung vornehmen!\r"
                       "Möchten Sie jetzt die Daten sichern?")
            .arg(operation),
        comment);
}

QString AutoBackupStoppedText(const QString& comment, int result, bool afterRun) {
    // Only result 2 reads as failed; any other nonzero value, such as 1, reads as cancelled.
    return u"Die Datensicherung „%1“ %2."_s.arg(comment, result == 2 ? u"ist fehlgeschlagen"_s
                                                                     : u"wurde abgebrochen"_s) +
           (afterRun ? QString() : u"\rOhne sie wird die Arbeit nicht ausgeführt."_s);
}

AutoBackupOutcome OfferAutomaticBackupAsking(AutoBackupSwitch sw, const QString& question,
                                             const QString& comment, bool afterRun) {
    // The run that offers the backup works on the client's data: what the
    // windows hold is settled first, the backup question or not. Back in a
    // window, the run does not begin; the user knows why.
    if (!PassDoor(Door::StartsRun, {}))
        return AutoBackupOutcome::Stopped;
    const AutoBackupService& service = AutoBackupServiceRegistry();
    // An empty available function counts as unavailable, and this check comes after PassDoor, so
    // the windows are settled even when nothing is offered.
    if (sw == AutoBackupSwitch::Skip || !service.available || !service.available())
        return AutoBackupOutcome::NotOffered;
    if (sw == AutoBackupSwitch::Ask && !AskYesNo(question))
        return AutoBackupOutcome::Declined;
    // Only Unasked asks for the at-once backup; a yes to the Ask question goes through the dialog.
    return RunAutomaticBackup(sw == AutoBackupSwitch::Unasked, comment, afterRun);
}

AutoBackupOutcome RunAutomaticBackup(bool atOnce, const QString& comment, bool afterRun) {
    const AutoBackupService& service = AutoBackupServiceRegistry();
    if (atOnce && service.backupAtOnce)
        service.backupAtOnce(comment);
    else
        service.backup(comment);
    // An empty result function yields 0, so the backup then counts as written.
    const int result = service.result ? service.result() : 0;
    if (result == 0)
        return AutoBackupOutcome::BackupWritten;
    const QString stopped = AutoBackupStoppedText(comment, result, afterRun);
    WriteLog(stopped);
    ShowError(stopped);
    return AutoBackupOutcome::Stopped;
}
