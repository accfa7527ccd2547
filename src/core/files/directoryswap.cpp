/*
 * Replaces directories under one parent in a way that a crash cannot leave half done, through a
 * journal file beside them. A swap takes an exclusive lock file in begin, then stage creates each
 * new directory under a free ".neu" name that the journal records before the directory exists.
 * commit syncs the staged trees, rewrites the journal as committed, moves each target to its
 * ".alt" name and the staged copy into its place, and then deletes the retired copies and the
 * journal. RecoverDirectorySwap, run later, deletes the staged copies of an uncommitted journal or
 * finishes a committed one. begin must come before stage and commit.
 */
#include "core/files/directoryswap.h"

#include "core/files/durablefileops.h"
#include "core/files/filehelpers.h"
#include "core/messages/messages.h"
#include "platform/table/filelock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The journal's first line is kPrepared or kCommitted; each further line is
// "target|staged|retired", all plain names within the parent.
const QString kJournal = u"Austausch.dat"_s;
const QString kLock = u"Austausch.lck"_s;
const QString kPrepared = u"vorbereitet"_s;
const QString kCommitted = u"festgeschrieben"_s;

QString inParent(const QString& parent, const QString& name) {
    return QDir(parent).filePath(name);
}

// A name beside `base` that nothing uses yet, also no entry of this set.
QString freeName(const QString& parent, const QString& base, const QString& tag,
                 const QList<DirectorySwap::Entry>& taken) {
    // Tries "name.tag", then "name.tag1", "name.tag2" and so on: for "m" and "neu" the first free
    // of "m.neu", "m.neu1" is taken. Names that earlier entries of this swap reserved count as
    // used even before they exist. The link test catches a dangling link, which exists() reports
    // as absent.
    for (int n = 0;; ++n) {
        const QString name = base + u'.' + tag + (n ? QString::number(n) : QString());
        const bool used = std::any_of(taken.cbegin(), taken.cend(), [&](const auto& e) {
            return e.staged == name || e.retired == name;
        });
        if (!used && !QFileInfo(inParent(parent, name)).exists() &&
            !QFileInfo(inParent(parent, name)).isSymLink())
            return name;
    }
}

// lstat leaves a link alone; chmod keeps the permission, setuid, setgid and sticky bits and drops
// only read, write and execute for others.
void removeOthersAccess(const QString& path) {
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) == 0 && !S_ISLNK(info.st_mode) && (info.st_mode & S_IRWXO))
        ::chmod(name.constData(), info.st_mode & ~S_IRWXO & 07777);
}

struct Journal {
    bool committed = false;
    QList<DirectorySwap::Entry> entries;
};

// A journal that cannot be read, is empty, starts with an unknown line, or has a line without
// exactly three non-empty fields gives nullopt, and callers then report it instead of acting on
// it.
std::optional<Journal> readJournal(const QString& parent) {
    QStringList lines;
    if (!ReadTextDataFile(inParent(parent, kJournal), lines) || lines.isEmpty())
        return std::nullopt;
    Journal journal;
    if (lines.first() == kCommitted)
        journal.committed = true;
    else if (lines.first() != kPrepared)
        return std::nullopt;
    for (const QString& line : lines.mid(1)) {
        const QStringList parts = line.split(u'|');
        if (parts.size() != 3 || parts.contains(QString()))
            return std::nullopt;
        journal.entries.append({parts.at(0), parts.at(1), parts.at(2)});
    }
    return journal;
}

// Swaps each committed entry that is not yet swapped; safe to run again
// after it was interrupted at any point.
bool applyJournal(const QString& parent, const QList<DirectorySwap::Entry>& entries) {
    bool ok = true;
    for (const DirectorySwap::Entry& e : entries) {
        const QString target = inParent(parent, e.target);
        const QString staged = inParent(parent, e.staged);
        const QString retired = inParent(parent, e.retired);
        // A staged directory that is gone was renamed in an earlier run, so a rerun after an
        // interruption skips it.
        if (!PathExists(staged))
            continue; // swapped already
        if (PathExists(target)) {
            // A target beside its retired copy came from elsewhere: it is
            // not ours to move or delete.
            if (PathExists(retired) || !RenameOver(target, retired)) {
                ok = false;
                continue;
            }
        }
        // When the target was absent, on a first run or because an interrupted run had already
        // moved it aside, the staged copy is renamed straight into place.
        if (!RenameOver(staged, target))
            ok = false;
    }
    // The parent is synced so that the renames themselves survive a crash, also when an entry
    // failed.
    SyncToDisk(parent, true);
    return ok;
}

void removeRetired(const QString& parent, const QList<DirectorySwap::Entry>& entries) {
    for (const DirectorySwap::Entry& e : entries)
        if (PathExists(inParent(parent, e.retired)))
            DeleteDirectoryTree(inParent(parent, e.retired));
}

// Built with the current errno; the message names the journal so that the list of directories can
// be found by hand.
QString swapFailureText(const QString& parent) {
    return (u"Der Austausch der Verzeichnisse in\r"_s + parent +
            u"\rkonnte nicht abgeschlossen werden (Fehlercode "_s + QString::number(errno) +
            u").\rDie Liste der Verzeichnisse steht in \""_s + kJournal + u"\"."_s);
}

} // namespace

DirectorySwap::DirectorySwap(QString parentDir) : m_parent(std::move(parentDir)) {}

// A swap that was neither committed nor discarded is discarded on destruction, which deletes its
// staged copies and its journal.
DirectorySwap::~DirectorySwap() {
    if (!m_done)
        discard();
}

bool DirectorySwap::begin() {
    // The lock is held for the whole life of the swap; RecoverDirectorySwap tries the same lock
    // file, so it never works on a journal that another workstation is still writing.
    m_lock = std::make_unique<table::FileLock>(inParent(m_parent, kLock));
    if (m_lock->tryLockExclusive())
        return true;
    ShowError(u"Die Verzeichnisse in\r"_s + m_parent +
              u"\rwerden gerade von einem anderen Arbeitsplatz ausgetauscht.\r"
              u"Bitte versuchen Sie es später noch einmal."_s);
    m_lock.reset();
    return false;
}

bool DirectorySwap::writeJournal(bool committed) {
    // The journal is rewritten whole from m_entries each time, through WriteTextDataFile, which
    // replaces the file in one step.
    QStringList lines{committed ? kCommitted : kPrepared};
    for (const Entry& e : m_entries)
        lines.append(e.target + u'|' + e.staged + u'|' + e.retired);
    return WriteTextDataFile(inParent(m_parent, kJournal), lines);
}

QString DirectorySwap::stage(const QString& target, const QStringList& sources) {
    return stage(target, [&sources](const QString& staged) {
        for (const QString& source : sources)
            if (QFileInfo(source).isDir() && !CopyDirectoryTree(source, staged))
                return false;
        return true;
    });
}

QString DirectorySwap::stage(const QString& target,
                             const std::function<bool(const QString& staged)>& fill) {
    const QString name = QFileInfo(QDir::cleanPath(target)).fileName();
    // Refused without the lock from begin, after commit or discard, or when the target's parent,
    // with links resolved, is not this swap's parent, because the journal records only names
    // relative to the parent.
    if (!m_lock || m_done ||
        ResolvedPath(QFileInfo(QDir::cleanPath(target)).path()) != ResolvedPath(m_parent)) {
        ShowError(u"Verzeichnis "_s + target + u"\rkann nicht ausgetauscht werden"_s);
        return {};
    }
    // Target, staged and retired names are reserved together; the retired name is used only at
    // commit.
    Entry entry{name, freeName(m_parent, name, u"neu"_s, m_entries),
                freeName(m_parent, name, u"alt"_s, m_entries)};
    m_entries.append(entry);
    // The journal names the staged directory before it exists, so that a
    // crash while it is filled leaves nothing unknown behind.
    const QString staged = inParent(m_parent, entry.staged);
    bool ok = writeJournal(false) && EnsureDirectory(staged);
    const QString current = inParent(m_parent, name);
    // The staged copy starts as a copy of the current directory, so fill adds to or overwrites its
    // content instead of building it from nothing.
    if (ok && QFileInfo(current).isDir())
        ok = CopyDirectoryTree(current, staged);
    if (ok)
        ok = fill(staged);
    if (ok)
        return staged;
    // On failure the entry is dropped and the journal is rewritten without it, so a later recovery
    // does not look for it.
    DeleteDirectoryTree(staged);
    m_entries.removeLast();
    writeJournal(false);
    return {};
}

bool DirectorySwap::commit() {
    if (!m_lock || m_done)
        return false;
    // The staged trees are synced and lose others' access before the journal says committed, so a
    // committed journal never points at content that exists only in caches.
    for (const Entry& e : m_entries)
        SecureAndSyncTree(inParent(m_parent, e.staged));
    SyncToDisk(m_parent, true);
    if (!writeJournal(true)) {
        ShowError(u"Die Datei "_s + inParent(m_parent, kJournal) +
                  u"\rkann nicht geschrieben werden"_s);
        return false;
    }
    // From here the swap counts as done: the destructor no longer discards, because a committed
    // journal must be finished, not undone.
    m_done = true;
    if (!applyJournal(m_parent, m_entries)) {
        // The journal stays: the next start finishes what is left.
        ShowError(swapFailureText(m_parent));
        return false;
    }
    // Retired copies are deleted only after every entry was applied; an earlier failure leaves
    // them to recovery.
    removeRetired(m_parent, m_entries);
    DeleteFileForced(inParent(m_parent, kJournal));
    SyncToDisk(m_parent, true);
    return true;
}

void DirectorySwap::discard() {
    if (m_lock && !m_done) {
        for (const Entry& e : m_entries)
            DeleteDirectoryTree(inParent(m_parent, e.staged));
        if (QFileInfo::exists(inParent(m_parent, kJournal)))
            DeleteFileForced(inParent(m_parent, kJournal));
    }
    m_entries.clear();
    m_done = true;
}

QString RecoverDirectorySwap(const QString& parentDir) {
    // Without a journal nothing was interrupted; this common case needs no lock.
    if (!QFileInfo::exists(inParent(parentDir, kJournal)))
        return {};
    table::FileLock lock(inParent(parentDir, kLock));
    if (!lock.tryLockExclusive())
        return {}; // another workstation is in the middle of its swap
    const std::optional<Journal> journal = readJournal(parentDir);
    // An unreadable journal is left in place and named in the message, since it cannot tell what
    // to undo.
    if (!journal)
        return swapFailureText(parentDir);
    if (!journal->committed) {
        // An uncommitted swap is rolled back: its targets were not touched yet, so deleting the
        // staged copies is enough.
        for (const DirectorySwap::Entry& e : journal->entries)
            if (PathExists(inParent(parentDir, e.staged)))
                DeleteDirectoryTree(inParent(parentDir, e.staged));
    } else if (!applyJournal(parentDir, journal->entries)) {
        return swapFailureText(parentDir);
    } else {
        removeRetired(parentDir, journal->entries);
    }
    // Reached only after a rollback or a complete apply; the empty result tells the caller that
    // nothing is left.
    DeleteFileForced(inParent(parentDir, kJournal));
    SyncToDisk(parentDir, true);
    return {};
}

void SecureAndSyncTree(const QString& dir) {
    // Hidden and system entries are included; links are skipped, so neither a link nor its target
    // has its mode changed or is synced through it.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        removeOthersAccess(path);
        SyncToDisk(path, info.isDir());
    }
    // The directory itself comes last, after its content.
    removeOthersAccess(dir);
    SyncToDisk(dir, true);
}
