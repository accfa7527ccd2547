/*
 * Runs the backup dialog's three jobs as a state machine over m_pending: writing archives,
 * restoring one, and deleting marked ones. A BackupDialogView only renders that state through its
 * callbacks. open picks the job from the mode and prepares it; start runs whatever is pending and
 * then leaves only the close button. The archive engine reports back through setView, addRow,
 * setCell and the progress methods, which fill m_rows. A restore may first pass through
 * PreRestoreBackup, which writes a safety backup and then switches to the restore list. Two
 * file-scope values, the run's result and the last archive path, reach callers through
 * GetBackupResult and LastArchivePath.
 */
#include "datasafety/backupdialog.h"

#include "core/messages/messages.h"
#include "datasafety/archivelister.h"
#include "datasafety/archivenames.h"
#include "datasafety/archiverestore.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/datasafety.h"
#include "datasafety/runfailurelog.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Result of the last run: 0 written or restored, 2 failed, 1 while a run is unfinished or none
// ran. It starts at 1, so a dialog closed without starting reads as not written.
int g_result = 1;
// Full path of the last archive written. prepareBackup clears it, so an empty value after a
// pre-restore backup means no archive was written.
QString g_lastArchivePath;

const QString kCancel = u"&Abbrechen"_s;
const QString kClose = u"S&chließen"_s;
const QString kStart = u"&Starten"_s;
const QString kYes = u"Ja"_s;
const QString kNo = u"Nein"_s;
// Cells of a row in m_rows: column 0 holds the archive's file name, kMarkColumn its mark or
// status, kCommentColumn its comment.
constexpr int kMarkColumn = 2;
constexpr int kCommentColumn = 3;

// Replaces the text after the last dot, or appends when there is no dot: "S001.ABC" with "XYZ"
// gives "S001.XYZ", and "S001" also gives "S001.XYZ".
QString withExtension(const QString& name, const QString& ext) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)) + u'.' + ext;
}

} // namespace

int GetBackupResult() {
    return g_result;
}

void SetBackupResult(int result) {
    g_result = result;
}

QString IncompletePairStatus() {
    return u"ohne Ablage"_s;
}

QString LastArchivePath() {
    return g_lastArchivePath;
}

void SetLastArchivePath(const QString& path) {
    g_lastArchivePath = path;
}

BackupDialog::BackupDialog(const BackupDialogArgs& args, BackupDialogView& view)
    : m_args(args), m_ui(view), m_closeCaption(kCancel) {
    m_startCaption = kStart;
}

void BackupDialog::changed() {
    m_ui.stateChanged();
}

void BackupDialog::setFocus(BackupFocus focus) {
    m_focus = focus;
    changed();
}

// The end state of runs and refusals: Start is disabled, the close button reads "Schließen",
// nothing is pending and focus moves to Close.
void BackupDialog::onlyClosing() {
    m_startEnabled = false;
    m_closeCaption = kClose;
    m_pending = Pending::None;
    setFocus(BackupFocus::Close);
}

// The archive engine's reports ------------------------------------------------

void BackupDialog::setView(BackupView view) {
    // Switching view drops every row and the current row, so list rows never mix with the file
    // rows the engine adds while writing.
    m_view = view;
    m_rows.clear();
    m_current = -1;
    m_ui.rowsReset();
}

void BackupDialog::setCaption(const QString& text) {
    m_archiveLabel = text;
    changed();
}

void BackupDialog::showComment(const QString& text) {
    // The comment is capped at CommentLength characters wherever it is set.
    m_comment = text.left(CommentLength);
    changed();
}

int BackupDialog::addRow(const QStringList& cells) {
    m_rows.append(cells);
    const int row = int(m_rows.size()) - 1;
    m_ui.rowAdded(row);
    return row;
}

void BackupDialog::setCell(int row, int column, const QString& text) {
    // Out-of-range rows are ignored. A column beyond the row's cells pads the row with empty
    // strings, so column 3 on a two-cell row adds two cells.
    if (row < 0 || row >= m_rows.size() || column < 0)
        return;
    QStringList& cells = m_rows[row];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    m_ui.cellChanged(row, column);
}

void BackupDialog::startProgress(qint64 minimum, qint64 maximum) {
    m_progressVisible = true;
    m_progressMin = minimum;
    m_progressMax = maximum;
    m_progress = minimum;
    m_ui.progressChanged();
}

void BackupDialog::stepProgress(qint64 position) {
    m_progress = position;
    m_ui.progressChanged();
}

// Back to a hidden 0..100 bar standing at 0.
void BackupDialog::resetProgress() {
    m_progressVisible = false;
    m_progressMin = 0;
    m_progressMax = 100;
    m_progress = 0;
    m_ui.progressChanged();
}

// Opening ------------------------------------------------------------------------

void BackupDialog::open() {
    // A second open does nothing, so the mode's preparation and an at-once start happen only once.
    if (m_opened)
        return;
    m_opened = true;
    m_startEnabled = false;
    m_closeCaption = kCancel;
    setView(BackupView::List);
    m_comment.clear();
    m_commentEnabled = false;
    m_gridTabStop = true;
    m_archiveLabel.clear();
    resetProgress();
    changed();
    switch (m_args.mode) {
    case LocalBackup:
    case TransportBackup:
    case VaultBackup:
        prepareBackup(m_args.comment);
        // With atOnce the backup begins without waiting for "Starten". start does nothing if
        // preparation left Start disabled, for example when no archive name was free.
        if (m_args.atOnce)
            start();
        break;
    case LocalRestore:
    case TransportRestore:
        if (!refuseWhileOthersConnected())
            prepareRestore();
        break;
    case DeleteBackupsMode:
        prepareDelete();
        break;
    case VaultRestore:
        // The vault's archive goes the way of every restore: the refusal
        // while others work, the backup of the current state, the list's checks.
        m_chosen = QFileInfo(LastArchivePath()).fileName();
        if (m_chosen.contains(u"CCA"_s))
            m_chosen = withExtension(m_chosen, m_args.ext);
        if (!refuseWhileOthersConnected())
            prepareRestore();
        break;
    default:
        // An unknown mode throws DbError carrying the mode's number, after only the reset above.
        throw DbError(u"Die Datensicherung kennt die Betriebsart "_s +
                      QString::number(m_args.mode) + u" nicht."_s);
    }
}

bool BackupDialog::refuseWhileOthersConnected() {
    // A count of one is this workstation alone. With two or more connected, the restore is
    // refused, logged as a failed "Rücksicherung", and the dialog can only be closed.
    if (m_args.userCount <= 1)
        return false;
    RunFailureLog log(u"Rücksicherung"_s);
    // A workstation that ended without logging off stops counting only when
    // its heartbeat is a minute old: the user would otherwise search in vain.
    ShowError(
        u"Es sind noch andere Benutzer mit Ihren Datenbanken verbunden!\rZur Wiederherstellung von Daten müssen alle anderen Benutzer\rDomvera beenden!"_s
        u"\r\rEin Arbeitsplatz, dessen Domvera abgestürzt ist, gilt noch bis zu einer Minute "_s
        u"lang als verbunden. Versuchen Sie es dann erneut."_s);
    log.fail();
    onlyClosing();
    return true;
}

void BackupDialog::markIncompletePairs() {
    // Only paired archives in the list view are checked. A row whose ext2 companion is missing
    // from the current directory gets "ohne Ablage", unless it is already marked as cut off.
    if (m_args.sourceDir2.isEmpty() || m_view != BackupView::List)
        return;
    for (int row = 0; row < m_rows.size(); ++row)
        // An archive cut off says so first: it cannot be restored at all.
        if (m_rows.at(row).value(kMarkColumn) != CutArchiveStatus() &&
            !QFileInfo::exists(
                QDir(m_currentDir).filePath(withExtension(m_rows.at(row).value(0), m_args.ext2))))
            setCell(row, kMarkColumn, IncompletePairStatus());
}

bool BackupDialog::listArchives(bool deleteMode, bool newestFirst) {
    // The engine fills m_rows through this dialog's callbacks. Incomplete pairs are marked before
    // sorting, so the marks move with their rows.
    ListBackupArchives(QDir(m_currentDir).filePath(u"*."_s + m_args.ext), deleteMode, *this);
    markIncompletePairs();
    if (m_rows.isEmpty()) {
        // The archive fetched from the vault that did not get into the list
        // is named by its own message.
        if (m_args.mode != VaultRestore)
            ShowInfo(u"Es wurden keine Sicherungsdateien gefunden"_s);
        onlyClosing();
        return false;
    }
    SortArchiveRows(m_rows, newestFirst);
    // The sort reordered m_rows, so the view is told to redraw them.
    m_ui.rowsReset();
    return true;
}

// Backup ---------------------------------------------------------------------------

void BackupDialog::prepareBackup(const QString& comment) {
    // Cleared first: after the run, a non-empty path is proof that this backup wrote its archive.
    SetLastArchivePath({});
    m_currentDir = m_args.targetPath;
    m_title = m_args.mode == TransportBackup ? u"Datensicherung [exportieren]"_s
                                             : u"Datensicherung [sichern]"_s;
    const bool second = !m_args.sourceDir2.isEmpty();
    RunFailureLog log(backupRunName());
    // Picks the archive name and, for a pair, the companion name with ext2. On failure the run is
    // logged as failed, and onlyClosing clears the pending state, so prepareRestore goes straight
    // on to the restore list.
    if (!NextArchiveName(m_currentDir, m_args.prefix, m_args.ext, second ? m_args.ext2 : QString(),
                         m_archiveName, m_companionName)) {
        log.fail();
        onlyClosing();
        return;
    }
    m_archiveLabel = QDir(m_currentDir).filePath(m_archiveName);
    if (second)
        m_archiveLabel += u" [Ablage in ."_s + m_args.ext2 + u']';
    // The existing archives are listed newest first under the prepared name, with the newest row
    // current when there is one.
    ListBackupArchives(QDir(m_currentDir).filePath(u"*."_s + m_args.ext), false, *this);
    markIncompletePairs();
    SortArchiveRows(m_rows, true);
    m_ui.rowsReset();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_ui.currentRowChanged(m_current);
    m_comment = comment.left(CommentLength);
    m_commentEnabled = true;
    m_gridTabStop = false;
    m_startEnabled = true;
    // A pre-restore backup keeps its own pending state, so that start switches to the restore list
    // afterwards.
    if (m_pending != Pending::PreRestoreBackup)
        m_pending = Pending::Backup;
    setFocus(BackupFocus::Comment);
}

void BackupDialog::runBackup() {
    m_commentEnabled = false;
    // Another workstation may have taken the prepared number meanwhile.
    const bool second = !m_args.sourceDir2.isEmpty();
    // The names prepared at opening are checked again just before writing. If either file now
    // exists, fresh names are taken; if none is free, the result is 2 and nothing is written.
    if (QFileInfo::exists(QDir(m_currentDir).filePath(m_archiveName)) ||
        (second && QFileInfo::exists(QDir(m_currentDir).filePath(m_companionName)))) {
        RunFailureLog log(backupRunName());
        if (!NextArchiveName(m_currentDir, m_args.prefix, m_args.ext,
                             second ? m_args.ext2 : QString(), m_archiveName, m_companionName)) {
            log.fail();
            SetBackupResult(2);
            return;
        }
    }
    m_archiveLabel = QDir(m_currentDir).filePath(m_archiveName);
    setView(BackupView::Writing);
    m_startCaption.clear();
    m_totals = {};
    // The result is 1 during the write, so an exception is turned into 2 by start's handler.
    SetBackupResult(1);
    changed();
    // One note covers both archives of a pair: a cut-off between them is
    // told at the next start with the archive data that were not saved.
    std::optional<RunNote> note;
    // For a pair, one RunNote covering both paths lives until this function returns, and
    // writeArchive is told not to note the run itself. A single archive is noted inside
    // WriteBackupArchive.
    if (second)
        note.emplace(runKind(), m_archiveName + u", "_s + m_companionName,
                     QStringList{QDir(m_currentDir).filePath(m_archiveName),
                                 QDir(m_currentDir).filePath(m_companionName)});
    BackupTotals totals;
    if (writeArchive(m_args.sourceDir, m_archiveName, totals, !second)) {
        m_totals = totals;
        SetBackupResult(0);
        SetLastArchivePath(QDir(m_currentDir).filePath(m_archiveName));
        addRow(BackupSummaryRow(m_totals));
    } else {
        // Nothing was written: the bar does not stand full.
        SetBackupResult(2);
        resetProgress();
        addRow(BackupNotWrittenRow(m_archiveName));
    }
    // Stops after a single archive or a failed first archive. Without atOnce the companion needs a
    // yes; a no leaves the first archive's result of 0.
    if (!second || GetBackupResult() == 2)
        return;
    if (!m_args.atOnce && !AskYesNo(u"Ablagedaten sichern?"_s))
        return;
    setView(BackupView::Writing);
    m_archiveLabel = QDir(m_currentDir).filePath(m_companionName);
    changed();
    // The pair total row sums both archives: m_totals held the first archive's totals and += adds
    // the companion's.
    if (writeArchive(m_args.sourceDir2, m_companionName, totals, false)) {
        SetBackupResult(0);
        addRow(BackupSummaryRow(totals));
        m_totals += totals;
        addRow(BackupPairTotalRow(m_totals));
    } else {
        // A failed companion sets the result to 2, while the first archive and LastArchivePath
        // remain.
        SetBackupResult(2);
        resetProgress();
        addRow(BackupNotWrittenRow(m_companionName));
    }
}

bool BackupDialog::writeArchive(const QString& sourceDir, const QString& name, BackupTotals& totals,
                                bool noteRun) {
    // A refused backup (a damaged database) is in the log as a failed one.
    RunFailureLog log(backupRunName() + u' ' + name);
    // noteRun chooses between this dialog's run kind and nullopt, which leaves the note to
    // runBackup's pair note.
    if (WriteBackupArchive(m_args.mask, sourceDir, name, m_comment, m_currentDir, m_args.dbVersion,
                           *this, &totals, noteRun ? std::optional(runKind()) : std::nullopt))
        return true;
    log.fail(u"Die Sicherungsdatei wurde nicht geschrieben."_s);
    return false;
}

CutOffRunKind BackupDialog::runKind() const {
    return m_args.mode == TransportBackup ? CutOffRunKind::TransportExport : CutOffRunKind::Backup;
}

QString BackupDialog::backupRunName() const {
    return m_args.mode == TransportBackup ? u"Transport-Export"_s : u"Datensicherung"_s;
}

// Restore ---------------------------------------------------------------------------

void BackupDialog::prepareRestore() {
    // Kept apart from m_title because prepareBackup overwrites m_title; listRestore puts this
    // title back.
    m_restoreTitle = m_args.mode == TransportRestore ? u"Datensicherung [importieren]"_s
                                                     : u"Datensicherung [wiederherstellen]"_s;
    // A yes makes this dialog the pre-restore backup. If preparing that backup failed, the pending
    // state is already cleared and the restore list follows at once.
    if (AskYesNo(
            u"Diese Funktion überschreibt den aktuellen Datenbestand!\rMöchten Sie Ihre aktuellen Daten vorher sichern?"_s)) {
        // The backup is a state of this dialog: "&Starten" writes it, the
        // close button declines it, and either way the restore list follows.
        m_pending = Pending::PreRestoreBackup;
        prepareBackup(m_args.mode == TransportRestore ? u"Vor Datenimport"_s
                                                      : u"Vor Restauration"_s);
        if (m_pending == Pending::PreRestoreBackup && m_startEnabled)
            return;
    }
    listRestore();
}

void BackupDialog::listRestore() {
    // Leaves the backup state: the comment is cleared, Start is disabled with its caption
    // restored, the bar is reset, and the archives are listed for restore.
    m_pending = Pending::None;
    m_title = m_restoreTitle;
    m_commentEnabled = false;
    m_comment.clear();
    m_startEnabled = false;
    m_startCaption = kStart;
    resetProgress();
    prepareList(Pending::Restore);
}

void BackupDialog::prepareList(Pending pending) {
    m_currentDir = m_args.targetPath;
    m_archiveLabel = QDir(m_currentDir).filePath(u"*."_s + m_args.ext);
    changed();
    // The restore list shows the newest first, the delete list the oldest.
    const bool deleting = pending == Pending::Delete;
    // fetched: a restore of the vault's archive, which starts by itself after listing instead of
    // waiting for "Starten".
    const bool fetched = pending == Pending::Restore && m_args.mode == VaultRestore;
    // An empty list leaves only closing. For the vault's archive, activateFetched(-1) then says
    // why the fetched file could not be used.
    if (!listArchives(deleting, !deleting)) {
        if (fetched)
            activateFetched(-1);
        return;
    }
    m_pending = pending;
    m_gridTabStop = true;
    // The delete list starts on its first row, the oldest. The restore list starts on the row
    // initialRestoreRow picks, which may be none and then leaves Start disabled.
    const int row = deleting ? 0 : initialRestoreRow();
    m_startEnabled = row >= 0;
    if (row >= 0) {
        selectRow(row);
    } else {
        m_current = -1;
        m_ui.currentRowChanged(-1);
    }
    setFocus(BackupFocus::Grid);
    // The close button pressed on the backup may mean "not now" for the
    // whole activation: the vault's archive then waits for "&Starten".
    if (fetched && (row < 0 || !m_backupDeclined))
        activateFetched(row);
}

int BackupDialog::initialRestoreRow() const {
    // A chosen name, or any vault restore, selects the row with that name regardless of case, for
    // example "s001.abc" matches "S001.ABC". No match gives -1.
    if (!m_chosen.isEmpty() || m_args.mode == VaultRestore) {
        for (int row = 0; row < m_rows.size(); ++row)
            if (m_rows.at(row).value(0).compare(m_chosen, Qt::CaseInsensitive) == 0)
                return row;
        return -1;
    }
    // The backup just written is the newest: "&Starten" must not restore
    // it in place of the archive the user came for.
    return m_safetyBackupWritten ? -1 : 0;
}

QString BackupDialog::askForCompanion(const QString& name) const {
    // Asked only for paired data and only when the ext2 companion exists beside the archive. An
    // empty return means the companion is not restored.
    if (m_args.sourceDir2.isEmpty())
        return {};
    const QString candidate = withExtension(name, m_args.ext2);
    if (QFileInfo::exists(QDir(m_currentDir).filePath(candidate)) &&
        AskYesNo(u"Ablagedaten wiederherstellen?"_s))
        return candidate;
    return {};
}

bool BackupDialog::restore(const QString& name, const QString& companion) {
    // One item per chosen part: the working data into sourceDir with ext's options, and the
    // companion into sourceDir2 with ext2's options. With nothing chosen it returns false and
    // leaves the result alone.
    QList<RestoreItem> items;
    if (!name.isEmpty())
        items.append({m_args.sourceDir, QDir(m_currentDir).filePath(name),
                      RestoreOptionsForKind(m_args.ext)});
    if (!companion.isEmpty())
        items.append({m_args.sourceDir2, QDir(m_currentDir).filePath(companion),
                      RestoreOptionsForKind(m_args.ext2)});
    if (items.isEmpty())
        return false;
    // The databases go back to the program whatever the restore did.
    const bool release = bool(m_args.releaseDatabases);
    const auto reopen = [this, release] {
        if (release && m_args.reopenDatabases)
            m_args.reopenDatabases();
    };
    QStringList names;
    for (const RestoreItem& item : items)
        names.append(QFileInfo(item.archivePath).fileName());
    // From before the databases are let go until the user has seen the
    // outcome: a kill after the swap, while the databases open again or the
    // rows still wait for their "OK", is named with the data then in place.
    m_restoreNote = NoteRestoreRun(items);
    RunFailureLog log(u"Rücksicherung "_s + names.join(u", "_s));
    bool ok = false;
    try {
        if (release)
            m_args.releaseDatabases();
        ok = RestoreBackupArchives(items, *this, nullptr, m_restoreNote.get());
        if (!ok)
            log.fail(u"Die Daten wurden nicht wiederhergestellt."_s);
    } catch (...) {
        SetBackupResult(2);
        reopen();
        throw;
    }
    SetBackupResult(ok ? 0 : 2);
    reopen();
    return ok;
}

void BackupDialog::runRestore() {
    // Without a current archive row, Start does nothing here.
    if (!isArchiveRow(m_current))
        return;
    const QString name = m_rows.at(m_current).value(0);
    m_startCaption.clear();
    m_startEnabled = false;
    changed();
    const bool second = !m_args.sourceDir2.isEmpty();
    // Both questions come first: the two directories are restored as one.
    // Activating the vault's archive always restores the working data.
    const bool working =
        !second || m_args.mode == VaultRestore || AskYesNo(u"Arbeitsdaten wiederherstellen?"_s);
    const QString companion = askForCompanion(name);
    if (!working && companion.isEmpty()) {
        // Both declined: the user is told that nothing changed, as after any run.
        const QString nothing =
            u"Es wurde nichts wiederhergestellt; die bisherigen Daten sind unverändert."_s;
        LogRunLine(u"Rücksicherung "_s + name, nothing);
        ShowInfo(nothing);
        return;
    }
    // An empty name restores only the companion.
    restore(working ? name : QString(), companion);
}

void BackupDialog::activateFetched(int row) {
    // -1: the fetched archive is not in the list. The message separates a missing file from one
    // that exists but was not listed, as unreadable or from an older database version.
    if (row < 0) {
        if (!m_chosen.isEmpty()) {
            RunFailureLog log(u"Rücksicherung "_s + m_chosen);
            const QString path = QDir(m_currentDir).filePath(m_chosen);
            ShowError(QFileInfo::exists(path)
                          ? u"Die Sicherungsdatei "_s + path +
                                u" ist nicht lesbar oder stammt von einer älteren "
                                u"Datenbankversion und wird nicht wiederhergestellt."_s
                          : u"Die Sicherungsdatei "_s + path +
                                u" ist nicht vorhanden und wird nicht wiederhergestellt."_s);
            log.fail();
        }
        onlyClosing();
        return;
    }
    m_startCaption.clear();
    m_startEnabled = false;
    changed();
    // The companion is derived from the chosen name. The restore uses the row's name, which
    // matched that name regardless of case.
    const QString companion = askForCompanion(m_chosen);
    // m_running blocks closing and the grid keys during the restore; either way the dialog ends
    // with only closing.
    m_running = true;
    changed();
    try {
        restore(m_rows.at(row).value(0), companion);
    } catch (...) {
        m_running = false;
        onlyClosing();
        throw;
    }
    m_running = false;
    onlyClosing();
}

// Deleting ---------------------------------------------------------------------------

void BackupDialog::prepareDelete() {
    m_title = u"Datensicherungen löschen"_s;
    prepareList(Pending::Delete);
}

void BackupDialog::runDelete() {
    m_startCaption.clear();
    m_startEnabled = false;
    changed();
    // Each row marked "Ja" is deleted, and its mark cell becomes " gelöscht." or "FEHLER". The
    // writable ext2 companion is removed silently, whatever happened to the archive.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).value(kMarkColumn) != kYes)
            continue;
        const QString name = m_rows.at(row).value(0);
        const QString path = QDir(m_currentDir).filePath(name);
        // A write-protected archive is kept, as the user protected it.
        const bool deleted = QFileInfo(path).isWritable() && QFile::remove(path);
        setCell(row, kMarkColumn, deleted ? u" gelöscht."_s : u"FEHLER"_s);
        if (!m_args.ext2.isEmpty()) {
            const QString companion = QDir(m_currentDir).filePath(withExtension(name, m_args.ext2));
            if (QFileInfo(companion).isWritable())
                QFile::remove(companion);
        }
        m_ui.progressChanged();
    }
}

// Buttons, clicks and keys ----------------------------------------------------------

void BackupDialog::start() {
    if (!startEnabled())
        return;
    // Copied because the runs change m_pending.
    const Pending pending = m_pending;
    m_running = true;
    m_startEnabled = false;
    changed();
    try {
        switch (pending) {
        case Pending::Backup:
            runBackup();
            break;
        // The pre-restore backup does not end the dialog: it returns to the restore list instead
        // of calling finishRun.
        case Pending::PreRestoreBackup:
            runBackup();
            // Also when only the working data's archive got written (the
            // archive database's failed): it is the newest, not the one to restore.
            m_safetyBackupWritten = !LastArchivePath().isEmpty();
            // The result tells the caller about the restore, which is still to come.
            SetBackupResult(1);
            m_running = false;
            listRestore();
            return;
        case Pending::Restore:
            runRestore();
            break;
        case Pending::Delete:
            runDelete();
            break;
        case Pending::None:
            break;
        }
    } catch (...) {
        // A run that throws while the result is still 1 counts as failed, except a delete, which
        // never sets the result. The dialog is left closable and the exception is rethrown.
        m_running = false;
        if (GetBackupResult() == 1 && pending != Pending::Delete)
            SetBackupResult(2);
        finishRun();
        throw;
    }
    m_running = false;
    finishRun();
}

void BackupDialog::finishRun() {
    m_pending = Pending::None;
    m_startCaption.clear();
    onlyClosing();
}

bool BackupDialog::close() {
    // Closing is refused during a run. During the pre-restore backup, the close button declines
    // the backup: this is recorded, the restore list opens, and the dialog stays.
    if (m_running)
        return false;
    if (m_pending == Pending::PreRestoreBackup) {
        m_backupDeclined = true;
        listRestore();
        return false;
    }
    return true;
}

bool BackupDialog::closesByItself() const {
    // An at-once dialog closes by itself only after a successful run with nothing pending; after a
    // failure it stays open to show its rows.
    return m_args.atOnce && !m_running && m_pending == Pending::None && GetBackupResult() == 0;
}

bool BackupDialog::isArchiveRow(int row) const {
    // Rows are archives only in the list and delete views; in the Writing view they are the
    // engine's file rows.
    return (m_view == BackupView::List || m_view == BackupView::Delete) && row >= 0 &&
           row < m_rows.size();
}

void BackupDialog::selectRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_current = row;
    m_ui.currentRowChanged(row);
    // During the pre-restore backup a click only records which archive is meant. Start stays as it
    // is and the comment is not replaced.
    if (m_pending == Pending::PreRestoreBackup && isArchiveRow(row)) {
        // The archive the user means to restore (the vault's was chosen in
        // the vault window); the backup keeps its comment.
        if (m_args.mode != VaultRestore)
            m_chosen = m_rows.at(row).value(0);
        return;
    }
    // In a restore list, selecting an archive enables Start and shows that archive's comment.
    if (m_pending == Pending::Restore && isArchiveRow(row))
        m_startEnabled = true;
    if (isArchiveRow(row)) {
        m_comment = m_rows.at(row).value(kCommentColumn).left(CommentLength);
        changed();
    }
}

void BackupDialog::setMark(int row, const QString& mark) {
    setCell(row, kMarkColumn, mark);
}

void BackupDialog::pressCell(int row, int column) {
    // Only a click on the mark column of an archive row, during a delete that is not running,
    // toggles "Ja" and "Nein".
    if (m_running || m_pending != Pending::Delete || m_view != BackupView::Delete ||
        column != kMarkColumn || !isArchiveRow(row))
        return;
    setMark(row, m_rows.at(row).value(kMarkColumn) == kYes ? kNo : kYes);
}

void BackupDialog::moveRow(int step) {
    // Steps beyond the first or last row are ignored.
    const int row = m_current + step;
    if (row >= 0 && row < m_rows.size())
        selectRow(row);
}

void BackupDialog::gridKey(int key, const QString& text) {
    if (m_running)
        return;
    const bool deleting = m_pending == Pending::Delete;
    // The transport import is chosen like the restore: with the keys too.
    const bool restoring = m_pending == Pending::Restore;
    // A list that starts on no row is entered with the arrow keys.
    if (restoring && m_current < 0 && !m_rows.isEmpty() &&
        (key == Qt::Key_Down || key == Qt::Key_Up)) {
        selectRow(key == Qt::Key_Down ? 0 : int(m_rows.size()) - 1);
        return;
    }
    if (!isArchiveRow(m_current))
        return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((deleting || restoring) && key == Qt::Key_Up) {
        moveRow(-1);
        return;
    }
    if ((deleting || restoring) && key == Qt::Key_Down) {
        moveRow(1);
        return;
    }
    // In the delete list, Enter or Space toggles the mark and "J" or "N" set it, each followed by
    // a move to the next row; other keys do nothing.
    if (deleting) {
        const QString mark = m_rows.at(m_current).value(kMarkColumn);
        if (enter || key == Qt::Key_Space) {
            setMark(m_current, mark == kYes ? kNo : kYes);
            moveRow(1);
        } else if (text == u"J" || text == u"j") {
            setMark(m_current, kYes);
            moveRow(1);
        } else if (text == u"N" || text == u"n") {
            setMark(m_current, kNo);
            moveRow(1);
        }
        return;
    }
    // In the restore list, Tab or Enter only moves focus to Start, so a restore always needs Start
    // itself.
    if (restoring && (key == Qt::Key_Tab || enter))
        setFocus(BackupFocus::Start);
}

bool BackupDialog::commentKey(int key) {
    // Tab and both Enter keys move on to Start and count as handled; for any other key false
    // leaves it to the field.
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
        setFocus(BackupFocus::Start);
        return true;
    }
    return false;
}

void BackupDialog::setComment(const QString& text) {
    // Unlike showComment, no stateChanged is sent here.
    m_comment = text.left(CommentLength);
}
