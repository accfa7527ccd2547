/*
 * Holds the path globals of the active client and fills them in BuildMandantDirs. Each path is
 * derived from ProgramDir and the client number, and an installed loader may override the backup
 * and transport paths. The missing directories are then created. Only a data directory that cannot
 * be created stops the build with DbError; any other failure is shown and skipped.
 */
#include "core/files/programdirs.h"

#include "core/files/appdirs.h"
#include "core/files/filehelpers.h"
#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "platform/errors.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString ProgramDir;
QString PfadeFileName;
QString TemplateDataDir;
QString DataDir;
QString BackupDir;
QString TransportDir;
QString TransportDefaultDir;
QString ImExDir;
QString WordDir;
QString FormDir;
QString QrfdDir;
QString AblageDir;
QString NetDir;
QString TextbstDir;
QString TempDir;
QString SelectDir;
QString SoundsDir;
QString WindowsDir;
QString LogFileName;

namespace {

// Empty until SetBackupPathsLoader installs one; BuildMandantDirs then skips the call.
BackupPathsLoader g_backupPathsLoader;

QString directoryNotCreated(const QString& dir) {
    // Message 65100, with its "%s" replaced by the directory path.
    return LoadMessage(65100).replace(u"%s"_s, dir);
}

// Creates a directory other than the data directory: a failure is shown and
// the build goes on.
void createOrReport(const QString& dir) {
    if (!EnsureDirectory(dir))
        ShowError(directoryNotCreated(dir));
}

QString clientDir(const QString& prefix, int mandant) {
    // Client 3 with prefix "Data" gives ProgramDir + "Data0003/"; ProgramDir already ends with
    // "/".
    return ProgramDir + prefix + MandantSuffix4(mandant) + u'/';
}

} // namespace

void SetProgramDir(const QString& dir) {
    ProgramDir = dir;
    if (!ProgramDir.isEmpty() && !ProgramDir.endsWith(u'/'))
        ProgramDir += u'/';
}

void GetWindowsDir() {
    WindowsDir = WindowsDirectory();
    if (!WindowsDir.endsWith(u'/'))
        WindowsDir += u'/';
}

QString MandantSuffix4(int mandant) {
    // Pads with zeros to a width of 4, so 3 gives "0003"; a number with more digits is not cut.
    return QStringLiteral("%1").arg(mandant, 4, 10, QChar(u'0'));
}

QString MandantSuffix3(int mandant) {
    return QStringLiteral("%1").arg(mandant, 3, 10, QChar(u'0'));
}

QString GetMandantDataDir(int mandant) {
    return clientDir(u"Data"_s, mandant);
}
QString GetMandantDtbuDir(int mandant) {
    return clientDir(u"DTBU"_s, mandant);
}
QString GetMandantWordDir(int mandant) {
    return clientDir(u"Word"_s, mandant);
}
QString GetMandantFormDir(int mandant) {
    return clientDir(u"Form"_s, mandant);
}
QString GetMandantImexDir(int mandant) {
    return clientDir(u"IMEX"_s, mandant);
}
QString GetMandantTransportDir(int mandant) {
    return clientDir(u"Transport"_s, mandant);
}
QString GetMandantQrfdDir(int mandant) {
    return clientDir(u"QRFD"_s, mandant);
}
QString GetMandantAblgDir(int mandant) {
    return clientDir(u"Ablg"_s, mandant);
}
QString GetNetDir() {
    return ProgramDir + u"Netdir/"_s;
}
QString GetSelectDir() {
    return ProgramDir + u"Select/"_s;
}
QString GetDataTempDir() {
    return ProgramDir + u"DataTemp"_s;
}
QString GetAblgTempDir() {
    return ProgramDir + u"AblgTemp"_s;
}

BackupPathsLoader SetBackupPathsLoader(BackupPathsLoader loader) {
    // The previous loader is returned so a caller can put it back.
    BackupPathsLoader previous = std::move(g_backupPathsLoader);
    g_backupPathsLoader = std::move(loader);
    return previous;
}

void BuildMandantDirs(int mandant) {
    // The check comes before any global is changed.
    if (mandant < 0 || mandant > MaxMandantNr)
        throw DbError(u"Ungültige Mandantennummer "_s + QString::number(mandant));
    // Re-applies the trailing "/" in case ProgramDir was assigned directly.
    SetProgramDir(ProgramDir);
    PfadeFileName = ProgramDir + u"Pfade."_s + MandantSuffix3(mandant);
    // Always client 0's data directory, whichever client is being built.
    TemplateDataDir = GetMandantDataDir(0);

    DataDir = GetMandantDataDir(mandant);
    // When this throws, PfadeFileName, TemplateDataDir and DataDir already hold the new client's
    // values.
    if (!EnsureDirectory(DataDir))
        throw DbError(directoryNotCreated(DataDir));

    // These are set before the loader runs, so they stay as defaults unless the loader overwrites
    // them.
    BackupDir = GetMandantDtbuDir(mandant);
    // The loader falls back on the client's own transport directory.
    TransportDefaultDir = GetMandantTransportDir(mandant);
    ImExDir = GetMandantImexDir(mandant);
    if (g_backupPathsLoader)
        g_backupPathsLoader();
    createOrReport(BackupDir);
    // TransportDir is not assigned here. A transport path equal to the client's own is created;
    // one named elsewhere by the paths file is not.
    if (TransportDir == TransportDefaultDir)
        createOrReport(TransportDir);

    createOrReport(ImExDir);
    WordDir = GetMandantWordDir(mandant);
    createOrReport(WordDir);
    FormDir = GetMandantFormDir(mandant);
    createOrReport(FormDir);
    QrfdDir = GetMandantQrfdDir(mandant);
    createOrReport(QrfdDir);
    AblageDir = GetMandantAblgDir(mandant);
    createOrReport(AblageDir);
    NetDir = GetNetDir();
    createOrReport(NetDir);
    TextbstDir = ProgramDir + u"Textbst"_s;
    createOrReport(TextbstDir);
    TempDir = ProgramDir + u"Temp"_s;
    createOrReport(TempDir);
    SelectDir = GetSelectDir();
    createOrReport(SelectDir);
    // The path is built but the directory is not created.
    SoundsDir = ProgramDir + u"Sounds/"_s;
}

QString GetSoundFile(int nr) {
    // Any number other than 1 to 3, including 0 and negatives, gives Ding.wav.
    switch (nr) {
    case 1:
        return SoundsDir + u"notify.wav"_s;
    case 2:
        return SoundsDir + u"chimes.wav"_s;
    case 3:
        return SoundsDir + u"chord.wav"_s;
    default:
        return SoundsDir + u"Ding.wav"_s;
    }
}
