#include "datasafety/filesetreplacement.h"

#include "core/files/durablefileops.h"
#include "core/files/filefailure.h"
#include "core/files/filehelpers.h"
#include "core/messages/messages.h"
#include "datasafety/cutoffruns.h"
#include "platform/table/filelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Hidden, so that neither the program that reads the folder nor a backup of
// it takes them for files of the set.
const QString kStaging = u".export-neu"_s;
const QString kJournal = u".export-stand"_s;
const QString kLock = u".export-sperre"_s;
// Where kept files gather before their copy takes its name.
const QString kAsideWork = u".export-beiseite"_s;
const QString kUnfinished = u".neu"_s;

// The details of a run's note (cutoffruns.h).
const QString kContentsDetail = u"inhalt"_s;
const QString kMarkingDetail = u"markierung"_s;
const QString kNewFileDetail = u"neu"_s;
const QChar kDetailSeparator = u'\t';

const QString kKeyLine = u"schluessel "_s;
const QString kNewLine = u"neu "_s;
const QString kGoneLine = u"weg "_s;
const QString kAsideLine = u"beiseite "_s;
const QChar kAsideSeparator = u'\t';

QString in(const QString& dir, const QString& name) {
    return QDir(dir).filePath(name);
}

// A new file as the run's note knows it: its name in the folder, its size
// and the digest of its bytes.
struct NewFile {
    QString name;
    qint64 size = -1;
    QByteArray digest; // hex
};

// Size and digest of the file at path; a file that cannot be read has none.
std::optional<NewFile> fingerprint(const QString& path) {
    const std::optional<QByteArray> digest = Sha256OfFile(path);
    if (!digest)
        return std::nullopt;
    const QFileInfo info(path);
    return NewFile{info.fileName(), info.size(), *digest};
}

bool removeFile(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 || !PathExists(path);
}

// A new file keeps the access of the one it replaces, as a saved file does.
bool keepAccess(const QString& staged, const QString& old) {
    struct stat info;
    if (::stat(QFile::encodeName(old).constData(), &info) != 0)
        return true;
    return ::chmod(QFile::encodeName(staged).constData(), info.st_mode & 07777) == 0;
}

struct Journal {
    QString key;
    QStringList added;
    QStringList removed;
    QList<std::pair<QString, QString>> aside; // name, target
};

// The name a copy kept aside has in the folder: the target's first part.
QString topOf(const QString& target) {
    return target.section(u'/', 0, 0);
}

QByteArray journalText(const Journal& j) {
    QString text;
    if (!j.key.isEmpty())
        text += kKeyLine + j.key + u'\n';
    for (const QString& name : j.added)
        text += kNewLine + name + u'\n';
    for (const QString& name : j.removed)
        text += kGoneLine + name + u'\n';
    for (const auto& [name, target] : j.aside)
        text += kAsideLine + name + kAsideSeparator + target + u'\n';
    return text.toUtf8();
}

std::optional<Journal> readJournal(const QString& folder) {
    QFile file(in(folder, kJournal));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Journal j;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(kKeyLine))
            j.key = line.mid(kKeyLine.size());
        else if (line.startsWith(kNewLine))
            j.added << line.mid(kNewLine.size());
        else if (line.startsWith(kGoneLine))
            j.removed << line.mid(kGoneLine.size());
        else if (line.startsWith(kAsideLine))
            j.aside.append({line.mid(kAsideLine.size()).section(kAsideSeparator, 0, 0),
                            line.section(kAsideSeparator, 1)});
    }
    return j;
}

// The journal appears whole or not at all: written beside its name, brought
// to disk, renamed, and the rename brought to disk.
bool writeJournal(const QString& folder, const Journal& j) {
    const QString temporary = in(folder, kJournal + kUnfinished);
    {
        QFile file(temporary);
        const QByteArray bytes = journalText(j);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
            file.close();
            removeFile(temporary);
            return false;
        }
    }
    if (!RenameOver(temporary, in(folder, kJournal))) {
        removeFile(temporary);
        return false;
    }
    return SyncToDisk(folder, true);
}

// Copies kept aside that gathered in the working directory take their names
// in the folder, each in one step; a name taken meanwhile is left alone.
// Empty when done, else the copy that could not be moved.
QString publishAside(const QString& folder) {
    const QString work = in(folder, kAsideWork);
    if (!PathExists(work))
        return {};
    for (const QString& top :
         QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (PathExists(in(folder, top)) || !RenameOver(in(work, top), in(folder, top)))
            return in(folder, top);
    }
    SyncToDisk(folder, true);
    QDir(work).removeRecursively();
    return {};
}

// An old file that a new one replaces keeps its name until the new one
// takes it: a second name in the working directory holds it meanwhile, so
// that the program reading the folder finds the old file or the new one,
// never none. Any other (and any where the disk knows no second names)
// moves there.
bool setAside(const QString& from, const QString& to, bool replaced) {
    if (replaced && (PathExists(to) || ::link(QFile::encodeName(from).constData(),
                                              QFile::encodeName(to).constData()) == 0))
        return true;
    return RenameOver(from, to);
}

// The old files kept aside go into the working directory, the key first,
// then their copies take their names. A file still counts as old while its
// new successor waits in the staging directory; a copy that has its name is
// complete.
QString keepAside(const QString& folder, const Journal& j) {
    const QString staging = in(folder, kStaging);
    const QString work = in(folder, kAsideWork);
    for (const auto& [name, target] : j.aside) {
        const bool replaced = j.added.contains(name);
        const bool old =
            PathExists(in(folder, name)) && (!replaced || PathExists(in(staging, name)));
        if (!old || PathExists(in(folder, topOf(target))))
            continue;
        const QString to = in(work, target);
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) ||
            !setAside(in(folder, name), to, replaced))
            return in(folder, name);
    }
    if (PathExists(work) && !SyncToDisk(work, true))
        return work;
    return publishAside(folder);
}

// The switch as the journal records it. Every step looks at what is still
// to do, so that a switch cut off anywhere is completed by running it again.
// Empty when done, else the file that could not be handled.
QString switchIn(const QString& folder, const Journal& j) {
    const QString staging = in(folder, kStaging);
    if (const QString failed = keepAside(folder, j); !failed.isEmpty())
        return failed;
    const bool keyPending = !j.key.isEmpty() && PathExists(in(staging, j.key));
    if (keyPending && !removeFile(in(folder, j.key)))
        return in(folder, j.key);
    for (const QString& name : j.added)
        if (name != j.key && PathExists(in(staging, name)) &&
            !RenameOver(in(staging, name), in(folder, name)))
            return in(folder, name);
    for (const QString& name : j.removed)
        if (!removeFile(in(folder, name)))
            return in(folder, name);
    if (keyPending && !RenameOver(in(staging, j.key), in(folder, j.key)))
        return in(folder, j.key);
    SyncToDisk(folder, true);
    // The journal goes last: a cut clean-up is simply repeated.
    QDir(staging).removeRecursively();
    if (!removeFile(in(folder, kJournal)))
        return in(folder, kJournal);
    SyncToDisk(folder, true);
    return {};
}

// What finishing an interrupted replacement left undone: the file that
// could not be replaced, or the kept copy that could not take its name.
struct Unfinished {
    QString failed; // empty when the folder is sound
    bool aside = false;
};

// Under the folder's lock: a recorded switch is completed, an unrecorded
// staging directory (a replacement that never reached its switch) removed.
Unfinished finishQuietly(const QString& folder) {
    // A journal cut off before it took its name never counted.
    if (PathExists(in(folder, kJournal + kUnfinished)))
        removeFile(in(folder, kJournal + kUnfinished));
    if (const std::optional<Journal> j = readJournal(folder))
        return {switchIn(folder, *j), false};
    const QString staging = in(folder, kStaging);
    if (PathExists(staging))
        QDir(staging).removeRecursively();
    // Kept copies are never thrown away, journal or not.
    return {publishAside(folder), true};
}

// "die Datei … lässt sich nicht ersetzen." or "… lässt sich nicht anlegen."
QString whatFailed(const Unfinished& left) {
    const QString file = QDir::toNativeSeparators(left.failed);
    return left.aside ? u"%1 lässt sich nicht anlegen."_s.arg(file)
                      : u"die Datei %1 lässt sich nicht ersetzen."_s.arg(file);
}

QString unfinishedText(const QString& folder, const Unfinished& left) {
    return u"Ein unterbrochener Datenexport im Verzeichnis %1 konnte nicht abgeschlossen werden: "_s
               .arg(QDir::toNativeSeparators(folder)) +
           whatFailed(left) + u"\rBitte prüfen Sie die Zugriffsrechte des Verzeichnisses."_s;
}

bool finishUnderLock(const QString& folder) {
    const Unfinished left = finishQuietly(folder);
    if (left.failed.isEmpty())
        return true;
    ShowError(unfinishedText(folder, left));
    return false;
}

// Its holder removes the lock file on letting go: the folder is handed on
// (to the tax adviser, for example) without a file of ours in it.
std::unique_ptr<table::FileLock> lockFolder(const QString& folder) {
    auto lock = std::make_unique<table::FileLock>(in(folder, kLock));
    if (lock->tryLockExclusive())
        return lock;
    const QString name = QDir::toNativeSeparators(folder);
    if (lock->fileUnusable()) {
        // The system's reason, where it gives one (a write-protected disk).
        errno = 0;
        const int refusal = ::access(QFile::encodeName(folder).constData(), W_OK) == 0 ? 0 : errno;
        ShowError(WithFileFailureReason(
            u"In das Verzeichnis %1 kann nicht geschrieben werden.\rBitte prüfen Sie die Zugriffsrechte des Verzeichnisses."_s
                .arg(name),
            refusal));
    } else
        ShowError(
            u"Im Verzeichnis %1 schreibt gerade ein anderer Arbeitsplatz einen Datenexport.\rBitte versuchen Sie es später noch einmal."_s
                .arg(name));
    return nullptr;
}

} // namespace

namespace {
ExportContents* g_contents = nullptr;
}

ExportContents::ExportContents(QString text) : m_text(std::move(text)), m_outer(g_contents) {
    g_contents = this;
}

ExportContents::~ExportContents() {
    g_contents = m_outer;
}

QString ExportContents::current() {
    return g_contents ? g_contents->m_text : QString();
}

FileSetReplacement::FileSetReplacement(QString folder) : m_folder(std::move(folder)) {}

FileSetReplacement::~FileSetReplacement() {
    release();
}

void FileSetReplacement::release() {
    if (m_lock) {
        if (!m_done)
            QDir(in(m_folder, kStaging)).removeRecursively();
        m_lock->unlockAndRemove();
        m_lock.reset();
    }
    // Only once the folder is tidy: a start after a kill before this finds
    // the note and nothing left to do. A switched set whose run still asks
    // whether its bookings count as exported keeps its note until then.
    if (m_done && m_note && HeldRunNotes::current())
        HeldRunNotes::current()->hold(std::move(m_note));
    m_note.reset();
}

void FileSetReplacement::noteRunAs(const QString& what) {
    m_noteWhat = what;
}

bool FileSetReplacement::begin() {
    if (!QFileInfo(m_folder).isDir())
        return true;
    // Before the first change in the folder, its lock file.
    if (!m_noteWhat.isEmpty()) {
        m_note = std::make_unique<RunNote>(CutOffRunKind::Export, m_noteWhat,
                                           QStringList{QDir::cleanPath(m_folder)});
        RunDetails details;
        if (const QString contents = ExportContents::current(); !contents.isEmpty())
            details.append({kContentsDetail, contents});
        // Such a run is over only once the question is answered.
        if (HeldRunNotes::current())
            details.append({kMarkingDetail, u"frage"_s});
        m_note->addDetails(details);
    }
    m_lock = lockFolder(m_folder);
    if (m_lock && finishUnderLock(m_folder))
        return true;
    // What the staging directory still holds belongs to a recorded switch
    // that could not be completed: it stays for the next attempt.
    m_done = true;
    // The refusal has been told: no run to tell of at the next start.
    m_note.reset();
    return false;
}

QString FileSetReplacement::stage(const QString& name) {
    const QString staging = in(m_folder, kStaging);
    if (!m_lock || !QDir().mkpath(staging))
        return {};
    if (!m_staged.contains(name))
        m_staged << name;
    return in(staging, name);
}

QString FileSetReplacement::staged(const QString& name) const {
    return m_staged.contains(name) ? in(in(m_folder, kStaging), name) : QString();
}

void FileSetReplacement::setKeyFile(const QString& name) {
    m_key = name;
}

void FileSetReplacement::removeWithOldSet(const QString& name) {
    if (!m_removals.contains(name) && !m_staged.contains(name))
        m_removals << name;
}

void FileSetReplacement::keepAside(const QString& name, const QString& target) {
    for (const auto& entry : m_aside)
        if (entry.first == name)
            return;
    m_aside.append({name, target});
}

QString FileSetReplacement::freeAsideName(const QString& base, const QString& suffix) const {
    const auto taken = [this](const QString& name) {
        if (PathExists(in(m_folder, name)))
            return true;
        for (const auto& entry : m_aside)
            if (topOf(entry.second) == name)
                return true;
        return false;
    };
    QString name = base + suffix;
    for (int n = 2; taken(name); ++n)
        name = base + u" ("_s + QString::number(n) + u')' + suffix;
    return name;
}

bool FileSetReplacement::commit() {
    // Done or not, the folder is let go with the commit.
    struct Release {
        FileSetReplacement& set;
        ~Release() { set.release(); }
    } release{*this};
    const QString staging = in(m_folder, kStaging);
    m_failedError = 0;
    if (!m_lock || m_staged.isEmpty()) {
        m_failed = m_staged.isEmpty() ? m_folder : in(m_folder, m_staged.first());
        return false;
    }
    // Each step clears errno first: what it then holds is the step's own.
    errno = 0;
    for (const QString& name : m_staged) {
        if (!keepAccess(in(staging, name), in(m_folder, name)) ||
            !SyncToDisk(in(staging, name), false)) {
            m_failedError = errno;
            m_failed = in(m_folder, name);
            return false;
        }
    }
    if (!SyncToDisk(staging, true)) {
        m_failedError = errno;
        m_failed = in(m_folder, m_staged.first());
        return false;
    }
    noteNewFiles();
    if (m_staged.size() == 1 && m_key.isEmpty() && m_removals.isEmpty() && m_aside.isEmpty()) {
        const QString name = m_staged.first();
        errno = 0;
        if (!RenameOver(in(staging, name), in(m_folder, name))) {
            m_failedError = errno;
            m_failed = in(m_folder, name);
            return false;
        }
        m_done = true;
        SyncToDisk(m_folder, true);
        QDir(staging).removeRecursively();
        return true;
    }
    const Journal j{m_key, m_staged, m_removals, m_aside};
    errno = 0;
    if (!writeJournal(m_folder, j)) {
        m_failedError = errno;
        m_failed = in(m_folder, m_key.isEmpty() ? m_staged.first() : m_key);
        return false;
    }
    // From here on the new set is decided: whatever stops the switch, the
    // next replacement in this folder (or the next start) completes it.
    m_done = true;
    errno = 0;
    m_failed = switchIn(m_folder, j);
    if (!m_failed.isEmpty())
        m_failedError = errno;
    return m_failed.isEmpty();
}

void FileSetReplacement::noteNewFiles() {
    if (!m_note)
        return;
    RunDetails details;
    for (const QString& name : m_staged)
        if (const std::optional<NewFile> file = fingerprint(in(in(m_folder, kStaging), name)))
            details.append({kNewFileDetail, name + kDetailSeparator + QString::number(file->size) +
                                                kDetailSeparator +
                                                QString::fromLatin1(file->digest)});
    m_note->addDetails(details);
}

bool ReplacementLeftIn(const QString& folder) {
    for (const QString& name :
         {kJournal, QString(kJournal + kUnfinished), kStaging, kAsideWork, kLock})
        if (PathExists(in(folder, name)))
            return true;
    return false;
}

namespace {

// What a run noted of its own.
struct NotedRun {
    QString contents;
    bool asksMarking = false;
    QList<NewFile> files;
};

NotedRun notedRun(const RunDetails& details) {
    NotedRun run;
    for (const auto& [key, value] : details) {
        if (key == kContentsDetail)
            run.contents = value;
        else if (key == kMarkingDetail)
            run.asksMarking = true;
        else if (key == kNewFileDetail && value.count(kDetailSeparator) == 2)
            run.files.append({value.section(kDetailSeparator, 0, 0),
                              value.section(kDetailSeparator, 1, 1).toLongLong(),
                              value.section(kDetailSeparator, 2, 2).toLatin1()});
    }
    return run;
}

// Whether every new file of the run stands whole under its name.
bool newFilesInPlace(const QString& folder, const QList<NewFile>& files) {
    return !files.isEmpty() && std::all_of(files.begin(), files.end(), [&](const NewFile& file) {
        const std::optional<NewFile> now = fingerprint(in(folder, file.name));
        return now && now->size == file.size && now->digest == file.digest;
    });
}

// "liegt die neue Datei Lohnlext.txt (Lohndaten 02/2026)" or "liegen alle
// Dateien dieses Exports (Zeitraum ...: DE001, DE002, DV01)".
QString whatLies(const NotedRun& run, bool now) {
    QStringList names;
    for (const NewFile& file : run.files)
        names.append(file.name);
    names.sort(Qt::CaseInsensitive);
    const QString when = now ? u"jetzt "_s : QString();
    if (names.size() == 1)
        return u"liegt %1die neue Datei %2"_s.arg(when, names.first()) +
               (run.contents.isEmpty() ? QString() : u" ("_s + run.contents + u')');
    QStringList named;
    if (!run.contents.isEmpty())
        named.append(run.contents);
    if (!names.isEmpty())
        named.append(names.join(u", "_s));
    return u"liegen %1alle Dateien dieses Exports"_s.arg(when) +
           (named.isEmpty() ? QString() : u" ("_s + named.join(u": "_s) + u')');
}

} // namespace

QString FinishCutOffReplacementAtStart(const QString& folder, const QString& what,
                                       const QString& when, const RunDetails& details) {
    const QString dir = QDir::toNativeSeparators(folder);
    const QString run = u"Der %1 vom %2"_s.arg(what, when);
    if (!QFileInfo(folder).isDir())
        return run + u" wurde unterbrochen; das Verzeichnis %1 ist nicht erreichbar. Der nächste "
                     u"Export in dieses Verzeichnis bringt es in Ordnung."_s.arg(dir);
    table::FileLock lock(in(folder, kLock));
    if (!lock.tryLockExclusive()) {
        if (lock.fileUnusable())
            return run +
                   u" wurde unterbrochen; in das Verzeichnis %1 kann nicht geschrieben "
                   u"werden. Bitte prüfen Sie die Zugriffsrechte des Verzeichnisses."_s.arg(dir);
        // Its export has completed or removed ours before writing its own.
        return run +
               u" wurde unterbrochen; ein anderer Arbeitsplatz schreibt gerade einen "
               u"Export in das Verzeichnis %1 und bringt dabei auch diesen in Ordnung."_s.arg(dir);
    }
    const bool switching = PathExists(in(folder, kJournal));
    const bool staged = PathExists(in(folder, kStaging));
    const Unfinished left = finishQuietly(folder);
    lock.unlockAndRemove();
    if (!left.failed.isEmpty())
        return run + u" wurde unterbrochen und konnte beim Start nicht abgeschlossen werden: "_s +
               whatFailed(left) +
               u" Bitte prüfen Sie die Zugriffsrechte des Verzeichnisses %1."_s.arg(dir);
    // What the folder holds now decides, not how far the run got: a switch
    // the start completed, or the new files whole under their names.
    const NotedRun noted = notedRun(details);
    if (switching || newFilesInPlace(folder, noted.files)) {
        // The run stopped before it marked anything as exported.
        const QString unmarked =
            noted.asksMarking ? u" Als exportiert markiert wurde dabei nichts; bitte führen Sie "
                                u"den Export noch einmal aus."_s
                              : QString();
        return run +
               (switching ? u" wurde beim Start abgeschlossen: im Verzeichnis %1 "_s
                          : u" wurde abgeschlossen: im Verzeichnis %1 "_s)
                   .arg(dir) +
               whatLies(noted, switching) + u'.' + unmarked;
    }
    if (staged)
        return run + u" wurde nicht beendet und beim Start rückgängig gemacht; die Dateien im "
                     u"Verzeichnis %1 sind unverändert."_s.arg(dir);
    return run +
           u" wurde nicht beendet; die Dateien im Verzeichnis %1 sind unverändert."_s.arg(dir);
}

bool FinishInterruptedReplacement(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return true;
    const std::unique_ptr<table::FileLock> lock = lockFolder(folder);
    if (!lock)
        return false;
    const bool sound = finishUnderLock(folder);
    lock->unlockAndRemove();
    return sound;
}
