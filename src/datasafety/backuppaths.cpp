#include "datasafety/backuppaths.h"

#include "core/files/filehelpers.h"
#include "core/files/paths.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "datasafety/datasafety.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxLineLength = 255;

// The transport path last given as a default: a client without a path of its
// own takes its own default, not the previous client's directory.
QString g_defaultTransport;

// Paths of the paths file refused in this run of the program: a start
// builds the client's directories more than once, and each refusal (or
// question) comes once.
QSet<QString> g_refusedFromFile;

QString defaultPathSentence(const QString& purpose, const QString& defaultPath) {
    return u"\r\r"_s + purpose + u" wird der Standard-Sicherungspfad\r"_s + defaultPath +
           u"\rverwendet!"_s;
}

bool hasControlCharacters(const QString& path) {
    return std::any_of(path.begin(), path.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The path as a message can show it: control characters as "?".
QString printable(const QString& path) {
    QString text = path;
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

// A path of the paths file: checked once per run; a path refused before is
// taken later only when it has become usable meanwhile.
bool takeFromFile(const QString& path, const QString& purpose, const QString& current) {
    const QString key = purpose + u'\n' + path;
    if (g_refusedFromFile.contains(key))
        return !hasControlCharacters(path) && !HasDriveLetter(path) && DriveExists(path) &&
               QFileInfo(path).isDir();
    if (CheckBackupPath(path, purpose, current))
        return true;
    g_refusedFromFile.insert(key);
    return false;
}

} // namespace

QString BackupPurpose() {
    return u"Zur Datensicherung"_s;
}

QString TransportPurpose() {
    return u"Zum Datenexport"_s;
}

QString SystemDrivePath() {
    return QDir::homePath() + u'/';
}

QString DefaultTransportPath() {
    return TransportDefaultDir.isEmpty() ? SystemDrivePath() : TransportDefaultDir;
}

bool CheckBackupPath(const QString& path, const QString& purpose, const QString& defaultPath) {
    // A damaged paths file may hold anything; no directory is made of it.
    if (hasControlCharacters(path)) {
        ShowError(
            u"Der Pfad\r"_s + printable(path) +
            u"\renthält Steuerzeichen und kann nicht\rals Sicherungspfad verwendet werden!"_s +
            defaultPathSentence(purpose, defaultPath));
        return false;
    }
    // A drive letter of a path stored on another system names no drive here.
    if (path.isEmpty() || HasDriveLetter(path) || !DriveExists(path)) {
        ShowError(
            u"Laufwerk "_s + path.left(1) +
            u" ist nicht vorhanden oder kann nicht\rals Sicherungslaufwerk verwendet werden!"_s +
            defaultPathSentence(purpose, defaultPath));
        return false;
    }
    // A removable medium may be changed before it is used.
    if (GetDriveKind(path) == DriveKind::Removable)
        return true;
    if (QFileInfo(path).isDir())
        return true;
    if (!AskYesNo(u"Das Verzeichnis\r"_s + path +
                  u"\rexistiert noch nicht.\r\rSoll das Verzeichnis angelegt werden?"_s))
        return false;
    if (MakePath(path))
        return true;
    ShowError(u"Das Verzeichnis\r"_s + path + u"\rkonnte nicht angelegt werden."_s +
              defaultPathSentence(purpose, defaultPath));
    return false;
}

void LoadBackupPaths() {
    if (TransportDir.isEmpty() || TransportDir == g_defaultTransport ||
        HasDriveLetter(TransportDir) || !DriveExists(TransportDir))
        TransportDir = g_defaultTransport = DefaultTransportPath();
    if (BackupDir.isEmpty() || HasDriveLetter(BackupDir) || !DriveExists(BackupDir))
        BackupDir = SystemDrivePath();
    QStringList lines;
    if (!ReadTextDataFile(PfadeFileName, lines) || lines.isEmpty())
        return;
    const QString transport = lines.at(0).left(kMaxLineLength);
    // A file of one line has no backup path: only the transport path is
    // checked then.
    if (lines.size() >= 2) {
        const QString backup = lines.at(1).left(kMaxLineLength);
        if (takeFromFile(backup, BackupPurpose(), BackupDir))
            BackupDir = backup;
    }
    if (takeFromFile(transport, TransportPurpose(), TransportDir))
        TransportDir = transport;
}

bool SaveBackupPaths() {
    return WriteTextDataFile(PfadeFileName, {TransportDir, BackupDir});
}

namespace {

BackupPathEdits withSeparators(const BackupPathEdits& edits) {
    return {AddBackslash(edits.backup.trimmed()), AddBackslash(edits.transport.trimmed())};
}

} // namespace

bool BackupPathsDiffer(const BackupPathEdits& edits) {
    const BackupPathEdits e = withSeparators(edits);
    return e.backup != BackupDir || e.transport != TransportDir;
}

void ApplyBackupPaths(const BackupPathEdits& edits) {
    const BackupPathEdits e = withSeparators(edits);
    if (CheckBackupPath(e.backup, BackupPurpose(), BackupDir))
        BackupDir = e.backup;
    if (CheckBackupPath(e.transport, TransportPurpose(), TransportDir))
        TransportDir = e.transport;
    SaveBackupPaths();
}

bool CloseBackupPathForm(const BackupPathEdits& edits, bool ok) {
    const auto apply = [&] {
        ApplyBackupPaths(edits);
        return true;
    };
    if (!ok && BackupPathsDiffer(edits))
        return AskSaveOnClose(apply, [] {});
    return apply();
}
