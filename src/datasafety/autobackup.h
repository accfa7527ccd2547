#pragma once

#include <QString>
#include <functional>

// The automatic backup that a module offers before a far-reaching run: the
// question "Sie sollten vor der <operation> eine Datensicherung vornehmen!"
// with "Möchten Sie jetzt die Daten sichern?", and on "Ja" the database
// backup dialog with the given comment (BackupDatabases(0, comment)). When
// the company's switch for the run is ticked nothing is asked: the backup of
// both databases runs at once. A backup that was begun and not written (it
// failed, or the user cancelled it) stops the run it was to protect: the
// offer says so, and the caller goes no further.

// What the caller's company switch asks for.
enum class AutoBackupSwitch {
    Ask,     // ask the question
    Skip,    // offer nothing
    Unasked, // back up at once without asking
};

enum class AutoBackupOutcome {
    NotOffered,    // the switch or a backup service that is not built yet
    Declined,      // the user answered "Nein"
    BackupWritten, // the backup exists
    Stopped,       // the backup failed or was cancelled: the run must not go on
};

// While the database backup reports itself unavailable the offer asks
// nothing, so the calling run goes on as without the switch.
[[nodiscard]] AutoBackupOutcome OfferAutomaticBackup(AutoBackupSwitch sw, const QString& operation,
                                                     const QString& comment);
// The same offer under a question worded in full by the caller ("Sie sollten
// vor dem Datenimport ..."). afterRun: the backup follows a run that is over,
// so a backup not written has nothing to stop and only says so.
[[nodiscard]] AutoBackupOutcome OfferAutomaticBackupAsking(AutoBackupSwitch sw,
                                                           const QString& question,
                                                           const QString& comment,
                                                           bool afterRun = false);
// The backup itself, after the caller's own question: at once (both
// databases without waiting) or in the dialog. Stopped, after saying so,
// when it was not written; BackupWritten otherwise.
[[nodiscard]] AutoBackupOutcome RunAutomaticBackup(bool atOnce, const QString& comment,
                                                   bool afterRun = false);
// The message of a backup that was not written: result 2 failed, else
// cancelled; before a run, that the run does not go on.
QString AutoBackupStoppedText(const QString& comment, int result, bool afterRun = false);

// The backup the offer runs and whether it is available; tests replace them.
struct AutoBackupService {
    std::function<bool()> available;
    // The dialog with the comment, waiting for "Starten".
    std::function<void(const QString& comment)> backup;
    // Unasked: the backup of both databases at once; empty: `backup`.
    std::function<void(const QString& comment)> backupAtOnce;
    // The backup's result as GetBackupResult gives it (0 written); empty:
    // the backup counts as written.
    std::function<int()> result;
};
AutoBackupService& AutoBackupServiceRegistry();
// The program's own: available once the backup dialog's window is
// installed, running BackupDatabasesBeforeRun(comment), at once when
// unasked; the run's own right covers it, not the backup menu's.
AutoBackupService DefaultAutoBackupService();
