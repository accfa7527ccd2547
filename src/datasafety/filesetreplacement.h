#pragma once

#include "datasafety/cutoffruns.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace table {
class FileLock;
}

// Replaces files of an export folder as one set, also when the process dies
// at any point. The new files are written into a hidden staging directory
// of the folder and brought to disk; with more than one file a journal then
// records the switch before the first old file is touched, and the next
// replacement in the folder completes a switch a kill interrupted. A set
// with a key file (the control file of a DATEV transfer) loses its old key
// first and gets its new key last, so a key always stands beside the
// complete set it belongs to. One file alone simply takes the old one's
// place in one step. The folder's export lock is held from begin() to the
// commit (or the end), so two workstations never replace in one folder at
// once; its file goes with it. Files of the old set may be kept aside
// instead of going: before the first new file comes in, they get a copy of
// their own in the folder (a dated file name or sub-folder), which appears
// whole or not at all; one that a new file replaces keeps its name until
// then.
class FileSetReplacement {
public:
    explicit FileSetReplacement(QString folder);
    ~FileSetReplacement(); // an uncommitted set is removed
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;

    // Names the run for the next start (before begin): while it works in
    // the folder a note tells of it (cutoffruns.h), so that a start after a
    // kill completes or removes what the run left and says which, judged by
    // the files it finds in place. what: the run as the user knows it
    // ("Datev-Datenexport"); what its files hold comes from ExportContents.
    void noteRunAs(const QString& what);
    // Takes the folder's lock and completes what an interrupted replacement
    // left. False, after the message, when another workstation writes there
    // or the folder cannot be brought into a sound state. A folder that does
    // not exist is no failure here: its files cannot be staged.
    bool begin();
    // Where the new file `name` of the folder is written; empty when the
    // staging directory cannot be made.
    QString stage(const QString& name);
    // Where the staged file `name` lies; empty when it was not staged.
    QString staged(const QString& name) const;
    // The staged file whose old version goes first and which comes in last.
    void setKeyFile(const QString& name);
    // A file of the old set that the new one does not replace; it goes too.
    void removeWithOldSet(const QString& name);
    // A file of the old set that is kept instead of going or being replaced:
    // it moves to `target`, a new name in the folder (one file kept) or
    // "<sub-folder>/<name>" (files kept together in a new sub-folder). Given
    // in order, a set's key file first, so that the key never stands beside
    // part of its set.
    void keepAside(const QString& name, const QString& target);
    // A name for a copy kept aside that nothing in the folder has and no
    // keepAside of this set takes: base + suffix, else base + " (2)" +
    // suffix, " (3)" and so on.
    QString freeAsideName(const QString& base, const QString& suffix = {}) const;
    // Brings the staged files to disk and puts them in place of the old
    // ones. False when that cannot be done; failedFile() names the file.
    // After a failure before the switch the old files are untouched. The
    // folder's lock goes with the commit, whatever its outcome.
    bool commit();
    QString failedFile() const { return m_failed; }
    // The system's error number (errno) of the step that failed; 0 when
    // none is known.
    int failedError() const { return m_failedError; }
    const QString& folder() const { return m_folder; }

private:
    // Removes an undecided staging directory and lets the folder go.
    void release();
    // Notes each staged file's size and digest in the run's note before any
    // of them takes its place: the start knows the new files by them.
    void noteNewFiles();

    QString m_folder;
    QStringList m_staged;
    QStringList m_removals;
    QList<std::pair<QString, QString>> m_aside; // name, target
    QString m_key;
    QString m_failed;
    int m_failedError = 0;
    std::unique_ptr<table::FileLock> m_lock;
    QString m_noteWhat;
    std::unique_ptr<RunNote> m_note;
    bool m_done = false;
};

// What the exports made while it lives hand over, as the user knows it
// ("Lohndaten 02/2026", "Zeitraum 01.03.2026 bis 31.03.2026"): a start that
// finds their new files in place after a kill names it.
class ExportContents {
public:
    explicit ExportContents(QString text);
    ~ExportContents();
    ExportContents(const ExportContents&) = delete;
    ExportContents& operator=(const ExportContents&) = delete;

    // The innermost one's text; empty without one.
    static QString current();

private:
    QString m_text;
    ExportContents* m_outer = nullptr;
};

// What an interrupted replacement left in the folder, completed under the
// folder's lock; false, after the message, when that is not possible (also
// while another workstation replaces files there).
bool FinishInterruptedReplacement(const QString& folder);
// At the start, for a run whose note tells it was cut off in the folder:
// completes the switch it had begun, or removes the new files it had not
// switched in yet, and says in one sentence what the folder then holds:
// the run's new files, whole under their names, or the old ones. details:
// what the run noted (its new files, what they hold, whether it asks for
// the marking of what it handed over). when: "01.03.2026 um 10:15 Uhr".
QString FinishCutOffReplacementAtStart(const QString& folder, const QString& what,
                                       const QString& when, const RunDetails& details);
// Whether a replacement works in the folder or one cut off left its traces
// there (journal, staging or aside working directory, or lock file).
bool ReplacementLeftIn(const QString& folder);
