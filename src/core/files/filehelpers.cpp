/*
 * File helpers for the whole program: text data files in Windows-1252 with CR LF, import text read
 * as UTF-8 or Windows-1252, writes that replace a file in one step through QSaveFile, copies that
 * keep the modification date, and guarded tree copy, tree delete and directory replacement. Every
 * path comparison goes through ResolvedPath, which resolves links component by component, so that
 * no spelling lets a copy run into itself or a delete reach a guarded directory. Copies and
 * replacements are refused while the table layer holds a database open in or below either
 * directory; that check and a fault hook for copies can be replaced. Failures leave a code in
 * g_lastErrorCode for messages and LastFileErrorCode.
 */
#include "core/files/filehelpers.h"

#include "core/files/directoryswap.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "platform/table/database.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Copy buffer size in bytes: a file is read in pieces of at most this, so a 70000-byte file is
// copied as 32768, 32768 and 4464 bytes.
constexpr qint64 kCopyChunk = 32768;

// Declared ahead of its definition because TableLayerCheck uses it.
bool isSameOrBelow(const QString& inner, const QString& outer);

// The databases the table layer holds open in this process: a directory is
// in use when one of them lies in it or below it.
class TableLayerCheck : public OpenDatabaseCheck {
public:
    // The argument is resolved, and each open database directory is tested as lying at or below
    // it; a path that resolves to nothing holds nothing.
    bool holdsOpenDatabase(const QString& dir) const override {
        const QString resolved = ResolvedPath(dir);
        if (resolved.isEmpty())
            return false;
        const QStringList open = table::Database::openDirectories();
        return std::any_of(open.cbegin(), open.cend(), [&resolved](const QString& openDir) {
            return isSameOrBelow(openDir, resolved);
        });
    }
};
TableLayerCheck g_tableLayerCheck;

// Points at the table-layer check by default; SetOpenDatabaseCheck replaces it, and nullptr turns
// the check off because holdsOpenDatabase then gives false.
OpenDatabaseCheck* g_openDatabaseCheck = &g_tableLayerCheck;
// Empty by default; when set and it returns true for a copy, CopyFileKeepDate fails with EIO
// before either file is opened.
FileCopyFault g_copyFault;
// The code of the last failed file operation, shown in the messages.
int g_lastErrorCode = 0;

// Keeps the user interface answering during long tree copies and deletes; without an application
// object nothing is processed.
void processPendingMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Keeps at least one character, so "/" stays "/" instead of becoming empty; both slash kinds are
// stripped, so "a/b//" gives "a/b".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

// The added "/" makes a prefix test match whole components: "/data/a/" is not a prefix of
// "/data/ab".
QString withTrailingSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

// Only the owner's write bit counts, and a missing file is never write-protected.
bool isWriteProtected(const QFileInfo& info) {
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool clearWriteProtection(const QString& name) {
    QFile file(name);
    return file.setPermissions(file.permissions() | QFileDevice::WriteOwner |
                               QFileDevice::WriteUser);
}

bool holdsOpenDatabase(const QString& dir) {
    return g_openDatabaseCheck && g_openDatabaseCheck->holdsOpenDatabase(dir);
}

// True when the resolved path `inner` is `outer` itself or lies below it.
bool isSameOrBelow(const QString& inner, const QString& outer) {
    // Compares spelling only, so both paths must already be resolved: "/data/a/b" is below
    // "/data/a", "/data/ab" is not.
    return inner == outer || inner.startsWith(withTrailingSlash(outer));
}

// A tree delete of such a (resolved) path would reach beyond one directory
// of the program: the file-system root, short paths, the home directory, the
// temporary directory, the program directory and anything that contains them.
bool isDangerousToDelete(const QString& resolved) {
    // Paths of three characters or fewer, or with fewer than two slashes, such as "/", "/a" or
    // "/home", are refused outright.
    if (resolved.size() <= 3 || resolved.count(u'/') < 2)
        return true;
    QStringList guarded{ResolvedPath(QDir::homePath()), ResolvedPath(QDir::tempPath())};
    if (!ProgramDir.isEmpty())
        guarded.append(ResolvedPath(ProgramDir));
    // A guarded directory at or below the path refuses it, so deleting a parent of the home
    // directory is refused, while a directory inside the temporary directory is not.
    for (const QString& dir : guarded)
        if (isSameOrBelow(dir, resolved))
            return true;
    return false;
}

// Whether `path`, as given, names a symbolic link itself (not a path
// through one).
bool namesLinkItself(const QString& path) {
    // "." and ".." name a directory reached through the path, never the link itself.
    const QString name = path.section(u'/', -1);
    return name != u"." && name != u".." && QFileInfo(path).isSymLink();
}

// Says so when source or dest holds an open database: such a directory is
// neither copied nor replaced.
bool refusedForOpenDatabase(const QString& source, const QString& dest) {
    // Both directories are asked; the message names the source in either case.
    if (!holdsOpenDatabase(source) && !holdsOpenDatabase(dest))
        return false;
    ShowError(u"Das Verzeichnis\r"_s + source +
              u"\rwird von einer geöffneten Datenbank benutzt und kann nicht kopiert werden."_s);
    return true;
}

bool copyTree(const QString& source, const QString& dest) {
    if (refusedForOpenDatabase(source, dest))
        return false;
    const QDir dir(source);
    if (!dir.exists()) {
        g_lastErrorCode = ENOENT;
        ShowError(u"Verzeichnis "_s + source + u"\rist nicht vorhanden"_s);
        return false;
    }
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = dest + u'/' + entry.fileName();
        // Directories whose names start with a dot are skipped with all their content, while files
        // starting with a dot are copied; a link to a directory falls to the link branch.
        if (entry.isDir() && !entry.isSymLink()) {
            if (entry.fileName().startsWith(u'.'))
                continue;
            if (!EnsureDirectory(target)) {
                g_lastErrorCode = errno;
                ShowError(u"Verzeichnis "_s + target + u"\rkann nicht erstellt werden"_s);
                return false;
            }
            if (!copyTree(entry.absoluteFilePath(), target))
                return false;
        } else if (entry.isSymLink()) {
            // An existing target is removed first because QFile::link does not overwrite; the new
            // link points to the absolute path that the source link leads to, and what it points
            // to is not copied.
            QFile::remove(target);
            if (!QFile::link(entry.symLinkTarget(), target)) {
                g_lastErrorCode = errno;
                ShowError(u"Datei "_s + target + u"\rkann nicht kopiert werden"_s);
                return false;
            }
        } else if (!CopyFileKeepDate(entry.absoluteFilePath(), target)) {
            ShowError(u"Datei "_s + target + u"\rkann nicht kopiert werden"_s);
            return false;
        }
        // Events are processed after every entry, so a large tree does not freeze the window.
        processPendingMessages();
    }
    return true;
}

bool deleteTreeContent(const QString& dir) {
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
    bool allGone = true;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            // The recursive result is not used; rmdir then fails on anything left inside, which
            // marks the tree as not all gone.
            deleteTreeContent(entry.absoluteFilePath());
            if (!QDir().rmdir(entry.absoluteFilePath()))
                allGone = false;
        } else if (!DeleteFileForced(entry.absoluteFilePath())) {
            // The code shown is whatever DeleteFileForced stored just before: ENOENT or QFile's
            // error value.
            ShowError(u"Datei "_s + entry.absoluteFilePath() +
                      u"\rkann nicht gelöscht werden!\r"_s + u"Fehlercode "_s +
                      QString::number(g_lastErrorCode));
            allGone = false;
        }
        processPendingMessages();
    }
    return allGone;
}

void reportReplaceFailure(const QString& from, const QString& to) {
    ShowError(u"Verzeichnis kann nicht kopiert werden:\r"_s + from + u" -> "_s + to + u"\r"_s +
              u"Fehlercode :"_s + QString::number(g_lastErrorCode) + u"\r"_s +
              u"Programm wird beendet!"_s);
}

// A work copy that is the directory itself or lies inside it (or the other
// way round), however spelled, cannot replace it.
bool replaceable(const QString& target, const QString& work) {
    // Both paths are resolved first, so no link or ".." spelling can hide nesting; replacing
    // "/d/m" with "/d/m/work" is refused, and so is the other way round.
    const QString realTarget = ResolvedPath(target);
    const QString realWork = ResolvedPath(work);
    if (isSameOrBelow(realWork, realTarget) || isSameOrBelow(realTarget, realWork)) {
        reportReplaceFailure(work, target);
        return false;
    }
    return !refusedForOpenDatabase(target, work);
}

} // namespace

namespace {

bool readFileBytes(const QString& name, QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

QStringList splitTextLines(const QString& text) {
    // "a\r\nb\n" gives "a" and "b": the empty piece after the final newline is dropped, a file
    // without a final newline keeps its last line, and empty text gives an empty list.
    QStringList lines = text.split(u'\n');
    // A line ended by CR LF loses its CR; a CR anywhere else stays.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines.at(i).endsWith(u'\r'))
            lines[i].chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString decodeWindows1252(const QByteArray& bytes) {
    // Used for data files whatever their content; DecodeImportText is the path for files that may
    // be UTF-8.
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

// Valid UTF-8 with at least one sequence of several bytes. Windows-1252
// text with umlauts is almost never valid UTF-8: an umlaut's byte would
// have to be followed by exactly the continuation bytes UTF-8 wants.
bool holdsUtf8BeyondAscii(const QByteArray& bytes) {
    bool beyondAscii = false;
    for (const char c : bytes)
        if (uchar(c) >= 0x80) {
            beyondAscii = true;
            break;
        }
    // Pure ASCII gives false, so such bytes take the Windows-1252 path, which decodes them to the
    // same text.
    if (!beyondAscii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Any invalid sequence sets hasError, which sends the bytes to the Windows-1252 path.
    return !decoder.hasError() && !text.isEmpty();
}

bool readTextLines(const QString& name, QStringList& lines,
                   QString (*decode)(const QByteArray& bytes)) {
    // The list is cleared first, so a failed read leaves it empty instead of holding the caller's
    // old lines.
    lines.clear();
    QByteArray bytes;
    if (!readFileBytes(name, bytes))
        return false;
    lines = splitTextLines(decode(bytes));
    return true;
}

} // namespace

bool ReadTextDataFile(const QString& name, QStringList& lines) {
    return readTextLines(name, lines, &decodeWindows1252);
}

QString DecodeImportText(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    // A byte-order mark forces UTF-8 and is stripped; without one, UTF-8 is taken only when the
    // bytes hold non-ASCII and decode without error.
    const bool marked = bytes.startsWith(bom);
    if (!marked && !holdsUtf8BeyondAscii(bytes))
        return decodeWindows1252(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(marked ? bytes.mid(bom.size()) : bytes);
}

bool ReadImportTextFile(const QString& name, QStringList& lines) {
    return readTextLines(name, lines, &DecodeImportText);
}

bool WriteTextDataFile(const QString& name, const QStringList& lines) {
    // Each line, the last included, gets CR LF; a character that Windows-1252 lacks sets hasError
    // and fails the whole write before any file is opened.
    QStringEncoder encoder("windows-1252");
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    if (encoder.hasError())
        return false;
    // QSaveFile writes a temporary file and replaces the named one only at commit, so a failure
    // leaves the old file whole; cancelWriting drops the temporary.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

DataFileWrite WriteDataFile(const QString& name, const QByteArray& bytes, FileAccess access) {
    // An existing file that is write-protected must first be confirmed and cleared by the user; a
    // refusal returns NotOpened with the old file untouched.
    if (QFileInfo::exists(name) && !ConfirmClearReadOnly(name))
        return DataFileWrite::NotOpened;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return DataFileWrite::NotOpened;
    // Set on the new file before it replaces the old one, so that the
    // content is never readable by others, also not when the old file was.
    constexpr QFileDevice::Permissions others =
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (access == FileAccess::NoOthers && !file.setPermissions(file.permissions() & ~others)) {
        file.cancelWriting();
        return DataFileWrite::NotOpened;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return DataFileWrite::WriteFailed;
    }
    // NotOpened means nothing was written; WriteFailed means the open worked but the write or the
    // commit did not, and the old file is still in place.
    return file.commit() ? DataFileWrite::Written : DataFileWrite::WriteFailed;
}

bool ConfirmClearReadOnly(const QString& name) {
    const QFileInfo info(name);
    // Gives true at once for a writable or missing file, so it can stand before any write.
    if (!isWriteProtected(info))
        return true;
    if (!AskYesNo(u"Datei "_s + name + u"\rist schreibgeschützt.\rSchreibschutz entfernen?"_s))
        return false;
    return clearWriteProtection(name);
}

bool DeleteFileForced(const QString& name) {
    const QFileInfo info(name);
    // A dangling link counts as present and is removed itself; a name that is truly missing stores
    // ENOENT.
    if (!info.exists() && !info.isSymLink()) {
        g_lastErrorCode = ENOENT;
        return false;
    }
    // Write protection is cleared on the file itself, never through a link, before the removal.
    if (!info.isSymLink() && isWriteProtected(info))
        clearWriteProtection(name);
    QFile file(name);
    if (file.remove())
        return true;
    // This stores QFile's error enumeration value, not an errno, as the other QFile failures below
    // also do.
    g_lastErrorCode = file.error();
    return false;
}

bool EnsureDirectory(const QString& dir) {
    if (dir.isEmpty())
        return false;
    // mkpath also creates missing parents and succeeds when the directory is already there.
    return QDir().mkpath(dir);
}

bool CopyFileKeepDate(const QString& source, const QString& dest) {
    // Opening the target would empty a source that is the same file.
    if (ResolvedPath(source) == ResolvedPath(dest)) {
        g_lastErrorCode = EINVAL;
        return false;
    }
    // The installed fault hook can refuse a copy before any file is opened.
    if (g_copyFault && g_copyFault(source, dest)) {
        g_lastErrorCode = EIO;
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        g_lastErrorCode = in.error();
        return false;
    }
    // The source's modification time is read before the copy and set on the destination at the
    // end; when that setting fails, the whole copy reports failure.
    const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);
    const QFileInfo destInfo(dest);
    if (isWriteProtected(destInfo))
        clearWriteProtection(dest);
    if (!EnsureDirectory(destInfo.absolutePath())) {
        g_lastErrorCode = errno;
        return false;
    }
    QFile out(dest);
    // Truncate empties an existing destination before writing, which is why identical resolved
    // paths are refused above.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        g_lastErrorCode = out.error();
        return false;
    }
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    // Copies exactly the size the source had when opened; a read that returns nothing or fails
    // before then stops the copy with an error.
    qint64 remaining = in.size();
    while (remaining > 0) {
        const qint64 got = in.read(buffer.data(), qMin(remaining, kCopyChunk));
        if (got <= 0 || out.write(buffer.constData(), got) != got) {
            g_lastErrorCode = in.error() != QFileDevice::NoError ? in.error() : out.error();
            return false;
        }
        remaining -= got;
    }
    // flush hands Qt's buffer to the system; it does not sync to disk.
    if (!out.flush()) {
        g_lastErrorCode = out.error();
        return false;
    }
    return out.setFileTime(modified, QFileDevice::FileModificationTime);
}

bool CopyDirectoryTree(const QString& source, const QString& dest) {
    const QString from = withoutTrailingSlash(source);
    const QString to = withoutTrailingSlash(dest);
    // An empty path resolves to nothing and is refused, as is either side resolving to the root.
    const QString realFrom = from.isEmpty() ? QString() : ResolvedPath(from);
    const QString realTo = to.isEmpty() ? QString() : ResolvedPath(to);
    if (realFrom.isEmpty() || realTo.isEmpty() || realFrom == u"/" || realTo == u"/") {
        ShowError(u"Verzeichnis "_s + from + u" -> "_s + to + u"\rkann nicht kopiert werden"_s);
        return false;
    }
    // Compared after resolving links, so that no spelling of the target
    // lets the copy run into its own source.
    if (isSameOrBelow(realTo, realFrom)) {
        ShowError(u"Verzeichnis "_s + from + u"\rkann nicht in sich selbst kopiert werden"_s);
        return false;
    }
    if (refusedForOpenDatabase(from, to))
        return false;
    if (!EnsureDirectory(to)) {
        g_lastErrorCode = errno;
        ShowError(u"Verzeichnis "_s + to + u"\rkann nicht erstellt werden"_s);
        return false;
    }
    return copyTree(from, to);
}

bool DeleteDirectoryTree(const QString& dir) {
    // "/a/b/" becomes "/a/b"; a relative path is refused, so nothing depends on the working
    // directory.
    const QString path = withoutTrailingSlash(dir);
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return false;
    // A link named as such goes alone; its target is never touched. With a
    // trailing separator the path names the directory the link leads to.
    if (path == dir && namesLinkItself(path))
        return QFile::remove(path);
    // Every check on the path with its links resolved, before anything is
    // deleted, and the deletion works on that path.
    const QString real = ResolvedPath(path);
    // A dangerous path or a non-directory returns false before anything is deleted; the final
    // rmdir fails, and so gives false, when something inside could not be removed.
    if (isDangerousToDelete(real) || !QFileInfo(real).isDir())
        return false;
    deleteTreeContent(real);
    return QDir().rmdir(real);
}

int CopyMatchingFiles(const QString& sourceDir, const QString& destDir, const QString& mask) {
    const QString to = withTrailingSlash(destDir);
    // Only the same directory is refused; the copy is flat and lists its files before copying, so
    // a destination below the source is not copied again.
    if (ResolvedPath(sourceDir) == ResolvedPath(destDir)) {
        ShowError(u"Verzeichnis "_s + sourceDir + u"\rkann nicht in sich selbst kopiert werden"_s);
        return 0;
    }
    if (!EnsureDirectory(to)) {
        ShowError(u"Verzeichnis "_s + to + u" kann nicht erstellt werden"_s);
        return 0;
    }
    const QFileInfoList files = QDir(sourceDir).entryInfoList(
        {mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int copied = 0;
    for (const QFileInfo& file : files) {
        // The first failed file ends the copy with 0, even though the files copied before it stay
        // in the destination.
        if (!CopyFileKeepDate(file.absoluteFilePath(), to + file.fileName())) {
            ShowError(u"Datei "_s + file.fileName() + u"\rkann nicht kopiert werden"_s);
            return 0;
        }
        ++copied;
    }
    return copied;
}

int CountMatchingFiles(const QString& dir, const QString& mask) {
    // Counts files only, hidden and system ones included, without looking into subdirectories.
    return int(QDir(withTrailingSlash(dir))
                   .entryList({mask}, QDir::Files | QDir::Hidden | QDir::System)
                   .size());
}

QString StageDirectoryReplacement(DirectorySwap& swap, const QString& dir, const QString& workCopy,
                                  int oldVersion) {
    const QString target = withoutTrailingSlash(dir);
    const QString work = withoutTrailingSlash(workCopy);
    // "/data/m" with oldVersion 7 is saved as "/data/m.007"; a version above 999 gets more digits.
    const QString saved = target + u'.' + QStringLiteral("%1").arg(oldVersion, 3, 10, QChar(u'0'));
    if (!replaceable(target, work))
        return {};
    // A directory with nothing in it (a new client's) leaves no saved copy.
    const bool nothingToSave =
        QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The saved copy is staged as its own entry with the current target as its source, so one
    // commit creates it and replaces the target together; an existing saved directory's content is
    // copied first and the target's copied over it.
    if (!nothingToSave && swap.stage(saved, {target}).isEmpty()) {
        reportReplaceFailure(target, saved);
        return {};
    }
    // The staged target starts as a copy of the current target and the work copy is copied over
    // it, so files missing from the work copy survive the replacement.
    const QString staged = swap.stage(target, {work});
    if (staged.isEmpty())
        reportReplaceFailure(work, target);
    return staged;
}

bool ReplaceDirectory(const QString& dir, const QString& workCopy, int oldVersion) {
    // Checked here as well as in StageDirectoryReplacement, so a refusal comes before the lock is
    // taken.
    if (!replaceable(withoutTrailingSlash(dir), withoutTrailingSlash(workCopy)))
        return false;
    // The swap works in the directory's parent, where the saved copy and the staged names are
    // placed beside it.
    DirectorySwap swap(QFileInfo(withoutTrailingSlash(dir)).path());
    if (!swap.begin() || StageDirectoryReplacement(swap, dir, workCopy, oldVersion).isEmpty() ||
        !swap.commit())
        return false;
    // The work copy is deleted only after a successful commit; after any failure it stays.
    DeleteDirectoryTree(workCopy);
    return true;
}

int LastFileErrorCode() {
    return g_lastErrorCode;
}

QString ResolvedPath(const QString& path) {
    if (path.isEmpty())
        return {};
    // Not QFileInfo::absoluteFilePath: it folds "link/.." by spelling.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    // Walks the path one component at a time from "/", replacing each existing prefix by its
    // canonical path; once a component is missing, the rest is added as spelled. When "/srv/l"
    // leads to "/data/x", "/srv/l/../y" gives "/data/y", where folding by spelling would give
    // "/srv/y".
    QString current = u"/"_s;
    bool existing = true;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // The parent of a resolved directory, not of the spelling.
            current = current == u"/" ? current : QFileInfo(current).path();
            continue;
        }
        const QString next =
            current == u"/" ? QString(u"/"_s + part) : QString(current + u'/' + part);
        if (existing && (QFileInfo::exists(next) || QFileInfo(next).isSymLink())) {
            const QString real = QFileInfo(next).canonicalFilePath();
            current = real.isEmpty() ? next : real; // a dangling link stays as spelled
        } else {
            // Once a component is missing, none below it can exist, so no further lookups are
            // made.
            existing = false;
            current = next;
        }
    }
    return current;
}

OpenDatabaseCheck* SetOpenDatabaseCheck(OpenDatabaseCheck* check) {
    OpenDatabaseCheck* previous = g_openDatabaseCheck;
    g_openDatabaseCheck = check;
    return previous;
}

bool HoldsOpenDatabase(const QString& dir) {
    return holdsOpenDatabase(dir);
}

FileCopyFault SetFileCopyFault(FileCopyFault fault) {
    FileCopyFault previous = std::move(g_copyFault);
    g_copyFault = std::move(fault);
    return previous;
}

std::optional<QByteArray> Sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    // The digest comes as 64 lowercase hex characters; nullopt when the file cannot be opened or
    // read.
    return hash.result().toHex();
}
