/*
 * Reads the client database version and brings a client's data and filing directories up to this
 * program's version through replaceable hooks. The upgrader hook writes upgraded copies into
 * temporary work directories. A new client is then filled with template rows, and
 * InstallUpgradedDirectories stages the copies, the version file and, when needed, the template
 * directories into one DirectorySwap that is committed as a whole. Each setter returns the hook it
 * replaces, so a caller can put it back.
 */
#include "core/clientupgrade.h"

#include "core/files/databasefile.h"
#include "core/files/directoryswap.h"
#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/settings/programsettings.h"
#include "core/settings/settingsfiles.h"
#include "platform/errors.h"
#include "platform/table/copyrows.h"
#include "platform/table/database.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Empty until set; UpgradeClientDatabases does nothing without it.
DatabaseUpgrader g_upgrader;
StructureCheck g_structureCheck;
TemplateDirsCopier g_templateCopier;

QString parentOf(const QString& dir) {
    return QFileInfo(QDir::cleanPath(dir)).path();
}

// Covers both work directories and their _Sav siblings.
void removeEmptyWorkDirs() {
    for (const QString& dir :
         QStringList{GetDataTempDir(), GetAblgTempDir(), GetDataTempDir() + u"_Sav"_s,
                     GetAblgTempDir() + u"_Sav"_s})
        QDir().rmdir(dir);
}

void reportVersionFile(const QString& text) {
    WriteLog(text);
    ShowInfo(text);
}

} // namespace

DatabaseUpgrader SetDatabaseUpgrader(DatabaseUpgrader upgrader) {
    DatabaseUpgrader previous = std::move(g_upgrader);
    g_upgrader = std::move(upgrader);
    return previous;
}

bool DatabaseUpgraderInstalled() {
    return bool(g_upgrader);
}

StructureCheck SetCurrentStructureCheck(StructureCheck check) {
    StructureCheck previous = std::move(g_structureCheck);
    g_structureCheck = std::move(check);
    return previous;
}

bool ReadClientDbVersion() {
    const DbVersionFile file = ReadDbVersionFile(DataDir);
    if (file.state == DbVersionFile::Valid) {
        // A version newer than this program stops the start; an equal or older version becomes
        // DbVersion.
        if (file.version > CurrentDbVersion) {
            ShowError(u"Die Datenbank in\r"_s + QDir::toNativeSeparators(DataDir) +
                      u"\rhat die Version "_s + QString::number(file.version) +
                      u"; dieses Programm kennt nur Versionen bis "_s +
                      QString::number(CurrentDbVersion) +
                      u".\rBitte verwenden Sie das neuere Programm, mit dem die Datenbank "
                      u"zuletzt bearbeitet wurde."_s);
            return false;
        }
        DbVersion = file.version;
        return true;
    }
    // From here on the version file is missing or unreadable, and DbVersion stays 0 unless the
    // structure check passes.
    DbVersion = 0;
    if (InspectDatabaseFile(DataDir, false).state != DatabaseFileState::Present)
        return true; // a new client: the upgrade branch builds it
    const QString found =
        u"Die Datei \"Version.Dat\" in\r"_s + QDir::toNativeSeparators(DataDir) +
        (file.state == DbVersionFile::Missing ? u"\rfehlt."_s : u"\rist nicht lesbar."_s);
    // Without a structure check, or when it fails, the message only announces the upgrade that
    // version 0 leads to.
    if (g_structureCheck && g_structureCheck(DataDir, AblageDir)) {
        WriteDbVersion(CurrentDbVersion);
        DbVersion = CurrentDbVersion;
        reportVersionFile(found + u"\rDie Datenbank hat bereits die aktuelle Struktur; die Datei "
                                  u"wurde neu geschrieben."_s);
    } else {
        reportVersionFile(found + u"\rDie Datenbank wird deshalb auf die aktuelle Version "
                                  u"gebracht."_s);
    }
    return true;
}

TemplateDirsCopier SetTemplateDirsCopier(TemplateDirsCopier copier) {
    TemplateDirsCopier previous = std::move(g_templateCopier);
    g_templateCopier = std::move(copier);
    return previous;
}

QList<std::pair<QString, QString>> TemplateDirPairs(int mandant) {
    // Client 0 holds the templates themselves, so it gets no pairs.
    if (mandant == 0)
        return {};
    return {{GetMandantQrfdDir(0), GetMandantQrfdDir(mandant)},
            {GetMandantWordDir(0), GetMandantWordDir(mandant)},
            {GetMandantImexDir(0), GetMandantImexDir(mandant)}};
}

void CopyTemplateTables(table::Database& target) {
    table::Database::Options options;
    options.create = false;
    auto source = table::Database::open(GetMandantDataDir(0), options);
    // Each table is copied only when the template client has it: Kostart rows go through copyRows,
    // while Plz.DB is copied as a whole through copyTable.
    if (source->exists(u"Kostart.DB"_s))
        table::copyRows(*source, u"Kostart.DB"_s, target, u"Kostart.DB"_s);
    if (source->exists(u"Plz.DB"_s))
        source->copyTable(u"Plz.DB"_s, target, u"Plz.DB"_s);
}

bool UpgradeClientDatabases(int mandant, const NewDatabaseFiller& fillNew) {
    if (!g_upgrader)
        return true;
    const bool newClient = InspectDatabaseFile(DataDir, false).state != DatabaseFileState::Present;
    // Templates are copied for a new client, or when ORM10001.QFD is absent from QrfdDir.
    const bool withTemplates =
        newClient || FindFileIgnoringCase(QrfdDir, u"ORM10001.QFD"_s).isEmpty();
    const QString dataTemp = GetDataTempDir();
    const QString ablgTemp = GetAblgTempDir();
    if (!g_upgrader(DataDir, dataTemp + u'/', AblageDir, ablgTemp + u'/')) {
        // Plain removal: a work directory that still holds files stays for
        // the marker-driven clean-up of the next start.
        removeEmptyWorkDirs();
        return false;
    }
    if (newClient) {
        // The new client is complete before it is swapped in, so that no
        // crash can leave a client without its template rows.
        try {
            table::Database::Options options;
            options.create = false;
            options.syncToDisk = false; // brought to disk as a whole before the swap
            auto work = table::Database::open(dataTemp, options);
            // A given filler replaces the template copy; client 0 without a filler gets nothing
            // added.
            if (fillNew)
                fillNew(work);
            else if (mandant != 0)
                CopyTemplateTables(*work);
        } catch (const DbError& error) {
            ShowError(error.message());
            return false;
        }
    }
    // Template pairs are passed only when templates are needed; an empty list stages only the data
    // and filing directories.
    return InstallUpgradedDirectories(withTemplates ? TemplateDirPairs(mandant)
                                                    : QList<std::pair<QString, QString>>());
}

bool InstallUpgradedDirectories(const QList<std::pair<QString, QString>>& templateDirs) {
    const QString dataTemp = GetDataTempDir();
    const QString ablgTemp = GetAblgTempDir();
    DirectorySwap swap(parentOf(DataDir));
    // Any step that fails before commit returns false and leaves the work directories in place.
    if (!swap.begin())
        return false;
    const QString stagedData = StageDirectoryReplacement(swap, DataDir, dataTemp, DbVersion);
    if (stagedData.isEmpty())
        return false;
    // The version travels inside the new data directory: it changes exactly
    // when both databases are in place.
    try {
        WriteDbVersion(CurrentDbVersion, stagedData);
    } catch (const DbError& error) {
        ShowError(error.message());
        return false;
    }
    // The filing directory is staged with the same DbVersion as the data directory.
    if (StageDirectoryReplacement(swap, AblageDir, ablgTemp, DbVersion).isEmpty())
        return false;
    for (const auto& [source, target] : templateDirs) {
        auto copy = [&source](const QString& staged) {
            // Uses the installed copier hook when one is set, and a plain directory tree copy
            // otherwise.
            return g_templateCopier ? g_templateCopier(source, staged)
                                    : CopyDirectoryTree(source, staged);
        };
        // A template directory that fails to copy is reported but does not stop the swap; a
        // missing source directory is skipped without a message.
        if (QFileInfo(source).isDir() && swap.stage(target, copy).isEmpty())
            ShowError(u"Verzeichnis "_s + source + u"\rkann nicht nach "_s + target +
                      u"\rkopiert werden"_s);
    }
    if (!swap.commit())
        return false;
    // The work directories are removed only after a successful commit.
    DeleteDirectoryTree(dataTemp);
    DeleteDirectoryTree(ablgTemp);
    return true;
}
